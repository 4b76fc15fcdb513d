// The planner's grids: construction from cell data, the static stamping rules, dynamic
// stamps and their refresh, the count pyramids and summed-area tables, the quad-tree split
// and its cache, and the regions behind the reachable rooms.
#include "vm/routing/path_planner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qvt::vm {

namespace routing_internal {

namespace {
// Casting a double that does not fit an int32_t is undefined, so such values become INT32_MIN. The
// negated test also catches NaN, for which both comparisons are false.
int32_t toCell(double v) {
    if (!(v >= static_cast<double>(INT32_MIN) && v <= static_cast<double>(INT32_MAX))) return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

// A tile is eight cells wide. Used for lower edges, this gives the first cell touched: 1.3 * 8 =
// 10.4 gives cell 10.
int32_t cellFloor(float v) { return toCell(std::floor(static_cast<double>(v) * 8.0)); }
// Used for upper edges, this gives the cell after the last one touched, so ranges are half open:
// 1.3 gives 11, and cell 10 is the last one inside.
int32_t cellCeil(float v) { return toCell(std::ceil(static_cast<double>(v) * 8.0)); }

}  // namespace routing_internal

using routing_internal::cellCeil;
using routing_internal::cellFloor;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Tells whether a cost lets the planner split from the pyramid's sums; one cost outside these
// ranges switches it to summed-area tables. NaN fails both tests and so counts as irregular.
bool regularCost(float cost) { return cost == 0 || (cost >= 0.5f && cost <= 16.0f); }

// Comparing the bit patterns gives costs a total order, even for NaN, which sorting the stamps
// relies on.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// The order covers every field that stampEqual compares, so two stamps are equivalent here exactly
// when they are equal there. The set difference in refresh needs that.
bool stampLess(const PlannerStamp& a, const PlannerStamp& b) {
    if (a.levelIndex != b.levelIndex) return a.levelIndex < b.levelIndex;
    if (a.x0 != b.x0) return a.x0 < b.x0;
    if (a.y0 != b.y0) return a.y0 < b.y0;
    if (a.x1 != b.x1) return a.x1 < b.x1;
    if (a.y1 != b.y1) return a.y1 < b.y1;
    if (a.bits != b.bits) return a.bits < b.bits;
    return bitsOf(a.cost) < bitsOf(b.cost);
}

bool stampEqual(const PlannerStamp& a, const PlannerStamp& b) {
    return a.levelIndex == b.levelIndex && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 &&
           a.bits == b.bits && bitsOf(a.cost) == bitsOf(b.cost);
}

// Compares the coordinates as they were requested, before clamping and rounding to cells. Two
// requests that touch the same cells can therefore still differ here, which costs a cache miss but
// never gives a wrong hit.
bool entryEqual(const StampLogEntry& p, const StampLogEntry& q) {
    return p.level == q.level && p.x0 == q.x0 && p.y0 == q.y0 && p.x1 == q.x1 && p.y1 == q.y1 && p.value == q.value;
}

bool logEqual(const std::vector<StampLogEntry>& a, const std::vector<StampLogEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), entryEqual);
}

// The entries of one level are the same, in the same order.
bool levelLogEqual(const std::vector<StampLogEntry>& a, const std::vector<StampLogEntry>& b, int level) {
    // Two cursors walk the logs and skip entries of other levels. Levels 1, 2, 1 against 1, 1
    // match for level 1 when the level 1 entries agree in turn.
    auto i = a.begin(), j = b.begin();
    for (;;) {
        while (i != a.end() && i->level != level) ++i;
        while (j != b.end() && j->level != level) ++j;
        // When either log runs out, they match only if the other has run out too.
        if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
        if (!entryEqual(*i++, *j++)) return false;
    }
}

// Counting trailing zero bits gives the logarithm for exact powers of two only: 8 gives 3 and 1
// gives 0.
int log2Of(int64_t powerOfTwo) { return std::countr_zero(static_cast<uint64_t>(powerOfTwo)); }

}  // namespace

// --- Cell data ----------------------------------------------------------------------------

PlannerCells::PlannerCells(uint32_t w, uint32_t h, int base, int levels)
    : width(w),
      height(h),
      cellsX(static_cast<int32_t>(w * 8)),
      cellsY(static_cast<int32_t>(h * 8)),
      baseLevel(base),
      levelCount(std::max(levels, 0)) {
    const size_t count = size_t(cellsX) * size_t(cellsY);
    bits.assign(size_t(levelCount), std::vector<uint8_t>(count, 0));
    // A cell costs 1 unless the caller sets something else, so a new grid is uniform and free.
    costs.assign(size_t(levelCount), std::vector<float>(count, 1.0f));
    // A row of width tiles has width + 1 wall lines, counting both outer edges, hence the extra
    // one here and for the height below.
    wallsX.assign(size_t(levelCount) * (size_t(width) + 1) * height, 0);
    wallsY.assign(size_t(levelCount) * width * (size_t(height) + 1), 0);
    rooms.assign(size_t(levelCount) * width * height, 0);
}

