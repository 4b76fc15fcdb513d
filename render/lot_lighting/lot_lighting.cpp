/*
 * Chooses the lighting of a lot for one moment and hands it to the renderer as a list of light
 * sets plus, for drawn instances, an index into that list. An update picks the named state from
 * the clock or the forced name, gathers the lamps of the drawn objects, fetches the baked light
 * maps for those lamps, and turns the maps' room irradiance into light sets. Sets 0 and 1 are the
 * outdoor pair and further sets are made on demand, so indices depend on the order of creation.
 * Results are cached by object, lamp list and map generation.
 */
#include "render/lot_lighting/lot_lighting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <numbers>

#include "lot/sim/lot_simulation.h"
#include "lot/view/tavi_actor.h"
#include "lot/view/vm_object_view.h"
#include "media/image.h"
#include "render/headless/headless_lot_lighting.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/room_irradiance.h"
#include "render/renderer.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// When a fifth map is baked, the one baked longest ago is dropped from the cache.
constexpr size_t kCachedMaps = 4;
// Lamps kept for one room, or for the outdoors, after sorting by strength; the weaker rest are
// cut.
constexpr size_t kRoomLamps = 12;
// Upper bound on the light sets of one update. A room needs two free places and a sun-shaded copy
// needs one, and both fall back to an existing set when the list is full.
constexpr size_t kMaxSets = 256;

using Modifier = std::array<float, 4>;

float lengthOf(const simd_float4& a) { return m4::length(m4::xyz(a)); }
simd_float4 point(const simd_float3& a) { return {a.x, a.y, a.z, 0}; }

// A name the state does not hold gives four ones, so multiplying by the result changes nothing.
// The lookup is case-sensitive, and the callers here pass lower-case names.
Modifier modifierOf(const LightingState& state, const char* name) {
    const auto it = state.modifiers.find(name);
    return it == state.modifiers.end() ? Modifier{1, 1, 1, 1} : it->second;
}

// The cosines of the outer and inner cone of a spot light.
std::pair<float, float> spotCosines(float cone, float penumbra) {
    // The two angles add up to the full outer opening, capped at pi, and the cosines are taken of
    // half openings. Cone 1.0 with penumbra 0.5 gives cos(0.75) = 0.73 for the outer cone and
    // cos(0.5) = 0.88 for the inner one, so the first value is the smaller.
    const float v = std::min(std::numbers::pi_v<float>, std::fabs(cone) + std::fabs(penumbra));
    return {std::cos(v / 2), std::cos(std::min(v, std::fabs(cone)) / 2)};
}

// The distance at which the colour falls to the cutoff: none when it never reaches it.
std::optional<float> lampRange(const LampLight& light, float cutoff) {
    // Solves b / (1 + falloff × d²) = cutoff for d, where b is the length of the colour vector.
    // With b = 2, cutoff 0.5 and falloff 0.75, the range is sqrt((4 - 1) / 0.75) = 2.
    const float b = lengthOf(light.color);
    // Written as negated comparisons so that a NaN on either side also ends here.
    if (!(cutoff > 0) || !(b / cutoff > 1)) return std::nullopt;
    const float falloff = light.parameters.x;
    // Without falloff the light does not fade with distance, so a large fixed range stands in and
    // the division by zero is avoided.
    return falloff <= 0 ? 10000.0f : std::sqrt((b / cutoff - 1) / falloff);
}

// Converting a float outside the int range is undefined in C++, hence the tests before the cast.
// NaN gives 0. As a float, 2147483647 rounds up to 2^31, so the comparison must be "at least"
// rather than "greater".
int32_t saturatingInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

RgbaImage imageOf(const LotLightMap& map) {
    return {static_cast<int32_t>(map.width), static_cast<int32_t>(map.height), map.pixels};
}

// The installed query, which the destructor recognises as this lighting's.
struct LightQuery {
    // A plain pointer, valid as long as the lighting lives; comparing it tells this lighting's
    // query from one installed by another.
    const LotLighting* owner = nullptr;
    std::optional<float> operator()(int32_t level, float x, float y) const { return owner->lightAt(level, x, y); }
};

// Shared by the whole process, so the lamp listing is printed for the first debugged update and
// not again for later ones.
std::atomic<int> debuggedUpdates{0};

// The body the view draws for an entry, when it hands one over.
const TaviActor* bodyOf(const TaviActor* actor) { return actor; }
// The view's third callback argument may be something other than an actor. The callback in update
// takes it as auto, and overload resolution picks this version when it is an int.
[[maybe_unused]] const TaviActor* bodyOf(int) { return nullptr; }

}  // namespace

// The working state of a single update, built on its stack. Integers such as the values of
// roomSetIndex are indices into sets, which may only grow until it is moved to the renderer at the
// end.
struct LotLighting::Frame {
    const LightingState* state = nullptr;
    // Lamps by level and room, with {0, 0} for everything outdoors. Lookups use an object's level,
    // while lamps and portal lights carry a floor number and are therefore filed under that number
    // plus one.
    std::map<RoomKey, std::vector<LampLight>> roomLamps;
    std::vector<LightSet> sets;
    std::map<RoomKey, int> roomSetIndex;
    // By s and the shade g of 0 to 31 (-1: none yet); the map for any other g.
    std::array<std::array<int, 32>, 2> sunShadedIndex{};
    std::map<std::pair<int, int>, int> sunShadedSets;
    // A log of the room and sun-shaded sets in order of creation, from which a later update can
    // rebuild the same indices.
    std::vector<MadeSet> made;
    // The place of the sun among the directional lights of sets 0 and 1, or -1 when it was not
    // found there and the set cannot be shaded.
    int sunIndex[2] = {-1, -1};
    bool sunShading = false;
    float transitionZone = 1;
    bool debug = false;
};

// Light falling on level ground: a light counts by the height of its direction, 1 straight
// overhead and 0 at or below the horizon, times its intensity. The sky colour takes the share that
// is left. With the sun overhead at intensity 0.6 as the one light, the sky counts 0.4; at
// sunWeight 0 the sky counts 1.
simd_float3 outdoorLight(const LightingState& state, float sunWeight) {
    float weights = 0;
    simd_float3 sum{};
    for (const LightingState::Light& light : state.lights) {
        const std::string name = toLower(light.name);
        if (name != "sun" && name != "sky" && name != "fill1" && name != "fill2") continue;
        const float length = m4::length(light.direction);
        if (!(length > 0)) continue;
        float w = std::max(0.0f, light.direction.z / length) * light.intensity;
        if (name == "sun") w *= sunWeight;
        sum = m4::add(sum, m4::scale(light.color, w));
        weights += w;
    }
    // The weights may add up to more than 1, which turns the sky's share negative, so the channels
    // are clamped afterwards.
    const simd_float3 v = m4::add(m4::scale(m4::scale(state.skyColor, state.skyIntensity), 1 - weights), sum);
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), std::clamp(v.z, 0.0f, 1.0f)};
}

