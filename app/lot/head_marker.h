// The head marker: a marker model ("plumbob") that hovers over the selected Tavi's head and
// turns once every 2.316 s, out of sight while no Tavi is selected, the selected one stands
// nowhere or is hidden. The VM may name another marker model for the Tavi; the marker then
// shows that one, each model loaded once (a failure is reported once and leaves the
// previous model). And the lot's test effect.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "scene/xform.h"

namespace qvt {

class Renderer;
class ResourceIndex;
class TaviActor;
namespace fx {
class EffectSystem;
}

inline constexpr const char* kDefaultMarkerModel = "plumbob";
inline constexpr double kMarkerTurnSeconds = 2.316;
inline constexpr float kMarkerLift = 0.2f;

class HeadMarker {
public:
    HeadMarker(const ResourceIndex& index, Renderer& renderer);

    // Loads the default model and adds the marker's one instance, out of sight; false
    // when the model does not load (reported), and the marker then never shows.
    bool load();

    // The model the VM's attachments name for the Tavi (the "core" part of its "PlumbBob"),
    // none for the default.
    std::function<std::optional<std::string>(int16_t taviId)> attachedModel;
    // Switched off, the marker stays out of sight.
    bool enabled = true;

    // The model for the selected Tavi (0 for none).
    void updateHeadMarker(int16_t selected);
    // Over the actor's head at the simulated time; out of sight without an actor, when it
    // stands nowhere (`placed` false) or is hidden.
    void placeHeadMarker(double time, const TaviActor* actor, bool placed, bool hidden);

    int instance() const { return instance_; }
    float baseHeight() const { return baseHeight_; }
    const std::string& shownModel() const { return shown_; }
    // Where the marker is this frame; none while out of sight.
    const std::optional<Xform>& placement() const { return placement_; }

private:
    int modelIndex(const std::string& name);

    const ResourceIndex& index_;
    Renderer& renderer_;
    int instance_ = -1;
    float baseHeight_ = 0;
    std::string shown_ = kDefaultMarkerModel;
    std::map<std::string, int> models_;  // negative: failed
    std::optional<Xform> placement_;
};

// The top of the body: the largest z of its position and its posed points in the world.
float bodyTop(const TaviActor& actor);

// The lot's test effect: one at a time, at a scale of 0.4.
struct TestEffect {
    std::string running;  // empty: none
    // Starts the effect when none runs; an effect with no running instance once started
    // is stopped at once. True when it runs.
    bool startTestEffect(fx::EffectSystem& effects, const std::string& name);
};

}  // namespace qvt
