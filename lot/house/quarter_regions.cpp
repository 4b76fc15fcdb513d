// Quarter regions, face tracing and the rooms beside walls.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {
namespace {

using namespace house_geometry;

// Union-find over quarter indices: the smaller root always wins, so a set's root is its
// smallest index.
class QuarterSets {
public:
    explicit QuarterSets(size_t count) : parent_(count) {
        for (size_t i = 0; i < count; ++i) parent_[i] = static_cast<uint32_t>(i);
    }
    uint32_t find(uint32_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void join(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (a < b) parent_[b] = a;
        else parent_[a] = b;
    }
    // Points each element straight at its root, then gives the vector away; the object holds no
    // sets afterwards.
    std::vector<uint32_t> roots() {
        for (uint32_t i = 0; i < parent_.size(); ++i) parent_[i] = find(i);
        return std::move(parent_);
    }

private:
    std::vector<uint32_t> parent_;
};

// The steps t in [0, n) of a walk coordinate base + t × s (s = ±1) with 0 <= it <= top.
void clipSteps(int64_t base, int64_t s, int64_t top, int64_t& lo, int64_t& hi) {
    // With base -3, s = 1 and top 9 the steps 3 to 12 remain. When nothing remains, lo exceeds hi
    // and the caller's loop does not run.
    if (s > 0) {
        lo = std::max(lo, -base);
        hi = std::min(hi, top - base);
    } else {
        lo = std::max(lo, base - top);
        hi = std::min(hi, base);
    }
}

}  // namespace

// Kind 5 is the lot's main room array, kinds 6 and 7 the extra grids stored under 10 and 11. An
// empty array counts as absent, so a non-null result holds at least one value.
const std::vector<uint16_t>* Lot::roomArrayForGraph(uint32_t kind) const {
    const std::vector<uint16_t>* grid = nullptr;
    if (kind == 5) {
        grid = &rooms;
    } else if (kind == 6 || kind == 7) {
        const auto found = roomGrids.find(kind == 6 ? 10 : 11);
        if (found != roomGrids.end()) grid = &found->second;
    }
    return grid && !grid->empty() ? grid : nullptr;
}

std::vector<uint16_t>* Lot::roomArrayForGraph(uint32_t kind) {
    return const_cast<std::vector<uint16_t>*>(std::as_const(*this).roomArrayForGraph(kind));
}

namespace house_geometry {

// Projects the graph's walls onto the tile grid: xEdges marks unit edges running along x, yEdges
// those along y, and diagonals holds two bits per tile for walls that cross it. Walls off the
// lot's levels, without usable corners or at other angles leave no mark.
QuarterBarriers::QuarterBarriers(const Lot& lot, const WallGraph& graph)
    : w(lot.width), h(lot.height), levels(std::max(lot.levelCount, 0)) {
    const auto quarters = static_cast<size_t>(levels * w * h * 4);
    // The arrays stay empty here, which quarterRegions reads as a lot without quarters.
    if (quarters == 0) return;
    const auto edgeSlots = static_cast<size_t>(levels * (w + 1) * (h + 1));
    xEdges.assign(edgeSlots, 0);
    yEdges.assign(edgeSlots, 0);
    diagonals.assign(quarters / 4, 0);
    const auto vertices = vertexMap(graph);
    for (const WallGraph::Item& item : graph.items) {
        const auto from = vertices.find(item.firstVertex);
        const auto to = vertices.find(item.secondVertex);
        if (from == vertices.end() || to == vertices.end()) continue;
        const int64_t level = int64_t{from->second->level} - lot.firstLevel;
        if (level < 0 || level >= levels) continue;
        const auto x0 = cornerOf(from->second->x), y0 = cornerOf(from->second->y);
        const auto x1 = cornerOf(to->second->x), y1 = cornerOf(to->second->y);
        if (!x0 || !y0 || !x1 || !y1) continue;
        const int64_t dx = int64_t{*x1} - *x0, dy = int64_t{*y1} - *y0;
        // A wall has to run along an axis or at exactly 45 degrees: 4 by 2 is passed over, 3 by -3
        // crosses three tiles.
        if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) continue;
        const int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        // Only the steps that can mark something on the lot are walked.
        int64_t lo = 0, hi = std::max(std::abs(dx), std::abs(dy)) - 1;
        // The base is the lower coordinate of the tile or edge touched at step 0. A wall from x =
        // 5 to x = 2 has base 4 and marks columns 4, 3 and 2. A wall that does not move in x must
        // stand on a grid line from 0 to w.
        if (sx != 0) clipSteps(*x0 + std::min<int64_t>(sx, 0), sx, w - 1, lo, hi);
        else if (*x0 < 0 || *x0 > w) continue;
        if (sy != 0) clipSteps(*y0 + std::min<int64_t>(sy, 0), sy, h - 1, lo, hi);
        else if (*y0 < 0 || *y0 > h) continue;
        for (int64_t t = lo; t <= hi; ++t) {
            const int64_t x = *x0 + t * sx, y = *y0 + t * sy;
            if (sx != 0 && sy != 0) {
                // Bit 1 is the diagonal through the tile's lowest and highest corner, bit 2 the
                // other one. They are combined with OR because two walls can cross in one tile.
                diagonals[static_cast<size_t>(tile(level, std::min(x, x + sx), std::min(y, y + sy)))] |=
                    sx == sy ? 1 : 2;
            } else if (sx != 0) {
                xEdges[edgeSlot(level, std::min(x, x + sx), y)] = 1;
            } else {
                yEdges[edgeSlot(level, x, std::min(y, y + sy))] = 1;
            }
        }
    }
}

// Quarter 0 of a tile faces lower x, 1 higher y, 2 higher x and 3 lower y. Two different indices
// must both lie within the lot, as they index seen directly.
bool quartersJoined(const Lot& lot, const WallGraph& graph, uint32_t a, uint32_t b) {
    const QuarterBarriers barriers(lot, graph);
    const int64_t w = barriers.w, h = barriers.h;
    if (a == b) return true;
    // Searched from both ends at once, a quarter at a time from each: the search stops when
    // they meet, or when one side has no quarter left, after no more than the smaller
    // region's quarters.
    std::vector<uint8_t> seen(barriers.diagonals.size() * 4, 0);
    std::vector<uint32_t> open[2] = {{a}, {b}};
    size_t next[2] = {0, 0};
    seen[a] = 1;
    seen[b] = 2;
    for (;;) {
        for (int side = 0; side < 2; ++side) {
            if (next[side] == open[side].size()) return false;
            const uint32_t q = open[side][next[side]++];
            const int64_t t = q / 4, k = q % 4;
            // Undoes the tile numbering level × w × h + x × h + y: with w = 10 and h = 8, tile 107
            // is level 1, x = 3, y = 3.
            const int64_t level = t / (w * h), x = t / h % w, y = t % h;
            const uint8_t diagonal = barriers.diagonals[static_cast<size_t>(t)];
            uint32_t around[4];
            int n = 0;
            // Within the tile: across the diagonal of bit 2, then of bit 1.
            if (!(diagonal & 2)) around[n++] = static_cast<uint32_t>(4 * t + (k ^ 1));
            if (!(diagonal & 1)) around[n++] = static_cast<uint32_t>(4 * t + (3 - k));
            // Across the tile's edge on the quarter's side.
            if (k == 0 && x > 0 && !barriers.yEdges[barriers.edgeSlot(level, x, y)])
                around[n++] = static_cast<uint32_t>(4 * barriers.tile(level, x - 1, y) + 2);
            if (k == 2 && x + 1 < w && !barriers.yEdges[barriers.edgeSlot(level, x + 1, y)])
                around[n++] = static_cast<uint32_t>(4 * barriers.tile(level, x + 1, y));
            if (k == 1 && y + 1 < h && !barriers.xEdges[barriers.edgeSlot(level, x, y + 1)])
                around[n++] = static_cast<uint32_t>(4 * barriers.tile(level, x, y + 1) + 3);
            if (k == 3 && y > 0 && !barriers.xEdges[barriers.edgeSlot(level, x, y)])
                around[n++] = static_cast<uint32_t>(4 * barriers.tile(level, x, y - 1) + 1);
            for (int i = 0; i < n; ++i) {
                uint8_t& mark = seen[around[i]];
                // Side 0 writes mark 1 and side 1 writes 2, so 2 - side is the opposite side's
                // mark.
                if (mark == 2 - side) return true;
                if (mark != 0) continue;
                mark = static_cast<uint8_t>(side + 1);
                open[side].push_back(around[i]);
            }
        }
    }
}

}  // namespace house_geometry

