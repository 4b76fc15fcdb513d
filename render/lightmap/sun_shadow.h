// Sun shadow heights: for every ground texel of the lot, the height of the highest sun ray
// over it (a point below it is in the house's or the terrain's shadow), swept once over
// the ground grid from the sun's side.
#pragma once

#include <vector>

#include "render/lightmap/light_map_layout.h"
#include "scene/vector_types.h"

namespace qvt {

// (tileWidth × 8) × (tileHeight × 8) heights, row by row; empty without a ground grid or
// when occluderHeights does not fit it. -1000 everywhere for a sun overhead or below the
// horizon. The sun direction points towards the sun.
std::vector<float> computeSunShadowHeights(const LotLightMapLayout& layout, const simd_float3& sun);

}  // namespace qvt
