/*
 * Bakes a lot's light map without a renderer and answers the VM's light query from it. The
 * constructor derives the house layout and fills the lamp table from the lot's object blocks. A
 * query enters at lightLevel, which runs update when the tick has changed: the table is matched to
 * the VM's objects, the lights of the lamps are placed and given levels, and a map is taken from
 * the cache by signature or baked. Placements follow the chain of containers recursively and are
 * cached until syncLamps clears them, so syncLamps must come before the lamps are placed.
 */
#include "render/headless/headless_lot_lighting.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "lot/house/build_catalog.h"
#include "lot/house/headings.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/lot_view_options.h"
#include "render/headless/object_models.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/light_overrides.h"
#include "res/model_name.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/slot_table.h"
#include "res/string_table.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/object_model.h"
#include "scene/rcol.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCachedMaps = 4;
// Bounds the walk up the containers, and so ends a loop such as two objects that hold each other.
// Depths 0 to 8 are worked out, a chain of nine objects; a tenth gives no placement.
constexpr int kMaxDepth = 8;
constexpr int kGraphicWord = 0;  // object data word 0: the graphic the object shows
// String table ids in an object's group: the first is indexed by the object's graphic, the second
// by a slot entry's name index.
constexpr uint16_t kModelNames = 0x85;
constexpr uint16_t kSlotNames = 144;

// The installed query, which the destructor recognises as this object's.
struct LightQuery {
    // Not owned. The destructor of the owner removes the query, so the pointer does not outlive it
    // there.
    HeadlessLotLighting* owner = nullptr;
    std::optional<float> operator()(int32_t level, float x, float y) const { return owner->lightLevel(level, x, y); }
};

// An object waiting for removal may still be found by its id, so the lookups below test for both.
bool deleted(const VM& vm, const Object& object) { return vm.isPendingRemoval(object.id); }

int16_t containerOf(const Object& object) { return object.data[data::Container]; }
int16_t slotOf(const Object& object) { return object.data[data::ContainerSlot]; }
int16_t facingOf(const Object& object) { return object.data[data::Facing]; }
uint16_t graphicOf(const Object& object) { return static_cast<uint16_t>(object.data[kGraphicWord]); }
// True for a single-tile object (lead 0) and for the lead tile of a larger one. The other tiles
// are passed over, so that one model is not entered once for each tile.
bool ownLead(const Object& object) {
    const int16_t lead = object.data[data::MultiTileLead];
    return lead == 0 || lead == object.id;
}

// "lamp_objt" gives "lamp"; a name without the suffix comes back unchanged. Lets a lot block's
// name be compared with the definition's.
std::string withoutObjt(std::string name) {
    if (name.ends_with("_objt")) name.resize(name.size() - 5);
    return name;
}

// Half the angle goes into z and w: a quarter turn gives about 0.707 for both.
Quat turnAboutZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

// The definition's name begins with the lower-case prefix in any case; every object of a
// lot is asked each frame, so nothing is copied.
bool startsWithLower(const Object& object, std::string_view prefix) {
    if (!object.definition) return false;
    const std::string& name = objdName(*object.definition);
    // Must come before the loop, which reads name[i] for the whole length of the prefix.
    if (name.size() < prefix.size()) return false;
    // Only the name is lowered, so the prefix has to be lower case already. The cast keeps
    // negative char values away from tolower, where they are undefined.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

// Null when the model has no CRES or it can't be read. Callers store the null as well, so a bad
// model is not read again for each lamp that uses it.
std::shared_ptr<const Skeleton> readSkeleton(const ResourceIndex& resources, const std::string& modelName, bool jointSet) {
    try {
        const std::optional<ResourceRef> ref = resources.findByName(modelName + "_cres", type::CRES);
        if (!ref) return nullptr;
        const std::vector<uint8_t> bytes = resources.readEntry(*ref);
        return skeletonFromCres(parseRcol(bytes), jointSet);
    } catch (const std::exception& error) {
        reportOnce("headless light: skeleton", modelName, error.what());
        return nullptr;
    }
}

}  // namespace

