/*
 * Draws one model, or several merged into one, as a square image through the caller's live
 * renderer. A merged picture is first built as an ObjectModel with bounds in its own coordinates,
 * registered under a name kept in OffscreenPictures, and then takes the same way as a single
 * model. The maps of OffscreenPictures hold the renderer's own indices, so they must be used with
 * the renderer that gave them out.
 */
#include <algorithm>
#include <cmath>
#include <exception>

#include "res/warn_once.h"
#include "scene/matrix.h"
#include "ui/front/offscreen_pictures.h"

namespace qvt {
namespace {

constexpr float kHalfAngle = 0.2617994f;  // 15 degrees
constexpr simd_float4 kClear{0, 0, 0, 0};

}  // namespace

simd_float4x4 collapsedTransform() {
    simd_float4x4 m;
    m.columns[0].x = m.columns[1].y = m.columns[2].z = 0;
    return m;
}

RenderCamera thumbnailCamera(const ModelBounds& bounds) {
    using namespace m4;
    const float r = std::max(0.5f * length(bounds.max - bounds.min), 0.5f);
    const simd_float3 centre = scale(bounds.min + bounds.max, 0.5f) + kFarPoint;
    // The floor of 0.5 on r keeps a point-sized box from putting the eye on its centre: at r = 0.5
    // the distance is 0.5 / 0.2588 * 1.05, about 2.03.
    const float w = r / std::sin(kHalfAngle) * 1.05f;
    const simd_float3 f = normalise(simd_float3{-0.6f, -0.6f, -0.5f});
    const simd_float3 eye = centre - f * w;
    return {m4::lookAlong(eye, f), m4::squarePerspective(2 * kHalfAngle, 0.5f, 4 * w + 100)};
}

RgbaImage renderModelThumbnail(Renderer& renderer, OffscreenPictures& pictures, int model, const ModelBounds& bounds,
                               int size) {
    auto found = pictures.thumbnailInstances.find(model);
    if (found == pictures.thumbnailInstances.end())
        found = pictures.thumbnailInstances.emplace(model, renderer.addInstance(model, {})).first;
    const int instance = found->second;
    renderer.setInstanceTransform(instance, placementMatrix({}, kFarPoint));
    RgbaImage image = renderer.renderToImage(size, size, thumbnailCamera(bounds), kClear);
    // Must follow the draw; the instance stays with the renderer and gets a real transform again
    // at its next picture.
    renderer.setInstanceTransform(instance, collapsedTransform());
    return image;
}

std::optional<RgbaImage> renderPartsThumbnail(Renderer& renderer, OffscreenPictures& pictures,
                                              const ResourceIndex& index, const std::vector<ThumbnailPart>& parts,
                                              int size) {
    ObjectModel target;
    ModelBounds bounds;
    for (const ThumbnailPart& part : parts) {
        ObjectModel loaded;
        try {
            loaded = loadObjectModel(index, part.model);
        } catch (const std::exception& error) {
            reportOnce("parts thumbnail", part.model, error.what());
            continue;
        }
        for (ObjectModel::Part& piece : loaded.parts) {
            // Skinned pieces are left out before the bounds grow, so they do not widen the framing
            // either.
            if (!piece.boneWeights.empty()) continue;
            for (simd_float3& p : piece.mesh.positions) {
                // The offset is baked into the loaded copy's vertices, so the merged model needs
                // one transform and the bounds come out already shifted.
                p = m4::add(p, part.offset);
                // The first vertex seeds both corners; otherwise the box's starting values would
                // count as a point of the model.
                if (!bounds.valid) {
                    bounds.min = bounds.max = p;
                    bounds.valid = true;
                }
                bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
                bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
            }
            target.parts.push_back(std::move(piece));
        }
        // emplace keeps an entry already there: when two models share a material name, the earlier
        // part's material serves both.
        for (auto& [name, material] : loaded.materials) target.materials.emplace(name, std::move(material));
    }
    if (parts.empty() || target.parts.empty()) return std::nullopt;
    target.name = parts.front().model + "_thumbnail";
    // One model a name, its meshes replaced by each picture's.
    auto model = pictures.partsModels.find(target.name);
    // Replacing keeps the model index, which is also the key of thumbnailInstances, so the
    // instance made for the first picture still fits.
    if (model == pictures.partsModels.end())
        model = pictures.partsModels.emplace(target.name, renderer.addModel(target, index, false)).first;
    else
        renderer.replaceModel(model->second, target, index);
    return renderModelThumbnail(renderer, pictures, model->second, bounds, size);
}

}  // namespace qvt