// Marks each cell the rectangle touches, even partly: 0.1 to 0.3 covers cells 0 to 2. Bits are
// added to those already there. The level is an index from 0 that must exist, as it is not
// checked.
void PlannerCells::stampRect(int levelIndex, float x0, float y0, float x1, float y1, uint8_t value) {
    const int32_t i0 = std::max(0, cellFloor(x0));
    const int32_t i1 = std::min(cellsX, cellCeil(x1));
    const int32_t j0 = std::max(0, cellFloor(y0));
    const int32_t j1 = std::min(cellsY, cellCeil(y1));
    std::vector<uint8_t>& grid = bits[size_t(levelIndex)];
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) grid[size_t(i) * size_t(cellsY) + size_t(j)] |= value;
    }
}

void PlannerCells::stampSegment(int levelIndex, float x0, float y0, float x1, float y1) {
    const double dx = double(x1) - x0;
    const double dy = double(y1) - y0;
    const double e = std::sqrt(dx * dx + dy * dy);
    // A segment of no length has no direction, and the divisions below would fail. The negated
    // test stops NaN as well.
    if (!(e > 0)) return;
    const double ux = dx / e;
    const double uy = dy / e;
    // Half the cell's extent across the line, plus just under one cell for the wall's reach. An
    // axis-parallel line gives 0.0625 + 0.12499 = 0.18749, a 45 degree one about 0.0884 + 0.12499
    // = 0.2134.
    const double r = (std::fabs(ux) + std::fabs(uy)) * 0.0625 + 0.12499;
    // One tile of margin is more than the reach of about 0.21 across and 0.19 past the ends, so
    // the search box cuts off no cell that would pass the test.
    const int32_t i0 = std::max(0, cellFloor(std::min(x0, x1) - 1));
    const int32_t i1 = std::min(cellsX, cellCeil(std::max(x0, x1) + 1));
    const int32_t j0 = std::max(0, cellFloor(std::min(y0, y1) - 1));
    const int32_t j1 = std::min(cellsY, cellCeil(std::max(y0, y1) + 1));
    std::vector<uint8_t>& grid = bits[size_t(levelIndex)];
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) {
            const double px = (i + 0.5) * 0.125 - x0;
            const double py = (j + 0.5) * 0.125 - y0;
            // The cell's centre is split into its distance from the line (cross product) and its
            // position along it (dot product), both in tiles because the direction has unit
            // length.
            const double across = std::fabs(py * ux - px * uy);
            const double along = py * uy + px * ux;
            if (across <= r && along >= -0.18749 && along <= e + 0.12499 + 0.0625) {
                grid[size_t(i) * size_t(cellsY) + size_t(j)] |= cell::DiagonalWall;
            }
        }
    }
}

bool PlannerCells::wallToward(int level, int64_t x, int64_t y, bool alongX) const {
    const int64_t l = int64_t(level) - baseLevel;
    if (l < 0 || l >= levelCount) return false;
    if (alongX) {
        const int64_t line = x + 1;
        if (line < 0 || line > width || y < 0 || y >= height) return false;
        // Walls crossed along x are stored by level, then line, then y. Those crossed along y,
        // below, are stored by level, then x, then line, so the two formulas can't be swapped.
        const size_t i = size_t(height) * (size_t(l) * (size_t(width) + 1) + size_t(line)) + size_t(y);
        return i < wallsX.size() && wallsX[i] == 1;
    }
    const int64_t line = y + 1;
    if (line < 0 || line > height || x < 0 || x >= width) return false;
    const size_t i = (size_t(l) * width + size_t(x)) * (size_t(height) + 1) + size_t(line);
    return i < wallsY.size() && wallsY[i] == 1;
}

// Gives 0 for a tile or level outside the data, so callers may ask without checking the range
// first.
uint16_t PlannerCells::roomOf(int level, int64_t x, int64_t y) const {
    const int64_t l = int64_t(level) - baseLevel;
    if (l < 0 || l >= levelCount || x < 0 || x >= width || y < 0 || y >= height) return 0;
    const size_t i = (size_t(l) * width + size_t(x)) * height + size_t(y);
    return i < rooms.size() ? rooms[i] : 0;
}

// --- Construction -------------------------------------------------------------------------

PathPlanner::PathPlanner(PlannerCells cells)
    : cellsX_(cells.cellsX), cellsY_(cells.cellsY), baseLevel_(cells.baseLevel), levelCount_(std::max(cells.levelCount, 0)) {
    const size_t count = size_t(cellsX_) * size_t(cellsY_);
    // The sizes are checked before anything is moved out, because the methods below index these
    // grids without checking again.
    if (cells.cellsX != int64_t(cells.width) * 8 || cells.cellsY != int64_t(cells.height) * 8 ||
        cells.bits.size() != size_t(levelCount_) || cells.costs.size() != size_t(levelCount_)) {
        throw std::invalid_argument("planner cells: one grid a level");
    }
    for (int l = 0; l < levelCount_; ++l) {
        if (cells.bits[size_t(l)].size() != count || cells.costs[size_t(l)].size() != count) {
            throw std::invalid_argument("planner cells: a grid of the wrong size");
        }
    }
    baseBlocked_ = std::move(cells.bits);
    baseCost_ = std::move(cells.costs);
    portals_ = std::move(cells.portals);
    // The standard leaves a moved-from vector's contents unspecified. Clearing them makes sure
    // tiles_ takes over just the walls, rooms and sizes, without a second copy of the grids.
    cells.bits.clear();
    cells.costs.clear();
    tiles_ = std::move(cells);
    // The working grids start as copies. The base grids stay unchanged, since lifting a stamp
    // means copying the original cells back from them.
    blocked_ = baseBlocked_;
    cost_ = baseCost_;
    // One irregular base cost on one level is enough to turn the pyramid form off for the whole
    // planner, so the search stops at the first.
    for (const std::vector<float>& level : baseCost_) {
        for (float c : level) {
            if (!regularCost(c)) {
                costsInRange_ = false;
                break;
            }
        }
        if (!costsInRange_) break;
    }
    levelPyramids_.resize(size_t(levelCount_));
}

