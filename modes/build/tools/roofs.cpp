// Roofs: the placement test of a new roof, the gable walls under the gabled types, placing
// and deleting one roof, the automatic roof over the rooms and the whole-lot operations.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "lot/house/roof_mesh.h"
#include "lot/house/roof_model.h"
#include "modes/build/tools/lot_builder.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Serves both as the open upper limit for a roof query and as the answer that no roof lies over a
// point.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The roof meshes build only roofs whose corners are finite and at most 16 tiles beyond
// the lot; the tools pass over the others in the same way.
bool buildableRoof(const Lot& lot, const LotRoof& roof) {
    const float w = static_cast<float>(lot.width), h = static_cast<float>(lot.height);
    // The finite test comes first because a NaN would pass both comparisons. On a lot 64 wide, x
    // may run from -16 to 80.
    for (const float x : {roof.x1, roof.x2})
        if (!std::isfinite(x) || x < -16.0f || x > w + 16.0f) return false;
    for (const float y : {roof.y1, roof.y2})
        if (!std::isfinite(y) || y < -16.0f || y > h + 16.0f) return false;
    return true;
}

// Halves round away from zero, so 2.5 becomes 3. The roof must have passed buildableRoof first,
// which keeps the value within the integer range.
int32_t nearest(float v) { return static_cast<int32_t>(std::lroundf(v)); }

// Direction does not matter: (0,0)-(1,0) and (1,0)-(0,0) are the same edge.
bool sameEdge(const RunSegment& a, const RunSegment& b) {
    return (a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) ||
           (a.x0 == b.x1 && a.y0 == b.y1 && a.x1 == b.x0 && a.y1 == b.y0);
}

bool listed(const std::vector<RunSegment>& list, const RunSegment& s) {
    return std::any_of(list.begin(), list.end(), [&](const RunSegment& t) { return sameEdge(s, t); });
}

// One above the largest id in use, or 1 on a lot without roofs. Each new roof must be in the list
// before the next id is asked for.
uint32_t newRoofId(const Lot& lot) {
    uint32_t largest = 0;
    for (const LotRoof& roof : lot.roofs) largest = std::max(largest, roof.id);
    return largest + 1;
}

// A new roof takes the pattern of the roof at the end of the list, or 0 if there is none.
uint32_t lastPattern(const Lot& lot) { return lot.roofs.empty() ? 0 : lot.roofs.back().pattern; }

// Both 0 and 0xFFFF stand for a quarter that lies in no room.
bool inRoom(uint16_t v) { return v != 0 && v != 0xFFFF; }

}  // namespace

