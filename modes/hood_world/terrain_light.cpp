/*
 * Supplies the shared pieces of a neighborhood mesh: vertex normals, the texture variant of a
 * cell, the light on the ground and two kinds of material. VariantMap is filled once in its
 * constructor and afterwards just read, so cells of one block share a byte whichever paint asks.
 * terrainLightAt samples two images through sampleImageBilinear and returns their ratio. The
 * material makers leave resourceName for the caller to set.
 */
#include "modes/hood_world/terrain_light.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "modes/hood_world/scene_math.h"

namespace qvt::hood {
namespace {

// Texels are four bytes each, row by row. There is no bounds check: x and y must already lie
// within the image, as sampleImageBilinear ensures.
float channel(const RgbaImage& image, int64_t x, int64_t y, int c) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return static_cast<float>(image.pixels[at + static_cast<size_t>(c)]) / 255.0f;
}

// v within 0..1; NaN is 0.
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void requireFittingHeights(const Terrain& terrain) {
    // Widened to 64 bits before the addition, so a count of 0xFFFFFFFF cannot wrap to 0 columns.
    if (terrain.heights.size() != (uint64_t{terrain.cellsX} + 1) * (uint64_t{terrain.cellsY} + 1))
        throw std::runtime_error("neighborhood terrain: heights do not fit its cells");
}

std::vector<simd_float3> terrainNormals(const Terrain& terrain) {
    const uint64_t w = terrain.cellsX, d = terrain.cellsY, r = w + 1;
    const uint64_t count = (w + 1) * (d + 1);
    if (w == 0 || d == 0 || terrain.heights.size() != count) {
        return std::vector<simd_float3>(terrain.heights.size(), simd_float3{0, 0, 1});
    }
    std::vector<simd_float3> sums(count, simd_float3{});
    const std::vector<float>& h = terrain.heights;
    for (uint64_t row = 0; row < d; ++row)
        for (uint64_t column = 0; column < w; ++column) {
            // v is the cell's corner with the lowest x and y; f lies one step along x, h1 one step
            // along y, and dd is the rise to the opposite corner.
            const uint64_t v = row * r + column;
            const float g = h[v], f = h[v + 1], h1 = h[v + r], dd = h[v + r + 1] - g;
            // (v, v+R+1, v+R) and (v, v+1, v+R+1), each added to its three corners.
            const simd_float3 upper = normalizeNormal({10 * (h1 - g) - 10 * dd, -10 * (h1 - g), 100});
            // Each normal is the cross product of two edges, which makes z 100 and so points it
            // up. Where the ground rises 10 a cell along x, f - g = dd = 10 and h1 = g, and both
            // triangles give (-100, 0, 100) before normalizing.
            const simd_float3 lower = normalizeNormal({-10 * (f - g), 10 * (f - g) - 10 * dd, 100});
            // The normals are already of unit length, so a steep triangle counts no more than a
            // flat one. A vertex inside the grid collects six triangles.
            for (const uint64_t corner : {v, v + r + 1, v + r}) sums[corner] = add(sums[corner], upper);
            for (const uint64_t corner : {v, v + 1, v + r + 1}) sums[corner] = add(sums[corner], lower);
        }
    for (simd_float3& n : sums) n = normalizeNormal(n);
    return sums;
}

VariantMap::VariantMap(const Terrain& terrain, const TerrainConfig& config, uint32_t seed) {
    requireFittingHeights(terrain);
    const float size = config.textureVariantGridSize;
    // At least 1, since the block size is a divisor below.
    block_ = static_cast<int>(std::clamp<int64_t>(saturatingTrunc(size), 1, 1 << 20));
    const uint64_t b = static_cast<uint64_t>(block_);
    // Rounded up, so a partial block at the edge gets its own byte: 129 cells in blocks of 4 make
    // 33.
    width_ = static_cast<uint32_t>((terrain.cellsX + b - 1) / b);
    depth_ = static_cast<uint32_t>((terrain.cellsY + b - 1) / b);
    bytes_.resize(uint64_t{width_} * depth_);
    uint32_t state = seed;
    for (uint8_t& byte : bytes_) byte = static_cast<uint8_t>(nextRandom(state, 256));
}

int VariantMap::variant(uint32_t cellX, uint32_t cellY, int count) const {
    if (count <= 1 || bytes_.empty()) return 0;
    const uint32_t b = static_cast<uint32_t>(block_);
    // Cells past the grid take the last block. The empty test has to come first, as width_ - 1
    // would wrap at width 0.
    const uint32_t x = std::min(width_ - 1, cellX / b), y = std::min(depth_ - 1, cellY / b);
    return bytes_[uint64_t{y} * width_ + x] % count;
}

uint32_t variantSeed() {
    const auto ticks = static_cast<uint32_t>(std::clock());
    return (ticks | (ticks << 16)) ^ static_cast<uint32_t>(std::time(nullptr));
}

simd_float3 sampleImageBilinear(const RgbaImage& image, float u, float v) {
    if (image.empty()) return {1, 1, 1};
    // u = 0 and u = 1 fall on the first and last texels. In an image 5 wide, u = 0.6 gives fx =
    // 2.4, which mixes texels 2 and 3 with weights 0.6 and 0.4.
    const float fx = static_cast<float>(image.width - 1) * unit(u);
    const float fy = static_cast<float>(image.height - 1) * unit(v);
    const int64_t x0 = static_cast<int64_t>(std::floor(fx)), y0 = static_cast<int64_t>(std::floor(fy));
    const int64_t x1 = std::min<int64_t>(image.width - 1, x0 + 1), y1 = std::min<int64_t>(image.height - 1, y0 + 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    float rgb[3];
    for (int c = 0; c < 3; ++c) {
        const float top = std::lerp(channel(image, x0, y0, c), channel(image, x1, y0, c), tx);
        const float bottom = std::lerp(channel(image, x0, y1, c), channel(image, x1, y1, c), tx);
        rgb[c] = std::lerp(top, bottom, ty);
    }
    return {rgb[0], rgb[1], rgb[2]};
}

simd_float3 terrainLightAt(const Terrain& terrain, const RgbaImage& lightMap, const RgbaImage& referenceImage, float x,
                           float y) {
    if (lightMap.empty() || referenceImage.empty()) return {1, 1, 1};
    const simd_float3 a = sampleImageBilinear(lightMap, x / (static_cast<float>(terrain.cellsX) * kCellSize),
                                              y / (static_cast<float>(terrain.cellsY) * kCellSize));
    const simd_float3 r = sampleImageBilinear(referenceImage, 0.5f, 0.5f);
    const auto ratio = [](float lit, float reference) {
        // 0.3 over 0.6 gives 0.5, 0.1 over 0.6 is lifted to 0.4, and light above the reference is
        // cut to 1. A reference near black gives 1 instead of a huge quotient.
        return reference > 0.001f ? std::clamp(lit / reference, 0.4f, 1.0f) : 1.0f;
    };
    return {ratio(a.x, r.x), ratio(a.y, r.y), ratio(a.z, r.z)};
}

MaterialDefinition makeStandardMaterial(std::string_view prefix, std::string_view diffuseText,
                                        std::string_view textureName, bool shaded) {
    MaterialDefinition m;
    m.type = "StandardMaterial";
    m.properties = {{"stdMatBaseTextureName", std::string(prefix) + "!" + std::string(textureName)},
                    {"stdMatBaseTextureEnabled", "true"},
                    {"stdMatLightingEnabled", "false"},
                    {"stdMatDiffCoef", shaded ? std::string(diffuseText) : "1,1,1,1"}};
    return m;
}

// blendMode has no effect unless blended is set.
MaterialDefinition makeTerrainMaterial(std::string_view textureName, bool blended, int layer, float textureScale,
                                       bool clamped, std::string_view blendMode) {
    MaterialDefinition m;
    m.type = "Terrain";
    m.properties = {{"stdMatBaseTextureName", std::string(textureName)},
                    {"stdMatDiffCoef", "0.5,0.5,0.5,1"},
                    {"osTextureScale", formatNumber("%.8g", textureScale)},
                    {"stdMatLayer", std::to_string(layer)},
                    {"stdMatCullMode", "none"}};
    if (blended) {
        m.properties.emplace_back("stdMatAlphaBlendMode", std::string(blendMode));
        m.properties.emplace_back("osMaskAlphaOnly", "true");
    }
    if (clamped) {
        m.properties.emplace_back("stdMatBaseTextureAddressingU", "clamp");
        m.properties.emplace_back("stdMatBaseTextureAddressingV", "clamp");
    }
    return m;
}

}  // namespace qvt::hood
