// LotViewState: which of the lot's levels the view shows and how its walls are cut away,
// turned into the LotViewOptions the house meshes are built for (lot/meshes). Cutaways and
// level cuts are not built yet: the options show walls up, every level and the roofs.
#pragma once

#include <cstdint>

#include "lot/meshes/lot_view_options.h"
#include "scene/vector_types.h"

namespace qvt {

struct Lot;

class LotViewState {
public:
    void reset(const Lot& lot);

    // The level the view shows for the follow's level.
    int visibleLevel(int followLevel);
    // The options for the view's direction on the ground (from the eye toward the target;
    // (1, 0) when shorter than 0.001) and its level.
    LotViewOptions viewOptions(const simd_float2& direction, int level) const;

    int level() const { return level_; }
    int wallMode() const { return wallMode_; }
    int32_t firstLevel() const { return firstLevel_; }
    int32_t levelCount() const { return levelCount_; }

private:
    int level_ = 1;
    int wallMode_ = 0;
    int32_t firstLevel_ = 0;
    int32_t levelCount_ = 0;
};

}  // namespace qvt