// The quad tree halves its square down to single cells, so the side must be a power of two that
// covers both dimensions: 80 by 72 cells gives 128. The part outside the grid is later counted as
// blocked.
int32_t PathPlanner::gridSide() const {
    const int64_t m = std::max(cellsX_, cellsY_);
    if (m < 2) return 1;
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint64_t>(m)));
}

// --- Dynamic stamps -----------------------------------------------------------------------

void PathPlanner::clearDynamic() {
    // Only the list of wanted stamps is emptied. The grids keep the old stamps until refresh
    // compares the lists, so clearing and then adding the same stamps again changes no cell.
    stampLog_.clear();
    wanted_.clear();
    dynamicCount_ = 0;
    dirty_ = true;
}

// Turns a rectangle in tiles into a clamped cell range and puts it on the wanted list; the grids
// themselves change in refresh.
void PathPlanner::queueStamp(int levelIndex, float x0, float y0, float x1, float y1, uint32_t bits, float cost) {
    const int32_t cx0 = std::max(0, cellFloor(x0));
    const int32_t cx1 = std::min(cellsX_, cellCeil(x1));
    const int32_t cy0 = std::max(0, cellFloor(y0));
    const int32_t cy1 = std::min(cellsY_, cellCeil(y1));
    // An empty or wholly outside range is dropped here. Later steps depend on that, because
    // restoreBase computes its copy length as y1 - y0 without a check.
    if (cx0 >= cx1 || cy0 >= cy1) return;
    if (bits != 0) {
        // A blocking stamp's cost has no effect, so it is set to 0 to keep equal stamps equal when
        // they are compared.
        cost = 0;
    } else if (!regularCost(cost)) {
        // Counts irregular dynamic costs. While there is one, quadTrees uses the summed-area form;
        // clearDynamic sets the count back to 0.
        ++dynamicCount_;
    }
    wanted_.push_back({levelIndex, cx0, cy0, cx1, cy1, bits, cost});
    dirty_ = true;
}

void PathPlanner::addBlockRect(int level, float x0, float y0, float x1, float y1, uint8_t bits) {
    if (!hasLevel(level)) return;
    // The log keeps the request itself, even if clamping leaves no cells, because the tree cache
    // compares logs and not grids. Bits are logged as values of 0 or more, costs as -1 - cost, so
    // a cost of 5 becomes -6 and can't be taken for bits.
    stampLog_.push_back({level, x0, y0, x1, y1, static_cast<float>(bits)});
    const int l = level - baseLevel_;
    // Just under a cell, so an aligned rectangle grows by exactly one cell a side: 1 to 2 becomes
    // 0.87501 to 2.12499, which is cells 7 to 16 instead of 8 to 15.
    constexpr float kGrow = 0.12499f;
    queueStamp(l, x0 - kGrow, y0 - kGrow, x1 + kGrow, y1 + kGrow, bits, 0);
    // The cells under the rectangle itself get a second bit, which tells them apart from the
    // margin added by the growth.
    if (bits == cell::Footprint) queueStamp(l, x0, y0, x1, y1, cell::FootprintCore, 0);
}

void PathPlanner::addCostRect(int level, float x0, float y0, float x1, float y1, float cost) {
    if (!hasLevel(level)) return;
    stampLog_.push_back({level, x0, y0, x1, y1, -1.0f - cost});
    queueStamp(level - baseLevel_, x0, y0, x1, y1, 0, cost);
}

// Lays nested rectangles whose cost rises inward. A person at (2.5, 2.5) gets cells 17 to 22 on
// both axes at 5, 18 to 21 at 7.5 and 19 to 20 at 10. Where they overlap, applyStamp keeps the
// highest cost.
void PathPlanner::addPersonCost(int level, float x, float y, bool wholeTile) {
    if (!wholeTile) {
        addCostRect(level, x - 0.375f, y - 0.375f, x + 0.375f, y + 0.375f, 5.0f);
        addCostRect(level, x - 0.1875f, y - 0.1875f, x + 0.1875f, y + 0.1875f, 7.5f);
        addCostRect(level, x - 0.0625f, y - 0.0625f, x + 0.0625f, y + 0.0625f, 10.0f);
        return;
    }
    // The whole tile costs 10 with one cell around it, and 7.5 one cell further out. Tile 3 is
    // cells 24 to 31, so 10 covers 23 to 32 and 7.5 reaches 22 to 33.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    addCostRect(level, fx - 0.1875f, fy - 0.1875f, fx + 1 + 0.1875f, fy + 1 + 0.1875f, 7.5f);
    addCostRect(level, fx - 0.0625f, fy - 0.0625f, fx + 1 + 0.0625f, fy + 1 + 0.0625f, 10.0f);
}

