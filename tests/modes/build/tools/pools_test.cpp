// Digging, extending, erasing and deleting pools: the region rules, the records and tiles
// they leave, the money, undo and redo, and drags or records far beyond the lot.
#include <gtest/gtest.h>

#include <algorithm>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "tests/modes/build/tools/ground_helpers.h"
#include "tests/modes/build/tools/platform_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::PlatformTest;

class PoolTest : public PlatformTest {
protected:
    // Counts wall sections one tile long, so a lone pool has as many as its outline: 4 by 3 gives
    // 2 * (4 + 3) = 14.
    size_t poolWalls() const {
        return size_t(std::count_if(house.walls.begin(), house.walls.end(),
                                    [](const LotWall& w) { return w.type == 29 && w.level1 == -1; }));
    }
    // Turns the check's result into one string to compare: code 0 reads "ok", and other codes give
    // the builder's reason. Nothing is dug and no money is taken.
    std::string region(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int* code = nullptr, int32_t* count = nullptr) {
        std::string message;
        const int c = builder->checkPoolRegion(x0, y0, x1, y1, &message, count);
        if (code) *code = c;
        return c == 0 ? "ok" : message;
    }
};

TEST_F(PoolTest, DiggingLaysThePoolOutBelowTheGround) {
    // The corners come in reverse order and must be sorted: x 2 to 5 and y 2 to 4 make 4 by 3
    // tiles, and 12 * 75 = 900.
    const BuildEditResult r = builder->digPool(5, 4, 2, 2);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 12);
    EXPECT_EQ(r.cost, 900);
    // The literal is split before the digits because a hex escape takes in every hex digit that
    // follows it, and 900 would be read as part of it.
    EXPECT_EQ(r.message, "a pool of 12 tiles for \xC2\xA7" "900");
    EXPECT_EQ(funds(), 5000 - 900);
    EXPECT_EQ(house.firstLevel, -1) << "a level below the ground was added";
    EXPECT_EQ(house.levelCount, 3);
    ASSERT_EQ(house.pools.size(), 1u);
    const LotPool& pool = house.pools[0];
    // The record stays on level 0, while the floor, markers and walls of the pool are on level -1.
    EXPECT_EQ(pool, (LotPool{1, 2.0f, 2.0f, 0, 4, 3, 0.25f, 1, 0}));
    const uint16_t floor = house.floorPatternNames.idOf("floor_poolroundedlipblue");
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(house.tileQuarters(-1, 3, 3)[q], floor);
        EXPECT_TRUE(house.floorQuarterShown(-1, 3, 3, q));
        // The ground floor is hidden over the pool and still shown at (6,3), the first column
        // beside it.
        EXPECT_FALSE(house.floorQuarterShown(0, 3, 3, q));
        EXPECT_EQ(house.deckMarker(-1, 3, 3, q), Pool);
        EXPECT_TRUE(house.floorQuarterShown(0, 6, 3, q));
    }
    EXPECT_FLOAT_EQ(house.elevation(-1, 3, 3), -3.0f);
    EXPECT_FLOAT_EQ(house.elevation(-1, 1, 1), -3.0f) << "the ring round it too";
    EXPECT_EQ(poolWalls(), 14u);
    EXPECT_EQ(builder->undoCount(), 1u);

    const BuildEditResult again = builder->digPool(2, 2, 5, 4);
    EXPECT_FALSE(again.ok) << "the same rectangle again overlaps the pool";
    EXPECT_EQ(again.errorCode, 134);
    EXPECT_EQ(builder->undoCount(), 1u);
}

TEST_F(PoolTest, AtMostNineHundredTiles) {
    useLot(test::editLot(40, 40, 2, 0));
    setFunds(60000);
    int32_t count = 0;
    // 900 tiles would cost 67500, more than the 60000 at hand, yet the region passes: the check
    // does not look at money.
    EXPECT_EQ(region(2, 2, 31, 31, nullptr, &count), "ok");
    EXPECT_EQ(count, 900);
    int code = 0;
    EXPECT_EQ(region(2, 2, 31, 32, &code), "a pool of more than 900 tiles");
    EXPECT_EQ(code, 134);
    ASSERT_TRUE(builder->digPool(2, 2, 31, 21).ok);
    // The limit holds for the joined pool, not for the drag. Rows 22 to 31 add 300 tiles to the
    // 600 already dug and just reach it; one more row makes 930.
    EXPECT_EQ(region(2, 22, 31, 31), "ok") << "600 and 300";
    EXPECT_EQ(region(2, 22, 31, 32), "a pool of more than 900 tiles") << "600 and 330";
}

