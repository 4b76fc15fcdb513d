#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

// A graph of the kind whose items join the corner pairs on the level.
WallGraph graphOf(std::vector<std::array<float, 4>> segments, int32_t level = 0, uint32_t kind = 5) {
    WallGraph g;
    g.instance = kind;
    for (const auto& s : segments) {
        const uint32_t a = g.vertexAt(s[0], s[1], level);
        const uint32_t b = g.vertexAt(s[2], s[3], level);
        g.items.push_back({static_cast<uint32_t>(g.items.size()), a, 0, b, 0});
    }
    return g;
}

size_t regionCount(const std::vector<uint32_t>& regions) { return std::set(regions.begin(), regions.end()).size(); }

TEST(QuarterRegions, WithoutWallsEachLevelIsOneRegionNamedByItsFirstQuarter) {
    const Lot lot = test::editLot(3, 2, 2);
    const std::vector<uint32_t> regions = lot.quarterRegions(WallGraph{});
    ASSERT_EQ(regions.size(), 48u);
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(regions[i], 0u) << i;
    for (size_t i = 24; i < 48; ++i) EXPECT_EQ(regions[i], 24u) << i;
}

TEST(QuarterRegions, DiagonalWallsSplitTheirTile) {
    const Lot lot = test::editLot(1, 1);
    struct Case {
        std::array<float, 4> wall;
        std::vector<uint32_t> regions;
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 2, 2}},  // {low-x, high-y} from {high-x, low-y}
        {{0, 1, 1, 0}, {0, 1, 1, 0}},  // {high-y, high-x} from {low-x, low-y}
    };
    for (const Case& c : cases) EXPECT_EQ(lot.quarterRegions(graphOf({c.wall})), c.regions);
}

TEST(QuarterRegions, WallsMarkEveryUnitEdgeTheyRunAlong) {
    const Lot lot = test::editLot(3, 2);
    // Three tile edges along x part the rows; a wall that is neither straight nor diagonal
    // marks nothing; a wall on the lot's outer edge parts nothing.
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 1, 3, 1}}))), 2u);
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 1, 2, 1}}))), 1u);
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 0, 2, 1}}))), 1u);
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 0, 3, 0}, {3, 0, 3, 2}}))), 1u);
    // Walls on another level, or on a level the lot lacks, leave level 0 whole.
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 1, 3, 1}}, 1))), 1u);
}

