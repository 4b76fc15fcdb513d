// Skirt walls round platforms and pool walls round pools, worked out again after edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"

namespace qvt {
namespace {

using Tiles = std::set<std::pair<int32_t, int32_t>>;

// Both corners are included: rect(2, 2, 3, 3) holds four tiles and rect(3, 5, 3, 5) one.
Tiles rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Tiles tiles;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) tiles.insert({x, y});
    return tiles;
}

class SkirtTest : public test::BuilderTest {
protected:
    // The markers go down before the rebuild, so that the skirts are worked out from the new
    // platform.
    void lay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int kind) {
        builder->setMarkers(0, x0, y0, x1, y1, kind);
        builder->rebuildSkirtWalls(kind, rect(x0, y0, x1, y1), true);
    }
    // The wall of the level between the corners, either way round.
    const LotWall* wall(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return house.findWallSegment(level, x0, y0, x1, y1);
    }
    std::string pattern(const LotWall& w) const { return house.wallPatternNames.at(w.pattern1); }
    size_t wallsOfKind(uint32_t kind, int32_t level) const {
        return size_t(std::count_if(house.walls.begin(), house.walls.end(),
                                    [&](const LotWall& w) { return w.type == kind && w.level1 == level; }));
    }
};

TEST_F(SkirtTest, ANeighbourPlatformTakesOverTheSharedEdge) {
    lay(2, 2, 3, 3, Foundation);
    // Two tiles by two have 8 outline edges, one skirt each; type 23 is the foundation's skirt and
    // 16 the deck's.
    ASSERT_EQ(wallsOfKind(23, 0), 8u);
    ASSERT_NE(wall(0, 4, 2, 4, 3), nullptr);
    lay(4, 2, 5, 3, Deck);
    EXPECT_EQ(wall(0, 4, 2, 4, 3), nullptr) << "the shared edge has no skirt any more";
    EXPECT_EQ(wall(0, 4, 3, 4, 4), nullptr);
    // Each platform loses the 2 edges along x = 4 from its 8, which leaves 6 of either type and 12
    // walls in all.
    EXPECT_EQ(wallsOfKind(23, 0), 6u) << "the foundation keeps its other skirts";
    EXPECT_EQ(wallsOfKind(16, 0), 6u);
    const LotWall* deckSide = wall(0, 6, 2, 6, 3);
    ASSERT_NE(deckSide, nullptr);
    EXPECT_EQ(deckSide->type, 16u);
    EXPECT_EQ(pattern(*deckSide), "deckredwood");
    EXPECT_EQ(house.wallPatternNames.at(deckSide->pattern2), "deckredwood");
    EXPECT_EQ(pattern(*wall(0, 2, 2, 2, 3)), "foundationbrick");
    EXPECT_EQ(house.walls.size(), 12u);
}

TEST_F(SkirtTest, ACutDeckGetsBrickOnTheCutSides) {
    lay(2, 5, 4, 5, Deck);
    ASSERT_EQ(wallsOfKind(16, 0), 8u);
    // The strip of three tiles has 8 outline edges. Taking out the middle one removes its two long
    // sides and bares the edges at x = 3 and x = 4, so 6 deck skirts and 2 brick ones remain.
    builder->setMarkers(0, 3, 5, 3, 5, NoMarker);
    builder->rebuildSkirtWalls(Foundation, rect(3, 5, 3, 5), false);
    EXPECT_EQ(wall(0, 3, 5, 4, 5), nullptr);
    EXPECT_EQ(wall(0, 3, 6, 4, 6), nullptr);
    for (int32_t x : {3, 4}) {
        const LotWall* cut = wall(0, x, 5, x, 6);
        ASSERT_NE(cut, nullptr) << x;
        EXPECT_EQ(cut->type, 23u);
        EXPECT_EQ(pattern(*cut), "foundationbrick");
    }
    EXPECT_EQ(wallsOfKind(16, 0), 6u);
    EXPECT_EQ(house.walls.size(), 8u);
}

TEST_F(SkirtTest, OtherWallsStay) {
    // The wall holds one of the four edges of tile (3, 3), so three skirts join it and four walls
    // stand.
    ASSERT_TRUE(house.addWall(0, 3, 3, 4, 3, 1, 0).ok);
    house.setFoundationMarker(0, 3, 3, 0, Foundation);  // one quarter is enough
    builder->rebuildSkirtWalls(Foundation, rect(3, 3, 3, 3), true);
    EXPECT_EQ(wall(0, 3, 3, 4, 3)->type, 1u) << "an ordinary wall on the edge is kept, no skirt beside it";
    EXPECT_EQ(wallsOfKind(23, 0), 3u);
    // With no tiles to work on, the rebuild leaves all four walls alone.
    builder->rebuildSkirtWalls(Foundation, {}, true);
    EXPECT_EQ(house.walls.size(), 4u);
}

TEST_F(SkirtTest, PoolWallsFollowThePools) {
    house = test::editLot(12, 12, 3, -1);
    builder = std::make_unique<LotBuilder>(vm, house, &catalog);
    house.pools.push_back({1, 2.0f, 2.0f, 0, 6, 3, 0.25f, 1, 0});
    builder->rebuildPoolWalls();
    // An outline of 2 * (6 + 3) = 18 edges.
    EXPECT_EQ(wallsOfKind(29, -1), 18u);
    ASSERT_NE(wall(-1, 2, 2, 3, 2), nullptr);
    EXPECT_EQ(pattern(*wall(-1, 2, 2, 3, 2)), "wall_poolroundedlipblue");

    // A band across the middle leaves two pools two tiles wide.
    house.pools = {{2, 2.0f, 2.0f, 0, 2, 3, 0.25f, 1, 0}, {3, 6.0f, 2.0f, 0, 2, 3, 0.25f, 1, 0}};
    builder->rebuildPoolWalls();
    // Two outlines of 2 * (2 + 3) = 10 edges. The band loses its long edges, and the sides facing
    // it at x = 4 and x = 6 are lined instead.
    EXPECT_EQ(wallsOfKind(29, -1), 20u);
    for (int32_t x = 4; x < 6; ++x) {
        EXPECT_EQ(wall(-1, x, 2, x + 1, 2), nullptr) << x;
        EXPECT_EQ(wall(-1, x, 5, x + 1, 5), nullptr) << x;
    }
    EXPECT_NE(wall(-1, 4, 2, 4, 3), nullptr);
    EXPECT_NE(wall(-1, 6, 4, 6, 5), nullptr);

    house.pools.push_back({4, 0.0f, 9.0f, 1, 2, 2, 0.25f, 1, 0});  // not of the ground: no walls
    house.pools.push_back({5, 10.0f, 10.0f, 0, 5000, 5000, 0.25f, 1, 0});  // reaches off the lot
    builder->rebuildPoolWalls();
    // The two earlier pools keep their 20 walls. The oversized one is cut to tiles 10 and 11 each
    // way, and that block of two by two adds 8.
    EXPECT_EQ(wallsOfKind(29, -1), 28u);
    EXPECT_NE(wall(-1, 12, 10, 12, 11), nullptr) << "the lot's edge lines the pool";
}

TEST_F(SkirtTest, NoPoolWallsWithoutALevelBelow) {
    house.pools.push_back({1, 2.0f, 2.0f, 0, 2, 2, 0.25f, 1, 0});
    builder->rebuildPoolWalls();
    EXPECT_TRUE(house.walls.empty());
}

}  // namespace
}  // namespace qvt
