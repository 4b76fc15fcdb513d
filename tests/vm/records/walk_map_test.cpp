/*
 * Exercises a map of walkable tiles on small grids, with its rooms, floors, walls, doorways,
 * blocked edges, ramps and side costs, along with the helpers for directions and tile coordinates.
 * The map tests change a map step by step and query it in between, so later checks rest on earlier
 * changes. Wall ends are grid corners, while queries name tiles, and a straight step between two
 * tiles is checked against the edge they share. Directions run from 0 to 7, starting at -x and
 * passing +y at 2, +x at 4 and -y at 6.
 */
#include "vm/records/walk_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvt::vm {
namespace {

TEST(Directions, VectorsMapToTheNearestDirectionAndOffsetsWrap) {
    struct Case {
        float x, y;
        int direction;
    };
    // A direction owns 22.5 degrees to each side. (2, 0.5) lies about 14 degrees off +x and stays
    // 4, (2, 0.9) about 24 degrees and becomes 3. Just past -x the angle jumps from one end of its
    // range to the other and still has to give 0.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 4}, Case{-1, 0, 0}, Case{0, 1, 2}, Case{0, -1, 6},
                          Case{1, 1, 3}, Case{-1, -1, 7}, Case{-1, -0.0001f, 0}, Case{2, 0.5f, 4}, Case{2, 0.9f, 3}}) {
        EXPECT_EQ(dirOfVector(c.x, c.y), c.direction) << c.x << "," << c.y;
    }
    for (int d = 0; d < 8; ++d) {
        const auto [dx, dy] = dirOffset(d);
        EXPECT_EQ(dirOfVector(static_cast<float>(dx), static_cast<float>(dy)), d);
    }
    EXPECT_EQ(dirOffset(-1), dirOffset(7));
    EXPECT_EQ(dirOffset(9), dirOffset(1));
}