// Dims the fixed daytime sky colour, channel by channel, by the ratio of the present sky light to
// that of the day state. Light of 0.2 against 0.8 by day leaves a quarter of the channel. The
// result is not brighter than the day colour, and without a day state that colour is returned
// unchanged.
simd_float4 lotSkyColour(const LightingState& state, const LightingState* day) {
    simd_float4 sky = kDaySkyColour;
    if (!day) return sky;
    const simd_float3 now = m4::scale(state.skyColor, state.skyIntensity);
    const simd_float3 full = m4::scale(day->skyColor, day->skyIntensity);
    const auto dim = [](float& channel, float light, float dayLight) {
        // A channel that is practically dark by day has no usable ratio and keeps its value.
        if (dayLight > 1e-6f) channel *= std::clamp(light / dayLight, 0.0f, 1.0f);
    };
    dim(sky.x, now.x, full.x);
    dim(sky.y, now.y, full.y);
    dim(sky.z, now.z, full.z);
    return sky;
}

// Returns the direction in which the sunlight travels and the factor by which a shadow multiplies
// the ground colour. The direction is straight down unless a sun above the horizon is found; with
// several, the last one counts.
std::pair<simd_float3, simd_float3> outdoorShadow(const LightingState& state, float zone, float limit) {
    simd_float3 direction{0, 0, -1};
    for (const LightingState::Light& light : state.lights) {
        if (toLower(light.name) != "sun") continue;
        const float length = m4::length(light.direction);
        if (length > 1e-4f && light.direction.z > 0) direction = m4::scale(light.direction, -1 / length);
    }
    simd_float3 colour{1, 1, 1};
    if (zone > 1e-6f) {
        const simd_float3 lit = outdoorLight(state, 1);
        // The part of the sun left inside the shadow. Strength 0.5 with limit 1 and zone 1 leaves
        // half; a negative strength counts as 0 and leaves the whole sun.
        const float k = std::max(0.0f, 1 - std::max(0.0f, state.projectiveShadowStrength) * limit * zone);
        const simd_float3 shaded = outdoorLight(state, k);
        // Dividing shaded ground by lit ground gives the factor. A channel without light keeps 1
        // instead of dividing by zero.
        if (lit.x > 1e-6f) colour.x = shaded.x / lit.x;
        if (lit.y > 1e-6f) colour.y = shaded.y / lit.y;
        if (lit.z > 1e-6f) colour.z = shaded.z / lit.z;
    }
    return {direction, colour};
}

LotLighting::LotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation, VmObjectView& view,
                         LightingStates states, LightAttributeOverrides lightOverrides)
    : renderer_(renderer),
      resources_(resources),
      simulation_(simulation),
      view_(view),
      states_(std::move(states)),
      lightOverrides_(std::move(lightOverrides)) {}

// The query holds a pointer to this object, so it has to go before the object does. It is removed
// only if it is still this lighting's; one installed later by another owner stays.
LotLighting::~LotLighting() {
    vm::Services& services = simulation_.vm().services;
    if (const LightQuery* query = services.lightQuery.target<LightQuery>(); query && query->owner == this)
        services.lightQuery = nullptr;
}

std::unique_ptr<LotLighting> makeLotLighting(Renderer& renderer, ResourceIndex& resources, LotSimulation& simulation,
                                             VmObjectView& view, LightingStates states,
                                             LightAttributeOverrides lightOverrides) {
    return std::make_unique<LotLighting>(renderer, resources, simulation, view, std::move(states),
                                         std::move(lightOverrides));
}

// The pointer is kept and followed in each update, so it must be replaced, by null if need be,
// before the actor goes away. A null entry is skipped.
void LotLighting::setActor(int16_t id, const TaviActor* actor) { actors_[id] = actor; }

void LotLighting::setLightMapLayout(LotLightMapLayout layout) {
    if (layout_)
        *layout_ = std::move(layout);
    else
        layout_.emplace(std::move(layout));
    // Baked maps, the rooms stored with lamps and objects, and the kept assignment all derive from
    // the old layout. Leaving one of them would mix rooms of two layouts, so the next update
    // starts afresh.
    lightMapCache_.clear();
    foundMaps_.clear();
    objectCache_.clear();
    assignedSetsKept_ = false;
    borderRooms_.reset();
}

// From here on the simulation can call back into lightAt through the stored pointer, so the
// lighting must stay at its address until its destructor has run.
void LotLighting::installLightQuery() { simulation_.vm().services.lightQuery = LightQuery{this}; }

// The layout is asked first, by house level; the walk map serves when there is no layout and is
// asked by tile, so x = 3.7 falls in tile 3. With neither, the answer is 0, which counts as
// outdoors.
uint16_t LotLighting::roomAt(int32_t level, float x, float y) const {
    if (layout_) return layout_->litRoomAt(vm::houseLevelOf(level), x, y);
    const vm::VM& vm = simulation_.vm();
    if (vm.walkMap) return vm.walkMap->roomAt(vm::tileAt(std::floor(x), std::floor(y), level));
    return 0;
}

// With a layout, room 0 alone is outdoors. Without one, a room that touches the edge of the walk
// map's base level counts as outdoors too.
bool LotLighting::isOutsideRoom(uint16_t room) {
    if (room == 0) return true;
    if (layout_) return false;
    // The edge is walked once and the result kept until a new layout is set, so later changes to
    // the walk map are not picked up here.
    if (!borderRooms_) {
        borderRooms_.emplace();
        const vm::VM& vm = simulation_.vm();
        if (vm.walkMap) {
            const vm::WalkMap& map = *vm.walkMap;
            const auto add = [&](uint32_t x, uint32_t y) {
                const uint16_t r = map.roomAt({static_cast<int32_t>(x), static_cast<int32_t>(y), map.baseLevel()});
                if (r != 0 && std::find(borderRooms_->begin(), borderRooms_->end(), r) == borderRooms_->end())
                    borderRooms_->push_back(r);
            };
            for (uint32_t x = 0; x < map.width(); ++x) {
                add(x, 0);
                // The sizes are unsigned, so height() - 1 would wrap round to a huge row on an
                // empty map.
                if (map.height() > 0) add(x, map.height() - 1);
            }
            for (uint32_t y = 0; y < map.height(); ++y) {
                add(0, y);
                if (map.width() > 0) add(map.width() - 1, y);
            }
        }
    }
    return std::find(borderRooms_->begin(), borderRooms_->end(), room) != borderRooms_->end();
}

