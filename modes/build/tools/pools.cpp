// Pools: rectangles dug into the ground (a new pool or one continuing a pool along a whole
// side), bands erased across them, and whole pools deleted with the pools joined to them.
#include <algorithm>
#include <cmath>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Equals 80 percent of the pool price of 75, the same share markerCost credits for a replaced pool
// marker.
constexpr int32_t kRefundPerTile = 60;
constexpr int kPlacementFlagWord = 42;  // 0x200: may stand where the floor is dug away
// Measured over the drag together with the pools it touches, not over the drag alone.
constexpr int64_t kMaxPoolTiles = 900;

BuildEditResult outcome(bool ok, int32_t code, std::string message) {
    BuildEditResult r;
    r.ok = ok;
    r.errorCode = code;
    r.message = std::move(message);
    return r;
}

// Rounds a pool's stored position to a tile corner. NaN, infinite and huge values become a quarter
// of the 64-bit range, which leaves room to add a pool size or a margin without overflow.
int64_t roundedCorner(float v) {
    if (!(std::fabs(v) < 4e18f)) return v < 0 ? INT64_MIN / 4 : INT64_MAX / 4;
    return static_cast<int64_t>(std::llround(v));
}

// The tiles of [x0, x1) × [y0, y1) that lie on the lot, x outer, y inner.
template <typename F>
void forTilesOnLot(const Lot& lot, int64_t x0, int64_t y0, int64_t x1, int64_t y1, F&& visit) {
    // Clamping to the lot first keeps the walk short even when a pool's position or a drag lies
    // far outside.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, lot.width);
    y1 = std::min<int64_t>(y1, lot.height);
    for (int64_t x = x0; x < x1; ++x)
        for (int64_t y = y0; y < y1; ++y) visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// One above the highest id in use, so an empty list gives 1. At UINT32_MAX it stays there instead
// of wrapping round to 0.
uint32_t nextPoolId(const std::vector<LotPool>& pools) {
    uint32_t top = 0;
    for (const LotPool& p : pools) top = std::max(top, p.id);
    return top == UINT32_MAX ? UINT32_MAX : std::max<uint32_t>(top + 1, 1);
}

// Judges a wall by its midpoint, with a margin of 0.01 that leaves out walls running along the
// border. For tiles 3 to 5 the span is 3.01 to 5.99, so a wall along x = 6 does not count while
// one along x = 4 can.
bool wallInside(const LotWall& wall, int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax) {
    const double mx = (double{wall.x1} + wall.x2) / 2, my = (double{wall.y1} + wall.y2) / 2;
    return double(xmin) + 0.01 < mx && mx < double(xmax) + 1.0 - 0.01 && double(ymin) + 0.01 < my &&
           my < double(ymax) + 1.0 - 0.01;
}

}  // namespace

