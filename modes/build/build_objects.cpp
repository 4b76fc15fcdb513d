// The build objects build mode sells: the held object's preview and its diagonal twin,
// buying it with its record in the house model, the fireplace, and the design tool's click.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/build/build_mode.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_errors.h"
#include "modes/rules/placement_rules.h"
#include "res/string_table.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {

// While the twin is in hand its own entry answers, so the price charged and the name recorded
// belong to the object really held. Null when neither the twin nor a catalog object is held.
const ObjectCatalogEntry* BuildMode::heldCatalogEntry() const { return holdingTwin ? &twinEntry : selectedObject; }

// Tries the held object at a tile and moves its parts there without buying it. Both place methods
// call this first and then rely on heldId, facing and heldPlacement as it leaves them.
void BuildMode::movePreview(int32_t x, int32_t y, int f, bool tryTwin) {
    // Data 1 holds 0..7: a facing from a step's text is taken into that range first.
    facing = placement::normalizeFacing(f);
    if (heldId == 0) return;
    // Only a group that needs a wall looks for a better facing or its twin. The swap asks for the
    // twin's own nonzero id, so a result of 0 keeps the object in hand.
    if (tryTwin && placement::groupNeedsWall(vm, heldId)) {
        const auto [id, best] = placement::bestFacingOfPair(vm, heldId, twinId, {x, y, level}, facing);
        if (id != heldId && id != 0 && id == twinId) swapTwin();
        facing = best;
    }
    // Tested after the possible swap, so the result belongs to the object now in heldId.
    heldPlacement = placement::testPlacement(vm, heldId, {x, y, level}, facing, true, std::nullopt);
    // The storey check can overrule a placement that passed; its code then lets placeHeldObject
    // look up the game's message.
    if (const int code = builder->stairStoreyError(heldPlacement); code != 0) {
        heldPlacement.ok = false;
        heldPlacement.code = code;
        heldPlacement.reason = "the ceiling above is too high";
    }
    // Sounds only on the step from refused to allowed, so a drag across good tiles does not repeat
    // it.
    if (heldPlacement.ok && !lastPlacementOk && playSound) {
        const std::string plop = plopSoundFor(heldId);
        if (plop == "ui_build_door_plop") playSound("ui_build_door_green");
        else if (plop == "ui_build_stair_plop") playSound("ui_build_stair_green");
    }
    lastPlacementOk = heldPlacement.ok;
    // The parts follow the pointer even when the placement is refused. Each stands at its tile's
    // centre: tile 12 gives 12.5.
    for (const vm::PartPlacement& part : heldPlacement.parts) {
        vm::Object* object = vm.objectById(part.id);
        if (!object) continue;
        object->data[vm::data::Facing] = static_cast<int16_t>(facing);
        object->x = static_cast<float>(part.x) + 0.5f;
        object->y = static_cast<float>(part.y) + 0.5f;
        object->level = part.level;
        object->altitude = -1000.0f;
        object->position5 = 0;
    }
    panelChanged = true;
}

// Takes the held group off the lot and the view, then exchanges the two ids. The parts must be
// cleared before the exchange, because groupParts is asked for the outgoing heldId; movePreview
// positions the incoming group afterwards.
void BuildMode::swapTwin() {
    for (const int16_t part : placement::groupParts(vm, heldId)) {
        view.forget(part);
        if (vm::Object* object = vm.objectById(part)) {
            object->x = object->y = -1.0f;
            object->level = 0;
            object->altitude = -1000.0f;
            object->position5 = 0;
        }
    }
    std::swap(heldId, twinId);
    holdingTwin = !holdingTwin;
    if (const vm::Object* held = vm.objectById(heldId); held && held->definition)
        setStatus("holding " + held->name() + " (the " + (holdingTwin ? "twin" : "catalog object") + ")");
}

LotObject BuildMode::objectRecord(const vm::Object& object, const ObjectCatalogEntry& entry) const {
    LotObject record;
    // Going through 16 unsigned bits keeps a negative id from being sign-extended: -1 becomes
    // 65535, not 4294967295.
    record.instance = static_cast<uint32_t>(static_cast<uint16_t>(object.id));
    record.name = entry.name + "_objt";
    record.headerText = entry.modelName;
    if (record.headerText.size() >= 5 && record.headerText.ends_with("_cres"))
        record.headerText.resize(record.headerText.size() - 5);
    record.position = {object.x, object.y, simulation.floorHeight(object.level, object.x, object.y)};
    const int direction = placement::normalizeFacing(object.data[vm::data::Facing]);
    // A facing is an eighth of a turn, and the quaternion about z takes half the angle. Facing 2
    // gives 0 degrees and (0, 0, 0, 1); facing 0 gives 90 degrees, so z and w are both about
    // 0.707.
    const double a = (90.0 - 45.0 * direction) * std::numbers::pi / 180.0;
    record.rotation = {0, 0, static_cast<float>(std::sin(a / 2)), static_cast<float>(std::cos(a / 2))};
    return record;
}