// Works out from the roofs alone which edges of a level call for a gable wall, whether or not a
// wall stands there. Callers take this list before and after a change and hand the first one to
// syncGableWalls.
std::vector<RunSegment> LotBuilder::roofWallEdges(int32_t li) const {
    std::vector<RunSegment> edges;
    for (const LotRoof& roof : lot.roofs) {
        if (roof.level != li || (roof.type != 1 && roof.type != 3 && roof.type != 4) || !buildableRoof(lot, roof))
            continue;
        // The sorted values give the sides, while bx and by keep the second corner as it was
        // drawn, which type 1 needs.
        const int32_t ax = nearest(roof.x1), ay = nearest(roof.y1), bx = nearest(roof.x2), by = nearest(roof.y2);
        const int32_t mnx = std::min(ax, bx), mxx = std::max(ax, bx), mny = std::min(ay, by), mxy = std::max(ay, by);
        const RunSegment alongX[2] = {{mnx, mny, mxx, mny}, {mnx, mxy, mxx, mxy}};
        const RunSegment alongY[2] = {{mnx, mny, mnx, mxy}, {mxx, mny, mxx, mxy}};
        std::vector<RunSegment> sides;
        // Type 1 has walls on both long sides and on the end at its second corner. From (0,0) to
        // (6,4) these are the sides y = 0 and y = 4 and the end x = 6; drawn the other way round,
        // the end is x = 0.
        if (roof.type == 1) {
            if (std::fabs(roof.x2 - roof.x1) >= std::fabs(roof.y2 - roof.y1))
                sides = {alongX[0], alongX[1], {bx, mny, bx, mxy}};
            else
                sides = {alongY[0], alongY[1], {mnx, by, mxx, by}};
        } else {
            // Type 3 gets the long pair of sides and type 4 the short pair. At 4 by 6, type 3
            // takes the two sides of length 6 along y, and type 4 the two of length 4 along x.
            const bool xShort = mxx - mnx < mxy - mny;
            const bool onYSides = (roof.type == 3) == xShort;
            if (onYSides)
                sides = {alongY[0], alongY[1]};
            else
                sides = {alongX[0], alongX[1]};
        }
        for (const RunSegment& side : sides) {
            for (const RunSegment& s : splitRun(side.x0, side.y0, side.x1, side.y1)) {
                // The middle of each piece decides. If it lies inside another roof of this level
                // the piece gets no wall; the margin of 0.01 keeps an edge on that roof's border.
                const float mx = (float(s.x0) + float(s.x1)) / 2, my = (float(s.y0) + float(s.y1)) / 2;
                const bool inside = std::any_of(lot.roofs.begin(), lot.roofs.end(), [&](const LotRoof& other) {
                    if (&other == &roof || other.level != li) return false;
                    return mx > std::fmin(other.x1, other.x2) + 0.01f && mx < std::fmax(other.x1, other.x2) - 0.01f &&
                           my > std::fmin(other.y1, other.y2) + 0.01f && my < std::fmax(other.y1, other.y2) - 0.01f;
                });
                // Two roofs that share a border would give the same edge twice, so it is listed
                // once.
                if (!inside && !listed(edges, s)) edges.push_back(s);
            }
        }
    }
    return edges;
}

// Must be called after lot.roofs has changed, with the edges taken before. Edges in both lists are
// left alone, so a gable wall the player has removed does not come back with each roof edit.
void LotBuilder::syncGableWalls(int32_t li, const std::vector<RunSegment>& old) {
    const std::vector<RunSegment> now = roofWallEdges(li);
    for (const RunSegment& s : old) {
        if (listed(now, s)) continue;
        const LotWall* wall = lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1);
        // Only walls of type 3 go. A wall of another type along the same edge stays when the roof
        // is taken away.
        if (wall && wall->type == 3) lot.removeWall(li, s.x0, s.y0, s.x1, s.y1, &pendingRoomEdits);
    }
    const uint32_t blank = blankPatternPair();
    for (const RunSegment& s : now) {
        // Any wall already on the edge is kept, and no gable wall is put in its place.
        if (listed(old, s) || lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1)) continue;
        lot.addWall(li, s.x0, s.y0, s.x1, s.y1, 3, blank);
    }
}

