// The straight stair plan: whether a flight fits down from a top tile, how many steps it
// has, where it lands and which ground corners it needs moved. Reads the lot only.
#include "modes/build/tools/stair_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "modes/build/tools/lot_builder.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {

// Step i ends at this point, so step 0 already lies one step length beyond the top tile's edge and
// the last step's point is the foot of the flight.
std::pair<float, float> StairPlan::stepPoint(int i) const {
    const float along = float(i + 1) * kStairStepLength;
    return {topEdgeX + along * dirX, topEdgeY + along * dirY};
}

// The point is drawn back an eighth of a tile towards the top before the tile is taken. Every
// fourth step ends on a tile border and could otherwise be counted to the tile beyond.
vm::TilePos StairPlan::stepTile(int i, int32_t level) const {
    const auto [x, y] = stepPoint(i);
    return {vm::tileCoordinate(x - 0.125f * dirX), vm::tileCoordinate(y - 0.125f * dirY), level};
}

float StairPlan::stepHeight(int i) const { return topHeight - float(i + 1) * kStairStepRise; }

namespace {

constexpr uint32_t kStairCornerRules = 11191;  // the standard rules
constexpr int kMaxSteps = 1 << 24;               // far beyond any lot, exact in a float

// The plan's reading of the lot, shared by the steps.
struct PlanContext {
    const LotBuilder& b;
    // Also carries the new ground heights: setCorner writes plan.groundPoints and ground reads
    // them back, so later steps see the ground as earlier ones left it.
    StairPlan& plan;
    int dx = 0, dy = 0;
    int cornerCode = 0;  // C: the last height-limit refusal of a plan corner