TEST_F(PoolTest, AnExtensionContinuesAWholeSide) {
    ASSERT_TRUE(builder->digPool(2, 2, 5, 4).ok);
    int code = 0;
    // Covers two of the pool's three rows, so the two together would form an L.
    EXPECT_EQ(region(6, 2, 7, 3, &code), "the pool and the drag must make one rectangle");
    EXPECT_EQ(code, 134);
    EXPECT_EQ(region(6, 5, 7, 6), "the pool and the drag must make one rectangle") << "a corner only";
    EXPECT_EQ(region(4, 2, 7, 4), "the pool and the drag must make one rectangle") << "overlapping";
    const BuildEditResult r = builder->digPool(6, 2, 7, 4);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.cost, 6 * 75);
    ASSERT_EQ(house.pools.size(), 2u);
    // The extension gets a record of its own beside the first one; the two count as one pool
    // because they touch.
    EXPECT_EQ(house.pools[1], (LotPool{2, 6.0f, 2.0f, 0, 2, 3, 0.25f, 1, 0}));
    // The 3 sections on the shared side go and the new part brings 7: 14 - 3 + 7 = 18, the outline
    // of 6 by 3.
    EXPECT_EQ(poolWalls(), 18u) << "one rim round both";
}

TEST_F(PoolTest, WhatTheRegionRefuses) {
    builder->setMarkers(0, 8, 8, 8, 8, Deck);  // a deck with its level 1 left where it was
    builder->setMarkers(0, 9, 2, 9, 2, Foundation);
    place(test::kPlatformChair, 3.5f, 8.5f);
    vm::Object& ladder = place(test::kPlatformLadder, 2.5f, 9.5f);
    ladder.data[42] = 0x200;  // its placement flags let it stand in a pool
    // A 12 by 12 lot has 13 by 13 corners. At -5 the water is far under the ground, so the single
    // corner raised to 1.0 is the one wet place.
    house.waterLevels.assign(13 * 13, -5.0f);
    test::waterOf(house, 6, 10) = 1.0f;
    ASSERT_TRUE(house.addWall(0, 3, 5, 3, 6, 23, 0).ok);
    builder->editableRect = {1, 1, 11, 11};
    struct Row {
        int32_t x0, y0, x1, y1;
        int code;
        const char* reason;
    };
    // Each drag is meant to meet one obstacle. The deck at (8,8) gives two reasons, depending on
    // whether the drag starts on it. Corner (6,10) also belongs to tile (5,9), which is reported
    // first. The wall on x = 3 runs between two columns of its drag, and tile (0,4) is on the lot
    // but outside the editable rectangle.
    const Row rows[] = {
        {-1, 2, 3, 3, 2, "out of the lot"},
        {2, 2, 3, 12, 2, "out of the lot"},
        {8, 8, 9, 9, 134, "the drag starts on a foundation or a deck"},
        {7, 7, 8, 8, 134, "pools only go in the terrain"},
        {8, 2, 9, 3, 134, "pools only go in the terrain"},
        {2, 8, 3, 9, 12, "something is in the way at (3,8)"},
        {2, 9, 2, 9, 0, nullptr},
        {5, 9, 6, 10, 30, "water at (5,9)"},
        {2, 4, 4, 6, 70, "a wall is in the way"},
        {0, 4, 1, 4, 2, "not editable at (0,4)"},
    };
    for (const Row& row : rows) {
        int code = -5;
        const std::string reason = region(row.x0, row.y0, row.x1, row.y1, &code);
        EXPECT_EQ(code, row.code) << row.x0 << "," << row.y0;
        EXPECT_EQ(reason, row.reason ? row.reason : "ok");
    }
    const LotArchitecture before = builder->snapshot();
    const BuildEditResult walled = builder->digPool(2, 4, 4, 6);
    EXPECT_FALSE(walled.ok);
    EXPECT_EQ(walled.errorCode, 70);
    EXPECT_EQ(walled.message, "cannot dig a pool: a wall is in the way");
    EXPECT_EQ(builder->snapshot(), before);

    // Four tiles cost 300. The refusal comes with error code 0, the same number the region check
    // uses for a good region, so callers have to look at ok.
    setFunds(200);
    const BuildEditResult poor = builder->digPool(2, 2, 3, 3);
    EXPECT_FALSE(poor.ok);
    EXPECT_EQ(poor.errorCode, 0);
    EXPECT_EQ(poor.message, "not enough money (\xC2\xA7" "300)");
    EXPECT_EQ(builder->snapshot(), before) << "the level added below is gone again";
    EXPECT_EQ(builder->undoCount(), 0u);

    // Done last, since the checks above need the terrain.
    house.elevations.clear();
    int code = 0;
    EXPECT_EQ(region(2, 2, 3, 3, &code), "no terrain");
    EXPECT_EQ(code, 138);
}