// Returns 0 when the roof may be placed, otherwise the code of the first test that fails. The lot
// is not changed, so placeRoof can call it before its snapshot.
int LotBuilder::testRoof(const LotRoof& roof) const {
    // The limit itself is refused: 46 by 40 is 1840 tiles and fails, while 46 by 39 is 1794 and
    // passes.
    if (std::fabs(roof.x1 - roof.x2) * std::fabs(roof.y1 - roof.y2) >= 1840.0f) return 16;
    for (const auto& [fx, fy] : {std::pair{roof.x1, roof.y1}, std::pair{roof.x2, roof.y2}}) {
        // Written as a negated comparison so that NaN is skipped too; converting such a value or a
        // huge one to an integer would be undefined.
        if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) continue;
        const auto cx = static_cast<int64_t>(fx), cy = static_cast<int64_t>(fy);
        // Checks the four tiles that meet at the corner. For (5,7) these are x 4 to 5 and y 6 to
        // 7, so a corner on the very border of the lot gives 126.
        for (int64_t i = cx - 1; i <= cx; ++i)
            for (int64_t j = cy - 1; j <= cy; ++j)
                if (i < 0 || j < 0 || i >= lot.width || j >= lot.height || isLocked(0, i, j)) return 126;
    }
    const bool diagonal = roof.type >= 10 && roof.type <= 14;
    if (buildableRoof(lot, roof)) {
        std::optional<Roof> geometry;
        std::optional<RoofMesh> alone;
        float bx0, by0, bx1, by1;
        if (diagonal) {
            // Gives the two missing corners of a rectangle turned by 45 degrees. From (10,10) to
            // (12,16), w is 2 and h is 4, so the corners are (10,10), (14,14), (12,16) and (8,12).
            const float w = ((roof.y2 - roof.y1) - (roof.x2 - roof.x1)) / 2;
            const float h = ((roof.x2 - roof.x1) + (roof.y2 - roof.y1)) / 2;
            const float xs[4] = {roof.x1, roof.x1 + h, roof.x2, roof.x1 - w};
            const float ys[4] = {roof.y1, roof.y1 + h, roof.y2, roof.y1 + w};
            bx0 = std::floor(*std::min_element(xs, xs + 4));
            bx1 = std::ceil(*std::max_element(xs, xs + 4));
            by0 = std::floor(*std::min_element(ys, ys + 4));
            by1 = std::ceil(*std::max_element(ys, ys + 4));
            // A lot holding this one roof, so that the height query further down answers for the
            // new roof without its neighbours.
            Lot single;
            single.width = lot.width;
            single.height = lot.height;
            single.firstLevel = lot.firstLevel;
            single.levelCount = lot.levelCount;
            single.elevations = lot.elevations;
            single.roofs = {roof};
            alone = buildRoofMesh(single);
        } else if (roof.type >= 1 && roof.type <= 6) {
            // The corner may lie up to 16 tiles outside, so the ground height is taken at the
            // nearest point of the lot.
            const float cx = std::clamp(roof.x1, 0.0f, float(lot.width));
            const float cy = std::clamp(roof.y1, 0.0f, float(lot.height));
            geometry = makeRoof(roof, lot.heightAt(roof.level, cx, cy));
            bx0 = std::trunc(geometry->minX);
            // A last tile covered only in part is left out: a maxX of 6.5 gives 6, so tile 5 is
            // the last one tested.
            bx1 = std::trunc(geometry->maxX - 1) + 1;
            by0 = std::trunc(geometry->minY);
            by1 = std::trunc(geometry->maxY - 1) + 1;
        } else {
            bx0 = std::floor(std::fmin(roof.x1, roof.x2));
            bx1 = std::ceil(std::fmax(roof.x1, roof.x2));
            by0 = std::floor(std::fmin(roof.y1, roof.y2));
            by1 = std::ceil(std::fmax(roof.y1, roof.y2));
        }
        // Clamping keeps the casts in range and leaves an empty range for a roof wholly off the
        // lot. The upper bounds are exclusive.
        const auto x0 = static_cast<int64_t>(std::clamp(bx0, 0.0f, float(lot.width)));
        const auto x1 = static_cast<int64_t>(std::clamp(bx1, 0.0f, float(lot.width)));
        const auto y0 = static_cast<int64_t>(std::clamp(by0, 0.0f, float(lot.height)));
        const auto y1 = static_cast<int64_t>(std::clamp(by1, 0.0f, float(lot.height)));
        // The first object on each tile of the range that the test does not pass over, found
        // in one walk of the object table (in table order, as the tile query lists them).
        std::map<std::pair<int64_t, int64_t>, const vm::Object*> deciders;
        for (const vm::Object* o : vm.objectTable) {
            if (!o || o->x < 0 || o->y < 0 || o->data[vm::data::Container] != 0) continue;
            // Objects are matched one level number above the roof's: a roof of level 1 is tested
            // against objects of level 2.
            if (int64_t{o->level} != int64_t{roof.level} + 1 || (o->data[40] & 0x8000)) continue;
            const vm::TilePos at = vm::tileAt(o->x, o->y, o->level);
            if (at.x < x0 || at.x >= x1 || at.y < y0 || at.y >= y1) continue;
            // emplace does nothing when the tile already has an entry, which is what keeps the
            // first object.
            deciders.emplace(std::pair{int64_t{at.x}, int64_t{at.y}}, o);
        }
        // The mesh of all present roofs is built once, and only when an object stands under the
        // new roof.
        std::optional<RoofMesh> existing;
        for (const auto& [tile, decider] : deciders) {
            {
                const auto [i, j] = tile;
                // Each tile is judged at its centre alone.
                const float px = float(i) + 0.5f, py = float(j) + 0.5f;
                float height;
                if (geometry) {
                    if (!geometry->contains(px, py)) continue;
                    height = geometry->heightAt(px, py, 0);
                } else if (alone) {
                    height = alone->roofTopAt(px, py, roof.level, kInfinity, 0);
                } else {
                    continue;
                }
                if (height == kInfinity) continue;
                const float floor = lot.heightAt(roof.level, px, py);
                if (!existing) existing = buildRoofMesh(lot);
                // Where a roof already covers the tile, the new one is tested only if the present
                // roof is at or below this level and its height is more than 0.1 and less than 3
                // above the floor. Other covered tiles are passed over.
                if (existing->roofs.covers(px, py, roof.level)) {
                    if (!existing->roofs.coversAtOrBelow(px, py, roof.level)) continue;
                    const float over = existing->roofs.heightAt(px, py, roof.level);
                    if (over >= floor + 3.0f || over <= floor + 0.1f) continue;
                }
                // An object needs 3 units of height above the floor. Over a floor at 0, a roof at
                // 2.5 gives 127 and one at 3 passes.
                if (height < floor + 3.0f) return 127;
            }
        }
    }
    if (roof.level < 0) return 28;
    if (roof.level == 1 && std::fabs(roof.x1) < 1e9f && std::fabs(roof.y1) < 1e9f &&
        isPoolTile(static_cast<int32_t>(std::floor(roof.x1)), static_cast<int32_t>(std::floor(roof.y1))))
        return 28;
    return 0;
}