// Reads a model's lights once per name. Cached objects keep a pointer to the returned list, so
// entries must not be removed or moved while those objects are cached.
const std::vector<ModelLight>& LotLighting::modelLights(const std::string& modelName) {
    // The entry is made before reading, so a model that fails to load keeps an empty list and is
    // not read again for the next object that uses it.
    auto [it, added] = modelLightCache_.try_emplace(modelName);
    if (added) {
        try {
            it->second = readModelLights(resources_, modelName, lightOverrides_);
        } catch (const std::exception& error) {
            reportOnce("object CRES", modelName, error.what());
            it->second.clear();
        }
    }
    return it->second;
}

// Tries "prefix:key" and then the bare key, both in lower case, and falls back to the default. A
// value that cannot be used is reported and the search goes on, so a bad prefixed entry still
// yields to a good general one.
float LotLighting::lookupNumber(const std::string& prefix, const std::string& key, float fallback) const {
    for (const std::string& candidate : {toLower(prefix + ":" + key), toLower(key)}) {
        const auto it = states_.values.find(candidate);
        if (it == states_.values.end()) continue;
        const char* text = it->second.c_str();
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise condemn a good value.
        errno = 0;
        const float value = std::strtof(text, &end);
        if (end != text && errno == ERANGE) {
            reportOnce("lighting value", candidate, "stof argument out of range");
        } else if (end == text || !std::isfinite(value)) {
            reportOnce("lighting value", candidate, "invalid stof argument");
        } else {
            return value;
        }
    }
    return fallback;
}

std::shared_ptr<const LotLightMap> LotLighting::lightMapFor(const std::string& name) {
    // Found before for the same lamps, and still cached: the key would be the same.
    bool sameLamps = lampKeys_.size() == lamps_.size();
    // Compared position by position, so the same lamps in another order count as changed. That
    // costs a key lookup, not necessarily a bake, because findLightMap can still match the key.
    for (size_t i = 0; sameLamps && i < lamps_.size(); ++i) {
        const auto& [id, light, level] = lampKeys_[i];
        sameLamps = id == lamps_[i].objectId && level == lamps_[i].level && light == lamps_[i].name;
    }
    // The short list covers both the current and the previous state, and a change of lamps makes
    // the entries of both stale.
    if (!sameLamps) {
        foundMaps_.clear();
        lampKeys_.clear();
        for (const LotLamp& lamp : lamps_) lampKeys_.emplace_back(lamp.objectId, lamp.name, lamp.level);
    }
    for (const auto& [state, found] : foundMaps_) {
        if (state != name) continue;
        // The map may have been pushed out of the cache since it was found; it is then looked up
        // by key, and baked again if the key is gone too.
        for (const CachedMap& cached : lightMapCache_)
            if (cached.map == found) return found;
    }
    const std::shared_ptr<const LotLightMap> map = findLightMap(name);
    // Keeps one entry per state name. A missing map is not remembered, so the next call tries
    // again.
    std::erase_if(foundMaps_, [&](const auto& found) { return found.first == name; });
    if (map) foundMaps_.emplace_back(name, map);
    return map;
}

// Looked up at first use and kept, so the setting and its possible error report are dealt with
// once.
float LotLighting::number(Number n) {
    std::optional<float>& value = numbers_[static_cast<size_t>(n)];
    if (!value) {
        switch (n) {
        case Number::rangeCutoff: value = lookupNumber("", "lightRangeCutoff", 0.5f); break;
        case Number::transitionZone: value = lookupNumber("", "hmSunLightTransitionZone", 1.0f); break;
        case Number::shadowLimit: value = lookupNumber("", "shadowStrengthLimit", 1.0f); break;
        // Not a setting, merely the number of them; the case completes the switch.
        case Number::count: value = 0; break;
        }
    }
    return *value;
}

// Kind 0 is for objects and kind 1 for tavi. The prefix makes a setting specific to the kind, and
// lookupNumber falls back to the shared key, so one unprefixed entry can serve both. Values are
// read at first use and kept.
const RoomLightingParams& LotLighting::roomParams(int kind) {
    std::optional<RoomLightingParams>& params = roomParams_[static_cast<size_t>(kind)];
    if (!params) {
        const std::string prefix = kind == 0 ? "object" : "tavi";
        params.emplace();
        // The type is read as a float like the rest and cut to a whole number, so 4.7 becomes 4.
        params->lightingType = saturatingInt(lookupNumber(prefix, "roomLightingType", 4));
        params->overallStrength = lookupNumber(prefix, "roomOverallStrength", 0.4f);
        params->sideStrength = lookupNumber(prefix, "roomSideStrength", 1.2f);
        params->sideCrossover = lookupNumber(prefix, "roomSideCrossover", 1.0f);
        params->bounceStrength = lookupNumber(prefix, "roomBounceStrength", 0.25f);
        params->bounceCrossover = lookupNumber(prefix, "roomBounceCrossover", 1.0f);
        params->sideSlope = lookupNumber(prefix, "roomSideSlope", 0.75f);
        params->directionalBoost = lookupNumber(prefix, "roomDirectionalBoost", 1.0f);
        params->specular = lookupNumber(prefix, "roomSpecular", 0.8f);
    }
    return *params;
}

// The helper turns the lamps and the state name into light sources and, through its last argument,
// the key of the map. An equal key returns the shared map; otherwise one is baked, which needs
// both the state and a layout, and null is returned without them.
std::shared_ptr<const LotLightMap> LotLighting::findLightMap(const std::string& name) {
    std::string key;
    const std::vector<LotLightSource> sources = lightingSetHelper(lamps_, name, key);
    for (const CachedMap& cached : lightMapCache_)
        if (cached.key == key) return cached.map;
    const LightingState* state = states_.state(name);
    if (!state || !layout_) return nullptr;
    const LightMapConfig config = readLightingConfig(states_.values, switches.sunShading);
    auto map = std::make_shared<const LotLightMap>(computeLotLightMap(*layout_, *state, sources, config));
    lightMapCache_.push_back({key, map});
    // Eviction goes by age of baking, since a hit does not move an entry. A map in use survives
    // it, because currentMap_ and previousMap_ share ownership.
    if (lightMapCache_.size() > kCachedMaps) lightMapCache_.erase(lightMapCache_.begin());
    return map;
}

