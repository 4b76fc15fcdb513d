// Moving corner elevations: whether one corner of one level may take a new height, the
// writes that move a corner with the levels above it, and the levelling under new walls.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/water.h"
#include "modes/rules/placement_rules.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr int kFlagWord = 42;

// Rounding a float beyond int's range is not defined, so large values saturate. The negated test
// also catches NaN, which gives INT32_MIN.
int32_t roundCorner(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// Hands the code back unchanged, so a check can return through it; the trace prints when the
// environment variable is set.
int traced(const vm::VM& vm, int code, int16_t id, int32_t x, int32_t y, int32_t level, float height) {
    if (std::getenv("QVT_DEBUG_VERTEX")) {
        const vm::Object* object = vm.objectById(id);
        const std::string name = object && object->definition ? object->name() : "?";
        std::fprintf(stderr, "vertex (%d,%d) level %d to %.3f: %#x by object %u %s\n", x, y, level, double(height),
                     static_cast<unsigned>(code), static_cast<unsigned>(static_cast<uint16_t>(id)), name.c_str());
    }
    return code;
}

}  // namespace

// Blends the tile's four corners by the point's place in the tile, with the moved corner at its
// new height, so a move can be judged before anything is written. One corner raised by 1 on a flat
// tile lifts the centre by 0.25.
float LotBuilder::floorHeightWithCorner(int32_t li, int32_t x, int32_t y, float height, float px, float py) const {
    const float fx = std::floor(px), fy = std::floor(py);
    const auto tx = static_cast<int32_t>(fx), ty = static_cast<int32_t>(fy);
    auto corner = [&](int32_t cx, int32_t cy) { return cx == x && cy == y ? height : lot.elevation(li, cx, cy); };
    const float s = px - fx, t = py - fy;
    return ((1 - s) * corner(tx, ty) + s * corner(tx + 1, ty)) * (1 - t) +
           ((1 - s) * corner(tx, ty + 1) + s * corner(tx + 1, ty + 1)) * t;
}

// Returns the code of the first object that stands in the way, or 0. One corner shapes the floor
// of the four tiles round it, hence x - 1 to x and y - 1 to y.
int LotBuilder::checkCornerObjects(int32_t li, int32_t x, int32_t y, float h) const {
    // True when the new height leaves less than 3 over the level below, with 0.001 of slack: over
    // 0, a height of 2.5 is low and 2.9995 is not.
    const bool low = li > lot.firstLevel && h - lot.elevation(li - 1, x, y) + 0.001f < 3.0f;
    // Offsets from the object's position, one row for each of facings 0, 2, 4 and 6. The middle
    // two points of a row lie a quarter tile off the line of the outer two.
    static constexpr float kDoorSamples[4][4][2] = {
        {{-0.5f, 0}, {-0.5f, -0.25f}, {0.5f, -0.25f}, {0.5f, 0}},
        {{0, -0.5f}, {0.25f, -0.5f}, {0.25f, 0.5f}, {0, 0.5f}},
        {{0.5f, 0}, {0.5f, 0.25f}, {-0.5f, 0.25f}, {-0.5f, 0}},
        {{0, 0.5f}, {-0.25f, 0.5f}, {-0.25f, -0.5f}, {0, -0.5f}},
    };
    for (int32_t i = x - 1; i <= x; ++i) {
        for (int32_t j = y - 1; j <= y; ++j) {
            if (i < 0 || j < 0 || int64_t{i} >= lot.width || int64_t{j} >= lot.height) continue;
            // Objects count storeys one above lot levels: li + 1 is what stands on this level, and
            // li what stands on the level below.
            const std::vector<int16_t> here = vm.objectsOnTile({i, j, li + 1});
            for (const int16_t id : here) {
                const vm::Object* o = vm.objectById(id);
                if (!o) continue;
                // People, and objects without bit 0x100, refuse the move whatever the height.
                if (o->isPerson() || !(o->data[kFlagWord] & 0x100)) return traced(vm, 97, id, x, y, li, h);
            }
            if (low) {
                for (const int16_t id : vm.objectsOnTile({i, j, li})) {
                    const vm::Object* o = vm.objectById(id);
                    if (o && placement::needsDefaultFootprint(vm, *o)) return traced(vm, 96, id, x, y, li, h);
                }
            }
            // A second pass, so that within a tile codes 97 and 96 come before 104. Objects with
            // bit 0x80 refuse if the new floor would rise above their altitude.
            for (const int16_t id : here) {
                const vm::Object* o = vm.objectById(id);
                if (!o || !(o->data[kFlagWord] & 0x80)) continue;
                const float z = o->altitude;
                const uint16_t type = o->definitionWord(7);
                if (o->definition && (type == 11 || type == 12)) {
                    const int facing = o->data[vm::data::Facing];
                    // Other facings have no row in the sample table, and dividing them by 2 would
                    // pick a wrong one or run past it.
                    if (facing != 0 && facing != 2 && facing != 4 && facing != 6) continue;
                    for (int k = 0; k < 4; ++k) {
                        const float sx = o->x + kDoorSamples[facing / 2][k][0];
                        const float sy = o->y + kDoorSamples[facing / 2][k][1];
                        if (sx < float(i) || sx > float(i + 1) || sy < float(j) || sy > float(j + 1)) continue;
                        // The floor may stand up to 0.1875 over the object's altitude at the
                        // middle points, but not at the outer ones.
                        const float allowance = (k == 1 || k == 2) ? 0.1875f : 0.0f;
                        if (floorHeightWithCorner(li, x, y, h, sx, sy) > z + allowance)
                            return traced(vm, 104, id, x, y, li, h);
                    }
                } else if (floorHeightWithCorner(li, x, y, h, o->x, o->y) > z) {
                    return traced(vm, 104, id, x, y, li, h);
                }
            }
        }
    }
    return 0;
}