// All refusals come before the snapshot, so a failed call leaves neither a change nor a history
// entry. The order of the two corners is kept, because type 1 places its third wall by it.
BuildEditResult LotBuilder::placeRoof(int32_t level, int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t type) {
    BuildEditResult result;
    const bool diagonal = type >= 10 && type <= 14;
    // Diagonal types may share an x or a y: (10,10) to (10,16) still spans a turned square, with w
    // and h both 3.
    if (!((xA != xB && yA != yB) || diagonal)) {
        result.message = "a roof needs an area";
        return result;
    }
    if (!hasLevel(level)) {
        result.errorCode = 3;
        result.message = "cannot put a roof there: no level above";
        return result;
    }
    auto outOfLot = [&]() {
        result.errorCode = 2;
        result.message = "cannot put a roof there: out of the lot";
        return result;
    };
    // Corners are grid points, not tiles, so a value equal to the width or height is still within
    // bounds.
    if (std::min({xA, yA, xB, yB}) < 0 || int64_t{std::max(xA, xB)} > lot.width ||
        int64_t{std::max(yA, yB)} > lot.height)
        return outOfLot();
    // The two corners that were not given can lie outside even when the given ones do not. From
    // (1,5) to (3,11), w is 2 and one corner falls at x = -1. Doubles keep the halves.
    if (diagonal) {
        const double d = double(yB) - yA, w = (d - (double(xB) - xA)) * 0.5;
        const double corners[2][2] = {{xA + d - w, yA + d - w}, {xA - w, yA + w}};
        for (const auto& c : corners)
            if (c[0] < 0 || c[1] < 0 || c[0] > lot.width || c[1] > lot.height) return outOfLot();
    } else if (type < 1 || type > 6) {
        // An unknown type becomes 5 instead of being refused.
        type = 5;
    }
    LotRoof roof{newRoofId(lot), float(xA), float(yA), float(xB), float(yB), level, static_cast<uint32_t>(level),
                 static_cast<uint32_t>(type), lastPattern(lot), 0.5f, 0};
    if (const int code = testRoof(roof)) {
        result.errorCode = code;
        result.message = code == 16    ? "cannot put a roof there: too big"
                         : code == 126 ? "cannot put a roof there: a corner is off the editable lot"
                         : code == 127 ? "cannot put a roof there: it would cut an object"
                                       : "cannot put a roof there: over a pool";
        return result;
    }
    LotArchitecture before = snapshot();
    // Taken before the roof is added. Afterwards both lists would be equal and no gable wall would
    // be built.
    const std::vector<RunSegment> old = roofWallEdges(level);
    lot.roofs.push_back(roof);
    syncGableWalls(level, old);
    applyPending();
    commitEdit(std::move(before), 0, {}, {});
    result.ok = true;
    result.count = 1;
    result.message = "a roof of type " + std::to_string(type) + " over " + pointText(xA, yA) + "-" + pointText(xB, yB);
    return result;
}

