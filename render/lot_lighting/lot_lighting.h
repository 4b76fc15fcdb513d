// LotLighting: a lot's lighting while it is played with the renderer. Once a frame (in
// headless waits, every 30th VM tick) it picks the lighting state of the hour (or a forced
// one) and blends it with the last while a transition runs, finds the lamps among the
// drawn objects, keeps the light maps of the two states baked (four cached by state and
// lit lamps) and in the renderer's two slots, and builds the light sets from scratch: the
// state's two outdoor sets, two for every lit room a drawn object or Tavi stands in (from
// the room's irradiance in the map and its brightest lamps), and darker outdoor sets for
// things in the sun's shadow; then each drawn instance's set and the Tavis' shadows. The
// renderer's clear colour, the lot's sky, follows the state too.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/light_sets.h"
#include "render/lighting_state.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_layout.h"
#include "render/lightmap/lighting_states.h"
#include "render/lightmap/lot_lamps.h"
#include "render/lightmap/room_irradiance.h"
#include "scene/model_lights.h"

namespace qvt {
namespace vm {
class Object;
}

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
    // What updates resolved of a drawn object, kept while its change stamp and its model
    // are the same: its model's lights, what its name says, its room, its lamps as placed
    // (all but their level) and the point its sun shading is taken at.
    struct ObjectCache {
        uint64_t stamp = 0;
        std::string model;
        const std::vector<ModelLight>* lights = nullptr;
        bool windowOrDoor = false, portal = false, door = false;
        std::optional<uint16_t> room;
        std::optional<Xform> lampsPlacement;
        std::vector<LotLamp> lamps;
        uint64_t update = 0;  // the update that last looked at it
        uint64_t revision = 0;  // the view entry's
        bool same = false;      // this update found its object and entry as before
        std::array<uint64_t, 8> shadeTransform{};  // bit for bit
        int shadeModel = -2;
        std::optional<simd_float3> shadePoint;
        uint64_t visibilityMap = 0;  // the generation of the current map it was taken on
        float visibilityZone = 0;
        simd_float3 visibilityPoint{};
        long visibility = 0;
    };
    // The lighting script's numbers this lighting reads, each looked up once.
    enum class Number { rangeCutoff, transitionZone, shadowLimit, count };

    ObjectCache& cacheOf(int16_t id, const vm::Object& object);
    float number(Number n);
    const RoomLightingParams& roomParams(int kind);
    const LightingState& frameLightingState();
    long sunVisibility(ObjectCache* cache, const simd_float3& at, float zone);
    void collectLamps(int16_t id);
    void refreshLightMaps(double now);
    int roomLightSet(Frame& frame, int32_t level, uint16_t room);
    // The set of s with the sun dimmed to the shade g (its sun visibility × 32, rounded).
    int sunShadedSet(Frame& frame, int s, long g);
    std::shared_ptr<const LotLightMap> findLightMap(const std::string& name);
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
    // The maps lightMapFor found by state name, while the lamps' ids, names and levels are
    // those of lampKeys_.
    std::vector<std::pair<std::string, std::shared_ptr<const LotLightMap>>> foundMaps_;
    std::vector<std::tuple<int16_t, std::string, int32_t>> lampKeys_;
    std::vector<ObjectCache> objectCache_;
    std::array<std::optional<float>, static_cast<size_t>(Number::count)> numbers_;
    std::array<std::optional<RoomLightingParams>, 2> roomParams_;
    LightingState frameState_;
    std::tuple<const LightingState*, const LightingState*, float> frameStateKey_{nullptr, nullptr, -1.0f};
    bool frameStateMade_ = false;
    // The last update's light sets of the drawn objects, and the sets they made, in order
    // (a room's pair, or none, by level and room; a sun-shaded copy by set and shade): an
    // update whose objects are all as before gives them the same sets, made again.
    struct MadeSet {
        bool shaded = false;
        int32_t a = 0, b = 0;
    };
    std::vector<MadeSet> madeSets_;
    std::vector<std::pair<int, int>> assignedSets_;
    std::tuple<uint64_t, uint64_t, bool, int, int> assignKey_{};
    bool assignedSetsKept_ = false;
    bool allSame_ = false;
    uint64_t previousGeneration_ = 0;
    uint64_t mapGeneration_ = 0;  // rises with every new current map
    uint64_t updates_ = 0;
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
// The lot's sky for the state: the day sky (kDaySkyColour) dimmed, channel by channel, by
// the state's sky light (its colour times its intensity) over the day state's, so that
// night falls on the sky as on the lot; the day sky itself without a day state or for a
// sky as bright.
simd_float4 lotSkyColour(const LightingState& state, const LightingState* day);
// The direction outdoor shadows fall (towards the ground, from the last sun above the
// horizon; straight down without one) and their colour: the shaded outdoor light over the
// lit one.
std::pair<simd_float3, simd_float3> outdoorShadow(const LightingState& state, float zone, float limit);

}  // namespace qvt
