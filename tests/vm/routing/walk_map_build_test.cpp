// Building the walk map from a house: floor costs, terrain, pools, foundations, rooms,
// walls, the lot interior and the runs of modular stairs; the walk map's portal lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lot/house/lot.h"
#include "res/byte_reader.h"
#include "tests/support/generated_lot.h"
#include "vm/routing/walk_map_build.h"

namespace qvt::vm {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

float sideCost(const WalkMap& map, TilePos tile, int side) {
    // The point nearest to the side asked for.
    const float px[4] = {0.05f, 0.5f, 0.95f, 0.5f}, py[4] = {0.5f, 0.95f, 0.5f, 0.05f};
    return map.sideCostNear(tile, float(tile.x) + px[side], float(tile.y) + py[side]);
}

void setCorner(Lot& lot, int32_t level, uint32_t x, uint32_t y, float height) {
    lot.elevations[(size_t(level - lot.firstLevel) * (lot.width + 1) + x) * (lot.height + 1) + y] = height;
}

TEST(WalkMapBuild, FloorPatternsCostByTheirCatalogName) {
    Lot lot = test::plainLot(1, 1, 1);
    lot.floorPatternNames = {{1, "Wood"},      {2, "00Ff"}, {3, "000"},   {4, "road_00ff"},
                             {5, "\"Carpet\""}, {6, "bad"}, {7, "F"},     {8, "missing"}};
    const FloorRoutingCosts costs{{"wood", 20.0f}, {"ff", 0.1f}, {"0", 3.0f}, {"carpet", 4.0f},
                                  {"bad", kNan},   {"f", 7.0f},  {"road_ff", 5.0f}};
    struct Case {
        uint16_t id;
        float cost;
    };
    for (const Case c : {Case{0, 2.0f}, Case{9, 2.0f}, Case{1, 10.0f}, Case{2, 0.5f}, Case{3, 3.0f}, Case{4, 2.0f},
                         Case{5, 4.0f}, Case{6, 2.0f}, Case{7, 7.0f}, Case{8, 2.0f}}) {
        EXPECT_EQ(floorRoutingCost(lot, c.id, costs), c.cost) << c.id;
    }
    EXPECT_EQ(floorRoutingCost(lot, 1, {}), 1.0f);
    EXPECT_EQ(floorRoutingCost(lot, 0, {}), 2.0f);
}

TEST(WalkMapBuild, GroundTilesFollowTheirTerrain) {
    // Tiles along x on the ground only: slopes, water above the ground, a pool. Without a
    // cost table every floor costs 1.
    Lot lot = test::plainLot(6, 1, 1);
    for (uint32_t y = 0; y <= 1; ++y) {
        setCorner(lot, 0, 1, y, 0.6f);  // tile 0 and 1: spread 0.6
        setCorner(lot, 0, 3, y, 1.0f);  // tiles 2 and 3: spread 1.0, and 0.4 back down
        setCorner(lot, 0, 4, y, 0.6f);
    }
    lot.waterLevels.assign(7 * 2, -1.0f);
    lot.waterLevels[0 * 7 + 5] = 0.5f;  // a corner of tile 4 and 5 under water
    lot.pools.push_back({1, 5, 0, 0, 1, 1, 1.0f, 0, 0});
    lot.pools.push_back({2, 0, 0, 3, 1, 1, 1.0f, 0, 0});  // not on the ground
    const WalkMap map = buildWalkMap(lot, {}, {});
    struct Case {
        uint32_t x;
        bool floor;
        float cost;
        bool pool;
    };
    for (const Case c : {Case{0, true, 2.0f, false}, Case{1, true, 2.0f, false}, Case{2, false, 10.0f, false},
                         Case{3, true, 1.0f, false}, Case{4, false, 2.0f, false}, Case{5, false, 1.0f, true}}) {
        const TilePos tile{int32_t(c.x), 0, 1};
        EXPECT_EQ(map.isFreeFloor(tile), c.floor) << c.x;
        EXPECT_FLOAT_EQ(sideCost(map, tile, 0), c.cost) << c.x;
        EXPECT_EQ(map.isPoolTile(tile), c.pool) << c.x;
    }
    EXPECT_FLOAT_EQ(sideCost(map, {2, 0, 1}, 2), 10.0f);  // (1.0 - 0.5) * 20
    EXPECT_EQ(map.poolTiles().size(), 1u);
}

TEST(WalkMapBuild, ALowStoreyAboveMakesFoundationSides) {
    // Two levels, the upper one 1.5 above the ground over tile 0; its quarters 0 and 2 only.
    Lot lot = test::plainLot(2, 1, 2);
    for (uint32_t y = 0; y <= 1; ++y) setCorner(lot, 1, 0, y, 1.5f);
    for (int k : {1, 3}) lot.floorQuarters[(size_t(1) * 2 + 0) * 1 * 4 + size_t(k)] = 0;
    const WalkMap map = buildWalkMap(lot, {}, {});
    EXPECT_TRUE(map.foundationSideNear({0, 0, 1}, 0.05f, 0.5f));
    EXPECT_FALSE(map.foundationSideNear({0, 0, 1}, 0.5f, 0.95f));
    EXPECT_TRUE(map.foundationSideNear({0, 0, 1}, 0.95f, 0.5f));
    EXPECT_FALSE(map.foundationSideNear({1, 0, 1}, 1.05f, 0.5f));
    // The upper level's tile has floor since some quarter has one.
    EXPECT_TRUE(map.isFreeFloor({0, 0, 2}));
}

TEST(WalkMapBuild, RoomsTakeTheFirstRoomQuarterAndPoolsTheRoomBelow) {
    Lot lot = test::plainLot(3, 1, 2, -1);
    test::setRoom(lot, -1, 0, 0, 3, 1, 4);
    test::setRoom(lot, 0, 0, 0, 1, 1, 9);
    lot.rooms[((size_t(1) * 3 + 1) * 1) * 4 + 2] = 7;  // tile 1 of the ground: quarter 2 only
    lot.pools.push_back({1, 2, 0, 0, 1, 1, 1.0f, 0, 0});
    const WalkMap map = buildWalkMap(lot, {}, {});
    EXPECT_EQ(map.baseLevel(), 0);
    EXPECT_EQ(map.roomAt({0, 0, 1}), 9);
    EXPECT_EQ(map.roomAt({1, 0, 1}), 7);
    EXPECT_EQ(map.roomAt({2, 0, 1}), 4);  // a pool tile without a room of its own
    EXPECT_TRUE(map.isPoolTile({2, 0, 0}));
    EXPECT_TRUE(map.isPoolTile({2, 0, 1}));
}

TEST(WalkMapBuild, WallsAndWalkOverFences) {
    Lot lot = test::plainLot(6, 6, 1);
    test::addWall(lot, 0, 1.4f, 0, 1.4f, 2);                  // rounds to x = 1
    test::addWall(lot, 0, 0, 3, 2, 3, 0x1234);                // a fence one may walk over
    test::addWall(lot, 0, 3, 3, 5, 5, 0x1234);                // the same fence on a diagonal
    test::addWall(lot, 0, 0, 4, 2, 4, 0x80);                  // a low GUID always blocks
    test::addWall(lot, 0, 2, 5, 5, 2);                        // a diagonal wall
    test::addWall(lot, 0, kNan, 0, 1, 0);                     // never enters the map
    const WalkMap map = buildWalkMap(lot, {}, {0x1234, 0x80});
    EXPECT_TRUE(map.wallBetween({0, 1, 1}, 1, 0));
    EXPECT_FALSE(map.wallBetween({0, 3, 1}, 0, -1));
    EXPECT_TRUE(map.wallBetween({0, 3, 1}, 0, -1, true));
    EXPECT_TRUE(map.wallBetween({0, 4, 1}, 0, -1));
    ASSERT_EQ(map.diagonalWalls().size(), 1u);
    EXPECT_EQ(map.diagonalWalls()[0].x0, 2);
    EXPECT_EQ(map.diagonalWallFlags({3, 3, 1}), 0x10);
}

TEST(WalkMapBuild, RoadBordersLeaveAMarginOnlyOnWideLots) {
    for (const uint32_t width : {20u, 30u}) {
        Lot lot = test::plainLot(width, 30, 1);
        lot.floorPatternNames[2] = "road_asphalt";
        for (uint32_t y = 0; y < 30; ++y) {
            for (uint32_t x : {0u, width - 1}) lot.floorQuarters[(size_t(x) * 30 + y) * 4] = 2;
        }
        for (uint32_t x = 0; x < width; ++x) lot.floorQuarters[(size_t(x) * 30 + 29) * 4 + 1] = 2;
        const LotInterior interior = lotInterior(lot);
        EXPECT_EQ(interior.x0, width > 20 ? 10u : 0u);
        EXPECT_EQ(interior.x1, width > 20 ? width - 10 : width);
        EXPECT_EQ(interior.y0, 0u);
        EXPECT_EQ(interior.y1, 20u);
        const WalkMap map = buildWalkMap(lot, {}, {});
        EXPECT_EQ(map.lockedTiles()[(size_t(width / 2) * 30 + 25)], 1);
        EXPECT_EQ(map.lockedTiles()[(size_t(width / 2) * 30 + 5)], 0);
    }
    // A lot with its own marker grid keeps it.
    Lot marked = test::plainLot(2, 2, 1);
    marked.lockedTiles = {0, 3, 0, 0};
    EXPECT_EQ(buildWalkMap(marked, {}, {}).lockedTiles(), (std::vector<uint8_t>{0, 3, 0, 0}));
}

TEST(WalkMapBuild, ModularStairsBecomeRampsBetweenTwoFloors) {
    Lot lot = test::plainLot(10, 8, 3);
    test::addModularStair(lot, 0, 3.0f, 5);
    const std::vector<WalkMap::Ramp> ramps = findStairRamps(lot);
    ASSERT_EQ(ramps.size(), 1u);
    const WalkMap::Ramp& r = ramps[0];
    EXPECT_EQ(r.steps, 16);
    EXPECT_EQ(r.facing, 4);
    EXPECT_FLOAT_EQ(r.startX, 3.0f);
    EXPECT_FLOAT_EQ(r.startY, 5.5f);
    EXPECT_EQ(std::tuple(r.bottomX, r.bottomY, r.bottomLevel), std::tuple(2, 5, 1));
    EXPECT_EQ(std::tuple(r.topX, r.topY, r.topLevel), std::tuple(7, 5, 2));
    EXPECT_FLOAT_EQ(r.bottomHeight, 0.0f);
    EXPECT_FLOAT_EQ(r.topHeight, 3.0f);
    const WalkMap map = buildWalkMap(lot, {}, {});
    for (int x = 3; x < 7; ++x) EXPECT_EQ(map.rampAt({x, 5, 1}), 0) << x;
    EXPECT_EQ(map.rampAt({2, 5, 1}), -1);

    // A second start piece over the same run adds nothing; a run whose foot matches no
    // floor, or that joins floors two apart, adds no ramp.
    test::addModularStair(lot, 0, 3.0f, 5);
    EXPECT_EQ(findStairRamps(lot).size(), 1u);
    Lot floating = test::plainLot(10, 8, 3);
    test::addModularStair(floating, 0, 3.0f, 5);
    for (LotObject& piece : floating.objects) piece.position.z += 0.5f;
    EXPECT_TRUE(findStairRamps(floating).empty());
    Lot halfStorey = test::plainLot(10, 8, 3);
    const size_t corners = halfStorey.elevations.size() / 3;
    for (size_t i = 0; i < corners; ++i) {
        halfStorey.elevations[corners + i] = 1.5f;
        halfStorey.elevations[2 * corners + i] = 3.0f;
    }
    test::addModularStair(halfStorey, 0, 3.0f, 5);
    EXPECT_TRUE(findStairRamps(halfStorey).empty());
}

TEST(WalkMapBuild, ALotTooLargeForThePlannerIsRefused) {
    Lot lot;
    lot.width = 1024;
    lot.height = 128;
    lot.levelCount = 3;
    try {
        buildWalkMap(lot, {}, {});
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "walk map: lot of 1024 by 128 tiles on 3 levels is too large");
    }
    lot.levelCount = 2;
    EXPECT_NO_THROW(buildWalkMap(lot, {}, {}));
}

TEST(WalkMap, PortalListsCountAChangeOnlyWhenTheyChange) {
    WalkMap map(4, 4, 1, 2);
    const int before = map.changeCount();
    const std::vector<WalkMap::StairLink> links{{1, 2, 0.5f, 0.5f, 1.5f, 0.5f, 3, 4, 0, 1, 1, 0}};
    EXPECT_TRUE(map.setStairLinks(links));
    EXPECT_FALSE(map.setStairLinks(links));
    EXPECT_TRUE(map.setCostRects({{1, 0, 0, 1, 1, 10}}));
    EXPECT_FALSE(map.setCostRects({{1, 0, 0, 1, 1, 10}}));
    EXPECT_EQ(map.changeCount(), before + 2);
    // Every map is told apart from the others, and a move carries its serial along.
    const uint64_t serial = map.serial();
    EXPECT_NE(WalkMap(4, 4, 1, 2).serial(), serial);
    WalkMap moved = std::move(map);
    EXPECT_EQ(moved.serial(), serial);
    EXPECT_EQ(moved.stairLinks(), links);
    EXPECT_TRUE(map.stairLinks().empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace qvt::vm
