/*
 * Holds a loop to the display's refresh rate: the constructor asks for vsync and fixes the
 * interval, and endFrame sleeps until one interval after the frame end it last recorded.
 */
#include "platform/frame_pacing.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <thread>

namespace qvt::platform {

int displayRefreshRate() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    int display = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

FramePacer::FramePacer(bool paced) : paced_(paced), last_(std::chrono::steady_clock::now()) {
    if (!paced_) return;
    // A driver may accept the swap interval without applying it, so the value is read back.
    if (SDL_GL_GetCurrentContext() && SDL_GL_SetSwapInterval(1) == 0) vsync_ = SDL_GL_GetSwapInterval() == 1;
    const int rate = displayRefreshRate();
    interval_ = 1.0 / (rate > 0 ? rate : 60);
}

// At 50 Hz the interval is 20 ms: a frame done after 15 sleeps 5, while one done after 30 does not
// sleep.
void FramePacer::endFrame() {
    if (!paced_) return;
    const auto due = last_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(interval_));
    const auto now = std::chrono::steady_clock::now();
    if (now < due) std::this_thread::sleep_for(due - now);
    // A long frame starts the next interval afresh rather than hurrying to catch up.
    last_ = std::max(due, std::chrono::steady_clock::now());
}

}  // namespace qvt::platform