bool isWindowOrDoorName(const Object& object) { return startsWithLower(object, "window") || startsWithLower(object, "door"); }

bool isDoorName(const Object& object) { return startsWithLower(object, "door"); }

// The word count is tested first, so that word 7 is there to be read.
bool isPortalObject(const Object& object) {
    return object.definition && objdWordCount(*object.definition) >= 8 && objdWord(*object.definition, 7) == 8;
}

// Does the name test itself. A loop over several lights of one object should call the other
// overload with the test done once, as update does.
int32_t lampLightLevel(const VM& vm, const Object& object, const ModelLight& light, int32_t forced) {
    return lampLightLevel(vm, object, light, forced, isWindowOrDoorName(object));
}

int32_t lampLightLevel(const VM& vm, const Object& object, const ModelLight& light, int32_t forced, bool windowOrDoor) {
    if (windowOrDoor) return 100;
    // Only a negative level means that none is set. A level of 0 is an answer: the light stays
    // dark even when `forced` is 100 or the third attribute is set.
    const int level = vm.lightLevel(object, light.name);
    if (level >= 0) return level;
    if (forced >= 0) return forced;
    return object.attributes.size() >= 3 && object.attributes[2] != 0 ? 100 : 0;
}

HeadlessLotLighting::HeadlessLotLighting(ResourceIndex& resources, VM& vm, const Lot& lot, const fs::path& lotPackage,
                                         const fs::path& dataFolder)
    : resources_(resources), vm_(vm), lot_(lot) {
    lot_.reconcileObjects(lotPackage, &resources_);
    {
        // The catalog and the scene are needed only to fill layout_, and are freed at the end of
        // this block.
        const BuildCatalog catalog = readBuildCatalog(resources_, dataFolder);
        ObjectModel scene;
        buildLotScene(scene, lot_, resources_, catalog, LotViewOptions{}, &layout_, nullptr);
    }
    lightingStates_ = loadLightingStates(dataFolder / "Lights" / "Lighting.txt");
    const fs::path overrides = dataFolder / "Lights" / "LotLights.txt";
    // With an error code, exists does not throw for an unreadable path: the file then counts as
    // absent.
    std::error_code error;
    if (fs::exists(overrides, error)) overrides_ = loadLightAttributeOverrides(overrides);
    // Marked known so that syncLamps does not take them for new objects. Of these, only the ones
    // discoverLamps matches to a lot block become lamps, unless their definition changes later.
    for (const auto& [id, object] : vm_.objects) {
        knownObjects_[id] = true;
        objectDefinitions_[id] = object->definition;
    }
    // The blocks as given: reconciling drops those of the saved objects, which are the
    // lamps a saved lot has.
    discoverLamps(lot);
}

HeadlessLotLighting::~HeadlessLotLighting() {
    // target gives null when the query is empty or of another type. The owner test leaves alone
    // the query of another instance installed after this one.
    if (const LightQuery* query = vm_.services.lightQuery.target<LightQuery>(); query && query->owner == this)
        vm_.services.lightQuery = nullptr;
}

void HeadlessLotLighting::install() { vm_.services.lightQuery = LightQuery{this}; }

std::optional<float> HeadlessLotLighting::lightLevel(int32_t level, float x, float y) {
    // valid_ is needed because lastTick_ starts at 0: a VM still at tick 0 would otherwise seem up
    // to date before the first bake.
    if (!valid_ || vm_.clock.tickCount != lastTick_) update();
    return sampleLotLightMap(layout_, nullptr, lightMap_.get(), 1, level, x, y);
}

