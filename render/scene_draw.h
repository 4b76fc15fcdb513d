// The scene mesh draw's records: the std140 uniform blocks of the lot, UI and particle
// shaders, byte for byte, the order in which the meshes of a pass are drawn, and which lot
// pipeline a mesh takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct LotVertexBlock {
    simd_float4x4 viewProjection;  // 0
    simd_float4x4 transform;       // 64
    simd_float4 colour{};          // 128
    simd_float4 uvRow0{1, 0, 0, 0};  // 144
    simd_float4 uvRow1{0, 1, 0, 0};  // 160
    simd_float4 maskRow0{};        // 176
    simd_float4 maskRow1{};        // 192
    int32_t flags = 0;             // 208
    float alphaRef = 0.5f;
    float two = 2.0f;
    float lotBottom = -1e9f;
};
static_assert(sizeof(LotVertexBlock) == 224);
static_assert(offsetof(LotVertexBlock, flags) == 208);

struct LotFragmentBlock {
    LotVertexBlock vertex;           // 0
    simd_float4 eye{};               // 224
    simd_float4 specular{};          // 240
    simd_float4 emissive{};          // 256
    simd_float4 lightHeader{};       // 272
    simd_float4 frame{};             // 288: shadows, width, height, reflection
    simd_float4 mirrorPlane{};       // 304
    simd_float4 lightMapBlend{};     // 320
};
static_assert(sizeof(LotFragmentBlock) == 336);
static_assert(offsetof(LotFragmentBlock, frame) == 288);

struct UiBlock {
    float width = 0, height = 0, unused[2] = {0, 0};
};
static_assert(sizeof(UiBlock) == 16);

// One mesh to draw in a pass.
struct DrawEntry {
    int drawOrder = 0;
    bool blended = false;
    float distance = 0;  // squared, to the eye; 0 for opaque meshes not drawn near first
    int alphaOrder = 0;
    int instance = 0;
    int mesh = 0;
    int run = 0;  // opaque meshes are drawn near first only within a run
};

// By draw order; opaque before blended; opaque by run, then near first; blended far first,
// then by alpha order; equal entries keep their order.
void sortDrawEntries(std::vector<DrawEntry>& entries);

// Where a mesh's lot pipeline lies: blend 0 is the opaque row, cull 0 back, 1 front, 2
// none.
struct LotPipelineSlot {
    int blend = 0;
    int cull = 0;
    int depthWrite = 0;  // blended rows only
    friend bool operator==(const LotPipelineSlot&, const LotPipelineSlot&) = default;
};
LotPipelineSlot lotPipelineSlot(int blendType, bool noCull, bool reflection, bool depthWrite);

// The lot fragment shader's variant of one draw: the mesh flags the shader tests, whether
// the pass is the reflection's and whether the mesh has a highlight, and the counts of the
// shadow records reaching it, of its light table's records and of their directional
// lights (each at most 16; the light counts kept only where the shader reads the table),
// and whether its lamps are all plain for it (kept only where it has lamps).
// lotVariantDefinitions gives the lines that fix them, put after the shader's first line.
struct LotDrawFacts {
    uint32_t flags = 0;
    bool reflection = false;
    bool specular = false;
    int shadows = 0;
    int lights = 0;
    int directional = 0;
    bool plainLamps = false;  // every lamp of the table lampIsPlain for the mesh
};
uint64_t lotShaderVariant(const LotDrawFacts& facts);
std::string lotVariantDefinitions(uint64_t variant);

// How many of a light table's first records (of `used`) are directional lights.
int leadingDirectionalLights(const float* records, int used);

// A light-map blend weight as the shader takes it.
float lightMapBlendWeight(float weight, bool secondMapExists);

}  // namespace qvt
