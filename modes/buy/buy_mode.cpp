/*
 * Runs buying, moving, selling and redesigning objects on the lot. A pointer ray becomes a floor
 * tile, testAt tries the held object there and moves it as a preview, and placeHeld or sellHeld
 * makes the result final and records it for undo. The held object is a real VM object throughout,
 * either new and unpaid or lifted from origin_, so each way out has to go through dropHeld or one
 * of those two. Objects that were sold, or whose purchase was undone, wait off the lot until the
 * history that could bring them back is cleared.
 */
#include "modes/buy/buy_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

#include "lot/house/headings.h"
#include "lot/house/lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_errors.h"
#include "modes/rules/placement_rules.h"
#include "platform/environment.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The environment is read on the first call only, so a later change has no effect.
bool debugBuy() {
    static const bool on = env::isSet("QVT_DEBUG_BUY");
    return on;
}

// A script that fails to load and one that does not exist both give an empty result, so callers
// need a single test. The reason goes to stderr.
std::optional<UiScriptTree> loadScript(const UiResources& resources, uint32_t instance) {
    std::optional<UiScriptTree> script;
    try {
        script = resources.script(kUiScriptGroup, instance);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: buy mode: UI script %08X: %s\n", instance, error.what());
    }
    if (!script) std::fprintf(stderr, "quolvet: buy mode: no UI script %08X\n", instance);
    return script;
}

}  // namespace

// Builds a flat square for one tile with its origin at the tile's corner. An inset of 0.04 makes
// it run from 0.04 to 0.96, which leaves a gap between neighbouring tiles.
ObjectModel makeTileQuad(const std::string& name, const std::string& colour, const std::string& alpha, float inset) {
    ObjectModel model;
    model.name = name;
    ObjectModel::Part part;
    part.partName = part.subsetName = part.materialName = name;
    part.mesh.name = name;
    const float a = inset, b = 1 - inset;
    part.mesh.positions = {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}};
    part.mesh.normals.assign(4, {0, 0, 1});
    part.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles are listed in both windings, so the square is there from above and from
    // below.
    part.mesh.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    model.parts.push_back(std::move(part));
    MaterialDefinition material;
    material.resourceName = name;
    material.type = "StandardMaterial";
    material.properties = {{"stdMatDiffCoef", colour},         {"stdMatEmissiveCoef", colour},
                           {"stdMatUntexturedDiffAlpha", alpha}, {"stdMatAlphaBlendMode", "blend"},
                           {"stdMatLightingEnabled", "false"},  {"stdMatCullMode", "none"},
                           {"stdMatLayer", "1"}};
    model.materials.emplace(name, std::move(material));
    return model;
}

ObjectModel makeMarkerModel(const std::string& name, const std::string& colour) {
    return makeTileQuad(name, colour, "0.45", 0.04f);
}

// Loads what the mode needs once; failures leave it usable with less. Without a renderer the
// marker models are never set, and updateFootprint then draws nothing.
BuyMode::BuyMode(LotSimulation& simulation, VmObjectView& view, Renderer* renderer, ResourceIndex& index,
                 const std::filesystem::path& dataFolder)
    : simulation_(simulation),
      vm_(simulation.vm()),
      view_(view),
      renderer_(renderer),
      index_(index),
      resources_(index, dataFolder, index.locale()),
      fonts_(dataFolder / "UI" / "Fonts"),
      catalog_(index, false) {
    catalog_.openThumbnails(dataFolder / kObjectThumbnailsPackage);
    catalogScript_ = loadScript(resources_, kBuyCatalogScript);
    frameScript_ = loadScript(resources_, kBuyFrameScript);
    tooltipScript_ = loadScript(resources_, kBuyTooltipScript);
    // All three scripts must exist and have elements, so a partly loaded interface does not count
    // as ready.
    uiReady_ = catalogScript_ && !catalogScript_->elements.empty() && frameScript_ &&
               !frameScript_->elements.empty() && tooltipScript_ && !tooltipScript_->elements.empty();
    design_ = std::make_unique<DesignTool>(vm_, view_, index_, resources_, fonts_);
    // The callbacks hold a pointer to this object, which therefore must stay at its address as
    // long as the design tool lives.
    design_->onMessage = [this](const std::string& text) { log(text); };
    design_->onSound = [this](const std::string& name) { playSound(name); };
    design_->onChange = [this](const DesignTool::Change& change) { recordDesignChange(change); };
    if (!renderer_) return;
    int good = -1, bad = -1;
    try {
        const ObjectModel icon = loadObjectModel(index_, "objectPlacementIconGood");
        if (!icon.parts.empty()) good = renderer_->addModel(icon, index_, false);
    } catch (const std::exception&) {
    }
    try {
        const ObjectModel icon = loadObjectModel(index_, "objectPlacementIconBad");
        if (!icon.parts.empty()) bad = renderer_->addModel(icon, index_, false);
    } catch (const std::exception&) {
    }
    // Icons are used only as a pair. updateFootprint places icons and plain squares differently
    // and has one flag for both models.
    if (good >= 0 && bad >= 0) {
        fromIcons_ = true;
        goodModel_ = good;
        badModel_ = bad;
        std::printf("quolvet: buy mode: footprint from objectPlacementIconGood/Bad (with the facing chevron)\n");
        return;
    }
    fromIcons_ = false;
    goodModel_ = renderer_->addModel(makeMarkerModel("qvt_buy_ok", "0.2,1,0.2"), index_, false);
    badModel_ = renderer_->addModel(makeMarkerModel("qvt_buy_no", "1,0.15,0.1"), index_, false);
}