void HeadlessLotLighting::update() {
    // Set before the work, so later queries of the same tick go straight to the map.
    lastTick_ = vm_.clock.tickCount;
    valid_ = true;
    // First, because it drops last tick's placements and settles which models the loop below
    // reads.
    syncLamps();
    stateName_ = dayOrNight(vm_.clock.hour);

    lampLights_.clear();
    for (const auto& [id, lamp] : lamps_) {
        const Object* object = vm_.objectById(id);
        // The table keeps the entry of a lamp whose object is gone; it just adds no lights.
        if (!object) continue;
        // The reference stays good through the loop, since a std::map does not move its elements
        // when others are added.
        const std::vector<ModelLight>& lights = modelLights(lamp.modelName);
        if (lights.empty()) continue;
        const std::optional<Xform> placement = lampPlacement(id, 0);
        if (!placement) continue;
        // These depend on the object and not on the light, so they are asked once for each lamp.
        const bool windowOrDoor = isWindowOrDoorName(*object);
        const bool portal = isPortalObject(*object);
        const bool door = isDoorName(*object);
        for (const ModelLight& light : lights)
            lampLights_.push_back(lightingApplyHelper(id, light, *placement,
                                                      lampLightLevel(vm_, *object, light, forcedLampLevel_),
                                                      houseLevelOf(object->level), windowOrDoor, portal, door));
    }

    std::string signature;
    // Also fills the signature, which is the key of the map cache.
    const std::vector<LotLightSource> sources = lightingSetHelper(lampLights_, stateName_, signature);
    for (const CachedMap& cached : lightMapCache_) {
        if (cached.signature == signature) {
            lightMap_ = cached.map;
            return;
        }
    }
    const LightingState* state = lightingStates_.state(stateName_);
    // Without a state there is no map. Nothing is cached for this, so the state is looked up again
    // at the next update.
    if (!state) {
        lightMap_ = nullptr;
        return;
    }
    const LightMapConfig config = readLightingConfig(lightingStates_.values, sunShadows);
    // Shared, so a caller that holds the map from lightMap() keeps it after the cache has dropped
    // it.
    lightMap_ = std::make_shared<const LotLightMap>(computeLotLightMap(layout_, *state, sources, config));
    ++bakes_;
    lightMapCache_.push_back({signature, lightMap_});
    // The front is the oldest bake, and a cache hit does not move an entry: the fifth bake drops
    // the first map even if it was used a moment ago.
    if (lightMapCache_.size() > kCachedMaps) lightMapCache_.erase(lightMapCache_.begin());
    if (std::getenv("QVT_DEBUG_LIGHTS"))
        std::fprintf(stderr, "headless light: tick %llu state %s, %zu lamps, light maps made again\n",
                     static_cast<unsigned long long>(vm_.clock.tickCount), stateName_.c_str(), lampLights_.size());
}

std::string HeadlessLotLighting::lotObjectModelName(const LotObject& entry) {
    // The qualifier is needed: this member's name hides the free function. objdNames_ carries
    // names over from one entry to the next.
    return qvt::lotObjectModelName(resources_, entry, objdNames_);
}