// Returns 0 if the corner may move, else the code of the first test that fails, so the order of
// the tests decides which reason is reported. The rules mask picks the tests, except for 89, which
// covers a missing level, missing elevations or a corner off the grid.
int LotBuilder::checkCornerMove(int32_t li, int32_t x, int32_t y, float h, uint32_t rules) const {
    if (!hasLevel(li) || !lot.holdsEveryCorner() || lot.elevations.empty() || x < 0 || y < 0 ||
        int64_t{x} > lot.width || int64_t{y} > lot.height)
        return 89;
    bool refused = false;
    if (rules & EditableTiles) {
        // Corners on the lot's border are refused. Testing that first also keeps the tile lookups
        // after it on the lot.
        refused = !(x >= 1 && int64_t{x} < lot.width && y >= 1 && int64_t{y} < lot.height) ||
                  isLocked(li, x - 1, y - 1) || isLocked(li, x, y - 1) || isLocked(li, x - 1, y) ||
                  !isEditable(x, y, li);
    }
    // A corner already at h skips the remaining tests, so objects and walls there don't matter.
    if (std::fabs(lot.elevation(li, x, y) - h) < 0.0001f) return refused ? 98 : 0;
    if (refused) return 98;
    if (rules & HeightLimits)
        if (const int code = elevationLimitCode(h)) return code;
    auto tileOnLot = [&](int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && int64_t{i} < lot.width && int64_t{j} < lot.height;
    };
    static constexpr int kAround[4][2] = {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}};
    if (rules & NoFloor) {
        for (const auto& d : kAround) {
            const int32_t i = x + d[0], j = y + d[1];
            if (!tileOnLot(i, j)) continue;
            const uint16_t* q = lot.tileQuarters(li, static_cast<uint32_t>(i), static_cast<uint32_t>(j));
            if (q[0] || q[1] || q[2] || q[3]) return 90;
        }
    }
    if (rules & Objects)
        if (const int code = checkCornerObjects(li, x, y, h)) return code;
    // A level that would be left closer than about 0.75 has to be able to move up to h + 0.75. For
    // h = 2.5, one at 3 is asked about 3.25 and one at 3.4 is not asked. Dropping StoreyBelow
    // keeps the recursion going upward, so it can't bounce between two levels.
    if ((rules & StoreyAbove) && hasLevel(li + 1) && lot.elevation(li + 1, x, y) <= h + 0.75f + 0.046875f)
        if (checkCornerMove(li + 1, x, y, h + 0.75f, rules & ~uint32_t{StoreyBelow})) return 105;
    // The same downward, with StoreyAbove dropped.
    if ((rules & StoreyBelow) && hasLevel(li - 1) && lot.elevation(li - 1, x, y) >= h - 0.75f - 0.046875f)
        if (checkCornerMove(li - 1, x, y, h - 0.75f, rules & ~uint32_t{StoreyAbove})) return 106;
    if (rules & Walls) {
        for (const LotWall& wall : lot.walls.atCorner(x, y)) {
            const int32_t ax = roundCorner(wall.x1), ay = roundCorner(wall.y1);
            const int32_t bx = roundCorner(wall.x2), by = roundCorner(wall.y2);
            // Just walls one tile long along an axis count here. The sum is 64-bit because
            // saturated ends could overflow an int.
            if (std::llabs(int64_t{bx} - ax) + std::llabs(int64_t{by} - ay) != 1) continue;
            if (wall.type >= 256) continue;
            // Code 91 is for a wall on this level that is not of a minor kind, 92 for one on the
            // level below that is not type 3.
            if (wall.level1 == li && !isMinorWallKind(wall.type)) return 91;
            if (int64_t{wall.level1} == int64_t{li} - 1 && wall.type != 3) return 92;
        }
    }
    // The answer is -1 here, which levelWallCorners turns into 0.
    if ((rules & NoPool) && li == 0) {
        for (const auto& d : kAround) {
            const int32_t i = x + d[0], j = y + d[1];
            if (tileOnLot(i, j) && isPoolTile(i, j)) return -1;
        }
    }
    if (rules & FenceSlope) {
        for (const LotWall& wall : lot.walls.atCorner(x, y)) {
            if (wall.type < 256 || wall.level1 != li) continue;
            const int32_t ax = roundCorner(wall.x1), ay = roundCorner(wall.y1);
            const int32_t bx = roundCorner(wall.x2), by = roundCorner(wall.y2);
            // The far end: the one that is not this corner.
            const bool firstHere = ax == x && ay == y;
            const int32_t ox = firstHere ? bx : ax, oy = firstHere ? by : ay;
            const double d = std::hypot(double(ox) - x, double(oy) - y);
            // The far end keeps its present height, and the slope may reach the square root of 3,
            // which is 60 degrees. Over a length of 1 the ends may differ by about 1.73, over a
            // diagonal by about 2.45.
            if (d > 0 && std::fabs(double(h) - lot.elevation(li, ox, oy)) / d > std::sqrt(3.0)) return 49;
        }
    }
    return 0;
}