// Returns 0 when the drag may become a pool, otherwise the error code of the first test that
// fails. It changes nothing on the lot. Both pointers may be null, and count is written only on
// success.
int LotBuilder::checkPoolRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::string* message,
                                int32_t* count) const {
    const auto refuse = [&](int code, std::string reason) {
        if (message) *message = std::move(reason);
        return code;
    };
    if (!(lot.firstLevel <= 0 && int64_t{lot.firstLevel} + lot.levelCount >= 1) || lot.elevations.empty() ||
        !lot.holdsEveryCorner())
        return refuse(138, "no terrain");
    const auto onLot = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && int64_t{x} < lot.width && int64_t{y} < lot.height;
    };
    // All four corners must be on the lot before anything else uses the coordinates. This bounds
    // the size of the grid below and keeps the xmax + 1 and ymax + 1 sums from overflowing.
    if (!onLot(x0, y0) || !onLot(x0, y1) || !onLot(x1, y0) || !onLot(x1, y1)) return refuse(2, "out of the lot");
    const int32_t xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    // The height comes from the outer corner where the drag began. A drag from x = 8 back to x = 5
    // therefore reads corner 9, and one from 5 to 8 reads corner 5.
    const float height = foundationHeight(x0 > x1 ? xmax + 1 : xmin, y0 > y1 ? ymax + 1 : ymin, true);
    if (checkAreaLevel(0, xmin, ymin, xmax, ymax, height) != 0) return refuse(129, "the ground cannot be levelled");
    if (isFoundationTile(x0, y0)) return refuse(134, "the drag starts on a foundation or a deck");

    // One walk over the objects, not one a tile: the drag preview asks this every frame.
    const auto across = static_cast<size_t>(int64_t{ymax} - ymin + 1);
    // One byte per tile, with y running fastest. With xmin 3, ymin 2 and ymax 5, across is 4 and
    // tile (4, 3) lands at 1 * 4 + 1 = 5.
    std::vector<uint8_t> blocked(static_cast<size_t>(int64_t{xmax} - xmin + 1) * across, 0);
    for (const auto& [id, object] : vm.objects) {
        // Objects held in a container, or with a negative position, do not occupy a tile here.
        if (!object || object->x < 0 || object->y < 0 || object->data[vm::data::Container] != 0) continue;
        const vm::TilePos at = vm::tileAt(object->x, object->y, object->level);
        // Objects at level 1 are the ones set against lot level 0. The bounds test also keeps the
        // index into blocked in range.
        if (at.level != 1 || at.x < xmin || at.x > xmax || at.y < ymin || at.y > ymax) continue;
        // A person blocks whatever the flag says; another object blocks only without the 0x200
        // placement flag.
        if (object->isPerson() || (object->data[kPlacementFlagWord] & 0x200) == 0)
            blocked[static_cast<size_t>(at.x - xmin) * across + static_cast<size_t>(at.y - ymin)] = 1;
    }
    int32_t counted = 0;
    for (int32_t x = xmin; x <= xmax; ++x)
        for (int32_t y = ymin; y <= ymax; ++y) {
            // Tiles that are pool already skip the remaining tile tests and are left out of the
            // count.
            if (isPoolTile(x, y)) continue;
            if (!isEditable(x, y, 0)) {
                // The same obstacle gives code 2 at a corner of the drag and 129 elsewhere.
                const bool corner = (x == x0 || x == x1) && (y == y0 || y == y1);
                return refuse(corner ? 2 : 129, "not editable at " + pointText(x, y));
            }
            if (isFoundationTile(x, y)) return refuse(134, "pools only go in the terrain");
            // Water above the ground at any one of the tile's four corners is enough to refuse.
            for (int32_t cx = x; cx <= x + 1; ++cx)
                for (int32_t cy = y; cy <= y + 1; ++cy)
                    if (lot.waterLevel(cx, cy) > lot.elevation(0, cx, cy)) return refuse(30, "water at " + pointText(x, y));
            if (blocked[static_cast<size_t>(x - xmin) * across + static_cast<size_t>(y - ymin)])
                return refuse(12, "something is in the way at " + pointText(x, y));
            ++counted;
        }
    for (const LotWall& wall : lot.walls)
        if (wall.level1 == 0 && wallInside(wall, xmin, ymin, xmax, ymax)) return refuse(70, "a wall is in the way");

    // Computed in doubles, so large sizes cannot overflow an integer product.
    const double area = (double(xmax) + 1 - xmin) * (double(ymax) + 1 - ymin);
    double total = area;
    for (const LotPool& pool : lot.pools) {
        if (pool.level != 0) continue;
        const double px = pool.x, py = pool.y, pw = pool.sizeX, ph = pool.sizeY;
        // Pools that neither overlap nor touch the drag, within 0.01, are ignored. Touching at a
        // single corner is enough to be considered.
        if (!(px <= xmax + 1 + 0.01 && px + pw >= xmin - 0.01 && py <= ymax + 1 + 0.01 && py + ph >= ymin - 0.01))
            continue;
        const double bx = std::max(px + pw, double(xmax) + 1) - std::min(px, double(xmin));
        const double by = std::max(py + ph, double(ymax) + 1) - std::min(py, double(ymin));
        // The box around pool and drag must have exactly the area of the two added up. A 4 by 3
        // pool at (0, 0) with a drag over x 4 to 5 and y 0 to 2 gives 6 * 3 = 12 + 6, which
        // passes. Stopping the drag at y = 1 gives 18 against 12 + 4, so the side is not continued
        // whole and it is refused.
        if (bx * by != pw * ph + area) return refuse(134, "the pool and the drag must make one rectangle");
        total += pw * ph;
    }
    if (total > kMaxPoolTiles) return refuse(134, "a pool of more than 900 tiles");
    if (count) *count = counted;
    return 0;
}