BuyMode::~BuyMode() = default;

void BuyMode::log(const std::string& text) {
    lastMessage_ = text;
    std::printf("quolvet: buy mode: %s\n", text.c_str());
    std::fflush(stdout);
    markDirty();
}

std::string BuyMode::placeSound(int16_t id) const {
    const vm::Object* object = vm_.objectById(id);
    if (!object) return "ui_object_plop";
    // Types 8 and 9 are the wall pieces; they are tested first, so the garden bits do not matter
    // for them.
    const uint16_t type = object->definitionWord(7);
    if (type == 8 || type == 9) return "ui_build_door_plop";
    if ((object->definitionWord(38) & 0x20) != 0 && (object->definitionWord(92) & 0x08) != 0)
        return "ui_build_garden_plop";
    return "ui_object_plop";
}

vm::PlacementResult BuyMode::placementOf(int16_t id) const {
    if (!vm_.objectById(id)) return {};
    return placement::currentPlacement(vm_, id);
}

// Group operations work on the lead part. A stored lead of 0 means the object stands alone, and an
// unknown id is handed back as it came.
int16_t BuyMode::leadOf(int16_t id) const {
    const vm::Object* object = vm_.objectById(id);
    if (!object) return id;
    const int16_t lead = object->data[vm::data::MultiTileLead];
    return lead != 0 ? lead : id;
}

// Tries the object's GUID, then its name, and last the multi-tile entries one by one. The order
// matters: a name is only trusted when the GUID finds nothing.
const ObjectCatalogEntry* BuyMode::catalogEntryOf(const vm::Object& object) const {
    if (const ObjectCatalogEntry* entry = catalog_.byGuid(object.guid())) return entry;
    if (const std::string name = object.name(); !name.empty())
        if (const ObjectCatalogEntry* entry = catalog_.find(name)) return entry;
    for (const ObjectCatalogEntry& entry : catalog_.entries())
        if (entry.multiTile && entry.guid == object.guid()) return &entry;
    return nullptr;
}

std::string BuyMode::errorText(const vm::PlacementResult& result) const {
    if (result.code >= 2) {
        const int index = placement::errorTextIndex(result.code);
        if (index >= 1)
            if (const StringTable* table = resources_.stringTable(placement::kErrorTextGroup, placement::kErrorTextInstance)) {
                const std::string text = table->get(static_cast<size_t>(index - 1), uiLanguageCode());
                if (!text.empty()) return text + " (" + result.reason + ")";
            }
    }
    return result.reason;
}

bool BuyMode::pickable(int16_t id) const {
    const vm::Object* object = vm_.objectById(id);
    return object && !object->isPerson() && object->definition;
}

// Negative coordinates are how an object that exists but stands nowhere is marked. An id without
// an object is not off the lot, so callers do not try to remove it.
bool BuyMode::offLot(int id) const {
    const vm::Object* object = vm_.objectById(static_cast<int16_t>(id));
    return object && (object->x < 0 || object->y < 0);
}

void BuyMode::forgetGroup(int16_t id) {
    for (const int16_t part : placement::groupParts(vm_, id)) view_.forget(part);
}

// The view has to forget the parts first, while the group can still be listed from the VM.
void BuyMode::takeOut(int16_t id) {
    if (!vm_.objectById(id)) return;
    forgetGroup(id);
    placement::liftObject(vm_, id);
}

// True for the held object, its twin and everything named in the undo list, but only while the
// mode is active.
bool BuyMode::placesObject(int16_t id) const {
    if (!active_ || id == 0) return false;
    if (id == heldId_ || id == twinId_) return true;
    return std::any_of(undo_.begin(), undo_.end(), [id](const BuyUndoEntry& e) { return e.objectId == id; });
}

// Pauses the simulation and keeps the old pause value for leave. A second call does nothing, as it
// would otherwise save the mode's own pause as the value to restore.
void BuyMode::enter() {
    if (active_) return;
    active_ = true;
    highestFloor_.clear();  // the house may have changed since
    savedPause_ = vm_.globals[vm::global::Paused];
    vm_.globals[vm::global::Paused] = 1;
    // The house counts its levels from 0, the VM's tiles from 1; the tool works from the
    // ground up, as changeLevel keeps it.
    level_ = vm_.lot ? std::max(vm_.lot->firstLevel + 1, 1) : 1;
    // Starting on the active Tavi's level is preferred, but only if that Tavi is on the lot.
    if (const vm::Object* tavi = vm_.objectById(vm_.globals[vm::global::ActiveTavi]); tavi && tavi->x >= 0 && tavi->y >= 0)
        level_ = tavi->level;
    markDirty();
    log("entered (" + std::to_string(catalog_.entries().size()) + " catalog items, funds " +
        formatBuyMoney(vm_.householdFunds()) + ")");
}

