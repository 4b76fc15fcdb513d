// Placement rules for object groups on a lot: which objects form a group, a container's
// slots, whether an object may go into a slot, putting it there, and moving a group to the
// positions a placement test chose. The test itself is a stand-in here: a group may stand
// wherever every part's tile lies in the walk map.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "res/slot_table.h"
#include "vm/records/placement_result.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {
class VM;
class Object;
}  // namespace qvt::vm

namespace qvt::placement {

// ((f mod 8) + 8) mod 8.
int normalizeFacing(int facing);
// The sub-index offset (low byte x, high byte y, both signed) turned by facing / 2 quarter
// turns, (x, y) -> (y, -x) each.
std::pair<int, int> rotateOffset(uint16_t subIndex, int facing);

// The lead (word 19, or the object itself) and every object whose word 19 is the lead, in
// table order; the asked id too when it is not among them; empty for no object.
std::vector<int16_t> groupParts(const vm::VM& vm, int16_t id);
// The type-0 entries of the object's SLOT resource (OBJD word 18), in resource order.
std::vector<SlotEntry> containerSlots(vm::VM& vm, const vm::Object& object);
// 0 when the object may go into the slot; else 17 not the group's lead, 14 no such slot, 12
// the slot is taken or the container holds the object, 15 too big, 37 the wrong height.
int checkSlot(vm::VM& vm, const vm::Object& object, const vm::Object& container, int slot);
// Puts the object into the slot, where it takes the container's position, room and facing;
// the facing.
int putInSlot(vm::VM& vm, vm::Object& object, const vm::Object& container, int slot);

// Stands in for the placement rules: every part at the tile plus its turned offset from the
// lead must lie in the walk map ("out of the lot", "level out of the lot").
vm::PlacementResult testPlacement(vm::VM& vm, int16_t id, vm::TilePos tile, int facing, bool allowSurface,
                                  const std::optional<vm::ObjectPosition>& precise);
// Moves every part to its position (or into the result's slot) with the result's facing,
// then runs each part's OBJf function 9 and refreshes it with its contents.
void applyPlacement(vm::VM& vm, int16_t id, const vm::PlacementResult& result);

// Runs OBJf function n of the object at once (1000 rounds); a missing function does
// nothing and a VMError is swallowed.
void runFunction(vm::VM& vm, int16_t id, int function);

}  // namespace qvt::placement
