// The planner's grid queries (cells, segments, the nearest free cell, the escape from a
// blocked start), its seeded jitter, and the plan search: A* over the free squares of the
// quad trees and the portal ends, then four smoothing passes over the path.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "vm/routing/path_planner.h"

namespace qvt::vm {

using routing_internal::cellFloor;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// Rounds towards minus infinity, where plain division rounds towards zero: cell -1 belongs to tile
// -1, and -((1 + 7) / 8) gives that. Cell -8 is still tile -1, cell -9 tile -2.
int64_t floorDiv8(int64_t c) { return c >= 0 ? c / 8 : -((-c + 7) / 8); }

// The walk over the cells that a segment crosses, in cell units.
struct SegmentWalk {
    // The t values run from 0 at the segment's start to 1 at its end: tMax is the t of the next
    // cell border on an axis, tDelta the t needed to cross one whole cell.
    int64_t x = 0, y = 0;
    int sx = 1, sy = 1;
    double tMaxX = 0, tMaxY = 0, tDeltaX = 0, tDeltaY = 0;

    SegmentWalk(float fromX, float fromY, float toX, float toY) {
        const double fx = double(fromX) * 8, fy = double(fromY) * 8;
        x = cellFloor(fromX);
        y = cellFloor(fromY);
        axis(fx, double(toX) * 8 - fx, sx, tDeltaX, tMaxX);
        axis(fy, double(toY) * 8 - fy, sy, tDeltaY, tMaxY);
    }
    // From 2.25 with d = 4, delta is 0.25 and tMax (3 - 2.25) * 0.25 = 0.1875. A start exactly on
    // a border with d negative gets tMax 0, so the first advance enters the lower cell. Infinity
    // keeps a still axis from being stepped while the other moves.
    static void axis(double from, double d, int& step, double& delta, double& tMax) {
        step = d > 0 ? 1 : -1;
        if (d == 0) {
            delta = tMax = std::numeric_limits<double>::infinity();
            return;
        }
        delta = std::fabs(1 / d);
        tMax = (step > 0 ? std::floor(from) + 1 - from : from - std::floor(from)) * delta;
    }
    // The next border lies at or past the end, so the cell beyond an end that just touches its
    // border is not visited. A zero-length segment is done at once.
    bool done() const { return std::min(tMaxX, tMaxY) >= 1; }
    bool corner() const { return std::fabs(tMaxX - tMaxY) < 1e-6; }
    void advance() {
        if (corner()) {
            x += sx;
            y += sy;
            tMaxX += tDeltaX;
            tMaxY += tDeltaY;
        } else if (tMaxX < tMaxY) {
            x += sx;
            tMaxX += tDeltaX;
        } else {
            y += sy;
            tMaxY += tDeltaY;
        }
    }
};

char mapCharacter(uint8_t bits) {
    if (bits & cell::Wall) return '#';
    if (bits & cell::DoorLine) return 'D';
    if (bits & cell::Blocked) return ' ';
    if (bits & cell::FootprintCore) return 'O';
    if (bits & cell::Footprint) return 'o';
    if (bits != 0) return '?';
    return '.';
}

}  // namespace

// --- Grid queries -------------------------------------------------------------------------

uint8_t PathPlanner::cellBits(int level, int64_t i, int64_t j) const {
    // Off the grid or on an unknown level reads as blocked, which spares callers a bounds test.
    // Nothing is refreshed here, so const callers such as findEscape() need an earlier refresh.
    if (!hasLevel(level) || !insideGrid(i, j)) return cell::Blocked;
    return blocked_[size_t(level - baseLevel_)][cellIndex(i, j)];
}

uint8_t PathPlanner::cellAt(int level, float x, float y) {
    refreshIfDirty();
    return cellBits(level, cellFloor(x), cellFloor(y));
}

float PathPlanner::cellCost(int level, float x, float y) {
    refreshIfDirty();
    const int64_t i = cellFloor(x), j = cellFloor(y);
    if (!hasLevel(level) || !insideGrid(i, j)) return kInfinity;
    return cost_[size_t(level - baseLevel_)][cellIndex(i, j)];
}

