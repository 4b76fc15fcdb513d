// Roofs: the placement test, the gable walls, placing and deleting one roof, the automatic
// roof and the whole-lot operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::BuilderTest;

LotRoof roofRecord(float x0, float y0, float x1, float y1, int32_t level, uint32_t type) {
    // The level is stored twice, signed and unsigned; the cast is needed because braces do not
    // allow the narrowing conversion.
    return {1, x0, y0, x1, y1, level, static_cast<uint32_t>(level), type, 0, 0.5f, 0};
}

size_t gableWalls(const Lot& lot, int32_t level) {
    return static_cast<size_t>(std::count_if(lot.walls.begin(), lot.walls.end(),
                                             [&](const LotWall& w) { return w.type == 3 && w.level1 == level; }));
}

TEST_F(BuilderTest, TheRoofTestRefusesBigOffLotAndCuttingRoofs) {
    EXPECT_EQ(builder->testRoof(roofRecord(2, 2, 6, 6, 1, 5)), 0);
    // The size test needs a lot large enough that the far corner at (42,48) is not refused for
    // lying off it.
    Lot big = test::editLot(64, 64, 2, 0);
    LotBuilder wide(vm, big, nullptr);
    EXPECT_EQ(wide.testRoof(roofRecord(2, 2, 42, 48, 1, 5)), 16) << "40 by 46 is 1840";
    EXPECT_EQ(wide.testRoof(roofRecord(2, 2, 42, 47.9f, 1, 5)), 0) << "40 by 45.9 is not";
    EXPECT_EQ(builder->testRoof(roofRecord(0, 2, 6, 6, 1, 5)), 126) << "a corner on the border";
    EXPECT_EQ(builder->testRoof(roofRecord(2, 2, 6, 6, -1, 5)), 28);
    house.pools.push_back({1, 2, 2, 0, 2, 2, 1.0f, 0, 0});
    EXPECT_EQ(builder->testRoof(roofRecord(2, 2, 6, 6, 1, 5)), 28) << "over a pool";
    house.pools.clear();

    // A table upstairs under a new hip roof: the roof's edge comes down below a storey.
    vm::Object& table = place(test::kBuilderChair, 2.5f, 4.5f, 2);
    EXPECT_EQ(builder->testRoof(roofRecord(2, 2, 7, 7, 1, 5)), 127);
    // 0x8000 is the top bit of the 16-bit word and does not fit a positive int16_t, hence the
    // cast.
    table.data[40] = static_cast<int16_t>(0x8000);
    EXPECT_EQ(builder->testRoof(roofRecord(2, 2, 7, 7, 1, 5)), 0) << "its flags word passes it over";
}

TEST_F(BuilderTest, GableWallsFollowTheRoofType) {
    // Over a square: type 3 on the sides y = min and max, type 4 on x = min and max.
    house.roofs.push_back(roofRecord(2, 2, 4, 4, 1, 3));
    EXPECT_EQ(builder->roofWallEdges(1),
              (std::vector<RunSegment>{{2, 2, 3, 2}, {3, 2, 4, 2}, {2, 4, 3, 4}, {3, 4, 4, 4}}));
    house.roofs[0].type = 4;
    EXPECT_EQ(builder->roofWallEdges(1),
              (std::vector<RunSegment>{{2, 2, 2, 3}, {2, 3, 2, 4}, {4, 2, 4, 3}, {4, 3, 4, 4}}));
    house.roofs[0] = roofRecord(2, 2, 5, 3, 1, 1);  // a shed gable, long along x
    // The 3 by 1 outline has 8 sections. Seven of them carry walls, so the one left out has the
    // length of a short side.
    EXPECT_EQ(builder->roofWallEdges(1).size(), 7u);
    house.roofs[0].type = 5;
    EXPECT_TRUE(builder->roofWallEdges(1).empty());
    // Roofs the meshes refuse give no edges (and no millions of sections).
    house.roofs[0] = roofRecord(2, 2, NAN, 4, 1, 3);
    EXPECT_TRUE(builder->roofWallEdges(1).empty());
    house.roofs[0] = roofRecord(2, 2, 2e9f, 4, 1, 3);
    EXPECT_TRUE(builder->roofWallEdges(1).empty());
}

