// Holding frames to the display: vsync on the window's GL context when the driver gives
// it, and a sleep to the display's refresh interval (60 Hz when it is unknown) for a frame
// that came in early, so that a driver whose swap does not wait still does not spin.
#pragma once

#include <chrono>

namespace qvt::platform {

class FramePacer {
public:
    // Unpaced, endFrame returns at once. Paced, vsync is asked of the current GL context.
    explicit FramePacer(bool paced);

    // Sleeps what is left of the frame's interval since the last call.
    void endFrame();

    bool vsync() const { return vsync_; }
    double interval() const { return interval_; }  // seconds

private:
    bool paced_;
    bool vsync_ = false;
    double interval_ = 1.0 / 60.0;
    std::chrono::steady_clock::time_point last_;
};

// The refresh rate of the display the pointer's window is on, or the first display's; 0
// when unknown.
int displayRefreshRate();

}  // namespace qvt::platform