TEST(WalkMap, StartsAsOpenFloorAndCountsEveryChange) {
    WalkMap map(4, 3, 1, 2);
    EXPECT_TRUE(map.contains({3, 2, 2}));
    EXPECT_FALSE(map.contains({4, 0, 1}));
    EXPECT_FALSE(map.contains({0, 0, 0}));
    EXPECT_FALSE(map.contains({0, 0, 3}));
    EXPECT_TRUE(map.isWalkable({0, 0, 1}));
    EXPECT_EQ(map.roomAt({9, 9, 1}), 0);
    map.setRoom({1, 1, 1}, 7);
    map.setRoom({9, 9, 1}, 7);  // counted, ignored
    EXPECT_EQ(map.roomAt({1, 1, 1}), 7);
    // The call outside the map counts as well, so a higher count does not prove that a tile
    // changed.
    EXPECT_EQ(map.changeCount(), 2);
    map.setFloor({0, 0, 1}, 0);
    EXPECT_FALSE(map.isWalkable({0, 0, 1}));
    EXPECT_EQ(map.rampAt({0, 0, 1}), -1);

    WalkMap moved = std::move(map);
    EXPECT_EQ(moved.roomAt({1, 1, 1}), 7);
    // The move has to leave the source empty: with a width of 0 it holds no tiles, and contains
    // refuses one it had before.
    EXPECT_EQ(map.width(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(map.contains({0, 0, 1}));
    EXPECT_EQ(WalkMap(2, 2, 0, -3).levelCount(), 0);
}

TEST(WalkMap, WallsStandOnEdgesAndBarriersNeverReplaceWalls) {
    WalkMap map(5, 5, 1, 1);
    // Runs from corner (2, 0) to (2, 3) and so closes the edge between tiles x = 1 and x = 2 for y
    // = 0, 1 and 2; y = 3 stays open.
    map.addWall(1, 2, 0, 2, 3, false);  // along y at x = 2
    EXPECT_TRUE(map.wallBetween({1, 1, 1}, 1, 0));
    EXPECT_TRUE(map.wallBetween({2, 1, 1}, -1, 0));
    EXPECT_FALSE(map.wallBetween({2, 1, 1}, 1, 0));
    EXPECT_FALSE(map.wallBetween({1, 3, 1}, 1, 0));
    EXPECT_FALSE(map.wallBetween({1, 1, 1}, 1, 1));  // both steps
    EXPECT_FALSE(map.wallBetween({1, 1, 1}, 0, 0));
    EXPECT_FALSE(map.wallBetween({1, 1, 2}, 1, 0));  // level out of range

    map.addWall(1, 0, 4, 3, 4, true);  // a barrier along x at y = 4
    EXPECT_FALSE(map.wallBetween({1, 3, 1}, 0, 1));
    EXPECT_TRUE(map.wallBetween({1, 3, 1}, 0, 1, true));
    map.addWall(1, 2, 1, 2, 2, true);  // over the wall: stays a wall
    EXPECT_TRUE(map.wallBetween({1, 1, 1}, 1, 0));

    // A door facing 0 (-x) opens the edge behind it, on its +x side.
    map.openDoorway({1, 1, 1}, 0);
    EXPECT_FALSE(map.wallBetween({1, 1, 1}, 1, 0, true));
    ASSERT_EQ(map.doorways().size(), 1u);
    EXPECT_EQ(map.doorways()[0], (WalkMap::Doorway{1, 1, 1, 0, 0}));
    map.openDoorway({3, 3, 1}, 1);  // a diagonal facing opens nothing
    EXPECT_EQ(map.doorways().size(), 1u);
}

TEST(WalkMap, DiagonalWallsMarkTheirTilesAndDoorwaysMakeThemWalkable) {
    WalkMap map(8, 8, 1, 1);
    // The first wall crosses tiles (2, 4), (3, 3) and (4, 2), the second (2, 2), (3, 3) and (4,
    // 4). They carry 0x10 and 0x20, so the shared tile (3, 3) has 0x30.
    map.addWall(1, 2, 5, 5, 2, false);
    map.addWall(1, 2, 2, 5, 5, false);
    for (const TilePos tile : {TilePos{2, 4, 1}, TilePos{3, 3, 1}, TilePos{4, 2, 1}}) {
        EXPECT_TRUE(map.hasDiagonalWall(tile));
        EXPECT_FALSE(map.isWalkable(tile));
        EXPECT_TRUE(map.isFreeFloor(tile));
        EXPECT_EQ(map.diagonalWallFlags(tile) & 0x10, 0x10);
    }
    EXPECT_EQ(map.diagonalWallFlags({2, 2, 1}), 0x20);
    EXPECT_EQ(map.diagonalWallFlags({4, 4, 1}), 0x20);
    EXPECT_EQ(map.diagonalWallFlags({3, 3, 1}), 0x30);
    EXPECT_EQ(map.diagonalWallFlags({0, 0, 1}), 0);
    map.addWall(1, 0, 7, 1, 6, true);  // walk-over diagonals are ignored
    EXPECT_FALSE(map.hasDiagonalWall({0, 6, 1}));

    // Facing 5 opens something here because the tile has a diagonal wall; on a bare tile an odd
    // facing did nothing.
    map.openDoorway({3, 3, 1}, 5);
    EXPECT_TRUE(map.isWalkable({3, 3, 1}));
    EXPECT_EQ(map.diagonalAt({3, 3, 1}), WalkMap::kDiagonalDoorway);
    EXPECT_EQ(map.doorways().back(), (WalkMap::Doorway{3, 3, 1, 5, 1}));
}

// A door's tile keeps its floor free and closes the edge toward the rest of the door, seen
// from both sides; on a diagonal wall's tile the door takes the tile with its exit.
TEST(WalkMap, ADoorRecordsTheEdgeBehindItOrTakesADiagonalsTile) {
    WalkMap map(8, 8, 1, 2);
    map.blockTile({4, 4, 1}, 0);  // facing -x: the rest of the door stands at +x
    EXPECT_FALSE(map.isOccupied({4, 4, 1}));
    EXPECT_EQ(map.exitDirection({4, 4, 1}), -1);
    EXPECT_EQ(map.blockedEdges(), (std::vector<WalkMap::BlockedEdge>{{4, 4, 1, 0, 0}}));
    EXPECT_TRUE(map.edgeBlocked({4, 4, 1}, 1, 0));
    EXPECT_TRUE(map.edgeBlocked({5, 4, 1}, -1, 0));
    EXPECT_FALSE(map.edgeBlocked({4, 4, 1}, -1, 0));
    EXPECT_FALSE(map.edgeBlocked({4, 4, 1}, 0, 1));
    EXPECT_FALSE(map.edgeBlocked({4, 4, 2}, 1, 0)) << "another level";
    EXPECT_FALSE(map.edgeBlocked({4, 4, 1}, 1, 1)) << "a diagonal step has no edge";

    map.addWall(1, 2, 5, 5, 2, false);
    map.blockTile({3, 3, 1}, 5);
    EXPECT_TRUE(map.isOccupied({3, 3, 1}));
    EXPECT_EQ(map.exitDirection({3, 3, 1}), 5);
    // The diagonal wall's tile is taken as a whole, so no second edge is recorded.
    EXPECT_EQ(map.blockedEdges().size(), 1u);
    map.blockTile({9, 9, 1}, 0);  // off the map: nothing
    EXPECT_EQ(map.blockedEdges().size(), 1u);

    WalkMap moved = std::move(map);
    EXPECT_EQ(moved.blockedEdges().size(), 1u);
    EXPECT_TRUE(map.blockedEdges().empty());
}

TEST(WalkMap, ClearLineStopsAtWallsAndUndooredDiagonalsOnly) {
    WalkMap map(8, 8, 1, 2);
    EXPECT_TRUE(map.clearLine({1, 1, 1}, {1, 1, 1}));
    EXPECT_FALSE(map.clearLine({1, 1, 1}, {1, 1, 2}));
    EXPECT_TRUE(map.clearLine({0, 0, 1}, {7, 3, 1}));

    map.addWall(1, 4, 0, 4, 8, false);
    EXPECT_FALSE(map.clearLine({0, 0, 1}, {7, 3, 1}));
    EXPECT_FALSE(map.clearLine({7, 3, 1}, {0, 0, 1}));
    map.setFloor({2, 2, 1}, 0);  // floor is not looked at
    EXPECT_TRUE(map.clearLine({0, 0, 1}, {3, 3, 1}));

    // Through a corner: open while one of the two ways round it is.
    WalkMap corner(4, 4, 1, 1);
    corner.addWall(1, 1, 0, 1, 1, false);  // between (0,0) and (1,0)
    // The step can go by way of (1, 0) or (0, 1). The first wall closes the way over (1, 0), the
    // second the other.
    EXPECT_TRUE(corner.clearLine({0, 0, 1}, {1, 1, 1}));
    corner.addWall(1, 0, 1, 1, 1, false);  // between (0,0) and (0,1)
    EXPECT_FALSE(corner.clearLine({0, 0, 1}, {1, 1, 1}));

    WalkMap diagonal(6, 6, 1, 1);
    diagonal.addWall(1, 2, 3, 3, 2, false);  // crosses tile (2, 2)
    EXPECT_FALSE(diagonal.clearLine({0, 2, 1}, {4, 2, 1}));
    EXPECT_TRUE(diagonal.clearLine({2, 2, 1}, {4, 2, 1}));  // end tiles do not count
    diagonal.openDoorway({2, 2, 1}, 0);
    EXPECT_TRUE(diagonal.clearLine({0, 2, 1}, {4, 2, 1}));
}

TEST(WalkMap, RampsMarkTheirFootLevelAndSideCostsFollowTheNearestSide) {
    WalkMap map(6, 6, 1, 2);
    WalkMap::Ramp ramp;
    ramp.bottomLevel = 1;
    ramp.startX = 1.0f;
    ramp.startY = 2.5f;
    ramp.dirX = 1.0f;
    ramp.steps = 8;  // two tiles
    map.addRamp(ramp);
    map.addRamp(ramp);  // the tiles keep the first ramp
    EXPECT_EQ(map.rampAt({1, 2, 1}), 0);
    // Eight steps at four to a tile, starting at x = 1, cover tiles 1 and 2. The second, equal
    // ramp gets an entry of its own, but the tiles go on naming index 0.
    EXPECT_EQ(map.rampAt({2, 2, 1}), 0);
    EXPECT_EQ(map.rampAt({3, 2, 1}), -1);
    EXPECT_EQ(map.rampAt({1, 2, 2}), -1);
    EXPECT_FALSE(map.isWalkable({1, 2, 1}));
    EXPECT_EQ(map.ramps().size(), 2u);

    const float costs[4] = {2, 3, 4, 5};
    map.setSideCosts({0, 0, 1}, costs);
    // Sides 0 to 3 are -x, +y, +x and -y, the same order as the even directions. In the exact
    // middle all four are equally near.
    EXPECT_EQ(map.sideCostNear({0, 0, 1}, 0.5f, 0.5f), 2);  // a tie picks side 0
    EXPECT_EQ(map.sideCostNear({0, 0, 1}, 0.5f, 0.9f), 3);
    EXPECT_EQ(map.sideCostNear({0, 0, 1}, 0.9f, 0.5f), 4);
    EXPECT_EQ(map.sideCostNear({0, 0, 1}, 0.5f, 0.1f), 5);
    EXPECT_EQ(map.sideCostNear({9, 0, 1}, 0.5f, 0.1f), 1);

    EXPECT_FALSE(map.foundationSideNear({0, 0, 1}, 0.1f, 0.5f));
    map.setFoundationSides({0, 0, 1}, 0x11);
    EXPECT_TRUE(map.foundationSideNear({0, 0, 1}, 0.1f, 0.5f));
    EXPECT_FALSE(map.foundationSideNear({0, 0, 1}, 0.9f, 0.5f));
}

}  // namespace
}  // namespace qvt::vm

namespace qvt::vm {
namespace {

TEST(TileCoordinate, FarAndNonFinitePositionsGiveTilesNoMapHolds) {
    const struct {
        float v;
        int32_t tile;
    } cases[] = {
        {2.5f, 2}, {-0.5f, -1}, {0.0f, 0},
        {1e30f, kTileCoordinateLimit}, {-1e30f, -kTileCoordinateLimit},
        {INFINITY, kTileCoordinateLimit}, {-INFINITY, -kTileCoordinateLimit}, {NAN, -kTileCoordinateLimit},
    };
    // Values are rounded down, not toward zero: -0.5 becomes -1, where 0 would be a tile of the
    // map. Huge and infinite values have to stop at the limits, since C++ leaves the conversion of
    // a float that does not fit undefined; NaN goes to the negative limit.
    for (const auto& c : cases) EXPECT_EQ(tileCoordinate(c.v), c.tile) << c.v;
}

}  // namespace
}  // namespace qvt::vm
