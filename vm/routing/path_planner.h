// PathPlanner: the routing model of one lot at an eighth of a tile. Every level is a grid
// of cells, each with a byte of obstacle bits and a walking cost; portals (doors, stairs)
// join cells and levels; dynamic stamps (other objects and Tavis) are laid over the static
// grids before each plan; free space is covered by square blocks of uniform cost (the
// quad trees) on which the plan search runs A* with a seeded jitter and then smooths the
// path. It also answers which rooms can be reached from a room.
//
// Cell (i, j) covers [i/8, (i+1)/8) x [j/8, (j+1)/8) in tile units; per-cell arrays are
// x-major (element i * cellsY + j). Levels are absolute walk-map levels. A planner is built
// once, from plain cell data or from the walk map (path_planner_build.cpp), and its base
// grids and portals never change after; the current grids follow the dynamic stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt::vm {

class WalkMap;

// Cell bits.
namespace cell {
inline constexpr uint8_t Wall = 0x01;           // wall on a tile edge
inline constexpr uint8_t Blocked = 0x02;        // no floor, outside the lot, blocked sub-cell
inline constexpr uint8_t Footprint = 0x04;      // an object's footprint (dynamic)
inline constexpr uint8_t FootprintCore = 0x08;  // the footprint's exact rectangle (dynamic)
inline constexpr uint8_t DiagonalWall = 0x10;
inline constexpr uint8_t DoorLine = 0x20;
}  // namespace cell

// A link the search may take between two points, possibly on two levels.
struct PlannerPortal {
    int32_t levelA = 0;
    int32_t levelB = 0;
    float ax = 0, ay = 0;
    float bx = 0, by = 0;
    float cost = 1.0f;
    int32_t rampIndex = -1;       // the walk map's ramp it crosses
    int32_t doorwayIndex = -1;    // the walk map's doorway it passes
    int32_t stairLinkIndex = -1;  // the walk map's stair link it copies
    uint8_t oneWay = 0;           // crossed only from end A to end B

    friend bool operator==(const PlannerPortal&, const PlannerPortal&) = default;
};

// A dynamic rectangle of cells [x0, x1) x [y0, y1), clipped to the grid: bits != 0 ORs the
// bits in, bits == 0 raises the cost to at least `cost`.
struct PlannerStamp {
    int32_t levelIndex = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t bits = 0;
    float cost = 0;
};

// A dynamic rectangle exactly as it was given: value = bits, or -1 - cost for a cost.
struct StampLogEntry {
    int32_t level = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float value = 0;
};

struct PlanGoal {
    float x = 0, y = 0;
    float extraCost = 0;  // added when the goal is reached
};

struct PlanPoint {
    float x = 0, y = 0;
    int32_t level = 0;
    int32_t portal = -1;  // the portal crossed by the step to this point
    uint8_t fixed = 0;    // start, escape, goal and portal ends: never moved by smoothing
};

struct PlanResult {
    std::vector<PlanPoint> points;  // without the start position
    uint64_t goalIndex = 0;         // in the caller's goals
    float cost = 0;
    bool escaped = false;  // the start was blocked and the path begins at an escape point
};

// Why a plan failed: 0 found, 2 no path, 6 no usable goal, 7 no usable goal and one lay in
// the core of an object's footprint.
namespace plan_fail {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t NoPath = 2;
inline constexpr uint16_t NoGoal = 6;
inline constexpr uint16_t GoalInFootprint = 7;
}  // namespace plan_fail

// The static picture a planner is made from: per level, cellsX * cellsY bits and costs,
// the portals, and the tile data the escape and the rooms read (walls on tile edges in
// the walk map's layout, rooms per tile).
struct PlannerCells {
    PlannerCells() = default;
    // width x height tiles, every cell free at cost 1, no walls, rooms 0.
    PlannerCells(uint32_t width, uint32_t height, int baseLevel, int levelCount);

    uint32_t width = 0, height = 0;  // tiles
    int32_t cellsX = 0, cellsY = 0;
    int baseLevel = 0;
    int levelCount = 0;
    std::vector<std::vector<uint8_t>> bits;
    std::vector<std::vector<float>> costs;
    std::vector<PlannerPortal> portals;
    // Edge value 1 (a wall) on the edge along y at line x (levels x (width+1) x height,
    // element height * (l * (width+1) + x) + y) and along x at line y (levels x width x
    // (height+1), element (l * width + x) * (height+1) + y).
    std::vector<uint8_t> wallsX, wallsY;
    std::vector<uint16_t> rooms;  // (l * width + x) * height + y

