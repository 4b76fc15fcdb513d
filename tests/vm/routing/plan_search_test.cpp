// The plan search: its result codes, the escape and the goal nudge, portals one-way or
// refused, the retry over every level, the smoothing, the segment queries and the jitter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vm/routing/path_planner.h"

namespace qvt::vm {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// w by h tiles on `levels` levels from 1, with the lot's border ring blocked.
PlannerCells lot(uint32_t w, uint32_t h, int levels = 1) {
    PlannerCells cells(w, h, 1, levels);
    for (int l = 0; l < levels; ++l) {
        const float fw = float(w), fh = float(h), m = 0.12499f;
        cells.stampRect(l, -1, -1, fw + 1, m, cell::Blocked);
        cells.stampRect(l, -1, fh - m, fw + 1, fh + 1, cell::Blocked);
        cells.stampRect(l, -1, -1, m, fh + 1, cell::Blocked);
        cells.stampRect(l, fw - m, -1, fw + 1, fh + 1, cell::Blocked);
    }
    return cells;
}

// A wall along y at line x, on every tile of the column, as the builder draws it.
void wallAtX(PlannerCells& cells, int levelIndex, int x) {
    cells.stampRect(levelIndex, float(x) - 0.12499f, -0.12499f, float(x) + 0.12499f, float(cells.height) + 0.12499f,
                    cell::Wall);
    for (uint32_t y = 0; y < cells.height; ++y) {
        cells.wallsX[size_t(cells.height) * (size_t(levelIndex) * (cells.width + 1) + size_t(x)) + y] = 1;
    }
}

struct Plan {
    bool found = false;
    uint16_t fail = 0xFFFF;
    PlanResult result;
};

Plan plan(PathPlanner& planner, float x, float y, int level, int goalLevel, std::vector<PlanGoal> goals) {
    Plan p;
    p.found = planner.plan(x, y, level, goalLevel, goals, p.result, p.fail);
    return p;
}

TEST(PlanSearch, AStraightWalkAcrossAFreeRoomIsOnePoint) {
    PathPlanner planner(lot(6, 4));
    const Plan p = plan(planner, 0.6f, 0.6f, 1, 1, {{5.3f, 3.2f}});
    ASSERT_TRUE(p.found);
    ASSERT_EQ(p.result.points.size(), 1u);
    EXPECT_EQ(p.result.points[0].x, 5.3f);
    EXPECT_EQ(p.result.points[0].y, 3.2f);
    EXPECT_EQ(p.result.points[0].fixed, 1);
    // The search cost runs through square centres: never below the straight distance.
    EXPECT_GE(p.result.cost, std::hypot(4.7f, 2.6f));
    EXPECT_LT(p.result.cost, 1.5f * std::hypot(4.7f, 2.6f));
    EXPECT_FALSE(p.result.escaped);
}

TEST(PlanSearch, FailuresHaveTheirCodes) {
    struct Case {
        const char* name;
        std::vector<PlanGoal> goals;
        float startX = 1.5f;
        int level = 1;
        uint16_t code;
    };
    const std::vector<Case> cases = {
        {"no goals", {}, 1.5f, 1, plan_fail::NoGoal},
        {"level outside", {{2.5f, 1.5f}}, 1.5f, 3, plan_fail::NoPath},
        {"goals in footprint cores", {{4.5f, 1.5f}, {4.6f, 1.4f}}, 1.5f, 1, plan_fail::GoalInFootprint},
        {"goals on blocked cells", {{0.05f, 1.5f}, {7.5f, 1.5f}}, 1.5f, 1, plan_fail::NoGoal},
        {"goal walled off", {{6.5f, 1.5f}}, 1.5f, 1, plan_fail::NoPath},
        {"start without escape", {{2.5f, 1.5f}}, 7.5f, 1, plan_fail::NoPath},
    };
    PlannerCells cells = lot(7, 3);
    wallAtX(cells, 0, 6);
    PathPlanner planner(cells);
    planner.addBlockRect(1, 4.2f, 1.2f, 4.8f, 1.8f, cell::Footprint);
    for (const Case& c : cases) {
        Plan p = plan(planner, c.startX, 1.5f, c.level, c.level, c.goals);
        EXPECT_FALSE(p.found) << c.name;
        EXPECT_EQ(p.fail, c.code) << c.name;
        EXPECT_TRUE(p.result.points.empty()) << c.name;
    }
}

TEST(PlanSearch, ABlockedStartEscapesWithoutCrossingAWall) {
    // The footprint fills the room's height up to the wall at x = 2; the free cells just
    // beyond the wall are nearer than those on the start's own side.
    PlannerCells cells = lot(4, 2);
    wallAtX(cells, 0, 2);
    PathPlanner planner(cells);
    planner.addBlockRect(1, 1.3f, 0.1f, 1.9f, 1.9f, cell::Footprint);
    const Plan p = plan(planner, 1.85f, 1.0f, 1, 1, {{0.5f, 0.5f}});
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(p.result.escaped);
    ASSERT_GE(p.result.points.size(), 2u);
    const PlanPoint& escape = p.result.points[0];
    EXPECT_LT(escape.x, 1.125f);
    EXPECT_EQ(escape.y, 1.0f + 1.0f / 64);  // clamped into its cell
    EXPECT_EQ(escape.fixed, 1);
    EXPECT_EQ(planner.cellAt(1, escape.x, escape.y), 0);
    EXPECT_EQ(p.result.points.back().x, 0.5f);
}

TEST(PlanSearch, AGoalInAWallIsNudgedAndThePathEndsWhereItWasAsked) {
    PlannerCells cells = lot(5, 3);
    cells.stampRect(0, 3.9f, 0.5f, 4.0f, 2.5f, cell::Wall);
    PathPlanner planner(cells);
    const Plan p = plan(planner, 1.0f, 1.0f, 1, 1, {{3.95f, 1.5f}});
    ASSERT_TRUE(p.found);
    ASSERT_GE(p.result.points.size(), 2u);
    const PlanPoint& nudged = p.result.points[p.result.points.size() - 2];
    EXPECT_EQ(planner.cellAt(1, nudged.x, nudged.y), 0);
    EXPECT_LT(std::hypot(nudged.x - 3.95f, nudged.y - 1.5f), 0.36f);
    EXPECT_EQ(p.result.points.back().x, 3.95f);
    EXPECT_EQ(p.result.points.back().y, 1.5f);
}

TEST(PlanSearch, TheCheapestGoalGroupWinsAndItsIndexIsReported) {
    PathPlanner planner(lot(6, 3));
    const Plan p = plan(planner, 1.0f, 1.5f, 1, 1, {{5.0f, 1.5f}, {2.5f, 1.5f, 4.0f}, {3.0f, 1.5f}});
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.result.goalIndex, 2u);
}

