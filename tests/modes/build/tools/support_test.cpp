// What holds a floor up on the storey above the ground.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"

namespace qvt {
namespace {

using test::BuilderTest;

// Builder calls number levels from 1 while house calls index storeys from 0, so a floor on builder
// level 2 lies on house storey 1 and rests on what stands at storey 0.
TEST_F(BuilderTest, TheGroundHoldsEveryFloorAndOpenAirNone) {
    EXPECT_TRUE(builder->floorIsSupported(1, 5, 5));
    EXPECT_TRUE(builder->supportBelow(1, 5, 5, 15, 0));
    EXPECT_FALSE(builder->floorIsSupported(2, 5, 5)) << "over open ground with no floor beside";
    EXPECT_FALSE(builder->floorIsSupported(2, 12, 5)) << "off the lot";
    EXPECT_FALSE(builder->floorIsSupported(3, 5, 5)) << "no such level";
}

TEST_F(BuilderTest, WallsBelowHoldTheFloorAndTheTilesAround) {
    ASSERT_TRUE(test::addWallBox(house, 0, 3, 3, 6, 6));
    // The mask picks sides of the tile: bit 1 is low x, bit 4 is high x. The box has a wall along
    // x = 3 and none along x = 4.
    EXPECT_TRUE(builder->wallSupport(2, 3, 4, 1)) << "the low-x wall under the tile's low-x side";
    EXPECT_FALSE(builder->wallSupport(2, 3, 4, 4)) << "nothing under its high-x side";
    EXPECT_TRUE(builder->floorIsSupported(2, 3, 4));
    EXPECT_FALSE(builder->floorIsSupported(2, 4, 4)) << "the middle tile: no wall, no floor beside";
    // With a floor beside it, a wall in the 3 by 3 block around holds it.
    for (int q = 0; q < 4; ++q) house.setFloorQuarter(1, 3, 4, q, 1);
    EXPECT_TRUE(builder->floorIsSupported(2, 4, 4));
    // Roof walls and fences hold nothing.
    house.addWall(0, 8, 8, 8, 9, 3, 0);
    house.addWall(0, 9, 8, 9, 9, 300, 0);
    // Both sections border tile (8,8), the roof wall at x = 8 and the fence at x = 9, so mask 15
    // meets both and still finds no support.
    EXPECT_FALSE(builder->wallSupport(2, 8, 8, 15));
    EXPECT_FALSE(builder->wallSupport(2, 8, 8, 1));
    house.addWall(0, 8, 8, 9, 9, 1, 0);
    EXPECT_TRUE(builder->wallSupport(2, 8, 8, 0)) << "a diagonal holds whatever the mask";
}

TEST_F(BuilderTest, FloorHoldingObjectsAndArraysBelow) {
    vm::Object& column = place(test::kBuilderColumn, 6.5f, 6.5f);
    EXPECT_TRUE(builder->supportBelow(2, 6, 6, 15, 0));
    EXPECT_FALSE(builder->supportBelow(2, 6, 6, 15, column.id)) << "the ignored object";
    EXPECT_TRUE(builder->floorIsSupported(2, 6, 6));
    place(test::kBuilderChair, 2.5f, 2.5f);
    EXPECT_FALSE(builder->supportBelow(2, 2, 2, 15, 0)) << "a chair holds nothing";

    house.roomGrids[10].assign(house.rooms.size(), 0);
    // Four cells per tile, one a quarter. The +2 marks quarter 2, whose mask bit is 1 << 2 = 4;
    // mask 11 is the other three.
    house.roomGrids[10][4 * house.tileIndex(0, 1, 1) + 2] = 7;
    EXPECT_TRUE(builder->supportBelow(2, 1, 1, 4, 0));
    EXPECT_FALSE(builder->supportBelow(2, 1, 1, 11, 0)) << "another quarter";

    // A floor beside a held tile spans to a tile within two steps of a column.
    for (int q = 0; q < 4; ++q) house.setFloorQuarter(1, 7, 6, q, 1);
    // The column stands on tile (6,6), two tiles away, and the floor on (7,6) bridges the gap.
    EXPECT_TRUE(builder->floorIsSupported(2, 8, 6));
    EXPECT_FALSE(builder->floorIsSupported(2, 8, 9)) << "no floor beside it";
}

TEST_F(BuilderTest, AFlatRoofHoldsItsMiddle) {
    house.roofs.push_back(test::roofOver(1, 1, 1, 11, 11, 6));
    // The roof spans 1 to 11, and the tiles held run from 4 to 7, three in from each edge.
    EXPECT_TRUE(builder->flatRoofSupport(2, 4, 4));
    EXPECT_TRUE(builder->flatRoofSupport(2, 7, 7));
    EXPECT_FALSE(builder->flatRoofSupport(2, 3, 4));
    EXPECT_FALSE(builder->flatRoofSupport(2, 8, 4));
    EXPECT_FALSE(builder->flatRoofSupport(3, 4, 4)) << "the roof stands on level index 0";
    house.roofs[0].type = 5;
    EXPECT_FALSE(builder->flatRoofSupport(2, 4, 4)) << "only a mansard's top is flat";
}

TEST_F(BuilderTest, AnUnevenTileHoldsNoFloor) {
    ASSERT_TRUE(test::addWallBox(house, 0, 3, 3, 6, 6));
    EXPECT_TRUE(builder->floorIsSupported(2, 3, 3));
    // Corners are stored by storey, then x, then y, 13 to a row of 12 tiles. This lifts corner
    // (4,4) of storey 1, shared by tile (3,3), whose walls still stand.
    house.elevations[static_cast<size_t>((1 * 13 + 4) * 13 + 4)] += 0.5f;
    EXPECT_FALSE(builder->floorIsSupported(2, 3, 3));
}

}  // namespace
}  // namespace qvt
