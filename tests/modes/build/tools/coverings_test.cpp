// Wall coverings by room, round a room and along a run; floor coverings on quarters.
#include <gtest/gtest.h>

#include <algorithm>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"
#include "vm/records/placement_result.h"

namespace qvt {
namespace {

using test::BuilderTest;

using test::kSign;

class Coverings : public BuilderTest {
protected:
    // The room covers tiles 2 to 4 by 2 to 3. It is paid for out of the fixture's 5000, so the
    // tests measure money from the funds they find at their start.
    void SetUp() override {
        BuilderTest::SetUp();
        ASSERT_TRUE(builder->buildRoom(1, 2, 2, 5, 4).ok);  // 10 sections
        paint = &catalog.walls[0];
        oak = &catalog.floors[0];
    }
    // Counts wall sides, not walls: a section with the pattern on both sides adds two. Coverings
    // are named by their guid in lower-case hex, so 0xA1000001 is looked up as a1000001. Sides
    // whose pattern number has no name are left out.
    size_t sidesWith(const std::string& name) const {
        size_t n = 0;
        for (const LotWall& w : house.walls)
            for (const uint16_t id : {w.pattern1, w.pattern2})
                if (house.wallPatternNames.count(id) && house.wallPatternNames.at(id) == name) ++n;
        return n;
    }
    const BuildCatalogEntry* paint = nullptr;
    const BuildCatalogEntry* oak = nullptr;
};

TEST_F(Coverings, ARoomsSidesTakeThePatternOnceAndPayBack) {
    const int32_t start = funds();
    BuildEditResult r = builder->coverRoomWalls(1, 3, 3, paint);
    EXPECT_TRUE(r.ok) << r.message;
    // Rooms are stored per quarter tile, four entries to a tile, so this reads the first quarter
    // of tile (3,3).
    const int room = house.rooms[4 * house.tileIndex(0, 3, 3)];
    EXPECT_EQ(r.message, "10 wall sides of room " + std::to_string(room) + " covered with Paint for " + kSign + "120");
    EXPECT_EQ(funds(), start - 120);
    EXPECT_EQ(sidesWith("a1000001"), 10u) << "the inner sides only";
    // Covering again with the same pattern succeeds but charges nothing, as no side changes.
    r = builder->coverRoomWalls(1, 3, 3, paint);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "no wall faces to change of room " + std::to_string(room));
    EXPECT_EQ(builder->coverRoomWalls(1, 8, 8, paint).message, "no room there");

    catalog.walls.clear();  // the remembered price pays back
    // A null covering strips the sides. The refund is rounded for each side before adding: 0.8 x
    // 12 = 9.6 becomes 9, and ten sides give 90 rather than 96.
    r = builder->coverRoomWalls(1, 3, 3, nullptr);
    EXPECT_EQ(r.message, "10 wall sides of room " + std::to_string(room) + " uncovered, " + kSign + "90 back");
    EXPECT_EQ(r.cost, -90) << "trunc(0.8 x 12) = 9 a side";
    EXPECT_EQ(sidesWith("a1000001"), 0u);
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(sidesWith("a1000001"), 10u);
    EXPECT_EQ(funds(), start - 120);
}

TEST_F(Coverings, AlongARunOneSideOrBoth) {
    // Side 0 takes both faces of the 3 sections, 6 sides at 12. The undo that follows bares them
    // so that sides 1 and -1 can be counted separately.
    BuildEditResult r = builder->paintWallRun(1, 2, 2, 5, 2, 0, paint);
    EXPECT_EQ(r.message, "6 wall sides along the run covered with Paint for " + kSign + "72");
    ASSERT_TRUE(builder->undo());
    r = builder->paintWallRun(1, 2, 2, 5, 2, 1, paint);
    EXPECT_EQ(r.count, 3);
    r = builder->paintWallRun(1, 2, 2, 5, 2, -1, paint);
    EXPECT_EQ(r.count, 3) << "the other side";
    EXPECT_EQ(sidesWith("a1000001"), 6u);
    r = builder->paintWallRun(1, 2, 2, 5, 3, 0, paint);
    EXPECT_EQ(r.message, "no wall faces to change along the run") << "not along the grid";
    EXPECT_EQ(builder->paintWallRun(1, 2, 2, 5, 2, 2, paint).count, 0) << "no such side";
    // With 5 in hand the 72 for this run cannot be paid. The refusal reports a cost of 0 and names
    // the price in the message.
    setFunds(5);
    r = builder->paintWallRun(1, 2, 4, 5, 4, 0, paint);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "not enough money (" + kSign + "72)");
    EXPECT_EQ(r.cost, 0);
}