bool PathPlanner::lineClear(int level, float fromX, float fromY, float toX, float toY, uint8_t mask, float bound) {
    // Fails at the first crossed cell that has a bit of mask or, with a finite bound, costs more
    // than bound. An infinite bound switches the cost test off and leaves the mask test.
    refreshIfDirty();
    const bool costBound = std::isfinite(bound);
    const float limit = bound + 0.001f;
    auto blocked = [&](int64_t i, int64_t j) {
        if ((cellBits(level, i, j) & mask) != 0) return true;
        return costBound && hasLevel(level) && insideGrid(i, j) && cost_[size_t(level - baseLevel_)][cellIndex(i, j)] > limit;
    };
    SegmentWalk walk(fromX, fromY, toX, toY);
    if (blocked(walk.x, walk.y)) return false;
    const int64_t stepLimit = 4 * (int64_t(cellsX_) + cellsY_);
    for (int64_t steps = 0; !walk.done() && steps < stepLimit; ++steps) {
        // Through a corner the walk steps diagonally, so the two cells beside the corner are
        // tested as well; otherwise a segment could slip between two blocked cells that touch only
        // there.
        if (walk.corner() && (blocked(walk.x + walk.sx, walk.y) || blocked(walk.x, walk.y + walk.sy))) return false;
        walk.advance();
        if (blocked(walk.x, walk.y)) return false;
    }
    return true;
}

float PathPlanner::lineCost(int level, float fromX, float fromY, float toX, float toY, uint8_t mask) {
    // Adds up, for each piece between two borders, its length times the cell's cost. One tile of
    // length, half at cost 1 and half at cost 3, gives 0.5 + 1.5 = 2. A single bad cell makes the
    // whole line infinite.
    refreshIfDirty();
    if (!hasLevel(level)) return kInfinity;
    const std::vector<float>& costs = cost_[size_t(level - baseLevel_)];
    auto bad = [&](int64_t i, int64_t j) {
        return !insideGrid(i, j) || (cellBits(level, i, j) & mask) != 0 || std::isinf(costs[cellIndex(i, j)]);
    };
    const double length = distance(fromX, fromY, toX, toY);
    SegmentWalk walk(fromX, fromY, toX, toY);
    if (bad(walk.x, walk.y)) return kInfinity;
    double sum = 0;
    double t0 = 0;
    const int64_t stepLimit = 4 * (int64_t(cellsX_) + cellsY_);
    for (int64_t steps = 0;; ++steps) {
        const double t1 = std::min({walk.tMaxX, walk.tMaxY, 1.0});
        sum += (t1 - t0) * length * costs[cellIndex(walk.x, walk.y)];
        if (t1 >= 1 || steps >= stepLimit) return static_cast<float>(sum);
        if (walk.corner() && (bad(walk.x + walk.sx, walk.y) || bad(walk.x, walk.y + walk.sy))) return kInfinity;
        walk.advance();
        if (bad(walk.x, walk.y)) return kInfinity;
        t0 = t1;
    }
}

std::optional<std::pair<float, float>> PathPlanner::nearestFreeCell(int level, float x, float y, uint8_t mask) const {
    // Looks at the 5 by 5 cells round the point and returns a centre, not the point itself. On
    // equal distance the earlier cell stays, the one with the lower dx and then the lower dy.
    const int64_t ci = cellFloor(x), cj = cellFloor(y);
    std::optional<std::pair<float, float>> best;
    float bestDistance = kInfinity;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            if ((cellBits(level, ci + dx, cj + dy) & mask) != 0) continue;
            const float cx = (float(ci + dx) + 0.5f) * 0.125f;
            const float cy = (float(cj + dy) + 0.5f) * 0.125f;
            const float d = distance(cx, cy, x, y);
            if (best && !(d < bestDistance)) continue;
            best = std::pair{cx, cy};
            bestDistance = d;
        }
    }
    return best;
}

bool PathPlanner::wallBetweenCells(int level, int64_t c, int64_t r, bool alongX) const {
    // c is the lower of the two cells in the direction crossed, r the other coordinate. Walls are
    // looked up at tile borders, so c = 7 (between cells 7 and 8) is asked about and c = 6 is not.
    if ((c + 1) % 8 != 0) return false;
    return alongX ? tiles_.wallToward(level, floorDiv8(c), floorDiv8(r), true)
                  : tiles_.wallToward(level, floorDiv8(r), floorDiv8(c), false);
}

