// Levelling a tile rectangle's corners to one height, and asking beforehand whether every
// corner of it can take that height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/water.h"

namespace qvt {
namespace {

// Elevations are stored by level, then x, then y, with one corner more than tiles each way, so x
// == width is valid. On a 10 by 8 lot whose firstLevel is -1, corner (2,3) of level 0 is (1 * 11 +
// 2) * 9 + 3 = 120. Null means off the grid or past a short array.
float* cornerAt(Lot& lot, int32_t level, int64_t x, int64_t y) {
    const int64_t l = int64_t{level} - lot.firstLevel;
    if (l < 0 || l >= lot.levelCount || x < 0 || y < 0 || x > lot.width || y > lot.height) return nullptr;
    const auto index = static_cast<uint64_t>((l * (int64_t{lot.width} + 1) + x) * (int64_t{lot.height} + 1) + y);
    return index < lot.elevations.size() ? &lot.elevations[index] : nullptr;
}

bool present(const Lot& lot, int32_t level) {
    return level >= lot.firstLevel && int64_t{level} < int64_t{lot.firstLevel} + lot.levelCount;
}

bool wetBefore(const Lot& lot, int32_t x, int32_t y) {
    return !lot.waterLevels.empty() && lot.elevation(0, x, y) - lot.waterLevel(x, y) <= kWetMargin;
}

}  // namespace

void LotBuilder::levelArea(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float height, bool dig,
                           bool absolute) {
    // The corners off the grid are skipped, so the walk keeps to it.
    const int64_t xa = std::max<int64_t>(int64_t{std::min(x0, x1)} - 1, 0);
    // The walk takes in one ring of corners outside the rectangle: tiles 3 to 5 have corners 3 to
    // 6, and corners 2 to 7 are visited.
    const int64_t xb = std::min<int64_t>(int64_t{std::max(x0, x1)} + 2, lot.width);
    const int64_t ya = std::max<int64_t>(int64_t{std::min(y0, y1)} - 1, 0);
    const int64_t yb = std::min<int64_t>(int64_t{std::max(y0, y1)} + 2, lot.height);
    const bool below = present(lot, level - 1);
    const uint32_t rules = dig ? kDiggingCornerRules : kStandardCornerRules;
    for (int64_t cx = xa; cx <= xb; ++cx)
        for (int64_t cy = ya; cy <= yb; ++cy) {
            const auto x = static_cast<int32_t>(cx), y = static_cast<int32_t>(cy);
            // With a level below and no absolute height, each corner goes 3 above the corner under
            // it, and height is not used.
            const float target = absolute || !below ? height : lot.elevation(level - 1, x, y) + 3.0f;
            // Digging goes on with a corner already at its target, because the corner below it may
            // still need setting.
            if (std::fabs(lot.elevation(level, x, y) - target) < 0.0001f && !dig) continue;
            // A refused corner stays as it is and the walk continues, so the rectangle can end up
            // partly levelled.
            if (checkCornerMove(level, x, y, target, rules) != 0) continue;
            if (below) {
                if (float* under = cornerAt(lot, level - 1, x, y)) {
                    // Digging puts the lower corner a full 3 down. Otherwise it is pushed down
                    // just when it comes within 0.75: for a target of 2, 1.5 becomes 1.25 and 1
                    // stays.
                    if (dig) {
                        *under = target - 3.0f;
                    } else if (*under > target - 0.75f) {
                        const bool ground = level - 1 == 0;
                        // Read before the write below, which changes the ground height this test
                        // compares with the water.
                        const bool wasWet = ground && wetBefore(lot, x, y);
                        *under = target - 0.75f;
                        if (ground) settleWater(lot, {{x, y}}, true, wasWet);
                    }
                }
            }
            // A real move of the ground goes through setGroundCorner so that the water is settled
            // too.
            if (level != 0 || std::fabs(lot.elevation(0, x, y) - target) <= 0.000001f)
                shiftCornerColumn(level, x, y, target);
            else
                setGroundCorner(x, y, target);
        }
}

// Changes nothing, and answers 129 at the first refused corner or 0. Tiles 3 to 5 ask about
// corners 3 to 6, without levelArea's outer ring.
int LotBuilder::checkAreaLevel(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float height) const {
    for (int64_t cx = std::min(x0, x1); cx <= int64_t{std::max(x0, x1)} + 1; ++cx)
        for (int64_t cy = std::min(y0, y1); cy <= int64_t{std::max(y0, y1)} + 1; ++cy) {
            // A corner beyond int's range is off the grid: refused like any other off it.
            const auto x = static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX));
            const auto y = static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX));
            const float now = lot.elevation(level, x, y);
            if (std::fabs(now - height) < 0.0001f) continue;
            const int code = checkCornerMove(level, x, y, height, kStandardCornerRules);
            if (code == 0) continue;
            // The caller gets just 129, so the corner's own code can be seen in this trace alone.
            if (std::getenv("QVT_DEBUG_VERTEX"))
                std::fprintf(stderr, "vertex (%d,%d) level %d from %.3f to %.3f: %#x\n", x, y, level, double{now},
                             double{height}, static_cast<unsigned>(code));
            return 129;
        }
    return 0;
}

}  // namespace qvt
