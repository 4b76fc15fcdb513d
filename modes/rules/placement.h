// Object groups on a lot and their moves: which objects form a group, a container's slots,
// whether an object may go into a slot and putting it there, carrying out a passed placement
// test (modes/rules/placement_rules.h), with or without a charge, and the object functions that
// the game's trees expect around such moves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// Moves every part to its position (or into the result's slot) with the result's facing;
// the portals are rebuilt, the planner dropped when a part blocks it, the parts' wall
// adjacency updated, their OBJf function 9 run and each refreshed with its contents. The
// result must come from a passed test.
void applyPlacement(vm::VM& vm, int16_t id, const vm::PlacementResult& result);
// applyPlacement when the result passed and the household can pay the cost; then the parts'
// purchase functions run, the cost is taken, each part starts its main thread and the lot
// is valued again. False, with the reason ("does not fit" for a refusal without one, "not
// enough funds"), moving nothing and taking nothing, otherwise.
bool placeAndCharge(vm::VM& vm, int16_t id, const vm::PlacementResult& result, int32_t cost,
                    std::string* reason = nullptr);
// Where the group stands now: ok while the object is on the lot (a parked group still lists
// its parts); a missing object gives a refusal at level 1 with no parts.
vm::PlacementResult currentPlacement(const vm::VM& vm, int16_t id);

// OBJf function n of the object run at once on a fresh thread (1000 rounds): no arguments;
// 35 with two and the object as its stack object; 47 with one. A missing function does
// nothing and a VMError is swallowed.
void runFunction(vm::VM& vm, int16_t id, int function);
void runFunction35(vm::VM& vm, int16_t id, int16_t a, int16_t b);
void runFunction47(vm::VM& vm, int16_t id, int16_t a);
// OBJf function 11 of every part whose object data 40 has 0x200: the step of a paid
// placement.
void runPlacedFunctions(vm::VM& vm, int16_t id);

}  // namespace qvt::placement
