// The lot clock and the frame step's camera time. The clock runs on the steady clock from
// the scene's start, or stands at a fixed time once one is set (headless runs set it, so
// that ticks and reports do not depend on the machine's speed).
#pragma once

#include <chrono>

namespace qvt {

struct LotClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double fixedTime = -1;  // seconds; negative while unset
};

// The fixed time when it is 0 or more, else the seconds since the start.
double lotClockSeconds(const LotClock& clock);

// The camera's easing step for a frame at `now`: 1/60 s on the first frame (last time
// negative), else the time since the last frame held to 0..0.1 s, so a pause or a clock
// that ran back does not throw the camera. Sets lastFrameTime to now.
float frameCameraStep(double now, double& lastFrameTime);

}  // namespace qvt