// The held object is dropped before the history is purged, and the footprint is updated last, when
// active_ and heldId_ are already clear, so that all markers are hidden.
void BuyMode::leave() {
    if (!active_) return;
    dropHeld();
    design_->revertPreview();
    tool_ = 0;
    purgeHistory();
    vm_.globals[vm::global::Paused] = savedPause_;
    active_ = false;
    heldEntry_ = nullptr;
    hoveredEntry_ = nullptr;
    updateFootprint();
    log("left");
}

// Sold objects in the undo list and undone purchases in the redo list still exist off the lot.
// Once the lists are gone nothing could reach them, so they are removed first. The offLot test
// spares any that are back on the lot.
void BuyMode::purgeHistory() {
    for (const BuyUndoEntry& e : undo_)
        if (e.kind == 1 && offLot(e.objectId)) takeOut(static_cast<int16_t>(e.objectId));
    for (const BuyUndoEntry& e : redo_)
        if (e.kind == 0 && offLot(e.objectId)) takeOut(static_cast<int16_t>(e.objectId));
    undo_.clear();
    redo_.clear();
}

// Called whenever a new action makes the redo list meaningless. Only purchases that were undone
// leave objects behind there.
void BuyMode::clearRedo() {
    for (const BuyUndoEntry& e : redo_)
        if (e.kind == 0 && offLot(e.objectId)) takeOut(static_cast<int16_t>(e.objectId));
    redo_.clear();
}

void BuyMode::dropTwin() {
    if (twinId_ != 0) takeOut(twinId_);
    twinId_ = 0;
}

// Empties the hand: a new object is removed, an existing one goes back to origin_. The gesture
// flags and the twin are cleared even if nothing is held. Returns whether there was something to
// drop.
bool BuyMode::dropHeld() {
    pressHolding_ = rotated_ = pressPicked_ = moved_ = false;
    dropTwin();
    if (heldId_ == 0) return false;
    log(heldIsNew_ ? "dropped what was held" : "put back object " + std::to_string(heldId_));
    if (heldIsNew_)
        takeOut(heldId_);
    else if (origin_.ok)
        placement::applyPlacement(vm_, heldId_, origin_);
    heldId_ = 0;
    heldIsNew_ = false;
    heldEntry_ = nullptr;
    lastTest_ = {};
    markDirty();
    return true;
}

// Creates the object off the lot at once, so that placement can be tested with the real thing;
// money is taken only in placeHeld. The entry is kept by pointer and must outlive the holding.
bool BuyMode::holdNew(const ObjectCatalogEntry& entry) {
    dropHeld();
    try {
        heldId_ = placement::createOffLot(vm_, entry.group, entry.instance);
    } catch (const std::exception& error) {
        log(entry.catalogName + ": " + error.what());
        heldId_ = 0;
        return false;
    }
    if (heldId_ == 0) return false;
    heldIsNew_ = true;
    heldEntry_ = &entry;
    lastTest_ = {};
    // The twin is a second object that testAt may swap in when it fits a wall better. An id of 0
    // means there is none.
    twinId_ = placement::makeTwin(vm_, heldId_);
    log("holding " + entry.catalogName + " (" + formatBuyMoney(entry.price) + ")");
    return true;
}

bool BuyMode::pickUp(int16_t id) {
    if (!pickable(id)) return false;
    dropHeld();
    const int16_t lead = leadOf(id);
    // Recorded before the pickup tree runs, because dropHeld, undo and the sale all return to this
    // placement.
    origin_ = placementOf(lead);
    const vm::Object* leadObject = vm_.objectById(lead);
    if (!leadObject) return false;
    // Only an object of a single part runs its pickup tree. An error there is reported once and
    // does not stop the pickup.
    if (placement::groupParts(vm_, lead).size() == 1) {
        try {
            vm_.runFunctionNow(lead, 12, 1000);
        } catch (const std::exception& error) {
            reportOnce("Buy mode: the pickup tree", leadObject->name(), error.what());
        }
    }
    heldId_ = lead;
    heldIsNew_ = false;
    heldEntry_ = nullptr;
    facing_ = origin_.facing;
    hoverPickable_ = false;
    lastTest_ = {};
    if (!origin_.parts.empty()) {
        const vm::PartPlacement& first = origin_.parts.front();
        // Tests the old position right away, so the footprint appears before the pointer moves. If
        // the object had no valid place to begin with, the parts are cleared and no outline is
        // shown.
        lastTest_ = placement::testPlacement(vm_, lead, {first.x, first.y, first.level}, facing_, true, std::nullopt);
        if (!origin_.ok) lastTest_.parts.clear();
    }
    playSound("ui_object_pickup");
    std::string text = "picked up object " + std::to_string(lead) + " (" + leadObject->name() + ", worth " +
                       formatBuyMoney(placement::refundValue(vm_, lead)) + ")";
    if (!lastTest_.parts.empty())
        text += "; outline on (" + std::to_string(lastTest_.parts.front().x) + ", " +
                std::to_string(lastTest_.parts.front().y) + ")";
    log(text);
    return true;
}