// Gives no value until a layout is set and a first map has been taken up by refreshLightMaps. The
// blend is the one of the last update, so answers match what is drawn.
std::optional<float> LotLighting::lightAt(int32_t level, float x, float y) const {
    if (!layout_ || !currentMap_) return std::nullopt;
    return sampleLotLightMap(*layout_, previousMap_.get(), currentMap_.get(), mapBlend_, level, x, y);
}

LotLighting::RoomCentre LotLighting::roomCentre(int32_t level, int16_t room) {
    const auto cached = roomCentres_.find({level, room});
    if (cached != roomCentres_.end()) return cached->second;
    RoomCentre centre;
    const vm::VM& vm = simulation_.vm();
    if (vm.walkMap && vm.walkMap->width() >= 1) {
        double sx = 0, sy = 0;
        size_t count = 0;
        for (uint32_t i = 0; i < vm.walkMap->width(); ++i)
            for (uint32_t j = 0; j < vm.walkMap->height(); ++j)
                if (vm.walkMap->roomAt({static_cast<int32_t>(i), static_cast<int32_t>(j), level}) ==
                    static_cast<uint16_t>(room)) {
                    sx += i + 0.5;
                    sy += j + 0.5;
                    ++count;
                }
        if (count > 0) {
            centre.x = static_cast<float>(sx / static_cast<double>(count));
            centre.y = static_cast<float>(sy / static_cast<double>(count));
            centre.z = simulation_.floorHeight(level, centre.x, centre.y) + 1.5f;
            centre.found = true;
        }
    }
    roomCentres_[{level, room}] = centre;
    return centre;
}

// Fades from the previous state to the current one over the current state's first transition time.
// Without a previous state or a duration, the current state is returned as it is; without a
// current state, a default one.
LightingState LotLighting::currentLightingState() const {
    const LightingState* cur = states_.state(currentState_);
    const LightingState* prev = states_.state(previousState_);
    if (!cur) return LightingState{};
    const float t = std::max(0.0f, cur->transitionTimes[0]);
    if (!prev || t == 0) return *cur;
    // With a transition of 4, an update 1 after the change gives a = 0.25: a quarter of the new
    // state and three quarters of the old. The clamp yields exactly 1 once the time is over, so
    // the comparison below is reliable.
    const float a = static_cast<float>(std::clamp((lastUpdateTime_ - stateChangeTime_) / t, 0.0, 1.0));
    if (a == 1) return *cur;
    const float d = 1 - a;
    LightingState blended = *cur;
    // Colour and intensity are multiplied before mixing and the intensity is then set to 1. Mixing
    // them separately would give cross terms, the colour of one state at the intensity of the
    // other.
    blended.skyColor =
        m4::add(m4::scale(prev->skyColor, d * prev->skyIntensity), m4::scale(cur->skyColor, a * cur->skyIntensity));
    blended.skyIntensity = 1;

    // The names of both states without duplicates, compared in lower case, the previous state's
    // first.
    std::vector<std::string> names;
    for (const auto* source : {prev, cur})
        for (const LightingState::Light& light : source->lights)
            if (std::find(names.begin(), names.end(), toLower(light.name)) == names.end())
                names.push_back(toLower(light.name));
    const auto find = [](const LightingState& s, const std::string& name) -> const LightingState::Light* {
        for (const LightingState::Light& light : s.lights)
            if (toLower(light.name) == name) return &light;
        return nullptr;
    };
    blended.lights.clear();
    for (const std::string& name : names) {
        // At least one of the two is found, since the name came from one of the states. A light
        // missing from the other side fades from or to black.
        const LightingState::Light* u = find(*prev, name);
        const LightingState::Light* v = find(*cur, name);
        LightingState::Light light;
        light.name = v ? v->name : u->name;
        light.color = m4::add(u ? m4::scale(u->color, d * u->intensity) : simd_float3{},
                              v ? m4::scale(v->color, a * v->intensity) : simd_float3{});
        // A light known to one state only keeps its direction. Otherwise the vectors are mixed
        // without normalising, so the length can shrink on the way; outdoorLight and outdoorShadow
        // divide by it themselves.
        light.direction = m4::add(m4::scale((u ? u : v)->direction, d), m4::scale((v ? v : u)->direction, a));
        light.intensity = 1;
        blended.lights.push_back(light);
    }
    blended.environmentColor = m4::add(m4::scale(prev->environmentColor, d), m4::scale(cur->environmentColor, a));
    // If either strength is negative, the current state's own value stays unmixed.
    if (prev->projectiveShadowStrength >= 0 && cur->projectiveShadowStrength >= 0)
        blended.projectiveShadowStrength = d * prev->projectiveShadowStrength + a * cur->projectiveShadowStrength;
    // Walks the current state's modifiers; those the previous state lacks keep their current
    // values, and those only it had are left out.
    for (auto& [name, values] : blended.modifiers) {
        const auto other = prev->modifiers.find(name);
        if (other == prev->modifiers.end()) continue;
        for (size_t i = 0; i < 4; ++i) values[i] = d * other->second[i] + a * values[i];
    }
    return blended;
}

// Keeps the last blend and rebuilds it when a state or the blend factor changes, so a settled
// state is not copied in each update. The factor must be computed exactly as in
// currentLightingState, or the key would not describe the result. The reference is overwritten by
// a later rebuild.
const LightingState& LotLighting::frameLightingState() {
    const LightingState* cur = states_.state(currentState_);
    const LightingState* prev = states_.state(previousState_);
    // The blend as currentLightingState takes it; 1 when it is the current state alone.
    float a = 1;
    if (cur && prev) {
        const float t = std::max(0.0f, cur->transitionTimes[0]);
        if (t != 0) a = static_cast<float>(std::clamp((lastUpdateTime_ - stateChangeTime_) / t, 0.0, 1.0));
    }
    // Once the transition is over, the previous state no longer matters and is left out of the
    // key.
    const auto key = std::make_tuple(cur, a == 1 ? nullptr : prev, a);
    if (!frameStateMade_ || key != frameStateKey_) {
        frameState_ = currentLightingState();
        frameStateKey_ = key;
        frameStateMade_ = true;
    }
    return frameState_;
}