    // ORs bits into cells floor(8 x0) .. ceil(8 x1) - 1 (and in y), clipped to the grid.
    void stampRect(int levelIndex, float x0, float y0, float x1, float y1, uint8_t bits);
    // ORs the diagonal-wall bit into the cells near the segment (corners in tile units).
    void stampSegment(int levelIndex, float x0, float y0, float x1, float y1);
    // The wall test of the walk map toward +x (dx) or +y (dy) from the tile.
    bool wallToward(int level, int64_t x, int64_t y, bool alongX) const;
    uint16_t roomOf(int level, int64_t x, int64_t y) const;
};

class PathPlanner {
public:
    struct QuadTrees {
        struct Square {
            int32_t level = 0;
            int32_t x = 0, y = 0;  // the lower cell corner
            int32_t size = 0;      // a power of two, in cells
            float cost = 0;
        };
        struct LevelIndex {
            int32_t side = 0;  // 0: not built for this plan
            // The square covering each cell of the grid (cellsX * cellsY, x-major), -1 for
            // none; cells beyond the grid lie in no square.
            std::vector<int32_t> squareOfCell;
            // The level's squares: squares[firstSquare, firstSquare + squareCount).
            int32_t firstSquare = 0, squareCount = 0;
        };
        int32_t cellsX = 0, cellsY = 0;
        int baseLevel = 0;
        std::vector<Square> squares;
        std::vector<LevelIndex> levels;

        // -1 when the level was not built or the cell lies outside the grid.
        int32_t squareAt(int level, int64_t i, int64_t j) const;
    };
    // The portal test: (portal index, from end A) -> true when it must not be crossed.
    using PortalTest = std::function<bool(size_t, bool)>;

    explicit PathPlanner(PlannerCells cells);
    // The planner of the walk map, stamped with the map's serial and change count.
    explicit PathPlanner(const WalkMap& map);

    int32_t cellsX() const { return cellsX_; }
    int32_t cellsY() const { return cellsY_; }
    int baseLevel() const { return baseLevel_; }
    int levelCount() const { return levelCount_; }
    bool hasLevel(int level) const {
        const int64_t index = levelDifference(level, baseLevel_);
        return index >= 0 && index < levelCount_;
    }
    const std::vector<PlannerPortal>& portals() const { return portals_; }
    const std::vector<uint8_t>& baseBlocked(int levelIndex) const { return baseBlocked_[size_t(levelIndex)]; }
    const std::vector<float>& baseCost(int levelIndex) const { return baseCost_[size_t(levelIndex)]; }
    // The current grids: the base with the applied stamps (refreshIfDirty first).
    const std::vector<uint8_t>& blocked(int levelIndex) const { return blocked_[size_t(levelIndex)]; }
    const std::vector<float>& cost(int levelIndex) const { return cost_[size_t(levelIndex)]; }
    bool costsInRange() const { return costsInRange_; }
    int32_t dynamicCount() const { return dynamicCount_; }
    // The walk map it was built from (its serial) and that map's change count then.
    uint64_t mapSerial() const { return mapSerial_; }
    uint64_t stamp() const { return stamp_; }
    uint32_t seed = 1;
    PortalTest portalTest;

    // The smallest power of two covering max(cellsX, cellsY), at least 2; 1 below 2 cells.
    int32_t gridSide() const;

    // --- Dynamic stamps -----------------------------------------------------------------
    void clearDynamic();
    void addBlockRect(int level, float x0, float y0, float x1, float y1, uint8_t bits);
    void addCostRect(int level, float x0, float y0, float x1, float y1, float cost);
    void addPersonCost(int level, float x, float y, bool wholeTile);
    void refreshIfDirty() {
        if (dirty_) refresh();
    }
    void refresh();
    const std::vector<StampLogEntry>& stampLog() const { return stampLog_; }

    // --- Quad trees ---------------------------------------------------------------------
    std::shared_ptr<const QuadTrees> quadTrees(bool allLevels, int startLevel);
    // One level's split into `trees`, from the count pyramid or the summed-area tables.
    enum class SplitForm { Pyramid, SummedArea };
    void subdivideLevel(int levelIndex, SplitForm form, QuadTrees& trees);

    // --- Rooms --------------------------------------------------------------------------
    std::vector<uint16_t> reachableRooms(uint16_t room);

    // --- Grid queries -------------------------------------------------------------------
    uint8_t cellAt(int level, float x, float y);
    uint8_t cellBits(int level, int64_t i, int64_t j) const;
    float cellCost(int level, float x, float y);
    bool lineClear(int level, float fromX, float fromY, float toX, float toY, uint8_t mask, float costBound);
    float lineCost(int level, float fromX, float fromY, float toX, float toY, uint8_t mask);
    std::optional<std::pair<float, float>> nearestFreeCell(int level, float x, float y, uint8_t mask) const;
    std::optional<std::pair<float, float>> findEscape(int level, float x, float y) const;
    float nextRandom(float x);