// Buys the held object at the tile. A refusal returns before heldId is cleared, so the object
// stays in hand for another try.
bool BuildMode::placeHeldObject(int32_t x, int32_t y, int f, bool tryTwin) {
    if (heldId == 0 || !selectedObject) return false;
    movePreview(x, y, f, tryTwin);
    if (!heldPlacement.ok) {
        std::string message = heldPlacement.reason;
        // The status keeps the game's message and the reason in brackets; the panel's refusal box
        // relies on the "cannot: " prefix and cuts the text at the bracket.
        if (heldPlacement.code >= 2)
            if (const std::string text = gameMessage(heldPlacement.code); !text.empty())
                message = text + " (" + heldPlacement.reason + ")";
        setStatus("cannot: " + message);
        if (playSound) playSound("ui_error");
        return false;
    }
    const ObjectCatalogEntry entry = *heldCatalogEntry();
    std::string reason;
    if (!placement::placeAndCharge(vm, heldId, heldPlacement, entry.price, &reason)) {
        setStatus("not bought: " + reason);
        if (playSound) playSound("ui_error");
        return false;
    }
    const int16_t id = heldId;
    const std::string plop = plopSoundFor(id);
    if (playSound) playSound(plop);
    if (plop == "ui_build_stair_plop") {
        const BuildEditResult opening = builder->openFloorOverStairs(id);
        if (opening.count != 0) setStatus(opening.message);
    }
    // Runs before the object's entry is pushed, so whatever it adds to the history lies below the
    // purchase and is undone after it.
    syncHistory();
    BuildUndoEntry undoEntry;
    undoEntry.kind = BuildUndoEntry::PlacedObject;
    undoEntry.objectId = id;
    undoEntry.price = entry.price;
    // The object now belongs to the lot: it must no longer count as held when the catalog entry is
    // picked up again below.
    heldId = 0;
    if (const vm::Object* object = vm.objectById(id)) {
        LotObject record = objectRecord(*object, entry);
        // Records stay in increasing id: a bought object's goes in at its id.
        const auto at = std::upper_bound(lot.objects.begin(), lot.objects.end(), record.instance,
                                         [](uint32_t instance, const LotObject& o) { return instance < o.instance; });
        // With records 10, 20 and 40, object 30 goes in before 40.
        lot.objects.insert(at, record);
        undoEntry.record = std::move(record);
    }
    undoList.push_back(std::move(undoEntry));
    clearRedo();
    publishObjectChange();
    setStatus("bought " + entry.catalogName + " as object " + std::to_string(id) + " (" + entry.name + ") for " +
              fundsText(entry.price) + "; funds " + fundsText(vm.householdFunds()));
    // Takes up a fresh copy for the next purchase. It starts from the catalog object, even when
    // the twin was just bought.
    if (selectedObject) holdBuildObject(*selectedObject);
    return true;
}

bool BuildMode::placeHeldFireplace(int32_t x, int32_t y, int f) {
    if (heldId == 0 || !selectedFireplace) return false;
    movePreview(x, y, f, true);
    // Read after movePreview, which may have swapped the twin in; for the same reason the builder
    // gets the member facing, not the parameter.
    const int16_t id = heldId;
    const BuildEditResult result = builder->placeFireplace(*selectedFireplace, id, {x, y, level}, facing);
    if (result.ok) {
        if (playSound) playSound(plopSoundFor(id));
        heldId = 0;
        reportResult(result);
        publishObjectChange();
        holdFireplace(*selectedFireplace);
        return true;
    }
    if (playSound) playSound("ui_error");
    reportResult(result);
    // After a refusal the preview is laid again at the same tile with the facing already chosen,
    // without another search for the twin.
    movePreview(x, y, facing, false);
    return false;
}

bool BuildMode::applyDesign(int16_t id, simd_float2 click) {
    const vm::Object* object = vm.objectById(id);
    if (!object || object->isPerson() || !object->definition) return false;
    // A lead of 0 means the object stands for itself. The lead's entry supplies the name, while
    // the design tool still gets the part that was clicked.
    const int16_t leadId = object->data[vm::data::MultiTileLead] != 0 ? object->data[vm::data::MultiTileLead] : id;
    const ObjectCatalogEntry* entry = nullptr;
    if (const vm::Object* lead = vm.objectById(leadId)) entry = objects.byGuid(lead->guid());
    panelChanged = true;
    return designTool->beginDesign(id, click, entry ? entry->catalogName : object->name());
}

}  // namespace qvt
