// The room tables of a lot's VM: the environment's wall and floor sums by key, built when
// a lot loads, and each room's values (operand scope 23). The scores are computed in
// vm/primitives/environment.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvt::vm {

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

// One room's eight values and the mask of those known; value 1 is the outside flag.
struct RoomRecord {
    std::array<uint16_t, 8> values{};
    uint8_t known = 0;
};

// The rooms of the lot: the room table from the house model's room array, and the
// environment's wall and floor sums by key, built when a lot loads.
struct RoomTables {
    std::map<int, RoomRecord> table;
    std::map<int32_t, RoomBaseScore> baseScores;
    bool environmentReady = false;
};

}  // namespace qvt::vm