TEST_F(Coverings, RoundARoomTheWalkStopsAtOtherPatterns) {
    // The run's inner side gets paint; the walk round the room from another side then stops
    // at those painted sides.
    const int room = house.rooms[4 * house.tileIndex(0, 3, 3)];
    const LotWall* first = house.findWallSegment(0, 2, 2, 3, 2);
    ASSERT_NE(first, nullptr);
    const bool inside0 = house.roomBesideWall(*first, false, 9) == room;
    // A wall may be stored from either end, which swaps its first and second side. The sign is 1
    // when the first side faces the room and the wall starts at (2,2), or when neither holds;
    // otherwise it is -1. A wall stored from (3,2) with its first side inwards therefore gives -1.
    const int sign = inside0 == (first->x1 == 2.0f && first->y1 == 2.0f) ? 1 : -1;
    BuildEditResult r = builder->coverWallsRoundRoom(1, 2, 2, 3, 2, sign, paint);
    EXPECT_EQ(r.message, "10 wall sides round room " + std::to_string(room) + " covered with Paint for " + kSign + "120");
    // A copy with another guid counts as a different pattern, though its price is the same.
    BuildCatalogEntry other = *paint;
    other.guid = 0xA1000002;
    other.name = "Tile";
    ASSERT_TRUE(builder->paintWallRun(1, 2, 4, 5, 4, 0, &other).ok);
    // Three of the ten inner sides now carry the other pattern, so 7 are left to strip.
    r = builder->coverWallsRoundRoom(1, 2, 2, 3, 2, sign, nullptr);
    EXPECT_EQ(r.count, 7) << "the three tiled sides end the walk";
    EXPECT_EQ(builder->coverWallsRoundRoom(1, 7, 7, 8, 7, 1, paint).message, "no wall face there");
}

TEST_F(Coverings, FloorsOnQuartersWithTheirRotation) {
    const int32_t start = funds();
    // Mask 15 selects all four quarters of each of the 6 tiles. A quarter costs a fourth of the
    // tile's 10, so 24 x 2.5 = 60.
    BuildEditResult r = builder->paintFloor(1, 2, 2, 4, 3, oak, 15, 1);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "24 quarter tiles floored with Oak for " + kSign + "60");
    EXPECT_EQ(funds(), start - 60);
    const uint16_t id = house.tileQuarters(0, 3, 3)[0];
    EXPECT_EQ(house.floorPatternNames.at(id), "f1000001");
    r = builder->paintFloor(1, 2, 2, 4, 3, oak, 15, 1);
    EXPECT_EQ(r.message, "nothing to change");
    EXPECT_TRUE(r.ok);
    // Mask 3 picks quarters 0 and 1 of a single tile. The covering is the same, but the new
    // rotation makes it a change that is paid for again, 2 x 2.5 = 5.
    r = builder->paintFloor(1, 2, 2, 2, 2, oak, 3, 4);
    EXPECT_EQ(r.message, "2 quarter tiles floored with Oak for " + kSign + "5") << "another rotation lays them again";
    EXPECT_EQ(house.floorQuarterTurn(0, 2, 2, 1), 4);
    // The corners may come in either order. When clearing, the rotation passed in is not kept: the
    // quarter goes back to 1, not 7.
    r = builder->paintFloor(1, 4, 3, 2, 2, nullptr, 15, 7);
    EXPECT_EQ(r.message, "24 quarter tiles cleared, " + kSign + "48 back") << "0.25 x floor(0.8 x 10) a quarter";
    EXPECT_EQ(house.floorQuarterTurn(0, 2, 2, 1), 1);
}