std::optional<std::pair<float, float>> PathPlanner::findEscape(int level, float x, float y) const {
    // Breadth-first search over side neighbours, up to 16 cells (2 tiles) out on each axis. Cells
    // come up in order of steps, so the first one without bits takes the fewest steps to reach.
    const int64_t ci = cellFloor(x), cj = cellFloor(y);
    if (!hasLevel(level) || !insideGrid(ci, cj)) return std::nullopt;
    const uint8_t start = cellBits(level, ci, cj);
    constexpr int kReach = 16, kSide = 2 * kReach + 1;
    std::vector<uint8_t> seen(kSide * kSide, 0);
    std::vector<std::pair<int64_t, int64_t>> queue{{ci, cj}};
    seen[size_t(kReach * kSide + kReach)] = 1;
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (size_t head = 0; head < queue.size(); ++head) {
        const auto [i, j] = queue[head];
        if (cellBits(level, i, j) == 0) {
            // Keeps as much of the original position as the cell allows, 1/64 inside its edges.
            // From x = 1.05 into cell 10, which spans 1.25 to 1.375, x becomes 1.265625.
            const float lo = 1.0f / 64;
            return std::pair{std::clamp(x, float(i) / 8 + lo, float(i + 1) / 8 - lo),
                             std::clamp(y, float(j) / 8 + lo, float(j + 1) / 8 - lo)};
        }
        for (const auto& step : kSteps) {
            const int64_t ni = i + step[0], nj = j + step[1];
            if (std::llabs(ni - ci) > kReach || std::llabs(nj - cj) > kReach) continue;
            uint8_t& mark = seen[size_t((ni - ci + kReach) * kSide + (nj - cj + kReach))];
            if (mark) continue;
            const uint8_t bits = cellBits(level, ni, nj);
            // Footprint cells may be passed on the way out, but blocked and diagonal-wall cells
            // are entered only when the start cell has the same bit; otherwise the escape could
            // come out on the far side.
            if ((bits & cell::Blocked) && !(start & cell::Blocked)) continue;
            if ((bits & cell::DiagonalWall) && !(start & cell::DiagonalWall)) continue;
            if (step[0] != 0 && wallBetweenCells(level, std::min(i, ni), j, true)) continue;
            if (step[1] != 0 && wallBetweenCells(level, std::min(j, nj), i, false)) continue;
            mark = 1;
            queue.push_back({ni, nj});
        }
    }
    return std::nullopt;
}

float PathPlanner::nextRandom(float x) {
    // The same seed and order of calls repeat the same jitter, and one extra call shifts what
    // follows. With a 32-bit seed the shift leaves 24 bits, so the result lies in [0, x). A seed
    // of 0 stays 0.
    seed *= 0x278DDE6Du;
    return static_cast<float>(seed >> 8) * x * 0x1p-24f;
}

float PathPlanner::heuristic(float px, float py, float g) {
    // Distance to the nearest goal plus jitter that grows with the cost so far and fades near the
    // goal. At g = 20, e is 2: from 6 tiles on up to 2 is added, at 4.5 up to 1, below 3 nothing.
    // Jitter can lift the estimate above the true remainder, so the path found need not be the
    // cheapest.
    float d = kInfinity;
    for (const auto& [gx, gy] : heuristicGoals_) d = std::min(d, distance(px, py, gx, gy));
    const float e = std::min(3.0f, 0.1f * g);
    if (d >= 6) {
        d += nextRandom(e);
    } else if (d >= 3) {
        d += nextRandom(e) * (d - 3) / 3;
    }
    // The same amount for each vertex, so it shifts the estimates without changing their order.
    // search() has to set it and heuristicGoals_ before the first call.
    return d + minExtra_;
}

// --- The search ---------------------------------------------------------------------------

