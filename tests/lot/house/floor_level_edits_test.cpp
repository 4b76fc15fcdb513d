/*
 * Checks the edits of a lot's floor quarters and of its stack of levels. Grids are made on demand:
 * an empty one stands for the default, and the first edit that needs it makes it for every level
 * it covers. Values lie level by level from the lowest, then by tile and quarter, so a new bottom
 * level moves all stored values up while a new top level appends. Elevations, existing grids and
 * the headers of the wall graphs have to change together, or they would disagree on which level a
 * value belongs to.
 */
#include <gtest/gtest.h>

#include "lot/house/lot.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

using test::editLot;
using test::quarterOf;

TEST(FloorEdits, PaintingMakesTheFloorAndShownGridsAndLeavesRooms) {
    Lot lot = editLot(2, 3, 2);
    lot.rooms.assign(lot.rooms.size(), 4);
    ASSERT_TRUE(lot.setFloorQuarter(0, 0, 0, 2, 5));
    // 2 * 3 tiles * 4 quarters * 2 levels = 48. Quarter 2 of the first tile on the lowest level is
    // index 2.
    ASSERT_EQ(lot.floorQuarters.size(), 48u);
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(lot.floorQuarters[i], i == 2 ? 5 : 0) << i;
    EXPECT_EQ(lot.quarterVisibility, std::vector<uint8_t>(48, 1));
    EXPECT_EQ(lot.rooms, std::vector<uint16_t>(48, 4));
}

TEST(FloorEdits, ClearingAQuarterAboveOrBelowGroundTakesItOutOfItsRooms) {
    Lot lot = editLot(2, 2, 3, -1);
    lot.rooms.assign(lot.rooms.size(), 4);
    lot.roomGrids[10] = lot.rooms;
    // The levels run from -1 to 1. On the ground, level 0, a quarter without a floor still belongs
    // to its room; on the others clearing it sets the room to 0, in `rooms` and in the room grid
    // 10 alike.
    for (const int32_t level : {-1, 0, 1}) ASSERT_TRUE(lot.setFloorQuarter(level, 1, 0, 3, 0));
    EXPECT_EQ(quarterOf(lot, lot.rooms, -1, 1, 0, 3), 0);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 0, 3), 4);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 1, 1, 0, 3), 0);
    EXPECT_EQ(quarterOf(lot, lot.roomGrids[10], 1, 1, 0, 3), 0);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 1, 1, 0, 2), 4);
}

TEST(FloorEdits, EverySetterRefusesOffTheLotAndChangesNothing) {
    Lot lot = editLot(2, 2, 1);
    const Lot before = lot;
    struct Case {
        int32_t level, x, y;
        int quarter;
    } cases[] = {{0, 0, 0, 4}, {0, 0, 0, -1}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FALSE(lot.setFloorQuarter(c.level, c.x, c.y, c.quarter, 5));
        EXPECT_FALSE(lot.setFloorQuarterTurn(c.level, c.x, c.y, c.quarter, 4));
        EXPECT_FALSE(lot.setTileQuarterValue(c.level, c.x, c.y, c.quarter, 0));
        // Reading off the lot does not fail: it gives the defaults, no turn (1) and shown.
        EXPECT_EQ(lot.floorQuarterTurn(c.level, c.x, c.y, c.quarter), 1);
        EXPECT_TRUE(lot.floorQuarterShown(c.level, c.x, c.y, c.quarter));
    }
    EXPECT_TRUE(lot == before);
}

TEST(FloorEdits, TurnsAreMadeOnlyWhenOtherThanNoTurn) {
    Lot lot = editLot(2, 2);
    EXPECT_TRUE(lot.setFloorQuarterTurn(0, 1, 1, 2, 0x0301));  // the low byte is 1: no grid
    EXPECT_TRUE(lot.quarterRotations.empty());
    EXPECT_TRUE(lot.setFloorQuarterTurn(0, 1, 1, 2, 4));
    // One word holds a tile, with four bits for each quarter and quarter 0 in the lowest. Setting
    // quarter 2 of the last tile to 4 turns 0x1111 into 0x1411, and the new grid starts with 1
    // everywhere.
    EXPECT_EQ(lot.quarterRotations, (std::vector<uint16_t>{0x1111, 0x1111, 0x1111, 0x1411}));
    EXPECT_EQ(lot.floorQuarterTurn(0, 1, 1, 2), 4);
    EXPECT_TRUE(lot.setFloorQuarterTurn(0, 1, 1, 0, 0xF0));  // only the low four bits are stored
    EXPECT_EQ(lot.quarterRotations[3], 0x1410);
    EXPECT_EQ(lot.floorQuarterTurn(0, 1, 1, 0), 1);  // a 0 code reads as no turn
}

