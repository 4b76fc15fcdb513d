// The planner of a walk map: blocked tiles and the border, walls, diagonal walls, door
// lines, foundations, ramps in and out of the planner, stair links and cost rectangles.
#include <gtest/gtest.h>

#include <string>

#include "platform/environment.h"
#include "vm/routing/path_planner.h"
#include "vm/routing/routing.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {
namespace {

// The cells of one tile row of the planner as text: '.' free, else the bits in hex.
std::string cellRow(PathPlanner& planner, int level, int32_t j, int32_t i0, int32_t i1) {
    std::string row;
    for (int32_t i = i0; i < i1; ++i) {
        const uint8_t bits = planner.cellBits(level, i, j);
        row += bits == 0 ? '.' : "0123456789ABCDEF"[bits & 0xF];
    }
    return row;
}

TEST(PlannerBuild, OnOneTileOnlyTheInnerSixBySixCellsAreFree) {
    WalkMap map(1, 1, 1, 1);
    PathPlanner planner(map);
    EXPECT_EQ(planner.cellsX(), 8);
    EXPECT_EQ(planner.gridSide(), 8);
    for (int32_t j = 0; j < 8; ++j) {
        EXPECT_EQ(cellRow(planner, 1, j, 0, 8), j == 0 || j == 7 ? "22222222" : "2......2") << j;
    }
    EXPECT_TRUE(planner.portals().empty());
    EXPECT_TRUE(planner.costsInRange());
    const PathPlanner empty(WalkMap(3, 3, 1, 0));
    EXPECT_EQ(empty.levelCount(), 0);
    EXPECT_TRUE(empty.portals().empty());
}

TEST(PlannerBuild, BlockedTilesAndWallsTakeARowOfTheirNeighbours) {
    // Tile (1, 0) has no floor; a wall stands along y at x = 3 for row 0.
    WalkMap map(5, 1, 1, 1);
    map.setFloor({1, 0, 1}, 0);
    map.addWall(1, 3, 0, 3, 1, false);
    PathPlanner planner(map);
    EXPECT_EQ(cellRow(planner, 1, 4, 0, 40), "2......2" "22222222" "2......1" "1......." ".......2");
    EXPECT_EQ(planner.cellBits(1, 23, 0), cell::Blocked | cell::Wall);  // the border and the wall
}

TEST(PlannerBuild, DiagonalWallsDoorLinesAndFoundations) {
    WalkMap map(4, 4, 1, 1);
    map.addWall(1, 0, 4, 4, 0, false);
    map.openDoorway({1, 2, 1}, 0);  // in the diagonal wall
    map.openDoorway({3, 2, 1}, 0);  // facing -x: the door opens its +x edge
    map.openDoorway({2, 2, 1}, 4);  // facing +x: its -x edge
    map.setFoundationSides({0, 3, 1}, 0b0001);
    PathPlanner planner(map);
    const std::vector<PlannerPortal>& portals = planner.portals();
    ASSERT_EQ(portals.size(), 3u);
    EXPECT_EQ(portals[0].doorwayIndex, 0);
    EXPECT_NEAR(portals[0].ax, 1.5f - 0.4f, 1e-6);
    EXPECT_NEAR(portals[0].bx, 1.5f + 0.4f, 1e-6);
    // Each door's portal runs from its tile's centre to the centre of the tile beyond the
    // opened edge.
    EXPECT_EQ(portals[1].ax, 3.5f);
    EXPECT_EQ(portals[1].bx, 4.5f);
    EXPECT_EQ(portals[2].ax, 2.5f);
    EXPECT_EQ(portals[2].bx, 1.5f);
    // The door line of the doorway at (2, 2) lies along its low-x edge, one cell each side.
    EXPECT_EQ(planner.cellBits(1, 15, 20) & cell::DoorLine, cell::DoorLine);
    EXPECT_EQ(planner.cellBits(1, 16, 20) & cell::DoorLine, cell::DoorLine);
    EXPECT_EQ(planner.cellBits(1, 17, 20) & cell::DoorLine, 0);
    // The diagonal from (0, 4) to (4, 0) runs through cell (15, 16), not (12, 12).
    EXPECT_EQ(planner.cellBits(1, 15, 16) & cell::DiagonalWall, cell::DiagonalWall);
    EXPECT_EQ(planner.cellBits(1, 12, 12) & cell::DiagonalWall, 0);
    // The foundation's low-x side of tile (0, 3).
    EXPECT_EQ(planner.cellBits(1, 2, 28) & cell::Blocked, cell::Blocked);
    EXPECT_EQ(planner.cellBits(1, 5, 28) & cell::Blocked, 0);
}

struct Stair {
    WalkMap map{8, 3, 1, 2};
    Stair() {
        WalkMap::Ramp ramp;
        ramp.bottomX = 1, ramp.bottomY = 1, ramp.bottomLevel = 1;
        ramp.topX = 6, ramp.topY = 1, ramp.topLevel = 2;
        ramp.startX = 2.0f, ramp.startY = 1.5f;
        ramp.dirX = 1.0f;
        ramp.steps = 16;
        ramp.topHeight = 3.0f;
        ramp.facing = 4;
        map.addRamp(ramp);
    }
};

TEST(PlannerBuild, ARampWithoutAStairLinkIsBlockedAndGetsItsOwnPortal) {
    Stair s;
    PathPlanner planner(s.map);
    EXPECT_EQ(planner.cellBits(1, 3 * 8 + 4, 12) & cell::Blocked, cell::Blocked);
    ASSERT_EQ(planner.portals().size(), 1u);
    const PlannerPortal& p = planner.portals()[0];
    EXPECT_EQ(p.rampIndex, 0);
    EXPECT_EQ(std::tuple(p.levelA, p.levelB), std::tuple(1, 2));
    EXPECT_FLOAT_EQ(p.ax, 1.7f);  // 0.3 before the ramp
    EXPECT_FLOAT_EQ(p.bx, 6.3f);  // 0.3 beyond it
    EXPECT_FLOAT_EQ(p.ay, 1.5f);
}

TEST(PlannerBuild, AStairLinkStandsInForItsRampUnlessStairsLeaveThePlanner) {
    for (bool outOfPlanner : {false, true}) {
        Stair s;
        s.map.setStairLinks({{1, 2, 1.2f, 1.5f, 6.5f, 1.5f, 10, 11, 0, 1, 1, 0}});
        env::ScopedOverride out("QVT_STAIRS_OUT_OF_PLANNER", outOfPlanner ? std::optional<std::string>("1") : std::nullopt);
        routing_internal::resetRoutingSwitchesForTesting();
        PathPlanner planner(s.map);
        EXPECT_EQ(planner.cellBits(1, 3 * 8 + 4, 12), outOfPlanner ? cell::Blocked : 0) << outOfPlanner;
        ASSERT_EQ(planner.portals().size(), 1u);
        const PlannerPortal& p = planner.portals()[0];
        EXPECT_EQ(p.stairLinkIndex, 0);
        EXPECT_EQ(p.rampIndex, 0);
        EXPECT_EQ(p.oneWay, 1);
        EXPECT_EQ(p.ax, 1.2f);
    }
    routing_internal::resetRoutingSwitchesForTesting();
}

TEST(PlannerBuild, CostRectanglesOnlyRaiseCosts) {
    WalkMap map(4, 4, 1, 1);
    map.setTileCost({1, 1, 1}, 12.0f);
    map.setCostRects({{1, 1.0f, 1.0f, 2.5f, 2.0f, 10.0f}, {3, 0, 0, 4, 4, 99.0f}});
    PathPlanner planner(map);
    EXPECT_EQ(planner.cellCost(1, 1.5f, 1.5f), 12.0f);
    EXPECT_EQ(planner.cellCost(1, 2.3f, 1.5f), 10.0f);
    EXPECT_EQ(planner.cellCost(1, 2.6f, 1.5f), 1.0f);
    EXPECT_TRUE(planner.costsInRange());
    map.setCostRects({{1, 0, 0, 1, 1, 17.0f}});
    EXPECT_FALSE(PathPlanner(map).costsInRange());
}

}  // namespace
}  // namespace qvt::vm