namespace {

// A vertex that is not a square: the start, a goal or one end of a portal. partner is the index in
// nodes of the portal's other end. search() fills these by position, so the field order matters.
struct Node {
    float x = 0, y = 0;
    int32_t level = 0;
    int32_t square = -1;
    int32_t goal = -1;  // index into the usable goals
    int32_t portal = -1;
    int32_t partner = -1;
    bool endA = false;
};

// The two positions differ when the goal was moved to a free cell nearby. index leads back to the
// caller's list, since dropped goals shift the numbering here.
struct UsableGoal {
    float x = 0, y = 0;                    // where it is searched
    float requestedX = 0, requestedY = 0;  // where it was asked for
    float extra = 0;
    size_t index = 0;
};

using Square = PathPlanner::QuadTrees::Square;

float centreX(const Square& s) { return (float(s.x) + float(s.size) * 0.5f) / 8; }
float centreY(const Square& s) { return (float(s.y) + float(s.size) * 0.5f) / 8; }

// The middle of the shared part of two ranges [a0, a0 + an) and [b0, b0 + bn), in tiles.
float overlapMiddle(int32_t a0, int32_t an, int32_t b0, int32_t bn) {
    // Ranges [0, 4) and [2, 8) share cells 2 to 4, whose middle is 3 cells or 0.375 tiles.
    return (float(std::max(a0, b0)) + float(std::min(a0 + an, b0 + bn))) / 2 / 8;
}

// The crossing point from square s to its neighbour n.
std::pair<float, float> crossing(const Square& s, const Square& n) {
    // The squares must touch: three tests find n to the west, east or south, and the last return
    // takes what remains as north.
    if (n.x + n.size == s.x) return {float(s.x) / 8, overlapMiddle(s.y, s.size, n.y, n.size)};
    if (s.x + s.size == n.x) return {float(s.x + s.size) / 8, overlapMiddle(s.y, s.size, n.y, n.size)};
    if (n.y + n.size == s.y) return {overlapMiddle(s.x, s.size, n.x, n.size), float(s.y) / 8};
    return {overlapMiddle(s.x, s.size, n.x, n.size), float(s.y + s.size) / 8};
}

}  // namespace

