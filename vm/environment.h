// Environment scores: how pleasant a person's surroundings are, from the per-room base of
// the lot's walls and floors, the objects in each room or outdoor cell and the light; and
// the room table that operand scope 23 and Message read.
#pragma once

#include <array>
#include <cstdint>

#include "vm/context.h"

namespace qvt::vm {

// A room id + 65536, or for outdoors (room 0) the 5 by 5 tile cell x + 256 y; -1 none.
int32_t environmentKey(int room, float x, float y);

// The wall and floor sums of one key, built when a lot loads.
struct RoomBaseScore {
    float wallValue = 0, wallPenalty = 0, wallSides = 0;
    float floorValue = 0, floorPenalty = 0, floorTiles = 0;
};

struct EnvironmentCell {
    int32_t kind22 = 0;
    int32_t kind23 = 0;
    float wallValue = 0, wallPenalty = 0, wallSides = 0, wallsPart = 0;
    float floorValue = 0, floorPenalty = 0, floorTiles = 0, floorsPart = 0;
    float objectValue = 0, objectPenalty = 0, objects = 0, objectsPart = 0;
};

// The parts clamped to -100 .. 100, less the penalties.
float cellScore(const EnvironmentCell& cell);

// One room's eight values and the mask of those known; value 1 is the outside flag.
struct RoomRecord {
    std::array<uint16_t, 8> values{};
    uint8_t known = 0;
};

// Opcode 22.
Exit turnBodyTowards(Context& context);

}  // namespace qvt::vm
