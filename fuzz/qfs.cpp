// Arbitrary bytes as a QFS stream: a clean QfsError or exactly the declared size. Small
// inputs also go through the compressor and must come back unchanged.
#include "res/qfs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        const std::vector<uint8_t> out = qvt::qfsDecompress(bytes);
        if (out.size() != qvt::qfsUncompressedSize(bytes)) std::abort();
    } catch (const qvt::QfsError&) {
    }
    if (size <= 64 * 1024) {
        const std::vector<uint8_t> back = qvt::qfsDecompress(qvt::qfsCompress(bytes));
        if (back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0)) std::abort();
    }
    return 0;
}