// Works in two passes: the lot's blocks are gathered by object id, then each candidate is matched
// to the live VM object of that id. The second pass records where the object stands now, as the
// reference for its saved placement.
void HeadlessLotLighting::discoverLamps(const Lot& lot) {
    struct Candidate {
        std::string modelName, name;
        simd_float3 position{};
        Quat rotation;
        bool noSaved = false;
        std::vector<Xform> poses;
    };
    std::map<int16_t, Candidate> candidates;
    std::map<std::string, std::shared_ptr<const Skeleton>> skeletons;  // for this discovery
    for (const LotObject& entry : lot.objects) {
        if (entry.isPerson || isNoModelName(entry.headerText)) continue;
        Candidate candidate;
        // A block at x 0 and y 0 is taken to carry no placement of its own.
        candidate.noSaved = entry.position.x == 0 && entry.position.y == 0;
        candidate.modelName = lotObjectModelName(entry);
        if (!resources_.findByName(candidate.modelName + "_cres", type::CRES)) continue;
        if (!entry.transforms.empty()) {
            auto [it, added] = skeletons.try_emplace(candidate.modelName);
            // A failed read stays in the map as null, so it is tried once for each model here.
            if (added) it->second = readSkeleton(resources_, candidate.modelName, true);
            // When the saved transforms can't be applied, poses stays empty and the lamp takes the
            // rest pose.
            if (it->second)
                if (auto posed = posedXforms(*it->second, entry.transforms)) candidate.poses = std::move(*posed);
        }
        candidate.name = entry.name;
        candidate.position = entry.position;
        candidate.rotation = entry.rotation;
        const auto id = static_cast<int16_t>(entry.instance);
        // For two blocks of one id the first wins, unless it has no placement and the later one
        // has: then the later replaces it whole, poses included.
        const auto existing = candidates.find(id);
        if (existing == candidates.end())
            candidates.emplace(id, std::move(candidate));
        else if (existing->second.noSaved && !candidate.noSaved)
            existing->second = std::move(candidate);
    }

    for (auto& [id, candidate] : candidates) {
        const Object* object = vm_.objectById(id);
        // An id alone is not proof of the same object, so the definition's name must match the
        // block's too.
        if (!object || deleted(vm_, *object) || !object->definition ||
            objdName(*object->definition) != withoutObjt(candidate.name))
            continue;
        HeadlessLamp lamp;
        if (candidate.noSaved) {
            // With no saved placement, a lamp is kept only if another object holds it, since its
            // place can then be found through the holder's slot.
            if (!ownLead(*object) || containerOf(*object) == 0) continue;
        } else {
            lamp.savedPlacement = {candidate.rotation, candidate.position};
            lamp.hasSavedPlacement = true;
        }
        lamp.modelName = candidate.modelName;
        lamp.poses = std::move(candidate.poses);
        // The starting value against which syncLamps sees a change; the lot block's model stands
        // until then.
        lamp.graphic = graphicOf(*object);
        // computePlacement compares these with the object's present state to tell whether the
        // saved placement still holds, and measures the move from them when it doesn't.
        lamp.anchorX = object->x;
        lamp.anchorY = object->y;
        lamp.anchorLevel = object->level;
        lamp.anchorFacing = facingOf(*object);
        lamp.anchorContainer = containerOf(*object);
        lamp.anchorSlot = slotOf(*object);
        lamp.initialised = true;
        lamps_[id] = std::move(lamp);
    }
}

// Three passes in a fixed order: forget objects whose definition changed, add lamps for objects
// not yet known, then swap models by graphic. The first has to precede the second, which takes a
// forgotten id as new.
void HeadlessLotLighting::syncLamps() {
    placements_.clear();
    for (const auto& [id, object] : vm_.objects) {
        const auto known = objectDefinitions_.find(id);
        // The same id with another definition is another object, so its lamp, model name and known
        // mark all go. Only the pointers are compared; they are not followed.
        if (known != objectDefinitions_.end() && known->second != object->definition) {
            lamps_.erase(id);
            knownObjects_.erase(id);
            objectModelNames_.erase(id);
        }
        objectDefinitions_[id] = object->definition;
    }
    for (const auto& [id, object] : vm_.objects) {
        if (deleted(vm_, *object) || lamps_.count(id) || knownObjects_.count(id)) continue;
        const bool inWorld = object->x >= 0 && object->y >= 0;
        // An object neither on a tile nor held is skipped without being marked known, so it is
        // looked at again in later updates until it is placed.
        if (!ownLead(*object) || (!inWorld && containerOf(*object) == 0)) continue;
        // Marked before the model is checked, so an object without a usable model is not tried
        // again at each tick.
        knownObjects_[id] = true;
        const std::string model = objectModelName(id);
        if (isNoModelName(model) || !resources_.findByName(model + "_cres", type::CRES)) continue;
        HeadlessLamp lamp;
        lamp.modelName = model;
        lamp.graphic = graphicOf(*object);
        lamp.initialised = true;
        lamp.anchorX = -2;
        lamp.anchorY = -1;
        lamps_[id] = std::move(lamp);
    }
    for (auto& [id, lamp] : lamps_) {
        const Object* object = vm_.objectById(id);
        if (!object || deleted(vm_, *object)) continue;
        const uint16_t graphic = graphicOf(*object);
        if (graphic == lamp.graphic) continue;
        // Stored before the lookups below, so a graphic that names no usable model is tried once
        // and the lamp keeps its present model.
        lamp.graphic = graphic;
        // Graphic 0 names no model: the lamp keeps the one it has.
        if (graphic == 0) continue;
        const StringTable* names = vm_.library.stringTable(object->group, kModelNames);
        if (!names) continue;
        const std::string model = names->get(graphic, 1);
        if (model.empty() || model == lamp.modelName || !resources_.findByName(model + "_cres", type::CRES)) continue;
        lamp.modelName = model;
        // The poses fit the bones of the former model; empty gives the new model's rest pose.
        lamp.poses.clear();
    }
}

