/*
 * Keeps what the renderer draws for each object in step with the VM. update first walks the object
 * table for new or changed objects, then goes through the drawn ones: it computes a placement,
 * refreshes model and materials, applies the placement and picks the visible shadow parts. An
 * object that can't have changed since the last pass is skipped by its change stamp. Placements
 * follow the container chain down to a floor position or a body's bone, and are cached per update.
 * Objects already present at construction are drawn only if handed in through adoptLotObject.
 */
#include "lot/view/vm_object_view.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>

#include "lot/house/headings.h"
#include "lot/house/lot.h"
#include "lot/sim/lot_simulation.h"
#include "platform/environment.h"
#include "render/renderer.h"
#include "res/model_name.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/slot_table.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "scene/rcol.h"
#include "scene/tavi_actor.h"
#include "scene/tavi_body.h"
#include "vm/code_library.h"
#include "vm/records/walk_map.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kCresType = 0xE519C933;
constexpr uint32_t kObjdType = 0x4F424A44;
constexpr uint16_t kModelNames = 0x85;
constexpr uint16_t kSlotNameTable = 0x90;
// Bounds every walk up the containers, so a chain that loops back on itself still ends.
constexpr int kMaxContainerDepth = 8;
constexpr uint8_t kEnglish = 1;
// The index is the shadow part's bit number in updateGuobs, so the order must match the bits set
// there.
constexpr const char* kShadowPartNames[] = {"groundshadow",    "wallshadow",     "northwallshadow",
                                            "southwallshadow", "eastwallshadow", "westwallshadow"};

// drawNewObject makes no entry for an object whose model has one of these names.
bool isNoModel(const std::string& name) {
    return name.empty() || name == "nullModel" || name == "noModel" || name == "null" || name == "placeholder";
}

bool inWorld(const vm::Object& object) {
    return std::isfinite(object.x) && std::isfinite(object.y) && object.x >= 0 && object.y >= 0;
}

bool debugVm() { return env::isSet("QVT_DEBUG_VM"); }

Quat yaw(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

// A lead of 0 means the object stands alone, so it counts as its own lead.
int16_t leadOf(const vm::Object& object) {
    const int16_t lead = object.data[vm::data::MultiTileLead];
    return lead == 0 ? object.id : lead;
}

// Written as "not above" so that a NaN height counts as parked. A body without an explicit
// placement is neither parked nor placed.
bool parkedBody(const TaviBody& body) {
    return body.explicitPlacement && !(body.placement.translation.z > kParkedBodyHeight);
}

// A body drawn at a placement of its own, not parked.
bool placedBody(const TaviBody& body) {
    return body.explicitPlacement && body.placement.translation.z > kParkedBodyHeight;
}

// Rounds half away from zero to a tile corner, saturating like the tile coordinates.
int32_t roundedCorner(float v) { return vm::tileCoordinate(std::round(v)); }

// The entry of an object id in a table by id, grown to hold it.
template <typename T>
T& entryOf(std::vector<T>& table, int16_t id) {
    // A negative id wraps to the upper half, so -1 uses index 65535 and the table never exceeds
    // 65536 entries. Growing moves the elements: a reference from an earlier call is not to be
    // kept across one that may grow the same table.
    const auto i = static_cast<uint16_t>(id);
    if (i >= table.size()) table.resize(size_t{i} + 1);
    return table[i];
}

// Looks without growing; null means the table never reached this id, while a default entry may
// also come back for an id in between.
template <typename T>
const T* findEntry(const std::vector<T>& table, int16_t id) {
    const auto i = static_cast<uint16_t>(id);
    return i < table.size() ? &table[i] : nullptr;
}

}  // namespace

// Cuts straight walls into pieces one tile long, so shadows can look up a single tile edge. A wall
// from (3, 5) to (6, 5) gives orientation 1, coordinate 5 and starts 3, 4 and 5. Diagonal walls,
// walls that round to a point and types from 256 up give nothing. The result is a set, so
// overlapping walls merge.
WallSegments unitWallSegments(const Lot& lot) {
    WallSegments out;
    for (const LotWall& wall : lot.walls) {
        if (wall.type >= 256) continue;
        const int32_t x1 = roundedCorner(wall.x1), y1 = roundedCorner(wall.y1);
        const int32_t x2 = roundedCorner(wall.x2), y2 = roundedCorner(wall.y2);
        if (y1 == y2 && x1 != x2) {
            // Stops after 4096 pieces, which bounds the work when a coordinate has saturated.
            for (int32_t x = std::min(x1, x2); x < std::max(x1, x2) && x - std::min(x1, x2) < 4096; ++x)
                out.insert({1, y1, x, wall.level1});
        } else if (x1 == x2 && y1 != y2) {
            for (int32_t y = std::min(y1, y2); y < std::max(y1, y2) && y - std::min(y1, y2) < 4096; ++y)
                out.insert({0, x1, y, wall.level1});
        }
    }
    return out;
}

// Far below the ground: an instance is hidden by moving it here, so its renderer index stays valid
// for showing it again.
Xform parkedTransform() { return {{0, 0, 0, 1}, {0, 0, -1000}}; }

simd_float4x4 parkedMatrix() {
    const Xform p = parkedTransform();
    return placementMatrix(p.rotation, p.translation);
}

VmObjectView::VmObjectView(Renderer& renderer, const ResourceIndex& resources, LotSimulation& simulation)
    : renderer_(renderer), resources_(resources), simulation_(simulation) {
    // Marked as known so that update does not draw these itself with default materials;
    // adoptLotObject brings them in with their saved ones.
    for (const auto& [id, object] : simulation_.vm().objects) {
        entryOf(known_, id) = 1;
        entryOf(definitions_, id) = {true, object->definition};
    }
}

VmObjectView::~VmObjectView() = default;

const vm::VM& VmObjectView::vm() const { return simulation_.vm(); }

bool VmObjectView::adoptLotObject(int16_t id, const std::string& objectName, const std::string& model, int instance,
                                  const std::optional<Xform>& saved,
                                  const std::map<std::string, std::string>& materials, std::vector<Xform> pose) {
    std::string name = objectName;
    // The object's own name lacks this suffix, so it has to go before the two are compared.
    if (name.ends_with("_objt")) name.resize(name.size() - 5);
    const vm::Object* object = vm().objectById(id);
    // Each id gets one entry at most, and the name test guards against an id that now belongs to
    // another object.
    if (!object || object->isPerson() || !object->definition || object->name() != name || entry(id)) return false;
    // Without a saved placement there is nothing to restore, so only a lead object inside a
    // container is taken; its place then follows from the container.
    if (!saved && !(leadOf(*object) == id && object->data[vm::data::Container] != 0)) return false;
    Drawn d;
    d.model = model;
    d.instance = instance;
    d.savedPlacement = saved;
    d.materials = materials;
    d.pose = std::move(pose);
    d.graphic = object->data[vm::data::Graphic];
    // The VM's state at this moment goes beside the saved placement. computePlacement compares
    // against it later: while nothing differs, the saved placement is used exactly as it is.
    d.savedX = object->x;
    d.savedY = object->y;
    d.savedLevel = object->level;
    d.savedDirection = object->data[vm::data::Facing];
    d.savedContainer = object->data[vm::data::Container];
    d.savedSlot = object->data[vm::data::ContainerSlot];
    addEntry(id, std::move(d));
    entryOf(known_, id) = 1;
    return true;
}