// Tests the held object on a tile and shows the result. With snap on, an object that needs a wall
// may be turned, or exchanged for its twin, to suit the walls there. Callers that must keep the
// user's facing pass false.
void BuyMode::testAt(int x, int y, int facing, bool snap) {
    facing_ = facing;
    if (heldId_ == 0) return;
    if (snap && placement::groupNeedsWall(vm_, heldId_)) {
        const auto [id, best] = placement::bestFacingOfPair(vm_, heldId_, twinId_, {x, y, level_}, facing);
        if (id != heldId_ && id != 0) {
            // The object that loses its place to the twin is moved off the lot part by part before
            // the swap, so the two never stand there together.
            for (const int16_t part : placement::groupParts(vm_, heldId_)) {
                view_.forget(part);
                if (vm::Object* object = vm_.objectById(part)) {
                    object->x = object->y = -1.0f;
                    object->level = 0;
                    object->altitude = -1000.0f;
                    object->position5 = 0;
                }
            }
            std::swap(heldId_, twinId_);
        }
        facing_ = best;
    }
    lastTest_ = placement::testPlacement(vm_, heldId_, {x, y, level_}, facing_, true, std::nullopt);
    previewMove(lastTest_);
    markDirty();
}

// Writes the tested position straight into the objects, also when the test failed, so the held
// object follows the pointer over forbidden tiles too.
void BuyMode::previewMove(const vm::PlacementResult& result) {
    for (const vm::PartPlacement& part : result.parts) {
        vm::Object* object = vm_.objectById(part.id);
        if (!object) continue;
        object->data[vm::data::Facing] = static_cast<int16_t>(result.facing);
        // Objects are positioned by the tile's centre: tile 3 becomes 3.5.
        object->x = static_cast<float>(part.x) + 0.5f;
        object->y = static_cast<float>(part.y) + 0.5f;
        object->level = part.level;
        object->altitude = -1000.0f;
        object->position5 = 0;
        const vm::Object* container = result.ok && result.container != 0 ? vm_.objectById(result.container) : nullptr;
        // In a valid slot the object takes over the position of its container. Otherwise the link
        // is cleared, so that no container from an earlier preview remains.
        if (container) {
            object->data[vm::data::Container] = result.container;
            object->data[vm::data::ContainerSlot] = static_cast<int16_t>(result.slot);
            vm_.containedObjects.insert(part.id);
            object->x = container->x;
            object->y = container->y;
            object->level = container->level;
            object->altitude = container->altitude;
            object->position5 = container->position5;
        } else {
            object->data[vm::data::Container] = 0;
            object->data[vm::data::ContainerSlot] = -1;
        }
    }
}

// Marks each tested tile with the good or the bad model. Instances are kept and reused; those not
// needed this time are moved far below the lot.
void BuyMode::updateFootprint() {
    size_t used = 0;
    if (active_ && heldId_ != 0 && goodModel_ >= 0 && renderer_) {
        for (const vm::PartPlacement& part : lastTest_.parts) {
            const int model = lastTest_.ok ? goodModel_ : badModel_;
            const float x = static_cast<float>(part.x), y = static_cast<float>(part.y);
            // Slightly above the floor, so that the marker does not flicker against the surface it
            // lies on.
            const float height = simulation_.floorHeight(part.level, x + 0.5f, y + 0.5f) + 0.02f;
            simd_float4x4 at;
            if (fromIcons_) {
                // A quaternion takes half the turning angle: a quarter turn about z is (0, 0, sin
                // 45, cos 45). Icons are set on the tile's centre, while the plain squares start
                // at its corner and are not turned.
                const float angle = directionAngle(lastTest_.facing) * 0.5f;
                at = placementMatrix({0, 0, std::sin(angle), std::cos(angle)}, {x + 0.5f, y + 0.5f, height});
            } else {
                at = placementMatrix({0, 0, 0, 1}, {x, y, height});
            }
            if (used < markerInstances_.size()) {
                renderer_->setInstanceModel(markerInstances_[used], model);
                renderer_->setInstanceTransform(markerInstances_[used], at);
            } else {
                markerInstances_.push_back(renderer_->addInstance(model, at));
            }
            ++used;
        }
    }
    if (!renderer_) return;
    for (size_t i = used; i < markerInstances_.size(); ++i)
        renderer_->setInstanceTransform(markerInstances_[i], placementMatrix({0, 0, 0, 1}, {0, 0, -1000}));
}