// Checks the region, then prices it, and only then marks, levels and lays the floor. A refusal
// leaves the lot as it was, either because nothing has been touched yet or because the snapshot is
// put back.
BuildEditResult LotBuilder::digPool(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::string reason;
    int32_t counted = 0;
    if (const int code = checkPoolRegion(x0, y0, x1, y1, &reason, &counted); code != 0)
        return outcome(false, code, "cannot dig a pool: " + reason);
    const int32_t xmin = std::min(x0, x1), xmax = std::max(x0, x1), ymin = std::min(y0, y1), ymax = std::max(y0, y1);
    std::vector<std::pair<int32_t, int32_t>> fresh;
    if (counted > 0)
        for (int32_t x = xmin; x <= xmax; ++x)
            for (int32_t y = ymin; y <= ymax; ++y)
                if (!isPoolTile(x, y)) fresh.emplace_back(x, y);
    if (fresh.empty()) return outcome(true, 0, "the pool is there already");

    // Taken before the bottom level is added, so that restoring it, or undoing the edit later,
    // covers that change too.
    LotArchitecture before = snapshot();
    // Pool floors and pool markers live on level -1, which a lot starting at level 0 does not have
    // yet.
    if (lot.firstLevel >= 0) lot.addBottomLevel();
    // Same corner rule as in checkPoolRegion, so the ground is levelled to the height that was
    // checked.
    const float height = foundationHeight(x0 > x1 ? xmax + 1 : xmin, y0 > y1 ? ymax + 1 : ymin, true);
    // Has to come before setMarkers: quarters already marked as pool cost nothing, so pricing
    // afterwards would find nothing to charge. Four bare tiles come to 300.
    const int32_t cost = markerCost(-1, xmin, ymin, xmax, ymax, Pool);
    if (!vm.canAfford(cost)) {
        restore(before);
        return outcome(false, 0, "not enough money (" + formatPrice(cost) + ")");
    }
    setMarkers(-1, xmin, ymin, xmax, ymax, Pool);
    levelArea(0, xmin, ymin, xmax, ymax, height, true, true);
    const uint16_t floor = lot.floorPatternNames.idOf("floor_poolroundedlipblue", 1);
    // Only the new tiles get the default pool floor; tiles that were pool before keep theirs.
    for (const auto& [x, y] : fresh)
        for (int q = 0; q < 4; ++q) {
            lot.setFloorQuarter(-1, x, y, q, floor);
            lot.setTileQuarterValue(-1, x, y, q, 1);
        }
    // Hides the ground over the whole drag; freePoolTile sets these values back to 1.
    for (int32_t x = xmin; x <= xmax; ++x)
        for (int32_t y = ymin; y <= ymax; ++y)
            for (int q = 0; q < 4; ++q) lot.setTileQuarterValue(0, x, y, q, 0);
    // The new record covers the drag alone. A pool it continues keeps its own record, and
    // deletePool later finds the two again by their shared edge.
    LotPool pool;
    pool.id = nextPoolId(lot.pools);
    pool.x = static_cast<float>(xmin);
    pool.y = static_cast<float>(ymin);
    pool.level = 0;
    pool.sizeX = xmax + 1 - xmin;
    pool.sizeY = ymax + 1 - ymin;
    pool.depth = 0.25f;
    pool.extra1 = 1;
    pool.extra2 = 0;
    lot.pools.push_back(pool);
    // Runs after the record is in the list, so that the walls take the new pool into account.
    rebuildPoolWalls();

    vm.adjustFunds(-cost);
    applyPending();
    // The snapshot is moved away here, so nothing after this line may use it. The cost is positive
    // for money spent; erasing and deleting pass a negative one.
    commitEdit(std::move(before), cost, {}, {});
    BuildEditResult done = outcome(true, 0, "a pool of " + std::to_string(fresh.size()) + " tiles for " + formatPrice(cost));
    done.cost = cost;
    done.count = static_cast<int32_t>(fresh.size());
    return done;
}

