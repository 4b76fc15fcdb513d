/*
 * Works out once per lot which levels stand close above the one below, then answers per-frame
 * questions from that. reset must run for a lot before the level queries mean anything, since they
 * read firstLevel and splitAbove. viewOptions joins those answers with the wall mode and the view
 * direction.
 */
#include "lot/view/lot_view_state.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "lot/house/lot.h"

namespace qvt {
namespace {

// A split level's upper floor stands less than this above the one below.
constexpr float kSplitHeight = 1.5f;

bool hasFloor(const Lot& lot, int32_t level, uint32_t x, uint32_t y) {
    const uint16_t* quarters = lot.tileQuarters(level, x, y);
    return quarters[0] != 0 || quarters[1] != 0 || quarters[2] != 0 || quarters[3] != 0;
}

}  // namespace

void LotViewState::reset(const Lot& lot) {
    firstLevel = lot.firstLevel;
    topLevel = lot.highestUsedLevel();
    splitAbove.assign(static_cast<size_t>(std::max(lot.levelCount, 0)), false);
    // Summed in 64 bits so a large first level plus the count can't overflow.
    const int64_t end = int64_t{lot.firstLevel} + lot.levelCount;
    for (int64_t level = lot.firstLevel; level + 1 < end; ++level) {
        const auto lower = static_cast<int32_t>(level), upper = static_cast<int32_t>(level + 1);
        uint64_t floored = 0, low = 0;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                if (!hasFloor(lot, upper, x, y)) continue;
                ++floored;
                const auto cx = static_cast<int32_t>(std::min<uint32_t>(x, INT32_MAX));
                const auto cy = static_cast<int32_t>(std::min<uint32_t>(y, INT32_MAX));
                if (lot.elevation(upper, cx, cy) - lot.elevation(lower, cx, cy) < kSplitHeight) ++low;
            }
        }
        // More than half of the floored tiles must be low: 3 of 5 marks a split (5 < 6), 2 of 4
        // does not (4 < 4).
        splitAbove[static_cast<size_t>(level - lot.firstLevel)] = floored > 0 && floored < 2 * low;
    }
}

int LotViewState::visibleLevel(int level) const {
    // INT_MAX is returned untouched, as adding one would overflow.
    if (level == INT_MAX) return level;
    const int64_t bit = int64_t{level} - firstLevel;
    if (bit >= 0 && bit < static_cast<int64_t>(splitAbove.size()) && splitAbove[static_cast<size_t>(bit)])
        return level + 1;
    return level;
}

int LotViewState::upperLevel(int level) const {
    if (level == INT_MAX || int64_t{level} - 1 < firstLevel) return INT_MAX;
    return visibleLevel(level - 1) == level ? level - 1 : INT_MAX;
}

LotViewOptions LotViewState::viewOptions(const simd_float2& direction, int level) const {
    LotViewOptions options;
    // The order is turned round: mode 0 gives 2, 1 gives 1, and 2 or 3 give 0.
    options.wallMode = wallMode <= 0 ? 2 : wallMode == 1 ? 1 : 0;
    options.showRoofs = showsRoofs();
    options.level = level;
    options.upperLevel = upperLevel(level);
    options.viewDirection = std::hypot(direction.x, direction.y) > 0.001f ? direction : simd_float2{1, 0};
    return options;
}

bool sameView(const LotViewOptions& a, const LotViewOptions& b) {
    return a.wallMode == b.wallMode && a.showRoofs == b.showRoofs && a.level == b.level && a.upperLevel == b.upperLevel;
}

}  // namespace qvt
