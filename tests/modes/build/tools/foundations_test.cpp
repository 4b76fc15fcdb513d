// Laying and deleting foundations, decks and column decks: prices, the marker grid, the
// platform height, the checks and their rollback, the columns, undo and redo.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "tests/modes/build/tools/ground_helpers.h"
#include "tests/modes/build/tools/platform_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::cornerOf;
using test::PlatformTest;

// Lays and deletes platforms through LotBuilder and reads the outcome back from the lot, the funds
// and the undo stack. Laying sets the corners of level 1 to 0.75 over the ground at the start
// corner, marks the tile quarters of level 0 with the platform's kind and charges for the change.
// A refused edit has to leave the snapshot equal to the one taken before it. Columns are objects
// rather than architecture, so they are counted apart from the snapshots.
class FoundationTest : public PlatformTest {
protected:
    size_t columnsOnLot() const { return onLot(test::kPlatformColumn); }
};

// A refund is one less than the price for all three kinds. A foundation tile takes 4 and gives
// back 3, so laying and deleting it leaves the funds 1 lower.
TEST_F(FoundationTest, EachKindPricedAndPaidBack) {
    struct Row {
        int kind;
        int32_t price, refund;
        const char* built;
    };
    // The literals are split after the currency sign because a hex escape takes in every hex digit
    // that follows it; a 4 right behind A7 would become part of the escape.
    const Row rows[] = {
        {Foundation, 4, 3, "1 foundation tiles for \xC2\xA7" "4"},
        {Deck, 3, 2, "1 deck tiles for \xC2\xA7" "3"},
        {ColumnDeck, 2, 1, "1 deck tiles for \xC2\xA7" "2 (1 columns)"},
    };
    for (const Row& row : rows) {
        SetUp();
        // Read after SetUp, so that the sums below count from this row's own starting funds.
        const int32_t start = funds();
        const BuildEditResult built = builder->buildFoundation(4, 4, 4, 4, row.kind);
        ASSERT_TRUE(built.ok) << built.message;
        EXPECT_EQ(built.cost, row.price) << row.kind;
        EXPECT_EQ(built.count, 1);
        EXPECT_EQ(built.message, row.built);
        EXPECT_EQ(funds(), start - row.price);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(house.deckMarker(0, 4, 4, q), row.kind);
        const BuildEditResult gone = builder->deleteFoundation(4, 4, 4, 4);
        ASSERT_TRUE(gone.ok) << gone.message;
        // A refund is a negative cost, while the message gives it as a positive amount.
        EXPECT_EQ(gone.cost, -row.refund) << row.kind;
        EXPECT_EQ(gone.message, "1 foundation tiles deleted for \xC2\xA7" + std::to_string(row.refund));
        EXPECT_EQ(funds(), start - row.price + row.refund);
        EXPECT_EQ(columnsOnLot(), 0u);
        EXPECT_FALSE(builder->isFoundationTile(4, 4));
        EXPECT_FLOAT_EQ(house.elevation(1, 4, 4), 3.0f) << "level 1 back one storey up";
    }
}

TEST_F(FoundationTest, APlatformStandsOverTheGroundAndIsSkirted) {
    // Both corners name tiles and both are included: 3 to 5 by 3 to 4 is 6 tiles, at 3 each 18.
    const BuildEditResult r = builder->buildFoundation(3, 3, 5, 4, Deck);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 6);
    EXPECT_EQ(r.cost, 18);
    // The corners run one past the last tile each way, so the 3 by 2 tiles have 4 by 3 corners.
    for (int32_t x = 3; x <= 6; ++x)
        for (int32_t y = 3; y <= 5; ++y) EXPECT_FLOAT_EQ(house.elevation(1, x, y), 0.75f) << x << "," << y;
    EXPECT_FLOAT_EQ(house.elevation(0, 4, 4), 0.0f);
    EXPECT_FLOAT_EQ(house.elevation(1, 8, 8), 3.0f);
    const uint16_t floor = house.floorPatternNames.idOf("deckDarkRedwood");
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(house.tileQuarters(1, 5, 4)[q], floor);
        EXPECT_EQ(house.floorQuarterTurn(1, 5, 4, q), 1);
    }
    // The outline of 3 by 2 tiles is 2 * (3 + 2) = 10 edges, each with a wall of its own.
    EXPECT_EQ(house.walls.size(), 10u) << "a skirt along each outer edge";
    for (const LotWall& w : house.walls) EXPECT_EQ(w.type, 16u);
    EXPECT_EQ(builder->undoCount(), 1u);
}