// Bits are combined with OR and costs with the maximum, so the order of stamps makes no
// difference, and a cost below the cell's present one changes nothing. Neither can be undone in
// place, which is why refresh restores the base first.
void PathPlanner::applyStamp(const PlannerStamp& stamp, const Rect& clip) {
    const int32_t x0 = std::max(stamp.x0, clip.x0), x1 = std::min(stamp.x1, clip.x1);
    const int32_t y0 = std::max(stamp.y0, clip.y0), y1 = std::min(stamp.y1, clip.y1);
    const size_t l = size_t(stamp.levelIndex);
    for (int32_t i = x0; i < x1; ++i) {
        const size_t row = size_t(i) * size_t(cellsY_);
        if (stamp.bits != 0) {
            const auto bits = static_cast<uint8_t>(stamp.bits);
            for (int32_t j = y0; j < y1; ++j) blocked_[l][row + size_t(j)] |= bits;
        } else {
            for (int32_t j = y0; j < y1; ++j) {
                float& c = cost_[l][row + size_t(j)];
                c = std::max(c, stamp.cost);
            }
        }
    }
}

void PathPlanner::restoreBase(int levelIndex, const Rect& rect) {
    const size_t l = size_t(levelIndex);
    for (int32_t i = rect.x0; i < rect.x1; ++i) {
        // Cells with the same x lie next to each other in y, so each x needs one copy per grid.
        // The rectangle must lie inside the grid and not be empty.
        const size_t from = size_t(i) * size_t(cellsY_) + size_t(rect.y0);
        const size_t n = size_t(rect.y1 - rect.y0);
        std::memcpy(blocked_[l].data() + from, baseBlocked_[l].data() + from, n);
        std::memcpy(cost_[l].data() + from, baseCost_[l].data() + from, n * sizeof(float));
    }
}

// Brings the grids from the applied stamps to the wanted ones, touching only what differs. The
// lists' common start and end are cut off first: A B C against A D C leaves B removed and D added.
void PathPlanner::refresh() {
    dirty_ = false;
    const size_t a = applied_.size();
    const size_t w = wanted_.size();
    size_t prefix = 0;
    while (prefix < a && prefix < w && stampEqual(applied_[prefix], wanted_[prefix])) ++prefix;
    if (prefix == a && prefix == w) return;
    size_t suffix = 0;
    // The limits a - prefix and w - prefix keep the end match from using stamps the start match
    // has already taken.
    while (suffix < a - prefix && suffix < w - prefix && stampEqual(applied_[a - 1 - suffix], wanted_[w - 1 - suffix])) {
        ++suffix;
    }
    std::vector<PlannerStamp> removed(applied_.begin() + std::ptrdiff_t(prefix), applied_.end() - std::ptrdiff_t(suffix));
    std::vector<PlannerStamp> added(wanted_.begin() + std::ptrdiff_t(prefix), wanted_.end() - std::ptrdiff_t(suffix));
    std::sort(removed.begin(), removed.end(), stampLess);
    std::sort(added.begin(), added.end(), stampLess);
    std::vector<PlannerStamp> changed;
    // Stamps that only moved within the list appear on both sides and cancel out. That is allowed
    // because the order of stamps does not affect the grids.
    std::set_symmetric_difference(removed.begin(), removed.end(), added.begin(), added.end(), std::back_inserter(changed),
                                  stampLess);
    applied_ = wanted_;

    std::vector<int64_t> area(size_t(levelCount_), 0);
    std::vector<char> touched(size_t(levelCount_), 0);
    for (const PlannerStamp& s : changed) {
        // Overlapping stamps are counted more than once, so this measures the work of redoing them
        // rather than the cells changed.
        area[size_t(s.levelIndex)] += int64_t(s.x1 - s.x0) * (s.y1 - s.y0);
        touched[size_t(s.levelIndex)] = 1;
    }
    const Rect whole{0, 0, cellsX_, cellsY_};
    for (int l = 0; l < levelCount_; ++l) {
        if (!touched[size_t(l)]) continue;
        CountPyramid& pyramid = levelPyramids_[size_t(l)];
        // Once the changes add up to more than a quarter of the level, it is redone as a whole.
        // With 6400 cells that happens from 1601 cells of changed area.
        if (int64_t(cellsX_) * cellsY_ < 4 * area[size_t(l)]) {
            restoreBase(l, whole);
            for (const PlannerStamp& s : wanted_) {
                if (s.levelIndex == l) applyStamp(s, whole);
            }
            pyramid.valid = false;
            pyramid.dirty.clear();
            continue;
        }
        // For a removed or added stamp alike, its rectangle goes back to the base and then every
        // wanted stamp overlapping it is applied again, clipped to it. A removed stamp is gone
        // because it is no longer in the wanted list.
        for (const PlannerStamp& r : changed) {
            if (r.levelIndex != l) continue;
            const Rect rect{r.x0, r.y0, r.x1, r.y1};
            restoreBase(l, rect);
            for (const PlannerStamp& s : wanted_) {
                if (s.levelIndex == l && s.x0 < r.x1 && r.x0 < s.x1 && s.y0 < r.y1 && r.y0 < s.y1) applyStamp(s, rect);
            }
            // An invalid pyramid is rebuilt completely before its next use, so changes need noting
            // only for a valid one.
            if (pyramid.valid) {
                // Past 1024 noted rectangles, a full rebuild replaces the piecemeal update, which
                // also keeps the list from growing without bound.
                if (pyramid.dirty.size() < 1024) {
                    pyramid.dirty.push_back(rect);
                } else {
                    pyramid.valid = false;
                    pyramid.dirty.clear();
                }
            }
        }
    }
}

