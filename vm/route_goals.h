// Route goals: the candidate places for a person around a target for one routing slot,
// each checked by VM::evaluateGoal. Made by VM::routeGoals for the routing primitives,
// Find Location For and Snap.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt::vm {

struct RouteGoal {
    TilePos tile;
    float x = 0, y = 0;  // the exact point
    float score = 0;     // lower is better
    int facing = -1;     // negative: any
};

struct RouteGoals {
    int level = 0;
    std::vector<RouteGoal> goals;
    // Filled by routing: objects a goal stands for, and the value each gives the person.
    std::vector<int16_t> objectIds;
    std::vector<int16_t> objectValues;
    bool firstOnTargetTile = false;
    bool ignoreTarget = false;
    int failureCode = 0;  // when there is no goal; 0 lets the caller choose
};

// Slot flags read by the goals.
inline constexpr uint32_t kSlotGroupCentre = 0x10000;

}  // namespace qvt::vm