TEST_F(FoundationTest, APartlyBuiltRectanglePaysForTheChange) {
    ASSERT_TRUE(builder->buildFoundation(2, 2, 3, 3, Deck).ok);
    const uint16_t deckFloor = house.floorPatternNames.idOf("deckDarkRedwood");
    // The left half, 4 tiles, is deck already and the right half is bare. A converted tile pays
    // the new price less the old kind's refund, 4 - 2 = 2, so the whole comes to 8 + 16 = 24.
    const BuildEditResult r = builder->buildFoundation(2, 2, 5, 3, Foundation);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 4) << "only the bare tiles get floors";
    EXPECT_EQ(r.cost, 4 * 2 + 4 * 4) << "deck to foundation: 2 a tile";
    EXPECT_EQ(house.deckMarker(0, 2, 2, 0), Foundation);
    // A converted tile keeps the floor it had; the foundation's own pattern goes to the newly
    // covered tiles.
    EXPECT_EQ(house.tileQuarters(1, 2, 2)[0], deckFloor);
    EXPECT_EQ(house.tileQuarters(1, 4, 2)[0], house.floorPatternNames.idOf("floor_plywoodFoundation"));

    // The corners may come in reverse order. A deck asked for where a foundation lies succeeds
    // without changing anything, and the markers stay Foundation.
    const BuildEditResult again = builder->buildFoundation(3, 3, 2, 2, Deck);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.count, 0);
    EXPECT_EQ(again.message, "the deck is there already");
    EXPECT_EQ(builder->undoCount(), 2u) << "nothing committed";
    EXPECT_EQ(house.deckMarker(0, 2, 2, 0), Foundation);

    // Foundation to column deck pays back 1 a tile.
    const BuildEditResult down = builder->buildFoundation(6, 2, 6, 2, ColumnDeck);
    ASSERT_TRUE(down.ok);
    // Tiles 2 to 5 by 2 to 3 are 8 foundations. Each costs 2 as a column deck and pays back 3,
    // which makes -1 a tile.
    EXPECT_EQ(builder->markerCost(0, 2, 2, 5, 3, ColumnDeck), -8);
}

TEST_F(FoundationTest, ANewPlatformContinuesTheOneBesideIt) {
    // The ground climbs 0.1 a tile along x. The first platform starts at x = 2, on ground at 0.2,
    // and so lies at 0.95 even over corner 4, where the ground is at 0.4.
    for (int32_t x = 0; x <= 12; ++x)
        for (int32_t y = 0; y <= 12; ++y) cornerOf(house, 0, x, y) = 0.1f * float(x);
    ASSERT_TRUE(builder->buildFoundation(2, 2, 3, 3, Foundation).ok);
    EXPECT_FLOAT_EQ(house.elevation(1, 2, 2), 0.95f) << "0.75 over the start corner's ground";
    EXPECT_FLOAT_EQ(house.elevation(1, 4, 4), 0.95f);
    // On its own this start corner would give 0.4 + 0.75 = 1.15; touching the first platform, the
    // deck takes over its 0.95 instead.
    ASSERT_TRUE(builder->buildFoundation(4, 2, 5, 3, Deck).ok) << "started at the first platform's corner";
    EXPECT_FLOAT_EQ(house.elevation(1, 6, 4), 0.95f);
    // Started on the far side, the start corner is the rectangle's outer one there.
    ASSERT_TRUE(builder->buildFoundation(9, 9, 8, 8, Deck).ok);
    // Tile 9's outer corner is at x = 10, on ground at 1.0. Its near corner would have given 0.9 +
    // 0.75 = 1.65.
    EXPECT_FLOAT_EQ(house.elevation(1, 8, 8), 1.0f + 0.75f);
}