TEST_F(Coverings, FloorRefusals) {
    EXPECT_EQ(builder->paintFloor(4, 2, 2, 3, 3, oak, 15, 1).message, "no such level");
    // No walls stand under these upper tiles, unlike the tiles over the room tried next.
    BuildEditResult r = builder->paintFloor(2, 8, 8, 9, 9, oak, 15, 1);
    EXPECT_TRUE(!r.ok);
    EXPECT_EQ(r.errorCode, 82);
    EXPECT_EQ(r.message, "nothing holds the floor up");
    r = builder->paintFloor(2, 2, 2, 4, 3, oak, 15, 1);
    EXPECT_TRUE(r.ok) << "over the room's walls: " << r.message;

    // A slope held by a wall corner stays; the rest is levelled to the start tile.
    house.elevations[static_cast<size_t>(8 * 13 + 8)] = 0.5f;
    house.elevations[static_cast<size_t>(10 * 13 + 10)] = 0.7f;
    ASSERT_TRUE(house.addWall(0, 10, 10, 10, 11, 4, 0).ok);
    // Taken after the corners and the wall were set straight on the house, outside the builder, so
    // that one undo leads back to exactly this state.
    const LotArchitecture before = builder->snapshot();
    // Tile (9,9) has the held corner (10,10), so its 4 quarters drop out of the 16. The target
    // height is the mean of the start tile's corners, 0.5 / 4 = 0.125.
    r = builder->paintFloor(1, 8, 8, 9, 9, oak, 15, 1);
    EXPECT_EQ(r.count, 12) << "the held tile is refused: " << r.message;
    EXPECT_NEAR(house.elevation(0, 8, 8), 0.125f, 1e-6) << "the start tile's mean";
    EXPECT_EQ(house.elevation(0, 10, 10), 0.7f) << "held by the wall";

    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(builder->snapshot(), before);
    r = builder->paintFloor(1, 10, 10, 10, 10, oak, 15, 1);
    EXPECT_EQ(r.message, "the ground is not flat");
    EXPECT_EQ(builder->snapshot(), before) << "the levelling undone";

    // Pattern 40 is made a road by its name alone and put on all four quarters of tile (7,1),
    // which painting must then leave as it is.
    house.floorPatternNames[40] = "road_asphalt";
    for (int q = 0; q < 4; ++q) house.setFloorQuarter(0, 7, 1, q, 40);
    EXPECT_EQ(builder->paintFloor(1, 7, 1, 7, 1, oak, 15, 1).message, "nothing to change") << "roads stay";
    setFunds(0);
    r = builder->paintFloor(1, 6, 6, 6, 6, oak, 15, 1);
    EXPECT_EQ(r.message, "not enough money (" + kSign + "10)");
}

TEST_F(Coverings, StairsUnderAHighStorey) {
    vm::Object& stair = place(test::kBuilderStair, 3.5f, 3.5f, 1);
    vm::PlacementResult placement;
    placement.ok = true;
    placement.parts.push_back({stair.id, 3, 3, 1, {}, false});
    EXPECT_EQ(builder->stairStoreyError(placement), 0);
    for (int x = 3; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y) house.elevations[static_cast<size_t>((13 + x) * 13 + y)] = 3.2f;
    EXPECT_EQ(builder->stairStoreyError(placement), 48);
    // With this flag set on the stair, the same height of 3.2 is accepted.
    stair.data[vm::data::Flags] = 0x20;
    EXPECT_EQ(builder->stairStoreyError(placement), 0);
}

}  // namespace
}  // namespace qvt
