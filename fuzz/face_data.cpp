// Face data of arbitrary bytes: the first byte picks the reader. Even: LxNR, whose result
// is written and read back equal (every component within the pool's 0.00001); odd: the
// face blend data, with a range asked of each of its pairs. Only FormatError may escape a
// reader, and the writer only its documented runtime errors.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "res/byte_reader.h"
#include "scene/face_blend_data.h"
#include "scene/lxnr.h"

namespace {

bool near(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < 0.00001;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    using namespace qvt::morv;
    if (size < 1) return 0;
    const std::span<const uint8_t> body(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        FaceStructure face;
        try {
            face = readLxnr(body);
        } catch (const FormatError&) {
            return 0;
        }
        std::vector<uint8_t> bytes;
        try {
            bytes = writeLxnr(face);
        } catch (const std::runtime_error& e) {
            // Texture coordinates are pooled with z 0, so a full pool may take more.
            if (std::string_view(e.what()) != "LxNR: more than 65535 distinct vectors") __builtin_trap();
            return 0;
        }
        const FaceStructure back = readLxnr(bytes);
        if (back.version != face.version || back.keyOrder != face.keyOrder || back.entries.size() != face.entries.size())
            __builtin_trap();
        for (const auto& [key, list] : face.entries) {
            const auto& other = back.entries.at(key);
            if (other.size() != list.size()) __builtin_trap();
            for (size_t i = 0; i < list.size(); ++i) {
                const FaceVertexOffset &a = list[i], &b = other[i];
                if (!near(a.dx, b.dx) || !near(a.dy, b.dy) || !near(a.dz, b.dz) || !near(a.u, b.u) || !near(a.v, b.v))
                    __builtin_trap();
            }
        }
    } else {
        try {
            const FaceBlendData blend = parseFaceBlendData(body);
            for (const FaceBlendPair& pair : blend.pairs) (void)blend.rangeFor(3, 1, pair.first, pair.second);
        } catch (const FormatError&) {
        }
    }
    return 0;
}