// The lamp table is asked first, because a graphic may have changed the model there. Otherwise the
// definition's model is loaded and cached, as an empty name if that fails, until syncLamps sees
// another definition.
std::string HeadlessLotLighting::objectModelName(int16_t id) {
    if (const auto lamp = lamps_.find(id); lamp != lamps_.end()) return lamp->second.modelName;
    if (const auto cached = objectModelNames_.find(id); cached != objectModelNames_.end()) return cached->second;
    std::string name;
    const Object* object = vm_.objectById(id);
    if (object && object->definition && !deleted(vm_, *object)) {
        try {
            name = loadObjd(resources_, {type::OBJD, object->group, object->instance, 0});
        } catch (const std::exception& error) {
            reportOnce("object CRES", std::to_string(object->group) + ":" + std::to_string(object->instance), error.what());
            name.clear();
        }
    }
    objectModelNames_[id] = name;
    return name;
}

// The cache owns the skeleton and drops none while this object lives, so the pointer may be held
// across further lookups.
const Skeleton* HeadlessLotLighting::skeletonFor(const std::string& modelName) {
    auto [it, added] = skeletons_.try_emplace(modelName);
    if (added) it->second = readSkeleton(resources_, modelName, false);
    return it->second.get();
}

const std::vector<ModelLight>& HeadlessLotLighting::modelLights(const std::string& modelName) {
    auto [it, added] = modelLights_.try_emplace(modelName);
    if (added) {
        try {
            it->second = readModelLights(resources_, modelName, overrides_);
        } catch (const std::exception& error) {
            reportOnce("object CRES", modelName, error.what());
            // The empty list stays cached: update skips the lamp and the model is not read again.
            it->second.clear();
        }
    }
    return it->second;
}

std::vector<Xform> HeadlessLotLighting::lampPoses(int16_t id, const Skeleton& skeleton) const {
    const auto lamp = lamps_.find(id);
    // Saved poses are used only when there is one for each bone; with any other count they would
    // land on the wrong bones.
    if (lamp != lamps_.end() && lamp->second.poses.size() == skeleton.bones.size()) return lamp->second.poses;
    return skeleton.restXforms();
}

int16_t HeadlessLotLighting::leadObjectId(int16_t id) const {
    // A lamp entry stands for itself, even on a tile that names another lead. Otherwise the lead
    // is returned if the VM has it, else the id given.
    if (lamps_.count(id)) return id;
    const Object* object = vm_.objectById(id);
    if (!object || deleted(vm_, *object)) return id;
    const int16_t lead = object->data[data::MultiTileLead];
    return lead != 0 && lead != id && vm_.objectById(lead) ? lead : id;
}

