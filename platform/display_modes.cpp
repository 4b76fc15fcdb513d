/*
 * Answers which modes the first display has, through a pair of functions that come from SDL unless
 * a test has set its own. The pair is returned by value, so a caller keeps what it got even if the
 * test source is changed later.
 */
#include "platform/display_modes.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace qvt::platform {
namespace {

std::mutex sourceMutex;
DisplayModeSource testSource;

std::optional<DisplayMode> fromSdl(const SDL_DisplayMode& mode) {
    return DisplayMode{mode.w, mode.h, mode.refresh_rate};
}

}  // namespace

DisplayModeSource displayModeSource() {
    {
        std::lock_guard lock(sourceMutex);
        // One function set is enough to take the test's source whole; the other then stays empty
        // and is not filled in from SDL.
        if (testSource.desktop || testSource.mode) return testSource;
    }
    DisplayModeSource sdl;
    sdl.desktop = []() -> std::optional<DisplayMode> {
        SDL_DisplayMode mode{};
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
        return fromSdl(mode);
    };
    sdl.mode = [](int index) -> std::optional<DisplayMode> {
        SDL_DisplayMode mode{};
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || index < 0 || index >= SDL_GetNumDisplayModes(0) ||
            SDL_GetDisplayMode(0, index, &mode) != 0)
            return std::nullopt;
        return fromSdl(mode);
    };
    return sdl;
}

void setDisplayModeSource(DisplayModeSource source) {
    std::lock_guard lock(sourceMutex);
    testSource = std::move(source);
}

}  // namespace qvt::platform
