/*
 * Finds the parts of a multi-tile object, tells whether an object fits a container slot, and moves
 * a whole group to a place tested beforehand. placeAndCharge is the paid path: it refuses first,
 * then has applyPlacement move the parts, runs the placed functions, takes the money and starts
 * the main threads. applyPlacement does no checking of its own, so it relies on being handed a
 * passed result. Object functions go through runAtOnce, which keeps a script error from stopping
 * the move halfway. currentPlacement goes the other way and describes where a group stands in the
 * same result type.
 */
#include "modes/rules/placement.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "modes/rules/lot_value.h"
#include "modes/rules/wall_adjacency.h"
#include "vm/code_library.h"
#include "vm/primitives/snap.h"
#include "vm/vm.h"

namespace qvt::placement {

// The C++ remainder keeps the sign of the dividend, so -1 % 8 is -1; adding 8 before the second
// remainder gives 7.
int normalizeFacing(int facing) { return ((facing % 8) + 8) % 8; }

std::pair<int, int> rotateOffset(uint16_t subIndex, int facing) {
    // 0xFFFF would decode to (-1, -1), so it is caught first and counts as no offset.
    if (subIndex == 0xFFFF) return {0, 0};
    int x = static_cast<int8_t>(subIndex & 0xFF);
    int y = static_cast<int8_t>(subIndex >> 8);
    // The new y is worked out from the old x before x takes the old y. Sub-index 0x0201 is (1, 2);
    // facing 2 makes one turn, to (2, -1). An odd facing rounds down, so 3 turns as 2 does.
    for (int turn = 0; turn < normalizeFacing(facing) / 2; ++turn) x = std::exchange(y, -x);
    return {x, y};
}

std::vector<int16_t> groupParts(const vm::VM& vm, int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object) return {};
    // A zero lead word makes the object its own lead, so a stand-alone object yields a group of
    // one.
    const int16_t lead = object->data[vm::data::MultiTileLead] != 0 ? object->data[vm::data::MultiTileLead] : id;
    std::vector<int16_t> parts;
    for (const vm::Object* other : vm.objectTable) {
        if (other && (other->id == lead || other->data[vm::data::MultiTileLead] == lead)) parts.push_back(other->id);
    }
    if (std::find(parts.begin(), parts.end(), id) == parts.end()) parts.push_back(id);
    return parts;
}

std::vector<SlotEntry> containerSlots(vm::VM& vm, const vm::Object& object) {
    if (!object.definition) return {};
    const SlotTable* table = vm.library.slot(object.group, object.definitionWord(18));
    std::vector<SlotEntry> slots;
    if (!table) return slots;
    // Slot numbers count positions in this filtered list, not in the resource: with entry types 0,
    // 3, 0, slot 1 is the third entry.
    for (const SlotEntry& entry : table->entries) {
        if (entry.type == 0) slots.push_back(entry);
    }
    return slots;
}

int checkSlot(vm::VM& vm, const vm::Object& object, const vm::Object& container, int slot) {
    using namespace vm::data;
    if (object.data[MultiTileLead] != 0 && object.data[MultiTileLead] != object.id) return 17;
    const std::vector<SlotEntry> slots = containerSlots(vm, container);
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return 14;
    const int16_t held = vm.objectInContainerSlot(container.id, static_cast<int16_t>(slot));
    // The object may itself be the holder, so testing it against the slot it already sits in
    // succeeds.
    if (held != 0 && held != object.id) return 12;
    if (container.data[28] < object.data[27]) return 15;
    // Into itself, or into something it holds.
    for (const vm::Object* at = &container; at;) {
        if (at->id == object.id) return 12;
        const int16_t next = at->data[Container];
        if (next == 0 || next == at->id) break;
        at = vm.objectById(next);
    }
    const int32_t height = slots[static_cast<size_t>(slot)].height;
    // Height 13 is accepted whatever the object's mask says; the other heights need bit height -
    // 1, so height 3 tests 0x4.
    if (height == 13) return 0;
    if (height < 1 || height > 16 || !(static_cast<uint16_t>(object.data[4]) >> (height - 1) & 1)) return 37;
    return 0;
}

int putInSlot(vm::VM& vm, vm::Object& object, const vm::Object& container, int slot) {
    vm::placeInContainer(vm, object, container, slot);
    return object.data[vm::data::Facing];
}

