// TXTR and LIFO readers and the pixel decoder over arbitrary bytes; the first byte picks
// which. Readers may throw FormatError; a TXTR they accept must read back the same after
// its writer, and decoding refuses only levels with too few bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "res/byte_reader.h"
#include "scene/lifo.h"
#include "scene/texture.h"
#include "scene/txtr.h"
#include "tools/seeds/texture_selector.h"

namespace {

using qvt::seeds::TextureSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

bool same(std::span<const uint8_t> a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Checks both directions: a decode that succeeds must have had enough bytes, and a FormatError is
// accepted only when there were too few. Surplus bytes count as enough.
void decode(qvt::TextureFormat format, uint32_t width, uint32_t height, std::span<const uint8_t> bytes) {
    const bool enough = bytes.size() >= qvt::textureLevelBytes(format, width, height);
    try {
        const qvt::RgbaImage image = qvt::decodeTexturePixels(format, static_cast<int32_t>(width), static_cast<int32_t>(height), bytes);
        // Four bytes for each pixel, so 3 by 2 gives 24; starting from size_t keeps the product
        // from wrapping at 32 bits.
        expect(enough && image.pixels.size() == size_t{width} * height * 4);
    } catch (const qvt::FormatError&) {
        expect(!enough);
    }
}

void fuzzTxtr(std::span<const uint8_t> bytes) {
    qvt::Txtr texture;
    try {
        texture = qvt::parseTxtr(bytes);
    } catch (const qvt::FormatError&) {
        return;
    }
    // Outside any try block, so a FormatError on the writer's own output ends the run as a
    // finding.
    expect(qvt::parseTxtr(qvt::writeTxtr(texture)) == texture);
    for (size_t i = 0; i < texture.levels.size(); ++i) {
        if (!texture.levels[i].lifo.empty()) continue;
        // Each level halves both sides, never below 1: an 8 by 2 texture has a level 2 of 2 by 1,
        // since 2 >> 2 is 0.
        decode(texture.format, std::max(1u, texture.width >> i), std::max(1u, texture.height >> i), texture.levels[i].bytes);
    }
    try {
        qvt::loadTextureImage(bytes, nullptr);
    } catch (const qvt::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    // The remainder maps every first byte to a selector below the count.
    switch (static_cast<TextureSelector>(data[0] % qvt::seeds::kTextureSelectorCount)) {
        case TextureSelector::Txtr: fuzzTxtr(rest); break;
        case TextureSelector::Lifo:
            try {
                expect(same(rest.subspan(4), qvt::parseLifo(rest)));
            } catch (const qvt::FormatError&) {
            }
            break;
        case TextureSelector::Pixels:
            // Format, width and height take one byte each, so sides run from 0 to 255; whatever
            // follows is pixel data, possibly none.
            if (rest.size() < 3) return 0;
            if (!qvt::isTextureFormat(rest[0])) return 0;
            decode(static_cast<qvt::TextureFormat>(rest[0]), rest[1], rest[2], rest.subspan(3));
            break;
    }
    return 0;
}
