/*
 * Checks the rules on where lots and decorations may stand, which answer with a verdict and a
 * reason or a code. A World holds terrain, lots and a builder for roads and objects, and build()
 * makes the context the checks take. The tests call it again after adding lots or objects, while
 * later changes to terrain heights take effect without it. Tiles are 10 units wide, and rectangles
 * end before x1 and y1. Edges and facings share one numbering: 0 is the x0 side, 1 is y1, 2 is x1
 * and 3 is y0.
 */
#include "modes/hood_world/site_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/modes/hood_world/world_fixture.h"

namespace qvt::hood {
namespace {

using testing::kGround;
using testing::kRoadZ;
using testing::World;
using test::placementAt;
using test::roadPiece;

// Covers x 2 to 4 and y 7 to 9, with (3, 8) in the middle; in world units (20, 70) to (50, 100),
// as the reason texts print it.
constexpr TileRect kRoadLot{2, 7, 5, 10};  // three tiles along the road row y = 7

TEST(SiteRules, ALotOnTheRoadRowFitsWithItsFrontAndGround) {
    World w;
    const SiteCheck check = checkLotSite(w.build(), kRoadLot, 0, nullptr);
    ASSERT_TRUE(check.fits) << check.reason;
    EXPECT_EQ(check.roadOnEdge, (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(check.frontEdge, 3);
    EXPECT_FLOAT_EQ(check.frontHeight, kGround);

    // A new lot is given without its road row: 3 by 3 at (2, 8) facing 3 takes in row 7 as well
    // and becomes {2, 7, 5, 11}.
    const SiteCheck fresh = checkNewLotSite(w.context, {3, 3}, 2, 8, 3);
    ASSERT_TRUE(fresh.fits) << fresh.reason;
    EXPECT_FLOAT_EQ(fresh.frontHeight, kGround);
    // Facing 0 puts the front on the x0 side: edge 3 still carries the road, the front none.
    EXPECT_EQ(checkNewLotSite(w.context, {3, 3}, 3, 7, 0).reason, "no road along the lot's front");
    EXPECT_EQ(checkNewLotSite(w.context, {3, 3}, 2, 9, 1).reason, "no road");
}

TEST(SiteRules, TheTerrainsLastColumnIsOnItAndOneMoreIsNot) {
    World w;
    w.build();
    EXPECT_TRUE(checkLotSite(w.context, {13, 7, 16, 10}, 0, nullptr).fits);
    EXPECT_EQ(checkLotSite(w.context, {14, 7, 17, 10}, 0, nullptr).reason, "off the terrain");
    EXPECT_EQ(checkLotSite(w.context, {-1, 7, 2, 10}, 0, nullptr).reason, "off the terrain");
    EXPECT_EQ(checkLotSite(w.context, {3, 7, 3, 10}, 0, nullptr).reason, "off the terrain");
    // A terrain whose cells claim more than its heights hold ends at its heights.
    w.terrain.cellsX = 1000;
    EXPECT_EQ(checkLotSite(w.context, {14, 7, 17, 10}, 0, nullptr).reason, "off the terrain");
}

TEST(SiteRules, LotsShareOnlyRoadTiles) {
    World w;
    // Lot 1 covers {2, 7, 5, 10}. Its road edges are bits by edge number: 0x8 = 1 << 3, the y0
    // side, where the road runs.
    w.addLot(1, 2, 7, 3, 3, 3, 0x8);
    w.build();
    EXPECT_EQ(checkLotSite(w.context, {3, 7, 6, 10}, 0, nullptr).reason, "another lot");  // its inside
    EXPECT_EQ(checkLotSite(w.context, {4, 7, 7, 10}, 0, nullptr).reason, "another lot");  // a shared lawn tile
    // South of the road, sharing the road row with lot 1.
    const SiteCheck south = checkLotSite(w.context, {2, 4, 5, 8}, 0, nullptr);
    EXPECT_TRUE(south.fits) << south.reason;
    EXPECT_EQ(south.frontEdge, 1);
    EXPECT_TRUE(checkLotSite(w.context, {3, 7, 6, 10}, 1, nullptr).fits);  // the lot being moved
}

TEST(SiteRules, DecorationsInTheWayByTheirTilesAndFlags) {
    World w;
    // The last argument of placementAt is half the width: 60 - 10.5 = 49.5, or 4.95 in tiles. This
    // reach of 0.05 is tolerated; the 0.1 further down is not.
    w.builder.flora(placementAt(60, 85, kGround, 10.5f), 0x71);  // reaches 0.05 into tile 4: not in it
    w.build();
    EXPECT_TRUE(checkLotSite(w.context, kRoadLot, 0, nullptr).fits);

    World deeper;
    deeper.builder.flora({55, 85, kGround, 49, 80, 61, 90}, 0x71);  // 0.1 into tile 4
    deeper.build();
    EXPECT_EQ(checkLotSite(deeper.context, kRoadLot, 0, nullptr).reason,
              "objects in the way (flora 0x00000071 at (55.0, 85.0), bounds (49.0, 80.0)-(61.0, 90.0), lot (20, 70)-(50, "
              "100))");
    deeper.context.allowedInLot[0x71] = true;
    EXPECT_TRUE(checkLotSite(deeper.context, kRoadLot, 0, nullptr).fits);

    World prop;
    prop.builder.prop(placementAt(35, 85, kGround, 2), 0x99);  // a GUID no map knows
    prop.build();
    EXPECT_EQ(checkLotSite(prop.context, kRoadLot, 0, nullptr).reason.substr(0, 29), "objects in the way (prop 0x00");

    World huge;  // bounds of no size the file could mean: still one verdict, at once
    // Converting such bounds, or the NaN below, straight to int tiles would be undefined in C++.
    // The check compares just the first 20 characters, so either object may be the one named.
    huge.builder.flora({35, 85, kGround, -3e38f, -3e38f, 3e38f, 3e38f}, 0x72);
    huge.builder.prop({35, 85, kGround, std::numeric_limits<float>::quiet_NaN(), 80, 40, 90}, 0x73);
    huge.build();
    EXPECT_EQ(checkLotSite(huge.context, kRoadLot, 0, nullptr).reason.substr(0, 20), "objects in the way (");
}

TEST(SiteRules, WaterSlopeAndTheOrderOfTheRules) {
    World w;
    test::setVertex(w.terrain, 3, 9, 2.0f);
    EXPECT_EQ(checkLotSite(w.build(), kRoadLot, 0, nullptr).reason, "water");

    World hill;
    test::setVertex(hill.terrain, 4, 10, 12.0f);  // 6.75 over 10 x sqrt(13): gentle
    EXPECT_TRUE(checkLotSite(hill.build(), kRoadLot, 0, nullptr).fits);
    // From ground 5.25 to 40 is a rise of 34.75 over the 36.06 units between (2, 7) and (4, 10): a
    // slope of 0.96, against 0.19 before.
    test::setVertex(hill.terrain, 4, 10, 40.0f);
    EXPECT_EQ(checkLotSite(hill.context, kRoadLot, 0, nullptr).reason, "too steep");

    World flat;  // all vertices equal: the highest is the lowest, whatever the limit
    flat.context.maxLotSlope = -1;
    EXPECT_TRUE(checkLotSite(flat.build(), kRoadLot, 0, nullptr).fits);
}

TEST(SiteRules, RoadsAlongTheEdges) {
    struct Case {
        const char* what;
        std::vector<Road> roads;
        std::string reason;
        int front;
    };
    // In the third argument of roadPiece, 0x5 runs along x, 0xA along y, 0xF joins both ways and
    // 0x1 connects on one side. A front of -1 is not compared, as those cases are refused.
    const Case cases[] = {
        {"a road through", {roadPiece(2, 7, 5, kRoadZ), roadPiece(3, 7, 5, kRoadZ), roadPiece(4, 7, 5, kRoadZ),
                            roadPiece(3, 8, 5, kRoadZ)}, "a road through the lot", -1},
        {"a road end", {roadPiece(2, 7, 5, kRoadZ), roadPiece(3, 7, 1, kRoadZ), roadPiece(4, 7, 5, kRoadZ)},
         "a road end on the lot", -1},
        {"a gap in the front", {roadPiece(2, 7, 5, kRoadZ), roadPiece(3, 7, 5, kRoadZ)}, "roads beside the lot", -1},
        {"a piece into a side", {roadPiece(2, 7, 5, kRoadZ), roadPiece(3, 7, 5, kRoadZ), roadPiece(4, 7, 5, kRoadZ),
                                 roadPiece(4, 8, 0xA, kRoadZ)}, "roads beside the lot", -1},
        {"corners without an edge", {roadPiece(2, 9, 5, kRoadZ), roadPiece(4, 9, 5, kRoadZ)}, "no road along an edge", -1},
        {"the back row", {roadPiece(2, 9, 5, kRoadZ), roadPiece(3, 9, 5, kRoadZ), roadPiece(4, 9, 5, kRoadZ)}, "", 1},
        {"two edges at a corner", {roadPiece(2, 7, 0xF, kRoadZ), roadPiece(3, 7, 5, kRoadZ), roadPiece(4, 7, 5, kRoadZ),
                                   roadPiece(2, 8, 0xA, kRoadZ), roadPiece(2, 9, 0xA, kRoadZ)}, "", 0},
    };
    for (const Case& c : cases) {
        World w;
        // Removes the fixture's own road row, so that the lot meets just the pieces of the case.
        w.builder = {};
        for (const Road& r : c.roads) w.builder.road(r);
        const SiteCheck check = checkLotSite(w.build(), kRoadLot, 0, nullptr);
        EXPECT_EQ(check.reason, c.reason) << c.what;
        if (check.fits) {
            EXPECT_EQ(check.frontEdge, c.front) << c.what;
        }
    }
}

TEST(SiteRules, ABeachLotNeedsWaterBehindItAndLowRoads) {
    World w;
    w.build();
    LotInfo beach;
    beach.kind = kBeachLotBit;
    beach.floatValue = kGround;
    EXPECT_EQ(checkLotSite(w.context, kRoadLot, 0, &beach).reason, "not a beach");  // dry behind
    // A vertex under water refuses an ordinary lot; on the back edge it is what a beach lot needs.
    test::setVertex(w.terrain, 3, 10, 2.0f);  // the back row y = y1
    EXPECT_TRUE(checkLotSite(w.context, kRoadLot, 0, &beach).fits);
    // Nothing but floatValue differs from the accepted case: 1.5 away from the ground at the road
    // is too far.
    beach.floatValue = kGround + 1.5f;
    EXPECT_EQ(checkLotSite(w.context, kRoadLot, 0, &beach).reason, "not a beach");

    World high;  // the road edge 10.5 above the water
    high.builder = {};
    high.builder.roadAlongX(0, 16, 7, testing::kWater + 10.9f);
    high.terrain.heights.assign(high.terrain.heights.size(), testing::kWater + 10.5f);
    test::setVertex(high.terrain, 3, 10, 2.0f);
    beach.floatValue = testing::kWater + 10.5f;
    EXPECT_EQ(checkLotSite(high.build(), kRoadLot, 0, &beach).reason, "not a beach");
}

TEST(SiteRules, AMovedLotKeepsItsRoadsOnItsRoadEdgesAndItsGroundMet) {
    World w;
    Lot& lot = w.addLot(1, 2, 7, 3, 3, 3, 0x8);
    w.build();
    EXPECT_TRUE(checkLotMove(w.context, lot.info, 1, 2, 7, 3).fits);
    EXPECT_TRUE(checkLotMove(w.context, lot.info, 1, 9, 7, 3).fits);
    LotInfo wrongEdges = lot.info;
    // 0x1 is the bit of edge 0, while the road at (9, 7) lies along edge 3.
    wrongEdges.roadEdges = 0x1;
    EXPECT_EQ(checkLotMove(w.context, wrongEdges, 1, 9, 7, 3).reason, "its roads are not on its road edges");
    LotInfo noHeights = lot.info;
    // A lot of 3 by 3 tiles has 4 by 4 = 16 vertices, so 15 heights no longer match.
    noHeights.heights.pop_back();
    EXPECT_EQ(checkLotMove(w.context, noHeights, 1, 9, 7, 3).reason, "the lot has no height per vertex");
    EXPECT_EQ(checkLotMove(w.context, lot.info, 0, 2, 7, 3).reason, "another lot");  // itself, not ignored

    // The last argument is 2, yet 3 comes back, as the road lies on the y0 side there. At (9, 12)
    // no side reaches a road.
    const FacingChoice choice = findLotFacing(w.context, lot.info, 9, 7, 1, 2);
    EXPECT_TRUE(choice.found);
    EXPECT_EQ(choice.facing, 3);
    EXPECT_FALSE(findLotFacing(w.context, lot.info, 9, 12, 1, -1).found);
}

TEST(SiteRules, TheGroundOfAMovedLotMeetsItsNeighboursAndRoads) {
    World w;
    // heights holds four vertices a row, so (i, h) is at h * 4 + i. Values are stored as the bits
    // of a float and count from the ground at the road.
    Lot& lot = w.addLot(1, 2, 7, 3, 3, 3, 0x8);
    // Vertex (i 0, h 2) of the lot, outside its road band, a metre up: terrain (2, 9).
    lot.info.heights[2 * 4 + 0] = test::floatBits(1.0f);
    w.builder.road(roadPiece(1, 8, 0xA, kRoadZ));  // a corner at (2, 9), its other across x
    w.build();
    // Filled in by hand with just the road edge and its height, the base for the lot's own
    // heights: kGround + 1 at (2, 9), plain kGround at (4, 10).
    SiteCheck front;
    front.roadOnEdge[3] = true;
    front.edgeHeight[3] = kGround;
    const GroundCheck fine = checkLotGround(w.context, lot.info, 1, 2, 7, 3, front);
    ASSERT_TRUE(fine.ok) << fine.reason;
    EXPECT_FLOAT_EQ(fine.heights.at({2, 9}), kGround + 1);
    EXPECT_FLOAT_EQ(fine.heights.at({1, 9}), kGround + 1);  // the road's corner across it
    EXPECT_FLOAT_EQ(fine.heights.at({4, 10}), kGround);

    World junction = w;
    junction.builder.road(roadPiece(2, 8, 0xF, kRoadZ));  // shares (3, 9) and (3, 8), which stay
    junction.build();
    EXPECT_EQ(checkLotGround(junction.context, lot.info, 1, 2, 7, 3, front).reason,
              "the roads cannot follow the lot's ground");

    World neighbour = w;
    // Lot 2 starts at x = 5, where lot 1 ends, so they share the vertices (5, 7) to (5, 10).
    // Lifting (5, 9) for one would move the other.
    neighbour.addLot(2, 5, 7, 3, 3, 3, 0x8);
    neighbour.hood.lots[0].info.heights[2 * 4 + 3] = test::floatBits(1.0f);  // at (5, 9), beside lot 2
    neighbour.build();
    EXPECT_EQ(checkLotGround(neighbour.context, neighbour.hood.lots[0].info, 1, 2, 7, 3, front).reason,
              "the ground would change under another lot");
}

TEST(SiteRules, SmallPlacementHelpers) {
    // Facings 1 and 3 turn 3 by 4 into 4 by 3 and add a row; 0 and 2 add a column. The strip goes
    // before the given position for 0 and 3, hence the 9 and the 19, and behind the lot for 1 and
    // 2.
    EXPECT_EQ(lotRectWithRoad({3, 4}, 10, 20, 1), (TileRect{10, 20, 14, 24}));  // turned, then the road row on y1
    EXPECT_EQ(lotRectWithRoad({3, 4}, 10, 20, 0), (TileRect{9, 20, 13, 24}));
    EXPECT_EQ(lotRectWithRoad({3, 4}, 10, 20, 2), (TileRect{10, 20, 14, 24}));
    EXPECT_EQ(lotRectWithRoad({3, 4}, 10, 20, 3), (TileRect{10, 19, 14, 23}));
    EXPECT_EQ(emptyLotSize(12).width, 5);
    EXPECT_EQ(emptyLotSize(-1).width, 2);
    EXPECT_EQ(emptyLotSize(-1).depth, 3);
    EXPECT_EQ(emptyLotSize(5).width, 5);
    EXPECT_EQ(emptyLotSize(5).depth, 3);
    // A drag of 10 by 5 is about 11.2 units long, too short to give a direction; 20 is enough.
    EXPECT_EQ(facingFromDrag(0, 0, 10, 5), std::nullopt);
    EXPECT_EQ(facingFromDrag(0, 0, 20, 0), 2);
    EXPECT_EQ(facingFromDrag(0, 0, 0, 20), 1);
    EXPECT_EQ(facingFromDrag(0, 0, -20, 0), 0);
    EXPECT_EQ(facingFromDrag(0, 0, 0, -20), 3);
    // Ordering comparisons with NaN are false, so a plain test for too short a drag would let it
    // through.
    EXPECT_EQ(facingFromDrag(0, 0, std::numeric_limits<float>::quiet_NaN(), 0), std::nullopt);

    LotInfo turned;
    turned.x = 4, turned.y = 6, turned.width = 2, turned.depth = 5, turned.orientation = 0, turned.facing = 3;
    EXPECT_EQ(footprint(turned), (TileRect{4, 6, 9, 8}));
    turned.facing = 2;
    EXPECT_EQ(footprint(turned), (TileRect{4, 6, 6, 11}));
    EXPECT_FALSE(overlaps({0, 0, 2, 2}, {2, 0, 4, 2}));  // touching lots do not overlap
}

TEST(SiteRules, WhereADecorationMayStand) {
    World w;
    w.addLot(1, 2, 7, 3, 3, 3, 0x8);
    // Together with the next line, lowers the four corners of tile (12, 12) below the water; (125,
    // 125) in the cases is its middle.
    test::setVertex(w.terrain, 12, 12, 1.0f);
    for (const auto& [i, j] : {std::pair{13, 12}, {12, 13}, {13, 13}}) test::setVertex(w.terrain, i, j, 1.0f);
    w.build();
    DecorProduct tree;
    tree.sort = "flora";
    DecorProduct lily = tree;
    lily.placementSurface = 1;
    DecorProduct sign = tree;
    sign.allowedOnRoad = true;
    sign.allowedInLot = true;
    struct Case {
        const char* what;
        const DecorProduct& product;
        DecorPlacement at;
        int code;
    };
    // Code 5 goes by the centre of the object. When just its bounds leave the map, as in the last
    // case, the code is 3, the same as for a tree in water.
    const Case cases[] = {
        {"open ground", tree, placementAt(105, 105, kGround, 2), 0},
        {"off the map", tree, placementAt(-1, 50, kGround, 2), 5},
        {"past the far edge", tree, placementAt(161, 50, kGround, 2), 5},
        {"no number", tree, placementAt(std::numeric_limits<float>::quiet_NaN(), 50, kGround, 2), 5},
        {"in a lot", tree, placementAt(35, 85, kGround, 2), 1},
        {"a sign in a lot", sign, placementAt(35, 85, kGround, 2), 0},
        {"on the road", tree, placementAt(105, 75, kGround, 2), 2},
        {"a sign on the road", sign, placementAt(105, 75, kGround, 2), 0},
        {"a tree in the pond", tree, placementAt(125, 125, 1, 2), 3},
        {"a lily in the pond", lily, placementAt(125, 125, 1, 2), 0},
        {"a lily on the lawn", lily, placementAt(105, 105, kGround, 2), 4},
        {"bounds off the map", tree, {5, 5, kGround, -30, -30, 8, 8}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(decorationSiteCode(w.context, c.product, c.at), c.code) << c.what;
    EXPECT_EQ(decorationSiteProblem(w.context, tree, placementAt(105, 75, kGround, 2)), "may not stand on a road");
    EXPECT_EQ(decorationSiteProblem(w.context, tree, placementAt(105, 105, kGround, 2)), "");
}

}  // namespace
}  // namespace qvt::hood
