// What every neighborhood mesh builds on: the terrain's vertex normals, the seeded map
// that picks a texture variant per block of cells, bilinear samples of the light-map
// images, the light at a point of the ground, and the two makers of the neighborhood's
// materials.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/image.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "res/material_definition.h"
#include "scene/vector_types.h"

namespace qvt::hood {

// std::runtime_error "neighborhood terrain: heights do not fit its cells" unless the
// terrain holds (cellsX + 1) × (cellsY + 1) heights.
void requireFittingHeights(const Terrain& terrain);

// One unit normal a vertex, row by row; straight up everywhere for a terrain without cells
// or whose heights do not fit them.
std::vector<simd_float3> terrainNormals(const Terrain& terrain);

// One random byte a block of cells, each block TextureVariantGridSize cells a side.
class VariantMap {
public:
    // Throws requireFittingHeights's error.
    VariantMap(const Terrain& terrain, const TerrainConfig& config, uint32_t seed);
    // The variant, below count, of the cell; 0 when count is 1 or less.
    int variant(uint32_t cellX, uint32_t cellY, int count) const;

    int blockSize() const { return block_; }
    uint32_t width() const { return width_; }
    uint32_t depth() const { return depth_; }

private:
    int block_ = 1;
    uint32_t width_ = 0, depth_ = 0;
    std::vector<uint8_t> bytes_;
};

// The clock and the time of day mixed; the view reads "QVT_HOOD_VARIANT_SEED" instead
// when it is set.
uint32_t variantSeed();

// RGB of the image at (u, v) in 0..1, each clamped, between the four nearest texels; row
// 0 is the image's first. White for an empty image.
simd_float3 sampleImageBilinear(const RgbaImage& image, float u, float v);

// The light map at the world point over the reference image's centre, each channel held
// to 0.4..1; white when either image is empty.
simd_float3 terrainLightAt(const Terrain& terrain, const RgbaImage& lightMap, const RgbaImage& referenceImage, float x,
                           float y);

// An unlit standard material showing the lot's texture "<prefix>!<textureName>", tinted
// by diffuseText when shaded.
MaterialDefinition makeStandardMaterial(std::string_view prefix, std::string_view diffuseText,
                                        std::string_view textureName, bool shaded);
// A "Terrain" material: lit through the light map, its texture scaled, blended by its
// mask's weights when blended, clamped at its edges when clamped.
MaterialDefinition makeTerrainMaterial(std::string_view textureName, bool blended, int layer, float textureScale,
                                       bool clamped, std::string_view blendMode);

}  // namespace qvt::hood
