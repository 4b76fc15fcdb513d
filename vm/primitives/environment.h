// Environment scores: how pleasant a person's surroundings are, from the per-room base of
// the lot's walls and floors, the objects in each room or outdoor cell and the light; and
// the room table that operand scope 23 and Message read.
#pragma once

#include <array>
#include <cstdint>

#include "vm/context.h"
#include "vm/records/room_tables.h"

namespace qvt::vm {

// A room id + 65536, or for outdoors (room 0) the 5 by 5 tile cell x + 256 y; -1 none.
int32_t environmentKey(int room, float x, float y);

// The parts clamped to -100 .. 100, less the penalties.
float cellScore(const EnvironmentCell& cell);

// Opcode 22.
Exit turnBodyTowards(Context& context);

// The room-change refresh (VM::refreshRoomChanges) and placing an object with its room
// (VM::placeObjectAt).
void refreshChangedRooms(VM& vm);
void placeObject(VM& vm, Object& object, float x, float y, int level);

}  // namespace qvt::vm