TEST_F(BuilderTest, PlacingAndDeletingRoofsKeepsGableWallsInStep) {
    BuildEditResult r = builder->placeRoof(1, 2, 3, 8, 7, 4);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "a roof of type 4 over (2,3)-(8,7)");
    ASSERT_EQ(house.roofs.size(), 1u);
    EXPECT_EQ(house.roofs[0].id, 1u);
    EXPECT_EQ(house.roofs[0].shapeParameter, 0.5f);
    EXPECT_EQ(gableWalls(house, 1), 8u) << "both short sides of 4 sections";
    EXPECT_EQ(r.cost, 0);

    // A hip roof over the x = 2 side hides that gable wall's sections inside it.
    r = builder->placeRoof(1, 1, 4, 3, 6, 5);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(gableWalls(house, 1), 6u);
    EXPECT_EQ(house.roofs[1].id, 2u);
    r = builder->deleteRoof(1, 2.5f, 5.0f);  // both roofs hold the point: the newer goes
    EXPECT_EQ(r.message, "roof deleted");
    ASSERT_EQ(house.roofs.size(), 1u);
    EXPECT_EQ(house.roofs[0].type, 4u);
    EXPECT_EQ(gableWalls(house, 1), 8u) << "the walls come back";
    EXPECT_EQ(builder->deleteRoof(1, 10.5f, 10.5f).message, "no roof there");

    EXPECT_EQ(builder->placeRoof(1, 2, 3, 2, 7, 4).message, "a roof needs an area");
    r = builder->placeRoof(2, 2, 3, 4, 7, 4);
    EXPECT_EQ(r.errorCode, 3);
    EXPECT_EQ(r.message, "cannot put a roof there: no level above");
    // x = 13 lies off the lot itself and gives code 2, while the corner on x = 0 in the next call
    // is refused for the editable area.
    r = builder->placeRoof(1, 2, 3, 13, 7, 4);
    EXPECT_EQ(r.errorCode, 2);
    r = builder->placeRoof(1, 0, 3, 4, 7, 4);
    EXPECT_EQ(r.message, "cannot put a roof there: a corner is off the editable lot");
    r = builder->placeRoof(1, 2, 3, 5, 6, 9);
    EXPECT_EQ(house.roofs.back().type, 5u) << "an unknown type is a hip roof";
    r = builder->placeRoof(1, 4, 2, 6, 6, 12);
    EXPECT_EQ(house.roofs.back().type, 12u) << "a diagonal roof keeps its type: " << r.message;
    // Both given corners are on the lot. With sides at 45 degrees the other two fall at (4.5,7.5)
    // and (-0.5,5.5), and the second is outside.
    r = builder->placeRoof(1, 1, 4, 3, 9, 12);
    EXPECT_EQ(r.errorCode, 2) << "a turned corner off the lot";

    // Refused placements leave no undo step. The three undone are the diagonal roof, the hip roof
    // before it and the deletion, which brings the 2 hidden sections back out of the count.
    ASSERT_TRUE(builder->undo());
    ASSERT_TRUE(builder->undo());
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.roofs.size(), 2u);
    EXPECT_EQ(gableWalls(house, 1), 6u);
}

TEST_F(BuilderTest, CoveringRectangles) {
    const auto cover = [](std::vector<uint8_t> grid, int32_t w, int32_t h) {
        return coverWithRectangles(grid, w, h, 2.0);
    };
    // The grid is given row by row, and the end coordinates are exclusive: 5 by 1 cells give {0,
    // 0, 5, 1}.
    EXPECT_EQ(cover({1, 1, 1, 1, 1}, 5, 1), (std::vector<CoverRect>{{0, 0, 5, 1}})) << "a lone strip stays";
    EXPECT_EQ(cover({1, 1, 1, 1, 1, 1, 1, 1}, 2, 4), (std::vector<CoverRect>{{0, 0, 2, 4}}));
    // An L: the long arm and the foot overlap; the foot is covered by nothing else.
    const std::vector<CoverRect> l = cover({1, 0, 0, 1, 0, 0, 1, 1, 1}, 3, 3);
    ASSERT_FALSE(l.empty());
    std::vector<int> covered(9, 0);
    // Counts how many rectangles lie on each cell. Filled cells may be covered more than once, but
    // an empty cell must stay at exactly 0.
    for (const CoverRect& r : l)
        for (int x = r.x0; x < r.x1; ++x)
            for (int y = r.y0; y < r.y1; ++y) ++covered[static_cast<size_t>(y * 3 + x)];
    for (int i : {0, 3, 6, 7, 8}) EXPECT_GE(covered[static_cast<size_t>(i)], 1) << i;
    for (int i : {1, 2, 4, 5}) EXPECT_EQ(covered[static_cast<size_t>(i)], 0) << i;
    EXPECT_TRUE(cover({0, 0, 0, 0}, 2, 2).empty());
}