// Frees a tile that no pool holds any more: no pool floor below, the ground shown again,
// no pool marker. With floorOnly, only a tile that has a pool floor below; whether it had.
static bool freePoolTile(LotBuilder& b, int32_t x, int32_t y, bool floorOnly) {
    Lot& lot = b.lot;
    // The level test must come first, since the quarters of level -1 can only be read if the lot
    // has that level. The first quarter stands for the whole tile.
    if (floorOnly && (!(lot.firstLevel <= -1 && int64_t{lot.firstLevel} + lot.levelCount >= 0) ||
                      lot.tileQuarters(-1, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[0] == 0))
        return false;
    for (int q = 0; q < 4; ++q) {
        lot.setFloorQuarter(-1, x, y, q, 0);
        lot.setTileQuarterValue(0, x, y, q, 1);
    }
    b.setMarkers(-1, x, y, x, y, NoMarker);
    return true;
}

// Removes the dragged band from each ground-level pool it meets and keeps what is left as smaller
// pools. All refusals are decided before the snapshot, so a refused drag changes nothing, even
// when other pools under it could have been cut.
BuildEditResult LotBuilder::erasePool(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The far edges are exclusive: a drag over tiles 3 to 5 becomes 3 up to 6. Widening before
    // adding 1 avoids overflow.
    const int64_t dx0 = std::min(x0, x1), dx1 = int64_t{std::max(x0, x1)} + 1;
    const int64_t dy0 = std::min(y0, y1), dy1 = int64_t{std::max(y0, y1)} + 1;
    struct Cut {
        int64_t px, py, w, h, ox0, ox1, oy0, oy1;
    };
    const auto cutOf = [&](const LotPool& pool) -> std::optional<Cut> {
        if (pool.level != 0) return std::nullopt;
        Cut c{roundedCorner(pool.x), roundedCorner(pool.y), pool.sizeX, pool.sizeY, 0, 0, 0, 0};
        c.ox0 = std::max(c.px, dx0);
        c.ox1 = std::min(dx1, c.px + c.w);
        c.oy0 = std::max(c.py, dy0);
        c.oy1 = std::min(dy1, c.py + c.h);
        // A pool that only touches the band along an edge has an empty overlap and is not cut.
        if (c.ox0 >= c.ox1 || c.oy0 >= c.oy1) return std::nullopt;
        return c;
    };
    bool any = false;
    for (const LotPool& pool : lot.pools) {
        const auto c = cutOf(pool);
        if (!c) continue;
        any = true;
        // The band must span the pool fully in at least one direction, because what remains has to
        // be rectangles.
        if (c->ox1 - c->ox0 != c->w && c->oy1 - c->oy0 != c->h)
            return outcome(false, 135, "cannot erase the pool: the drag must cross the pool through");
        // A remainder of 0 or of 2 and more is fine; exactly 1 is refused. For a pool over x 2 to
        // 7, erasing 3 to 4 leaves one column on the left and fails, while erasing 4 to 5 leaves
        // two on each side.
        for (const int64_t left : {c->ox0 - c->px, c->px + c->w - c->ox1, c->oy0 - c->py, c->py + c->h - c->oy1})
            if (left == 1) return outcome(false, 135, "cannot erase the pool: it would leave a strip of the pool one tile wide");
    }
    if (!any) return outcome(true, 0, "no pool there");
    for (const auto& [id, object] : vm.objects) {
        if (!object || !object->isPerson() || object->level > 1 || object->x < 0 || object->y < 0) continue;
        const double tx = std::floor(object->x), ty = std::floor(object->y);
        // The range test comes before the casts, so only values inside the drag are converted to
        // int32_t.
        if (tx >= double(dx0) && tx < double(dx1) && ty >= double(dy0) && ty < double(dy1) &&
            isPoolTile(static_cast<int32_t>(tx), static_cast<int32_t>(ty)))
            return outcome(false, 45, "cannot erase the pool: a Tavi is in it");
    }

    LotArchitecture before = snapshot();
    // Taken from the list as it was before the cut, so the pieces are numbered on from every
    // existing pool.
    uint32_t next = nextPoolId(lot.pools);
    std::vector<LotPool> kept;
    for (const LotPool& pool : lot.pools) {
        const auto c = cutOf(pool);
        if (!c) {
            kept.push_back(pool);
            continue;
        }
        // A piece copies the old pool, so level, depth and the extra values carry over; only id,
        // position and size are replaced.
        const auto piece = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
            LotPool p = pool;
            p.id = next;
            if (next != UINT32_MAX) ++next;
            p.x = static_cast<float>(x);
            p.y = static_cast<float>(y);
            p.sizeX = static_cast<int32_t>(w);
            p.sizeY = static_cast<int32_t>(h);
            kept.push_back(p);
        };
        // A band narrower than the pool in x must span it in y, so the pieces lie to its left and
        // right. Otherwise they lie on either side in y, and a pool covered completely leaves
        // none.
        if (c->ox1 - c->ox0 != c->w) {
            if (c->ox0 > c->px) piece(c->px, pool.y, c->ox0 - c->px, c->h);
            if (c->ox1 < c->px + c->w) piece(c->ox1, pool.y, c->px + c->w - c->ox1, c->h);
        } else {
            if (c->oy0 > c->py) piece(pool.x, c->py, c->w, c->oy0 - c->py);
            if (c->oy1 < c->py + c->h) piece(pool.x, c->oy1, c->w, c->py + c->h - c->oy1);
        }
    }
    // The list is replaced before tiles are freed, so that isPoolTile below answers for the pools
    // that remain.
    lot.pools = std::move(kept);
    int32_t freed = 0;
    forTilesOnLot(lot, dx0, dy0, dx1, dy1, [&](int32_t x, int32_t y) {
        // Only tiles that really had a pool floor are freed and counted, so dragging over plain
        // ground beside the pool earns nothing.
        if (!isPoolTile(x, y) && freePoolTile(*this, x, y, true)) ++freed;
    });
    rebuildPoolWalls();
    const int32_t refund = kRefundPerTile * freed;
    vm.adjustFunds(refund);
    applyPending();
    commitEdit(std::move(before), -refund, {}, {});
    BuildEditResult done =
        outcome(true, 0, std::to_string(freed) + " pool tiles erased for " + formatPrice(refund) + " back");
    done.cost = -refund;
    done.count = freed;
    return done;
}