// --- Block sums ---------------------------------------------------------------------------

void PathPlanner::resetPyramid(int levelIndex) {
    CountPyramid& pyramid = levelPyramids_[size_t(levelIndex)];
    const int32_t side = gridSide();
    const int n = log2Of(side);
    pyramid.levels.assign(size_t(n), {});
    pyramid.blocksX.assign(size_t(n) + 1, 0);
    pyramid.blocksY.assign(size_t(n) + 1, 0);
    for (int p = 1; p <= n; ++p) {
        // Rounded up so that a partly covered block is stored too: 72 cells in blocks of 16 make
        // 5, the last one half outside. Blocks wholly outside are not stored.
        const int32_t bx = (cellsX_ + (1 << p) - 1) >> p;
        const int32_t by = (cellsY_ + (1 << p) - 1) >> p;
        pyramid.blocksX[size_t(p)] = bx;
        pyramid.blocksY[size_t(p)] = by;
        pyramid.levels[size_t(p) - 1].assign(size_t(bx) * size_t(by), Block{});
    }
    pyramid.dirty.assign(1, Rect{0, 0, side, side});
    pyramid.valid = true;
}

void PathPlanner::updatePyramid(int levelIndex) {
    CountPyramid& pyramid = levelPyramids_[size_t(levelIndex)];
    if (!pyramid.valid) resetPyramid(levelIndex);
    const int n = static_cast<int>(pyramid.levels.size());
    const std::vector<uint8_t>& bits = blocked_[size_t(levelIndex)];
    const std::vector<float>& costs = cost_[size_t(levelIndex)];
    for (const Rect& r : pyramid.dirty) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        // Steps must run from small to large, since each block from p = 2 on is summed from the
        // four blocks below it, which have to be up to date by then.
        for (int p = 1; p <= n; ++p) {
            const int32_t bxCount = pyramid.blocksX[size_t(p)];
            const int32_t byCount = pyramid.blocksY[size_t(p)];
            // The far edge is exclusive, hence the - 1. Cells 5 to 8 (x1 = 9) in blocks of 4 touch
            // blocks 1 to 2.
            const int32_t bx0 = std::max(0, r.x0 >> p), bx1 = std::min(bxCount - 1, (r.x1 - 1) >> p);
            const int32_t by0 = std::max(0, r.y0 >> p), by1 = std::min(byCount - 1, (r.y1 - 1) >> p);
            std::vector<Block>& blocks = pyramid.levels[size_t(p) - 1];
            for (int32_t bx = bx0; bx <= bx1; ++bx) {
                for (int32_t by = by0; by <= by1; ++by) {
                    // The infinities are neutral for minimum and maximum, so a block without real
                    // cells never affects its parent's range.
                    Block b{0, 0, kInfinity, -kInfinity};
                    for (int dx = 0; dx < 2; ++dx) {
                        for (int dy = 0; dy < 2; ++dy) {
                            const int64_t cx = 2 * int64_t(bx) + dx;
                            const int64_t cy = 2 * int64_t(by) + dy;
                            if (p == 1) {
                                if (!insideGrid(cx, cy)) {
                                    // A cell outside the grid counts as blocked and adds no cost,
                                    // so a square reaching over the edge never looks free.
                                    b.count += 1;
                                    continue;
                                }
                                const size_t i = cellIndex(cx, cy);
                                b.count += bits[i] != 0 ? 1 : 0;
                                b.sum += static_cast<double>(costs[i]);
                                b.minCost = std::min(b.minCost, costs[i]);
                                b.maxCost = std::max(b.maxCost, costs[i]);
                                continue;
                            }
                            const int32_t childX = pyramid.blocksX[size_t(p) - 1];
                            const int32_t childY = pyramid.blocksY[size_t(p) - 1];
                            if (cx >= childX || cy >= childY) {
                                // A child block that is not stored lies wholly outside, so all its
                                // cells count as blocked: at p = 3 it is 4 by 4, which adds 16.
                                b.count += uint64_t{1} << (2 * (p - 1));
                                continue;
                            }
                            const Block& c = pyramid.levels[size_t(p) - 2][size_t(cx) * size_t(childY) + size_t(cy)];
                            b.count += c.count;
                            b.sum += c.sum;
                            b.minCost = std::min(b.minCost, c.minCost);
                            b.maxCost = std::max(b.maxCost, c.maxCost);
                        }
                    }
                    blocks[size_t(bx) * size_t(byCount) + size_t(by)] = b;
                }
            }
        }
    }
    pyramid.dirty.clear();
}

// Entry (i, j) holds the totals of the cells below i and j; row and column 0 stay zero, so the
// recurrence needs no edge case. The planner has a single pair of tables, so they are valid just
// for the level built last and must be rebuilt before another is split.
void PathPlanner::buildSummedArea(int levelIndex) {
    const size_t rows = size_t(cellsY_) + 1;
    satCounts_.assign((size_t(cellsX_) + 1) * rows, 0);
    satSums_.assign((size_t(cellsX_) + 1) * rows, 0.0);
    const std::vector<uint8_t>& bits = blocked_[size_t(levelIndex)];
    const std::vector<float>& costs = cost_[size_t(levelIndex)];
    for (int32_t i = 1; i <= cellsX_; ++i) {
        for (int32_t j = 1; j <= cellsY_; ++j) {
            const size_t c = cellIndex(i - 1, j - 1);
            const size_t at = size_t(i) * rows + size_t(j);
            const size_t left = size_t(i - 1) * rows + size_t(j);
            // The corner block is contained in both neighbours, so it is subtracted once.
            satCounts_[at] = satCounts_[left] + satCounts_[at - 1] - satCounts_[left - 1] + (bits[c] != 0 ? 1 : 0);
            satSums_[at] = satSums_[left] + satSums_[at - 1] - satSums_[left - 1] + static_cast<double>(costs[c]);
        }
    }
}