// Vertices 0 to S - 1 are the squares and S + k is nodes[k]: the start, then the usable goals,
// then portal ends in pairs. On failure, fail gives the reason; on success it stays None and
// result holds the smoothed points without the start.
bool PathPlanner::search(float startX, float startY, int startLevel, int goalLevel, const std::vector<PlanGoal>& goals,
                         PlanResult& result, uint16_t& fail, bool allLevels) {
    refreshIfDirty();
    result = PlanResult{};
    fail = plan_fail::None;
    if (goals.empty()) {
        fail = plan_fail::NoGoal;
        return false;
    }
    if (!hasLevel(startLevel) || !hasLevel(goalLevel)) {
        fail = plan_fail::NoPath;
        return false;
    }
    const std::optional<std::string> debug = env::value("QVT_PLAN_DEBUG");
    const uint8_t startBits = cellAt(startLevel, startX, startY);
    float sx = startX, sy = startY;
    // A start on a marked cell has to be left first. The escape point becomes the search start,
    // while the real start stays the first point of the raw path.
    if (startBits != 0) {
        const std::optional<std::pair<float, float>> escape = findEscape(startLevel, startX, startY);
        if (!escape) {
            if (debug) {
                std::fprintf(stderr, "plan: start (%.2f, %.2f, %d) bits %02X, no escape\n", startX, startY, startLevel,
                             startBits);
            }
            fail = plan_fail::NoPath;
            return false;
        }
        result.escaped = true;
        sx = escape->first;
        sy = escape->second;
    }

    std::vector<UsableGoal> usable;
    bool goalInCore = false;
    for (size_t k = 0; k < goals.size(); ++k) {
        const PlanGoal& goal = goals[k];
        const uint8_t bits = cellAt(goalLevel, goal.x, goal.y);
        UsableGoal u{goal.x, goal.y, goal.x, goal.y, goal.extraCost, k};
        if (bits != 0) {
            // Tested before Blocked, so a cell with both bits still counts towards
            // GoalInFootprint. That reason is reported when no goal is left; one usable goal is
            // enough to go on.
            if (bits & cell::FootprintCore) {
                goalInCore = true;
                continue;
            }
            if (bits & cell::Blocked) continue;
            // With other marks the goal is searched at a free cell up to two cells away, and the
            // requested position is appended to the path at the end.
            const std::optional<std::pair<float, float>> free = nearestFreeCell(goalLevel, goal.x, goal.y, 0xFF);
            if (!free) continue;
            u.x = free->first;
            u.y = free->second;
        }
        usable.push_back(u);
    }
    if (usable.empty()) {
        fail = goalInCore ? plan_fail::GoalInFootprint : plan_fail::NoGoal;
        return false;
    }

    // Held until the search returns, because squares below refers into it.
    const std::shared_ptr<const QuadTrees> trees = quadTrees(allLevels, startLevel);
    const auto squareOf = [&trees](int level, float x, float y) {
        return trees->squareAt(level, cellFloor(x), cellFloor(y));
    };
    const auto hasTrees = [&trees, this](int level) {
        return hasLevel(level) && trees->levels[size_t(level - baseLevel_)].side != 0;
    };
    std::vector<Node> nodes;
    nodes.push_back({sx, sy, startLevel, squareOf(startLevel, sx, sy)});
    for (size_t k = 0; k < usable.size(); ++k) {
        nodes.push_back({usable[k].x, usable[k].y, goalLevel, squareOf(goalLevel, usable[k].x, usable[k].y), int32_t(k)});
    }
    for (size_t p = 0; p < portals_.size(); ++p) {
        const PlannerPortal& portal = portals_[p];
        if (!hasTrees(portal.levelA) || !hasTrees(portal.levelB)) continue;
        const int32_t a = squareOf(portal.levelA, portal.ax, portal.ay);
        const int32_t b = squareOf(portal.levelB, portal.bx, portal.by);
        if (a < 0 || b < 0) continue;
        // Both ends are pushed together or not at all, which is why the first one's partner is
        // simply the next index.
        const auto first = static_cast<int32_t>(nodes.size());
        nodes.push_back({portal.ax, portal.ay, portal.levelA, a, -1, int32_t(p), first + 1, true});
        nodes.push_back({portal.bx, portal.by, portal.levelB, b, -1, int32_t(p), first, false});
    }
    if (nodes[0].square < 0) {
        if (debug) std::fprintf(stderr, "plan: start (%.2f, %.2f, %d) in no square\n", sx, sy, startLevel);
        fail = plan_fail::NoPath;
        return false;
    }

    const std::vector<Square>& squares = trees->squares;
    const auto S = static_cast<int32_t>(squares.size());
    const auto V = static_cast<size_t>(S) + nodes.size();
    // The nodes of each square, in node order.
    std::vector<int32_t> firstNode(size_t(S) + 1, 0);
    // Counts go one slot to the right and the running sum turns them into starts: counts 2, 0, 1
    // become 0, 2, 2, 3, so square 1 has the empty range 2 to 2. fill is a copy, because filling
    // moves the write positions.
    for (const Node& n : nodes) {
        if (n.square >= 0) ++firstNode[size_t(n.square) + 1];
    }
    for (size_t i = 1; i < firstNode.size(); ++i) firstNode[i] += firstNode[i - 1];
    std::vector<int32_t> nodesOf(size_t(firstNode.back()));
    {
        std::vector<int32_t> fill(firstNode.begin(), firstNode.end() - 1);
        for (size_t k = 0; k < nodes.size(); ++k) {
            if (nodes[k].square >= 0) nodesOf[size_t(fill[size_t(nodes[k].square)]++)] = int32_t(k);
        }
    }
    heuristicGoals_.clear();
    minExtra_ = kInfinity;
    for (const UsableGoal& u : usable) {
        heuristicGoals_.push_back({u.x, u.y});
        minExtra_ = std::min(minExtra_, u.extra);
    }

    std::vector<float> g(V, kInfinity);
    std::vector<int32_t> predecessor(V, -1);
    std::vector<uint8_t> closed(V, 0);
    std::vector<uint8_t> portalAnswers(portals_.size() * 2, 0);  // 0 unasked, 1 open, 2 refused
    struct Open {
        float f;
        int32_t vertex;
    };
    std::vector<Open> open;
    // The heap functions keep the greatest element in front, so the comparison is reversed to
    // bring the lowest f there. Equal f goes to the lower vertex number, which keeps the result
    // repeatable.
    const auto later = [](const Open& a, const Open& b) { return a.f > b.f || (a.f == b.f && a.vertex > b.vertex); };
    const auto push = [&](float f, int32_t v) {
        open.push_back({std::isnan(f) ? kInfinity : f, v});
        std::push_heap(open.begin(), open.end(), later);
    };
    const auto positionOf = [&](int32_t v) -> std::pair<float, float> {
        if (v < S) return {centreX(squares[size_t(v)]), centreY(squares[size_t(v)])};
        return {nodes[size_t(v - S)].x, nodes[size_t(v - S)].y};
    };
    const auto relax = [&](int32_t u, int32_t v, float cost) {
        // The jitter is drawn before the test, so refused edges advance the seed too. The negated
        // comparison also refuses a NaN or infinite cost.
        const float a = nextRandom(0.01f) + cost + g[size_t(u)];
        if (!(g[size_t(v)] > a)) return;
        g[size_t(v)] = a;
        predecessor[size_t(v)] = u;
        const auto [px, py] = positionOf(v);
        push(heuristic(px, py, a) + a, v);
    };
    const auto extraOf = [&](int32_t node) { return nodes[size_t(node)].goal >= 0 ? usable[size_t(nodes[size_t(node)].goal)].extra : 0.0f; };

    const int32_t startVertex = S;
    g[size_t(startVertex)] = 0;
    push(heuristic(sx, sy, 0), startVertex);
    int32_t reached = -1;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const int32_t v = open.back().vertex;
        open.pop_back();
        // A vertex is pushed again at each improvement instead of being moved in the heap, so its
        // older entries are skipped here.
        if (closed[size_t(v)]) continue;
        closed[size_t(v)] = 1;
        if (v < S) {
            const Square& s = squares[size_t(v)];
            const float cx = centreX(s), cy = centreY(s);
            // West, east, south and north sides.
            for (int side = 0; side < 4; ++side) {
                // A neighbour wider than one cell turns up for several k in a row, and remembering
                // it relaxes it once: a side of 4 cells facing two squares of size 2 gives two
                // edges.
                int32_t previous = -2;
                for (int32_t k = 0; k < s.size; ++k) {
                    const int64_t i = side == 0 ? s.x - 1 : side == 1 ? s.x + s.size : s.x + k;
                    const int64_t j = side < 2 ? s.y + k : side == 2 ? s.y - 1 : s.y + s.size;
                    const int32_t n = trees->squareAt(s.level, i, j);
                    if (n >= 0 && n != previous) {
                        const Square& t = squares[size_t(n)];
                        const auto [px, py] = crossing(s, t);
                        relax(v, n, distance(cx, cy, px, py) * s.cost + distance(px, py, centreX(t), centreY(t)) * t.cost);
                    }
                    previous = n;
                }
            }
            for (int32_t at = firstNode[size_t(v)]; at < firstNode[size_t(v) + 1]; ++at) {
                const int32_t node = nodesOf[size_t(at)];
                const Node& n = nodes[size_t(node)];
                relax(v, S + node, distance(cx, cy, n.x, n.y) * s.cost + extraOf(node));
            }
            continue;
        }
        const int32_t k = v - S;
        const Node& node = nodes[size_t(k)];
        // Stopping when a goal is taken from the heap, not when it is first relaxed, lets a
        // cheaper goal or way still overtake it.
        if (node.goal >= 0) {
            reached = v;
            break;
        }
        const Square& s = squares[size_t(node.square)];
        relax(v, node.square, distance(node.x, node.y, centreX(s), centreY(s)) * s.cost);
        // Nodes in one square are joined directly, so a start and goal that share it need no
        // detour through its centre.
        for (int32_t at = firstNode[size_t(node.square)]; at < firstNode[size_t(node.square) + 1]; ++at) {
            const int32_t m = nodesOf[size_t(at)];
            if (m == k) continue;
            const Node& other = nodes[size_t(m)];
            relax(v, S + m, distance(node.x, node.y, other.x, other.y) * s.cost + extraOf(m));
        }
        if (node.portal < 0) continue;
        const PlannerPortal& portal = portals_[size_t(node.portal)];
        if (!node.endA && portal.oneWay) continue;
        if (portalTest) {
            // Asked at most once per portal and direction in a search, when the search first gets
            // there. True from portalTest means the crossing is refused.
            uint8_t& answer = portalAnswers[size_t(node.portal) * 2 + (node.endA ? 0 : 1)];
            if (answer == 0) answer = portalTest(size_t(node.portal), node.endA) ? 2 : 1;
            if (answer == 2) continue;
        }
        relax(v, S + node.partner, portal.cost);
    }

    if (reached < 0) {
        if (debug) {
            std::fprintf(stderr,
                         "plan: from (%.2f, %.2f, %d) bits %02X to %zu goals on %d (first (%.2f, %.2f)): searched, none "
                         "reached%s\n",
                         sx, sy, startLevel, startBits, usable.size(), goalLevel, usable[0].x, usable[0].y,
                         allLevels ? " (all levels)" : "");
            const std::optional<long long> level = env::number("QVT_PLAN_DEBUG");
            if (level && *level >= 2) {
                const auto ci = static_cast<int64_t>(std::trunc(8 * sx));
                const auto cj = static_cast<int64_t>(std::trunc(8 * sy));
                const int64_t startI = cellFloor(sx), startJ = cellFloor(sy);
                for (int64_t r = cj + 32; r >= cj - 32; --r) {
                    std::string line = "  ";
                    char number[32];
                    std::snprintf(number, sizeof number, "%6.3f ", double(r) * 0.125);
                    line += number;
                    for (int64_t k = ci - 32; k <= ci + 32; ++k) {
                        const float px = (float(k) + 0.5f) * 0.125f, py = (float(r) + 0.5f) * 0.125f;
                        line += cellFloor(px) == startI && cellFloor(py) == startJ ? 'S'
                                                                                   : mapCharacter(cellAt(startLevel, px, py));
                    }
                    std::fprintf(stderr, "%s\n", line.c_str());
                }
            }
        }
        fail = plan_fail::NoPath;
        return false;
    }

    // The raw path, start first.
    std::vector<int32_t> chain;
    for (int32_t v = reached; v >= 0 && chain.size() <= V; v = predecessor[size_t(v)]) chain.push_back(v);
    std::reverse(chain.begin(), chain.end());
    std::vector<PlanPoint> p;
    p.push_back({startX, startY, startLevel, -1, 1});
    if (result.escaped) p.push_back({sx, sy, startLevel, -1, 1});
    for (size_t i = 1; i < chain.size(); ++i) {
        const int32_t u = chain[i - 1], v = chain[i];
        // Square centres do not become points. Between two squares the crossing is added unfixed,
        // so smoothing may move or drop it, while start, goal and portal ends are fixed.
        if (v < S) {
            if (u < S) {
                const auto [px, py] = crossing(squares[size_t(u)], squares[size_t(v)]);
                p.push_back({px, py, squares[size_t(u)].level, -1, 0});
            }
            continue;
        }
        const Node& n = nodes[size_t(v - S)];
        // The portal index goes on the arrival point, and only when the chain came straight from
        // the other end. A portal end merely passed inside a square gets -1.
        const bool crossed = u >= S && nodes[size_t(u - S)].partner == v - S;
        p.push_back({n.x, n.y, n.level, crossed ? n.portal : -1, 1});
    }
    const UsableGoal& goal = usable[size_t(nodes[size_t(reached - S)].goal)];
    if (distance(goal.x, goal.y, goal.requestedX, goal.requestedY) > 1e-4f) {
        p.push_back({goal.requestedX, goal.requestedY, goalLevel, -1, 1});
    }

    const std::vector<PlanPoint> out = smoothPath(p);
    result.points.assign(out.begin() + 1, out.end());
    result.goalIndex = goal.index;
    // The search's own cost, with jitter and the goal's extra, not that of the smoothed path.
    result.cost = g[size_t(reached)];
    return true;
}