TEST_F(BuilderTest, TheAutomaticRoofCoversRoomsOnce) {
    Lot one = test::editLot(8, 8, 1, 0);
    LotBuilder flat(vm, one, nullptr);
    ASSERT_TRUE(test::addWallBox(one, 0, 2, 2, 4, 4));
    // This lot has a single level, so there is none above the walls to carry a roof. The second
    // argument also changes the report: false gives a count even when it is 0.
    EXPECT_EQ(flat.autoRoof(1, true).message, "nothing to roof");
    EXPECT_EQ(flat.autoRoof(3, false).message, "0 auto roofs of tool 3");

    ASSERT_TRUE(builder->buildRoom(1, 2, 2, 5, 4).ok);
    BuildEditResult r = builder->autoRoof(4, false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "1 auto roofs of tool 4");
    ASSERT_EQ(house.roofs.size(), 1u);
    EXPECT_EQ(house.roofs[0].type, 3u) << "wider than deep: a short gable";
    EXPECT_EQ(house.roofs[0].level, 1);
    // Type 3 has its gables on the two sides along x, each 3 sections long over the 3 by 2 room.
    EXPECT_EQ(gableWalls(house, 1), 6u);
    r = builder->autoRoof(4, false);
    EXPECT_EQ(house.roofs.size(), 1u) << "replaced, not a second layer";
    EXPECT_EQ(house.roofs[0].id, 1u);
    // With true, a room that already has a roof is passed over; with false, as above, its roof is
    // made again.
    EXPECT_EQ(builder->autoRoof(4, true).message, "nothing to roof");
    EXPECT_EQ(builder->removeAllRoofs().message, "1 roofs removed");
    EXPECT_EQ(gableWalls(house, 1), 0u);
    EXPECT_EQ(builder->removeAllRoofs().message, "no roofs");

    // The roofs are gone by now, so the slab is laid over the bare room: 3 by 2 makes 6 tiles.
    r = builder->autoRoof(5, false);
    EXPECT_EQ(r.message, "6 tiles of roof slab");
    const uint16_t slab = house.floorPatternNames.idOf("ccc26098", 1);
    EXPECT_EQ(house.tileQuarters(1, 3, 3)[2], slab);
    EXPECT_EQ(builder->autoRoof(2, true).message, "nothing to roof") << "the slab covers the room";
}

TEST_F(BuilderTest, SettingTheRoofPattern) {
    EXPECT_EQ(builder->setRoofPattern(4).message, "no roofs");
    ASSERT_TRUE(builder->placeRoof(1, 2, 2, 5, 5, 5).ok);
    // Both counters are read after the roof is placed, so the increases below belong to the
    // pattern change alone.
    const size_t steps = builder->undoCount();
    const int32_t serial = builder->architectureSerial;
    BuildEditResult r = builder->setRoofPattern(4);
    EXPECT_EQ(r.message, "1 roofs take the pattern");
    EXPECT_EQ(builder->architectureSerial, serial + 1);
    EXPECT_EQ(builder->undoCount(), steps + 1);
    // Setting the same pattern again changes nothing and must not leave an empty undo step.
    EXPECT_EQ(builder->setRoofPattern(4).message, "the roofs have that pattern");
    EXPECT_EQ(builder->undoCount(), steps + 1);
    ASSERT_TRUE(builder->placeRoof(1, 6, 6, 9, 9, 5).ok);
    EXPECT_EQ(house.roofs.back().pattern, 4u) << "a new roof takes the last roof's pattern";
}

}  // namespace
}  // namespace qvt
