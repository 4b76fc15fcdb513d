/*
 * Stores the scene's models, instances, shadows and overlay for reading back, without drawing.
 * Indices are positions in lists that only grow, so they stay valid; the last two functions just
 * return fixed results.
 */
#include "render/render_scene.h"

namespace qvt {

// The model is copied, so later changes to the caller's object do not show here.
int RenderScene::addModel(const ObjectModel& model, const ResourceIndex&, bool animated) {
    models_.push_back({std::make_shared<const ObjectModel>(model), animated});
    return static_cast<int>(models_.size() - 1);
}

int RenderScene::addInstance(int model, const simd_float4x4& transform) {
    instances_.push_back({model, transform});
    return static_cast<int>(instances_.size() - 1);
}

void RenderScene::setInstanceModel(int instance, int model) {
    // Only the instance index is checked; the model index is stored as given and may be negative.
    if (instance >= 0 && static_cast<size_t>(instance) < instances_.size()) instances_[instance].model = model;
}

void RenderScene::setInstanceTransform(int instance, const simd_float4x4& transform) {
    if (instance >= 0 && static_cast<size_t>(instance) < instances_.size()) instances_[instance].transform = transform;
}

void RenderScene::replaceModel(int model, const ObjectModel& replacement) {
    // A new shared object is made, so whoever still holds the old pointer keeps the old model. The
    // animated flag stays.
    if (model >= 0 && static_cast<size_t>(model) < models_.size())
        models_[model].model = std::make_shared<const ObjectModel>(replacement);
}

void RenderScene::setShadows(std::vector<ShadowEntry> shadows) {
    if (shadows.size() > kMaxShadows) shadows.resize(kMaxShadows);
    shadows_ = std::move(shadows);
}

void RenderScene::setOverlayImage(RgbaImage image, int x, int y, int width, int height) {
    overlay_ = std::move(image);
    overlayRect_ = {x, y, width, height};
}

}  // namespace qvt

namespace qvt {

bool RenderScene::saveScreenshot(const std::filesystem::path&, const simd_float4x4&) { return false; }

bool presentFrame(RenderScene&, const simd_float4x4&) { return true; }

}  // namespace qvt