// Moves the corner to h and each level above by the same difference, so their spacing stays: with
// levels at 0, 3 and 6, moving the middle one to 3.5 puts the top at 6.5. Levels below stay put,
// and a corner off the grid is ignored.
void LotBuilder::shiftCornerColumn(int32_t li, int32_t x, int32_t y, float h) {
    if (!hasLevel(li) || x < 0 || y < 0 || int64_t{x} > lot.width || int64_t{y} > lot.height ||
        !lot.holdsEveryCorner() || lot.elevations.empty())
        return;
    // Taken once before the loop, whose first write changes the elevation it is measured from.
    const float d = h - lot.elevation(li, x, y);
    const uint64_t side = uint64_t{lot.width} + 1, depth = uint64_t{lot.height} + 1;
    for (int32_t level = li; int64_t{level} < int64_t{lot.firstLevel} + lot.levelCount; ++level) {
        const uint64_t at = (static_cast<uint64_t>(level - lot.firstLevel) * side + static_cast<uint64_t>(x)) * depth +
                            static_cast<uint64_t>(y);
        if (at < lot.elevations.size()) lot.elevations[at] += d;
    }
}

// The water follows the ground: a corner that stood in water before the move may still.
void LotBuilder::setGroundCorner(int32_t x, int32_t y, float h) {
    // Has to be read before the shift, which overwrites the ground height.
    const bool wasWet = !lot.waterLevels.empty() && lot.elevation(0, x, y) - lot.waterLevel(x, y) <= kWetMargin;
    shiftCornerColumn(0, x, y, h);
    settleWater(lot, {{x, y}}, true, wasWet);
}

// Checks every corner before writing any, so a refusal leaves the lot as it was. Returns true with
// nothing done when the level or the elevations are missing; code is written on refusal alone.
bool LotBuilder::levelWallCorners(int32_t li, const std::vector<std::pair<int32_t, int32_t>>& corners, float h,
                                  bool alsoAbove, int& code) {
    if (lot.elevations.empty() || !lot.holdsEveryCorner() || !hasLevel(li)) return true;
    struct Note {
        int32_t level, x, y;
        float height;
    };
    std::vector<Note> notes;
    for (const auto& [cx, cy] : corners) {
        if (cx < 0 || cy < 0 || int64_t{cx} > lot.width || int64_t{cy} > lot.height) continue;
        // Ground standing under water refuses with 71 before any other test.
        if (li == 0 && lot.waterLevel(cx, cy) > lot.elevation(0, cx, cy) + 0.0001f) {
            code = 71;
            return false;
        }
        if (const int c = checkCornerMove(li, cx, cy, h, kStandardCornerRules)) {
            // The code can be 0 on a refusal, so callers must go by the returned bool.
            code = c == -1 ? 0 : c;
            return false;
        }
        notes.push_back({li, cx, cy, h});
        if (alsoAbove && hasLevel(li + 1)) {
            const float e0 = lot.elevation(li, cx, cy), e1 = lot.elevation(li + 1, cx, cy);
            // Moving this level carries the one above by h - e0, so a second move is noted just
            // when that would not land on h + 3. From 0 to 1, an upper corner at 3 lands on 4 and
            // needs none, while one at 3.5 lands on 4.5 and is noted for 4.
            if (std::fabs(e1 + (h - e0) - (h + 3.0f)) > 0.0001f) {
                if (const int c = checkCornerMove(li + 1, cx, cy, h + 3.0f, kStandardCornerRules)) {
                    code = c == -1 ? 0 : c;
                    return false;
                }
                notes.push_back({li + 1, cx, cy, h + 3.0f});
            }
        }
    }
    // The notes run in order, lower level first: its shift also moves the level above, which the
    // next note then sets right.
    for (const Note& n : notes) {
        if (n.level == 0 && std::fabs(lot.elevation(0, n.x, n.y) - n.height) > 0.000001f)
            setGroundCorner(n.x, n.y, n.height);
        else
            shiftCornerColumn(n.level, n.x, n.y, n.height);
    }
    return true;
}

}  // namespace qvt
