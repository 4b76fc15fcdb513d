// A Tavi walking a route on an open routing lot, for the route-state tests, seeds, fuzz
// target and benchmark: its main thread's one frame owns the route, and it has walked a
// few ticks, so its locomotion step holds a curve and a phase. And the synthetic walk,
// start, stop, step and stair animations of a lot whose Tavis walk with clips.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/test_lot.h"

namespace qvt::test {

struct WalkingTavi {
    LotVm l;
    int16_t tavi = 0;
};

// A 10 by 10 lot; the Tavi starts at (1.5, 1.5) for (6.5, 1.5), (6.5, 5.5) and walks
// `ticks` ticks: with the animations of addWalkAnimations when `animated`, else at the
// default speed without clips.
WalkingTavi walkingTavi(int ticks = 5, bool animated = false);
// One tick of the Tavi's walk: the next locomotion step, applied.
void walkOneTick(WalkingTavi& w);

// A locomotion animation of `lengthMs` whose root moves `distance` from the origin at the
// angle `angle` (radians; 0 ahead, positive to the left) and turns from `startHeading` by
// `turn`, evenly; its header speed is the distance a second, its walk phase at the end
// `walkPhase`.
Animation locoAnimation(std::string name, float lengthMs, float distance, float angle = 0, float turn = 0,
                        float walkPhase = 0, float startHeading = 0);

struct WalkAnimationOptions {
    float walkSpeed = 2.0f;  // a second, over a cycle of cycleMs
    float cycleMs = 1000;
};

// Adult ("a-") locomotion animations and the global group's STR# 132 whose set 0 lists
// them: walk, short walk and run cycles ("walk-alt0", "walkShort-alt0", "run-alt0") with a
// pose overlay ("walk-alt0-armsBlend"); "turnAndGo", "turnAndStop", their Short forms,
// "turnInPlace", "step" and "stepShort" for 0, 45, 90, 135 and 180 degrees (turning or
// stepping right: a positive direction plays them mirrored; a start begins turned and ends
// facing ahead, a stop begins facing ahead); "stepInPlace"; and the stair phases
// ("stairs-up-start-R" ...).
void addWalkAnimations(TestLot& lot, const WalkAnimationOptions& options = {});

}  // namespace qvt::test