// Follows the ray downwards in steps of 0.05 until it is no longer above the floor, then narrows
// the last step. Rays that are level or rising, and eyes not above the floor, give no hit.
std::optional<simd_float3> BuyMode::floorHit(simd_float3 o, simd_float3 d) const {
    if (!vm_.lot || d.z > -0.0001f) return std::nullopt;
    if (!(o.z > simulation_.floorHeight(level_, o.x, o.y))) return std::nullopt;
    // The march ends where the ray would be 20 below height zero.
    float tmax = (o.z + 20) / -d.z;
    // A nearly level ray would march for ever: no hit lies further than the lot's diagonal
    // and 20 tiles more, beyond which every test fails anyway.
    const float diagonal = std::hypot(static_cast<float>(vm_.lot->width), static_cast<float>(vm_.lot->height)) + 20;
    const float flat = std::hypot(d.x, d.y);
    const float reach = std::hypot(o.x, o.y) + diagonal;
    if (flat > 0) tmax = std::min(tmax, reach / flat);
    // No step above the level's highest corner can meet its floor: the march starts there.
    int64_t step = 1;
    const float highest = highestFloor();
    // From a height of 30 over a highest corner at 10, with d.z at -0.5, the first 40 units of the
    // ray cannot hit anything, so the march begins near step 800.
    if (o.z > highest) step = std::max<int64_t>(1, static_cast<int64_t>(std::floor((o.z - highest) / -d.z / 0.05f)));
    std::optional<simd_float3> hit;
    // Each t is computed from the step number rather than added up, so rounding errors do not pile
    // up along a long ray.
    for (float t = 0.05f * static_cast<float>(step); t < tmax; t = 0.05f * static_cast<float>(++step)) {
        if (o.z + d.z * t > simulation_.floorHeight(level_, o.x + d.x * t, o.y + d.y * t)) continue;
        float above = t - 0.05f, below = t;
        // Twelve halvings reduce the 0.05 step to about 0.00001. The answer is the lower end, so
        // it is never above the floor.
        for (int i = 0; i < 12; ++i) {
            const float mid = (above + below) / 2;
            if (o.z + d.z * mid > simulation_.floorHeight(level_, o.x + d.x * mid, o.y + d.y * mid))
                above = mid;
            else
                below = mid;
        }
        hit = simd_float3{o.x + d.x * below, o.y + d.y * below, o.z + d.z * below};
        break;
    }
    if (debugBuy() && hit)
        std::fprintf(stderr, "buy: ray eye (%.2f %.2f %.2f) dir (%.3f %.3f %.3f) -> (%.2f %.2f %.2f) level %d\n", o.x, o.y,
                     o.z, d.x, d.y, d.z, hit->x, hit->y, hit->z, level_);
    return hit;
}

// Scans all corners of the level once and remembers the result until the mode is entered again, as
// floorHit needs it for every pointer ray.
float BuyMode::highestFloor() const {
    if (const auto cached = highestFloor_.find(level_); cached != highestFloor_.end()) return cached->second;
    float highest = -INFINITY;
    if (const Lot* lot = vm_.lot) {
        const int32_t top = lot->firstLevel + std::max(lot->levelCount, 1) - 1;
        // level_ counts from 1 and the lot from 0. With firstLevel -1 and three levels, the index
        // is kept between -1 and 1.
        const int32_t index = std::clamp(level_ - 1, lot->firstLevel, top);
        for (int32_t x = 0; x <= static_cast<int32_t>(lot->width); ++x)
            for (int32_t y = 0; y <= static_cast<int32_t>(lot->height); ++y) highest = std::max(highest, lot->elevation(index, x, y));
    }
    highestFloor_[level_] = highest;
    return highest;
}

std::optional<vm::TilePos> BuyMode::groundTile(simd_float3 origin, simd_float3 direction) const {
    const std::optional<simd_float3> hit = floorHit(origin, direction);
    if (!hit) return std::nullopt;
    // Rounds down rather than towards zero, so a hit at -0.3 belongs to tile -1 and not to tile 0.
    return vm::TilePos{static_cast<int32_t>(std::floor(hit->x)), static_cast<int32_t>(std::floor(hit->y)), level_};
}

int16_t BuyMode::pickObject(simd_float2 point, simd_float3 origin, simd_float3 direction,
                            const std::optional<vm::TilePos>& tile) const {
    if (pickHook) {
        const int16_t id = pickHook(point, origin, direction);
        if (pickable(id)) return id;
    }
    if (!tile) return 0;
    const std::vector<int16_t> onTile = vm_.objectsOnTile(*tile);
    // Without a usable answer from the hook, things standing in or on an object win over the
    // object itself, since it would otherwise always be picked in their place.
    for (const int16_t id : onTile) {
        for (const vm::Object* object : vm_.objectTable)
            if (object && object->id != id && object->data[vm::data::Container] == id && pickable(object->id))
                return object->id;
    }
    for (const int16_t id : onTile)
        if (pickable(id)) return id;
    return 0;
}