// Finds or refreshes what is remembered about an object. Growing the list may move its entries, so
// the reference should not be held across a call for another object.
LotLighting::ObjectCache& LotLighting::cacheOf(int16_t id, const vm::Object& object) {
    // A negative id becomes a large index instead of a negative one: -1 becomes 65535.
    const auto i = static_cast<uint16_t>(id);
    if (i >= objectCache_.size()) objectCache_.resize(size_t{i} + 1);
    ObjectCache& cache = objectCache_[i];
    // Looked at once an update: nothing changes the objects within one.
    if (cache.update == updates_ && cache.lights) return cache;
    const uint64_t stamp = object.changeStamp();
    static const std::string kNoModel;
    const VmObjectView::Drawn* drawn = view_.drawn(id);
    const uint64_t revision = drawn ? drawn->revision : 0;
    // True when neither the object nor its drawn form has changed since the last look. Callers use
    // it to skip comparisons and, through allSame_, to keep the whole assignment.
    cache.same = cache.stamp == stamp && cache.lights && cache.revision == revision;
    cache.update = updates_;
    if (cache.same) return cache;
    cache.revision = revision;
    const std::string& model = drawn ? drawn->model : kNoModel;
    // Only the drawn revision moved. The lights, lamps and room still hold, but same stays false
    // so that placement-dependent work is checked again.
    if (cache.stamp == stamp && cache.lights && cache.model == model) return cache;
    // Clearing the whole entry also drops the stored lamps, room, shade point and sun visibility,
    // which may belong to the former state or model.
    cache = ObjectCache{};
    cache.update = updates_;
    cache.revision = revision;
    cache.stamp = stamp;
    cache.model = model;
    cache.lights = &modelLights(model);
    cache.windowOrDoor = vm::isWindowOrDoorName(object);
    cache.portal = vm::isPortalObject(object);
    cache.door = vm::isDoorName(object);
    return cache;
}

// Returns how much sun reaches a point in steps of 1/32, so that objects with similar shade share
// a light set: 0.7 × 32 = 22.4 becomes 22. There must be a current map. A null cache means the
// value is computed afresh, as is done for actors.
long LotLighting::sunVisibility(ObjectCache* cache, const simd_float3& at, float zone) {
    // The map is recognised by its generation number, which refreshLightMaps raises when it takes
    // up another one. The coordinates must match exactly.
    const bool same = cache && cache->visibilityMap == mapGeneration_ && cache->visibilityZone == zone &&
                      cache->visibilityPoint.x == at.x && cache->visibilityPoint.y == at.y &&
                      cache->visibilityPoint.z == at.z;
    if (same) return cache->visibility;
    const long g = std::lround(currentMap_->sunVisibility(at.x, at.y, at.z, zone) * 32);
    if (cache) {
        cache->visibilityMap = mapGeneration_;
        cache->visibilityZone = zone;
        cache->visibilityPoint = at;
        cache->visibility = g;
    }
    return g;
}

// Appends the object's lamps to lamps_. Position, colour and room are kept while the placement
// stands, but brightness is read anew in each update because it can change without a move.
void LotLighting::collectLamps(int16_t id) {
    const vm::VM& vm = simulation_.vm();
    const vm::Object* object = vm.objectById(id);
    if (!object) {
        // An object that cannot be found rules out reusing the last assignment.
        allSame_ = false;
        return;
    }
    ObjectCache& cache = cacheOf(id, *object);
    allSame_ = allSame_ && cache.same;
    const std::vector<ModelLight>& lights = *cache.lights;
    if (lights.empty()) return;
    const std::optional<Xform> placement = view_.placement(id);
    if (!placement) return;
    // Rooms come from the layout's grid; without one from the walk map, which may change.
    if (!layout_ || cache.lampsPlacement != placement) {
        cache.lamps.clear();
        for (const ModelLight& light : lights) {
            LotLamp lamp = lightingApplyHelper(id, light, *placement, 0, vm::houseLevelOf(object->level), cache.windowOrDoor,
                                               cache.portal, cache.door);
            lamp.room = roomAt(object->level, lamp.position.x, lamp.position.y);
            cache.lamps.push_back(std::move(lamp));
        }
        cache.lampsPlacement = placement;
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        // The stored lamps were made from the same list in the same order, so index i joins a lamp
        // to its model light. The copy leaves the stored one without this update's brightness.
        LotLamp& lamp = lamps_.emplace_back(cache.lamps[i]);
        lamp.level = std::clamp(vm::lampLightLevel(vm, *object, lights[i], lampLevelOverride, cache.windowOrDoor), 0, 100);
    }
}

// Takes up the maps of the two states once the lamps are known. Texture slot 1 holds the current
// map and slot 0 the previous one. If no current map can be had, the earlier maps and blend stay
// in place.
void LotLighting::refreshLightMaps(double now) {
    if (!layout_) return;
    const std::shared_ptr<const LotLightMap> cur = lightMapFor(currentState_);
    // Before the first change of state there is no previous one, and the current map fills both
    // slots.
    const std::shared_ptr<const LotLightMap> prev = previousState_.empty() ? cur : lightMapFor(previousState_);
    if (!cur) return;
    // The same pointer means the same map, so the upload is skipped. The raised generation tells
    // the visibility cache and the kept assignment that their values are out of date.
    if (cur != currentMap_) {
        if (const char* dump = std::getenv("QVT_LIGHTMAP_DUMP")) writePngFile(dump, imageOf(*cur));
        renderer_.setLightMapTexture(1, imageOf(*cur));
        currentMap_ = cur;
        ++mapGeneration_;
    }
    if (prev && prev != previousMap_) {
        renderer_.setLightMapTexture(0, imageOf(*prev));
        previousMap_ = prev;
        ++previousGeneration_;
    }
    // The same ramp as for the lighting state, so texture and lights fade together; 1 shows the
    // current map alone.
    mapBlend_ = 1;
    if (const LightingState* state = states_.state(currentState_)) {
        const double t = std::max(0.0f, state->transitionTimes[0]);
        if (t > 0) mapBlend_ = static_cast<float>(std::clamp((now - stateChangeTime_) / t, 0.0, 1.0));
    }
    renderer_.setLightMapBlend(mapBlend_);
}

