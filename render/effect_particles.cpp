/*
 * Turns effect draws into one triangle list and the batches that split it by texture and pipeline.
 * buildParticleVertices gathers neighbouring draws of one group into runs, sorts the runs by layer
 * and depth, then writes each draw either as a quad or as a copy of the shape that the caller's
 * lookup returns. buildEffectShape flattens a model's parts into positions, texture coordinates, a
 * texture name and a colour, and shapeModelCandidates derives shorter names from one that ends in
 * _shpe.
 */
#include "render/effect_particles.h"

#include <algorithm>
#include <cmath>

#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/render_material.h"

namespace qvt {

ParticlePipeline particlePipelineFor(uint8_t drawMode) {
    switch (drawMode) {
        case 1: return {0, 2};
        case 2: return {0, 1};
        case 4: return {1, 0};
        case 5: return {1, 2};
        case 6: return {1, 1};
        case 7: return {2, 0};
        default: return {0, 0};
    }
}

// Drops the suffix, then one underscore part at a time, longest result first: Fire_Big_Red_SHPE
// gives Fire_Big and Fire, but not Fire_Big_Red. The suffix matches in upper or lower case, while
// the results keep the case of the name.
std::vector<std::string> shapeModelCandidates(std::string_view name) {
    const std::string lower = toLower(name);
    if (lower.size() <= 5 || !lower.ends_with("_shpe")) return {};
    std::string base(name.substr(0, name.size() - 5));
    std::vector<std::string> candidates;
    for (size_t cut = base.rfind('_'); cut != std::string::npos && cut > 0; cut = base.rfind('_')) {
        base.resize(cut);
        candidates.push_back(base);
    }
    return candidates;
}

EffectShapeBuild buildEffectShape(const ObjectModel& model, std::string_view drawName) {
    const std::string wanted = toLower(drawName);
    // When no part bears the name, the whole model is taken rather than nothing.
    const bool named = std::any_of(model.parts.begin(), model.parts.end(),
                                   [&](const ObjectModel::Part& p) { return toLower(p.partName) == wanted; });
    EffectShapeBuild shape;
    std::vector<const ObjectModel::Part*> taken;
    for (const ObjectModel::Part& part : model.parts) {
        if (named && toLower(part.partName) != wanted) continue;
        const MeshData& mesh = part.mesh;
        // Checked for the whole part before its vertices are added, so a bad index neither leaves
        // half a part in the shape nor reads past the positions.
        if (std::any_of(mesh.indices.begin(), mesh.indices.end(), [&](uint32_t i) { return i >= mesh.positions.size(); })) {
            reportOnce("effect shape", model.name + "/" + part.partName, "an index beyond the vertices; the part is left out");
            continue;
        }
        taken.push_back(&part);
        for (const uint32_t i : mesh.indices) {
            const simd_float3& p = mesh.positions[i];
            shape.positions.push_back({p.x, p.y, p.z, 0});
            shape.uvs.push_back(i < mesh.uvs.size() ? mesh.uvs[i] : simd_float2{});
        }
    }
    // The first texture found among the taken parts ends the search; untextured materials met
    // before it each set the colour, so the last of them stands.
    for (const ObjectModel::Part* part : taken) {
        if (shape.texture) break;
        const auto found = model.materials.find(part->materialName);
        if (found == model.materials.end()) continue;
        const RenderMaterial m = renderMaterialFrom(found->second);
        std::string texture = m.baseTexture;
        if (toLower(texture).ends_with("_txtr")) texture.resize(texture.size() - 5);
        if (!texture.empty())
            shape.texture = texture;
        else
            shape.colour = m.diffuse;
    }
    return shape;
}

namespace {

struct Run {
    size_t first = 0, count = 0;
    float depth = 0;
    int layer = 0;
};

simd_float3 normalised(const simd_float3& v, float length) { return m4::scale(v, 1 / length); }

}  // namespace

void buildParticleVertices(const std::vector<HeldEffectDraw>& draws, const simd_float4x4& view,
                           const simd_float4x4& viewProjection, const ParticleLookup& lookup,
                           std::vector<ParticleVertex>& vertices, std::vector<ParticleBatch>& batches) {
    vertices.clear();
    batches.clear();
    if (draws.empty()) return;
    // The view's rows: the camera's right, up and forward axes.
    const simd_float3 R{m4::at(view, 0, 0), m4::at(view, 0, 1), m4::at(view, 0, 2)};
    const simd_float3 U{m4::at(view, 1, 0), m4::at(view, 1, 1), m4::at(view, 1, 2)};
    const simd_float3 F{m4::at(view, 2, 0), m4::at(view, 2, 1), m4::at(view, 2, 2)};

    std::vector<Run> runs;
    for (size_t i = 0; i < draws.size(); ++i) {
        // Only neighbours join: groups A, A, B, A make three runs, the last A sorted on its own.
        if (!runs.empty() && draws[runs.back().first].draw.group == draws[i].draw.group) {
            ++runs.back().count;
            continue;
        }
        const fx::EffectDraw& d = draws[i].draw;
        const simd_float4 clip =
            m4::apply(viewProjection, {d.groupCentre[0], d.groupCentre[1], d.groupCentre[2], 1});
        // A centre at or behind the eye has no usable depth and gets 0. The first draw gives the
        // layer and centre for the whole run.
        runs.push_back({i, 1, clip.w > 1e-5f ? clip.z / clip.w : 0.0f, d.layer});
    }
    // Lower layers come first and, within one, greater depth; the stable sort keeps runs that tie
    // in the order they came.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.depth > b.depth;
    });
    vertices.reserve(draws.size() * 6);

    // Draws of one name come in runs (an emitter's particles): its shape and texture are
    // looked up once a run.
    const HeldEffectDraw* looked = nullptr;
    const EffectShape* shape = nullptr;
    const platform::gpu::Texture* texture = nullptr;
    for (const Run& run : runs) {
        for (size_t k = run.first; k < run.first + run.count; ++k) {
            const HeldEffectDraw& held = draws[k];
            const fx::EffectDraw& d = held.draw;
            if (!looked || looked->named != held.named || looked->name != held.name) {
                looked = &held;
                shape = lookup.shape ? lookup.shape(held) : nullptr;
                // A shape brings its own texture, null included; the texture lookup is asked only
                // when there is no shape.
                texture = shape ? shape->texture : lookup.texture ? lookup.texture(held) : nullptr;
            }
            simd_float3 r = R, u = U;
            switch (d.drawOption) {
                case 1:
                    r = {1, 0, 0}, u = {0, 1, 0};
                    break;
                case 6: {
                    // Stands upright along world z and turns only about it. Looking nearly
                    // straight up or down, the forward axis has no usable horizontal part, so a
                    // fixed side is taken instead of dividing by near zero.
                    const float length = std::sqrt(F.x * F.x + F.y * F.y);
                    r = length > 1e-4f ? simd_float3{-F.y / length, F.x / length, 0} : simd_float3{-1, 0, 0};
                    u = {0, 0, 1};
                    break;
                }
                case 2: {
                    // The quad's height follows the direction, and its width lies across both that
                    // and the view. With no direction the camera's axes stay; with one along the
                    // view only the side falls back to R.
                    const simd_float3 axis{d.direction[0], d.direction[1], d.direction[2]};
                    const float length = m4::length(axis);
                    if (length > 1e-4f) {
                        u = normalised(axis, length);
                        const simd_float3 side = m4::cross(u, F);
                        const float sideLength = m4::length(side);
                        r = sideLength > 1e-4f ? normalised(side, sideLength) : R;
                    }
                    break;
                }
                default:
                    break;
            }
            // Turns both axes in their plane: a quarter turn makes r the old u, and u the old r
            // reversed. r2 holds the new side because u still needs the old one.
            if (d.drawOption != 2 && d.rotation != 0) {
                const float c = std::cos(d.rotation), s = std::sin(d.rotation);
                const simd_float3 r2 = m4::add(m4::scale(r, c), m4::scale(u, s));
                u = m4::sub(m4::scale(u, c), m4::scale(r, s));
                r = r2;
            }
            const ParticlePipeline pipeline = particlePipelineFor(d.drawType);
            // Only the last batch can grow: joining an earlier one would break the sorted order.
            if (batches.empty() || batches.back().texture != texture || !(batches.back().pipeline == pipeline))
                batches.push_back({texture, pipeline, static_cast<uint32_t>(vertices.size()), 0});
            const simd_float3 P{d.position[0], d.position[1], d.position[2]};
            if (shape) {
                // A shape ignores r and u: it turns about its own z axis, also for option 2, and
                // is scaled by size alone.
                const float c = std::cos(d.rotation), s = std::sin(d.rotation);
                for (size_t i = 0; i < shape->positions.size(); ++i) {
                    const auto& q = shape->positions[i];
                    const simd_float2 uv = i < shape->uvs.size() ? shape->uvs[i] : simd_float2{};
                    const simd_float3 at = m4::add(P, m4::scale({q[0] * c - q[1] * s, q[0] * s + q[1] * c, q[2]}, d.size));
                    vertices.push_back({{at.x, at.y, at.z},
                                        {uv.x, uv.y},
                                        {d.color[0] * shape->colour.x, d.color[1] * shape->colour.y,
                                         d.color[2] * shape->colour.z, d.alpha}});
                }
                batches.back().count += static_cast<uint32_t>(shape->positions.size());
            } else {
                // size and height are full extents, hence the halves. The two corners against u
                // take vMax and the two along it vMin.
                const simd_float3 hr = m4::scale(r, d.size / 2), hu = m4::scale(u, d.height / 2);
                const simd_float3 p0 = m4::sub(m4::sub(P, hr), hu), p1 = m4::sub(m4::add(P, hr), hu);
                const simd_float3 p2 = m4::add(m4::add(P, hr), hu), p3 = m4::add(m4::sub(P, hr), hu);
                const float uMin = d.uv[0], vMin = d.uv[1], uMax = d.uv[2], vMax = d.uv[3];
                const auto vertex = [&](const simd_float3& p, float tu, float tv) {
                    return ParticleVertex{{p.x, p.y, p.z}, {tu, tv}, {d.color[0], d.color[1], d.color[2], d.alpha}};
                };
                vertices.insert(vertices.end(), {vertex(p0, uMin, vMax), vertex(p1, uMax, vMax), vertex(p2, uMax, vMin),
                                                 vertex(p0, uMin, vMax), vertex(p2, uMax, vMin), vertex(p3, uMin, vMin)});
                batches.back().count += 6;
            }
        }
    }
}

}  // namespace qvt