// Removes at most one roof. The search runs from the end of the list, so where roofs overlap, the
// one listed last goes first. The borders of the rectangle count as hits, and finding no roof is
// still a success.
BuildEditResult LotBuilder::deleteRoof(int32_t level, float x, float y) {
    BuildEditResult result;
    for (size_t i = lot.roofs.size(); i-- > 0;) {
        const LotRoof& roof = lot.roofs[i];
        if (roof.level != level) continue;
        if (!(std::fmin(roof.x1, roof.x2) <= x && x <= std::fmax(roof.x1, roof.x2) && std::fmin(roof.y1, roof.y2) <= y &&
              y <= std::fmax(roof.y1, roof.y2)))
            continue;
        LotArchitecture before = snapshot();
        // The edges have to be read while the roof is still listed, or its gable walls would stay
        // behind. The reference to the roof is not valid after the erase.
        const std::vector<RunSegment> old = roofWallEdges(level);
        lot.roofs.erase(lot.roofs.begin() + static_cast<std::ptrdiff_t>(i));
        syncGableWalls(level, old);
        applyPending();
        commitEdit(std::move(before), 0, {}, {});
        result.ok = true;
        result.count = 1;
        result.message = "roof deleted";
        return result;
    }
    result.ok = true;
    result.message = "no roof there";
    return result;
}