// The bone name of a container's slot, or empty when any step of the lookup fails; the caller then
// leaves the bone transforms at their defaults.
std::string HeadlessLotLighting::slotBoneName(int16_t container, int16_t slot) {
    const Object* object = vm_.objectById(container);
    if (!object || !object->definition || slot < 0) return {};
    const SlotTable* table = vm_.library.slot(object->group, objdWord(*object->definition, 18));
    const StringTable* names = vm_.library.stringTable(object->group, kSlotNames);
    if (!table || !names) return {};
    int position = 0;
    for (const SlotEntry& entry : table->entries) {
        if (entry.type != 0) continue;
        // Slots are numbered among the entries of type 0 alone. With types 0, 3, 0, slot 1 is the
        // third entry: the first counts as 0 and the second is not counted.
        if (position++ != slot) continue;
        if (entry.nameIndex < 0 || static_cast<size_t>(entry.nameIndex) >= names->countForLanguage(1)) return {};
        std::string name = names->get(static_cast<size_t>(entry.nameIndex), 1);
        // Only the part before a comma is the bone: "a,b" gives "a", and a name without a comma is
        // kept whole.
        return name.substr(0, name.find(','));
    }
    return {};
}

float HeadlessLotLighting::floorHeightAt(int32_t level, float x, float y) const {
    // The clamped point is used for the height alone; the pool test takes the point as given.
    const float cx = std::clamp(x, 0.0f, static_cast<float>(lot_.width));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(lot_.height));
    // Pools keep the lot's level numbers (0 the ground); the argument is the VM's.
    for (const LotPool& pool : lot_.pools)
        if (int64_t{pool.level} == int64_t{level} - 1 && x >= pool.x && x < pool.x + static_cast<float>(pool.sizeX) &&
            y >= pool.y && y < pool.y + static_cast<float>(pool.sizeY))
            return lot_.heightAt(pool.level, cx, cy) - pool.depth;
    // At least one level is assumed, so that top is not below firstLevel, which clamp requires.
    // With firstLevel -1 and 3 levels top is 1, and VM level 5, the lot's 4, is read as 1.
    const int32_t top = lot_.firstLevel + std::max(lot_.levelCount, 1) - 1;
    // Widened to 64 bits so that taking 1 from the lowest int32 can't overflow.
    const int32_t onLevel = static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} - 1, lot_.firstLevel, top));
    return lot_.heightAt(onLevel, cx, cy);
}

std::optional<Xform> HeadlessLotLighting::lampPlacement(int16_t id, int depth) {
    // Only whole chains are kept: one cut by the depth limit is not the object's own.
    if (depth == 0) {
        // A stored nullopt counts as an answer too, so an object that can't be placed is worked
        // out once an update.
        if (const auto cached = placements_.find(id); cached != placements_.end()) return cached->second;
        return placements_[id] = computePlacement(id, 0);
    }
    return computePlacement(id, depth);
}