// Gives the blocked count, cost sum and cost range of one square of the split. The square must be
// aligned to its size, a power of two, because a shift of its corner finds its block.
PathPlanner::SquareSums PathPlanner::squareSums(int levelIndex, SplitForm form, int32_t x, int32_t y,
                                                int32_t size) const {
    SquareSums s{0, 0, kInfinity, -kInfinity};
    if (size == 1) {
        if (!insideGrid(x, y)) {
            s.blocked = 1;
            return s;
        }
        const size_t i = cellIndex(x, y);
        s.blocked = blocked_[size_t(levelIndex)][i] != 0 ? 1 : 0;
        s.sum = cost_[size_t(levelIndex)][i];
        s.minCost = s.maxCost = cost_[size_t(levelIndex)][i];
        return s;
    }
    const CountPyramid& pyramid = levelPyramids_[size_t(levelIndex)];
    const int p = log2Of(size);
    const int32_t bx = x >> p, by = y >> p;
    const bool stored = bx < pyramid.blocksX[size_t(p)] && by < pyramid.blocksY[size_t(p)];
    const Block* block =
        stored ? &pyramid.levels[size_t(p) - 1][size_t(bx) * size_t(pyramid.blocksY[size_t(p)]) + size_t(by)] : nullptr;
    // The cost range comes from the pyramid in both forms, as tables of sums can't give a minimum
    // or maximum. The pyramid must therefore be up to date for the summed-area form too.
    if (block) {
        s.minCost = block->minCost;
        s.maxCost = block->maxCost;
    }
    if (form == SplitForm::Pyramid) {
        if (block) {
            s.blocked = block->count;
            s.sum = block->sum;
        } else {
            s.blocked = uint64_t(size) * uint64_t(size);
        }
        return s;
    }
    const int64_t xa = std::min<int64_t>(x, cellsX_), xb = std::min<int64_t>(int64_t(x) + size, cellsX_);
    const int64_t ya = std::min<int64_t>(y, cellsY_), yb = std::min<int64_t>(int64_t(y) + size, cellsY_);
    const size_t rows = size_t(cellsY_) + 1;
    auto at = [rows](int64_t i, int64_t j) { return size_t(i) * rows + size_t(j); };
    // The four corners give the part inside the grid: the far corner less the two strips, plus the
    // corner block that was taken off twice.
    const uint64_t inside = satCounts_[at(xb, yb)] - satCounts_[at(xa, yb)] - satCounts_[at(xb, ya)] + satCounts_[at(xa, ya)];
    const uint64_t area = uint64_t(xb - xa) * uint64_t(yb - ya);
    // The part outside counts as blocked. A square of 16 at x = 64 in a grid 72 wide has 8 * 16 =
    // 128 cells inside, so the other 128 are added.
    s.blocked = inside + (uint64_t(size) * uint64_t(size) - area);
    s.sum = satSums_[at(xb, yb)] - satSums_[at(xa, yb)] - satSums_[at(xb, ya)] + satSums_[at(xa, ya)];
    return s;
}

// --- Quad trees ---------------------------------------------------------------------------

int32_t PathPlanner::QuadTrees::squareAt(int level, int64_t i, int64_t j) const {
    const int64_t l = int64_t(level) - baseLevel;
    if (l < 0 || l >= int64_t(levels.size())) return -1;
    const LevelIndex& index = levels[size_t(l)];
    // A side of 0 marks a level that was not split, as when the trees were made for a single
    // level. For a split level, -1 means that the cell is blocked.
    if (index.side == 0 || i < 0 || i >= cellsX || j < 0 || j >= cellsY) return -1;
    return index.squareOfCell[size_t(i) * size_t(cellsY) + size_t(j)];
}

