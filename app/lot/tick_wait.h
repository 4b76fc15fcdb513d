// The plan of a wait for VM ticks: the tick count to reach and the most lot steps of 1/30 s
// to take on the way. In 64 bits, so that any int count ("--wait 2147483647") holds.
#pragma once

#include <cstdint>

namespace qvt {

struct TickWaitPlan {
    uint64_t target = 0;
    uint64_t stepLimit = 0;  // 0: nothing to advance
};

// A negative count waits for nothing. A paused VM under the tutorial still ticks about 23
// times in 30 steps; any other VM gets 40 steps a tick and 100 to spare.
inline TickWaitPlan planTickWait(uint64_t tickCount, int ticks, bool pausedTutorial) {
    if (ticks <= 0) return {tickCount, 0};
    const uint64_t n = static_cast<uint64_t>(ticks);
    return {tickCount + n, pausedTutorial ? n * 30 / 23 + 1 : n * 40 + 100};
}

}  // namespace qvt