// Returns whether the press was used. With an empty hand the tool decides: pick up, copy or
// design. With an object in hand the press fixes its tile, and dragging then turns it until
// releaseOnLot places it.
bool BuyMode::pressOnLot(simd_float2 point, simd_float3 origin, simd_float3 direction,
                         std::optional<simd_float2> anchor) {
    if (!active_) return false;
    if (design_->isOpen()) {
        // A press on the lot ends any design preview, even if it hits nothing.
        design_->revertPreview();
        markDirty();
    }
    const std::optional<vm::TilePos> tile = groundTile(origin, direction);
    if (heldId_ == 0) {
        const int16_t id = pickObject(point, origin, direction, tile);
        if (id == 0) return false;
        switch (tool_) {
            case 0:
                if (!pickUp(id)) return false;
                pressPicked_ = true;
                moved_ = false;
                if (!lastTest_.parts.empty()) {
                    // Starts from the object's own tile, not the one under the pointer, so that
                    // dragOnLot can tell whether the object was carried elsewhere.
                    pressX_ = lastTest_.parts.front().x;
                    pressY_ = lastTest_.parts.front().y;
                    pressLevel_ = lastTest_.parts.front().level;
                } else if (tile) {
                    pressX_ = tile->x;
                    pressY_ = tile->y;
                    pressLevel_ = tile->level;
                }
                return true;
            case 1: return eyedropper(id);
            case 2: return design(id, anchor ? anchor : std::optional<simd_float2>(point));
            default: return false;
        }
    }
    if (!tile) return false;
    testAt(tile->x, tile->y, facing_, true);
    pressLevel_ = level_;
    pressHolding_ = true;
    pressX_ = tile->x;
    pressY_ = tile->y;
    return true;
}

// After a press that picked something up, the drag carries it from tile to tile. After a press
// with an object already in hand, it turns the object on its tile.
void BuyMode::dragOnLot(simd_float3 origin, simd_float3 direction) {
    if (!active_) return;
    if (pressPicked_ && heldId_ != 0 && !pressHolding_) {
        const std::optional<vm::TilePos> tile = groundTile(origin, direction);
        if (!tile) return;
        // Once set it stays set, so carrying an object away and back still counts as a move.
        moved_ |= tile->x != pressX_ || tile->y != pressY_;
        pressX_ = tile->x;
        pressY_ = tile->y;
        pressLevel_ = tile->level;
        testAt(tile->x, tile->y, facing_, true);
    } else if (pressHolding_ && heldId_ != 0) {
        if (const std::optional<simd_float3> hit = floorHit(origin, direction)) rotateTowards(*hit);
    }
}

void BuyMode::rotateTowards(simd_float3 point) {
    if (!pressHolding_ || heldId_ == 0) return;
    const float dx = point.x - (static_cast<float>(pressX_) + 0.5f), dy = point.y - (static_cast<float>(pressY_) + 0.5f);
    // Within half a tile of the centre the direction is too unsteady to use; 0.25 is that distance
    // squared.
    if (dx * dx + dy * dy < 0.25f) return;
    const float angle = headingOf(dx, dy);
    int best = 0;
    float nearest = 0;
    for (const int candidate : {0, 2, 4, 6}) {
        // The remainder brings the difference into half a turn either way, so headings of 350 and
        // 0 degrees are 10 apart and not 350.
        const float off = std::fabs(std::remainder(angle - directionAngle(candidate), 2 * std::numbers::pi_v<float>));
        if (candidate == 0 || off < nearest) {
            best = candidate;
            nearest = off;
        }
    }
    if (best == facing_) return;
    facing_ = best;
    rotated_ = true;
    playSound("ui_object_rotate");
    // No snapping here, as it could turn the object back towards the wall against the user's drag.
    testAt(pressX_, pressY_, facing_, false);
}

void BuyMode::rotateBy(int steps) {
    // The second modulo keeps the facing between 0 and 7 for negative steps: 0 turned by -2 gives
    // 6. The value is kept with an empty hand too and serves for the next new object.
    facing_ = ((facing_ + steps) % 8 + 8) % 8;
    if (heldId_ == 0) return;
    playSound("ui_object_rotate");
    if (!lastTest_.parts.empty()) testAt(lastTest_.parts.front().x, lastTest_.parts.front().y, facing_, false);
}

// Ends either gesture. An object just picked up stays in hand if it was not dragged to another
// tile, so a plain click picks it up and the next one places it.
bool BuyMode::releaseOnLot() {
    if (!active_) return false;
    if (pressPicked_) {
        pressPicked_ = false;
        if (!(heldId_ != 0 && pressHolding_)) {
            if (heldId_ != 0 && moved_) return placeHeld(pressX_, pressY_, facing_);
            if (!pressHolding_) return false;
        }
    }
    if (!pressHolding_) return false;
    pressHolding_ = false;
    if (heldId_ == 0) return false;
    return placeHeld(pressX_, pressY_, facing_);
}

// With an empty hand a click only presses; with an object in hand it presses and releases, which
// places the object.
bool BuyMode::clickOnLot(simd_float2 point, simd_float3 origin, simd_float3 direction) {
    if (heldId_ == 0) return pressOnLot(point, origin, direction);
    return pressOnLot(point, origin, direction) && releaseOnLot();
}

