// Effect textures, icons and shapes on the GPU, and the frame's particle vertex buffer.
#include <cstdio>

#include "render/renderer_impl.h"
#include "res/text_config.h"
#include "scene/object_model.h"

namespace qvt {

// An empty name gives white. Other names are looked up in effectTextures first, where
// addEffectIcon also puts its icons, so an icon wins over an indexed texture of the same name.
gpu::Texture* RendererImpl::effectTexture(const std::string& name) {
    if (name.empty()) return white;
    if (const auto found = effectTextures.find(name); found != effectTextures.end()) return found->second;
    // Only the lookup carries the suffix: smoke is loaded as smoke_txtr but kept as smoke. The map
    // borrows the pointer; a loaded texture belongs to namedTextures.
    gpu::Texture* texture = effectIndex ? loadNamedTexture(name + "_txtr", *effectIndex) : white;
    effectTextures[name] = texture;
    return texture;
}

const EffectShape* RendererImpl::effectShape(const std::string& name) {
    if (!effectIndex) return nullptr;
    if (const auto found = effectShapes.find(name); found != effectShapes.end()) return found->second.get();
    const std::vector<std::string> candidates = shapeModelCandidates(name);
    const std::string lower = toLower(name);
    // Something must stand before the suffix: a_shpe has six characters and passes, _shpe has five
    // and does not. Names turned away here are neither kept nor reported.
    if (lower.size() <= 5 || !lower.ends_with("_shpe")) return nullptr;
    std::unique_ptr<EffectShape> shape;
    for (const std::string& candidate : candidates) {
        EffectShapeBuild build;
        try {
            build = buildEffectShape(loadObjectModel(*effectIndex, candidate), name);
        } catch (const std::exception&) {
            continue;
        }
        if (build.positions.empty()) continue;
        shape = std::make_unique<EffectShape>();
        shape->positions = std::move(build.positions);
        shape->uvs = std::move(build.uvs);
        shape->colour = build.colour;
        shape->texture = build.texture ? effectTexture(*build.texture) : white;
        break;
    }
    if (!shape) std::fprintf(stderr, "quolvet: effect shape %s: not found\n", name.c_str());
    // A null shape is kept too, so a name that failed is searched for and reported once.
    return (effectShapes[name] = std::move(shape)).get();
}

void RendererImpl::buildEffectVertices(const simd_float4x4& viewMatrix, const simd_float4x4& viewProjection) {
    // Releasing also nulls the pointer, so a frame without particle vertices ends with no buffer
    // rather than the last frame's.
    releaseBuffer(particleBuffer);
    ParticleLookup lookup;
    lookup.shape = [this](const HeldEffectDraw& d) { return d.named ? effectShape(d.name) : nullptr; };
    lookup.texture = [this](const HeldEffectDraw& d) -> const gpu::Texture* { return effectTexture(d.name); };
    buildParticleVertices(effectDraws, viewMatrix, viewProjection, lookup, particleVertices, particleBatches);
    if (!particleVertices.empty())
        particleBuffer = createBuffer(particleVertices.data(), particleVertices.size() * sizeof(ParticleVertex));
}

}  // namespace qvt
