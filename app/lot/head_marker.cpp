/*
 * Keeps one renderer instance for the marker and changes its model and transform instead of adding
 * and removing it. load creates the instance; until that has succeeded the update and place calls
 * do nothing to the renderer. The model index cache and the name shown carry over from frame to
 * frame, while the placement is worked out anew each time. The test effect at the end is
 * independent of the marker.
 */
#include "app/lot/head_marker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <numbers>

#include "lot/effects/effect_system.h"
#include "lot/view/tavi_actor.h"
#include "render/renderer.h"
#include "scene/matrix.h"
#include "scene/object_model.h"

namespace qvt {

namespace {

constexpr float kOutOfSight = -1000.0f;
constexpr float kTestEffectScale = 0.4f;

// A model without points gives 0, so that no infinity gets into the marker's height.
float lowestPoint(const ObjectModel& model) {
    float lowest = std::numeric_limits<float>::infinity();
    for (const ObjectModel::Part& part : model.parts)
        for (const simd_float3& p : part.mesh.positions) lowest = std::min(lowest, p.z);
    return std::isfinite(lowest) ? lowest : 0.0f;
}

simd_float3 applied(const Xform& at, const simd_float3& p) {
    const simd_float3 turned = Quat::rotate(at.rotation, p);
    return {turned.x + at.translation.x, turned.y + at.translation.y, turned.z + at.translation.z};
}

}  // namespace

HeadMarker::HeadMarker(const ResourceIndex& index, Renderer& renderer) : index_(index), renderer_(renderer) {}

// Failures are stored as well, as -1, so a model that does not load is tried and reported once.
int HeadMarker::modelIndex(const std::string& name) {
    if (const auto found = models_.find(name); found != models_.end()) return found->second;
    int model = -1;
    try {
        const ObjectModel loaded = loadObjectModel(index_, name);
        model = renderer_.addModel(loaded, index_, false);
        // Only the default model sets the base height; a marker model named by the VM is placed
        // with that same base.
        if (model >= 0 && name == kDefaultMarkerModel) baseHeight_ = lowestPoint(loaded);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: head marker %s: %s\n", name.c_str(), error.what());
    }
    models_[name] = model;
    return model;
}

bool HeadMarker::load() {
    const int model = modelIndex(kDefaultMarkerModel);
    if (model < 0) return false;
    instance_ = renderer_.addInstance(model, placementMatrix({}, {0, 0, kOutOfSight}));
    return true;
}

void HeadMarker::updateHeadMarker(int16_t selected) {
    if (instance_ < 0) return;
    std::string name = kDefaultMarkerModel;
    if (selected != 0 && attachedModel)
        if (std::optional<std::string> attached = attachedModel(selected); attached && !attached->empty())
            name = std::move(*attached);
    if (name == shown_) return;
    const int model = modelIndex(name);
    // The shown name stays as it was, so the previous model remains and the next call comes back
    // here through the cache.
    if (model < 0) return;
    renderer_.setInstanceModel(instance_, model);
    shown_ = name;
}

void HeadMarker::placeHeadMarker(double time, const TaviActor* actor, bool placed, bool hidden) {
    placement_.reset();
    if (instance_ < 0) return;
    Xform at{{}, {0, 0, kOutOfSight}};
    if (actor && enabled && placed && !hidden) {
        const Xform body = actor->body.xform();
        const double turn = 2 * std::numbers::pi * std::fmod(time / kMarkerTurnSeconds, 1.0);
        // A quaternion holds half the angle: at 0.579 s, a quarter of the period, the turn is 90
        // degrees and z and w are both about 0.707.
        const auto half = static_cast<float>(turn / 2);
        at.rotation = {0, 0, std::sin(half), std::cos(half)};
        // Subtracting the base puts the model's lowest point at the lift: body top 1.8 and base
        // -0.1 give 2.1, with the tip at 2.0.
        at.translation = {body.translation.x, body.translation.y, bodyTop(*actor) + kMarkerLift - baseHeight_};
        placement_ = at;
    }
    renderer_.setInstanceTransform(instance_, placementMatrix(at.rotation, at.translation));
}

float bodyTop(const TaviActor& actor) {
    const Xform at = actor.body.xform();
    float top = at.translation.z;
    for (const ObjectModel::Part& part : actor.posed.parts)
        for (const simd_float3& p : part.mesh.positions) top = std::max(top, applied(at, p).z);
    return top;
}

bool TestEffect::startTestEffect(fx::EffectSystem& effects, const std::string& name) {
    if (!running.empty()) return false;
    fx::EffectTransform placement;
    placement.scale = kTestEffectScale;
    const fx::EffectId id = effects.start(name, placement, false);
    if (id == fx::kNoEffect) return false;
    effects.setTransform(id, placement);
    if (!effects.isRunning(id)) {
        effects.stop(id, true);
        return false;
    }
    running = name;
    return true;
}

}  // namespace qvt
