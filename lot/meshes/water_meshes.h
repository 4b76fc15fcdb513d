// Water on a lot: the depth of the outdoor water, its alpha by depth, and the three paint
// layers the depth gives the ground (shallow seabed, deep seabed, beach). The meshes
// themselves are Lot::buildWaterMeshes (lot/house/lot.h), defined here, and the same
// meshes as the lot scene draws them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lot/meshes/lot_mesh_map.h"
#include "scene/water_parameters.h"

namespace qvt {

struct Lot;
struct LotLightMapLayout;

inline constexpr const char* kTerrainWaterMesh = "water:terrain";
inline constexpr const char* kPoolWaterMesh = "water:pool";
inline constexpr const char* kPoolLayerMesh = "water:poollayer";  // then 1, 2 or 3

// The water level at the corner minus its level-0 elevation; -infinity without water there.
float waterDepthAt(const Lot& lot, int32_t x, int32_t y);
// The curve's alpha at the depth: the first point's at or below its depth, the last's
// beyond it, linear between; 255 for an empty curve.
float alphaAtDepth(const WaterRenderParameters& parameters, float depth);

// Lot::buildWaterMeshes with the surfaces lit and made clear as the lot shader draws them:
// the outdoor water and the pool surfaces take the light map's texels (the ground's, the
// pool's level's), and a pool surface's vertex colours carry the curve's alpha at the
// water's depth over the pool's floor, as the outdoor water's do. The deeper pool layers
// stay as they are.
void buildShadedWaterMeshes(const Lot& lot, const WaterRenderParameters& parameters, const LotLightMapLayout& layout,
                            LotMeshMap& meshes);

// One byte a paint-grid point (gridWidth × gridHeight, row by row, cellSize tiles apart), in
// this order: shallow seabed, deep seabed, beach. The rule: a point's depth is the water
// level over it (bilinear between the corners) minus the ground's height there; the seabed
// layers are 255 where the depth lies within [ShallowPaintDepthMin, ShallowPaintDepthMax]
// and [DeepPaintDepthMin, DeepPaintDepthMax]. The beach lies on dry ground no lower than
// BeachPaintStartDepth below the water (depth <= 0, >= the start depth) within
// MaxBeachWidth of a point under water: 255 × BeachIntensityFactor × (1 - distance /
// MaxBeachWidth), faded in from the start depth to BeachPaintPeakDepth; and under water no
// deeper than -BeachPaintEndDepth, fading out with the depth. Without water every byte is 0.
std::array<std::vector<uint8_t>, 3> waterDepthPaintMasks(const Lot& lot, const WaterRenderParameters& parameters,
                                                         uint32_t gridWidth, uint32_t gridHeight, float cellSize);

}  // namespace qvt