TEST(FloorEdits, ShownFlagsCutQuartersOut) {
    Lot lot = editLot(2, 2, 2);
    ASSERT_TRUE(lot.setTileQuarterValue(1, 0, 1, 3, 0));
    ASSERT_EQ(lot.quarterVisibility.size(), 32u);
    EXPECT_FALSE(lot.floorQuarterShown(1, 0, 1, 3));
    EXPECT_TRUE(lot.floorQuarterShown(1, 0, 1, 2));
    EXPECT_TRUE(lot.floorQuarterShown(0, 0, 1, 3));
    // Hiding a quarter makes only the grid of shown flags; the floors stay unmade.
    EXPECT_TRUE(lot.floorQuarters.empty());
}

TEST(LevelEdits, ATopLevelCopiesTheTopLevelAStoreyHigher) {
    Lot lot = editLot(1, 1, 1);
    lot.lockedTiles = {7};
    lot.floorQuarters = {1, 2, 3, 4};
    lot.quarterRotations = {0x2222};
    lot.roomGrids[11] = {5, 5, 5, 5};
    ASSERT_TRUE(lot.addWall(0, 0, 0, 1, 0, 1, 0).ok);
    lot.addTopLevel();
    lot.addTopLevel();
    EXPECT_EQ(lot.levelCount, 3);
    // One tile has four corners, so each level holds four heights, each 3 above the level below
    // it. Locked tiles are copied up too, while floors start at 0 and turns at 0x1111.
    EXPECT_EQ(lot.elevations, (std::vector<float>{0, 0, 0, 0, 3, 3, 3, 3, 6, 6, 6, 6}));
    EXPECT_EQ(lot.lockedTiles, (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_EQ(lot.floorQuarters, (std::vector<uint16_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lot.quarterRotations, (std::vector<uint16_t>{0x2222, 0x1111, 0x1111}));
    EXPECT_EQ(lot.roomGrids[11].size(), 12u);
    EXPECT_TRUE(lot.quarterVisibility.empty());  // empty grids stay empty
    for (const WallGraph& g : lot.wallGraphs) EXPECT_EQ(g.header[WallGraph::kLevelCount], 3);
}

TEST(LevelEdits, ALevelOnAVastLotWithoutGridsAllocatesNothing) {
    // A package may claim any size; with no grids read, a new level has nothing to fill.
    Lot lot;
    lot.width = lot.height = 0xFFFFFF;
    lot.levelCount = 1;
    lot.addTopLevel();
    EXPECT_EQ(lot.levelCount, 2);
    EXPECT_TRUE(lot.floorQuarters.empty() && lot.rooms.empty() && lot.quarterRotations.empty());
}

TEST(FloorEdits, ALotWithoutItsCornersGetsNoNewGrids) {
    // A package without levels may claim any size: after a new level, every edit that would
    // make a grid for it refuses, the ones that need none still work.
    Lot vast;
    vast.width = vast.height = 0x7FFFFF;
    vast.addTopLevel();
    vast.addTopLevel();
    EXPECT_FALSE(vast.setFloorQuarter(0, 5, 5, 0, 3));
    EXPECT_FALSE(vast.setFloorQuarterTurn(0, 5, 5, 0, 2));
    // A turn of 1 is already the default and needs no grid, so this succeeds where a turn of 2 is
    // refused.
    EXPECT_TRUE(vast.setFloorQuarterTurn(0, 5, 5, 0, 1));
    EXPECT_FALSE(vast.setTileQuarterValue(0, 5, 5, 0, 0));
    // The result has three meanings: -2 is a refusal, -1 says that the place held no marker, and
    // any other value is the marker that was replaced.
    EXPECT_EQ(vast.setFoundationMarker(0, 5, 5, 0, 7), -2);
    EXPECT_TRUE(vast.floorQuarters.empty() && vast.quarterVisibility.empty() && vast.quarterRotations.empty() &&
                vast.deckMarkers.empty());

    Lot held = editLot(2, 2, 2);
    EXPECT_TRUE(held.setFloorQuarter(1, 1, 1, 0, 3));
    EXPECT_EQ(held.setFoundationMarker(0, 1, 1, 0, 7), -1);
    EXPECT_TRUE(held.setFloorQuarterTurn(1, 1, 1, 0, 2));
}

TEST(LevelEdits, ABottomLevelGoesUnderAGroundFirstLevelOnly) {
    Lot lot = editLot(1, 2, 1);
    lot.elevations = {1, 2, 3, 4, 5, 6};
    lot.lockedTiles = {1, 2};
    lot.quarterVisibility.assign(8, 0);
    ASSERT_TRUE(lot.addWall(0, 0, 0, 1, 0, 1, 0).ok);
    ASSERT_TRUE(lot.addBottomLevel());
    EXPECT_EQ(lot.firstLevel, -1);
    EXPECT_EQ(lot.levelCount, 2);
    // A lot of 1 by 2 tiles has 2 * 3 = 6 corners. The new level gets the old lowest heights less
    // 3, and the old ones follow unchanged.
    EXPECT_EQ(lot.elevations, (std::vector<float>{-2, -1, 0, 1, 2, 3, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lot.lockedTiles, (std::vector<uint8_t>{1, 2, 1, 2}));
    // The new quarters are shown (1), and the stored zeros move up behind them.
    EXPECT_EQ(lot.quarterVisibility, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lot.rooms.size(), 16u);
    for (const WallGraph& g : lot.wallGraphs) {
        EXPECT_EQ(g.header[WallGraph::kFirstLevel], -1);
        EXPECT_EQ(g.header[WallGraph::kLevelCount], 2);
    }
    const Lot twice = lot;
    // The first level is now -1, so a second one below is refused. The same goes for a lot that
    // starts above the ground and for one without elevations to copy from.
    EXPECT_FALSE(lot.addBottomLevel());
    EXPECT_TRUE(lot == twice);
    Lot upper = editLot(1, 1, 1, 1);
    EXPECT_FALSE(upper.addBottomLevel());
    Lot bare = editLot(1, 1, 1);
    bare.elevations.clear();
    EXPECT_FALSE(bare.addBottomLevel());
}

TEST(LevelEdits, AMarkerStaysOnItsLevelAcrossANewBottomLevel) {
    Lot lot = editLot(2, 2, 2);
    EXPECT_EQ(lot.setFoundationMarker(0, 1, 0, 2, 4), -1);  // the grid is made
    // Markers exist for every level but the top one: 2 * 2 tiles * 4 quarters * 1 level = 16. Each
    // added level, below or above, brings 16 more.
    ASSERT_EQ(lot.deckMarkers.size(), 16u);
    EXPECT_EQ(lot.deckMarkerFirstLevel, 0);
    ASSERT_TRUE(lot.addBottomLevel());
    EXPECT_EQ(lot.deckMarkerFirstLevel, -1);
    EXPECT_EQ(lot.deckMarkers.size(), 32u);
    // The marker 4 set before the new bottom level is found again at the same level and place, so
    // the grid was moved along with its first level.
    EXPECT_EQ(lot.setFoundationMarker(0, 1, 0, 2, 9), 4);
    EXPECT_EQ(lot.setFoundationMarker(-1, 1, 0, 2, 9), -1);
    lot.addTopLevel();
    EXPECT_EQ(lot.deckMarkers.size(), 48u);
    EXPECT_EQ(lot.setFoundationMarker(0, 1, 0, 2, 1), 9);
}

TEST(LevelEdits, MarkersOnlyBelowTheTopLevel) {
    Lot lot = editLot(2, 2, 2);
    struct Case {
        int32_t level, x, y;
        uint32_t word;
    } cases[] = {{1, 0, 0, 0}, {0, 0, 0, 4}, {0, 2, 0, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(lot.setFoundationMarker(c.level, c.x, c.y, c.word, 1), -2);
    EXPECT_TRUE(lot.deckMarkers.empty());
    // A stored grid of another first level and fewer levels is re-based first.
    Lot read = editLot(1, 1, 3, -1);
    read.deckMarkers = {10, 11, 12, 13};
    read.deckMarkerFirstLevel = 0;
    EXPECT_EQ(read.setFoundationMarker(0, 0, 0, 1, 5), 11);
    // The lot's levels run from -1 to 1, so the grid needs levels -1 and 0, eight words. The four
    // stored ones belong to level 0 and move to index 4 to 7, the new level is filled with the
    // empty value, and word 1 of level 0 is index 5, where 11 gives way to 5.
    EXPECT_EQ(read.deckMarkers, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 10, 5, 12, 13}));
    EXPECT_EQ(read.deckMarkerFirstLevel, -1);
}

}  // namespace
}  // namespace qvt
