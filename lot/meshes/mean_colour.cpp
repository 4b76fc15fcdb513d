/*
 * Finds a texture by name, picks one of its mip levels, decodes it and averages its red, green and
 * blue bytes, so a small level stands for the whole picture.
 */
#include "lot/meshes/mean_colour.h"

#include <stdexcept>

#include "res/resource_index.h"
#include "res/resource_key.h"
#include "scene/texture.h"

namespace qvt {

std::optional<simd_float3> meanTextureColour(const ResourceIndex& resources, const std::string& texture) {
    const auto found = resources.findByName(texture + "_txtr", type::TXTR);
    if (!found) return std::nullopt;
    const TextureMips mips = loadTextureMips(resources.readEntry(*found), &resources);
    if (mips.levels.empty()) throw std::runtime_error("no pixels");
    const TextureLevel* chosen = nullptr;
    // Of levels 64x64, 16x16, 8x8 and 4x4 this picks 8x8. The 64-bit product keeps the area of
    // large levels from overflowing.
    for (const TextureLevel& level : mips.levels)
        if (level.width >= 8 && level.height >= 8 &&
            (!chosen || uint64_t{level.width} * level.height < uint64_t{chosen->width} * chosen->height))
            chosen = &level;
    if (!chosen) chosen = &mips.levels.front();
    const RgbaImage image = decodeTexturePixels(chosen->format, static_cast<int32_t>(chosen->width),
                                                static_cast<int32_t>(chosen->height), chosen->bytes);
    const size_t pixels = image.pixels.size() / 4;
    if (pixels == 0) throw std::runtime_error("no pixels");
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c) sum[c] += image.pixels[i * 4 + c];
    // Byte sums become fractions: two pixels with red 255 and 0 give 255 / 510 = 0.5. Alpha has no
    // weight.
    const double scale = 1.0 / (255.0 * static_cast<double>(pixels));
    return simd_float3{static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
                       static_cast<float>(sum[2] * scale)};
}

}  // namespace qvt
