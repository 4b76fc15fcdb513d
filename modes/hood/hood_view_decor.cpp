// The view's model cache (each name loaded and uploaded once, a failure never retried)
// and the decorations over it.
#include <cmath>
#include <exception>
#include <limits>

#include "modes/hood/hood_view.h"
#include "render/renderer.h"
#include "res/resource_index.h"

namespace qvt {

// A result of -1 means that the name failed to load or has no parts. It is cached like a success,
// so a bad name adds one line to notes however often it is asked for. The box of an uploaded model
// is stored in boundsCache_ in the same pass.
int HoodView::loadModel(const std::string& name) {
    if (const auto cached = modelCache_.find(name); cached != modelCache_.end()) return cached->second;
    int index = -1;
    try {
        const ObjectModel model = loadObjectModel(resources_, name);
        if (model.parts.empty()) {
            notes.push_back(name + ": no parts");
        } else {
            index = renderer_.addModel(model, resources_, false);
            constexpr float inf = std::numeric_limits<float>::infinity();
            // Starts inverted so that the first vertex sets all six values. A model whose parts
            // hold no vertices leaves it infinite, which modelBounds checks for.
            ModelBox box = {inf, inf, inf, -inf, -inf, -inf};
            for (const ObjectModel::Part& part : model.parts)
                for (const simd_float3& p : part.mesh.positions) {
                    box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y), box[2] = std::min(box[2], p.z);
                    box[3] = std::max(box[3], p.x), box[4] = std::max(box[4], p.y), box[5] = std::max(box[5], p.z);
                }
            boundsCache_[name] = box;
        }
    } catch (const std::exception& error) {
        notes.push_back(name + ": " + error.what());
        index = -1;
    }
    modelCache_[name] = index;
    return index;
}

int HoodView::modelIndexFor(const hood::DecorProduct& product) { return loadModel(product.modelname + "_cres"); }

ModelBox HoodView::modelBounds(const hood::DecorProduct& product) {
    // Called for its side effect: the box can be found below only once loadModel has stored it. A
    // failed or vertexless model gets the default box, so callers always have finite bounds to
    // work with.
    modelIndexFor(product);
    const auto found = boundsCache_.find(product.modelname + "_cres");
    if (found == boundsCache_.end() || !std::isfinite(found->second[0])) return kDefaultModelBox;
    return found->second;
}

hood::DecorPlacement HoodView::decorationPlacement(const hood::DecorProduct& product, float x, float y, float angle) {
    float z = unflattenedTerrain.heightAt(x, y);
    // With a placementSurface of 2 the decoration stays on the ground even under water; otherwise
    // it rises to the water's level. Ground at 3 and water at 5 give 3 or 5.
    if (product.placementSurface != 2) z = std::max(z, unflattenedTerrain.waterHeight());
    const ModelBox box = modelBounds(product);
    const double a = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    float lx = std::numeric_limits<float>::infinity(), ly = lx, hx = -lx, hy = -lx;
    // Turns the four corners of the box and takes their extent, since a turned box needs a wider
    // upright rectangle. The default box at 45 degrees reaches about 4.95 each way instead of 3.5,
    // so at x 100 the rectangle runs from 95.05 to 104.95.
    for (const float cx : {box[0], box[3]})
        for (const float cy : {box[1], box[4]}) {
            const float rx = cx * c - cy * s, ry = cy * c + cx * s;
            lx = std::min(lx, rx), ly = std::min(ly, ry), hx = std::max(hx, rx), hy = std::max(hy, ry);
        }
    return {x, y, z, x + lx, y + ly, x + hx, y + hy};
}

// The record and the instance go to the ends of two lists that removeDecoration erases at one
// shared index. A model that did not load therefore still pushes -1, to keep the lists in step.
int HoodView::addDecoration(const hood::DecorProduct& product, const hood::DecorPlacement& placement, float angle) {
    const bool flora = product.sort == "flora";
    hood::Decoration record{placement, angle, product.guid};
    (flora ? occupants.flora : occupants.props).push_back(record);
    const int model = modelIndexFor(product);
    const int instance = model >= 0 ? renderer_.addInstance(model, turnedAt(placement.x, placement.y, placement.z, angle)) : -1;
    (flora ? floraInstances : propInstances).push_back(instance);
    return instance;
}

void HoodView::removeDecoration(bool flora, size_t index) {
    std::vector<int>& instances = flora ? floraInstances : propInstances;
    std::vector<hood::Decoration>& records = flora ? occupants.flora : occupants.props;
    if (index >= instances.size()) return;
    // The renderer keeps the instance, so it must be hidden before its number is dropped from the
    // list. Later entries then move down by one, which puts any DecorPick taken earlier out of
    // date.
    if (instances[index] >= 0) renderer_.setInstanceTransform(instances[index], kHiddenTransform);
    instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < records.size()) records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

// Tests the placement rectangles and not the models, so a decoration without a model can be picked
// too. Where rectangles overlap, the one whose position is nearest to the point wins; a tie goes
// to the first one met, flora before props.
std::optional<DecorPick> HoodView::pickDecoration(float x, float y) const {
    std::optional<DecorPick> best;
    float bestDistance = 1e9f;
    const auto walk = [&](const std::vector<hood::Decoration>& list, bool flora) {
        for (size_t i = 0; i < list.size(); ++i) {
            const hood::DecorPlacement& p = list[i].placement;
            if (x < p.x0 || x > p.x1 || y < p.y0 || y > p.y1) continue;
            const float d = std::hypot(x - p.x, y - p.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = DecorPick{flora, i};
            }
        }
    };
    walk(occupants.flora, true);
    walk(occupants.props, false);
    return best;
}

void HoodView::showDecorationPreview(const hood::DecorProduct* product, float x, float y, float angle) {
    // One instance serves the previews of all products. It is made for the first product whose
    // model loads; until then a null product has nothing to hide.
    if (previewInstance < 0) {
        if (!product) return;
        const int model = modelIndexFor(*product);
        if (model < 0) return;
        previewInstance = renderer_.addInstance(model, kHiddenTransform);
        previewModel = model;
    }
    if (!product) {
        renderer_.setInstanceTransform(previewInstance, kHiddenTransform);
        return;
    }
    const int model = modelIndexFor(*product);
    if (model < 0) return;
    // previewModel remembers what the instance shows, so dragging the same product about only sets
    // a transform.
    if (model != previewModel) {
        renderer_.setInstanceModel(previewInstance, model);
        previewModel = model;
    }
    renderer_.setInstanceTransform(previewInstance, turnedAt(x, y, unflattenedTerrain.heightAt(x, y), angle));
}

}  // namespace qvt