void BuyMode::hoverOnLot(simd_float3 origin, simd_float3 direction) {
    if (!active_) return;
    if (heldId_ == 0) {
        const std::optional<vm::TilePos> tile = groundTile(origin, direction);
        hoverPickable_ = pickObject({-1, -1}, origin, direction, tile) != 0;
        return;
    }
    // While the button is down the object is being turned, so hovering must not move it off its
    // tile.
    if (pressHolding_) return;
    if (const std::optional<vm::TilePos> tile = groundTile(origin, direction)) testAt(tile->x, tile->y, facing_, true);
}

// Tests again without snapping and then either buys a new object or finishes a move. On failure
// the object stays in hand, so the user can try another tile.
bool BuyMode::placeHeld(int x, int y, int facing) {
    if (heldId_ == 0) return false;
    testAt(x, y, facing, false);
    // A copy, because lastTest_ is cleared before the result has been used for the last time.
    const vm::PlacementResult r = lastTest_;
    if (!r.ok) {
        log("cannot place at (" + std::to_string(x) + ", " + std::to_string(y) + ", level " + std::to_string(level_) +
            "): " + errorText(r));
        playSound("ui_error");
        return false;
    }
    if (heldIsNew_) {
        const ObjectCatalogEntry* entry = heldEntry_;
        const int price = entry ? entry->price : 0;
        std::string reason;
        if (!placement::placeAndCharge(vm_, heldId_, r, price, &reason)) {
            log("not bought: " + reason);
            playSound("ui_error");
            return false;
        }
        // Once one of the pair has been bought the other has no further use and is removed.
        dropTwin();
        const int16_t id = heldId_;
        undo_.push_back({0, id, r, price, {}, {}});
        playSound(placeSound(id));
        log("bought " + (entry ? entry->catalogName : std::string("?")) + " as object " + std::to_string(id) + " at (" +
            std::to_string(x) + ", " + std::to_string(y) + ") facing " + std::to_string(r.facing) + " for " +
            formatBuyMoney(price) + "; funds " + formatBuyMoney(vm_.householdFunds()));
        heldId_ = 0;
        heldIsNew_ = false;
        heldEntry_ = nullptr;
        lastTest_ = {};
        clearRedo();
        const vm::Object* placed = vm_.objectById(id);
        // An object whose definition word 94 is set is followed by another of its kind on the same
        // tile, so several can be placed in a row. No money is taken for it until it is placed.
        if (entry && placed && placed->definition && placed->definitionWord(94) != 0 && holdNew(*entry))
            testAt(x, y, facing, false);
        markDirty();
        changed();
        return true;
    }
    const int16_t id = heldId_;
    placement::applyPlacement(vm_, id, r);
    placement::runPlacedFunctions(vm_, id);
    // Stores where the object came from; undo and redo then exchange this with its current place.
    undo_.push_back({2, id, origin_, 0, {}, {}});
    playSound(placeSound(id));
    clearRedo();
    heldId_ = 0;
    lastTest_ = {};
    log("moved object " + std::to_string(id));
    changed();
    return true;
}

// A new object was never paid for and is simply dropped. One bought in this session returns its
// full price, and any other is sold at its refund value.
bool BuyMode::sellHeld() {
    if (heldId_ == 0) return false;
    if (heldIsNew_) {
        dropHeld();
        return true;
    }
    const int16_t id = heldId_;
    const auto bought = std::find_if(undo_.begin(), undo_.end(), [id](const BuyUndoEntry& e) { return e.kind == 0 && e.objectId == id; });
    pressHolding_ = rotated_ = pressPicked_ = moved_ = false;
    if (bought != undo_.end()) {
        vm_.adjustFunds(bought->price);
        // Removes all entries that name the object, since undoing a move or a design of something
        // that no longer exists cannot work.
        std::erase_if(undo_, [id](const BuyUndoEntry& e) { return e.objectId == id; });
        takeOut(id);
        heldId_ = 0;
        lastTest_ = {};
        playSound("ui_object_sell");
        log("returned object " + std::to_string(id) + " for its full price; funds " + formatBuyMoney(vm_.householdFunds()));
        changed();
        return true;
    }
    // Puts the object back first, so that it is sold from its old place and not from wherever the
    // preview left it.
    if (origin_.ok) placement::applyPlacement(vm_, id, origin_);
    const int32_t refund = placement::sellObject(vm_, id);
    playSound("ui_object_sell");
    // The price is negative for a sale, so undo can add it and redo subtract it like any other: a
    // refund of 80 is stored as -80.
    undo_.push_back({1, id, origin_, -refund, {}, {}});
    clearRedo();
    heldId_ = 0;
    lastTest_ = {};
    log("sold object " + std::to_string(id) + " for " + formatBuyMoney(refund) + "; funds " +
        formatBuyMoney(vm_.householdFunds()));
    changed();
    return true;
}

