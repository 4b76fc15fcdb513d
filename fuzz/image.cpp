// decodeImage over arbitrary bytes: it must never throw, and whatever it returns must be
// a whole image within the limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<qvt::RgbaImage> image = qvt::decodeImage({data, size}, &error);
    if (image) {
        if (image->empty() || image->width > qvt::kMaxImageSide || image->height > qvt::kMaxImageSide) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