    // --- Planning -----------------------------------------------------------------------
    bool search(float startX, float startY, int startLevel, int goalLevel, const std::vector<PlanGoal>& goals,
                PlanResult& result, uint16_t& fail, bool allLevels);
    // The smoothing of a raw path, start first (the start, the portal ends and the goal
    // fixed): shortcuts, densifying, two relaxing passes and collinear points dropped.
    std::vector<PlanPoint> smoothPath(const std::vector<PlanPoint>& raw);
    // search, then once more over all levels when one floor has no way (code 2).
    bool plan(float startX, float startY, int startLevel, int goalLevel, const std::vector<PlanGoal>& goals,
              PlanResult& result, uint16_t& fail);

private:
    struct Block {
        uint64_t count = 0;
        double sum = 0;
        float minCost = 0, maxCost = 0;
    };
    struct Rect {
        int32_t x0, y0, x1, y1;
    };
    struct CountPyramid {
        bool valid = false;
        // levels[p - 1]: blocks of 2^p cells, only those reaching into the grid.
        std::vector<std::vector<Block>> levels;
        std::vector<int32_t> blocksX, blocksY;
        std::vector<Rect> dirty;
    };
    struct CacheEntry {
        int32_t key = 0;
        std::vector<StampLogEntry> log;
        std::shared_ptr<const QuadTrees> trees;
        SplitForm form = SplitForm::Pyramid;
    };
    struct SquareSums {
        uint64_t blocked = 0;
        double sum = 0;
        float minCost = 0, maxCost = 0;
    };

    size_t cellIndex(int64_t i, int64_t j) const { return size_t(i) * size_t(cellsY_) + size_t(j); }
    bool insideGrid(int64_t i, int64_t j) const { return i >= 0 && i < cellsX_ && j >= 0 && j < cellsY_; }
    void queueStamp(int levelIndex, float x0, float y0, float x1, float y1, uint32_t bits, float cost);
    void applyStamp(const PlannerStamp& stamp, const Rect& clip);
    void restoreBase(int levelIndex, const Rect& rect);
    void resetPyramid(int levelIndex);
    void updatePyramid(int levelIndex);
    void buildSummedArea(int levelIndex);
    // The level's split taken from a cached build with the same stamps on it; false when
    // there is none.
    bool reuseLevel(int levelIndex, SplitForm form, QuadTrees& trees) const;
    SquareSums squareSums(int levelIndex, SplitForm form, int32_t x, int32_t y, int32_t size) const;
    void buildRegions();
    // The wall of the walk map between cells c and c + 1 along x (or y), at row r.
    bool wallBetweenCells(int level, int64_t c, int64_t r, bool alongX) const;
    float heuristic(float px, float py, float g);

    int32_t cellsX_ = 0, cellsY_ = 0;
    int baseLevel_ = 0;
    int levelCount_ = 0;
    uint64_t mapSerial_ = 0;
    uint64_t stamp_ = 0;
    PlannerCells tiles_;  // walls and rooms only; its grids are moved into the base grids
    std::vector<std::vector<uint8_t>> baseBlocked_, blocked_;
    std::vector<std::vector<float>> baseCost_, cost_;
    std::vector<PlannerPortal> portals_;
    std::vector<PlannerStamp> wanted_, applied_;
    bool dirty_ = false;
    std::vector<CountPyramid> levelPyramids_;
    bool costsInRange_ = true;
    int32_t dynamicCount_ = 0;
    std::vector<uint32_t> satCounts_;
    std::vector<double> satSums_;
    std::vector<StampLogEntry> stampLog_;
    std::vector<CacheEntry> cache_;
    bool regionsBuilt_ = false;
    std::vector<std::vector<uint16_t>> regionRooms_;
    std::map<uint16_t, std::vector<uint16_t>> reachable_;
    // The usable goals' search positions of the running search, for the heuristic.
    std::vector<std::pair<float, float>> heuristicGoals_;
    float minExtra_ = 0;
};

namespace routing_internal {
// The static picture of a walk map: floor, foundations, the border, walls, diagonal walls,
// door lines, costs, and the portals of doorways, ramps and stair links.
PlannerCells plannerCellsOf(const WalkMap& map);
// A float in tile units times 8, floored (or ceiled) to a cell; a value outside the 32-bit
// range, and NaN, gives the lowest 32-bit value.
int32_t cellFloor(float v);
int32_t cellCeil(float v);
}  // namespace routing_internal

}  // namespace qvt::vm