// Returns the index of the room's set for objects; the matching set for tavi is at the next index.
// Rooms are resolved once per update, and outdoor rooms share the pair at 0.
int LotLighting::roomLightSet(Frame& frame, int32_t level, uint16_t room) {
    if (isOutsideRoom(room)) return 0;
    if (const auto it = frame.roomSetIndex.find({level, room}); it != frame.roomSetIndex.end()) return it->second;
    // Both sets must fit: at 254 sets the pair fills the list to 256, while at 255 it would go
    // over.
    if (frame.sets.size() < kMaxSets - 1) {
        RoomIrradiance irradiance;
        bool known = false;
        // Adds a map's share of the room's six-sided irradiance. At a blend of 0.25 the current
        // map counts a quarter and the previous one three quarters. A map that lacks the room adds
        // nothing, but one that has it is enough to make the room known.
        const auto add = [&](const std::shared_ptr<const LotLightMap>& map, float weight) {
            if (!map) return;
            const auto it = map->rooms.find({vm::houseLevelOf(level), room});
            if (it == map->rooms.end()) return;
            known = true;
            for (size_t f = 0; f < 6; ++f)
                irradiance.faces[f] = m4::add(irradiance.faces[f], m4::scale(it->second.faces[f], weight));
        };
        add(currentMap_, mapBlend_);
        add(previousMap_, 1 - mapBlend_);
        if (known) {
            const int index = static_cast<int>(frame.sets.size());
            // The order matters: kind 0 must land on the returned index and kind 1 directly after
            // it, as callers with an actor add 1.
            for (const int kind : {0, 1}) {
                const RoomLights lights = roomLightsFromIrradiance(irradiance, roomParams(kind));
                if (frame.debug && kind == 0) {
                    std::fprintf(stderr, "quolvet: room %d level %d irradiance", room, level);
                    for (const simd_float3& f : irradiance.faces) std::fprintf(stderr, " (%.3f %.3f %.3f)", f.x, f.y, f.z);
                    std::fprintf(stderr, "; ambient (%.3f %.3f %.3f), Deltas", lights.ambient.x, lights.ambient.y,
                                 lights.ambient.z);
                    for (const RoomLight& l : lights.lights)
                        std::fprintf(stderr, " [to (%.2f %.2f %.2f) (%.3f %.3f %.3f)]", l.direction.x, l.direction.y,
                                     l.direction.z, l.color.x, l.color.y, l.color.z);
                    std::fprintf(stderr, "\n");
                }
                LightSet set;
                set.ambient = point(lights.ambient);
                for (const RoomLight& l : lights.lights) {
                    DirectionalLight d;
                    d.direction = point(l.direction);
                    d.color = point(l.color);
                    d.specular = l.specular;
                    set.directionalLights.push_back(d);
                }
                // Objects and tavi get the same lamps; they differ in how the irradiance is turned
                // into ambient and directional light.
                if (const auto lamps = frame.roomLamps.find({level, room}); lamps != frame.roomLamps.end())
                    set.lampLights = lamps->second;
                frame.sets.push_back(std::move(set));
            }
            frame.roomSetIndex[{level, room}] = index;
            frame.made.push_back({false, level, room});
            return index;
        }
    }
    if (frame.debug)
        std::fprintf(stderr, "quolvet: room %d on level %d has no light-map irradiance: outdoor lights\n", room, level);
    // The fallback to the outdoor pair is remembered and logged as well, so the room is not tried
    // again in this update.
    frame.roomSetIndex[{level, room}] = 0;
    frame.made.push_back({false, level, room});
    return 0;
}

// Makes or finds a copy of outdoor set s in which the sun is dimmed to g/32. The caller must have
// checked that s is 0 or 1 and that the set has a sun.
int LotLighting::sunShadedSet(Frame& frame, int s, long g) {
    // In full sunlight the plain set already is the right one.
    if (g >= 32) return s;
    const auto key = std::make_pair(s, static_cast<int>(g));
    // The common shades go through a plain array for speed; a negative g cannot index it and uses
    // the map.
    int* index = g >= 0 ? &frame.sunShadedIndex[static_cast<size_t>(s)][static_cast<size_t>(g)] : nullptr;
    if (index && *index >= 0) return *index;
    if (!index)
        if (const auto it = frame.sunShadedSets.find(key); it != frame.sunShadedSets.end()) return it->second;
    // With the list full, the object gets the undimmed outdoor set.
    if (frame.sets.size() >= kMaxSets) return s;
    LightSet shaded = frame.sets[static_cast<size_t>(s)];
    DirectionalLight& sun = shaded.directionalLights[static_cast<size_t>(frame.sunIndex[s])];
    // A g of 8 leaves a quarter of the sun. Ambient light, lamps and the other directional lights
    // of the copy stay as they are.
    const float share = static_cast<float>(g) / 32;
    sun.color = {sun.color.x * share, sun.color.y * share, sun.color.z * share, sun.color.w};
    frame.sets.push_back(std::move(shaded));
    const int made = static_cast<int>(frame.sets.size() - 1);
    if (index)
        *index = made;
    else
        frame.sunShadedSets[key] = made;
    frame.made.push_back({true, s, static_cast<int32_t>(g)});
    return made;
}

// Chooses the set for one drawn entry and notes it for reuse. Actors registered through setActor
// get a set of the tavi kind afterwards in update, which replaces the one given here.
void LotLighting::assignObjectLightSet(Frame& frame, int16_t id, int instance, const TaviActor* actor) {
    const vm::Object* object = simulation_.vm().objectById(id);
    if (!object) return;
    ObjectCache& cache = cacheOf(id, *object);
    if (actor) instance = renderer_.findInstanceOfModel(actor->rendererModel);
    std::optional<simd_float3> anchor;
    // A window or door is judged at its placement point instead of the centre of its box.
    if (cache.windowOrDoor)
        if (const std::optional<Xform> placement = view_.placement(id)) anchor = placement->translation;
    // With a layout, the room is kept until cacheOf clears the entry; without one it is looked up
    // each time. Negative coordinates mean the object has no place on the lot and count as room 0.
    if (!cache.room || !layout_)
        cache.room = object->x >= 0 && object->y >= 0 ? roomAt(object->level, object->x, object->y) : 0;
    int s = roomLightSet(frame, object->level, *cache.room);
    // Shading applies to the outdoor sets alone; indoor sets take their light from the baked
    // irradiance.
    if (frame.sunShading && (s == 0 || s == 1) && frame.sunIndex[s] >= 0 && instance >= 0) {
        std::optional<simd_float3> at = anchor;
        if (!at) {
            // The centre of the instance's box, kept while its transform and model are.
            const RenderInstance* drawn = renderer_.instance(instance);
            // The matrix is compared as eight 64-bit words, bit for bit, which is cheaper than
            // sixteen float comparisons and treats equal NaN patterns as equal.
            std::array<uint64_t, 8> transform{};
            if (drawn) std::memcpy(transform.data(), &drawn->transform, sizeof transform);
            bool same = !actor && drawn && cache.shadeModel == drawn->model;
            // If the object itself is unchanged since the last update, the words are not compared
            // at all.
            for (size_t w = 0; same && !cache.same && w < transform.size(); ++w)
                same = cache.shadeTransform[w] == transform[w];
            if (same) {
                at = cache.shadePoint;
            } else {
                const std::optional<MeshBox> box = renderer_.instanceBounds(instance);
                // For an actor the point lies 0.1 above the top of the box; for other objects it
                // is the centre.
                if (box && !box->empty())
                    at = simd_float3{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2,
                                     actor ? box->max.z + 0.1f : (box->min.z + box->max.z) / 2};
                // An instance without a usable box is remembered too, with no point, so its bounds
                // are not asked for again. Actors are left out because their pose changes the box.
                if (!actor && drawn) {
                    cache.shadeModel = drawn->model;
                    cache.shadeTransform = transform;
                    cache.shadePoint = at;
                }
            }
        }
        if (at) s = sunShadedSet(frame, s, sunVisibility(actor ? nullptr : &cache, *at, frame.transitionZone));
    }
    renderer_.setInstanceLightSet(instance, s);
    assignedSets_.emplace_back(instance, s);
}