// Gives, for each quarter, the smallest quarter index of its region, so equal values mean joined
// quarters. Regions do not reach across levels, since joins are made within one level.
std::vector<uint32_t> Lot::quarterRegions(const WallGraph& graph) const {
    const QuarterBarriers barriers(*this, graph);
    const int64_t w = barriers.w, h = barriers.h, levels = barriers.levels;
    const size_t quarters = barriers.diagonals.size() * 4;
    if (quarters == 0) return {};
    QuarterSets sets(quarters);
    for (int64_t level = 0; level < levels; ++level) {
        for (int64_t x = 0; x < w; ++x) {
            for (int64_t y = 0; y < h; ++y) {
                const int64_t tile = tileIndex(level, x, y);
                const auto q = static_cast<uint32_t>(tile * 4);
                const uint8_t diagonal = barriers.diagonals[static_cast<size_t>(tile)];
                if (!(diagonal & 2)) {
                    sets.join(q, q + 1);
                    sets.join(q + 2, q + 3);
                }
                if (!(diagonal & 1)) {
                    sets.join(q + 1, q + 2);
                    sets.join(q + 3, q);
                }
                // Looking towards higher x and y is enough: the other two edges were handled when
                // the lower neighbour was visited.
                if (x + 1 < w && !barriers.yEdges[barriers.edgeSlot(level, x + 1, y)])
                    sets.join(q + 2, static_cast<uint32_t>(tileIndex(level, x + 1, y) * 4));
                if (y + 1 < h && !barriers.xEdges[barriers.edgeSlot(level, x, y + 1)])
                    sets.join(q + 1, static_cast<uint32_t>(tileIndex(level, x, y + 1) * 4 + 3));
            }
        }
    }
    return sets.roots();
}

