/*
 * Gives an object an animator the first time an animation is started on it and keeps it in a map
 * by object id. A start finds or makes the animator, then queues a timed event on its body; a stop
 * queues a timed value on the track of its key. The renderer sees the result when update runs,
 * which poses each actor and hands over its meshes and placement. Exceptions caught while making a
 * body or starting an animation end in report.
 */
#include "app/lot/object_animators.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/object_model.h"

namespace qvt {

ObjectAnimators::ObjectAnimators(const ResourceIndex& index, Renderer& renderer) : index_(index), renderer_(renderer) {}

TaviBody ObjectAnimators::bodyOf(const AnimatedObjectSource& source, std::vector<Xform>& pose) const {
    ObjectModel model = loadObjectModel(index_, source.model, MaterialOverrides(source.materials.begin(), source.materials.end()));
    if (!model.skeleton) throw std::runtime_error(source.model + " has no skeleton");
    const Skeleton& skeleton = *model.skeleton;
    // The lot's bone overrides are where the bones rest while no animation moves them; the
    // parts stay bound to the skeleton's own rest.
    pose = source.pose.size() == skeleton.bones.size() ? source.pose : std::vector<Xform>{};
    Skeleton posed = skeleton;
    for (size_t i = 0; i < pose.size(); ++i) posed.bones[i].rest = pose[i];
    std::vector<Xform> bind = TaviBody(skeleton).restXforms;
    TaviBody body(std::move(posed));
    body.restXforms = std::move(bind);
    body.attachModel(std::move(model));
    body.x = source.position.x;
    body.y = source.position.y;
    body.z = source.position.z;
    // The turn about z alone: z = w = 0.7071 gives 2 * atan2(0.7071, 0.7071), about 1.571 radians
    // or a quarter turn.
    body.facing = 2 * std::atan2(source.rotation.z, source.rotation.w);
    return body;
}

// An existing animator is returned without asking the source again. A null result is not
// remembered, so the next start tries afresh; `name` serves only the error report.
ObjectAnimators::Animated* ObjectAnimators::animatorFor(int16_t id, const std::string& name) {
    if (const auto found = animators_.find(id); found != animators_.end()) return found->second.get();
    const std::optional<AnimatedObjectSource> from = source ? source(id) : std::nullopt;
    if (!from) return nullptr;
    try {
        auto animated = std::make_unique<Animated>();
        animated->actor.setBody(bodyOf(*from, animated->pose));
        animated->actor.id = id;
        animated->actor.update(0);
        animated->actor.rendererModel = renderer_.addModel(animated->actor.posed, index_, true);
        animated->actor.rendererInstance =
            renderer_.addInstance(animated->actor.rendererModel, animated->actor.body.placementMatrix());
        Animated* made = animated.get();
        // The map owns the entry and nothing here erases it, so the actor's address given to
        // redirect holds as long as this ObjectAnimators lives.
        animators_.emplace(id, std::move(animated));
        if (redirect) redirect(id, &made->actor);
        return made;
    } catch (const std::exception& error) {
        report(id, name, error.what());
        return nullptr;
    }
}

void ObjectAnimators::startAnimation(int16_t id, const std::string& name, double time) {
    TrackRequest request;
    Animated* animated = animatorFor(id, name);
    if (!animated) return;
    try {
        TaviBody& body = animated->actor.body;
        body.queueTimedEvent(time, body.animation(index_, name), request);
    } catch (const std::exception& error) {
        report(id, name, error.what());
    }
}

void ObjectAnimators::startAnimation(int16_t id, const std::string& name, bool, uint32_t key, bool loop,
                                     double time) {
    Animated* animated = animatorFor(id, name);
    if (!animated) return;
    TrackRequest request;
    // Only the low 30 bits of the key count: 0 gives track 1 and 0x40000005 gives track 6.
    // stopAnimation maps keys the same way, so a key stops the track it started.
    request.track = trackOfKey(key);
    request.loop = loop;
    try {
        TaviBody& body = animated->actor.body;
        body.queueTimedEvent(time, body.animation(index_, name), request);
    } catch (const std::exception& error) {
        report(id, name, error.what());
    }
}

void ObjectAnimators::stopAnimation(int16_t id, uint32_t key, double time) {
    const auto found = animators_.find(id);
    if (found != animators_.end()) found->second->actor.body.queueTimedValue(time, trackOfKey(key), 0);
}

const TaviActor* ObjectAnimators::animator(int16_t id) const {
    const auto found = animators_.find(id);
    return found == animators_.end() ? nullptr : &found->second->actor;
}

// Does nothing for an object without an animator. The new body takes the old one's position and
// facing, not the source's, so an object that moved stays where it is. The renderer instance is
// kept and pointed at the new model, so redirect is not called again.
void ObjectAnimators::rebuildBody(int16_t id) {
    const auto found = animators_.find(id);
    if (found == animators_.end()) return;
    const std::optional<AnimatedObjectSource> from = source ? source(id) : std::nullopt;
    if (!from) return;
    try {
        Animated& animated = *found->second;
        TaviBody body = bodyOf(*from, animated.pose);
        body.x = animated.actor.body.x;
        body.y = animated.actor.body.y;
        body.z = animated.actor.body.z;
        body.facing = animated.actor.body.facing;
        animated.actor.setBody(std::move(body));
        animated.actor.rendererModel = renderer_.addModel(animated.actor.posed, index_, true);
        renderer_.setInstanceModel(animated.actor.rendererInstance, animated.actor.rendererModel);
    } catch (const std::exception& error) {
        report(id, from->model, error.what());
    }
}

void ObjectAnimators::update(double time) {
    for (auto& [id, animated] : animators_) {
        TaviActor& actor = animated->actor;
        actor.update(time);
        renderer_.updateModelMeshes(actor.rendererModel, actor.posed);
        renderer_.setInstanceTransform(actor.rendererInstance, actor.body.placementMatrix());
    }
}

void ObjectAnimators::report(int16_t id, const std::string& name, const std::string& message) {
    // insert says whether the pair is new; a later failure of the same object and name stays
    // silent even with another message.
    if (!reported_.insert({id, name}).second) return;
    std::fprintf(stderr, "quolvet: object %d: %s: %s\n", id, name.c_str(), message.c_str());
}

}  // namespace qvt