// Covers the marked tiles with rectangles that may overlap. It sweeps the rows, growing, clipping
// and closing rectangles, then drops thin ones that others cover. The grid is read row by row, as
// y * width + x.
std::vector<CoverRect> coverWithRectangles(const std::vector<uint8_t>& grid, int32_t width, int32_t height,
                                           double ratio) {
    // A rectangle that still reaches the row above the current one. The default ordering lets the
    // set merge equal entries.
    struct Open {
        CoverRect r;
        int32_t lastRow;
        auto operator<=>(const Open&) const = default;
    };
    std::set<Open> open;
    std::vector<CoverRect> out;
    auto marked = [&](int32_t x, int32_t y) {
        const uint64_t at = uint64_t(y) * uint64_t(width) + uint64_t(x);
        return at < grid.size() && grid[at] != 0;
    };
    for (int32_t y = 0; y < height; ++y) {
        std::set<Open> next;
        std::vector<Open> extended;
        for (int32_t a = 0; a < width;) {
            if (!marked(a, y)) {
                ++a;
                continue;
            }
            int32_t b = a;
            while (b < width && marked(b, y)) ++b;
            std::vector<uint8_t> covered(static_cast<size_t>(b - a), 0);
            std::vector<Open> made;
            for (const Open& o : open) {
                if (o.lastRow != y - 1) continue;
                // A rectangle that fits wholly in the run grows by one row at full width.
                if (o.r.x0 >= a && o.r.x1 <= b) {
                    Open e{{o.r.x0, o.r.y0, o.r.x1, o.r.y1 + 1}, y};
                    extended.push_back(e);
                    for (int32_t c = o.r.x0; c < o.r.x1; ++c) covered[size_t(c - a)] = 1;
                }
            }
            for (const Open& o : open) {
                if (o.lastRow != y - 1) continue;
                if (o.r.x0 >= a && o.r.x1 <= b) continue;
                // A rectangle wider than the run goes on as its overlapping part and keeps its top
                // row. With 4 tiles in row 0 and the first 2 in row 1, the 4 by 1 is closed and a
                // 2 by 2 goes on.
                const int32_t lo = std::max(o.r.x0, a), hi = std::min(o.r.x1, b);
                if (lo >= hi) continue;
                const bool twin = std::any_of(extended.begin(), extended.end(),
                                              [&](const Open& e) { return e.r.x0 == lo && e.r.x1 == hi; });
                if (!twin) made.push_back({{lo, o.r.y0, hi, y + 1}, y});
                for (int32_t c = lo; c < hi; ++c) covered[size_t(c - a)] = 1;
            }
            for (const Open& m : made) next.insert(m);
            // If any column of the run was not reached from above, a new rectangle starts over the
            // whole run, not just over the gap. This is one way overlaps arise.
            if (std::find(covered.begin(), covered.end(), 0) != covered.end()) next.insert({{a, y, b, y + 1}, y});
            a = b;
        }
        for (const Open& e : extended) next.insert(e);
        for (const Open& o : open) {
            // A rectangle that did not grow at full width is finished and goes to the result, even
            // if a clipped part of it lives on.
            const bool carried = std::any_of(extended.begin(), extended.end(), [&](const Open& e) {
                return e.r.x0 == o.r.x0 && e.r.y0 == o.r.y0 && e.r.x1 == o.r.x1 && e.r.y1 == o.r.y1 + 1;
            });
            if (!carried) out.push_back(o.r);
        }
        open = std::move(next);
    }
    for (const Open& o : open) out.push_back(o.r);
    // Empty rectangles must go before the sort, since aspect divides by the shorter side.
    std::erase_if(out, [](const CoverRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; });
    auto aspect = [](const CoverRect& r) {
        const double w = r.x1 - r.x0, d = r.y1 - r.y0;
        return std::max(w, d) / std::min(w, d);
    };
    // The thinnest come first, so they are dropped while the better shaped ones still count as
    // cover.
    std::stable_sort(out.begin(), out.end(), [&](const CoverRect& p, const CoverRect& q) { return aspect(p) > aspect(q); });
    std::vector<int32_t> counts(static_cast<size_t>(width) * static_cast<size_t>(std::max(height, 0)), 0);
    for (const CoverRect& r : out)
        for (int32_t x = r.x0; x < r.x1; ++x)
            for (int32_t y = r.y0; y < r.y1; ++y) ++counts[size_t(y) * size_t(width) + size_t(x)];
    std::vector<CoverRect> kept;
    for (const CoverRect& r : out) {
        if (aspect(r) <= ratio) {
            kept.push_back(r);
            continue;
        }
        bool needed = false;
        // The decrement stands left of the || so that it runs for every tile. A rectangle is
        // needed when one of its tiles falls to 0, meaning that no rectangle still to come covers
        // it; so no marked tile loses its last cover.
        for (int32_t x = r.x0; x < r.x1; ++x)
            for (int32_t y = r.y0; y < r.y1; ++y) needed = --counts[size_t(y) * size_t(width) + size_t(x)] < 1 || needed;
        if (needed) kept.push_back(r);
    }
    return kept;
}

