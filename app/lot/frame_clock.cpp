/*
 * Reads lot time from a fixed value or the steady clock, and turns successive times into bounded
 * camera steps.
 */
#include "app/lot/frame_clock.h"

#include <algorithm>

namespace qvt {

double lotClockSeconds(const LotClock& clock) {
    if (clock.fixedTime >= 0) return clock.fixedTime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count();
}

float frameCameraStep(double now, double& lastFrameTime) {
    const double step = lastFrameTime < 0 ? 1.0 / 60.0 : std::clamp(now - lastFrameTime, 0.0, 0.1);
    // The unclamped time is stored, so a long gap shortens one step only.
    lastFrameTime = now;
    return static_cast<float>(step);
}

}  // namespace qvt
