// Snap (opcode 46) moves the thread's object at once, without walking, into the stack
// object's slot 0, onto the tile in front of it or onto one of its routing slots, after
// testing that the place is in the walk map, in the same room, in a straight line, clear of
// walls and free. A failed test stores its number in the mover's object data 52. The
// helpers here are shared with Reach/Put and Create New Object Instance.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/context.h"

namespace qvt {
struct SlotTable;
}

namespace qvt::vm {

class VM;
class Object;
class WalkMap;

// The SLOT resource the object's definition names (word 18) in its group; null without a
// definition or a table.
const SlotTable* objectSlots(VM& vm, const Object& object);
// Puts the object into the container's slot: it takes the container's position, room and
// facing.
void placeInContainer(VM& vm, Object& object, const Object& container, int slot);
// placeInContainer, and the object's route is dropped. The new facing (0 when a route was
// dropped).
int putIntoContainer(VM& vm, Object& object, const Object& container, int slot);
// Appends to `ignored` the objects on the nine tiles around the point that block the route
// planner and may intersect the mover.
void collectSnapBlockers(VM& vm, float x, float y, int level, const Object& mover, std::vector<int16_t>& ignored);
// Whether the point is nearer than the margin to a wall on an edge of its tile, or to a
// diagonal wall across it.
bool nearWall(const WalkMap& map, float x, float y, int level, float margin);

Exit snap(Context& context);

}  // namespace qvt::vm