// Walks around the face beside the directed edge from (x1, y1) to (x2, y2), taking at each corner
// the next wall round, until that edge comes up again. reversed reports that the walk also used
// the edge backwards, so the same face lies on both sides.
std::vector<WallCorner> WallGraph::traceFace(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             bool& reversed) const {
    std::map<WallCorner, std::vector<WallCorner>> neighbours;
    const auto byId = house_geometry::vertexMap(*this);
    for (const Item& item : items) {
        const auto from = byId.find(item.firstVertex);
        const auto to = byId.find(item.secondVertex);
        if (from == byId.end() || to == byId.end()) continue;
        if (from->second->level != level || to->second->level != level) continue;
        const auto ax = cornerOf(from->second->x), ay = cornerOf(from->second->y);
        const auto bx = cornerOf(to->second->x), by = cornerOf(to->second->y);
        if (!ax || !ay || !bx || !by) continue;
        const WallCorner a{*ax, *ay}, b{*bx, *by};
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }

    const WallCorner first{x1, y1}, second{x2, y2};
    std::vector<WallCorner> polygon;
    WallCorner prev = first, cur = second;
    reversed = false;
    // The cap ends a walk that never returns to its first edge, as can happen when the graph does
    // not contain it.
    for (int step = 0; step < 100000; ++step) {
        polygon.push_back(prev);
        if (prev == second && cur == first) reversed = true;
        const float back = std::atan2(static_cast<float>(prev.y - cur.y), static_cast<float>(prev.x - cur.x));
        // At a dead end the walk turns back. A single free wall thus gives two corners and sets
        // reversed.
        WallCorner choice = prev;
        float best = 10.0f;
        if (const auto found = neighbours.find(cur); found != neighbours.end()) {
            for (const WallCorner& n : found->second) {
                // The smallest positive turn wins. Arriving at (1, 0) from (0, 0), a wall to (1,
                // 1) has turn 1.57 and one to (1, -1) 4.71, so the first is taken. The way back
                // has turn 0, raised to a full circle, and loses to the others.
                float turn = back - std::atan2(static_cast<float>(n.y - cur.y), static_cast<float>(n.x - cur.x));
                while (turn <= 1e-4f) turn += 6.2831855f;
                if (turn < best) {
                    best = turn;
                    choice = n;
                }
            }
        }
        prev = cur;
        cur = choice;
        if (prev == first && cur == second) break;
    }
    return polygon;
}