// Goes up storey by storey, marks the room tiles with nothing above them and lays roofs, or slab
// floor for tool 5, on the level above. Without keep, the roofs of earlier runs are removed first;
// with it they stay and their tiles count as roofed.
BuildEditResult LotBuilder::autoRoof(int tool, bool keep) {
    BuildEditResult result;
    const std::vector<uint16_t>* grid = &lot.rooms;
    // This grid is used only when its size equals that of lot.rooms, so the same indexing holds
    // for both.
    if (const auto it = lot.roomGrids.find(11); it != lot.roomGrids.end() && it->second.size() == lot.rooms.size())
        grid = &it->second;
    const uint64_t levelTiles = uint64_t{lot.width} * lot.height;
    if (grid->empty() || levelTiles == 0) {
        result.message = "no rooms";
        return result;
    }
    LotArchitecture before = snapshot();
    if (!keep && !autoRoofIds.empty()) {
        std::map<int32_t, std::vector<RunSegment>> oldEdges;
        // The edges of each affected level are read once, before any of the roofs is erased.
        for (const LotRoof& roof : lot.roofs)
            if (autoRoofIds.count(roof.id) && !oldEdges.count(roof.level)) oldEdges[roof.level] = roofWallEdges(roof.level);
        std::erase_if(lot.roofs, [&](const LotRoof& roof) { return autoRoofIds.count(roof.id) != 0; });
        for (const auto& [level, edges] : oldEdges) syncGableWalls(level, edges);
        autoRoofIds.clear();
    }
    const uint16_t slab = tool == 5 ? lot.floorPatternNames.idOf("ccc26098", 1) : 0;
    auto quarterAt = [&](int32_t level, uint32_t x, uint32_t y, int q) -> uint16_t {
        const int64_t l = int64_t{level} - lot.firstLevel;
        if (l < 0 || l >= lot.levelCount) return 0;
        // Ordered by level, then x, then y, then quarter. On a lot 10 by 8, level index 1, x 2, y
        // 3 and quarter 1 give 4 * ((10 + 2) * 8 + 3) + 1 = 397.
        const uint64_t at = 4 * ((uint64_t(l) * lot.width + x) * lot.height + y) + uint64_t(q);
        return at < grid->size() ? (*grid)[at] : 0;
    };
    int32_t count = 0;
    // Begins no lower than level 0 and ends at the last storey with a level above it, since the
    // roof is put on e + 1.
    for (int32_t e = std::max(lot.firstLevel, 0); hasLevel(e + 1); ++e) {
        std::vector<uint8_t> marks(static_cast<size_t>(levelTiles), 0);
        bool any = false;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                bool below = false, above = false;
                for (int q = 0; q < 4; ++q) {
                    below = below || inRoom(quarterAt(e, x, y, q));
                    above = above || inRoom(quarterAt(e + 1, x, y, q));
                }
                // One quarter in a room below is enough to ask for a roof, and one quarter in a
                // room above is enough to rule it out.
                if (!below || above) continue;
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                const bool roofed = std::any_of(lot.roofs.begin(), lot.roofs.end(), [&](const LotRoof& roof) {
                    return roof.level == e + 1 && cx > std::fmin(roof.x1, roof.x2) && cx < std::fmax(roof.x1, roof.x2) &&
                           cy > std::fmin(roof.y1, roof.y2) && cy < std::fmax(roof.y1, roof.y2);
                });
                if (roofed) continue;
                const uint16_t* floor = lot.tileQuarters(e + 1, x, y);
                if (floor[0] || floor[1] || floor[2] || floor[3]) continue;
                // Stored by rows, as coverWithRectangles reads it, unlike the room grid, which
                // runs along y first.
                marks[size_t(y) * lot.width + x] = 1;
                any = true;
            }
        }
        if (!any) continue;
        if (tool == 5) {
            for (uint32_t x = 0; x < lot.width; ++x)
                for (uint32_t y = 0; y < lot.height; ++y) {
                    // Marked tiles had no floor in any quarter, so the slab overwrites nothing.
                    // The count is in tiles here and in roofs for the other tools.
                    if (!marks[size_t(y) * lot.width + x]) continue;
                    for (int q = 0; q < 4; ++q)
                        lot.setFloorQuarter(e + 1, static_cast<int32_t>(x), static_cast<int32_t>(y), q, slab);
                    ++count;
                }
            continue;
        }
        // Taken once per storey before its roofs are added; the gable walls follow in one go after
        // the last rectangle.
        const std::vector<RunSegment> old = roofWallEdges(e + 1);
        for (const CoverRect& r :
             coverWithRectangles(marks, static_cast<int32_t>(lot.width), static_cast<int32_t>(lot.height), 2.0)) {
            const int32_t w = r.x1 - r.x0, d = r.y1 - r.y0;
            if (w <= 0 || d <= 0) continue;
            uint32_t type = 5;
            if (tool == 2) type = 4;
            else if (tool == 3) type = w >= d ? 5 : 4;
            else if (tool == 4) type = d < w ? 3 : 4;
            LotRoof roof{newRoofId(lot), float(r.x0), float(r.y0), float(r.x1), float(r.y1), e + 1,
                         static_cast<uint32_t>(e + 1), type, lastPattern(lot), 0.5f, 0};
            lot.roofs.push_back(roof);
            autoRoofIds.insert(roof.id);
            ++count;
        }
        syncGableWalls(e + 1, old);
    }
    result.count = count;
    result.ok = true;
    // With keep set, nothing was removed at the start, so the snapshot is put back and no history
    // entry is made. Without keep, old roofs may be gone, so the edit is committed even when no
    // new roof was laid.
    if (count == 0 && keep) {
        restore(before);
        result.message = "nothing to roof";
        return result;
    }
    applyPending();
    commitEdit(std::move(before), 0, {}, {});
    result.message = tool == 5 ? std::to_string(count) + " tiles of roof slab"
                               : std::to_string(count) + " auto roofs of tool " + std::to_string(tool);
    return result;
}

