// The process-wide graphics switches the options set (GameSettings::applyGraphics) and the
// scenes read: sun shadows in the light maps, and the Tavis' cast shadows.
#pragma once

namespace qvt {

// Both on until the options are first applied.
struct GraphicsSwitches {
    bool lightMapShadows = true;  // "Shadows" 2 or more
    bool actorShadows = true;     // "Shadows" 3 or more
};
GraphicsSwitches& graphicsSwitches();

}  // namespace qvt
