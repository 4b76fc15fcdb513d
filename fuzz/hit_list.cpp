// Reads arbitrary bytes as a hit list; only FormatError may escape, and every entry the
// list claims was in the bytes.
#include <cstddef>
#include <cstdint>

#include "media/audio/pcm.h"
#include "res/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const qvt::HitList list = qvt::readHitList({data, size});
        if (8 + 8 * list.entries.size() > size) __builtin_trap();
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