// Deletes the pool under the tile and every ground-level pool connected to it, directly or through
// others. Finding no pool counts as success with nothing done.
BuildEditResult LotBuilder::deletePool(int32_t x, int32_t y) {
    const auto holds = [](const LotPool& p, double tx, double ty) {
        return double{p.x} <= tx && tx < double{p.x} + p.sizeX && double{p.y} <= ty && ty < double{p.y} + p.sizeY;
    };
    const auto found = std::find_if(lot.pools.begin(), lot.pools.end(),
                                    [&](const LotPool& p) { return p.level == 0 && holds(p, x, y); });
    if (found == lot.pools.end()) return outcome(true, 0, "no pool there");
    // Position and size are copied here because erasing from lot.pools later makes the iterator
    // unusable.
    const int64_t px = roundedCorner(found->x), py = roundedCorner(found->y);
    const int64_t pw = found->sizeX, ph = found->sizeY;
    for (const auto& [id, object] : vm.objects) {
        if (!object || object->x < 0 || object->y < 0) continue;
        const double tx = std::floor(object->x), ty = std::floor(object->y);
        // Grow widens the rectangle by that many tiles on each side. People are tested against the
        // pool itself, ladders and boards also against the ring of tiles around it.
        const auto inside = [&](int64_t grow) {
            return tx >= double(px - grow) && tx < double(px + pw + grow) && ty >= double(py - grow) &&
                   ty < double(py + ph + grow);
        };
        if (object->isPerson()) {
            if (object->level <= 1 && inside(0)) return outcome(false, 45, "cannot delete the pool: a Tavi is in it");
            continue;
        }
        const std::string name = object->name();
        // Ladders and diving boards are recognised by a piece of their name, so renaming such
        // objects would switch this test off.
        if (inside(1) && (name.find("Pool Ladder") != std::string::npos || name.find("Diving Board") != std::string::npos))
            return outcome(false, 46, "cannot delete the pool: its ladder or diving board first");
    }

    LotArchitecture before = snapshot();
    // Pools sharing a stretch of edge, or overlapping, go together.
    const auto joined = [](const LotPool& a, const LotPool& b) {
        const double ax0 = a.x, ax1 = double{a.x} + a.sizeX, ay0 = a.y, ay1 = double{a.y} + a.sizeY;
        const double bx0 = b.x, bx1 = double{b.x} + b.sizeX, by0 = b.y, by1 = double{b.y} + b.sizeY;
        const double ox = std::min(ax1, bx1) - std::max(ax0, bx0), oy = std::min(ay1, by1) - std::max(ay0, by0);
        // One overlap must be positive while the other may be 0, so a shared edge joins and a
        // shared corner does not. A 4 by 3 pool at (0, 0) joins one at (4, 0), where ox is 0 and
        // oy positive, but not one at (4, 3), where both are 0.
        return (ox > 0 && oy >= 0) || (oy > 0 && ox >= 0);
    };
    std::vector<bool> chosen(lot.pools.size(), false);
    chosen[static_cast<size_t>(found - lot.pools.begin())] = true;
    // Repeats until a pass adds no pool, which also catches chains: if A touches B and B touches
    // C, deleting A takes C along regardless of list order.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < lot.pools.size(); ++i) {
            if (chosen[i] || lot.pools[i].level != 0) continue;
            for (size_t j = 0; j < lot.pools.size(); ++j)
                if (chosen[j] && joined(lot.pools[i], lot.pools[j])) {
                    chosen[i] = grew = true;
                    break;
                }
        }
    }
    std::vector<LotPool> removed;
    // Goes from the back so that an erase does not shift the indices still to be visited, which
    // must keep matching chosen.
    for (size_t i = lot.pools.size(); i-- > 0;)
        if (chosen[i]) {
            removed.push_back(lot.pools[i]);
            lot.pools.erase(lot.pools.begin() + static_cast<ptrdiff_t>(i));
        }
    // A tile two removed pools share is freed and paid back once.
    std::set<std::pair<int32_t, int32_t>> freedTiles;
    for (const LotPool& pool : removed) {
        const int64_t rx = roundedCorner(pool.x), ry = roundedCorner(pool.y);
        forTilesOnLot(lot, rx, ry, rx + pool.sizeX, ry + pool.sizeY, [&](int32_t tx, int32_t ty) {
            // A tile that a remaining pool still holds is neither freed nor paid for.
            if (isPoolTile(tx, ty) || freedTiles.count({tx, ty})) return;
            freedTiles.insert({tx, ty});
            // Unlike in erasePool, the tile is freed and counted whether or not it has a pool
            // floor below.
            freePoolTile(*this, tx, ty, false);
        });
    }
    rebuildPoolWalls();
    const auto freed = static_cast<int32_t>(freedTiles.size());
    const int32_t refund = kRefundPerTile * freed;
    vm.adjustFunds(refund);
    applyPending();
    commitEdit(std::move(before), -refund, {}, {});
    BuildEditResult done = outcome(true, 0, "pool deleted for " + formatPrice(refund) + " back");
    done.cost = -refund;
    done.count = freed;
    return done;
}

}  // namespace qvt
