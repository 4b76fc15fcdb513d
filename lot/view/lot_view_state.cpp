#include "lot/view/lot_view_state.h"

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

LotViewOptions LotViewState::viewOptions(const simd_float3& eyeOffset, int level) const {
    return {eyeOffset, level, wallMode_};
}

}  // namespace qvt
