// The wall half of the light-map bake: the layout's wall charts become unit wall
// segments, collinear segments of one room chain into runs, lamps and the lit floor at
// their foot light them, the light spreads along runs, across inner corners and between
// storeys, and every chart's texels are drawn from its segment's samples. Light on walls is
// held in bytes (0..255 of 256ths) and attenuated in 12-bit fixed point.
#pragma once

#include <cstdint>
#include <vector>

#include "render/lightmap/light_grids.h"
#include "render/lightmap/light_map_layout.h"
#include "scene/vector_types.h"

namespace qvt {

// 4096 / (1 + x), rounded, for x of at least 0 (smaller values count as 0).
int32_t lightQ12(float x);
// (v × factor) >> 12, clamped to 0..255.
int32_t attenuateLight(int32_t v, int32_t factor);

// One RGB image a chart (its texel width × height, 3 bytes a texel, row by row; black for a
// chart without a wall segment); perChartLight, when given, gets one colour a chart.
std::vector<std::vector<uint8_t>> computeWallLight(const LotLightMapLayout& layout,
                                                   const std::vector<DiffusionLight>& lights,
                                                   const LightGridSettings& settings,
                                                   const std::vector<LevelLightGrid>& grids,
                                                   std::vector<simd_float3>* perChartLight);

// The per-chart light alone, the charts not drawn: what the portals of a bake see of the
// walls before they light anything.
std::vector<simd_float3> computeWallChartLight(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights,
                                               const LightGridSettings& settings,
                                               const std::vector<LevelLightGrid>& grids);

}  // namespace qvt
