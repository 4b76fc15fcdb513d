// The reach a person is in the middle of, as Reach/Put keeps it across ticks
// (vm/primitives/reach.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt::vm {

// The reach a person is in the middle of, known by the frame that runs it.
struct PendingReach {
    size_t frameCount = 0;
    const void* tree = nullptr;
    uint16_t instruction = 0;
    uint8_t mode = 0;  // 0 get, 1 put into a slot, 2 drop
    std::string animation;
    int32_t counter = 0;
    int32_t eventTick = 0;
    int32_t lengthTicks = 0;
    bool done = false;
    int16_t object = 0;  // in hand, or to pick up
    int16_t target = 0;
    int32_t slot = 0;  // the hand (get) or the target's slot (put)
    TilePos drop;
    uint16_t partNames = 0xFFFF;  // the text naming the model parts to record, 0xFFFF none
};

}  // namespace qvt::vm