void VmObjectView::setActor(int16_t id, TaviActor* actor) { actors_[id] = actor; }

// From here the body draws the object and the static instance is parked. Passing null gives
// drawing back to the instance: parked is set, so applyPlacement sends the transform even if the
// placement is the old one. An id without an entry is ignored.
void VmObjectView::setBody(int16_t id, TaviActor* body) {
    Drawn* found = entry(id);
    if (!found) return;
    Drawn& d = *found;
    d.body = body;
    d.settledStamp = 0;
    d.revision = ++revisions_;
    if (d.instance >= 0) {
        renderer_.setInstanceTransform(d.instance, parkedMatrix());
        d.parked = true;
    }
}

// Drops everything remembered for the id, so that it can be drawn as a new object. The instance is
// parked, not removed. The result is the number of cached model names erased, 0 or 1, and says
// nothing about whether the object was drawn.
size_t VmObjectView::forget(int16_t id) {
    if (const Drawn* found = entry(id)) {
        if (found->instance >= 0) renderer_.setInstanceTransform(found->instance, parkedMatrix());
        drawnTable_[static_cast<uint16_t>(id)].reset();
        // addEntry keeps drawnIds_ sorted, which this binary search depends on.
        drawnIds_.erase(std::lower_bound(drawnIds_.begin(), drawnIds_.end(), id));
    }
    if (static_cast<uint16_t>(id) < known_.size()) known_[static_cast<uint16_t>(id)] = 0;
    // The object may be drawn anew: the next update looks at it again.
    if (static_cast<uint16_t>(id) < definitions_.size()) definitions_[static_cast<uint16_t>(id)].stamp = 0;
    return modelNames_.erase(id);
}

VmObjectView::Drawn* VmObjectView::entry(int16_t id) {
    const auto i = static_cast<uint16_t>(id);
    return i < drawnTable_.size() ? drawnTable_[i].get() : nullptr;
}

const VmObjectView::Drawn* VmObjectView::entry(int16_t id) const {
    const auto i = static_cast<uint16_t>(id);
    return i < drawnTable_.size() ? drawnTable_[i].get() : nullptr;
}

// Callers check first that the id has no entry; a second call would put it in drawnIds_ twice.
// Entries are held by pointer, so a Drawn reference stays valid when the table grows.
VmObjectView::Drawn& VmObjectView::addEntry(int16_t id, Drawn d) {
    std::unique_ptr<Drawn>& slot = entryOf(drawnTable_, id);
    slot = std::make_unique<Drawn>(std::move(d));
    slot->revision = ++revisions_;
    drawnIds_.insert(std::upper_bound(drawnIds_.begin(), drawnIds_.end(), id), id);
    return *slot;
}

std::string VmObjectView::modelName(int16_t id) const {
    const Drawn* found = entry(id);
    return found ? found->model : std::string();
}

const VmObjectView::Drawn* VmObjectView::drawn(int16_t id) const { return entry(id); }

size_t VmObjectView::animatedCount() const {
    return static_cast<size_t>(
        std::count_if(drawnIds_.begin(), drawnIds_.end(), [this](int16_t id) { return entry(id)->body != nullptr; }));
}

// Visits in ascending id order. The visitor must not add or forget objects, since that changes the
// list being walked.
void VmObjectView::forEachDrawn(const std::function<void(int16_t, int, TaviActor*)>& visit) const {
    for (const int16_t id : drawnIds_) {
        const Drawn& d = *entry(id);
        visit(id, d.instance, d.body);
    }
}

// The drawn model wins over the cache, because refreshGraphic may have changed it. People and
// unknown ids give an empty name. A failed load is cached as empty too, so it is not tried again
// until forget clears it.
std::string VmObjectView::resolveModelName(int16_t id) {
    if (const Drawn* found = entry(id)) return found->model;
    if (const auto cached = modelNames_.find(id); cached != modelNames_.end()) return cached->second;
    std::string name;
    const vm::Object* object = vm().objectById(id);
    if (object && !object->isPerson() && object->definition) {
        try {
            name = loadObjd(resources_, {kObjdType, object->group, object->instance, 0});
        } catch (const std::exception& error) {
            reportOnce("object CRES", std::to_string(object->group) + ":" + std::to_string(object->instance),
                       error.what());
            name.clear();
        }
    }
    modelNames_[id] = name;
    return name;
}

