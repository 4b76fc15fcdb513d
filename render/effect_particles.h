// Effect particles on the processor: the draws of a frame sorted by group and layer and
// turned into one list of 36-byte particle vertices cut in batches of one texture and one
// particle pipeline each; and the shapes ("..._shpe") that some draws name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lot/effects/effect_draw.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

namespace platform::gpu {
struct Texture;
}

struct ParticleVertex {
    float position[3];
    float uv[2];
    float colour[4];
};
static_assert(sizeof(ParticleVertex) == 36);

// A draw as the renderer holds it: its own copy of the name.
struct HeldEffectDraw {
    fx::EffectDraw draw;
    std::string name;
    bool named = false;
};

struct ParticlePipeline {
    int blend = 0;  // 0 alpha, 1 additive, 2 modulate
    int depth = 0;  // 0 less-or-equal, 1 always, 2 greater
    friend bool operator==(const ParticlePipeline&, const ParticlePipeline&) = default;
};
ParticlePipeline particlePipelineFor(uint8_t drawMode);

struct ParticleBatch {
    const platform::gpu::Texture* texture = nullptr;  // null: the white texture
    ParticlePipeline pipeline;
    uint32_t first = 0;
    uint32_t count = 0;
};

struct EffectShape {
    std::vector<std::array<float, 4>> positions;  // three a triangle, w 0
    std::vector<simd_float2> uvs;
    const platform::gpu::Texture* texture = nullptr;
    simd_float3 colour{1, 1, 1};
};

// What a shape's model gives before its texture is loaded.
struct EffectShapeBuild {
    std::vector<std::array<float, 4>> positions;
    std::vector<simd_float2> uvs;
    std::optional<std::string> texture;  // the effect texture's name (no "_txtr")
    simd_float3 colour{1, 1, 1};
};

// The model names a shape name tries in turn: "a_b_c_shpe" gives "a_b" then "a"; none for
// a name that is no shape name.
std::vector<std::string> shapeModelCandidates(std::string_view name);
// The triangles of the model's parts named like the draw (all parts when none is), and
// the texture or colour of their first materials. Parts whose indices name no position are
// left out, reported once under "effect shape".
EffectShapeBuild buildEffectShape(const ObjectModel& model, std::string_view drawName);

struct ParticleLookup {
    std::function<const EffectShape*(const HeldEffectDraw&)> shape;
    std::function<const platform::gpu::Texture*(const HeldEffectDraw&)> texture;
};

// The frame's vertices and batches: runs of one group keep their order, sorted by layer and
// then far to near by the depth of their group's centre. The lookups are asked once for
// each run of draws of one name, and answer by the name.
void buildParticleVertices(const std::vector<HeldEffectDraw>& draws, const simd_float4x4& view,
                           const simd_float4x4& viewProjection, const ParticleLookup& lookup,
                           std::vector<ParticleVertex>& vertices, std::vector<ParticleBatch>& batches);

}  // namespace qvt
