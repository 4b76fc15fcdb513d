// A Tavi walking a route on an open routing lot, for the route-state tests, seeds, fuzz
// target and benchmark: its main thread's one frame owns the route, and it has walked a
// few ticks, so its locomotion step holds a curve and a phase.
#pragma once

#include <cstdint>

#include "tests/support/test_lot.h"

namespace qvt::test {

struct WalkingTavi {
    LotVm l;
    int16_t tavi = 0;
};

// A 10 by 10 lot; the Tavi starts at (1.5, 1.5) for (6.5, 1.5), (6.5, 5.5) and walks
// `ticks` ticks.
WalkingTavi walkingTavi(int ticks = 5);
// One tick of the Tavi's walk: the next locomotion step, applied.
void walkOneTick(WalkingTavi& w);

}  // namespace qvt::test
