// The lot's animated objects: an object whose VM tree starts an animation (a door that
// swings, a fridge that opens) gets an animator of its own on first use, a body made of
// its model and skeleton that plays the animations by name, drawn in place of its static
// instance. The object view tells where each object's model and placement come from and
// takes the redirect; without it nothing animates. Failures are reported once per object
// and name and never reach the VM's tick.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lot/view/tavi_actor.h"
#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class Renderer;
class ResourceIndex;

// What the object view draws for an object, to animate it from.
struct AnimatedObjectSource {
    std::string model;  // the resource name before "_cres"
    std::map<std::string, std::string> materials;
    std::vector<Xform> pose;  // the lot's bone overrides, local, one a bone
    simd_float3 position{};
    Quat rotation{};
};

class ObjectAnimators {
public:
    ObjectAnimators(const ResourceIndex& index, Renderer& renderer);

    // The object's drawn entry; none: the object has nothing drawn to animate.
    std::function<std::optional<AnimatedObjectSource>(int16_t id)> source;
    // The object is drawn as the animator from now on (its static instance out of sight).
    std::function<void(int16_t id, TaviActor* animator)> redirect;

    // Starts the animation on the object's base track at the time.
    void startAnimation(int16_t id, const std::string& name, double time);
    // Starts it on the track of the VM's key, looping when asked; `events` is kept for
    // the animation events the object's tree listens to.
    void startAnimation(int16_t id, const std::string& name, bool events, uint32_t key, bool loop, double time);
    // Ends the track of the VM's key at the time.
    void stopAnimation(int16_t id, uint32_t key, double time);
    // The object's animator, or null; none is made.
    const TaviActor* animator(int16_t id) const;
    // The animator's body made again from the object's model (another model or materials),
    // drawn by a renderer model of its own.
    void rebuildBody(int16_t id);
    // Every animator posed at the time, its meshes and placement handed to the renderer.
    void update(double time);

    size_t count() const { return animators_.size(); }

    // The track of a VM animation key.
    static int trackOfKey(uint32_t key) { return static_cast<int>(key & 0x3FFFFFFF) + 1; }

private:
    struct Animated {
        TaviActor actor;
        std::vector<Xform> pose;
    };
    Animated* animatorFor(int16_t id, const std::string& name);
    TaviBody bodyOf(const AnimatedObjectSource& source, std::vector<Xform>& pose) const;
    void report(int16_t id, const std::string& name, const std::string& message);

    const ResourceIndex& index_;
    Renderer& renderer_;
    std::map<int16_t, std::unique_ptr<Animated>> animators_;
    std::set<std::pair<int16_t, std::string>> reported_;
};

}  // namespace qvt