TEST_F(FoundationTest, TheFirstPlatformAddsLevelOne) {
    useLot(test::editLot(8, 8, 1, 0));
    const BuildEditResult r = builder->buildFoundation(2, 2, 3, 3, Foundation);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(house.levelCount, 2);
    EXPECT_FLOAT_EQ(house.elevation(1, 3, 3), 0.75f);
    // Away from the platform the new level lies a full storey up.
    EXPECT_FLOAT_EQ(house.elevation(1, 7, 7), 3.0f);
    // The added level belongs to the edit, so undoing the platform takes it off again.
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.levelCount, 1);
}

TEST_F(FoundationTest, WhatTheToolRefuses) {
    // A floor on a single quarter is enough to refuse the whole rectangle.
    house.setFloorQuarter(0, 7, 7, 2, house.floorPatternNames.idOf("grass_tile", 1));
    house.setFloorQuarter(0, 8, 8, 0, house.floorPatternNames.idOf("road_asphalt", 1));
    // Water is kept per corner, 13 by 13 for 12 by 12 tiles. At -5 it lies under the ground; the
    // one corner raised to 0.5 touches tile (2,7), the first of the third row's rectangle.
    house.waterLevels.assign(13 * 13, -5.0f);
    test::waterOf(house, 3, 8) = 0.5f;
    struct Row {
        int32_t x0, y0, x1, y1;
        int kind;
        int code;
        const char* message;
    };
    const Row rows[] = {
        {6, 6, 7, 7, Foundation, 12, "cannot lay a foundation: a floor is in the way at (7,7)"},
        {8, 8, 8, 8, Deck, 69, "cannot lay a deck: a floor is in the way at (8,8)"},
        {2, 7, 3, 7, Deck, 30, "cannot lay a deck: water at (2,7)"},
        {0, 5, 1, 5, Deck, 129, "cannot lay a deck: the ground cannot be levelled"},
    };
    for (const Row& row : rows) {
        // Taken anew for each row, so that the comparison shows this refusal alone left nothing
        // behind.
        const LotArchitecture before = builder->snapshot();
        const BuildEditResult r = builder->buildFoundation(row.x0, row.y0, row.x1, row.y1, row.kind);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, row.code) << row.message;
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(builder->snapshot(), before) << row.message;
    }
    // The rectangle's upper bounds are exclusive: tile 4 may be edited and tile 5 is the first
    // that may not.
    builder->editableRect = {0, 0, 5, 12};
    const BuildEditResult locked = builder->buildFoundation(4, 2, 6, 2, Deck);
    EXPECT_EQ(locked.errorCode, 69);
    EXPECT_EQ(locked.message, "cannot lay a deck: not editable at (5,2)");
    EXPECT_EQ(builder->undoCount(), 0u);
    EXPECT_EQ(funds(), 5000);

    setFunds(10);
    builder->editableRect = {0, 0, 12, 12};
    // Four foundation tiles cost 16 against funds of 10. Lack of money carries error code 0, so ok
    // and the message are what tell it from success.
    const BuildEditResult poor = builder->buildFoundation(2, 2, 3, 3, Foundation);
    EXPECT_FALSE(poor.ok);
    EXPECT_EQ(poor.errorCode, 0);
    EXPECT_EQ(poor.message, "not enough money (\xC2\xA7" "16)");
    // The marker grid is still missing after all these refusals, so a failed edit does not leave
    // an empty one behind.
    EXPECT_TRUE(house.deckMarkers.empty());
}

