// decodeCursor over arbitrary bytes: only FormatError may leave it, and an image it returns
// is whole, within 256 by 256, with its hot spot inside.
#include <cstddef>
#include <cstdint>

#include "media/cursor.h"
#include "res/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const std::optional<qvt::CursorImage> cursor = qvt::decodeCursor({data, size});
        if (!cursor) return 0;
        const qvt::RgbaImage& image = cursor->image;
        if (image.empty() || image.width > 256 || image.height > 256) __builtin_trap();
        if (cursor->hotX < 0 || cursor->hotX >= image.width || cursor->hotY < 0 || cursor->hotY >= image.height)
            __builtin_trap();
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
