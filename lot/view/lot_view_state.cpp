#include "lot/view/lot_view_state.h"

#include <cmath>

#include "lot/house/lot.h"

namespace qvt {

void LotViewState::reset(const Lot& lot) {
    *this = {};
    firstLevel_ = lot.firstLevel;
    levelCount_ = lot.levelCount;
}

int LotViewState::visibleLevel(int followLevel) {
    level_ = followLevel;
    return level_;
}

LotViewOptions LotViewState::viewOptions(const simd_float2& direction, int) const {
    LotViewOptions options;
    options.wallMode = 0;
    options.level = INT_MAX;
    options.upperLevel = INT_MAX;
    options.showRoofs = true;
    if (std::hypot(direction.x, direction.y) > 0.001f) options.viewDirection = direction;
    return options;
}

}  // namespace qvt