class ErasePoolTest : public PoolTest {
protected:
    void SetUp() override {
        // The base set-up makes the lot and builder the dig needs. The dig itself leaves one undo
        // step and pool record 1 behind for the tests below.
        PoolTest::SetUp();
        ASSERT_TRUE(builder->digPool(2, 2, 7, 4).ok);  // 6 by 3
    }
};

TEST_F(ErasePoolTest, ABandAcrossLeavesTwoPools) {
    const int32_t start = funds();
    // The band covers columns 4 and 5 over the full depth. Its 6 tiles return 80% of 75, that is
    // 60 each, and a refund shows as a negative cost.
    const BuildEditResult r = builder->erasePool(4, 4, 5, 2);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 6);
    EXPECT_EQ(r.cost, -360);
    EXPECT_EQ(r.message, "6 pool tiles erased for \xC2\xA7" "360 back");
    EXPECT_EQ(funds(), start + 360);
    ASSERT_EQ(house.pools.size(), 2u);
    // Record 1 is not shortened but replaced: both remainders get new ids, 2 for the left part and
    // 3 for the right.
    EXPECT_EQ(house.pools[0], (LotPool{2, 2.0f, 2.0f, 0, 2, 3, 0.25f, 1, 0}));
    EXPECT_EQ(house.pools[1], (LotPool{3, 6.0f, 2.0f, 0, 2, 3, 0.25f, 1, 0}));
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(house.tileQuarters(-1, 4, 3)[q], 0);
        EXPECT_TRUE(house.floorQuarterShown(0, 5, 3, q));
        EXPECT_EQ(house.deckMarker(-1, 5, 3, q), NoMarker);
        EXPECT_EQ(house.deckMarker(-1, 6, 3, q), Pool);
    }
    // Two separate pools of 2 by 3 have 10 sections each, including the new sides facing the band.
    EXPECT_EQ(poolWalls(), 20u);
    EXPECT_EQ(house.findWallSegment(-1, 4, 2, 5, 2), nullptr) << "no wall along the erased band";
    EXPECT_FLOAT_EQ(house.elevation(0, 5, 3), 0.0f) << "the ground stays where it was";
    // The level added by digging stays even where pool tiles are taken away.
    EXPECT_EQ(house.firstLevel, -1);
}

TEST_F(ErasePoolTest, ABandAlongAPoolsLength) {
    ASSERT_TRUE(builder->digPool(9, 7, 10, 8).ok);  // apart
    const BuildEditResult r = builder->erasePool(2, 2, 7, 2);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 6);
    ASSERT_EQ(house.pools.size(), 2u);
    // The remainder has the new id 3 but takes the place of the old record in the list, ahead of
    // pool 2.
    EXPECT_EQ(house.pools[0], (LotPool{3, 2.0f, 3.0f, 0, 6, 2, 0.25f, 1, 0}));
    EXPECT_EQ(house.pools[1].id, 2u) << "the record the drag does not touch stays";
}

TEST_F(ErasePoolTest, WhatErasingRefuses) {
    const LotArchitecture before = builder->snapshot();
    const struct {
        int32_t x0, y0, x1, y1;
        int code;
        const char* message;
    } rows[] = {
        {3, 2, 3, 4, 135, "cannot erase the pool: it would leave a strip of the pool one tile wide"},
        {4, 2, 5, 3, 135, "cannot erase the pool: the drag must cross the pool through"},
        {6, 0, 6, 9, 135, "cannot erase the pool: it would leave a strip of the pool one tile wide"},
    };
    for (const auto& row : rows) {
        const BuildEditResult r = builder->erasePool(row.x0, row.y0, row.x1, row.y1);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, row.code);
        EXPECT_EQ(r.message, row.message);
    }
    const BuildEditResult none = builder->erasePool(9, 9, 10, 10);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.message, "no pool there");
    tavi(4.5f, 3.5f, 0);
    const BuildEditResult swimmer = builder->erasePool(4, 2, 5, 4);
    EXPECT_EQ(swimmer.errorCode, 45);
    EXPECT_EQ(swimmer.message, "cannot erase the pool: a Tavi is in it");
    EXPECT_EQ(builder->snapshot(), before);
    // The one step is the dig from the set-up; neither a refusal nor an erase that finds no pool
    // adds another.
    EXPECT_EQ(builder->undoCount(), 1u);
}

