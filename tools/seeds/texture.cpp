// Texture seeds: TXTR of each format with inline and LIFO levels, a LIFO, and raw
// levels for the pixel decoder, each behind its selector byte.
#include "scene/lifo.h"
#include "scene/txtr.h"
#include "tools/seeds/seeds.h"
#include "tools/seeds/texture_selector.h"

using namespace qvt;
using qvt::seeds::TextureSelector;

namespace {

// Each of the four formats gives three seeds: a texture with four inline levels, the same texture
// with a named level 0, and a bare pixel level. One LIFO follows the loop, which makes 13. Every
// seed goes through selected(), which puts the selector byte in front.
std::vector<uint8_t> selected(TextureSelector selector, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), static_cast<uint8_t>(selector));
    return bytes;
}

std::vector<uint8_t> levelBytes(TextureFormat format, uint32_t width, uint32_t height, uint8_t seed) {
    std::vector<uint8_t> bytes(textureLevelBytes(format, width, height));
    // The value wraps at 256: seed 9 gives 9, 46, 83. As 37 is odd, the pattern repeats only after
    // 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37);
    return bytes;
}

}  // namespace

QVT_FUZZ_SEEDS(texture) {
    seeds::Seeds seeds;
    for (const TextureFormat format : {TextureFormat::dxt1, TextureFormat::dxt3, TextureFormat::dxt5, TextureFormat::rgba8}) {
        Txtr texture{format, 8, 5, {}};
        for (uint32_t i = 0; i < 4; ++i) {
            // The sizes are 8x5, 4x2, 2x1 and 1x1; max() matters at the last level, where 5 >> 3
            // is 0.
            texture.levels.push_back({levelBytes(format, std::max(1u, 8u >> i), std::max(1u, 5u >> i), static_cast<uint8_t>(i)), ""});
        }
        seeds.push_back(selected(TextureSelector::Txtr, writeTxtr(texture)));
        texture.levels[0] = {{}, "wood_lifo"};
        seeds.push_back(selected(TextureSelector::Txtr, writeTxtr(texture)));

        // The 5 and 3 here must match the size given to levelBytes below.
        std::vector<uint8_t> pixels{static_cast<uint8_t>(format), 5, 3};
        const std::vector<uint8_t> level = levelBytes(format, 5, 3, 9);
        pixels.insert(pixels.end(), level.begin(), level.end());
        seeds.push_back(selected(TextureSelector::Pixels, pixels));
    }
    seeds.push_back(selected(TextureSelector::Lifo, writeLifo(levelBytes(TextureFormat::dxt1, 8, 8, 3))));
    return seeds;
}
