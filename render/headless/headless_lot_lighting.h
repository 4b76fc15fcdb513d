// HeadlessLotLighting: the light level the VM asks for anywhere on a lot when no renderer
// runs. It bakes the lot's light map as the interactive lighting does (the lighting
// script, the light-rig overrides, the house's layout and the lamps among the VM's
// objects) and answers the VM's light query from it; brought up to date lazily, at most
// once a VM tick, baked again only when the state or the lit lamp lights change, the last
// four maps kept.
//
// Its lamp table: the lamps of the lot file (objects whose model has a CRES), lamps the VM
// makes later, model changes by graphic, and each lamp's placement, from its tile or the
// slot of the object that holds it, reusing the lot file's saved placement while the
// object has not moved. Lookup failures are reported once ("object CRES", "headless light:
// skeleton") and leave the lamp without model, skeleton or lights: nothing of the table
// throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "render/headless/object_models.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_layout.h"
#include "render/lightmap/lighting_states.h"
#include "render/lightmap/lot_lamps.h"
#include "scene/model_lights.h"
#include "scene/skeleton.h"
#include "scene/xform.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::vm {

class VM;
class Object;

struct HeadlessLamp {
    std::string modelName;
    Xform savedPlacement;  // the lot file's world placement
    bool hasSavedPlacement = false;
    std::vector<Xform> poses;  // the bones' local transforms; empty: the rest pose
    uint16_t graphic = 0;
    bool initialised = false;
    // Where the VM object stood when the placement was saved.
    float anchorX = -1, anchorY = -1;
    int32_t anchorLevel = 0;
    int16_t anchorFacing = 0;
    int16_t anchorContainer = 0;
    int16_t anchorSlot = -1;
};

// The object's definition name begins, lower-cased, with "window" or "door".
bool isWindowOrDoorName(const Object& object);
// The name begins, lower-cased, with "door".
bool isDoorName(const Object& object);
// OBJD field word 7 (the object type) is 8.
bool isPortalObject(const Object& object);
// 100 for a window or door; else the "Change Light" level of the light's name (or of all
// lights) when it is 0 or more; else `forced` when 0 or more; else 100 when the third
// attribute is set, 0 otherwise.
int32_t lampLightLevel(const VM& vm, const Object& object, const ModelLight& light, int32_t forced);
// The same for an object whose name is known to name a window or door, or not.
int32_t lampLightLevel(const VM& vm, const Object& object, const ModelLight& light, int32_t forced, bool windowOrDoor);

class HeadlessLotLighting {
public:
    // The lot (as read, its object blocks all there) copied and reconciled with the
    // package's saved objects, its scene built for the layout (walls up, every level,
    // roofs), "Lights/Lighting.txt" and, when present, "Lights/LotLights.txt" of the data
    // folder read, the VM's objects marked known and the lamps of the lot's blocks found.
    // The scripts' and the package's errors pass.
    HeadlessLotLighting(ResourceIndex& resources, VM& vm, const Lot& lot, const std::filesystem::path& lotPackage,
                        const std::filesystem::path& dataFolder);
    // Clears the VM's query when it is still this object's.
    ~HeadlessLotLighting();
    HeadlessLotLighting(const HeadlessLotLighting&) = delete;
    HeadlessLotLighting& operator=(const HeadlessLotLighting&) = delete;

    // The VM's light query calls lightLevel.
    void install();
    // Updated first once a tick; the map's light at the point (VM level, 1 the ground).
    std::optional<float> lightLevel(int32_t level, float x, float y);
    void update();

    const LotLightMapLayout& layout() const { return layout_; }
    const std::map<int16_t, HeadlessLamp>& lamps() const { return lamps_; }
    const std::vector<LotLamp>& lampLights() const { return lampLights_; }
    const std::string& stateName() const { return stateName_; }
    const std::shared_ptr<const LotLightMap>& lightMap() const { return lightMap_; }
    size_t cachedMaps() const { return lightMapCache_.size(); }
    // How many maps were baked: cache misses.
    size_t bakes() const { return bakes_; }

    // The graphics option of sun shading ("Shadows" 2 or more) that the bakes take.
    bool sunShadows = true;

    // The lamp table's queries (a placement cached for one update).
    std::optional<Xform> lampPlacement(int16_t id, int depth);
    std::string objectModelName(int16_t id);
    const std::vector<ModelLight>& modelLights(const std::string& modelName);
    float floorHeightAt(int32_t level, float x, float y) const;

private:
    struct CachedMap {
        std::string signature;
        std::shared_ptr<const LotLightMap> map;
    };

    void discoverLamps(const Lot& lot);
    void syncLamps();
    std::string lotObjectModelName(const LotObject& entry);
    const Skeleton* skeletonFor(const std::string& modelName);
    std::vector<Xform> lampPoses(int16_t id, const Skeleton& skeleton) const;
    int16_t leadObjectId(int16_t id) const;
    std::string slotBoneName(int16_t container, int16_t slot);
    std::optional<Xform> computePlacement(int16_t id, int depth);

    ResourceIndex& resources_;
    VM& vm_;
    Lot lot_;
    LotLightMapLayout layout_;
    LightingStates lightingStates_;
    LightAttributeOverrides overrides_;

    std::map<int16_t, HeadlessLamp> lamps_;
    std::map<int16_t, bool> knownObjects_;
    std::map<int16_t, const void*> objectDefinitions_;
    std::map<int16_t, std::string> objectModelNames_;
    std::map<std::string, std::shared_ptr<const Skeleton>> skeletons_;
    std::map<std::string, std::vector<ModelLight>> modelLights_;
    std::map<int16_t, std::optional<Xform>> placements_;
    ObjdNameCache objdNames_;

    std::vector<LotLamp> lampLights_;
    std::vector<CachedMap> lightMapCache_;
    std::shared_ptr<const LotLightMap> lightMap_;
    std::string stateName_;
    int32_t forcedLampLevel_ = -1;
    uint64_t lastTick_ = 0;
    bool valid_ = false;
    size_t bakes_ = 0;
};

}  // namespace qvt::vm
