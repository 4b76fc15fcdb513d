// Build mode's undo history: architecture steps stand for the lot builder's own, placed
// objects and restylings are kept here.
#include <algorithm>

#include "lot/view/vm_object_view.h"
#include "modes/build/build_mode.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// A negative coordinate on either axis counts as away from the lot.
bool standsOffLot(const vm::Object& object) { return object.x < 0 || object.y < 0; }

}  // namespace

// Catches the list up with the builder. Each step gained since the last call gets one empty entry,
// as undo and redo leave the details to the builder: with mirroredSteps at 3 and 5 steps in the
// builder, two are added. A new step also clears redo; a lower count only lowers mirroredSteps.
void BuildMode::syncHistory() {
    const size_t n = builder->undoCount();
    for (size_t i = mirroredSteps; i < n; ++i) {
        undoList.push_back({});
        mirroredSteps = i + 1;
        clearRedo();
    }
    mirroredSteps = n;
}

// Earlier builder steps are listed first, so the list keeps the order in which things were done.
void BuildMode::recordDesignChange(const DesignTool::Change& change) {
    syncHistory();
    BuildUndoEntry entry;
    entry.kind = BuildUndoEntry::DesignChange;
    entry.objectId = change.objectId;
    entry.price = change.cost;
    entry.previousOverrides = change.previous;
    entry.newOverrides = change.next;
    undoList.push_back(std::move(entry));
    clearRedo();
    panelChanged = true;
}

// Anything held is deleted and pending builder steps are listed before the newest entry is taken.
// An undone entry moves to the redo list, carrying what redo needs.
bool BuildMode::undo() {
    endToolAction();
    designTool->revertPreview();
    syncHistory();
    bool ok = false;
    if (!undoList.empty()) {
        BuildUndoEntry entry = std::move(undoList.back());
        undoList.pop_back();
        const auto id = static_cast<int16_t>(entry.objectId);
        switch (entry.kind) {
            case BuildUndoEntry::Architecture:
                ok = builder->undo();
                // Without this, undoing from 3 steps to 2 and then making a new edit would bring
                // the count back to 3, and syncHistory would miss the edit.
                mirroredSteps = builder->undoCount();
                break;
            case BuildUndoEntry::PlacedObject:
                if (vm.objectById(id)) {
                    // The object is moved away but keeps its id, and its place is noted for redo.
                    // clearRedo deletes it once it can no longer be redone.
                    entry.where = placement::currentPlacement(vm, id);
                    placement::moveOffLot(vm, id);
                    vm.adjustFunds(entry.price);
                    // The record has to go before publishing, which hands this lot to the
                    // simulation.
                    if (entry.record)
                        std::erase_if(lot.objects, [&](const LotObject& o) { return o.instance == entry.record->instance; });
                    publishObjectChange();
                    ok = true;
                }
                break;
            case BuildUndoEntry::DesignChange:
                setObjectMaterialOverrides(vm, view, id, entry.previousOverrides);
                vm.adjustFunds(entry.price);
                ok = true;
                break;
        }
        if (ok) redoList.push_back(std::move(entry));
    }
    if (ok) publishLotChange();
    if (playSound) playSound(ok ? "ui_undo" : "ui_error");
    setStatus(ok ? "undone; funds " + fundsText(vm.householdFunds()) : "nothing to undo");
    return ok;
}

bool BuildMode::redo() {
    endToolAction();
    designTool->revertPreview();
    bool ok = false;
    if (!redoList.empty()) {
        BuildUndoEntry entry = std::move(redoList.back());
        redoList.pop_back();
        const auto id = static_cast<int16_t>(entry.objectId);
        switch (entry.kind) {
            case BuildUndoEntry::Architecture:
                ok = builder->redo();
                // If the count were left behind, syncHistory would take the redone step for a new
                // edit, list it twice and clear the remaining redo entries.
                mirroredSteps = builder->undoCount();
                break;
            case BuildUndoEntry::PlacedObject:
                if (vm.objectById(id)) {
                    placement::applyPlacement(vm, id, entry.where);
                    vm.adjustFunds(-entry.price);
                    if (entry.record) {
                        // Records stay in increasing id: this one goes back in at its id.
                        const auto at = std::upper_bound(
                            lot.objects.begin(), lot.objects.end(), entry.record->instance,
                            [](uint32_t instance, const LotObject& o) { return instance < o.instance; });
                        // With instances 3, 5 and 9 present, 7 goes in before 9.
                        lot.objects.insert(at, *entry.record);
                    }
                    publishObjectChange();
                    ok = true;
                }
                break;
            case BuildUndoEntry::DesignChange:
                setObjectMaterialOverrides(vm, view, id, entry.newOverrides);
                vm.adjustFunds(-entry.price);
                ok = true;
                break;
        }
        (ok ? undoList : redoList).push_back(std::move(entry));
    }
    if (ok) publishLotChange();
    if (playSound) playSound(ok ? "ui_redo" : "ui_error");
    setStatus(ok ? "redone; funds " + fundsText(vm.householdFunds()) : "nothing to redo");
    return ok;
}

void BuildMode::clearRedo() {
    builder->discardRedo();
    for (const BuildUndoEntry& entry : redoList) {
        if (entry.kind != BuildUndoEntry::PlacedObject) continue;
        const auto id = static_cast<int16_t>(entry.objectId);
        // Dropping the entry leaves nothing to bring an undone object back, so it is deleted here.
        // One that is standing on the lot is kept.
        if (const vm::Object* object = vm.objectById(id); object && standsOffLot(*object)) deleteGroupForGood(id);
    }
    redoList.clear();
}

// clearRedo runs instead of a plain clear because it also deletes the undone objects; those behind
// undo entries stay on the lot.
void BuildMode::flushHistory() {
    builder->clearHistory([this](int16_t id) { view.forget(id); });
    clearRedo();
    undoList.clear();
    mirroredSteps = 0;
}

}  // namespace qvt