// With the list cleared, syncGableWalls finds no edges that still need a wall and takes down the
// type 3 walls on all the old ones.
BuildEditResult LotBuilder::removeAllRoofs() {
    BuildEditResult result;
    result.ok = true;
    if (lot.roofs.empty()) {
        result.message = "no roofs";
        return result;
    }
    LotArchitecture before = snapshot();
    std::map<int32_t, std::vector<RunSegment>> oldEdges;
    for (const LotRoof& roof : lot.roofs)
        if (!oldEdges.count(roof.level)) oldEdges[roof.level] = roofWallEdges(roof.level);
    const auto count = static_cast<int32_t>(lot.roofs.size());
    lot.roofs.clear();
    autoRoofIds.clear();
    for (const auto& [level, edges] : oldEdges) syncGableWalls(level, edges);
    applyPending();
    commitEdit(std::move(before), 0, {}, {});
    result.count = count;
    result.message = std::to_string(count) + " roofs removed";
    return result;
}

// Changes looks only, so no walls or floors are synced and architectureSerial is raised directly.
// Roofs that already have the pattern are not counted, and if none changes, no history entry is
// made.
BuildEditResult LotBuilder::setRoofPattern(uint32_t pattern) {
    BuildEditResult result;
    result.ok = true;
    LotArchitecture before = snapshot();
    int32_t count = 0;
    for (LotRoof& roof : lot.roofs)
        if (roof.pattern != pattern) {
            roof.pattern = pattern;
            ++count;
        }
    result.count = count;
    if (count == 0) {
        result.message = lot.roofs.empty() ? "no roofs" : "the roofs have that pattern";
        return result;
    }
    ++architectureSerial;
    commitEdit(std::move(before), 0, {}, {});
    result.message = std::to_string(count) + " roofs take the pattern";
    return result;
}

}  // namespace qvt