// Runs one lighting step. The order is binding: state, lamps, maps, lamp lists, the outdoor sets,
// objects, then actors, as each stage reads what the one before it left behind.
void LotLighting::update(double now) {
    ++updates_;
    lastUpdateTime_ = now;
    const vm::VM& vm = simulation_.vm();
    const std::string name = forcedState_.empty() ? std::string(dayOrNight(vm.clock.hour)) : forcedState_;
    if (name != currentState_) {
        previousState_ = currentState_;
        currentState_ = name;
        // A forced state is dated far into the past, so its transition counts as finished and it
        // appears at once instead of fading in.
        stateChangeTime_ = forcedState_.empty() ? now : now - 1000000.0;
    }
    Frame frame;
    // Zero is a valid set index, so the zeroed array has to be marked as empty with -1.
    for (auto& row : frame.sunShadedIndex) row.fill(-1);
    frame.state = &frameLightingState();
    renderer_.setEnvironmentColor(frame.state->environmentColor);
    renderer_.setClearColor(lotSkyColour(*frame.state, states_.state("day")));

    lamps_.clear();
    allSame_ = true;
    // Counted to notice objects that have vanished: those remaining could all be unchanged while
    // the list has become shorter.
    size_t drawn = 0;
    view_.forEachDrawn([&](int16_t id, int, auto) {
        collectLamps(id);
        ++drawn;
    });
    frame.debug = std::getenv("QVT_DEBUG_LIGHTS") != nullptr;
    if (frame.debug && debuggedUpdates.fetch_add(1) == 0)
        for (const LotLamp& lamp : lamps_)
            std::fprintf(stderr,
                         "quolvet: lamp %d %s at (%.2f, %.2f, %.2f) floor %d room %d level %d colour (%.2f %.2f %.2f) "
                         "falloff %.2f%s cone %.3f penumbra %.3f dir (%.2f %.2f %.2f); state %s\n",
                         lamp.objectId, lamp.name.c_str(), lamp.position.x, lamp.position.y, lamp.position.z, lamp.floor,
                         lamp.room, lamp.level, lamp.color.x, lamp.color.y, lamp.color.z, lamp.falloff,
                         lamp.spot ? " spot" : "", lamp.cone, lamp.penumbra, lamp.direction.x, lamp.direction.y,
                         lamp.direction.z, currentState_.c_str());
    // Needs the lamps gathered above, which decide the map, and must come before the portal
    // lights, which are read from the current map.
    refreshLightMaps(now);

    const Modifier inside = modifierOf(*frame.state, "insideobjects"), outside = modifierOf(*frame.state, "outsideobjects");
    const float cutoff = number(Number::rangeCutoff);
    // Fills in the range, and drops a light that is already below the cutoff at its source.
    const auto ranged = [&](LampLight light) -> std::optional<LampLight> {
        const std::optional<float> range = lampRange(light, cutoff);
        if (!range) return std::nullopt;
        light.parameters.y = *range;
        return light;
    };
    for (const LotLamp& lamp : lamps_) {
        // Lamps of windows and doors are not lit directly; the portal lights below give their
        // colour. Level 0 means switched off.
        if (lamp.windowOrDoor || lamp.level <= 0) continue;
        const bool out = isOutsideRoom(lamp.room);
        const Modifier& m = out ? outside : inside;
        LampLight light;
        light.position = point(lamp.position);
        // Level 50 with a modifier of 1 gives half the lamp's colour. The first modifier value
        // scales the colour, the third the falloff.
        light.color = point(m4::scale(lamp.color, static_cast<float>(lamp.level) / 100 * m[0]));
        light.parameters = {lamp.falloff * m[2], 0, 1.0f, 0};
        if (lamp.spot) {
            light.direction = point(lamp.direction);
            const auto [d, e] = spotCosines(lamp.cone, lamp.penumbra);
            light.cone = {d, e, 0, 0};
        }
        if (const std::optional<LampLight> kept = ranged(light))
            frame.roomLamps[out ? RoomKey{0, 0} : RoomKey{lamp.floor + 1, lamp.room}].push_back(*kept);
    }
    // A portal light of the map supplies colour and room, while the object's own lamp, matched by
    // object and light name, supplies position, falloff and cone. An entry whose lamp is no longer
    // drawn is skipped.
    if (currentMap_) {
        for (const PortalLight& p : currentMap_->portalLights) {
            const LotLamp* lamp = nullptr;
            for (const LotLamp& l : lamps_)
                if (l.windowOrDoor && l.objectId == p.objectId && l.name == p.name) lamp = &l;
            if (!lamp || (!p.spill && !lamp->spot)) continue;
            LampLight light;
            light.position = point(lamp->position);
            light.color = point({lamp->color.x * p.colour.x, lamp->color.y * p.colour.y, lamp->color.z * p.colour.z});
            light.parameters = {lamp->falloff * p.modifier, 0, 1.0f, 0};
            if (p.spill) {
                // The plane through the spill point with the portal's horizontal normal, as normal
                // and offset. Normal (0, 1) and spill point (5, 3) give {0, 1, 0, -3}, which is
                // zero where y = 3.
                light.plane = {p.normalX, p.normalY, 0, -(p.normalX * p.spillX + p.normalY * p.spillY)};
            } else {
                light.direction = point(lamp->direction);
                const auto [d, e] = spotCosines(lamp->cone, lamp->penumbra);
                light.cone = {d, e, 0, 0};
            }
            if (const std::optional<LampLight> kept = ranged(light))
                frame.roomLamps[p.room != 0 ? RoomKey{p.level + 1, p.room} : RoomKey{0, 0}].push_back(*kept);
        }
    }
    for (auto& [key, list] : frame.roomLamps) {
        // Strongest first, so the cut below removes the weakest. The stable sort keeps equal lamps
        // in their order, and the choice between them does not flicker from one update to the
        // next.
        std::stable_sort(list.begin(), list.end(),
                         [](const LampLight& a, const LampLight& b) { return lengthOf(a.color) > lengthOf(b.color); });
        if (list.size() > kRoomLamps) list.resize(kRoomLamps);
    }

    // These must be the first two entries: index 0 stands for objects outdoors and index 1 for
    // tavi outdoors throughout, and the room sets follow from 2.
    frame.sets = {Renderer::makeLightSet(*frame.state, false), Renderer::makeLightSet(*frame.state, true)};
    if (const auto outdoor = frame.roomLamps.find({0, 0}); outdoor != frame.roomLamps.end())
        for (LightSet& set : frame.sets) set.lampLights = outdoor->second;
    frame.transitionZone = number(Number::transitionZone);
    // The sets do not say which of their lights is the sun, so it is found by its normalised
    // direction, with a small tolerance. The first match is kept.
    for (const LightingState::Light& light : frame.state->lights) {
        const float length = m4::length(light.direction);
        if (toLower(light.name) != "sun" || !(length > 0)) continue;
        const simd_float3 d = m4::scale(light.direction, 1 / length);
        for (int k = 0; k < 2; ++k) {
            if (frame.sunIndex[k] != -1) continue;
            const std::vector<DirectionalLight>& lights = frame.sets[static_cast<size_t>(k)].directionalLights;
            for (size_t i = 0; i < lights.size(); ++i) {
                const simd_float4& l = lights[i].direction;
                if (std::hypot(l.x - d.x, l.y - d.y, l.z - d.z) <= 1e-4f) {
                    frame.sunIndex[k] = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    // Needs a current map that holds sun shadow heights; this is also what lets sunVisibility use
    // the map without testing for one.
    frame.sunShading = switches.sunShading && currentMap_ && !currentMap_->sunShadowHeights.empty();

    // What decides the assignment besides the objects themselves. The map blend is absent because
    // it changes the contents of the sets, not which instance uses which index.
    const auto assignKey = std::make_tuple(mapGeneration_, previousGeneration_, frame.sunShading, frame.sunIndex[0],
                                           frame.sunIndex[1]);
    // Nothing that affects the choice has changed, so the indices of the last update are used
    // again. The sets are still rebuilt, since lamp brightness and the blend may differ.
    if (allSame_ && assignedSetsKept_ && assignKey == assignKey_ && drawn == assignedSets_.size()) {
        // Repeats the creations in their recorded order, which gives the sets the same indices as
        // before. In another order the kept indices would point at the wrong rooms.
        for (const MadeSet& made : madeSets_) {
            if (made.shaded)
                sunShadedSet(frame, made.a, made.b);
            else
                roomLightSet(frame, made.a, static_cast<uint16_t>(made.b));
        }
        for (const auto& [instance, set] : assignedSets_) renderer_.setInstanceLightSet(instance, set);
    } else {
        assignedSets_.clear();
        view_.forEachDrawn([&](int16_t id, int instance, auto body) {
            assignObjectLightSet(frame, id, instance, bodyOf(body));
        });
        // Taken before the actors are handled, so sets made just for them are not part of the
        // replay; they are made anew below.
        madeSets_ = frame.made;
        assignKey_ = assignKey;
        assignedSetsKept_ = true;
    }

    std::vector<ShadowDraw> shadows;
    const float limit = number(Number::shadowLimit);
    const float zone = number(Number::transitionZone);
    const auto [shadowDirection, shadowColour] = outdoorShadow(*frame.state, zone, limit);
    const bool debugShadows = std::getenv("QVT_DEBUG_SHADOWS") != nullptr;
    // Actors move freely, so their room and shade are worked out in each update. This follows the
    // objects because it overrides the set an actor's instance may have received there.
    for (const auto& [id, actor] : actors_) {
        const vm::Object* object = vm.objectById(id);
        if (!object || !actor) continue;
        const bool placed = object->x >= 0 && object->y >= 0;
        const uint16_t room = placed ? roomAt(object->level, object->x, object->y) : 0;
        const int instance = renderer_.findInstanceOfModel(actor->rendererModel);
        // The second set of the pair is the one for tavi, so an actor outdoors arrives at 1.
        int s = roomLightSet(frame, object->level, room) + 1;
        if (frame.sunShading && (s == 0 || s == 1) && frame.sunIndex[s] >= 0 && instance >= 0) {
            const std::optional<MeshBox> box = renderer_.instanceBounds(instance);
            if (box && !box->empty())
                s = sunShadedSet(frame, s,
                                 sunVisibility(nullptr, {(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2,
                                                         box->max.z + 0.1f},
                                               frame.transitionZone));
        }
        renderer_.setInstanceLightSet(instance, s);
        if (switches.taviShadows && instance >= 0 && placed) {
            const Xform xform = actor->body.xform();
            const simd_float3 p0 = xform.translation;
            const simd_float3 ahead = Quat::rotate(xform.rotation, {1, 0, 0});
            // The angle of the body's turned x axis in the ground plane; a body that is not turned
            // has heading 0.
            const float heading = std::atan2(ahead.y, ahead.x);
            const bool out = isOutsideRoom(room);
            ShadowDraw shadow;
            shadow.instance = instance;
            shadow.position = p0;
            shadow.heading = heading;
            // Indoors the shadow falls straight down, whatever the sun does. The colour is
            // computed for outdoors, and the outside flag goes along with it.
            shadow.lightDirection = out ? shadowDirection : simd_float3{0, 0, -1};
            shadow.outside = out;
            shadow.colour = shadowColour;
            shadows.push_back(shadow);
            if (debugShadows)
                std::fprintf(stderr, "quolvet: shadow of %d at (%.2f, %.2f, %.2f) heading %.2f %s, outdoor colour (%.3f %.3f %.3f)\n",
                             id, p0.x, p0.y, p0.z, heading, out ? "outside" : "inside", shadowColour.x, shadowColour.y,
                             shadowColour.z);
        }
    }
    renderer_.setShadows(std::move(shadows));
    pointLights_ = 0;
    // Counts lamps per set, so one shared by several sets counts several times. It has to happen
    // before the sets are moved away.
    for (const LightSet& set : frame.sets) pointLights_ += set.lampLights.size();
    // Comes last because the sets are moved out here, and a set added later would not reach the
    // renderer.
    renderer_.setLightSets(std::move(frame.sets));
}

}  // namespace qvt
