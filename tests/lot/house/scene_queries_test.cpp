/*
 * These tests ask a lot simple spatial questions: its lowest and highest extent, storey heights,
 * the room at a point, and whether a wall touches a deck. Each one builds a small lot, writes
 * single values straight into its flat arrays and checks that only the expected places answer
 * differently. The index arithmetic must therefore match the lot's own layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lot/house/lot.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

size_t corner(const Lot& lot, int32_t level, uint32_t x, uint32_t y) {
    // Corners are stored by level, then x, then y, with one more corner than tiles each way. In a
    // 2 by 2 lot, corner (1, 2) of the first level is (0 × 3 + 1) × 3 + 2 = 5. A level below
    // firstLevel would wrap round to a huge index.
    return (size_t(level - lot.firstLevel) * (lot.width + 1) + x) * (lot.height + 1) + y;
}

TEST(LotSceneQueries, TheBottomLiesBelowTheGroundAndTheBasement) {
    Lot ground = test::plainLot(2, 2, 1);
    EXPECT_FLOAT_EQ(ground.bottomElevation(), -1.5f);
    // One lowered corner is enough: -0.75 - 1.5 = -2.25.
    ground.elevations[corner(ground, 0, 1, 2)] = -0.75f;
    EXPECT_FLOAT_EQ(ground.bottomElevation(), -2.25f);

    const Lot basement = test::plainLot(2, 2, 2, -1);  // level -1 at -3
    // The basement adds 0.5 below its own floor, -3 - 0.5, which lies deeper than the 1.5 below
    // ground level.
    EXPECT_FLOAT_EQ(basement.bottomElevation(), -3.5f);
    const Lot upstairs = test::plainLot(2, 2, 1, 1);  // no ground level: its corners count 0
    EXPECT_FLOAT_EQ(upstairs.bottomElevation(), -1.5f);
}

TEST(LotSceneQueries, TheTopLevelHoldsAWallOrAFloor) {
    Lot lot = test::editLot(3, 3, 3);
    EXPECT_EQ(lot.topLevel(), 0);
    test::addWall(lot, 1, 0, 0, 1, 0, 3);
    EXPECT_EQ(lot.topLevel(), 0) << "walls of type 3 do not count";
    test::addWall(lot, 1, 0, 0, 1, 0, 1);
    EXPECT_EQ(lot.topLevel(), 1);
    lot.setFloorQuarter(2, 2, 2, 3, 7);
    EXPECT_EQ(lot.topLevel(), 2);
}

TEST(LotSceneQueries, AStandardStoreyIsThreeAboveTheLevelBelow) {
    Lot lot = test::plainLot(2, 2, 2);
    EXPECT_TRUE(lot.hasStandardFloorHeight(1, 0, 0));
    EXPECT_FALSE(lot.hasStandardFloorHeight(0, 0, 0)) << "no level below";
    EXPECT_FALSE(lot.hasStandardFloorHeight(2, 0, 0)) << "not a level of the lot";
    EXPECT_TRUE(lot.hasStandardFloorHeight(1, 5, -1)) << "off the grid";
    // Corner (1, 1) is shared by tiles (0, 0) and (1, 1). An error of 0.04 still passes and one of
    // 0.06 does not.
    lot.elevations[corner(lot, 1, 1, 1)] = 3.04f;
    EXPECT_TRUE(lot.hasStandardFloorHeight(1, 0, 0));
    lot.elevations[corner(lot, 1, 1, 1)] = 3.06f;
    EXPECT_FALSE(lot.hasStandardFloorHeight(1, 0, 0));
    EXPECT_FALSE(lot.hasStandardFloorHeight(1, 1, 1)) << "the corner is the tile's too";
}

TEST(LotSceneQueries, RoomsByQuarterPreferTheAlternativeGridOfTheSameSize) {
    Lot lot = test::editLot(2, 2, 1);
    test::fillQuarters(lot, lot.rooms, 0, 0, 0, 1, 1, 4);
    // Quarters are stored four to a tile, with y running fastest: (1 × 2 + 1) × 4 + 2 = 14.
    lot.rooms[(1 * 2 + 1) * 4 + 2] = 9;  // tile (1, 1), its high-x quarter
    EXPECT_EQ(lot.roomAt(0, 0.5f, 0.5f), 4);
    EXPECT_EQ(lot.roomAt(0, 1.9f, 1.5f), 9);
    EXPECT_EQ(lot.roomAt(0, 1.1f, 1.5f), 0) << "the low-x quarter";
    EXPECT_EQ(lot.roomAt(0, -0.1f, 0.5f), 0);
    // The far edge is already outside, since the tiles cover 0 up to but not including 2.
    EXPECT_EQ(lot.roomAt(0, 2.0f, 0.5f), 0);
    EXPECT_EQ(lot.roomAt(1, 0.5f, 0.5f), 0);
    EXPECT_EQ(lot.roomAt(0, NAN, 0.5f), 0);
    // Grid 11 takes precedence only while it has as many entries as rooms; one entry fewer and the
    // rooms answer again.
    lot.roomGrids[11] = std::vector<uint16_t>(lot.rooms.size(), 5);
    EXPECT_EQ(lot.roomAt(0, 1.9f, 1.5f), 5);
    lot.roomGrids[11].pop_back();
    EXPECT_EQ(lot.roomAt(0, 1.9f, 1.5f), 9) << "another size: the rooms";
}

TEST(LotSceneQueries, AWallTouchesADeckWhenBothItsCornersDo) {
    Lot lot = test::editLot(3, 3, 1);
    lot.deckMarkers.assign(3 * 3 * 4, 0);
    lot.deckMarkers[(1 * 3 + 1) * 4 + 0] = 4;  // tile (1, 1), its low-x quarter: corners (1, 1) and (1, 2)
    EXPECT_TRUE(lot.cornerTouchesDeck(0, 1, 1));
    EXPECT_TRUE(lot.cornerTouchesDeck(0, 1, 2));
    EXPECT_FALSE(lot.cornerTouchesDeck(0, 2, 2));
    EXPECT_FALSE(lot.cornerTouchesDeck(1, 1, 1)) << "another level";
    LotWall wall;
    wall.x1 = 1.2f, wall.y1 = 0.9f, wall.x2 = 0.8f, wall.y2 = 2.1f;
    EXPECT_TRUE(lot.wallTouchesDeck(wall)) << "corners rounded";
    // The end now rounds to (2, 2), which the marked quarter does not touch, and one end on the
    // deck is not enough.
    wall.x2 = 2;
    EXPECT_FALSE(lot.wallTouchesDeck(wall));
}

}  // namespace
}  // namespace qvt