TEST(QuarterRegions, FarCornersAreWalkedOnlyOnTheLotAndUnreadableOnesSkipped) {
    const Lot lot = test::editLot(3, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Corners a million tiles off still part the rows, walked only where they cross the lot.
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{-1000000, 1, 1000000, 1}}))), 2u);
    EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{1000000, -999999, -1000000, 1000001}}))), 2u);
    for (const float far : {1e9f, 1e30f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(regionCount(lot.quarterRegions(graphOf({{0, 1, far, 1}}))), 1u) << far;
}

TEST(QuarterRegions, TwoQuartersAreJoinedExactlyWhenTheyShareARegion) {
    // Rooms, diagonals and walls off the lot on two levels, grown a wall at a time.
    const Lot lot = test::editLot(5, 4, 2);
    std::mt19937 random(5);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    WallGraph graph;
    graph.instance = 5;
    for (int step = 0; step < 40; ++step) {
        const float x = float(pick(7) - 1), y = float(pick(6) - 1);
        const int32_t level = pick(2);
        const float steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        const float* d = steps[pick(4)];
        const uint32_t a = graph.vertexAt(x, y, level), b = graph.vertexAt(x + d[0], y + d[1], level);
        graph.items.push_back({static_cast<uint32_t>(graph.items.size()), a, 0, b, 0});
        const std::vector<uint32_t> regions = lot.quarterRegions(graph);
        for (uint32_t p = 0; p < regions.size(); p += 3)
            for (uint32_t q = 0; q < regions.size(); q += 5)
                ASSERT_EQ(house_geometry::quartersJoined(lot, graph, p, q), regions[p] == regions[q])
                    << "step " << step << ": " << p << " and " << q;
    }
}

TEST(QuarterRegions, RoomAtReadsTheQuarterBesideTheSegment) {
    Lot lot = test::editLot(4, 3);
    for (size_t i = 0; i < lot.rooms.size(); ++i) lot.rooms[i] = static_cast<uint16_t>(i + 1);
    const auto at = [&](int64_t x, int64_t y, int q) { return int{test::quarterOf(lot, lot.rooms, 0, x, y, q)}; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x1, y1, x2, y2, nx, ny;
        int room;
    } cases[] = {
        {2, 1, 2, 2, 1, 0, at(2, 1, 0)},
        {2, 1, 2, 2, -1, 0, at(1, 1, 2)},
        {0, 1, 0, 2, -1, 0, 0},  // off the lot
        {1, 2, 2, 2, 0, 1, at(1, 2, 3)},
        {1, 2, 2, 2, 0, -1, at(1, 1, 1)},
        {1, 1, 2, 2, 0.7f, -0.7f, at(1, 1, 2)},  // diagonals: the tile under their low corner
        {2, 2, 1, 1, -0.7f, 0.7f, at(1, 1, 0)},
        {4, 0, 5, 1, 0.7f, -0.7f, 0},
        {nan, 1, 2, 2, 1, 0, 0},
        {2, 1, 1e30f, 2, 1, 0, 0},
        {2, 1, 2, 2, nan, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lot.roomAt(lot.rooms, 0, c.x1, c.y1, c.x2, c.y2, c.nx, c.ny), c.room)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " n " << c.nx << "," << c.ny;
    EXPECT_EQ(lot.roomAt(lot.rooms, 1, 2, 1, 2, 2, 1, 0), 0);  // a level the lot lacks
}

TEST(QuarterRegions, RoomBesideWallPicksTheGridAndTheSide) {
    Lot lot = test::editLot(4, 3);
    lot.roomGrids[10] = lot.rooms;
    test::fillQuarters(lot, lot.rooms, 0, 2, 1, 3, 2, 7);
    test::fillQuarters(lot, lot.rooms, 0, 1, 1, 2, 2, 8);
    test::fillQuarters(lot, lot.roomGrids[10], 0, 2, 1, 3, 2, 9);
    LotWall wall;
    wall.x1 = 2, wall.y1 = 1, wall.x2 = 2, wall.y2 = 2;  // +y: right is +x
    EXPECT_EQ(lot.roomBesideWall(wall, false, 9), 7);
    EXPECT_EQ(lot.roomBesideWall(wall, true, 9), 8);
    EXPECT_EQ(lot.roomBesideWall(wall, false, 10), 9);
    EXPECT_EQ(lot.roomBesideWall(wall, false, 11), 0);
    wall.x2 = 2.00001f, wall.y2 = 1;  // no length
    EXPECT_EQ(lot.roomBesideWall(wall, false, 9), 0);
}

TEST(QuarterRegions, TraceFaceWalksLeftAroundTheFace) {
    bool reversed = false;
    const WallGraph lone = graphOf({{1, 1, 2, 1}});
    EXPECT_EQ(lone.traceFace(0, 1, 1, 2, 1, reversed), (std::vector<WallCorner>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(reversed);

    // A square of four tiles with a spur into its inside: the face on the left of its
    // first edge is the inside, counter-clockwise, the spur walked both ways.
    const WallGraph square = graphOf({{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 2, 2}, {2, 2, 1, 2},
                                      {1, 2, 0, 2}, {0, 2, 0, 1}, {0, 1, 0, 0}, {1, 0, 1, 1}});
    EXPECT_EQ(square.traceFace(0, 0, 0, 1, 0, reversed),
              (std::vector<WallCorner>{{0, 0}, {1, 0}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}));
    EXPECT_FALSE(reversed);
    // Its right side is the outside, clockwise.
    EXPECT_EQ(square.traceFace(0, 1, 0, 0, 0, reversed),
              (std::vector<WallCorner>{{1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}));
    EXPECT_FALSE(reversed);
    // Walls of another level are not followed.
    EXPECT_EQ(square.traceFace(1, 0, 0, 1, 0, reversed).size(), 2u);
    EXPECT_TRUE(reversed);
}

TEST(QuarterRegions, VertexAtFindsWithinAThousandthOrAddsUnderTheNextId) {
    WallGraph g;
    g.header[WallGraph::kNextVertexId] = 7;
    EXPECT_EQ(g.vertexAt(1, 2, 0), 7u);
    EXPECT_EQ(g.vertexAt(1.0005f, 1.9995f, 0), 7u);
    EXPECT_EQ(g.vertexAt(1, 2, 1), 8u);
    EXPECT_EQ(g.vertexAt(1.002f, 2, 0), 9u);
    EXPECT_EQ(g.header[WallGraph::kNextVertexId], 10);
    g.vertices.push_back({7, 5, 5, 3});  // a repeated id: the later vertex counts
    ASSERT_NE(g.vertexById(7), nullptr);
    EXPECT_EQ(g.vertexById(7)->level, 3);
    EXPECT_EQ(g.vertexById(42), nullptr);
}

}  // namespace
}  // namespace qvt