// Two halves of a level apart by a wall, joined by one portal.
struct Halves {
    PlannerCells cells = lot(6, 3);
    Halves(uint8_t oneWay) {
        wallAtX(cells, 0, 3);
        PlannerPortal door;
        door.levelA = door.levelB = 1;
        door.ax = 2.5f, door.ay = 1.5f, door.bx = 3.5f, door.by = 1.5f;
        door.oneWay = oneWay;
        cells.portals.push_back(door);
    }
};

TEST(PlanSearch, PortalsAreCrossedOneWayOnlyFromEndA) {
    PathPlanner both(Halves(0).cells);
    PathPlanner oneWay(Halves(1).cells);
    for (PathPlanner* planner : {&both, &oneWay}) {
        const Plan there = plan(*planner, 1.0f, 1.5f, 1, 1, {{5.0f, 1.5f}});
        ASSERT_TRUE(there.found);
        // Start, portal end A, portal end B (crossing portal 0), goal.
        ASSERT_EQ(there.result.points.size(), 3u);
        EXPECT_EQ(there.result.points[0].x, 2.5f);
        EXPECT_EQ(there.result.points[1].x, 3.5f);
        EXPECT_EQ(there.result.points[1].portal, 0);
    }
    EXPECT_TRUE(plan(both, 5.0f, 1.5f, 1, 1, {{1.0f, 1.5f}}).found);
    EXPECT_EQ(plan(oneWay, 5.0f, 1.5f, 1, 1, {{1.0f, 1.5f}}).fail, plan_fail::NoPath);
}

