/*
 * Checks a lot's lookups of heights, floor quarters, water, turns and shown flags. Each test
 * starts from the same two-tile lot and fills in only the arrays it needs, so lookups on empty
 * arrays are covered too. Heights clamp coordinates to the grid; the other lookups answer outside
 * it with a default.
 */
#include "lot/house/lot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvt {
namespace {

// Two tiles by one on levels 0 and 1; corner (x, y) of level L stands at 10 L + 3 x + y.
Lot smallLot() {
    Lot lot;
    lot.width = 2;
    lot.height = 1;
    lot.firstLevel = 0;
    lot.levelCount = 2;
    // Stored by level, then x, with y fastest: 2 * 3 * 2 = 12 corners.
    for (int l = 0; l < 2; ++l)
        for (int x = 0; x <= 2; ++x)
            for (int y = 0; y <= 1; ++y) lot.elevations.push_back(static_cast<float>(10 * l + 3 * x + y));
    return lot;
}

TEST(Lot, ElevationOfMissingLevelsAndClampedCorners) {
    const Lot lot = smallLot();
    // A level without stored corners stands at 3 times its number, whatever the levels below it
    // hold.
    EXPECT_EQ(lot.elevation(2, 0, 0), 6.0f);
    EXPECT_EQ(lot.elevation(-1, 0, 0), -3.0f);
    EXPECT_EQ(lot.elevation(1, 2, 1), 17.0f);
    EXPECT_EQ(lot.elevation(0, -5, 1 + 7), lot.elevation(0, 0, 1));
    EXPECT_EQ(Lot{}.elevation(3, 0, 0), 9.0f);
}

TEST(Lot, HeightAtIsBilinearOverTheClampedGrid) {
    const Lot lot = smallLot();
    EXPECT_EQ(lot.heightAt(1, 1.0f, 1.0f), lot.elevation(1, 1, 1));
    // The mean of the corners 0, 3, 1 and 4.
    EXPECT_FLOAT_EQ(lot.heightAt(0, 0.5f, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(lot.heightAt(0, 2 + 3.5f, 0.25f), 6.25f);  // the high-x edge
    // Clamped to corner (0, 1). The clamp has to come before any conversion to int, which is
    // undefined for a float this large.
    EXPECT_FLOAT_EQ(lot.heightAt(0, -1e30f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(lot.heightAt(0, std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
    EXPECT_EQ(lot.heightAt(4, 0.3f, 0.6f), 12.0f);
}

TEST(Lot, TileQuartersOutsideTheLotAreZero) {
    Lot lot = smallLot();
    EXPECT_EQ(lot.tileQuarters(0, 0, 0)[0], 0);  // no floors
    for (uint16_t i = 0; i < 16; ++i) lot.floorQuarters.push_back(i);
    // Four quarters a tile, tiles after levels: (1 * 2 + 1) * 4 + 3 = 15.
    EXPECT_EQ(lot.tileQuarters(1, 1, 0)[3], 15);
    EXPECT_EQ(lot.tileQuarters(0, 1, 0)[1], 5);
    EXPECT_EQ(lot.tileQuarters(0, 2, 0)[0], 0);
    EXPECT_EQ(lot.tileQuarters(2, 0, 0)[2], 0);
    EXPECT_EQ(lot.tileQuarters(0, static_cast<uint32_t>(-1), 0)[1], 0);
}

TEST(Lot, WaterLevelNeedsTheWholeCornerGrid) {
    Lot lot = smallLot();
    const float none = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(lot.waterLevel(0, 0), none);
    // Five values for 3 * 2 corners: an incomplete grid counts as no water, even at corners that
    // have a value.
    lot.waterLevels = {0, 1, 2, 3, 4};
    EXPECT_EQ(lot.waterLevel(0, 0), none);
    lot.waterLevels.push_back(5);
    EXPECT_EQ(lot.waterLevel(2, 1), 5.0f);  // y × (width + 1) + x
    EXPECT_EQ(lot.waterLevel(0, 1), 3.0f);
    EXPECT_EQ(lot.waterLevel(3, 0), none);
    EXPECT_EQ(lot.waterLevel(0, -1), none);
}

TEST(Lot, FloorQuarterTurnsAndShownFlags) {
    Lot lot = smallLot();
    EXPECT_EQ(lot.floorQuarterTurn(0, 0, 0, 2), 1);
    EXPECT_TRUE(lot.floorQuarterShown(0, 0, 0, 2));
    // One value a tile, a nibble a quarter from the lowest up: 2, 0, 4, 8.
    lot.quarterRotations = {0x8402, 0, 0, 0};
    lot.quarterVisibility = std::vector<uint8_t>(16, 1);
    lot.quarterVisibility[2] = 0;
    EXPECT_EQ(lot.floorQuarterTurn(0, 0, 0, 0), 2);
    EXPECT_EQ(lot.floorQuarterTurn(0, 0, 0, 1), 1);  // a 0 nibble turns nothing
    EXPECT_EQ(lot.floorQuarterTurn(0, 0, 0, 3), 8);
    EXPECT_EQ(lot.floorQuarterTurn(0, 0, 0, 4), 1);
    EXPECT_FALSE(lot.floorQuarterShown(0, 0, 0, 2));
    EXPECT_TRUE(lot.floorQuarterShown(0, 5, 0, 2));
}

}  // namespace
}  // namespace qvt