TEST_F(FoundationTest, ObjectsBelowAFoundationMustFitUnderIt) {
    place(test::kPlatformShrub, 3.5f, 3.5f);
    EXPECT_TRUE(builder->buildFoundation(2, 2, 3, 5, Foundation).ok) << "the shrub fits under";
    // Beside it level 1 stands at the platform's height already, so that nothing but the
    // object test looks at the chair.
    place(test::kPlatformChair, 4.5f, 3.5f);
    const LotArchitecture before = builder->snapshot();
    const BuildEditResult r = builder->buildFoundation(4, 3, 4, 3, Foundation);
    EXPECT_EQ(r.errorCode, 131);
    EXPECT_EQ(r.message, "cannot lay a foundation: something is in the way at (4,3)");
    EXPECT_EQ(builder->snapshot(), before);
    EXPECT_TRUE(builder->buildFoundation(4, 3, 4, 3, Deck).ok) << "a deck does not look";
    // Where the corners must move, the chair that needs a full storey holds them.
    place(test::kPlatformChair, 8.5f, 8.5f);
    // This is the code for ground that cannot be levelled, not the 131 of the object test.
    EXPECT_EQ(builder->buildFoundation(8, 8, 8, 8, Deck).errorCode, 129);
}

TEST_F(FoundationTest, OnlyWallsInsideTheRectangleBlock) {
    // The walls' corners above stand at the platform's height already, so that only the
    // wall test can object.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{6, 2}, {6, 3}, {5, 3}, {5, 4}, {8, 8}, {8, 9}})
        cornerOf(house, 1, x, y) = 0.75f;
    ASSERT_TRUE(house.addWall(0, 6, 2, 6, 3, 1, 0).ok);  // on the border
    ASSERT_TRUE(house.addWall(0, 5, 3, 5, 4, 23, 0).ok);  // a skirt inside
    // Tiles 4 to 5 end at x = 6, so the first wall is on the outline. The second, at x = 5, runs
    // between the tiles but is of the minor kind 23.
    EXPECT_TRUE(builder->buildFoundation(4, 2, 5, 4, Deck).ok);
    ASSERT_TRUE(house.addWall(0, 8, 8, 8, 9, 1, 0).ok);
    const LotArchitecture before = builder->snapshot();
    // The wall at x = 8 separates tiles 7 and 8 inside the rectangle, and kind 1 is not a minor
    // one.
    const BuildEditResult r = builder->buildFoundation(7, 7, 9, 9, Deck);
    EXPECT_EQ(r.errorCode, 132);
    EXPECT_EQ(r.message, "cannot lay a deck: a wall is in the way");
    EXPECT_EQ(builder->snapshot(), before);
}

TEST_F(FoundationTest, ColumnDecksStandOnTheirCorners) {
    struct Row {
        int32_t x0, y0, x1, y1;
        size_t columns;
    };
    // Columns go to the rectangle's corner tiles, and corners that coincide share one: a single
    // tile has 1, a strip one tile wide 2 and a 3 by 3 deck 4.
    const Row rows[] = {{2, 2, 2, 2, 1}, {2, 2, 2, 5, 2}, {2, 2, 4, 4, 4}};
    for (const Row& row : rows) {
        SetUp();
        const BuildEditResult r = builder->buildFoundation(row.x0, row.y0, row.x1, row.y1, ColumnDeck);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(columnsOnLot(), row.columns);
        // The entry lists the columns as added objects, which is how undo knows what to take off
        // the lot.
        EXPECT_EQ(builder->undoStack.back().added.size(), row.columns);
        EXPECT_NE(r.message.find("(" + std::to_string(row.columns) + " columns)"), std::string::npos) << r.message;
        const int32_t after = funds();
        ASSERT_TRUE(builder->undo());
        EXPECT_EQ(columnsOnLot(), 0u);
        EXPECT_EQ(funds(), after + r.cost);
        ASSERT_TRUE(builder->redo());
        EXPECT_EQ(columnsOnLot(), row.columns);
        EXPECT_EQ(funds(), after);
        // The last row's deck stays standing after its redo, since the deletion below the loop
        // works on it.
        if (&row != &rows[2]) {
            ASSERT_TRUE(builder->undo()) << "the next lot starts without columns";
        }
    }
    // Deleting takes the columns off and undo puts them back.
    ASSERT_TRUE(builder->deleteFoundation(2, 2, 4, 4).ok);
    EXPECT_EQ(columnsOnLot(), 0u);
    EXPECT_EQ(builder->undoStack.back().removed.size(), 4u);
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(columnsOnLot(), 4u);
}

