// LotViewState: the wall display mode the lot scene's buttons choose (0 walls down, 1 cut
// away, 2 walls up, 3 walls up with roofs) and which levels stand so little above the one
// below that both are shown together, turned into the LotViewOptions the house drawing and
// the object view read each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "lot/meshes/lot_view_options.h"
#include "scene/vector_types.h"

namespace qvt {

struct Lot;

class LotViewState {
public:
    void reset(const Lot& lot);

    // The level shown for a level in view: one above it when that one is a split level.
    int visibleLevel(int level) const;
    // The level shown below it with it (a split level's lower half), INT_MAX for none.
    int upperLevel(int level) const;
    // The options for the view's direction on the ground (from the eye toward the target;
    // (1, 0) when shorter than 0.001) and the level shown.
    LotViewOptions viewOptions(const simd_float2& direction, int level) const;
    bool showsRoofs() const { return wallMode == 3; }

    int wallMode = 0;
    int32_t firstLevel = 0;
    int32_t topLevel = 0;
    // Bit i: level firstLevel + i + 1 stands so little above level firstLevel + i that the
    // two are shown together.
    std::vector<bool> splitAbove;
};

// The two agree in wall mode, roofs and the levels shown.
bool sameView(const LotViewOptions& a, const LotViewOptions& b);

}  // namespace qvt
