// The routing primitives (opcodes 16, 27, 45, 113) and the slot and placement helpers they
// share.
#pragma once

#include <cstdint>
#include <vector>

#include "res/slot_table.h"
#include "vm/context.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {

class Object;
class VM;

// The routing entries (type 3) of a slot table, in file order.
std::vector<SlotEntry> routingSlotsOf(const SlotTable& table);
// The index-th routing slot of the global slot table or of the target's; the target's own
// slot for index 0 when it has one. VMError "Invalid routing slot specified (...)".
SlotEntry routingSlotEntry(VM& vm, Object& target, bool global, int index);
// The direction nearest to dir that the mask leaves open (bit d set excludes d); 255 and
// a mask that excludes all give dir itself.
int nearestAllowedDirection(uint8_t mask, int dir);
// Puts the object's whole multi-tile group down with the object on the tile, or nothing
// when a member's tile cannot take it.
bool placeObjectOnTile(VM& vm, Object& object, TilePos tile, int facing);

Exit findLocationFor(Context& c);
Exit goToRelativePosition(Context& c);
Exit goToRoutingSlot(Context& c);
Exit snapInto(Context& c);

// Registers 16, 27, 45 and 113.
void installRoutingPrimitives(VM& vm);

}  // namespace qvt::vm
