// StairPlan: the geometry of one straight flight down from a top tile, as
// LotBuilder::planStairs decides it: a step is a quarter tile long and 0.1875 high, so four
// steps fill a tile and sixteen climb a storey. Levels are walk-map levels (1 the ground);
// the ground points are corners of house level 0.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "vm/records/walk_map.h"

namespace qvt {

inline constexpr float kStairStepLength = 0.25f;
inline constexpr float kStairStepRise = 0.1875f;

struct StairPlan {
    int steps = 0;
    int topLevel = 0;
    int bottomLevel = 0;
    vm::TilePos top;
    int direction = 0;     // of descent: 0, 2, 4 or 6
    float topHeight = 0;   // the floor at the top tile's edge on the side of descent
    float dirX = 0, dirY = 0;
    float topEdgeX = 0, topEdgeY = 0;
    std::map<std::pair<int32_t, int32_t>, float> groundPoints;  // corners to move, new heights

    // The far end of step i (0 the top step).
    std::pair<float, float> stepPoint(int i) const;
    // The tile under the middle of step i.
    vm::TilePos stepTile(int i, int32_t level) const;
    float stepHeight(int i) const;
};

}  // namespace qvt