    const Lot& lot() const { return b.lot; }
    bool inLot(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < lot().width && y < lot().height; }
    bool open(int64_t x, int64_t y) const { return inLot(x, y) && !b.isLocked(0, x, y); }
    bool levelPresent(int64_t n) const { return n >= lot().firstLevel && n < int64_t{lot().firstLevel} + lot().levelCount; }
    bool hasQuarters(int64_t n, int32_t x, int32_t y) const {
        if (!levelPresent(n) || !inLot(x, y)) return false;
        const uint16_t* q = lot().tileQuarters(static_cast<int32_t>(n), static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        return q[0] || q[1] || q[2] || q[3];
    }
    bool hasFloor(int64_t n, int32_t x, int32_t y) const {
        return n == 0 ? !b.isPoolTile(x, y) : hasQuarters(n, x, y);
    }
    float elevation(int64_t n, int32_t x, int32_t y) const {
        return lot().elevation(static_cast<int32_t>(n), x, y);
    }
    bool flat(int64_t n, int32_t x, int32_t y) const {
        const float e = elevation(n, x, y);
        for (const auto& [cx, cy] : {std::pair{x + 1, y}, std::pair{x, y + 1}, std::pair{x + 1, y + 1}})
            if (std::fabs(elevation(n, cx, cy) - e) > 0.001f) return false;
        return true;
    }
    // Asked again and again of the same few tiles: each tile's objects are looked up once.
    bool occupied(int32_t x, int32_t y, int32_t level) const {
        const vm::TilePos tile{x, y, level};
        // The latest first: the steps ask of the tile they are on, a few times each.
        for (auto it = occupiedTiles.rbegin(); it != occupiedTiles.rend(); ++it)
            if (it->first == tile) return it->second;
        const bool taken = b.vm.anyObjectOnTile(tile, [&](int16_t id) {
            const vm::Object* o = b.vm.objectById(id);
            if (!o) return false;
            // A person always blocks. Another object blocks when this word is 0 or odd: 3 blocks,
            // 2 does not. Ids without an object are passed over.
            const int16_t v = o->data[63];
            return o->isPerson() || v == 0 || (v & 1) != 0;
        });
        occupiedTiles.emplace_back(tile, taken);
        return taken;
    }
    mutable std::vector<std::pair<vm::TilePos, bool>> occupiedTiles{};
    // A wall other than a platform skirt along the tile's edge on the side of descent.
    bool blockingWall(int64_t n, int32_t x, int32_t y) const {
        if (n < INT32_MIN || n > INT32_MAX) return false;
        const LotWall* wall = nullptr;
        if (dx != 0) {
            const int32_t ex = x + (dx > 0 ? 1 : 0);
            wall = lot().findWallSegment(static_cast<int32_t>(n), ex, y, ex, y + 1);
        } else {
            const int32_t ey = y + (dy > 0 ? 1 : 0);
            wall = lot().findWallSegment(static_cast<int32_t>(n), x, ey, x + 1, ey);
        }
        return wall && !isLowWallKind(wall->type);
    }
    bool waterAboveGround(int32_t x, int32_t y) const {
        for (const auto& [cx, cy] : {std::pair{x, y}, std::pair{x + 1, y}, std::pair{x, y + 1}, std::pair{x + 1, y + 1}})
            if (lot().waterLevel(cx, cy) > elevation(0, cx, cy)) return true;
        return false;
    }
    bool mayMove(int32_t x, int32_t y, float h) const { return b.checkCornerMove(0, x, y, h, kStairCornerRules) == 0; }

    // House level 0's corner as the flight would leave it: the lot's, or the plan's new height.
    float groundCorner(int32_t x, int32_t y) const {
        // Callers must have found groundGrid non-null first; this lookup does not test it.
        if (!plan.groundPoints.empty())
            if (const auto it = plan.groundPoints.find({x, y}); it != plan.groundPoints.end()) return it->second;
        return groundGrid[static_cast<size_t>(x) * (lot().height + 1) + static_cast<size_t>(y)];
    }
    // Blends the four corners of the tile under the point by its position inside the tile. Points
    // outside the lot are pulled to its border.
    float ground(float px, float py) const {
        if (!groundGrid) return 0;
        const auto w = static_cast<int32_t>(lot().width), h = static_cast<int32_t>(lot().height);
        px = std::clamp(px, 0.0f, float(w));
        py = std::clamp(py, 0.0f, float(h));
        // A NaN passes through clamp unchanged, and converting it to an integer would be
        // undefined.
        if (!(px == px) || !(py == py)) px = py = 0;
        // Not negative: the conversion is the floor.
        const int32_t cx = std::min(static_cast<int32_t>(px), w - 1);
        const int32_t cy = std::min(static_cast<int32_t>(py), h - 1);
        // On the far border cx stays at the last tile: with a width of 64, px = 64 gives tile 63
        // and s = 1, which keeps at + stride inside the grid.
        const float s = px - float(cx), t = py - float(cy);
        const size_t stride = size_t{lot().height} + 1, at = static_cast<size_t>(cx) * stride + static_cast<size_t>(cy);
        float c00 = groundGrid[at], c10 = groundGrid[at + stride], c01 = groundGrid[at + 1];
        float c11 = groundGrid[at + stride + 1];
        if (!plan.groundPoints.empty()) {
            c00 = groundCorner(cx, cy), c10 = groundCorner(cx + 1, cy);
            c01 = groundCorner(cx, cy + 1), c11 = groundCorner(cx + 1, cy + 1);
        }
        return ((1 - s) * c00 + s * c10) * (1 - t) + ((1 - s) * c01 + s * c11) * t;
    }
    // 0 when the plan corner holds the height; else checkCornerMove's refusal.
    int setCorner(int32_t x, int32_t y, float h) {
        if (x < 0 || y < 0 || int64_t{x} > lot().width || int64_t{y} > lot().height || !groundGrid) return 0;
        // A corner already at the height is not put to the test, so one that may not be moved is
        // no obstacle when it fits as it is.
        if (std::fabs(groundCorner(x, y) - h) < 0.0001f) return 0;
        const int code = b.checkCornerMove(0, x, y, h, kStairCornerRules);
        if (code != 0) {
            if (code == 101 || code == 102) cornerCode = code;
            return code;
        }
        plan.groundPoints[{x, y}] = h;
        return 0;
    }
    // The lot's level 0 corners, x × (height + 1) + y; null without a ground level.
    const float* groundGrid = nullptr;
    // Puts a remembered height-limit refusal ahead of the general code.
    int cornerOr(int c) const { return cornerCode != 0 ? cornerCode : c; }
    // The two corners of the tile's edge on the side of descent (far) or towards the top.
    std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> edge(int32_t x, int32_t y, bool far) const {
        // Descending along +x the far edge is at x + 1 and the near one at x; along -x the two
        // swap.
        const bool high = far ? (dx > 0 || dy > 0) : (dx < 0 || dy < 0);
        if (dx != 0) {
            const int32_t ex = x + (high ? 1 : 0);
            return {{ex, y}, {ex, y + 1}};
        }
        const int32_t ey = y + (high ? 1 : 0);
        return {{x, ey}, {x + 1, ey}};
    }
};

}  // namespace

// Checks the top tile, finds an end point if none is given, turns it into a step count and a foot,
// then walks the steps and the landing. The answer is 0 or the code of the refusal. The plan is
// cleared first and after a refusal is only partly filled, so use it only after 0.
int LotBuilder::planStairs(StairPlan& plan, vm::TilePos top, int direction,
                           std::optional<std::pair<float, float>> endPoint, bool whole) const {
    plan = StairPlan{};
    plan.top = top;
    plan.direction = direction;
    if ((direction & 1) != 0) return 113;
    PlanContext c{*this, plan};
    c.occupiedTiles.reserve(16);  // a flight's tiles and the levels over them
    // Elevations lie level after level from firstLevel, (width + 1) × (height + 1) corners each.
    // With firstLevel -1 on a 64 by 64 lot, level 0 starts 4225 values in. If the values do not
    // reach that far the grid stays null.
    if (lot.firstLevel <= 0 && int64_t{lot.firstLevel} + lot.levelCount > 0 && !lot.elevations.empty()) {
        const size_t corners = size_t{lot.width + 1} * (lot.height + 1);
        const size_t offset = static_cast<size_t>(-int64_t{lot.firstLevel}) * corners;
        if (lot.elevations.size() >= offset + corners) c.groundGrid = lot.elevations.data() + offset;
    }
    std::tie(c.dx, c.dy) = vm::dirOffset(direction);
    plan.dirX = float(c.dx);
    plan.dirY = float(c.dy);
    plan.topLevel = top.level;

    const int64_t topHouse = int64_t{top.level} - 1;
    if (!c.open(top.x, top.y) || topHouse < 1 || !c.levelPresent(topHouse) || !c.hasQuarters(topHouse, top.x, top.y))
        return 108;
    plan.topEdgeX = float(top.x) + 0.5f + 0.5f * plan.dirX;
    plan.topEdgeY = float(top.y) + 0.5f + 0.5f * plan.dirY;
    plan.topHeight = lot.heightAt(static_cast<int32_t>(topHouse), plan.topEdgeX, plan.topEdgeY);
    if (!c.flat(topHouse, top.x, top.y)) return 110;

    float bx = 0, by = 0;
    if (endPoint) {
        bx = endPoint->first;
        by = endPoint->second;
    } else {
        if (c.occupied(top.x, top.y, top.level)) return 112;
        if (c.blockingWall(topHouse, top.x, top.y)) return 118;
        const int32_t firstX = top.x + c.dx, firstY = top.y + c.dy;
        if (!c.open(firstX, firstY)) return 116;
        int pending = 0;
        // The first obstacle met is the one reported: once pending is set, later codes no longer
        // replace it.
        auto pendingOr = [&](int code) { return pending != 0 ? pending : code; };
        bool found = false;
        // Tries one house level at a time from the top's own down to the ground, following the
        // flight again from the top edge each time. d is the flight's height at the near edge of
        // the current tile and next its height at the far edge, 0.75 lower.
        for (int64_t n = topHouse; n >= 0 && !found; --n) {
            float d = plan.topHeight;
            int32_t prevX = top.x, prevY = top.y, curX = firstX, curY = firstY;
            bool descending = false;
            while (c.open(curX, curY)) {
                if (n == 0) {
                    if (c.waterAboveGround(curX, curY)) return pendingOr(29);
                    if (isPoolTile(curX, curY)) return pendingOr(28);
                }
                if (c.blockingWall(n, prevX, prevY) || c.occupied(curX, curY, static_cast<int32_t>(n + 1))) {
                    pending = pendingOr(113);
                    break;
                }
                const float next = d - 0.75f;
                if (c.hasFloor(n, curX, curY)) {
                    const auto [nearA, nearB] = c.edge(curX, curY, false);
                    const auto [farA, farB] = c.edge(curX, curY, true);
                    // While the flight is cutting into the ground, its own height stands in for
                    // the near corners, since those corners would be moved to it.
                    const float q = descending ? d : c.elevation(n, nearA.first, nearA.second);
                    const float r = descending ? d : c.elevation(n, nearB.first, nearB.second);
                    const float u = c.elevation(n, farA.first, farA.second);
                    const float w = c.elevation(n, farB.first, farB.second);
                    float f = std::max(u, w);
                    if (n == 0) {
                        const auto& higher = u >= w ? farA : farB;
                        // Ground that can be moved does not stop the flight: when the higher far
                        // corner may go to next, only the lower one counts.
                        if (c.mayMove(higher.first, higher.second, next)) f = std::min(u, w);
                    }
                    // The flight meets this floor inside the tile when at least one near corner is
                    // not above the flight and the far edge is not below it.
                    if ((q < d + 0.001f || r < d + 0.001f) && f > next - 0.001f) {
                        const bool bothMove = n == 0 && c.mayMove(farA.first, farA.second, next) &&
                                              c.mayMove(farB.first, farB.second, next);
                        // On the very first tile no landing is looked for: both far corners have
                        // to give way to the flight, which is possible only on level 0.
                        if (curX == firstX && curY == firstY) {
                            if (!bothMove) return 120;
                            descending = true;
                        } else if (c.flat(n, curX, curY)) {
                            // Counts the steps of this tile that would lie under the floor. With
                            // the floor two rises above next, k is 2 and the end point moves back
                            // two steps from the far edge; at four steps it has reached the near
                            // edge.
                            const long k = std::lround((f - next) / kStairStepRise);
                            bx = float(curX) + 0.5f + 0.5f * plan.dirX;
                            by = float(curY) + 0.5f + 0.5f * plan.dirY;
                            // With the near edge above the floor, as when the flight has been
                            // cutting into the ground, it runs on to the far edge.
                            if (!(std::min(q, r) > f + 0.001f)) {
                                const float back = float(std::min<long>(k, 4)) * kStairStepLength;
                                bx -= back * plan.dirX;
                                by -= back * plan.dirY;
                            }
                            const int32_t lx = vm::tileCoordinate(bx + 0.5f * plan.dirX);
                            const int32_t ly = vm::tileCoordinate(by + 0.5f * plan.dirY);
                            if (!c.open(lx, ly)) return 113;
                            if (n == 0) {
                                if (c.waterAboveGround(lx, ly)) return 29;
                                if (isPoolTile(lx, ly)) return 28;
                            }
                            if (c.occupied(lx, ly, static_cast<int32_t>(n + 1))) return 113;
                            found = true;
                            break;
                        } else if (n > 0 || !bothMove) {
                            pending = pendingOr(111);
                            break;
                        } else {
                            descending = true;
                        }
                    }
                }
                prevX = curX;
                prevY = curY;
                curX += c.dx;
                curY += c.dy;
                d = next;
                pending = pendingOr(119);
            }
        }
        if (!found) return pendingOr(119);
    }

    const int32_t bTileX = vm::tileCoordinate(bx), bTileY = vm::tileCoordinate(by);
    if (bTileX == top.x && bTileY == top.y) return 120;
    if (bTileX != top.x && bTileY != top.y) return 113;
    const float cx = float(top.x) + 0.5f, cy = float(top.y) + 0.5f;
    if (vm::dirOfVector(bx - cx, by - cy) != direction) return 113;

    const double length = std::hypot(double(bx) - cx, double(by) - cy);
    // The distance runs from the tile's centre, so half a tile comes off before counting four
    // steps to a tile. An end point 4 tiles away gives (4 - 0.5) * 4 = 14 steps; the 0.0001 keeps
    // rounding noise from making it 15. With whole set, 14 becomes 16.
    const double raw = std::ceil((length - 0.5) * 4 - 0.0001);
    int steps = raw >= kMaxSteps ? kMaxSteps : raw < 0 ? 0 : static_cast<int>(raw);
    if (whole && endPoint) steps = std::min(kMaxSteps, (steps + 3) / 4 * 4);
    if (steps < 1) return 120;
    plan.steps = steps;

    // The foot is worked out afresh from the step count: rounding up may carry it past the end
    // point, and an end point off the middle of the row is brought back to it.
    const float vx = plan.topEdgeX + float(steps) * kStairStepLength * plan.dirX;
    const float vy = plan.topEdgeY + float(steps) * kStairStepLength * plan.dirY;
    const int32_t landX = vm::tileCoordinate(vx + 0.25f * plan.dirX);
    const int32_t landY = vm::tileCoordinate(vy + 0.25f * plan.dirY);
    if (!c.open(landX, landY)) return 109;
    const float bottom = plan.topHeight - float(steps) * kStairStepRise;

    const bool landingInPool = isPoolTile(landX, landY);
    plan.bottomLevel = 0;
    // Takes the highest floor that is at most 0.09375 above the foot, starting with the storey
    // just below the top. The ground gets no height test here, since its corners may still be
    // moved; a floor too far below is refused after the steps.
    for (int64_t level = topHouse; level >= 1; --level) {
        if (level == 1) {
            if (!landingInPool) plan.bottomLevel = 1;
        } else if (c.hasFloor(level - 1, landX, landY) &&
                   lot.heightAt(static_cast<int32_t>(level - 1), vx, vy) <= bottom + 0.09375f) {
            plan.bottomLevel = static_cast<int>(level);
        }
        if (plan.bottomLevel != 0) break;
    }
    if (plan.bottomLevel == 0) return landingInPool ? 109 : 119;

    int32_t prevX = top.x, prevY = top.y;
    bool crossed = false;
    vm::TilePos tile;
    for (int i = 0; i < steps; ++i) {
        tile = plan.stepTile(i, plan.bottomLevel);
        if (!c.open(tile.x, tile.y)) return 113;
        if (tile.x != prevX || tile.y != prevY) {
            // The upper storey's wall matters only where the flight leaves the top tile; on the
            // bottom storey each tile edge crossed is tested.
            if (!crossed && c.blockingWall(topHouse, prevX, prevY)) return 118;
            crossed = true;
            if (c.blockingWall(plan.bottomLevel - 1, prevX, prevY)) return 118;
            prevX = tile.x;
            prevY = tile.y;
        }
        const int o = i % 4;
        if (plan.bottomLevel == 1) {
            const float n = plan.stepHeight(i);
            const auto [px, py] = plan.stepPoint(i);
            // The ground last: each test only reads the lot.
            if (c.hasQuarters(1, tile.x, tile.y) && isFoundationTile(tile.x, tile.y) &&
                n - c.ground(px, py) + 0.001f < 0.75f)
                return 120;
            const float sx = -0.5f * plan.dirY, sy = 0.5f * plan.dirX;
            if (c.ground(px + sx, py + sy) > n + 0.09375f || c.ground(px - sx, py - sy) > n + 0.09375f) {
                const auto [farA, farB] = c.edge(tile.x, tile.y, true);
                // For the second step of a tile, o = 1, the far edge goes two rises below it, to
                // the height of the fourth step, and the near edge one rise above it, to that of
                // the first.
                const float farHeight = n - float(3 - o) * kStairStepRise;
                if (c.setCorner(farA.first, farA.second, farHeight) != 0 ||
                    c.setCorner(farB.first, farB.second, farHeight) != 0)
                    return c.cornerOr(111);
                if (o != 0) {
                    const auto [nearA, nearB] = c.edge(tile.x, tile.y, false);
                    const float nearHeight = n + float(o) * kStairStepRise;
                    if (c.setCorner(nearA.first, nearA.second, nearHeight) != 0 ||
                        c.setCorner(nearB.first, nearB.second, nearHeight) != 0)
                        return c.cornerOr(111);
                }
            }
        }
        if (c.occupied(tile.x, tile.y, plan.bottomLevel)) return i == 0 ? 115 : 116;
        // The storeys above are asked about once per tile, at its third step, up to the top's
        // level.
        if (o == 2)
            for (int32_t level = plan.bottomLevel + 1; level <= plan.topLevel; ++level)
                if (c.occupied(tile.x, tile.y, level)) return 114;
    }
    // The loop tests an edge only on entering the next tile, so the last tile's far edge is left
    // to this line.
    if (c.blockingWall(plan.bottomLevel - 1, tile.x, tile.y)) return 118;

    if (plan.bottomLevel == 1) {
        for (const auto& [x, y] : {std::pair{landX, landY}, std::pair{landX + 1, landY}, std::pair{landX, landY + 1},
                                   std::pair{landX + 1, landY + 1}}) {
            const int code = c.setCorner(x, y, bottom);
            if (code != 0) return code == 101 || code == 102 ? code : c.cornerOr(111);
        }
        if (bottom > c.ground(vx, vy) + 0.09375f) return 119;
    } else if (std::fabs(lot.heightAt(plan.bottomLevel - 1, vx, vy) - bottom) > 0.09375f) {
        // An upper storey's floor is not moved for a flight, so it has to match the foot both
        // upwards and downwards.
        return 119;
    }
    if (c.occupied(landX, landY, plan.bottomLevel)) return 113;
    if (c.occupied(top.x, top.y, top.level)) return 112;
    return 0;
}

// Plans into a local StairPlan and hands out only the step count. A refusal gives 0, which no
// accepted plan has, and code, when given, tells why.
int LotBuilder::previewStairs(vm::TilePos top, int direction, std::optional<std::pair<float, float>> endPoint,
                              bool whole, int* code) const {
    StairPlan plan;
    const int answer = planStairs(plan, top, direction, endPoint, whole);
    if (code) *code = answer;
    return answer == 0 ? plan.steps : 0;
}

}  // namespace qvt
