// LotViewState: which of the lot's levels the view shows and how its walls are cut away;
// LotViewOptions: what the house meshes are built for. Cutaways are not built yet: the
// state keeps the lot's levels and the level it is given.
#pragma once

#include <cstdint>

#include "scene/vector_types.h"

namespace qvt {

struct Lot;

struct LotViewOptions {
    simd_float3 eyeOffset;  // the camera's target minus its eye
    int level = 1;          // the visible level, from 1
    int wallMode = 0;
    friend bool operator==(const LotViewOptions&, const LotViewOptions&) = default;
};

class LotViewState {
public:
    void reset(const Lot& lot);

    // The level the view shows for the follow's level.
    int visibleLevel(int followLevel);
    LotViewOptions viewOptions(const simd_float3& eyeOffset, int level) const;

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