bool BuyMode::eyedropper(int16_t id) {
    if (!pickable(id)) return false;
    const vm::Object* object = vm_.objectById(leadOf(id));
    if (!object) object = vm_.objectById(id);
    const ObjectCatalogEntry* entry = catalogEntryOf(*object);
    if (!entry) {
        log(object->name() + " is not in the catalog");
        playSound("ui_error");
        return false;
    }
    const bool held = holdNew(*entry);
    // Back to the hand tool, so the next press places the copy.
    if (held) tool_ = 0;
    return held;
}

bool BuyMode::design(int16_t id, std::optional<simd_float2> anchor) {
    if (!pickable(id)) return false;
    const vm::Object* lead = vm_.objectById(leadOf(id));
    if (!lead) lead = vm_.objectById(id);
    const ObjectCatalogEntry* entry = catalogEntryOf(*lead);
    const std::string title = entry ? entry->catalogName : vm_.objectById(id)->name();
    markDirty();
    // The panel opens at the given point, else at the last known pointer position, else in the
    // middle of the screen.
    simd_float2 at{static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2};
    if (anchor)
        at = *anchor;
    else if (hasPointer_)
        at = pointer_;
    return design_->beginDesign(id, at, title);
}

void BuyMode::recordDesignChange(const DesignTool::Change& change) {
    undo_.push_back({3, change.objectId, {}, change.cost, change.previous, change.next});
    clearRedo();
    markDirty();
}

// Takes back the last entry and moves it to the redo list. The hand is emptied first, so the
// object is at the place the history expects.
bool BuyMode::undo() {
    dropHeld();
    if (undo_.empty()) return false;
    BuyUndoEntry e = std::move(undo_.back());
    undo_.pop_back();
    const auto id = static_cast<int16_t>(e.objectId);
    switch (e.kind) {
        case 0:
            // Read again before the object leaves the lot, so that redo returns it to where it
            // stands now.
            e.where = placementOf(id);
            placement::moveOffLot(vm_, id);
            vm_.adjustFunds(e.price);
            break;
        case 1:
            placement::applyPlacement(vm_, id, e.where);
            vm_.adjustFunds(e.price);
            break;
        case 2: {
            vm::PlacementResult current = placementOf(id);
            placement::applyPlacement(vm_, id, e.where);
            // The entry now holds the place the object was moved from, so the same exchange works
            // for redo.
            e.where = std::move(current);
            break;
        }
        case 3:
            setObjectMaterialOverrides(vm_, view_, id, e.previous);
            vm_.adjustFunds(e.price);
            break;
        default: break;
    }
    redo_.push_back(std::move(e));
    playSound("ui_undo");
    log("undone; funds " + formatBuyMoney(vm_.householdFunds()));
    changed();
    return true;
}

// Mirrors undo with the opposite sign on every price. It does not go through clearRedo, so the
// remaining entries can still be redone.
bool BuyMode::redo() {
    dropHeld();
    if (redo_.empty()) return false;
    BuyUndoEntry e = std::move(redo_.back());
    redo_.pop_back();
    const auto id = static_cast<int16_t>(e.objectId);
    switch (e.kind) {
        case 0:
            placement::applyPlacement(vm_, id, e.where);
            vm_.adjustFunds(-e.price);
            break;
        case 1:
            e.where = placementOf(id);
            placement::moveOffLot(vm_, id);
            vm_.adjustFunds(-e.price);
            break;
        case 2: {
            vm::PlacementResult current = placementOf(id);
            placement::applyPlacement(vm_, id, e.where);
            e.where = std::move(current);
            break;
        }
        case 3:
            setObjectMaterialOverrides(vm_, view_, id, e.next);
            vm_.adjustFunds(-e.price);
            break;
        default: break;
    }
    undo_.push_back(std::move(e));
    playSound("ui_redo");
    log("redone; funds " + formatBuyMoney(vm_.householdFunds()));
    changed();
    return true;
}

bool BuyMode::changeLevel(int delta) {
    if (!active_ || !vm_.lot) return false;
    const int first = vm_.lot->firstLevel + 1;
    const int top = first + std::max(vm_.lot->levelCount, 1) - 1;
    // Levels under the ground cannot be chosen: with firstLevel -1 and four levels the range is 1
    // to 3. If the lot has nothing above ground, its top level is used.
    const int low = std::min(std::max(first, 1), top);
    const int next = std::clamp(level_ + delta, low, top);
    if (next == level_) return false;
    level_ = next;
    log("level " + std::to_string(next));
    // Tests the held object again on the same tile, since the new level may allow or forbid it.
    if (heldId_ != 0 && !lastTest_.parts.empty()) testAt(lastTest_.parts.front().x, lastTest_.parts.front().y, facing_, false);
    return true;
}

// Changing the tool gives up what is held and any design preview, so no tool starts with the
// leftovers of another.
void BuyMode::selectTool(int tool) {
    dropHeld();
    design_->revertPreview();
    tool_ = tool;
    markDirty();
}

}  // namespace qvt