// Splits the level's square until each piece is wholly blocked, and dropped, or free with one
// cost, and kept. The kept squares are appended in one run, which firstSquare and squareCount
// describe and reuseLevel copies.
void PathPlanner::subdivideLevel(int levelIndex, SplitForm form, QuadTrees& trees) {
    QuadTrees::LevelIndex& index = trees.levels[size_t(levelIndex)];
    const int32_t side = gridSide();
    index.side = side;
    index.firstSquare = static_cast<int32_t>(trees.squares.size());
    index.squareOfCell.assign(size_t(cellsX_) * size_t(cellsY_), -1);
    // The sums must be current before the first square is examined; the summed-area table is added
    // only when the form asks for it.
    updatePyramid(levelIndex);
    if (form == SplitForm::SummedArea) buildSummedArea(levelIndex);
    const int level = baseLevel_ + levelIndex;
    const std::vector<float>& costs = cost_[size_t(levelIndex)];
    struct Pending {
        int32_t x, y, size;
    };
    // The last quarter pushed is handled first, so squares are numbered from the high x, high y
    // corner. Changing the push order would renumber them.
    std::vector<Pending> stack{{0, 0, side}};
    while (!stack.empty()) {
        const Pending q = stack.back();
        stack.pop_back();
        const SquareSums s = squareSums(levelIndex, form, q.x, q.y, q.size);
        const uint64_t cells = uint64_t(q.size) * uint64_t(q.size);
        if (s.blocked == cells) continue;
        if (s.blocked == 0) {
            // Free squares lie inside the grid, so the first cell is a real one.
            const float c = costs[cellIndex(q.x, q.y)];
            const double first = c;
            // A matching sum alone could hide high and low costs that cancel out, so the highest
            // and lowest must also lie within 0.001 of the first cell's cost.
            const bool uniform = q.size == 1 || (std::fabs(s.sum - double(cells) * first) < 0.001 &&
                                                 double(s.maxCost) - first < 0.001 && first - double(s.minCost) < 0.001);
            if (uniform) {
                const auto number = static_cast<int32_t>(trees.squares.size());
                trees.squares.push_back({level, q.x, q.y, q.size, c});
                for (int32_t i = q.x; i < q.x + q.size; ++i) {
                    std::fill_n(index.squareOfCell.begin() + std::ptrdiff_t(cellIndex(i, q.y)), q.size, number);
                }
                continue;
            }
        }
        // A single cell never gets here, being either blocked or uniform, so the halves are at
        // least 1 and the loop ends.
        const int32_t h = q.size / 2;
        stack.push_back({q.x, q.y, h});
        stack.push_back({q.x + h, q.y, h});
        stack.push_back({q.x, q.y + h, h});
        stack.push_back({q.x + h, q.y + h, h});
    }
    index.squareCount = static_cast<int32_t>(trees.squares.size()) - index.firstSquare;
}

// Copies one level's squares from cached trees if they were split in the same form and from the
// same stamps on that level. Stamps on other levels may differ, so a change upstairs leaves the
// split downstairs usable.
bool PathPlanner::reuseLevel(int levelIndex, SplitForm form, QuadTrees& trees) const {
    const int level = baseLevel_ + levelIndex;
    for (const CacheEntry& entry : cache_) {
        const QuadTrees::LevelIndex& from = entry.trees->levels[size_t(levelIndex)];
        if (entry.form != form || from.side == 0 || !levelLogEqual(entry.log, stampLog_, level)) continue;
        QuadTrees::LevelIndex& index = trees.levels[size_t(levelIndex)];
        index.side = from.side;
        index.firstSquare = static_cast<int32_t>(trees.squares.size());
        index.squareCount = from.squareCount;
        const auto first = entry.trees->squares.begin() + from.firstSquare;
        trees.squares.insert(trees.squares.end(), first, first + from.squareCount);
        // Square numbers are positions in the whole list, so they move with the run's start. If it
        // was 40 and is now 12, the shift is -28 and square 45 becomes 17; blocked cells keep -1.
        const int32_t shift = index.firstSquare - from.firstSquare;
        index.squareOfCell.resize(from.squareOfCell.size());
        std::transform(from.squareOfCell.begin(), from.squareOfCell.end(), index.squareOfCell.begin(),
                       [shift](int32_t n) { return n < 0 ? n : n + shift; });
        return true;
    }
    return false;
}

// Returns the trees for the current stamps, from the cache when the request and the whole log
// match. The shared pointer keeps them alive for a caller even after the cache has dropped them.
std::shared_ptr<const PathPlanner::QuadTrees> PathPlanner::quadTrees(bool allLevels, int startLevel) {
    refreshIfDirty();
    const int32_t key = allLevels ? -1 : startLevel;
    for (size_t i = 0; i < cache_.size(); ++i) {
        if (cache_[i].key != key || !logEqual(cache_[i].log, stampLog_)) continue;
        // A hit moves to the front while the others keep their order, so the last entry is the one
        // unused for longest.
        std::rotate(cache_.begin(), cache_.begin() + std::ptrdiff_t(i), cache_.begin() + std::ptrdiff_t(i) + 1);
        return cache_.front().trees;
    }
    auto trees = std::make_shared<QuadTrees>();
    trees->cellsX = cellsX_;
    trees->cellsY = cellsY_;
    trees->baseLevel = baseLevel_;
    trees->levels.resize(size_t(levelCount_));
    // The pyramid form needs regular costs throughout, in the base grids and in the dynamic
    // stamps.
    const SplitForm form = costsInRange_ && dynamicCount_ == 0 ? SplitForm::Pyramid : SplitForm::SummedArea;
    for (int l = 0; l < levelCount_; ++l) {
        // A level whose stamps are unchanged splits as before.
        if ((allLevels || baseLevel_ + l == startLevel) && !reuseLevel(l, form, *trees)) subdivideLevel(l, form, *trees);
    }
    cache_.insert(cache_.begin(), CacheEntry{key, stampLog_, trees, form});
    // With the new entry in front, this leaves at most four and drops the least recently used.
    if (cache_.size() >= 5) cache_.pop_back();
    return trees;
}

// --- Regions and reachable rooms ----------------------------------------------------------

