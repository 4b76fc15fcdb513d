// The shadows of a frame: the casters the lot lighting asks for, and how each is seen along
// its light into one 128 by 128 cell of the 1024 by 1024 shadow atlas, with the record of
// the shadow table that tells the lot shader where to find it.
#pragma once

#include <array>
#include <optional>

#include "render/light_sets.h"
#include "render/mesh_build.h"
#include "scene/vector_types.h"

namespace qvt {

struct ShadowDraw {
    int instance = -1;  // the caster's
    simd_float3 position{};
    float heading = 0;  // radians
    simd_float3 lightDirection{0, 0, -1};  // any length
    bool outside = false;                   // the caster stands in an outside room
    simd_float3 colour{1, 1, 1};
};

inline constexpr int kShadowAtlasSize = 1024;
inline constexpr int kShadowCellSize = 128;
inline constexpr int kMaxShadows = 16;

struct ShadowView {
    simd_float4x4 matrix;  // world to the cell's clip space
    std::array<float, kRecordFloats> record{};
    int column = 0, row = 0;
};

// Records never written: zeros but the colour (1, 1, 1, 1).
RecordTable emptyShadowTable();
// The caster's view into cell `cell` (0 to 15); none when its heading leaves no axis.
std::optional<ShadowView> shadowView(const ShadowDraw& caster, int cell);
// Whether some point of the box, placed by the transform, maps into the record's cell: a
// shadow darkens nothing whose points all map outside it.
bool shadowReaches(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box);

}  // namespace qvt