// One renderer model is shared by all requests with the same model, materials and pose. The key
// joins them: model "chair" with part "seat" in "red" gives "chair|seat=red", plus "@" and a pose
// hash when there is a pose. Since the map is sorted, equal materials give equal keys.
int VmObjectView::modelIndexFor(const std::string& model, const std::map<std::string, std::string>& materials,
                                const std::vector<Xform>& pose) {
    std::string key = model;
    for (const auto& [part, material] : materials) key += "|" + part + "=" + material;
    if (!pose.empty()) key += "@" + poseHashText(pose);
    if (const auto found = modelIndices_.find(key); found != modelIndices_.end()) return found->second;
    int index = -1;
    try {
        ObjectModel loaded = loadObjectModel(resources_, model, MaterialOverrides(materials.begin(), materials.end()));
        // The pose is applied only if it has one transform per bone; otherwise the model stays as
        // loaded.
        if (loaded.skeleton && pose.size() == loaded.skeleton->bones.size()) loaded = instantiateModel(loaded, pose);
        if (onModelLoaded) onModelLoaded(loaded, materials);
        std::vector<std::string>& parts = modelParts_[model];
        // materialsOf reads this list to spread a material without a part name over all parts.
        parts.clear();
        for (const ObjectModel::Part& part : loaded.parts) parts.push_back(part.subsetName);
        index = renderer_.addModel(loaded, resources_, false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: %s: %s\n", model.c_str(), error.what());
        index = -1;
    }
    // A failure is stored as -1 as well, so a broken model is reported once and not reloaded every
    // update.
    modelIndices_[key] = index;
    return index;
}

// A null skeleton is cached like a real one, so a model without bones is looked up once. The
// pointer stays owned by the cache.
const Skeleton* VmObjectView::skeletonOf(const std::string& model) {
    if (const auto found = skeletons_.find(model); found != skeletons_.end()) return found->second.get();
    std::shared_ptr<const Skeleton> skeleton;
    try {
        if (const auto ref = resources_.findByName(model + "_cres", kCresType))
            skeleton = skeletonFromCres(parseRcol(resources_.readEntry(*ref)), false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: %s: %s\n", model.c_str(), error.what());
        skeleton.reset();
    }
    return skeletons_.emplace(model, std::move(skeleton)).first->second.get();
}

// Callers index the result by bone number, so a saved pose of another length is passed over for
// the rest pose.
std::vector<Xform> VmObjectView::poseFor(int16_t id, const Skeleton& skeleton) const {
    if (const Drawn* found = entry(id); found && found->pose.size() == skeleton.bones.size()) return found->pose;
    return skeleton.restXforms();
}

// Starts from the entry's base materials and lays the VM's over them. Nothing is changed in the
// entry itself.
std::map<std::string, std::string> VmObjectView::materialsOf(int16_t id) {
    const Drawn* found = entry(id);
    if (!found) return {};
    const Drawn& d = *found;
    std::map<std::string, std::string> out = d.materials;
    // A base material of a cut-out keeps its cut-out under the VM's replacement.
    const auto apply = [&](const std::string& part, const std::string& material) {
        std::string suffix;
        if (const auto base = d.materials.find(part); base != d.materials.end())
            if (const size_t cut = base->second.find("-cutout-"); cut != std::string::npos) suffix = base->second.substr(cut);
        // With a base of "wall-cutout-3", the replacement "brick" becomes "brick-cutout-3"; a
        // replacement that names its own cut-out is kept as it is.
        out[part] = material.find("-cutout-") != std::string::npos ? material : material + suffix;
    };
    for (const auto& [part, material] : d.vmMaterials) {
        // An empty part name means every part. It sorts first in the map, so materials for named
        // parts are applied after it and win.
        if (!part.empty()) {
            apply(part, material);
            continue;
        }
        // The part names are known only after a load, so the model is loaded here if that has not
        // happened.
        if (modelParts_.count(d.model) == 0) modelIndexFor(d.model, d.materials, {});
        const auto parts = modelParts_.find(d.model);
        if (parts == modelParts_.end()) continue;
        for (const std::string& name : parts->second) apply(name, material);
    }
    return out;
}

void VmObjectView::setMaterials(int16_t id, const std::map<std::string, std::string>& materials) {
    Drawn* found = entry(id);
    if (!found) return;
    found->materials = materials;
    // Clearing the stamp makes the next update go through the object in full; the new revision
    // marks the entry as changed.
    found->settledStamp = 0;
    found->revision = ++revisions_;
    if (found->body) {
        if (onBodyMaterials) onBodyMaterials(id);
    } else if (found->instance >= 0) {
        // If the new model can't be made, the instance keeps the one it has.
        const int model = modelIndexFor(found->model, materialsOf(id), found->pose);
        if (model >= 0) renderer_.setInstanceModel(found->instance, model);
    }
}

// Only records the wish: the next update parks the object or puts it back. An id that isn't drawn
// yet can be hidden ahead of time.
void VmObjectView::setHidden(int16_t id, bool hide) {
    if (hide)
        hidden_.insert(id);
    else
        hidden_.erase(id);
    if (Drawn* found = entry(id)) {
        found->settledStamp = 0;
        found->revision = ++revisions_;
    }
}

// Stamps cover the objects alone, not the house around them, so each drawn object has to be placed
// again.
void VmObjectView::houseChanged() {
    for (const int16_t id : drawnIds_) entry(id)->settledStamp = 0;
}

// An object with no entry counts as shown. With a body, the body's placement decides, because the
// instance is parked then.
bool VmObjectView::isShown(int16_t id) const {
    const Drawn* found = entry(id);
    if (!found) return true;
    if (found->body) return placedBody(found->body->body);
    return !found->parked;
}

const vm::Object* VmObjectView::containerOf(const vm::Object& object) const {
    const int16_t container = object.data[vm::data::Container];
    if (container == 0 || container == object.id) return nullptr;
    return vm().objectById(container);
}

// Returns the outermost container, the object's own id if it is in none, or 0 for an unknown id. A
// chain longer than the limit yields the container reached at that step.
short VmObjectView::rootContainer(int16_t id) const {
    const vm::Object* object = vm().objectById(id);
    if (!object) return 0;
    for (int step = 0; step < kMaxContainerDepth; ++step) {
        const vm::Object* next = containerOf(*object);
        if (!next) break;
        object = next;
    }
    return object->id;
}

// Finds the nearest person above the object in its containers. The object itself isn't tested, so
// a person held by nobody gives 0.
int16_t VmObjectView::holdingTavi(int16_t id) const {
    const vm::Object* object = vm().objectById(id);
    for (int step = 0; object && step < kMaxContainerDepth; ++step) {
        object = containerOf(*object);
        if (object && object->isPerson()) return object->id;
    }
    return 0;
}

// The tiles of a larger object share the drawing of their lead, so a tile without an entry maps to
// the lead if that exists. Otherwise the id comes back unchanged.
int16_t VmObjectView::drawnIdFor(int16_t id) const {
    if (entry(id)) return id;
    const vm::Object* object = vm().objectById(id);
    if (object && !object->isPerson()) {
        const int16_t lead = leadOf(*object);
        if (lead != id && vm().objectById(lead)) return lead;
    }
    return id;
}

// Goes from a slot number to a bone name through the container's slot table and string table. An
// empty result means no bone is known, and callers then use the container's own origin.
std::string VmObjectView::slotBoneName(int16_t container, int index, int type) {
    vm::VM& machine = simulation_.vm();
    const vm::Object* object = machine.objectById(container);
    if (!object || !object->definition || index < 0) return {};
    std::string name;
    vm::CodeLibrary& code = simulation_.code();
    // While this is in scope, a table that fails to load is treated as absent, so the lookup can
    // go on to the fallback below.
    const vm::CodeLibrary::FailuresAsAbsent quiet(code);
    const uint16_t slotInstance = object->definition->word(objd_word::SlotTable);
    const SlotTable* slots = code.slot(object->group, slotInstance);
    const StringTable* names = code.stringTable(object->group, kSlotNameTable);
    if (slots && names) {
        int seen = 0;
        for (const SlotEntry& entry : slots->entries) {
            if (entry.type != type) continue;
            // The index counts entries of the wanted type only. With types 0, 1, 0, index 1 of
            // type 0 is the third entry.
            if (seen++ != index) continue;
            if (entry.nameIndex >= 0 && static_cast<size_t>(entry.nameIndex) < names->countForLanguage(kEnglish))
                name = names->get(static_cast<size_t>(entry.nameIndex), kEnglish);
            break;
        }
    }
    // Only the text before the first comma is the bone's name.
    if (const size_t comma = name.find(','); comma != std::string::npos) name.resize(comma);
    // For a person without a usable table entry, slot 0 is the right hand and slot 1 the left.
    if (name.empty() && object->isPerson() && index < 2 && type == 0) name = index == 0 ? "r_hand_grip" : "l_hand_grip";
    return name;
}

std::optional<Xform> VmObjectView::placement(int16_t id) {
    if (const CachedPlacement* cached = findEntry(placements_, id); cached && cached->stamp == placementStamp_)
        return cached->placement;
    return computePlacement(id, 0);
}

// Tries the rules in order: a person's body, the saved placement, the container's bone, then the
// floor position. No value means the object is not to be drawn. On the way it notes in the entry
// which rule applied, and update uses that to decide whether the object may be skipped next time.
std::optional<Xform> VmObjectView::computePlacement(int16_t id, int depth) {
    if (const CachedPlacement* cached = findEntry(placements_, id); cached && cached->stamp == placementStamp_)
        return cached->placement;
    const vm::Object* object = vm().objectById(id);
    if (depth > kMaxContainerDepth) {
        // Tells the callers up the chain that the empty result comes from the depth limit, not
        // from the object.
        depthCut_ = true;
        return std::nullopt;
    }
    // The flag is cleared for this object's own branch and joined with the earlier value in keep,
    // so a cut in another branch doesn't spoil this result.
    const bool cutBefore = depthCut_;
    depthCut_ = false;
    std::optional<Xform> result;
    Drawn* d = entry(id);
    // Whether the result follows from the object's stamped state alone (and the floor).
    Drawn::Rule rule = Drawn::Rule::Volatile;
    const auto keep = [&](std::optional<Xform> p) {
        result = std::move(p);
        // A cut result depends on where the walk began, so it isn't cached: from a start nearer
        // the end of the chain the same object may resolve.
        if (!depthCut_ && id > 0) entryOf(placements_, id) = {placementStamp_, result};
        if (d) d->rule = depthCut_ ? Drawn::Rule::Volatile : rule;
        depthCut_ = depthCut_ || cutBefore;
        return result;
    };
    if (!object) return keep(std::nullopt);
    if (object->isPerson()) {
        const auto actor = actors_.find(id);
        if (actor == actors_.end() || !actor->second) return keep(std::nullopt);
        return keep(actor->second->body.xform());
    }

    const int16_t c = object->data[vm::data::Container];
    const int16_t s = object->data[vm::data::ContainerSlot];
    bool containerRule = c != 0;
    rule = Drawn::Rule::Stable;
    // An object the VM hasn't moved since adoption stays exactly where it was saved. Inside a
    // container only container and slot are compared; outside one, position, level and facing must
    // all match.
    if (d && d->savedPlacement) {
        if (c != 0 && c == d->savedContainer && s == d->savedSlot) return keep(d->savedPlacement);
        if (c == 0 && d->savedContainer == 0 && object->x == d->savedX && object->y == d->savedY &&
            object->level == d->savedLevel && object->data[vm::data::Facing] == d->savedDirection)
            return keep(d->savedPlacement);
    }

    // An object that names itself as its container is placed by its position.
    if (containerRule && c != id) {
        // The container can move without this object's stamp changing, so the result has to be
        // worked out on each update.
        rule = Drawn::Rule::Volatile;
        if (!vm().objectById(c)) return keep(std::nullopt);
        const std::string bone = slotBoneName(c, s, 0);
        Xform attach;
        if (!bone.empty()) {
            if (const Skeleton* own = skeletonOf(resolveModelName(id))) {
                const int index = own->boneIndex(bone);
                // The bone of the same name in the object's own skeleton is its contact point;
                // without one, attach stays the default and the object's origin is used.
                if (index >= 0) attach = own->modelXforms(poseFor(id, *own))[static_cast<size_t>(index)];
            }
        }
        const vm::Object* container = vm().objectById(c);
        if (container->isPerson()) {
            const auto actor = actors_.find(c);
            if (actor == actors_.end() || !actor->second) return keep(std::nullopt);
            const TaviBody& body = actor->second->body;
            const int index = bone.empty() ? -1 : body.skeleton().boneIndex(bone);
            if (index >= 0 && static_cast<size_t>(index) < body.worldBones.size()) {
                const Xform& held = body.worldBones[static_cast<size_t>(index)];
                static const bool debugSlot = env::isSet("QVT_DEBUG_SLOT");
                if (debugSlot)
                    std::fprintf(stderr, "slot: object %d in Tavi %d bone %s q(%.2f %.2f %.2f %.2f) t(%.2f %.2f %.2f)\n",
                                 id, c, bone.c_str(), held.rotation.x, held.rotation.y, held.rotation.z,
                                 held.rotation.w, held.translation.x, held.translation.y, held.translation.z);
                // Composing with the inverse puts the object's contact point on the hand's bone.
                // With no rotation, a hand at height 1 and a contact point 0.2 above the origin
                // put the origin at 0.8.
                return keep(Xform::compose(held, Xform::inverse(attach)));
            }
            return keep(body.xform());
        }
        // The negative time asks for the bone as it stands now, not sampled from an animation.
        const std::optional<Xform> base = containerBoneTransform(c, bone, -1.0, depth);
        if (!base) return keep(std::nullopt);
        const Xform out = Xform::compose(*base, Xform::inverse(attach));
        static const bool debugSlot = env::isSet("QVT_DEBUG_SLOT");
        if (debugSlot)
            std::fprintf(stderr,
                         "slot: object %d in %d slot %d bone '%s' at (%.2f %.2f %.2f) attach (%.2f %.2f %.2f) -> "
                         "(%.2f %.2f %.2f)\n",
                         id, c, s, bone.c_str(), base->translation.x, base->translation.y, base->translation.z,
                         attach.translation.x, attach.translation.y, attach.translation.z, out.translation.x,
                         out.translation.y, out.translation.z);
        return keep(out);
    }

    // The position rule.
    if (!inWorld(*object)) return keep(std::nullopt);
    const float x = object->x, y = object->y;
    // An altitude of -1000 or lower means none is set, and the floor decides.
    const float z = object->altitude > -1000.0f ? object->altitude : simulation_.floorHeight(object->level, x, y);
    const int16_t direction = object->data[vm::data::Facing];
    const bool directionValid = direction >= 0 && direction <= 7;
    rule = Drawn::Rule::Floors;
    // Kept so that floorsUnchanged can tell later whether the ground moved under a still object.
    if (d) d->floorZ = z;
    // A moved object keeps its saved offset from its old position, turned by the change in facing.
    // Saved at x 2.5 while the VM had it at 2, it has an offset of 0.5; moved to 7 with the same
    // facing, it is drawn at 7.5. A facing outside 0 to 7 on either side means no turn.
    if (d && d->savedPlacement && d->savedContainer == 0 && d->savedX >= 0) {
        const float z0 = simulation_.floorHeight(d->savedLevel, d->savedX, d->savedY);
        d->savedFloorZ = z0;
        const bool bothValid = directionValid && d->savedDirection >= 0 && d->savedDirection <= 7;
        const float turn = bothValid ? directionAngle(direction) - directionAngle(d->savedDirection) : 0.0f;
        const Quat r = yaw(turn);
        const Xform& saved = *d->savedPlacement;
        const simd_float3 offset = Quat::rotate(
            r, {saved.translation.x - d->savedX, saved.translation.y - d->savedY, saved.translation.z - z0});
        return keep(Xform{r * saved.rotation, {offset.x + x, offset.y + y, offset.z + z}});
    }
    return keep(Xform{yaw(directionValid ? directionAngle(direction) : 0.0f), {x, y, z}});
}

// Finds a bone of the container, preferring the body that is really drawn there. A time of 0 or
// more samples the body's animation, a negative one takes its current bones. If the body is parked
// or lacks the bone, the container's placement and its model's still pose are used.
std::optional<Xform> VmObjectView::containerBoneTransform(int16_t container, const std::string& bone, double time,
                                                          int depth) {
    const int16_t l = drawnIdFor(container);
    const Drawn* found = entry(l);
    if (found && found->body && !bone.empty()) {
        const TaviBody& body = found->body->body;
        const int index = body.skeleton().boneIndex(bone);
        if (index >= 0 && !parkedBody(body)) {
            if (time >= 0) {
                if (std::optional<Xform> sampled = body.boneTransformAt(bone, time)) return sampled;
            } else if (static_cast<size_t>(index) < body.worldBones.size()) {
                return body.worldBones[static_cast<size_t>(index)];
            }
        }
    }
    // One level deeper, so containers nested in a loop run into the depth limit instead of
    // recursing without end.
    const std::optional<Xform> p = computePlacement(l, depth + 1);
    if (!p) return std::nullopt;
    Xform local;
    if (!bone.empty()) {
        if (const Skeleton* skeleton = skeletonOf(resolveModelName(l))) {
            const int index = skeleton->boneIndex(bone);
            if (index >= 0) local = skeleton->modelXforms(poseFor(l, *skeleton))[static_cast<size_t>(index)];
        }
    }
    return Xform::compose(*p, local);
}

// Looks the bone up by the hash of its name; the first match counts. An object a person holds,
// directly or through another container, gives nothing.
std::optional<Xform> VmObjectView::objectFrame(int16_t id, uint32_t boneHash) {
    const vm::Object* object = vm().objectById(id);
    if (!object || object->isPerson() || holdingTavi(id) != 0) return std::nullopt;
    const int16_t l = drawnIdFor(id);
    const Skeleton* skeleton = skeletonOf(resolveModelName(l));
    if (!skeleton) return std::nullopt;
    int index = -1;
    for (size_t i = 0; i < skeleton->bones.size(); ++i) {
        if (nameInstanceHighId(skeleton->bones[i].name) == boneHash) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) return std::nullopt;
    // A drawn body's bone is already in the world and follows its animation, so it goes before the
    // still pose.
    if (std::optional<Xform> bone = drawnBodyBone(l, index)) return bone;
    const std::optional<Xform> p = computePlacement(l, 1);
    if (!p) return std::nullopt;
    return Xform::compose(*p, skeleton->modelXforms(poseFor(l, *skeleton))[static_cast<size_t>(index)]);
}

std::optional<Xform> VmObjectView::boneTransform(int16_t id, const std::string& bone) {
    if (bone.empty()) return std::nullopt;
    // For a person with an actor the body alone answers: a missing bone gives nothing, with no
    // fallback to the static skeleton.
    if (const auto actor = actors_.find(id); actor != actors_.end() && actor->second) {
        const TaviBody& body = actor->second->body;
        const int index = body.skeleton().boneIndex(bone);
        if (index >= 0 && static_cast<size_t>(index) < body.worldBones.size())
            return body.worldBones[static_cast<size_t>(index)];
        return std::nullopt;
    }
    const std::optional<Xform> p = placement(id);
    if (!p) return std::nullopt;
    const Skeleton* skeleton = skeletonOf(resolveModelName(id));
    if (!skeleton) return std::nullopt;
    const int index = skeleton->boneIndex(bone);
    if (index < 0) return std::nullopt;
    if (std::optional<Xform> drawnBone = drawnBodyBone(id, index)) return drawnBone;
    return Xform::compose(*p, skeleton->modelXforms(poseFor(id, *skeleton))[static_cast<size_t>(index)]);
}

// Answers only for a body that stands at its own placement, since bones of a parked one would lie
// out of sight. Index must come from the same skeleton the body uses.
std::optional<Xform> VmObjectView::drawnBodyBone(int16_t id, int index) const {
    const Drawn* found = entry(id);
    if (!found || !found->body) return std::nullopt;
    const TaviBody& body = found->body->body;
    if (body.worldBones.size() <= static_cast<size_t>(index) || !placedBody(body)) return std::nullopt;
    return body.worldBones[static_cast<size_t>(index)];
}

// Gives the place where a person sits in an object, at an animation time if that is 0 or more. A
// person in no container, or carried by another person, has no seat.
std::optional<Xform> VmObjectView::seatTransform(int16_t taviId, double time) {
    const vm::Object* tavi = vm().objectById(taviId);
    if (!tavi) return std::nullopt;
    const int16_t c = tavi->data[vm::data::Container];
    if (c == 0 || c == taviId) return std::nullopt;
    const vm::Object* container = vm().objectById(c);
    if (!container || container->isPerson()) return std::nullopt;
    const int16_t slot = tavi->data[vm::data::ContainerSlot];
    const std::string bone = slotBoneName(c, slot, 0);
    const std::optional<Xform> seat = containerBoneTransform(c, bone, time, 0);
    static const bool debugSeat = env::isSet("QVT_DEBUG_SEAT");
    if (debugSeat && seat)
        std::fprintf(stderr, "seat: Tavi %d in %d slot %d bone '%s' at %.2f -> t(%.2f %.2f %.2f)\n", taviId, c, slot,
                     bone.c_str(), time, seat->translation.x, seat->translation.y, seat->translation.z);
    return seat;
}

// Sends a placement to whatever draws the object; an empty one parks it. A body is written on
// every call, while for an instance the renderer is called only when something differs.
void VmObjectView::applyPlacement(Drawn& d, const std::optional<Xform>& p) {
    if (d.body) {
        d.body->body.placement = p ? *p : parkedTransform();
        d.body->body.explicitPlacement = true;
        return;
    }
    if (d.instance < 0) return;
    if (p) {
        // A parked instance must be sent its transform even if the placement equals the last one,
        // because the renderer holds the parked matrix.
        if (!d.parked && d.appliedPlacement == p) return;
        renderer_.setInstanceTransform(d.instance, placementMatrix(p->rotation, p->translation));
        d.parked = false;
        d.appliedPlacement = p;
    } else if (!d.parked) {
        renderer_.setInstanceTransform(d.instance, parkedMatrix());
        d.parked = true;
    }
}

void VmObjectView::drawNewObject(int16_t id) {
    // Set before anything can fail, so an object without a usable model isn't tried again on every
    // update.
    entryOf(known_, id) = 1;
    const std::string name = resolveModelName(id);
    if (isNoModel(name)) return;
    const int model = modelIndexFor(name, {}, {});
    if (model < 0) return;
    const vm::Object* object = vm().objectById(id);
    Drawn d;
    d.model = name;
    // Starts parked; the loop over the drawn objects in the same update then gives it its real
    // place.
    d.instance = renderer_.addInstance(model, parkedMatrix());
    d.parked = true;
    // Negative, so the rules that compare with a saved position can't take this object for a saved
    // one.
    d.savedX = -2;
    if (object) d.graphic = object->data[vm::data::Graphic];
    addEntry(id, std::move(d));
    if (debugVm()) std::fprintf(stderr, "quolvet: drawing created object %d (%s)\n", id, name.c_str());
}

void VmObjectView::refreshGraphic(int16_t id, const vm::Object* object, Drawn& d) {
    if (!object || object->isPerson()) return;
    const int16_t graphic = object->data[vm::data::Graphic];
    // The first value seen is only recorded: the model on show belongs to it already.
    if (!d.graphic || *d.graphic == graphic) {
        d.graphic = graphic;
        return;
    }
    d.graphic = graphic;
    if (graphic <= 0) return;
    vm::CodeLibrary& code = simulation_.code();
    const vm::CodeLibrary::FailuresAsAbsent quiet(code);
    const StringTable* names = code.stringTable(object->group, kModelNames);
    if (!names) return;
    const std::string name = names->get(static_cast<size_t>(graphic), kEnglish);
    if (name.empty() || name == d.model || d.body || d.instance < 0) return;
    const int model = modelIndexFor(name, materialsOf(id), {});
    if (model < 0) return;
    d.model = name;
    // The saved pose was made for the old model's bones, so the new one starts from its rest pose.
    d.pose.clear();
    renderer_.setInstanceModel(d.instance, model);
}

std::map<std::string, std::string> VmObjectView::overridesOf(int16_t id) const {
    const Drawn* found = entry(id);
    return found ? found->vmMaterials : std::map<std::string, std::string>{};
}

// Replaces the materials laid over the base without touching vmSeen. They therefore hold until the
// VM's own set changes, at which point refreshVmMaterials puts the VM's in their place.
void VmObjectView::setOverride(int16_t id, const std::map<std::string, std::string>& overrides) {
    Drawn* found = entry(id);
    if (!found) return;
    found->vmMaterials = overrides;
    found->settledStamp = 0;
    found->revision = ++revisions_;
    if (found->body) {
        if (onBodyMaterials) onBodyMaterials(id);
    } else if (found->instance >= 0) {
        const int model = modelIndexFor(found->model, materialsOf(id), found->pose);
        if (model >= 0) renderer_.setInstanceModel(found->instance, model);
    }
}

void VmObjectView::refreshVmMaterials(int16_t id, const vm::Object* object, Drawn& d) {
    // Compared with what the VM last asked for, not with what is shown, so an override set from
    // outside isn't undone here.
    if (!object || object->materialOverrides == d.vmSeen) return;
    d.vmSeen = object->materialOverrides;
    // The VM may ask for what setOverride has already shown; then no model has to be changed.
    if (d.vmMaterials == d.vmSeen) return;
    d.vmMaterials = object->materialOverrides;
    if (debugVm()) std::fprintf(stderr, "quolvet: object %d (%s) redrawn with the VM's materials\n", id, d.model.c_str());
    if (d.body) {
        if (onBodyMaterials) onBodyMaterials(id);
    } else if (d.instance >= 0) {
        const int model = modelIndexFor(d.model, materialsOf(id), d.pose);
        if (model >= 0) renderer_.setInstanceModel(d.instance, model);
    }
}

// Must run before applyPlacement: it finds out whether the object is about to vanish or reappear
// by comparing with the parked flag that call changes.
void VmObjectView::logPlacement(int16_t id, Drawn& d, const std::optional<Xform>& p) {
    static const bool debugPlace = env::isSet("QVT_DEBUG_PLACE");
    if (!debugPlace) return;
    const auto tick = static_cast<unsigned long long>(vm().clock.tickCount);
    std::string text;
    if (const vm::Object* object = vm().objectById(id))
        for (const auto& [part, material] : object->materialOverrides) text += " " + part + "=" + material;
    if (text != d.loggedMaterials) {
        std::fprintf(stderr, "quolvet: tick %llu object %d materials%s\n", tick, id, text.c_str());
        d.loggedMaterials = text;
    }
    bool moved = false;
    // Moved means more than 0.01 away from the saved place, with the distances along the three
    // axes added up; an object without a saved place counts as moved.
    if (p) {
        moved = !d.savedPlacement || std::fabs(p->translation.x - d.savedPlacement->translation.x) +
                                             std::fabs(p->translation.y - d.savedPlacement->translation.y) +
                                             std::fabs(p->translation.z - d.savedPlacement->translation.z) >
                                         0.01f;
    }
    const bool hidden = !p;
    if (moved != d.loggedMoved || hidden != d.parked) {
        const char* word = hidden ? "hidden" : moved ? "placed by the VM at" : "back at its saved place";
        const simd_float3 t = p ? p->translation : simd_float3{};
        std::fprintf(stderr, "quolvet: tick %llu object %d (%s) %s (%.2f, %.2f, %.2f)\n", tick, id, d.model.c_str(),
                     word, t.x, t.y, t.z);
    }
    d.loggedMoved = moved;
}

// Checks the one input that the object's stamp doesn't cover. Other rules don't read the floor, so
// they pass at once.
bool VmObjectView::floorsUnchanged(const Drawn& d, const vm::Object& object) const {
    if (d.rule != Drawn::Rule::Floors) return true;
    const float z = object.altitude > -1000.0f ? object.altitude : simulation_.floorHeight(object.level, object.x, object.y);
    // Comparing bits makes any change count, however small, and lets a NaN height equal itself;
    // with == such an object would never settle.
    if (std::bit_cast<uint32_t>(z) != std::bit_cast<uint32_t>(d.floorZ)) return false;
    if (!d.savedPlacement || d.savedContainer != 0 || d.savedX < 0) return true;
    // The saved offset was measured from the floor at the old position, so a change there moves
    // the object too.
    const float z0 = simulation_.floorHeight(d.savedLevel, d.savedX, d.savedY);
    return std::bit_cast<uint32_t>(z0) == std::bit_cast<uint32_t>(d.savedFloorZ);
}

void VmObjectView::update() {
    // Makes every cached placement stale at once, without clearing the table.
    ++placementStamp_;
    depthCut_ = false;
    const vm::VM& machine = vm();

    // An object whose stamp is the one seen last changed in nothing this walk reads.
    std::vector<int16_t> fresh;
    for (const vm::Object* object : machine.objectTable) {
        if (!object) continue;
        const int16_t id = object->id;
        const uint64_t stamp = object->changeStamp();
        Definition& previous = entryOf(definitions_, id);
        if (previous.seen && previous.stamp == stamp) continue;
        // Another definition under the same id means another object, so the old drawing is dropped
        // and the id goes on below as new. One with a body keeps its entry.
        if (previous.seen && previous.definition != object->definition) {
            const Drawn* found = entry(id);
            if (!found || !found->body) forget(id);
        }
        previous = {true, object->definition, stamp};
        if (object->isPerson()) continue;
        if (const uint8_t* known = findEntry(known_, id); known && *known) continue;
        if (entry(id)) continue;
        // Only the lead is drawn; its model stands for all tiles of the object.
        if (leadOf(*object) != id) continue;
        // An object that is neither in the world nor in a container isn't marked as known, so it
        // is looked at again once its stamp changes.
        if (inWorld(*object) || object->data[vm::data::Container] != 0) fresh.push_back(id);
    }
    for (const int16_t id : fresh) drawNewObject(id);

    // acceptPlacement answers again when the view's options change.
    bool optionsKept = !acceptPlacement;
    if (viewOptions) {
        LotViewOptions options = viewOptions();
        // Goes before the loop, so that shadows marked dirty here are redone in the same update.
        setViewState(options.wallMode, options.level);
        optionsKept = optionsKept || (lastOptions_ && *lastOptions_ == options);
        lastOptions_ = std::move(options);
    }
    static const bool debugPlace = env::isSet("QVT_DEBUG_PLACE");

    for (const int16_t id : drawnIds_) {
        Drawn& d = *entry(id);
        const vm::Object* object = machine.objectById(id);
        // Zero stands for "not settled", so an object that is gone from the VM takes the full path
        // each time.
        const uint64_t stamp = object ? definitions_[static_cast<uint16_t>(id)].stamp : 0;
        if (stamp != 0 && d.settledStamp == stamp && optionsKept && !d.shadowsDirty && floorsUnchanged(d, *object)) {
            // The skipped object's placement still goes into this update's cache, where contained
            // objects and placement find it.
            entryOf(placements_, id) = {placementStamp_, d.computed};
            continue;
        }
        const std::optional<Xform> computed = computePlacement(id, 0);
        // A result cut by the depth limit must not settle; the flag is then cleared so it doesn't
        // count against the next object.
        const bool kept = !depthCut_;
        depthCut_ = false;
        logPlacement(id, d, computed);
        refreshGraphic(id, object, d);
        refreshVmMaterials(id, object, d);
        std::optional<Xform> applied = computed;
        // Only the applied copy is emptied. The computed one stays, so things standing on a hidden
        // object can still be placed.
        if (hidden_.count(id) != 0 || (computed && acceptPlacement && !acceptPlacement(id, *computed))) applied.reset();
        applyPlacement(d, applied);
        if (viewOptions) updateGuobs(id, d, applied);
        // Settled: until the object's stamp, the options or the floor under it change, every
        // step above would do the same again.
        const bool still = stamp != 0 && kept && !debugPlace && !d.body && !object->isPerson() &&
                           d.rule != Drawn::Rule::Volatile && (!acceptPlacement || viewOptions) &&
                           (!viewOptions || guobsSettled(d, applied));
        d.computed = computed;
        d.settledStamp = still ? stamp : 0;
        d.revision = ++revisions_;
    }
}

// True when updateGuobs would have nothing to do: no instance, nothing shown, no shadow parts, or
// a mask already worked out for this placement and model.
bool VmObjectView::guobsSettled(const Drawn& d, const std::optional<Xform>& applied) const {
    if (d.body || d.instance < 0 || !applied) return true;
    const ModelBounds* r = renderer_.modelBounds(renderer_.instanceModel(d.instance));
    if (!r || r->shadowParts == 0) return true;
    return !d.shadowsDirty && d.shadowPlacement && *d.shadowPlacement == *applied &&
           d.shadowModel == renderer_.instanceModel(d.instance);
}

void VmObjectView::setViewState(int wallMode, int level) {
    if (wallMode == wallMode_ && level == viewLevel_) return;
    const int previous = wallMode_;
    wallMode_ = wallMode;
    viewLevel_ = level;
    // On the first call, or before any walls are known, no mask depends on the old view, so there
    // is nothing to mark.
    if (previous < 0 || !walls_) return;
    std::set<std::array<int32_t, 3>> tiles;
    for (const WallSegment& s : *walls_) {
        // Narrows the marking to walls on the viewed level; INT_MAX takes the walls of all levels.
        if (level != INT_MAX && s.level != level) continue;
        // An edge touches the tiles on both sides. Orientation 1 with coordinate 5 and start 3
        // marks tiles (3, 4) and (3, 5); orientation 0 marks (4, 3) and (5, 3).
        if (s.orientation == 1) {
            tiles.insert({s.level, s.start, s.coordinate - 1});
            tiles.insert({s.level, s.start, s.coordinate});
        } else {
            tiles.insert({s.level, s.coordinate - 1, s.start});
            tiles.insert({s.level, s.coordinate, s.start});
        }
    }
    markTiles(tiles);
}

void VmObjectView::markTiles(const std::set<std::array<int32_t, 3>>& tiles) {
    if (tiles.empty()) return;
    // Goes through all objects, not just the drawn ones, so a change beside any tile of a larger
    // object reaches the lead that draws it.
    for (const auto& [id, object] : vm().objects) {
        if (object->isPerson() || !inWorld(*object)) continue;
        const std::array<int32_t, 3> tile{vm::houseLevelOf(object->level), vm::tileCoordinate(object->x),
                                          vm::tileCoordinate(object->y)};
        if (tiles.count(tile) == 0) continue;
        if (Drawn* found = entry(drawnIdFor(id))) found->shadowsDirty = true;
    }
}

void VmObjectView::setWallSegments(const WallSegments& segments) {
    if (walls_ && *walls_ == segments) return;
    // With earlier walls known, only tiles beside an edge that was added or removed are marked;
    // the first set marks every drawn object.
    if (walls_) {
        std::set<std::array<int32_t, 3>> tiles;
        const auto along = [&tiles](const WallSegment& s) {
            if (s.orientation == 1) {
                tiles.insert({s.level, s.start, s.coordinate - 1});
                tiles.insert({s.level, s.start, s.coordinate});
            } else {
                tiles.insert({s.level, s.coordinate - 1, s.start});
                tiles.insert({s.level, s.coordinate, s.start});
            }
        };
        for (const WallSegment& s : *walls_)
            if (segments.count(s) == 0) along(s);
        for (const WallSegment& s : segments)
            if (walls_->count(s) == 0) along(s);
        markTiles(tiles);
    } else {
        for (const int16_t id : drawnIds_) entry(id)->shadowsDirty = true;
    }
    // Stored last, since the comparison above needs the old set.
    walls_ = segments;
}

// Chooses which of the model's shadow parts are visible, from the wall mode, the viewed level and
// the walls round the footprint, and hands the choice to the renderer as a mask. Objects drawn by
// a body are left out.
void VmObjectView::updateGuobs(int16_t id, Drawn& d, const std::optional<Xform>& p) {
    if (d.body || d.instance < 0) return;
    if (!p) {
        // Forgetting the placement makes the mask be worked out anew when the object comes back,
        // even to the same spot.
        d.shadowPlacement.reset();
        return;
    }
    const int m = renderer_.instanceModel(d.instance);
    const ModelBounds* r = renderer_.modelBounds(m);
    if (!r || r->shadowParts == 0) return;
    if (d.shadowPlacement && *d.shadowPlacement == *p && m == d.shadowModel && !d.shadowsDirty) return;
    const vm::Object* object = vm().objectById(id);
    // Leaves before the new placement is recorded, so the mask isn't taken as done while this flag
    // is set.
    if (object && (object->data[vm::data::Flags] & 1) != 0) return;
    d.shadowPlacement = p;
    d.shadowModel = m;
    d.shadowsDirty = false;

    // Until a view has been set, mode 1 is assumed.
    const int mode = wallMode_ < 0 ? 1 : wallMode_;
    const int levelIndex = object ? vm::houseLevelOf(object->level) : 0;
    const bool below = viewLevel_ == INT_MAX || viewLevel_ >= levelIndex;
    const int facing = object ? object->data[vm::data::Facing] : 0;

    // The footprint's tile rectangle, in corners.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The corner number's three bits choose min or max for each axis: corner 5 has the largest x,
    // the smallest y and the largest z. All eight are needed because a turned box can have its
    // extreme at any of them.
    for (int corner = 0; corner < 8; ++corner) {
        const simd_float3 local{corner & 1 ? r->max.x : r->min.x, corner & 2 ? r->max.y : r->min.y,
                                corner & 4 ? r->max.z : r->min.z};
        const simd_float3 w = Quat::rotate(p->rotation, local);
        minX = std::min(minX, w.x + p->translation.x);
        minY = std::min(minY, w.y + p->translation.y);
        maxX = std::max(maxX, w.x + p->translation.x);
        maxY = std::max(maxY, w.y + p->translation.y);
    }
    // Widens the box to whole tiles: 4.1 to 4.9 becomes 3.6 and 5.4, which round to corners 4 and
    // 5, a single tile.
    const int32_t x0 = roundedCorner(minX - 0.5f), y0 = roundedCorner(minY - 0.5f);
    const int32_t x1 = roundedCorner(maxX + 0.5f), y1 = roundedCorner(maxY + 0.5f);

    uint32_t sides = 0;
    // The four side shadows are considered only in mode 2, for an object on or below the viewed
    // level, once the walls are known.
    if (r->valid && below && mode == 2 && walls_) {
        const auto walled = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
            // The smaller corner is the start of the edge, matching how unitWallSegments stores
            // it; corners more than one apart are no edge.
            if (ay == by && std::abs(int64_t{ax} - bx) == 1)
                return walls_->count({1, ay, std::min(ax, bx), levelIndex}) != 0;
            if (ax == bx && std::abs(int64_t{ay} - by) == 1)
                return walls_->count({0, ax, std::min(ay, by), levelIndex}) != 0;
            return false;
        };
        // North (+y), east (+x), south, west: each walled along its whole length.
        const auto along = [&](bool horizontal, int32_t fixed, int32_t from, int32_t to) {
            // An empty side doesn't count as walled, and the cap keeps an enormous box from
            // costing a long loop.
            if (from >= to || int64_t{to} - from > 256) return false;
            for (int32_t v = from; v < to; ++v)
                if (!(horizontal ? walled(v, fixed, v + 1, fixed) : walled(fixed, v, fixed, v + 1))) return false;
            return true;
        };
        const bool world[4] = {along(true, y1, x0, x1), along(false, x1, y0, y1), along(true, y0, x0, x1),
                               along(false, x0, y0, y1)};
        // The model's own sides, turned with it a quarter for every two directions; bits 2 to 5
        // are its north, south, east and west shadows.
        const int quarter = ((facing / 2) % 4 + 4) % 4;
        const bool model[4] = {world[quarter % 4], world[(quarter + 1) % 4], world[(quarter + 2) % 4],
                               world[(quarter + 3) % 4]};
        // The array runs north, east, south, west, while the bits run north, south, east, west,
        // hence the crossed indices.
        sides = (model[0] ? 1u << 2 : 0) | (model[2] ? 1u << 3 : 0) | (model[1] ? 1u << 4 : 0) |
                (model[3] ? 1u << 5 : 0);
    }
    const uint32_t mask = r->shadowParts;
    // Bit 0 is on in every mode, bit 1 in all but mode 0, and the sides as found above; the mask
    // then drops parts the model doesn't have.
    const uint32_t visible = ((mode != 0 ? 3u : 1u) | (sides & 0x3C)) & mask;
    // Bits without a shadow part are set, so only real ones can be switched off. With mask 0x07,
    // mode 2 and no walled side, visible is 0x03 and 0x3B is sent: bit 2 alone is off.
    renderer_.setInstanceMask(d.instance, visible | (~mask & 0x3F));

    static const bool debugGuob = env::isSet("QVT_DEBUG_GUOB");
    if (debugGuob) {
        std::string parts;
        for (int bit = 0; bit < 6; ++bit) {
            if ((mask & (1u << bit)) == 0) continue;
            parts += std::string(" ") + kShadowPartNames[bit] + ((visible & (1u << bit)) ? "+" : "-");
        }
        std::fprintf(stderr, "quolvet: guob: object %d (%s) level %d dir %d mode %d%s at (%.2f, %.2f)\n", id,
                     d.model.c_str(), levelIndex, facing, mode, parts.c_str(), p->translation.x, p->translation.y);
    }
}

}  // namespace qvt