int Lot::roomAt(const std::vector<uint16_t>& grid, int32_t level, float x1, float y1, float x2, float y2, float nx,
                float ny) const {
    const int64_t levelIndex = int64_t{level} - firstLevel;
    if (levelIndex < 0 || levelIndex >= levelCount) return 0;
    // Written as a negated comparison so that NaN is refused too; the casts to integers below need
    // finite values in range.
    for (const float v : {x1, y1, x2, y2, nx, ny})
        if (!(std::fabs(v) <= kCornerLimit)) return 0;
    int64_t tx = 0, ty = 0;
    int quarter = 0;
    // A diagonal wall leaves quarters 0 and 2 of its tile on opposite sides, so the sign of nx is
    // enough to choose.
    if (std::fabs(x2 - x1) > 0.5f && std::fabs(y2 - y1) > 0.5f) {
        tx = static_cast<int64_t>(std::floor(std::min(x1, x2)));
        ty = static_cast<int64_t>(std::floor(std::min(y1, y2)));
        quarter = nx > 0 ? 2 : 0;
    } else {
        // Steps a quarter tile off the wall's middle. For (2, 3) to (3, 3) with normal (0, 1) that
        // is (2.5, 3.25), in tile (2, 3), whose quarter 3 touches the wall.
        const float px = (x1 + x2) / 2 + 0.25f * nx, py = (y1 + y2) / 2 + 0.25f * ny;
        if (px < 0 || py < 0 || px >= static_cast<float>(width) || py >= static_cast<float>(height)) return 0;
        tx = static_cast<int64_t>(std::floor(px));
        ty = static_cast<int64_t>(std::floor(py));
        quarter = nx > 0.5f ? 0 : nx < -0.5f ? 2 : ny > 0.5f ? 3 : 1;
    }
    if (tx < 0 || ty < 0 || tx >= width || ty >= height) return 0;
    const auto index = static_cast<uint64_t>(tileIndex(levelIndex, tx, ty) * 4 + quarter);
    return index < grid.size() ? grid[index] : 0;
}

// Instance 9 means the main room array; other instances are looked up among the extra grids. A
// missing or empty grid, or a wall without a normal, gives 0.
int Lot::roomBesideWall(const LotWall& wall, bool left, uint32_t instance) const {
    const std::vector<uint16_t>* grid = &rooms;
    if (instance != 9) {
        const auto found = roomGrids.find(static_cast<int32_t>(instance));
        if (found == roomGrids.end()) return 0;
        grid = &found->second;
    }
    if (grid->empty()) return 0;
    const auto normal = sideNormal(wall.x1, wall.y1, wall.x2, wall.y2, left);
    if (!normal) return 0;
    return roomAt(*grid, wall.level1, wall.x1, wall.y1, wall.x2, wall.y2, normal->x, normal->y);
}

// Reuses a vertex of the same level within 0.001 in x and y, so walls meeting at a corner share
// its id; otherwise appends one and advances the id counter in the header.
uint32_t WallGraph::vertexAt(float x, float y, int32_t level) {
    for (const Vertex& v : vertices)
        if (v.level == level && std::fabs(v.x - x) < 0.001f && std::fabs(v.y - y) < 0.001f) return v.id;
    const auto id = static_cast<uint32_t>(header[kNextVertexId]);
    header[kNextVertexId] = static_cast<int32_t>(id + 1);
    vertices.push_back({id, x, y, level});
    return id;
}

const WallGraph::Vertex* WallGraph::vertexById(uint32_t id) const {
    // From the back, so the last of several vertices with one id is found, the same one the lot
    // reader keeps.
    for (auto v = vertices.rbegin(); v != vertices.rend(); ++v)
        if (v->id == id) return &*v;
    return nullptr;
}

}  // namespace qvt
