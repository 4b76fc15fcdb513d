// The display's modes, over SDL2's video subsystem: the desktop mode and each mode of the
// first display by index. Tests put a source of their own in place of SDL's.
#pragma once

#include <functional>
#include <optional>

namespace qvt::platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz, 0 when the display does not say
    bool operator==(const DisplayMode&) const = default;
};

struct DisplayModeSource {
    // The mode the desktop runs in; none when the query fails.
    std::function<std::optional<DisplayMode>()> desktop;
    // The display's mode of that index; none past the last (or when the query fails).
    std::function<std::optional<DisplayMode>(int index)> mode;
};

// SDL's, or the one a test set. Without video started, SDL answers none.
DisplayModeSource displayModeSource();
// Replaces SDL's until it is called again with an empty source (both functions unset).
void setDisplayModeSource(DisplayModeSource source);

}  // namespace qvt::platform
