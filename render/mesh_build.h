// How a model's parts become the renderer's meshes, on the processor: each drawable part's
// material values, flags, mask image and 44-byte lot vertices, before anything reaches the
// GPU. Also the model's drawn bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

// The lot vertex layout (44 bytes).
struct LotVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float uv2[2];
    uint32_t tag;  // the per-vertex integer channel; all bits set without one
};
static_assert(sizeof(LotVertex) == 44);

// The mesh flags the lot shader receives.
namespace mesh_flag {
inline constexpr uint32_t lighting = 1u << 0;
inline constexpr uint32_t alphaTest = 1u << 1;
inline constexpr uint32_t gridMask = 1u << 3;
inline constexpr uint32_t maskAlpha = 1u << 4;  // the mask weighs the alpha, no cut
inline constexpr uint32_t vertexAlpha = 1u << 14;
inline constexpr uint32_t lotSurface = 1u << 16;
inline constexpr uint32_t animatedWater = 1u << 19;
inline constexpr uint32_t terrainWater = 1u << 20;
inline constexpr uint32_t poolWater = 1u << 21;
inline constexpr uint32_t water = animatedWater | terrainWater | poolWater;
inline constexpr uint32_t hair = 1u << 25;
inline constexpr uint32_t explicitMask = 1u << 27;
inline constexpr uint32_t chosenMirror = 1u << 28;  // set per draw
inline constexpr uint32_t shadowPass = 1u << 29;    // set per draw
}  // namespace mesh_flag

struct MeshBox {
    simd_float3 min{1e9f, 1e9f, 1e9f};
    simd_float3 max{-1e9f, -1e9f, -1e9f};
    bool empty() const { return min.x > max.x; }
};

// One drawable part as the renderer uploads it; the defaults are a part's without a
// material.
struct MeshBuild {
    int part = -1;                  // in the model
    std::string baseTexture = {};   // empty: the white texture
    RgbaImage mask = {};            // empty: none
    uint32_t flags = 0;
    float alphaRef = 0.5f;
    simd_float4 colour{0.8f, 0.8f, 0.8f, 1};
    simd_float4 maskRows[2] = {};
    simd_float4 uvRows[2] = {{1, 0, 0, 0}, {0, 1, 0, 0}};  // the base texture's coordinates
    bool clampU = false;  // the base texture's addressing
    bool clampV = false;
    simd_float4 specular{};  // r, g, b and strength
    simd_float4 emissive{};
    bool blended = false;
    int blendType = 0;
    int drawOrder = 0;
    int alphaOrder = 0;
    bool depthWrite = true;
    bool noCull = false;
    bool mirror = false;
    simd_float3 centre{};  // mirror surfaces: model space
    simd_float3 normal{0, 0, 1};
    MeshBox box{};  // of the positions, in model space
    std::vector<LotVertex> vertices = {};
};

// Whether a part can be drawn at all: positions, indices all naming one of them, not
// skipped. A part with an index beyond its positions is reported once under
// "render mesh".
bool partDrawable(const ObjectModel& model, const ObjectModel::Part& part);
// The meshes of the drawable parts in part order, leaving out parts whose material is not
// drawn.
std::vector<MeshBuild> buildMeshes(const ObjectModel& model);
// The box of the positions of the parts with positions and indices whose material is
// missing or drawn.
MeshBox drawnBounds(const ObjectModel& model);

}  // namespace qvt