// Tries three sources in turn: the saved placement while the object has not moved, the slot of its
// holder, and its tile. The last carries over the saved offset where there is one.
std::optional<Xform> HeadlessLotLighting::computePlacement(int16_t id, int depth) {
    const Object* object = vm_.objectById(id);
    if (!object || depth > kMaxDepth || deleted(vm_, *object)) return std::nullopt;
    const auto lamp = lamps_.find(id);
    const HeadlessLamp* saved = lamp != lamps_.end() && lamp->second.hasSavedPlacement ? &lamp->second : nullptr;
    const int16_t container = containerOf(*object);
    // An object that names itself as its container is treated as standing on its tile, as it has
    // no holder to follow.
    bool inContainer = container != 0 && container != id;
    if (saved) {
        if (container != 0) {
            // Held by the same object in the same slot counts as unmoved; whether the holder
            // itself has moved is not looked at.
            if (container == saved->anchorContainer && slotOf(*object) == saved->anchorSlot) return saved->savedPlacement;
        } else if (saved->anchorContainer == 0 && object->x == saved->anchorX && object->y == saved->anchorY &&
                   object->level == saved->anchorLevel && facingOf(*object) == saved->anchorFacing) {
            return saved->savedPlacement;
        }
    }

    if (inContainer) {
        const Object* holder = vm_.objectById(container);
        if (!holder || deleted(vm_, *holder)) return std::nullopt;
        const std::string bone = slotBoneName(container, slotOf(*object));
        Xform own;
        if (const Skeleton* skeleton = skeletonFor(objectModelName(id)); skeleton && !bone.empty()) {
            if (const int index = skeleton->boneIndex(bone); index >= 0)
                own = skeleton->modelXforms(lampPoses(id, *skeleton))[static_cast<size_t>(index)];
        }
        // The container may be one tile of a larger object. Its own slot table named the bone, but
        // the model and the placement are those of its lead.
        const int16_t lead = leadObjectId(container);
        const std::optional<Xform> parent = lampPlacement(lead, depth + 1);
        // No placement for the holder means none for what it holds, all the way down the chain.
        if (!parent) return std::nullopt;
        Xform slot;
        if (const Skeleton* skeleton = skeletonFor(objectModelName(lead)); skeleton && !bone.empty()) {
            if (const int index = skeleton->boneIndex(bone); index >= 0)
                slot = skeleton->modelXforms(lampPoses(lead, *skeleton))[static_cast<size_t>(index)];
        }
        // Puts the object's bone onto the holder's bone of the same name. With no turns, a
        // holder's bone 0.8 up and the object's own 0.1 up place the object's origin 0.7 above the
        // holder's.
        return Xform::compose(Xform::compose(*parent, slot), Xform::inverse(own));
    }

    // Written as a negation so that NaN is turned away along with negative coordinates.
    if (!(object->x >= 0) || !(object->y >= 0)) return std::nullopt;
    // An altitude of -1000 or lower means none is set, and the floor's height is used.
    const float z = object->altitude > -1000 ? object->altitude : floorHeightAt(object->level, object->x, object->y);
    const int facing = facingOf(*object);
    const simd_float3 at{object->x, object->y, z};
    // The object has moved since the lot was saved, so the saved offset from its anchor moves with
    // it. That works only if it then stood on a tile and not in a container.
    if (saved && saved->anchorContainer == 0 && saved->anchorX >= 0) {
        const float savedZ = floorHeightAt(saved->anchorLevel, saved->anchorX, saved->anchorY);
        // Without two facings in 0 to 7 there is no difference to take, and the lamp keeps its
        // saved turn.
        const bool turned = facing >= 0 && facing <= 7 && saved->anchorFacing >= 0 && saved->anchorFacing <= 7;
        const float turn = turned ? directionAngle(facing) - directionAngle(saved->anchorFacing) : 0.0f;
        const Quat q = turnAboutZ(turn);
        const simd_float3& t = saved->savedPlacement.translation;
        // The offset turns with the object and is then added to its new spot. Saved at x 5.5 with
        // the anchor at 5 and moved to 9 unturned, the lamp lands at 9.5. Heights count from the
        // floor, so one 1.2 above the old floor is 1.2 above the new.
        const simd_float3 offset = Quat::rotate(q, {t.x - saved->anchorX, t.y - saved->anchorY, t.z - savedZ});
        return Xform{q * saved->savedPlacement.rotation, {offset.x + at.x, offset.y + at.y, offset.z + at.z}};
    }
    // With no saved placement to carry over, the model's origin goes to the object's point, turned
    // by its facing; a facing outside 0 to 7 gives no turn.
    return Xform{turnAboutZ(facing >= 0 && facing <= 7 ? directionAngle(facing) : 0.0f), at};
}

}  // namespace qvt::vm