// Needs at least one point and keeps the first and last. The order of the passes matters:
// shortcuts remove points, densifying adds movable ones for relaxing to shift, and the last pass
// drops what ended up straight.
std::vector<PlanPoint> PathPlanner::smoothPath(const std::vector<PlanPoint>& p) {
    // Path cost so far at each point.
    constexpr uint8_t kCostMask = 0x37;
    const size_t n = p.size();
    std::vector<float> C(n, 0);
    for (size_t k = 1; k < n; ++k) {
        // C[k + 1] - C[last] is then the cost of the way between two points. Portal steps and
        // level changes add 0; a step without a passable straight line is priced by its end cell.
        float step = 0;
        if (p[k].portal < 0 && p[k].level == p[k - 1].level) {
            step = lineCost(p[k].level, p[k - 1].x, p[k - 1].y, p[k].x, p[k].y, kCostMask);
            if (std::isinf(step)) step = cellCost(p[k].level, p[k].x, p[k].y) * distance(p[k].x, p[k].y, p[k - 1].x, p[k - 1].y);
        }
        C[k] = C[k - 1] + step;
    }

    // Pass 1: shortcuts.
    std::vector<PlanPoint> q{p[0]};
    size_t last = 0;
    for (size_t k = 1; k + 1 < n; ++k) {
        const PlanPoint &a = p[last], &b = p[k], &c = p[k + 1];
        bool drop = !b.fixed && b.portal < 0 && c.portal < 0 && a.level == b.level && b.level == c.level;
        if (drop) {
            const float shortcut = lineCost(a.level, a.x, a.y, c.x, c.y, kCostMask);
            // The shortcut may cost up to 0.5 more than the way it replaces: for a way of 4, 4.4
            // is taken and 4.6 is not. A point within 0.1 of the last kept one goes whenever the
            // shortcut is passable.
            drop = std::isfinite(shortcut) && (shortcut - 0.5f < C[k + 1] - C[last] || distance(b.x, b.y, a.x, a.y) < 0.1f);
        }
        if (!drop) {
            q.push_back(b);
            last = k;
        }
    }
    if (n > 1) q.push_back(p[n - 1]);

    // Pass 2: densifying.
    std::vector<PlanPoint> r{q[0]};
    for (size_t k = 1; k < q.size(); ++k) {
        const PlanPoint &a = q[k - 1], &b = q[k];
        if (b.portal < 0 && b.level == a.level) {
            // Pieces come out at least half a tile long: 1.7 tiles give m = 3 and two added
            // points, less than 1 tile gives none.
            const auto m = static_cast<int64_t>(2 * distance(a.x, a.y, b.x, b.y));
            for (int64_t j = 1; j < m; ++j) {
                const float t = float(j) / float(m);
                r.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.level, -1, 0});
            }
        }
        r.push_back(b);
    }

    // Pass 3: relaxing, twice.
    for (const float t : {0.45f, 0.325f}) {
        for (size_t k = 1; k + 1 < r.size(); ++k) {
            PlanPoint& b = r[k];
            const PlanPoint &a = r[k - 1], &c = r[k + 1];
            if (b.fixed || c.portal >= 0 || a.level != b.level || b.level != c.level) continue;
            // With a.x = 0, b.x = 1, c.x = 1 and t = 0.45, mx is 1 - 0.5 * 0.45 = 0.775. Points
            // change in place, so the next one already sees its moved neighbour.
            const float mx = b.x + ((a.x + c.x) * 0.5f - b.x) * t;
            const float my = b.y + ((a.y + c.y) * 0.5f - b.y) * t;
            const int level = b.level;
            // Both new pieces must avoid marked cells and, where the bound is finite, cost no more
            // than the dearer of their two ends, so rounding a bend does not cut through a
            // costlier strip.
            if (lineClear(level, a.x, a.y, mx, my, 0xFF, std::max(cellCost(level, mx, my), cellCost(level, a.x, a.y))) &&
                lineClear(level, mx, my, c.x, c.y, 0xFF, std::max(cellCost(level, c.x, c.y), cellCost(level, mx, my)))) {
                b.x = mx;
                b.y = my;
            }
        }
    }

    // Pass 4: collinear points.
    std::vector<PlanPoint> out{r[0]};
    for (size_t i = 1; i < r.size(); ++i) {
        const PlanPoint &b = r[i];
        if (i + 1 < r.size() && !b.fixed && r[i + 1].portal < 0 && r[i + 1].level == b.level) {
            const PlanPoint& a = out.back();
            const PlanPoint& c = r[i + 1];
            const float ax = b.x - a.x, ay = b.y - a.y;
            const float bx = c.x - b.x, by = c.y - b.y;
            const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
            // Cross product over lengths is the sine of the turn, and 0.035 is about 2 degrees.
            // The turn is measured from the last kept point, so small bends in a row add up. The
            // dot product test keeps reversals and doubled points.
            if (ax * bx + ay * by > 0 && std::fabs(ax * by - ay * bx) < 0.035f * la * lb) continue;
        }
        out.push_back(b);
    }

    return out;
}

bool PathPlanner::plan(float startX, float startY, int startLevel, int goalLevel, const std::vector<PlanGoal>& goals,
                       PlanResult& result, uint16_t& fail) {
    const bool found = search(startX, startY, startLevel, goalLevel, goals, result, fail, startLevel != goalLevel);
    // The second run takes in other levels, for ways that leave through a portal and come back. It
    // follows NoPath alone, since other levels cannot help unusable goals. search() resets result
    // and fail, but the seed runs on.
    if (!found && startLevel == goalLevel && fail == plan_fail::NoPath && levelCount_ >= 2 && !portals_.empty()) {
        search(startX, startY, startLevel, goalLevel, goals, result, fail, true);
    }
    return fail == plan_fail::None;
}

}  // namespace qvt::vm