TEST(PlanSearch, APortalTheTestRefusesIsNeverCrossedAndAskedOnce) {
    PathPlanner planner(Halves(0).cells);
    std::vector<std::pair<size_t, bool>> asked;
    planner.portalTest = [&](size_t portal, bool fromA) {
        asked.push_back({portal, fromA});
        return fromA;
    };
    EXPECT_EQ(plan(planner, 1.0f, 1.5f, 1, 1, {{5.0f, 1.5f}}).fail, plan_fail::NoPath);
    EXPECT_EQ(asked, (std::vector<std::pair<size_t, bool>>{{0, true}}));
    asked.clear();
    // From end B the crossing is open; end A, once reached, asks about the way back.
    EXPECT_TRUE(plan(planner, 5.0f, 1.5f, 1, 1, {{1.0f, 1.5f}}).found);
    EXPECT_EQ(asked, (std::vector<std::pair<size_t, bool>>{{0, false}, {0, true}}));
}

TEST(PlanSearch, AFloorWithoutAWayIsCrossedThroughAnotherLevel) {
    PlannerCells cells = lot(6, 3, 2);
    wallAtX(cells, 0, 3);
    cells.portals.push_back({1, 2, 1.5f, 1.5f, 1.5f, 1.5f});
    cells.portals.push_back({2, 1, 4.5f, 1.5f, 4.5f, 1.5f});
    PathPlanner planner(cells);
    const Plan p = plan(planner, 0.6f, 0.6f, 1, 1, {{5.3f, 2.4f}});
    ASSERT_TRUE(p.found);
    std::vector<int> levels;
    for (const PlanPoint& point : p.result.points) levels.push_back(point.level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 2, 1, 1}));
    EXPECT_EQ(p.result.points[1].portal, 0);
    EXPECT_EQ(p.result.points[3].portal, 1);
    // A search kept to one level fails there.
    uint16_t fail = 0;
    PlanResult result;
    EXPECT_FALSE(planner.search(0.6f, 0.6f, 1, 1, {{5.3f, 2.4f}}, result, fail, false));
    EXPECT_EQ(fail, plan_fail::NoPath);
}

TEST(PlanSearch, SmoothingKeepsThePathAroundObstacles) {
    // A block in the middle of the room: the path bends around it, and every leg of it is
    // clear of the block.
    PathPlanner planner(lot(8, 5));
    planner.addBlockRect(1, 3.0f, 0.5f, 4.0f, 3.5f, cell::Footprint);
    const Plan p = plan(planner, 1.0f, 2.0f, 1, 1, {{6.5f, 2.0f}});
    ASSERT_TRUE(p.found);
    ASSERT_GE(p.result.points.size(), 2u);
    float x = 1.0f, y = 2.0f;
    for (const PlanPoint& point : p.result.points) {
        EXPECT_TRUE(planner.lineClear(1, x, y, point.x, point.y, 0xFF, kInfinity)) << point.x << "," << point.y;
        x = point.x;
        y = point.y;
    }
    EXPECT_GT(p.result.points[0].y, 3.5f);
}

