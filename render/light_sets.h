// The renderer's light sets and their packing into the fixed light tables the lot shader
// receives: 16 records of 80 bytes, after a header of ambient and count.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "render/lighting_state.h"
#include "render/mesh_build.h"
#include "scene/vector_types.h"

namespace qvt {

struct DirectionalLight {
    simd_float4 direction{0, 0, 1, 0};  // unit length, towards the light
    simd_float4 color{};
    float specular = 1;                 // the specular factor
    float unused[3] = {0, 0, 0};
};

// Filled by the lot lighting; the renderer moves its values into the table.
struct LampLight {
    simd_float4 position{};        // x, y, z
    simd_float4 color{};           // r, g, b
    simd_float4 parameters{};      // A (falloff), B (range), C
    simd_float4 direction{0, 0, -1, 0};  // any length
    simd_float4 cone{-2, -1, 0, 0};      // D, E: cosines of the outer and inner cone
    simd_float4 plane{};                 // F, G, H, I: lit where F x + G y + H z + I >= 0
};

struct LightSet {
    simd_float4 ambient{};  // r, g, b, 0
    std::vector<DirectionalLight> directionalLights = {};
    std::vector<LampLight> lampLights = {};
};

inline constexpr size_t kMaxLightSets = 256;
inline constexpr size_t kLightRecords = 16;
inline constexpr size_t kRecordFloats = 20;
using RecordTable = std::array<float, kLightRecords * kRecordFloats>;  // 1280 bytes

struct LightTable {
    simd_float4 header{};  // ambient r, g, b and the number of used records
    RecordTable records{};
};

// A table of 16 empty records and a zero header.
LightTable emptyLightTable();
// At most 16 directional lights, then lamps while records are left.
LightTable packLightTable(const LightSet& set);
// Whether the lamp record can light any of the box placed by the transform: false only when
// all of it lies beyond the lamp's range or behind its clip plane (where the shader gives
// it no light), with slack for the rasteriser's rounding.
bool lampReaches(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box);
// Whether the lamp lights all of the placed box as a plain point lamp: it has no cone (or
// one wider than every direction), its clip plane is none or leaves the box in front, and
// the box lies within its range, each with slack for the rasteriser's rounding. The shader
// then skips those tests, which give such a lamp's light unchanged.
bool lampIsPlain(const float* record, const simd_float4x4& worldFromModel, const MeshBox& box);

// The state's sky as ambient and its lights as directional lights: for Tavis the
// "tavifill" lights instead of "fill1" and "fill2" when the state has any, for objects
// never the "tavifill" ones.
LightSet makeLightSet(const LightingState& state, bool forTavis);

}  // namespace qvt