void applyPlacement(vm::VM& vm, int16_t /*id*/, const vm::PlacementResult& result) {
    using namespace vm::data;
    std::vector<int16_t> placed;
    for (const vm::PartPlacement& part : result.parts) {
        vm::Object* object = vm.objectById(part.id);
        if (!object) continue;
        placed.push_back(part.id);
        object->data[Facing] = static_cast<int16_t>(result.facing);
        // Without an explicit position a part goes to the centre of its tile: tile (12, 7) gives
        // (12.5, 7.5).
        const vm::ObjectPosition position =
            part.hasExplicitPosition ? part.explicitPosition
                                     : vm::ObjectPosition{static_cast<float>(part.x) + 0.5f,
                                                          static_cast<float>(part.y) + 0.5f, part.level, -1000.0f, 0};
        object->x = position.x;
        object->y = position.y;
        object->level = position.level;
        object->altitude = position.altitude;
        object->position5 = position.fifth;
        if (result.container != 0) {
            object->data[Container] = result.container;
            object->data[ContainerSlot] = static_cast<int16_t>(result.slot);
            vm.containedObjects.insert(part.id);
            // The container's place replaces the tile position written above; if the id finds no
            // object, the part keeps that tile position.
            if (const vm::Object* container = vm.objectById(result.container)) {
                object->x = container->x;
                object->y = container->y;
                object->level = container->level;
                object->altitude = container->altitude;
                object->position5 = container->position5;
                object->data[RoomNumber] = container->data[RoomNumber];
            }
        } else {
            object->data[Container] = 0;
            object->data[ContainerSlot] = -1;
            vm.containedObjects.erase(part.id);
            if (vm.walkMap) {
                const vm::TilePos tile = vm::tileAt(object->x, object->y, object->level);
                object->data[RoomNumber] = static_cast<int16_t>(vm.walkMap->roomAt(tile));
            }
        }
    }
    vm.rebuildObjectPortals();
    const bool blocksPlanner = std::any_of(placed.begin(), placed.end(), [&](int16_t part) {
        const vm::Object* object = vm.objectById(part);
        return object && object->plannerBlocking();
    });
    if (blocksPlanner) vm.routing.planner.reset();
    // Each step finishes for the whole group before the next starts, so function 9 of one part
    // finds the others already moved and their wall adjacency updated. Scripts may change the
    // object table, hence the list of ids instead of pointers and the new lookup before
    // refreshing.
    for (int16_t part : placed) updateWallAdjacency(vm, part, false);
    for (int16_t part : placed) runFunction(vm, part, 9);
    for (int16_t part : placed) {
        if (vm.objectById(part)) vm.refreshWithContents(part);
    }
}

bool placeAndCharge(vm::VM& vm, int16_t id, const vm::PlacementResult& result, int32_t cost, std::string* reason) {
    const auto refuse = [&](std::string text) {
        if (reason) *reason = std::move(text);
        return false;
    };
    if (!result.ok) return refuse(result.reason.empty() ? "does not fit" : result.reason);
    if (!vm.canAfford(cost)) return refuse("not enough funds");
    applyPlacement(vm, id, result);
    runPlacedFunctions(vm, id);
    vm.adjustFunds(-cost);
    for (const vm::PartPlacement& part : result.parts) {
        if (vm.objectById(part.id)) vm.startMainThread(part.id);
    }
    lotObjectValues(vm);
    return true;
}

vm::PlacementResult currentPlacement(const vm::VM& vm, int16_t id) {
    vm::PlacementResult result;
    result.level = 1;
    const vm::Object* object = vm.objectById(id);
    if (!object) return result;
    result.ok = object->x >= 0 && object->y >= 0;
    result.level = object->level;
    result.facing = object->data[vm::data::Facing];
    result.container = object->data[vm::data::Container];
    result.slot = result.container != 0 ? object->data[vm::data::ContainerSlot] : -1;
    for (int16_t partId : groupParts(vm, id)) {
        const vm::Object* part = vm.objectById(partId);
        if (!part) continue;
        const vm::TilePos tile = vm::tileAt(part->x, part->y, part->level);
        // The parts carry no explicit position, so applying this result would centre each part on
        // its tile.
        result.parts.push_back({partId, tile.x, tile.y, part->level, {}, false});
    }
    return result;
}

namespace {

void runAtOnce(vm::VM& vm, int16_t id, int function, std::span<const int16_t> args, int16_t stackObject) {
    try {
        if (vm.objectById(id)) vm.runFunctionNow(id, function, 1000, args, stackObject);
    } catch (const vm::VMError&) {
        // What the function wanted to do is its own affair; the move stands.
    }
}

}  // namespace

void runFunction(vm::VM& vm, int16_t id, int function) { runAtOnce(vm, id, function, {}, 0); }

void runFunction35(vm::VM& vm, int16_t id, int16_t a, int16_t b) {
    const int16_t args[] = {a, b};
    runAtOnce(vm, id, 35, args, id);
}

void runFunction47(vm::VM& vm, int16_t id, int16_t a) {
    const int16_t args[] = {a};
    runAtOnce(vm, id, 47, args, 0);
}

void runPlacedFunctions(vm::VM& vm, int16_t id) {
    // The list of ids is fixed before the first function runs, and each part is looked up again
    // because an earlier function may have removed it.
    for (int16_t part : groupParts(vm, id)) {
        const vm::Object* object = vm.objectById(part);
        if (object && (object->data[40] & 0x200)) runFunction(vm, part, 11);
    }
}

}  // namespace qvt::placement