TEST(PlanSearch, TheSameSeedGivesTheSameRoute) {
    auto run = [](uint32_t seed) {
        PlannerCells cells = lot(8, 8);
        cells.stampRect(0, 3.5f, 3.5f, 4.5f, 4.5f, cell::Blocked);
        PathPlanner planner(cells);
        planner.seed = seed;
        std::vector<std::pair<float, float>> points;
        for (int k = 0; k < 4; ++k) {
            const Plan p = plan(planner, 1.0f, 1.0f, 1, 1, {{7.0f, 7.0f}});
            for (const PlanPoint& point : p.result.points) points.push_back({point.x, point.y});
        }
        return std::pair{points, planner.seed};
    };
    EXPECT_EQ(run(1), run(1));
    EXPECT_EQ(run(77), run(77));
    EXPECT_NE(run(1).second, run(77).second);
}

TEST(PlanSearch, RandomNumbersComeFromTheSeed) {
    PathPlanner planner(PlannerCells(1, 1, 1, 1));
    const uint32_t next = 0x278DDE6Du;
    EXPECT_EQ(planner.nextRandom(2.0f), float(next >> 8) * 2.0f * 0x1p-24f);
    EXPECT_EQ(planner.seed, next);
    EXPECT_EQ(planner.nextRandom(0.0f), 0.0f);
    EXPECT_EQ(planner.seed, next * next);
}

TEST(PlanSearch, SegmentsAreClearAndCostedCellByCell) {
    PlannerCells cells(4, 2, 1, 1);
    for (int32_t i = 8; i < 16; ++i) {
        for (int32_t j = 0; j < 16; ++j) cells.costs[0][size_t(i) * 16 + size_t(j)] = 3.0f;
    }
    cells.stampRect(0, 3.0f, 0, 3.125f, 1.0f, cell::Footprint);
    // Two cells that touch only at a corner.
    cells.stampRect(0, 2.25f, 1.25f, 2.375f, 1.375f, cell::Blocked);
    cells.stampRect(0, 2.375f, 1.375f, 2.5f, 1.5f, cell::Blocked);
    PathPlanner planner(cells);
    EXPECT_FLOAT_EQ(planner.lineCost(1, 0.5f, 0.5f, 1.5f, 0.5f, 0x37), 0.5f + 0.5f * 3);
    EXPECT_EQ(planner.lineCost(1, 2.5f, 0.5f, 3.5f, 0.5f, 0x37), kInfinity);
    EXPECT_FLOAT_EQ(planner.lineCost(1, 2.5f, 0.5f, 3.5f, 0.5f, 0x03), 1.0f);
    EXPECT_EQ(planner.lineCost(1, 0.5f, 0.5f, 1.5f, 0.5f, 0x37), planner.lineCost(1, 0.5f, 0.5f, 1.5f, 0.5f, 0x37));
    EXPECT_EQ(planner.lineCost(2, 0.5f, 0.5f, 1.5f, 0.5f, 0x37), kInfinity);
    EXPECT_TRUE(planner.lineClear(1, 0.5f, 0.5f, 1.5f, 0.5f, 0xFF, kInfinity));
    EXPECT_FALSE(planner.lineClear(1, 0.5f, 0.5f, 1.5f, 0.5f, 0xFF, 2.0f));
    EXPECT_TRUE(planner.lineClear(1, 0.5f, 0.5f, 1.5f, 0.5f, 0xFF, 3.0f));
    EXPECT_FALSE(planner.lineClear(1, 2.5f, 0.5f, 3.5f, 0.5f, 0xFF, kInfinity));
    // The diagonal through the touching corner tests both side cells.
    EXPECT_FALSE(planner.lineClear(1, 2.3125f, 1.4375f, 2.4375f, 1.3125f, 0xFF, kInfinity));
    EXPECT_TRUE(planner.lineClear(1, 2.0625f, 1.4375f, 2.1875f, 1.3125f, 0xFF, kInfinity));
    EXPECT_TRUE(planner.lineClear(1, 2.0f, 1.0f, 2.0f, 1.0f, 0xFF, kInfinity));
    // A segment ending inside its start cell is clear as that cell is.
    EXPECT_FALSE(planner.lineClear(1, 3.05f, 0.5f, 3.06f, 0.5f, 0xFF, kInfinity));
}

}  // namespace
}  // namespace qvt::vm