void PathPlanner::buildRegions() {
    // Regions come from the base grids alone. Dynamic stamps don't affect them, so they are built
    // once and stay valid for the planner's life.
    regionsBuilt_ = true;
    // Door lines separate regions as walls do, so the two sides of a door are joined only if a
    // portal links them. Footprints are not in the mask and separate nothing.
    constexpr uint8_t kSeparates = cell::Wall | cell::Blocked | cell::DiagonalWall | cell::DoorLine;
    std::vector<std::vector<int32_t>> labels(static_cast<size_t>(levelCount_));
    int32_t regions = 0;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int l = 0; l < levelCount_; ++l) {
        std::vector<int32_t>& label = labels[size_t(l)];
        const std::vector<uint8_t>& bits = baseBlocked_[size_t(l)];
        label.assign(bits.size(), -1);
        for (int32_t i = 0; i < cellsX_; ++i) {
            for (int32_t j = 0; j < cellsY_; ++j) {
                if (label[cellIndex(i, j)] >= 0 || (bits[cellIndex(i, j)] & kSeparates) != 0) continue;
                const int32_t region = regions++;
                label[cellIndex(i, j)] = region;
                stack.assign(1, {i, j});
                while (!stack.empty()) {
                    const auto [ci, cj] = stack.back();
                    stack.pop_back();
                    // The fill steps along the axes only, so two areas touching at a corner stay
                    // apart.
                    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (const auto& step : kSteps) {
                        const int64_t ni = int64_t(ci) + step[0], nj = int64_t(cj) + step[1];
                        if (!insideGrid(ni, nj)) continue;
                        const size_t n = cellIndex(ni, nj);
                        if (label[n] >= 0 || (bits[n] & kSeparates) != 0) continue;
                        // Labelling a cell as it is pushed, not as it is popped, keeps it from
                        // entering the stack twice.
                        label[n] = region;
                        stack.push_back({int32_t(ni), int32_t(nj)});
                    }
                }
            }
        }
    }
    // Each region starts as its own root, and portals then merge them. Labels are not rewritten;
    // the merged region of a label is what find returns.
    std::vector<int32_t> parent(static_cast<size_t>(regions));
    for (int32_t r = 0; r < regions; ++r) parent[size_t(r)] = r;
    auto find = [&parent](int32_t r) {
        while (parent[size_t(r)] != r) {
            // Pointing each visited region at its grandparent shortens the chain for later
            // lookups.
            parent[size_t(r)] = parent[size_t(parent[size_t(r)])];
            r = parent[size_t(r)];
        }
        return r;
    };
    // A portal's point may fall on a separating cell that has no label, so the nearest labelled
    // cell within two cells each way is used. Distances are compared squared, and the first one
    // found wins a tie. It gives -1 when there is none.
    auto regionNear = [&](int level, float x, float y) -> int32_t {
        if (!hasLevel(level)) return -1;
        const std::vector<int32_t>& label = labels[size_t(level - baseLevel_)];
        const int64_t ci = cellFloor(x), cj = cellFloor(y);
        int32_t best = -1;
        int bestDistance = std::numeric_limits<int>::max();
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (!insideGrid(ci + dx, cj + dy)) continue;
                const int32_t region = label[cellIndex(ci + dx, cj + dy)];
                if (region < 0 || dx * dx + dy * dy >= bestDistance) continue;
                best = region;
                bestDistance = dx * dx + dy * dy;
            }
        }
        return best;
    };
    for (const PlannerPortal& portal : portals_) {
        const int32_t a = regionNear(portal.levelA, portal.ax, portal.ay);
        const int32_t b = regionNear(portal.levelB, portal.bx, portal.by);
        // A portal with no region near one of its ends joins nothing.
        if (a < 0 || b < 0) continue;
        parent[size_t(find(a))] = find(b);
    }
    std::map<int32_t, std::vector<uint16_t>> rooms;
    for (int l = 0; l < levelCount_; ++l) {
        const std::vector<int32_t>& label = labels[size_t(l)];
        for (uint32_t x = 0; x < tiles_.width; ++x) {
            for (uint32_t y = 0; y < tiles_.height; ++y) {
                int32_t region = -1;
                // A tile counts for the region of its first labelled cell, searched by x and then
                // y. A tile with no labelled cell is left out.
                for (int32_t a = 0; a < 8 && region < 0; ++a) {
                    for (int32_t b = 0; b < 8 && region < 0; ++b) {
                        region = label[cellIndex(int64_t(x) * 8 + a, int64_t(y) * 8 + b)];
                    }
                }
                if (region >= 0) rooms[find(region)].push_back(tiles_.roomOf(baseLevel_ + l, x, y));
            }
        }
    }
    regionRooms_.clear();
    for (auto& [root, list] : rooms) {
        // reachableRooms looks rooms up by binary search, so each list must be sorted; removing
        // duplicates leaves one entry a room instead of one a tile.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        regionRooms_.push_back(std::move(list));
    }
}

// The result is sorted and includes the room itself; a room found in no region gives an empty
// list. Results are kept per room, which holds because the regions are never rebuilt.
std::vector<uint16_t> PathPlanner::reachableRooms(uint16_t room) {
    if (!regionsBuilt_) buildRegions();
    if (auto it = reachable_.find(room); it != reachable_.end()) return it->second;
    std::vector<uint16_t> result;
    // A room may lie in several separate regions, for instance when a wall divides it, so the
    // lists of every region containing it are joined. They can share rooms, hence the second
    // removal of duplicates.
    for (const std::vector<uint16_t>& set : regionRooms_) {
        if (std::binary_search(set.begin(), set.end(), room)) result.insert(result.end(), set.begin(), set.end());
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    reachable_.emplace(room, result);
    return result;
}

}  // namespace qvt::vm
