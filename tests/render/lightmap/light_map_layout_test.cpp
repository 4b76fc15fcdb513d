/*
 * Builds layouts from generated lots and checks the atlas the light maps go into, the charts of
 * faces, the light sets and the lookups by position. Resetting from a lot sizes the atlas for the
 * floor levels; charts added afterwards make it grow downwards. The lookups take a level and a
 * position and have to cope with values off the lot, by clamping or by answering -1. The scale is
 * 8 texels to a tile.
 */
#include "render/lightmap/light_map_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lot/house/lot.h"
#include "tests/support/generated_lot.h"

namespace qvt {
namespace {

LotLightMapLayout layoutOf(const Lot& lot) {
    LotLightMapLayout layout;
    layout.reset(lot);
    return layout;
}

LightMapChart face(float width, float bottom, float top) {
    LightMapChart c;
    c.width = width;
    c.bottom = bottom;
    c.top = top;
    return c;
}

TEST(LotLightMapLayout, TheAtlasIsAtLeast256WideAndTheLevelsTall) {
    const LotLightMapLayout small = layoutOf(test::plainLot(20, 5, 2));
    // 20 × 8 = 160 is raised to the minimum; the 40 × 8 = 320 of the wider lot is kept.
    EXPECT_EQ(small.atlasWidth, 256u);
    EXPECT_EQ(small.atlasHeight, 2u * 5 * 8);
    EXPECT_EQ(small.shelfY, small.atlasHeight);
    EXPECT_EQ(layoutOf(test::plainLot(40, 5, 1)).atlasWidth, 320u);
    // Without a lot there is already one light set, unnamed and with a white tint, at index 0.
    const LotLightMapLayout empty;
    EXPECT_EQ(empty.lightSetNames, std::vector<std::string>{""});
    EXPECT_EQ(empty.lightSetTints, (std::vector<simd_float3>{{1, 1, 1}}));
}

TEST(LotLightMapLayout, ChartsSitOnShelvesBelowTheLevels) {
    LotLightMapLayout layout = layoutOf(test::plainLot(4, 4, 1));  // 256 wide, 32 tall
    EXPECT_EQ(layout.addChart(face(1.0f, 0, 3)), 0u);
    // 8 texels a unit plus a border texel on either side: 1 × 8 + 2 = 10 wide and 3 × 8 + 2 = 26
    // tall.
    EXPECT_EQ(layout.charts[0].texelWidth, 10u);
    EXPECT_EQ(layout.charts[0].texelHeight, 26u);
    EXPECT_EQ(layout.charts[0].atlasX, 0u);
    EXPECT_EQ(layout.charts[0].atlasY, 32u);
    EXPECT_EQ(layout.atlasHeight, 32u + 26);
    layout.addChart(face(2.0f, 1, 2));
    // At 18 × 10 texels it fits beside the first chart, and the shelf stays 26 tall.
    EXPECT_EQ(layout.charts[1].atlasX, 10u);
    EXPECT_EQ(layout.charts[1].atlasY, 32u);
    layout.addChart(face(100.0f, 0, 1));  // wider than the atlas: cut, on a shelf of its own
    // 100 × 8 + 2 = 802 texels were asked for. The new shelf starts below the tallest chart of the
    // one before.
    EXPECT_EQ(layout.charts[2].texelWidth, 256u);
    EXPECT_EQ(layout.charts[2].atlasX, 0u);
    EXPECT_EQ(layout.charts[2].atlasY, 32u + 26);
    EXPECT_EQ(layout.atlasHeight, 32u + 26 + 10);
    // Sizes a file can give: not finite counts 0, and no side is taller than the atlas is wide.
    layout.addChart(face(NAN, 0, std::numeric_limits<float>::infinity()));
    // A size of 0 leaves just the two border texels.
    EXPECT_EQ(layout.charts[3].texelWidth, 2u);
    EXPECT_EQ(layout.charts[3].texelHeight, 2u);
    layout.addChart(face(1, -1e30f, 1e30f));
    EXPECT_EQ(layout.charts[4].texelHeight, 256u);
    // Texels of a face: the rectangle inside its border.
    const simd_float2 t = layout.chartTexel(0, 0.5f, 2.0f);
    // Across, 0.5 × 8 = 4 texels follow the border. Down is measured from the face's top, so
    // height 2 of 3 lies 8 texels below it.
    EXPECT_FLOAT_EQ(t.x, 0 + 1 + 4);
    EXPECT_FLOAT_EQ(t.y, (3 - 2) * 8 + 32 + 1);
}

TEST(LotLightMapLayout, LightSetsByName) {
    LotLightMapLayout layout;
    EXPECT_EQ(layout.lightSetFor(""), 0);
    EXPECT_EQ(layout.lightSetNames.size(), 1u);
    // A new name gets the next index and a known one keeps its own. The tints grow along with the
    // names, so an index fits both lists.
    EXPECT_EQ(layout.lightSetFor("oak"), 1);
    EXPECT_EQ(layout.lightSetFor("tile"), 2);
    EXPECT_EQ(layout.lightSetFor("oak"), 1);
    EXPECT_EQ(layout.lightSetTints.size(), 3u);
    EXPECT_EQ(layout.lightSetTints[2], (simd_float3{1, 1, 1}));
}

TEST(LotLightMapLayout, QuartersRoomsTexelsAndElevations) {
    Lot lot = test::plainLot(3, 2, 2);
    test::setRoom(lot, 1, 1, 0, 2, 1, 6);
    // A row has one corner more than tiles, hence 3 + 1 = 4; each corner holds three elevations
    // here.
    lot.elevations[(1 * 4 + 1) * 3 + 1] = 4.0f;  // level 1, corner (1, 1)
    const LotLightMapLayout layout = layoutOf(lot);
    int quarter = -1;
    // The quarter comes back through the last argument. A level or position off the lot returns
    // -1, and x = 3, the width, is already off.
    EXPECT_EQ(layout.quarterAt(0, 1.5f, 0.5f, quarter), 2);
    EXPECT_EQ(quarter, 3) << "the centre";
    layout.quarterAt(0, 1.0f, 0.5f, quarter);
    EXPECT_EQ(quarter, 0) << "the low-x edge half-way up";
    EXPECT_EQ(layout.quarterAt(2, 0.5f, 0.5f, quarter), -1);
    EXPECT_EQ(layout.quarterAt(0, 3.0f, 0.5f, quarter), -1);
    EXPECT_EQ(layout.roomAt(1, 1.5f, 0.5f), 6);
    EXPECT_EQ(layout.roomAt(0, 1.5f, 0.5f), 0);
    EXPECT_TRUE(layout.isOutsideRoom(1, 0));
    EXPECT_FALSE(layout.isOutsideRoom(1, 6)) << "floored";

    const simd_float2 texel = layout.texel(1, 1.5f, 0.25f);
    EXPECT_FLOAT_EQ(texel.x, 12);
    EXPECT_FLOAT_EQ(texel.y, 1 * 2 * 8 + 2);
    EXPECT_FLOAT_EQ(layout.texel(7, 0, 0).y, 16) << "levels clamped";
    EXPECT_FLOAT_EQ(layout.texel(-7, 0, 0).y, 0);

    EXPECT_FLOAT_EQ(layout.elevationAt(1, 1, 1), 4.0f);
    // The mean of the tile's corners at 3, 3, 3 and 4.
    EXPECT_FLOAT_EQ(layout.elevationAt(1, 0.5f, 0.5f), 3.25f);
    // Extended at 3 a level: 5 × 3 = 15.
    EXPECT_FLOAT_EQ(layout.elevationAt(5, 0.5f, 0.5f), 15.0f) << "a level the layout lacks";
    EXPECT_FLOAT_EQ(layout.elevationAt(0, -40, 1e30f), 0.0f);
    EXPECT_FLOAT_EQ(layout.elevationAt(1, NAN, 1), 3.0f);
}

TEST(LotLightMapLayout, ResetTakesWallLinesAndTheRoomsThatAreOutside) {
    Lot lot = test::plainLot(2, 1, 1);
    test::setRoom(lot, 0, 0, 0, 1, 1, 3);
    test::setRoom(lot, 0, 1, 0, 2, 1, 4);
    test::clearFloor(lot, 0, 1, 0);  // room 4 has no floor
    lot.floorQuarters[0] = 0;        // a quarter of room 3's four
    // The ends are rounded to tile corners, (0.4, 0) to (0, 0) and (0.6, 1.2) to (1, 1). The next
    // two walls, with 16 and 300 as their last argument, leave no line.
    test::addWall(lot, 0, 0.4f, 0, 0.6f, 1.2f, 1);
    test::addWall(lot, 0, 0, 0, 1, 0, 16);
    test::addWall(lot, 0, 0, 0, 1, 0, 300);
    LotLightMapLayout layout = layoutOf(lot);
    // Room 3 keeps three quarters of its floor and counts as inside; room 4 has none left.
    EXPECT_EQ(layout.outsideRooms, (std::vector<uint16_t>{4}));
    EXPECT_EQ(layout.outsideRoomsAlt, layout.outsideRooms);
    EXPECT_TRUE(layout.isOutsideRoom(0, 4));
    EXPECT_EQ(layout.wallLines, (std::vector<LightMapWallLine>{{0, 0, 0, 1, 1}}));
    EXPECT_EQ(layout.lightSetQuarters, std::vector<uint16_t>(8, 0));

    // The alternative room grid: rooms are outside when more than half of their quarters
    // are room 0 there; the first list stays empty.
    lot.roomGrids[11] = std::vector<uint16_t>(lot.rooms.size(), 0);
    // Tile 0 becomes room 8 and tile 1 stays 0, so room 4 lies wholly in room 0 there and room 3
    // not at all.
    for (int q = 0; q < 4; ++q) lot.roomGrids[11][size_t(q)] = 8;
    layout = layoutOf(lot);
    EXPECT_TRUE(layout.outsideRooms.empty());
    EXPECT_EQ(layout.outsideRoomsAlt, (std::vector<uint16_t>{4}));
    // Room lookups read the alternative grid once there is one.
    EXPECT_EQ(layout.roomAt(0, 0.5f, 0.5f), 8);
}

}  // namespace
}  // namespace qvt
