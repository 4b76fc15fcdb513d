// LotLighting: a lot's lighting while it is played with the renderer. Once a frame (in
// headless waits, every 30th VM tick) it picks the lighting state of the hour (or a forced
// one) and blends it with the last while a transition runs, finds the lamps among the
// drawn objects, keeps the light maps of the two states baked (four cached by state and
// lit lamps) and in the renderer's two slots, and builds the light sets from scratch: the
// state's two outdoor sets, two for every lit room a drawn object or Tavi stands in (from
// the room's irradiance in the map and its brightest lamps), and darker outdoor sets for
// things in the sun's shadow; then each drawn instance's set and the Tavis' shadows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/light_sets.h"
#include "render/lighting_state.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_layout.h"
#include "render/lightmap/lighting_states.h"
#include "render/lightmap/lot_lamps.h"
#include "scene/model_lights.h"

namespace qvt {

class LotSimulation;
class Renderer;
class ResourceIndex;
class TaviActor;
class VmObjectView;

// The two graphics switches of the "Shadows" option, handed in by the lot scene.
struct LotLightingSwitches {
    bool sunShading = true;   // 2 or more: sun-shaded light sets and sun shadows in the map
    bool taviShadows = true;  // 3 or more: the Tavis' shadows
};

class LotLighting {
public:
    struct RoomCentre {
        float x = 0, y = 0, z = 0;
        bool found = false;
    };

    LotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation, VmObjectView& view,
                LightingStates states, LightAttributeOverrides lightOverrides);
    // Clears the VM's light query when it is still this lighting's.
    ~LotLighting();
    LotLighting(const LotLighting&) = delete;
    LotLighting& operator=(const LotLighting&) = delete;

    void setActor(int16_t id, const TaviActor* actor);
    // A copy of the house's layout; the cached maps are dropped.
    void setLightMapLayout(LotLightMapLayout layout);
    void setForcedState(std::string name) { forcedState_ = std::move(name); }
    // The VM's light query answers lightAt while this lighting lives.
    void installLightQuery();

    // The frame's step at the simulated time.
    void update(double now);

    // The lamp level used when the VM gives a lamp none; -1: none.
    int32_t lampLevelOverride = -1;
    LotLightingSwitches switches;

    const std::string& currentState() const { return currentState_; }
    const std::vector<LotLamp>& lamps() const { return lamps_; }
    // The lamp lights of the last update's sets, over all sets.
    size_t pointLights() const { return pointLights_; }
    float mapBlend() const { return mapBlend_; }
    const std::shared_ptr<const LotLightMap>& currentMap() const { return currentMap_; }
    const std::shared_ptr<const LotLightMap>& previousMap() const { return previousMap_; }

    // The room of a point of a VM level (1 the ground): the layout's lit room, else the walk
    // map's, else 0.
    uint16_t roomAt(int32_t level, float x, float y) const;
    bool isOutsideRoom(uint16_t room);
    const std::vector<ModelLight>& modelLights(const std::string& modelName);
    // The script's number of prefix:key, else of key; a value that is no number is
    // reported once ("lighting value") and the next candidate, then the default, taken.
    float lookupNumber(const std::string& prefix, const std::string& key, float fallback) const;
    std::shared_ptr<const LotLightMap> lightMapFor(const std::string& name);
    std::optional<float> lightAt(int32_t level, float x, float y) const;
    RoomCentre roomCentre(int32_t level, int16_t room);
    // The current state, blended with the previous one while a transition runs.
    LightingState currentLightingState() const;

private:
    struct CachedMap {
        std::string key;
        std::shared_ptr<const LotLightMap> map;
    };
    using RoomKey = std::pair<int32_t, uint16_t>;
    struct Frame;  // an update's own sets and tables

    void collectLamps(int16_t id);
    void refreshLightMaps(double now);
    int roomLightSet(Frame& frame, int32_t level, uint16_t room);
    int sunShadedSet(Frame& frame, int s, float x, float y, float z);
    void assignObjectLightSet(Frame& frame, int16_t id, int instance, const TaviActor* actor);

    Renderer& renderer_;
    ResourceIndex& resources_;
    LotSimulation& simulation_;
    VmObjectView& view_;
    LightingStates states_;
    LightAttributeOverrides lightOverrides_;
    std::map<std::string, std::vector<ModelLight>> modelLightCache_;
    std::map<int16_t, const TaviActor*> actors_;
    std::map<std::pair<int32_t, int16_t>, RoomCentre> roomCentres_;
    std::string forcedState_;
    std::optional<std::vector<uint16_t>> borderRooms_;
    std::string currentState_;
    std::string previousState_;
    double stateChangeTime_ = -1e9;
    double lastUpdateTime_ = 0;
    std::vector<LotLamp> lamps_;
    std::optional<LotLightMapLayout> layout_;
    std::vector<CachedMap> lightMapCache_;
    std::shared_ptr<const LotLightMap> previousMap_;
    std::shared_ptr<const LotLightMap> currentMap_;
    float mapBlend_ = 1.0f;
    size_t pointLights_ = 0;
};

std::unique_ptr<LotLighting> makeLotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation,
                                             VmObjectView& view, LightingStates states,
                                             LightAttributeOverrides lightOverrides);

// The state's outdoor light on a level surface: the sky and the "sun", "sky", "fill1" and
// "fill2" lights by their height, the sun's × sunWeight; each component clamped to 0..1.
simd_float3 outdoorLight(const LightingState& state, float sunWeight);
// The direction outdoor shadows fall (towards the ground, from the last sun above the
// horizon; straight down without one) and their colour: the shaded outdoor light over the
// lit one.
std::pair<simd_float3, simd_float3> outdoorShadow(const LightingState& state, float zone, float limit);

}  // namespace qvt
