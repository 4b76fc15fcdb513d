// Deck and foundation markers (prices, classes, styles, the tile tests and the derived grid)
// and the water settling around moved or watered ground corners.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "modes/build/tools/water.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "tests/modes/build/tools/ground_helpers.h"

namespace qvt {
namespace {

using test::BuilderTest;
using test::cornerOf;
using test::waterOf;

TEST(Markers, PricesClassesAndStyles) {
    struct Row {
        int kind, price, cls;
        uint32_t wall;
        const char* skirt;
        const char* floor;
    };
    // A plain 4 gets the same answers as NoMarker, price 0 and class 0 with the foundation look,
    // so a number outside the named kinds still yields a style.
    const Row rows[] = {
        {NoMarker, 0, 0, 23, "foundationbrick", "floor_plywoodFoundation"},
        {Foundation, 4, 2, 23, "foundationbrick", "floor_plywoodFoundation"},
        {Deck, 3, 1, 16, "deckredwood", "deckDarkRedwood"},
        {ColumnDeck, 2, 1, 4, "deckSkirtMinimal", "deckDarkRedwood"},
        {Pool, 75, 3, 23, "foundationbrick", "floor_plywoodFoundation"},
        {4, 0, 0, 23, "foundationbrick", "floor_plywoodFoundation"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(markerPrice(row.kind), row.price) << row.kind;
        EXPECT_EQ(markerClass(row.kind), row.cls) << row.kind;
        const FoundationStyle style = foundationStyle(row.kind);
        EXPECT_EQ(style.wallKind, row.wall) << row.kind;
        EXPECT_EQ(style.skirtPattern, row.skirt) << row.kind;
        EXPECT_EQ(style.floorPattern, row.floor) << row.kind;
    }
}

class MarkerTest : public BuilderTest {
protected:
    // Lifts level 1 over the tile's corners to stand rise above the ground.
    void raise(int32_t x, int32_t y, float rise) {
        // Visits (x,y), (x+1,y), (x,y+1) and (x+1,y+1). The value is an absolute elevation, so it
        // equals the rise while the ground is at 0, and neighbouring tiles share these corners.
        for (int c = 0; c < 4; ++c) cornerOf(house, 1, x + (c & 1), y + (c >> 1)) = rise;
    }
};

TEST_F(MarkerTest, WithoutAGridTheElevationsTellFoundationTiles) {
    ASSERT_TRUE(house.deckMarkers.empty());
    raise(2, 2, 0.25f);
    raise(5, 5, 0.2f);
    raise(7, 7, 1.25f);
    EXPECT_TRUE(builder->isFoundationTile(2, 2));
    EXPECT_FALSE(builder->isFoundationTile(5, 5));
    EXPECT_TRUE(builder->isFoundationTile(7, 7));
    // Tile (3,3) shares corner (3,3) with the raised tile (2,2), so one low corner out of four
    // does not make a platform either.
    EXPECT_FALSE(builder->isFoundationTile(3, 3)) << "a full storey above is no platform";
    EXPECT_FALSE(builder->isFoundationTile(-1, 2));
    EXPECT_FALSE(builder->isFoundationTile(12, 2));
}

TEST_F(MarkerTest, WithAGridOnlyPlatformMarkersCount) {
    // Has to come before the first marker: the elevations are read when the grid is derived, and
    // the same raise at (9,9) further down comes too late to count.
    raise(2, 2, 0.5f);
    builder->setMarkers(0, 4, 4, 4, 4, Pool);  // derives the grid first: (2,2) is kept
    EXPECT_TRUE(builder->isFoundationTile(2, 2));
    EXPECT_FALSE(builder->isFoundationTile(4, 4)) << "a pool marker is no platform";
    house.setFoundationMarker(0, 6, 6, 3, Deck);
    EXPECT_TRUE(builder->isFoundationTile(6, 6)) << "one quarter is enough";
    // Replaces the derived Foundation by a ColumnDeck on quarter 0 alone, so the answer rests on
    // that single quarter.
    house.setFoundationMarker(0, 2, 2, 0, ColumnDeck);
    for (uint32_t q = 1; q < 4; ++q) house.setFoundationMarker(0, 2, 2, q, NoMarker);
    EXPECT_TRUE(builder->isFoundationTile(2, 2));
    raise(9, 9, 0.5f);
    EXPECT_FALSE(builder->isFoundationTile(9, 9)) << "with a grid the elevations do not count";
}

TEST_F(MarkerTest, NoPlatformWithoutLevelOne) {
    house = test::editLot(6, 6, 1, 0);
    builder = std::make_unique<LotBuilder>(vm, house, &catalog);
    // One marker level of 36 tiles with 4 quarters each. Being non-empty, the grid rules out the
    // elevation test, and the missing level 1 alone must give the answer.
    house.deckMarkers.assign(6 * 6 * 4, 0);
    EXPECT_FALSE(builder->isFoundationTile(1, 1));
}

TEST_F(MarkerTest, PoolTilesByTheRecordsBounds) {
    house.pools.push_back({1, 2.0f, 4.0f, 0, 3, 1, 0.25f, 1, 0});
    for (int32_t x : {2, 3, 4}) EXPECT_TRUE(builder->isPoolTile(x, 4)) << x;
    EXPECT_FALSE(builder->isPoolTile(5, 4));
    EXPECT_FALSE(builder->isPoolTile(3, 5));
    // Cut down to a whole number, 1.995 would be tile 1. A start that falls a hair short of 2 must
    // not take in the tile before it.
    house.pools[0].x = 1.995f;
    EXPECT_FALSE(builder->isPoolTile(1, 4));
    house.pools[0].level = 1;
    EXPECT_FALSE(builder->isPoolTile(3, 4)) << "only pools of the ground level";
}

TEST_F(MarkerTest, DerivedGridMarksPlatformsAndPools) {
    house = test::editLot(6, 5, 3, -1);
    builder = std::make_unique<LotBuilder>(vm, house, &catalog);
    for (int c = 0; c < 4; ++c) cornerOf(house, 1, 1 + (c & 1), 1 + (c >> 1)) = 0.75f;
    // The record names level 0, but its markers go to level -1. Starting at (3,2) and 2 by 2 in
    // size, it takes x = 3 and 4, y = 2 and 3.
    house.pools.push_back({1, 3.0f, 2.0f, 0, 2, 2, 0.25f, 1, 0});
    builder->ensureMarkers();
    ASSERT_EQ(house.deckMarkers.size(), 6u * 5 * 4 * 2);
    EXPECT_EQ(house.deckMarkerFirstLevel, -1);
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(house.deckMarker(0, 1, 1, q), Foundation);
        EXPECT_EQ(house.deckMarker(-1, 3, 2, q), Pool);
        EXPECT_EQ(house.deckMarker(-1, 4, 3, q), Pool);
        EXPECT_EQ(house.deckMarker(0, 0, 0, q), NoMarker);
    }
    EXPECT_EQ(house.deckMarker(-1, 5, 2, 0), NoMarker);
    const auto grid = house.deckMarkers;
    builder->ensureMarkers();
    EXPECT_EQ(house.deckMarkers, grid) << "an existing grid stays";
}

TEST_F(MarkerTest, CostsReplaceAtEightyPercent) {
    // An empty tile costs the kind's price; replacing refunds 80% of the old one a quarter.
    EXPECT_EQ(builder->markerCost(0, 0, 0, 0, 0, Foundation), 4);
    EXPECT_EQ(builder->markerCost(0, 0, 0, 2, 1, Deck), 18);
    EXPECT_EQ(builder->markerCost(-1, 0, 0, 1, 1, Pool), 300);
    builder->setMarkers(0, 0, 0, 1, 0, Deck);
    builder->setMarkers(0, 0, 1, 1, 1, Foundation);
    // Refunds are whole numbers: 80% of a deck's 3 is 2.4 and counts as 2, 80% of a foundation's 4
    // is 3.2 and counts as 3.
    EXPECT_EQ(builder->markerCost(0, 0, 0, 1, 0, Foundation), 2 * 2) << "deck to foundation: 4 - 2 a quarter";
    EXPECT_EQ(builder->markerCost(0, 0, 1, 1, 1, Deck), 0) << "foundation to deck: 3 - 3";
    EXPECT_EQ(builder->markerCost(0, 0, 1, 1, 1, ColumnDeck), -2) << "foundation to column deck: 2 - 3";
    // The replacement sum would give 4 - 3 = 1 a tile, so tiles that already have the kind must be
    // left out of it.
    EXPECT_EQ(builder->markerCost(0, 0, 1, 1, 1, Foundation), 0);
    EXPECT_EQ(builder->markerCost(0, 0, 0, 1, 1, NoMarker), -2 * 2 - 3 * 2);
}

TEST_F(MarkerTest, MarkersOffTheLotAreIgnored) {
    // The far corner must be clipped to the lot before tiles are visited, or the loop would run
    // through billions of them.
    builder->setMarkers(0, 10, 10, INT32_MAX, INT32_MAX, Deck);
    for (int32_t x : {10, 11})
        for (int32_t y : {10, 11}) EXPECT_EQ(house.deckMarker(0, x, y, 2), Deck);
    EXPECT_EQ(house.deckMarker(0, 9, 10, 2), NoMarker);
    // The drag lies wholly left of the lot. Clamping both ends to 0 would shrink it onto column 0
    // and mark (0,1), so it must come out empty instead.
    builder->setMarkers(0, -5, 1, INT32_MIN, 1, Foundation);
    EXPECT_EQ(house.deckMarker(0, 0, 1, 0), NoMarker);
    builder->setMarkers(5, 1, 1, 1, 1, Foundation);  // not a marker level
    EXPECT_EQ(house.deckMarker(0, 1, 1, 0), NoMarker);
}

TEST_F(MarkerTest, PlatformHeightContinuesAnExistingOne) {
    for (int c = 0; c < 4; ++c) cornerOf(house, 0, 2 + (c & 1), 2 + (c >> 1)) = 0.5f;
    EXPECT_FLOAT_EQ(builder->foundationHeight(2, 2, false), 1.25f);
    EXPECT_FLOAT_EQ(builder->foundationHeight(2, 2, true), 0.5f);
    raise(4, 4, 0.9f);
    // Corner (5,5) belongs to the tile raised at (4,4), whose other corners stay at 0.9. The
    // answer is this corner's own height, whatever the last argument says.
    cornerOf(house, 1, 5, 5) = 1.0f;
    EXPECT_FLOAT_EQ(builder->foundationHeight(5, 5, false), 1.0f) << "corner of a platform tile";
    EXPECT_FLOAT_EQ(builder->foundationHeight(5, 5, true), 1.0f);
    EXPECT_FLOAT_EQ(builder->foundationHeight(-3, 99, false), 0.75f) << "clamped to the corner grid";
}

// --- Water ----------------------------------------------------------------------------------

class WaterTest : public ::testing::Test {
protected:
    Lot lot = test::editLot(10, 10, 2, 0);
    float ground(int32_t x, int32_t y) const { return lot.elevation(0, x, y); }
    float water(int32_t x, int32_t y) { return waterOf(lot, x, y); }
};

TEST_F(WaterTest, AWaterStrokeOnFlatGround) {
    const std::vector<std::pair<int32_t, int32_t>> touched = {{4, 4}, {5, 4}, {4, 5}, {5, 5}};
    // The dip is much smaller than the 0.25 between rim and water. The lowest rim is at 0, so the
    // level becomes -0.25, below the ground of the wet corners themselves.
    for (const auto& [x, y] : touched) cornerOf(lot, 0, x, y) = -0.00625f;
    ASSERT_TRUE(lot.waterLevels.empty());
    settleWater(lot, touched, false, false);
    ASSERT_EQ(lot.waterLevels.size(), 11u * 11u);
    for (const auto& [x, y] : touched) EXPECT_FLOAT_EQ(water(x, y), -0.25f) << x << "," << y;
    // A shore corner touches a wet one, diagonally too as (3,3) does, and lies 0.1 under its
    // level: -0.25 - 0.1 = -0.35.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 3}, {6, 4}, {5, 6}, {6, 6}, {3, 5}})
        EXPECT_FLOAT_EQ(water(x, y), -0.35f) << "shore " << x << "," << y;
    EXPECT_FLOAT_EQ(water(2, 2), -1.0f) << "beyond the shore the ground is dry";
    EXPECT_FLOAT_EQ(water(9, 9), -1.0f);
    EXPECT_LT(lot.waterCornerCount(0, 4, 4), 1) << "wet, but no water shows";
}

TEST_F(WaterTest, AWetHollowFillsToUnderItsLowestRim) {
    // A 3 by 3 hollow at -1.0, standing in water, whose rim dips to -0.5 at one corner.
    const auto dig = [&](float member) {
        for (int32_t x = 3; x <= 5; ++x)
            for (int32_t y = 3; y <= 5; ++y) cornerOf(lot, 0, x, y) = -1.0f;
        cornerOf(lot, 0, 5, 5) = member;
        cornerOf(lot, 0, 6, 6) = -0.5f;
        test::dryWater(lot);
        for (int32_t x = 3; x <= 5; ++x)
            for (int32_t y = 3; y <= 5; ++y) waterOf(lot, x, y) = ground(x, y);
    };
    dig(-0.6f);
    // Touching (4,4) settles all nine, as the water is followed from wet corner to wet corner.
    // Corner (6,6) meets the hollow only diagonally, yet sets the level: -0.5 - 0.25 = -0.75.
    settleWater(lot, {{4, 4}}, false, false);
    EXPECT_FLOAT_EQ(water(4, 4), -0.75f);
    EXPECT_FLOAT_EQ(water(3, 5), -0.75f);
    EXPECT_FLOAT_EQ(water(5, 5), -0.75f) << "-0.6 lies 0.15 over the level: wet";
    EXPECT_FLOAT_EQ(water(2, 2), -0.85f) << "a shore corner";
    EXPECT_FLOAT_EQ(water(6, 6), -0.85f) << "the low rim corner is shore too";
    EXPECT_FLOAT_EQ(water(8, 8), -1.0f);

    // A member higher than the level's margin ends dry, as a shore of the water beside it.
    dig(-0.45f);
    // -0.45 lies 0.3 over the level, past the 0.25 margin. The level is worked out with (5,5)
    // still a member; counted as rim instead, it would give -0.45 - 0.25 = -0.7.
    settleWater(lot, {{4, 4}}, false, false);
    EXPECT_FLOAT_EQ(water(4, 4), -0.75f);
    EXPECT_FLOAT_EQ(water(5, 5), -0.85f);
}

TEST_F(WaterTest, AStrokeOnDryGroundWetsOnlyItsCorners) {
    for (int32_t x = 3; x <= 5; ++x)
        for (int32_t y = 3; y <= 5; ++y) cornerOf(lot, 0, x, y) = -1.0f;
    test::dryWater(lot);
    // The eight dry corners round (4,4) form its rim at -1.0, so the level is -1.25. They then
    // become shore, 0.1 lower.
    settleWater(lot, {{4, 4}}, false, false);
    EXPECT_FLOAT_EQ(water(4, 4), -1.25f) << "its rim is the dry hollow around it";
    EXPECT_FLOAT_EQ(water(3, 3), -1.35f);
    EXPECT_FLOAT_EQ(water(2, 2), -1.0f);
}

TEST_F(WaterTest, ARaisedCornerFollowsItsWater) {
    for (int32_t x = 2; x <= 6; ++x)
        for (int32_t y = 2; y <= 6; ++y) cornerOf(lot, 0, x, y) = -2.0f;
    test::dryWater(lot);
    for (int32_t x = 2; x <= 6; ++x)
        for (int32_t y = 2; y <= 6; ++y) waterOf(lot, x, y) = -2.0f;
    settleWater(lot, {{4, 4}}, false, false);
    ASSERT_FLOAT_EQ(water(4, 4), -0.25f);
    ASSERT_FLOAT_EQ(water(2, 6), -0.25f);

    // Still within 0.25 of its old water level: it stays in the pond.
    cornerOf(lot, 0, 4, 4) = -0.1f;
    settleWater(lot, {{4, 4}}, true, true);
    EXPECT_FLOAT_EQ(water(4, 4), -0.25f);

    // Raised above that: dry, a shore of the pond around it.
    cornerOf(lot, 0, 4, 4) = 0.5f;
    // At 0.75 over the water, (4,4) turns into an island. It joins the rim, but the outer corners
    // at 0 are lower and still set the level.
    settleWater(lot, {{4, 4}}, true, true);
    EXPECT_FLOAT_EQ(water(4, 4), -0.35f);
    EXPECT_FLOAT_EQ(water(3, 3), -0.25f) << "the pond keeps its level: the rim is still at 0";

    // A corner that was dry never counts as wet, and lies 1.0 under its ground alone.
    cornerOf(lot, 0, 9, 9) = -5.0f;
    // The dry level here was -1.0, now 4 above the sunk ground. By height alone the corner would
    // look flooded, so its state before the move decides: -5.0 - 1.0 = -6.0.
    settleWater(lot, {{9, 9}}, true, false);
    EXPECT_FLOAT_EQ(water(9, 9), -6.0f);
}

TEST_F(WaterTest, FollowingNeedsWaterLevels) {
    cornerOf(lot, 0, 4, 4) = -3.0f;
    settleWater(lot, {{4, 4}}, true, true);
    EXPECT_TRUE(lot.waterLevels.empty());
}

TEST_F(WaterTest, WaterAtTheEdgeTakesItsRimFromInside) {
    for (int32_t y = 0; y <= 10; ++y) cornerOf(lot, 0, 0, y) = -1.0f;
    cornerOf(lot, 0, 1, 5) = -0.5f;
    test::dryWater(lot);
    for (int32_t y = 0; y <= 10; ++y) waterOf(lot, 0, y) = -1.0f;
    // Places beyond the edge give no rim, so the level comes from the inner side, where (1,5) is
    // lowest: -0.5 - 0.25 = -0.75. Corner (0,0) alone reaches the whole strip.
    settleWater(lot, {{0, 0}, {11, 0}, {-1, 3}}, false, false);  // corners off the grid are skipped
    for (int32_t y = 0; y <= 10; ++y) EXPECT_FLOAT_EQ(water(0, y), -0.75f) << y;
    EXPECT_FLOAT_EQ(water(1, 5), -0.85f);
    EXPECT_FLOAT_EQ(water(1, 0), -0.85f);
}

TEST_F(WaterTest, WaterEverywhereKeepsItsLevels) {
    lot.waterLevels.assign(11u * 11u, 2.0f);
    // The wet area takes in all 121 corners and leaves no rim to take a lowest height from, so the
    // levels must stay untouched.
    settleWater(lot, {{3, 3}}, false, false);
    for (float w : lot.waterLevels) EXPECT_FLOAT_EQ(w, 2.0f) << "no rim: nothing to settle to";
}

}  // namespace
}  // namespace qvt