TEST_F(ErasePoolTest, AFarDragVisitsOnlyTheLot) {
    // The extreme ends are clipped to the lot, as the raw width would not even fit in 32 bits.
    // With nothing left over, the rule against narrow strips does not apply.
    const BuildEditResult r = builder->erasePool(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 18);
    EXPECT_TRUE(house.pools.empty());
    EXPECT_EQ(poolWalls(), 0u);
}

TEST_F(ErasePoolTest, DeletingTakesTheJoinedPoolsToo) {
    ASSERT_TRUE(builder->digPool(8, 2, 9, 4).ok);
    ASSERT_TRUE(builder->digPool(2, 7, 3, 8).ok);  // apart
    ASSERT_EQ(house.pools.size(), 3u);
    const int32_t start = funds();
    // The point lies in the second record, but deletion follows touching records: 18 + 6 tiles at
    // 60 each give 1440. The pool at (2,7) touches neither and keeps its 8 wall sections.
    const BuildEditResult r = builder->deletePool(9, 3);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 24);
    EXPECT_EQ(r.message, "pool deleted for \xC2\xA7" "1440 back");
    EXPECT_EQ(funds(), start + 1440);
    ASSERT_EQ(house.pools.size(), 1u);
    EXPECT_EQ(house.pools[0].y, 7.0f);
    EXPECT_EQ(poolWalls(), 8u);
    EXPECT_TRUE(house.floorQuarterShown(0, 4, 3, 0));
    EXPECT_EQ(house.deckMarker(-1, 4, 3, 0), NoMarker);
    const BuildEditResult none = builder->deletePool(9, 3);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.message, "no pool there");
}

TEST_F(ErasePoolTest, ALadderBesideThePoolBlocksDeletingIt) {
    // Column 8 is the first one outside the pool, and a ladder there still counts as the pool's.
    // One tile further, at 9.5, it no longer blocks.
    vm::Object& ladder = place(test::kPlatformLadder, 8.5f, 3.5f);
    tavi(9.5f, 5.5f);
    const BuildEditResult r = builder->deletePool(3, 3);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 46);
    EXPECT_EQ(r.message, "cannot delete the pool: its ladder or diving board first");
    ladder.x = 9.5f;
    // Tile (7,4) is the pool's last corner tile. Unlike the ladder, a Tavi blocks only from within
    // the pool, so moving to column 8 is enough.
    vm::Object& swimmer = tavi(7.5f, 4.5f, 0);
    EXPECT_EQ(builder->deletePool(3, 3).errorCode, 45);
    swimmer.x = 8.5f;
    EXPECT_TRUE(builder->deletePool(3, 3).ok) << "a Tavi just outside does not block";
}

TEST_F(ErasePoolTest, AHugeRecordIsDeletedOverTheLotOnly) {
    // The end of this record, start plus width, is far beyond the lot. Clipping leaves 12 columns
    // by rows 10 and 11, 24 tiles.
    house.pools.push_back({7, 0.0f, 10.0f, 0, INT32_MAX, 2, 0.25f, 1, 0});
    const BuildEditResult r = builder->deletePool(5, 10);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 24) << "the two rows on the lot";
    EXPECT_EQ(house.pools.size(), 1u);
}

TEST_F(ErasePoolTest, EachStepUndoneAndRedone) {
    const int32_t dug = funds();
    std::vector<LotArchitecture> states = {builder->snapshot()};
    std::vector<int32_t> money = {dug};
    ASSERT_TRUE(builder->digPool(8, 2, 9, 4).ok);
    states.push_back(builder->snapshot());
    money.push_back(funds());
    ASSERT_TRUE(builder->erasePool(4, 2, 5, 4).ok);
    states.push_back(builder->snapshot());
    money.push_back(funds());
    ASSERT_TRUE(builder->deletePool(2, 2).ok);
    states.push_back(builder->snapshot());
    money.push_back(funds());
    // The decrement in the condition makes the first index 2, the state before the last step, and
    // ends the loop after 0 without the unsigned index wrapping inside the body.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(builder->undo());
        EXPECT_EQ(builder->snapshot(), states[i]) << i;
        EXPECT_EQ(funds(), money[i]) << i;
    }
    // State 0 is where the undos ended, so the first redo has to bring back state 1.
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(builder->redo());
        EXPECT_EQ(builder->snapshot(), states[i]) << i;
        EXPECT_EQ(funds(), money[i]) << i;
    }
}

}  // namespace
}  // namespace qvt
