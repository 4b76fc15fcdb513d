// The fence arch on one tile edge and the dormer: a small roofed bay of walls.
#include <algorithm>
#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Charged for each wall section of a dormer; the roof itself adds nothing.
constexpr int32_t kWallPrice = 70;
// Index into an object's data words. An object whose word has bit 0x8000 set does not block an
// arch beside it.
constexpr int kPlacementFlagsWord = 40;

int32_t roundCorner(float v) {
    // The negated test also catches NaN, which fails every comparison and ends up as INT32_MIN.
    // The 2e9 limit lies below INT32_MAX (2147483647), so the cast after it can't overflow. Halves
    // round away from zero: 2.5 gives 3.
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// Returns 0 when the edge is free, otherwise a code that placeArch puts into words: 69 for no
// usable tile, 79 for an object on a post, 12 for an arch or object too close. Here li counts
// levels from 0, as arches do, while objects count from 1.
int LotBuilder::testArchClearance(int32_t li, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t level = li + 1;
    struct Tile {
        int32_t x, y;
    };
    Tile beside[2];
    // Finds the tiles on both sides of the edge, whichever way it runs. Edge (5,3)-(5,4) has tiles
    // (4,3) and (5,3); edge (5,3)-(6,3) has (5,2) and (5,3).
    if (x0 == x1) {
        beside[0] = {x0 - 1, std::min(y0, y1)};
        beside[1] = {x0, std::min(y0, y1)};
    } else {
        beside[0] = {std::min(x0, x1), y0 - 1};
        beside[1] = {std::min(x0, x1), y0};
    }
    bool inner = false;
    // One tile is enough, if it is unlocked and not in the outermost ring: on a lot 20 wide, x
    // must be 1 to 18.
    for (const Tile& t : beside)
        inner = inner || (t.x >= 1 && t.y >= 1 && int64_t{t.x} <= int64_t{lot.width} - 2 &&
                          int64_t{t.y} <= int64_t{lot.height} - 2 && !isLocked(0, t.x, t.y));
    if (!inner) return 69;
    auto near = [](float a, int32_t b) { return std::fabs(a - float(b)) <= 0.05f; };
    for (const auto& [id, object] : vm.objects) {
        const vm::Object* o = object.get();
        if (!o || o->isPerson() || o->level != level || o->x < 0 || o->y < 0) continue;
        if ((near(o->x, x0) && near(o->y, y0)) || (near(o->x, x1) && near(o->y, y1))) return 79;
    }
    for (const ArchSegment& arch : lot.archSegments()) {
        // An arch on the same level that shares either end point blocks this one, even when the
        // two edges are in line.
        if (arch.level != li) continue;
        for (const auto& [ex, ey] : {std::pair{x0, y0}, std::pair{x1, y1}})
            if ((arch.x1 == ex && arch.y1 == ey) || (arch.x2 == ex && arch.y2 == ey)) return 12;
    }
    std::vector<Tile> watched;
    // Watches the tiles on both sides of three edges in a row: the one before, the arch's own and
    // the one after. For (5,3)-(6,3) these are x 4, 5 and 6 with y 2 and 3. Adding min(dx, 0)
    // makes the reversed edge (6,3)-(5,3) give the same tiles.
    for (const auto& [px, py] : {std::pair{x0 - dx, y0 - dy}, std::pair{x0, y0}, std::pair{x1, y1}}) {
        const int32_t u = px + std::min(dx, 0), t = py + std::min(dy, 0);
        if (dx != 0)
            watched.insert(watched.end(), {Tile{u, t - 1}, Tile{u, t}});
        else
            watched.insert(watched.end(), {Tile{u - 1, t}, Tile{u, t}});
    }
    for (const auto& [id, object] : vm.objects) {
        const vm::Object* o = object.get();
        if (!o || o->isPerson() || !o->definition || o->level != level || o->x < 0 || o->y < 0) continue;
        if (o->data[kPlacementFlagsWord] & 0x8000) continue;
        const vm::TilePos at = vm::tileAt(o->x, o->y, o->level);
        for (const Tile& w : watched) {
            if (at.x != w.x || at.y != w.y) continue;
            // A corner counts as touching: an object on tile (4,2) blocks an arch that starts at
            // (5,3), because that point is the tile's far corner. The 0.05 is slack for float
            // comparison.
            for (const auto& [ex, ey] : {std::pair{x0, y0}, std::pair{x1, y1}})
                if (float(ex) >= float(w.x) - 0.05f && float(ex) <= float(w.x) + 1.05f && float(ey) >= float(w.y) - 0.05f &&
                    float(ey) <= float(w.y) + 1.05f)
                    return 12;
        }
    }
    return 0;
}

// Checks run in the order shape, existing arch, edge, clearance, money, and nothing changes until
// all have passed. A refusal therefore leaves both the lot and the funds untouched.
BuildEditResult LotBuilder::placeArch(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                      const FenceArchEntry& arch) {
    BuildEditResult result;
    if (x0 != x1 && y0 != y1) {
        result.errorCode = 76;
        result.message = "cannot build diagonally";
        return result;
    }
    // Widened to 64 bits so that far-apart coordinates can't overflow the subtraction.
    if (std::llabs(int64_t{x1} - x0) + std::llabs(int64_t{y1} - y0) != 1) {
        result.message = "an arch spans one tile edge";
        return result;
    }
    const int32_t li = level - 1;
    // Must come before testEdge, which reports an arch on the edge as 65. Placing the same arch
    // again succeeds at no cost.
    if (lot.hasArchAt(li, x0, y0, x1, y1)) {
        result.ok = true;
        result.message = "the arch is there already";
        return result;
    }
    if (const int code = testEdge(li, x0, y0, x1, y1, 2)) {
        result.errorCode = code;
        result.message = code == 64   ? "cannot place the arch off the lot"
                         : code == 69 ? "cannot place the arch on a locked tile (the road strip)"
                         : code == 65 ? "cannot place the arch: a wall or an arch is on that edge"
                         : code == 80 ? "cannot place the arch next to a wall"
                                      : "cannot place the arch: the ground is not flat";
        return result;
    }
    if (const int code = testArchClearance(li, x0, y0, x1, y1)) {
        result.errorCode = code;
        result.message = code == 69   ? "cannot place the arch off the lot"
                         : code == 79 ? "cannot place the arch: an object is on its fence post"
                                      : "cannot place the arch: it would intersect other objects";
        return result;
    }
    const int32_t cost = arch.price;
    if (!vm.canAfford(cost)) {
        result.errorCode = 22;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    // Taken before the first change, as commitEdit needs the lot as it was.
    LotArchitecture before = snapshot();
    lot.addArch(li, x0, y0, x1, y1);
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; INT32_MAX
    // is the nearest value.
    vm.adjustFunds(cost == INT32_MIN ? INT32_MAX : -cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.ok = true;
    result.cost = cost;
    result.count = 1;
    result.message = arch.name + " on " + pointText(x0, y0) + "-" + pointText(x1, y1) + " for " + formatPrice(cost);
    return result;
}

// Finding no arch still counts as success, with a count and cost left at their defaults. A null
// entry removes the arch without a refund.
BuildEditResult LotBuilder::deleteArch(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       const FenceArchEntry* arch) {
    BuildEditResult result;
    const int32_t li = level - 1;
    result.ok = true;
    if (!lot.hasArchAt(li, x0, y0, x1, y1)) {
        result.message = "no arch there";
        return result;
    }
    LotArchitecture before = snapshot();
    lot.removeArch(li, x0, y0, x1, y1);
    // Pays back 80 percent with the fraction cut off: a price of 99 gives 79. The edit is then
    // recorded with a negative cost, since money came in.
    const auto refund = arch ? static_cast<int32_t>(static_cast<float>(arch->price) * 0.8f) : 0;
    vm.adjustFunds(refund);
    applyPending();
    commitEdit(std::move(before), refund == INT32_MIN ? INT32_MAX : -refund, {}, {});
    result.cost = -refund;
    result.count = 1;
    result.message = "arch taken off for " + formatPrice(refund);
    return result;
}

// Works out the rectangle, tests each section of its outline, then builds four walls and a roof
// one level up. All refusals come before the snapshot, so a failed attempt changes nothing.
BuildEditResult LotBuilder::placeDormer(int kind, int32_t level, int32_t x, int32_t y, int direction) {
    BuildEditResult result;
    if (kind < 6 || kind > 11) {
        result.message = "not a dormer";
        return result;
    }
    // Kinds 6, 7 and 8 are 1, 2 and 3 wide, and 9 to 11 repeat the widths with a hip roof. Depth
    // is two more than width, so kind 7 measures 2 by 4.
    const int32_t w = (kind - 6) % 3 + 1, depth = w + 2;
    int64_t cx = x, cy = y, ex, ey;
    // The dormer reaches from (x, y) toward larger y for 0, smaller x for 2, smaller y for 4 and
    // larger x for any other value. Kind 7 at (10,10) with direction 4 covers (10,6) to (12,10).
    // The 64-bit corners let the bounds check below run without overflow.
    if (direction == 0) {
        ex = w, ey = depth;
    } else if (direction == 2) {
        cx -= depth, ex = depth, ey = w;
    } else if (direction == 4) {
        cy -= depth, ex = w, ey = depth;
    } else {
        ex = depth, ey = w;
    }
    const int32_t li = level - 1;
    if (!hasLevel(li) || level > 4) {
        result.errorCode = 6;
        result.message = "cannot place a dormer: no level above";
        return result;
    }
    if (cx < 0 || cy < 0 || cx + ex > lot.width || cy + ey > lot.height) {
        result.errorCode = 2;
        result.message = "cannot place a dormer: out of the lot";
        return result;
    }
    const auto x0 = static_cast<int32_t>(cx), y0 = static_cast<int32_t>(cy);
    const auto x1 = static_cast<int32_t>(cx + ex), y1 = static_cast<int32_t>(cy + ey);
    const RunSegment sides[4] = {{x0, y0, x0, y1}, {x1, y0, x1, y1}, {x0, y0, x1, y0}, {x0, y1, x1, y1}};
    std::vector<RunSegment> sections;
    for (const RunSegment& side : sides) {
        for (const RunSegment& s : splitRun(side.x0, side.y0, side.x1, side.y1)) {
            for (const LotWall& wall : lot.walls) {
                // Only walls on the dormer's own level with a type up to 255 can block it. One
                // shared end point is enough, so the outline can't join onto existing walls.
                if (wall.level1 != li || wall.type > 255) continue;
                const int32_t ax = roundCorner(wall.x1), ay = roundCorner(wall.y1);
                const int32_t bx = roundCorner(wall.x2), by = roundCorner(wall.y2);
                const bool touches = (ax == s.x0 && ay == s.y0) || (bx == s.x0 && by == s.y0) ||
                                     (ax == s.x1 && ay == s.y1) || (bx == s.x1 && by == s.y1);
                if (touches) {
                    result.errorCode = 8;
                    result.message = "cannot place a dormer: a wall is in the way at " + pointText(s.x0, s.y0);
                    return result;
                }
            }
            int code = 0;
            const std::string reason = checkEdge(level, s.x0, s.y0, s.x1, s.y1, &code, false, true);
            // Code 72 is the one refusal from checkEdge that a dormer ignores.
            if (!reason.empty() && code != 72) {
                result.errorCode = code;
                result.message = "cannot place a dormer: " + reason;
                return result;
            }
            sections.push_back(s);
        }
    }
    // Twelve sections cost 840. The price follows the sections tested, while result.count further
    // down reports the walls that were really added.
    const int32_t cost = kWallPrice * static_cast<int32_t>(sections.size());
    if (!vm.canAfford(cost)) {
        result.errorCode = 22;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    LotArchitecture before = snapshot();
    // The roof goes on the level above the walls, so that level is created first if the lot does
    // not have it.
    if (!hasLevel(li + 1)) lot.addTopLevel();
    const uint32_t blank = blankPatternPair();
    int32_t count = 0;
    for (const RunSegment& s : sections) count += lot.addWall(li, s.x0, s.y0, s.x1, s.y1, 1, blank).ok;
    uint32_t newId = 0;
    // One above the highest id in use, so ids stay unique even after a roof in the middle was
    // removed; a lot without roofs starts at 1.
    for (const LotRoof& r : lot.roofs) newId = std::max(newId, r.id);
    // The newest roof lends its pattern and shape, so the dormer matches it; without one they are
    // 0 and 0.5. The pointer is read before push_back, which may move the list and leave it
    // dangling.
    const LotRoof* last = lot.roofs.empty() ? nullptr : &lot.roofs.back();
    const LotRoof roof{newId + 1,
                       float(x0),
                       float(y0),
                       float(x1),
                       float(y1),
                       li + 1,
                       static_cast<uint32_t>(li + 1),
                       kind < 9 ? 4u : 5u,
                       last ? last->pattern : 0,
                       last ? last->shapeParameter : 0.5f,
                       0};
    // Has to be read before the roof is added: syncGableWalls is given the edges as they stood
    // without it.
    const std::vector<RunSegment> old = roofWallEdges(li + 1);
    lot.roofs.push_back(roof);
    syncGableWalls(li + 1, old);
    vm.adjustFunds(-cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.ok = true;
    result.cost = cost;
    result.count = count;
    result.message = "a " + std::to_string(w) + "-wide " + (kind < 9 ? "gable" : "hip") + " dormer at " +
                     pointText(x0, y0) + "-" + pointText(x1, y1) + " for " + formatPrice(cost);
    return result;
}

}  // namespace qvt