TEST_F(FoundationTest, DeletingChecksWhatStandsOnTop) {
    ASSERT_TRUE(builder->buildFoundation(2, 2, 4, 2, Deck).ok);
    // Storey 2 is level 1, on top of the deck.
    vm::Object& chair = place(test::kPlatformChair, 3.5f, 2.5f, 2);
    const BuildEditResult blocked = builder->deleteFoundation(2, 2, 4, 2);
    EXPECT_EQ(blocked.errorCode, 12);
    EXPECT_EQ(blocked.message, "cannot delete the foundation: something stands on (3,2)");
    // Takes the chair out of the way, so that the wall added next is the one thing left on the
    // deck.
    chair.x = chair.y = -1;
    ASSERT_TRUE(house.addWall(1, 3, 2, 3, 3, 1, 0).ok);
    // The wall at x = 3 lies on the edge of tile 2, so it does not hold this tile.
    EXPECT_TRUE(builder->deleteFoundation(2, 2, 2, 2).ok) << "a wall on the border stays";
    // The same wall is inside 2 to 4 and blocks, even though tile 2 is bare by now.
    const BuildEditResult walled = builder->deleteFoundation(2, 2, 4, 2);
    EXPECT_EQ(walled.message, "cannot delete the foundation: a wall stands on it");

    const BuildEditResult none = builder->deleteFoundation(8, 8, 9, 9);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.message, "no foundation there");
    useLot(test::editLot(6, 6, 1, 0));
    // A lot without level 1 gives the same message as a bare rectangle, but as a failure; callers
    // have to look at ok to tell the two apart.
    const BuildEditResult noLevel = builder->deleteFoundation(1, 1, 2, 2);
    EXPECT_FALSE(noLevel.ok);
    EXPECT_EQ(noLevel.message, "no foundation there");
}

TEST_F(FoundationTest, WithoutAGridEveryQuarterCountsAsEmpty) {
    // Nine corners at 0.75 make the four tiles 2 to 3 by 2 to 3 count as foundation by their
    // height alone, with no markers stored.
    for (int32_t x = 2; x <= 4; ++x)
        for (int32_t y = 2; y <= 4; ++y) cornerOf(house, 1, x, y) = 0.75f;
    ASSERT_TRUE(builder->isFoundationTile(2, 2));
    ASSERT_TRUE(house.deckMarkers.empty());
    const BuildEditResult r = builder->buildFoundation(2, 2, 4, 3, Foundation);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.count, 2) << "the derived tiles are there";
    // Without markers there is no old kind to credit, so all 6 tiles pay the full 4, though just 2
    // of them get floors.
    EXPECT_EQ(r.cost, 6 * 4);
    EXPECT_EQ(house.deckMarker(0, 3, 3, 0), Foundation);
}

TEST_F(FoundationTest, UndoAndRedoGiveBackTheArchitectureAndTheFunds) {
    const LotArchitecture bare = builder->snapshot();
    ASSERT_TRUE(builder->buildFoundation(2, 2, 4, 4, Foundation).ok);
    const LotArchitecture laid = builder->snapshot();
    ASSERT_TRUE(builder->deleteFoundation(3, 3, 3, 3).ok);
    const LotArchitecture holed = builder->snapshot();
    // Nine tiles at 4 cost 36, and the one taken out of the middle pays back 3.
    EXPECT_EQ(funds(), 5000 - 36 + 3);
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(builder->snapshot(), laid);
    EXPECT_EQ(funds(), 5000 - 36);
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(builder->snapshot(), bare);
    EXPECT_EQ(funds(), 5000);
    // Two redos replay the laying and then the deletion, so the hole and its refund both return.
    ASSERT_TRUE(builder->redo());
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(builder->snapshot(), holed);
    EXPECT_EQ(funds(), 5000 - 33);
}

}  // namespace
}  // namespace qvt
