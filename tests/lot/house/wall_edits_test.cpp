/*
 * Edits the walls of small lots and checks that rooms, wall graphs and ids follow. Adding a wall
 * updates the room grid at once when it closes or divides a region. Removing one works in two
 * steps: removeWall notes the rooms that now touch as RoomMerge entries, and the grid keeps its
 * old ids until recomputeRooms is given them. Rooms are held per quarter tile, so tileRoom and
 * quarterOf read them for the checks. The last tests cover the float tolerance of findWallSegment
 * and the ids that LotStringMap hands out.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "lot/house/lot.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

using test::addWallBox;
using test::editLot;
using test::graphOfKind;
using test::quarterOf;

std::set<uint32_t> kindsHoldingItems(const Lot& lot) {
    std::set<uint32_t> kinds;
    for (const WallGraph& g : lot.wallGraphs)
        if (!g.items.empty()) kinds.insert(g.instance);
    return kinds;
}

// The room of every quarter of the tile, when all four agree; -1 when they differ.
int tileRoom(const Lot& lot, int32_t level, int64_t x, int64_t y) {
    const uint16_t first = quarterOf(lot, lot.rooms, level, x, y, 0);
    for (int q = 1; q < 4; ++q)
        if (quarterOf(lot, lot.rooms, level, x, y, q) != first) return -1;
    return first;
}

TEST(WallEdits, WallsSpanOneTileEdgeOrDiagonalOnce) {
    Lot lot = editLot(6, 6);
    struct Case {
        int32_t x1, y1, x2, y2;
        bool ok;
    } cases[] = {
        {2, 2, 4, 2, false}, {2, 2, 3, 3, true}, {2, 2, 3, 4, false}, {3, 3, 2, 2, false},  // already there
        {2, 2, 2, 2, false}, {4, 4, 4, 5, true}, {4, 5, 4, 4, false}, {5, 0, 4, 1, true},
    };
    // The cases run in order on one lot, so earlier walls count: (4, 5)-(4, 4) is refused because
    // (4, 4)-(4, 5) was stored just before, and direction makes no difference. Other refusals are
    // a wall of two tiles, one of 1 by 2 tiles and one of no length.
    for (const Case& c : cases)
        EXPECT_EQ(lot.addWall(0, c.x1, c.y1, c.x2, c.y2, 1, 0).ok, c.ok) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(lot.walls.size(), 3u);
    // Off the lot and on a level it lacks, walls are still stored.
    EXPECT_TRUE(lot.addWall(3, -5, 100, -5, 101, 1, 0).ok);
}

TEST(WallEdits, FirstWallMakesTheEightGraphsAndEachTypeJoinsItsOwn) {
    struct Case {
        uint32_t type;
        std::set<uint32_t> kinds;
    } cases[] = {
        {1, {5, 6, 7, 22, 24}}, {3, {5, 7, 23, 24}},  {4, {6, 24}},         {16, {5, 6, 8, 24}},
        {23, {5, 6, 7, 22, 24}}, {29, {5, 6, 22, 24}}, {2, {5, 24}},         {0xFE11CE01, {5, 24}},
    };
    for (const Case& c : cases) {
        Lot lot = editLot(3, 3, 2, -1);
        ASSERT_TRUE(lot.addWall(0, 1, 1, 2, 1, c.type, 0x00050002).ok);
        ASSERT_EQ(lot.wallGraphs.size(), 8u);
        std::vector<uint32_t> kinds;
        for (const WallGraph& g : lot.wallGraphs) {
            kinds.push_back(g.instance);
            EXPECT_EQ(g.version, 2u);
            // The first six numbers repeat the lot's shape: 3 by 3 tiles, 2 levels, the lowest at
            // -1. The last two become 2 and 1 in a graph that takes the wall, which has two ends
            // and is one item, and stay 0 where nothing joined.
            EXPECT_EQ(g.header, (std::array<int32_t, 8>{0, 0, -1, 3, 3, 2, g.items.empty() ? 0 : 2,
                                                        g.items.empty() ? 0 : 1}))
                << g.instance;
        }
        EXPECT_EQ(kinds, (std::vector<uint32_t>{5, 6, 7, 8, 19, 22, 23, 24}));
        EXPECT_EQ(kindsHoldingItems(lot), c.kinds) << c.type;
        const LotWall& wall = lot.walls.front();
        EXPECT_EQ(wall.type, c.type);
        EXPECT_EQ(wall.pattern1, 2);  // the right face: the low half
        EXPECT_EQ(wall.pattern2, 5);
        EXPECT_TRUE(wall.inLayer);
        EXPECT_EQ(wall.level1, 0);
        EXPECT_EQ(wall.level2, 0);
    }
}

TEST(WallEdits, NewWallIdsAreAboveEveryWallLayerIdAndTheSharedGraphsCounters) {
    Lot lot = editLot(8, 8);
    for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(lot.addWall(0, x, 0, x + 1, 0, 1, 0).id, static_cast<uint32_t>(x));
    WallGraph& rooms6 = lot.wallGraphs[1];
    ASSERT_EQ(rooms6.instance, 6u);
    rooms6.header[WallGraph::kNextEdgeId] = 12;
    EXPECT_EQ(lot.addWall(0, 0, 1, 1, 1, 1, 0).id, 5u);  // graph 6 numbers its own items
    EXPECT_EQ(rooms6.items.back().id, 12u);
    EXPECT_EQ(rooms6.header[WallGraph::kNextEdgeId], 13);

    lot.wallGraphs.back().header[WallGraph::kNextEdgeId] = 9;  // graph 24
    // The largest wall id is 5, but graph 24's counter of 9 is higher and wins. Graph 5 then moves
    // to 10 too, so the two graphs keep counting past the same ids.
    EXPECT_EQ(lot.addWall(0, 1, 1, 2, 1, 1, 0).id, 9u);
    EXPECT_EQ(lot.wallGraphs.front().header[WallGraph::kNextEdgeId], 10);

    // An entry of the wall layer with no wall in walls still uses up its id, so the next one is 20
    // + 1 = 21 although graph 5's counter stands at 10.
    lot.extraWallLayerEntries[20] = {};
    EXPECT_EQ(lot.addWall(0, 2, 1, 3, 1, 1, 0).id, 21u);

    lot.wallGraphs.front().header[WallGraph::kNextEdgeId] = -7;  // negative counts as 0
    lot.wallGraphs.back().header[WallGraph::kNextEdgeId] = -7;
    EXPECT_EQ(lot.addWall(0, 3, 1, 4, 1, 1, 0).id, 22u);
}

TEST(WallEdits, FourWallsCloseATileIntoTheSmallestFreeRoom) {
    Lot lot = editLot(4, 4);
    lot.rooms[0] = 1;  // id 1 is taken somewhere else
    ASSERT_TRUE(lot.addWall(0, 2, 2, 3, 2, 1, 0).ok);
    ASSERT_TRUE(lot.addWall(0, 3, 2, 3, 3, 1, 0).ok);
    ASSERT_TRUE(lot.addWall(0, 3, 3, 2, 3, 1, 0).ok);
    EXPECT_EQ(tileRoom(lot, 0, 2, 2), 0);  // still open
    ASSERT_TRUE(lot.addWall(0, 2, 3, 2, 2, 1, 0).ok);
    EXPECT_EQ(tileRoom(lot, 0, 2, 2), 2);
    EXPECT_EQ(tileRoom(lot, 0, 1, 2), 0);
    EXPECT_EQ(tileRoom(lot, 0, 3, 3), 0);
    // The 1 was written straight into the grid and belongs to no region that addWall made, so
    // graph 5 lists just the outside, 0, and the new room 2.
    EXPECT_EQ(graphOfKind(lot, 5)->values, (std::vector<int32_t>{0, 2}));
    // Graphs without a room grid are left alone; with grid 10 present graph 6 splits too.
    Lot other = editLot(4, 4);
    // Graph 6 takes its rooms from grid 10, so giving the lot that grid, in the size of the main
    // one, lets the box split it; graph 7 has no grid here and keeps only 0.
    other.roomGrids[10] = other.rooms;
    ASSERT_TRUE(addWallBox(other, 0, 1, 1, 2, 2));
    EXPECT_EQ(quarterOf(other, other.roomGrids[10], 0, 1, 1, 2), 1);
    EXPECT_EQ(graphOfKind(other, 6)->values, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(graphOfKind(other, 7)->values, (std::vector<int32_t>{0}));
}

TEST(WallEdits, ADanglingWallNeverSplits) {
    Lot lot = editLot(5, 5);
    ASSERT_TRUE(addWallBox(lot, 0, 1, 1, 4, 3));
    ASSERT_EQ(tileRoom(lot, 0, 2, 2), 1);
    const std::vector<uint16_t> before = lot.rooms;
    ASSERT_TRUE(lot.addWall(0, 2, 1, 2, 2, 1, 0).ok);  // from the box wall into the room
    ASSERT_TRUE(lot.addWall(0, 2, 2, 3, 2, 1, 0).ok);
    ASSERT_TRUE(lot.addWall(0, 0, 0, 1, 0, 1, 0).ok);  // on the open lot
    ASSERT_TRUE(lot.addWall(0, 4, 4, 5, 5, 1, 0).ok);
    EXPECT_EQ(lot.rooms, before);
}

TEST(WallEdits, AWallAcrossAClosedRoomGivesItsLeftSideANewRoom) {
    Lot lot = editLot(6, 4);
    ASSERT_TRUE(addWallBox(lot, 0, 1, 1, 5, 3));
    ASSERT_TRUE(lot.addWall(0, 3, 1, 3, 2, 1, 0).ok);
    ASSERT_EQ(tileRoom(lot, 0, 1, 1), 1);  // not closed yet
    // The second piece reaches the far side of the box and completes the cut at x = 3. The right
    // side keeps id 1 and the left takes the smallest free one, 2; drawn toward -y, the sides
    // would swap.
    ASSERT_TRUE(lot.addWall(0, 3, 2, 3, 3, 1, 0).ok);  // +y: the left side is -x
    for (int64_t y = 1; y < 3; ++y) {
        EXPECT_EQ(tileRoom(lot, 0, 1, y), 2);
        EXPECT_EQ(tileRoom(lot, 0, 2, y), 2);
        EXPECT_EQ(tileRoom(lot, 0, 3, y), 1);
        EXPECT_EQ(tileRoom(lot, 0, 4, y), 1);
    }
    EXPECT_EQ(graphOfKind(lot, 5)->values, (std::vector<int32_t>{0, 1, 2}));
}

TEST(WallEdits, ADiagonalWallSplitsTheTileQuarters) {
    Lot lot = editLot(3, 3);
    ASSERT_TRUE(addWallBox(lot, 0, 1, 1, 2, 2));
    ASSERT_TRUE(lot.addWall(0, 1, 1, 2, 2, 1, 0).ok);  // left is the upper-left half: quarters 0 and 1
    // Quarters run from the low-x side to high y, high x and low y, so the diagonal puts 0 and 1
    // on one side and 2 and 3 on the other.
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 0), 2);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 1), 2);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 2), 1);
    EXPECT_EQ(quarterOf(lot, lot.rooms, 0, 1, 1, 3), 1);
}

// Two tiles in one box, split by the wall (2, 1)-(2, 2): room 3 on its right (+x), 5 on its left.
Lot twoRooms() {
    Lot lot = editLot(4, 3);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a Lot.
    EXPECT_TRUE(addWallBox(lot, 0, 1, 1, 3, 2));
    EXPECT_TRUE(lot.addWall(0, 2, 1, 2, 2, 1, 0).ok);
    test::fillQuarters(lot, lot.rooms, 0, 2, 1, 3, 2, 3);
    test::fillQuarters(lot, lot.rooms, 0, 1, 1, 2, 2, 5);
    // The ids were painted over the ones addWall gave, 1 and 2, so the graph values and the rooms
    // stored on walls still name those. A recompute without merges brings them in line with the
    // grid.
    lot.recomputeRooms({});
    return lot;
}

TEST(WallEdits, RemovingAWallRecordsTheRoomsItSeparatedAndRecomputeJoinsThem) {
    Lot lot = twoRooms();
    const size_t vertices = graphOfKind(lot, 5)->vertices.size();
    std::vector<RoomMerge> merges;
    const std::optional<LotWall> removed = lot.removeWall(0, 2, 2, 2, 1, &merges);  // either way round
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->x1, 2.0f);
    EXPECT_EQ(removed->y1, 1.0f);
    EXPECT_EQ(merges, (std::vector<RoomMerge>{{5, 3, 5}}));  // graphs without a grid record nothing
    EXPECT_EQ(lot.walls.size(), 6u);
    for (const WallGraph& g : lot.wallGraphs)
        for (const WallGraph::Item& item : g.items) EXPECT_NE(item.id, removed->id) << g.instance;
    EXPECT_EQ(graphOfKind(lot, 5)->vertices.size(), vertices);  // the box still uses both ends
    EXPECT_EQ(tileRoom(lot, 0, 1, 1), 5);                       // nothing renumbered yet

    // The entry {5, 3, 5} names graph 5 and the rooms 3 and 5; the joined region keeps 3, and 5
    // leaves the graph's values.
    lot.recomputeRooms(merges);
    EXPECT_EQ(tileRoom(lot, 0, 1, 1), 3);
    EXPECT_EQ(tileRoom(lot, 0, 2, 1), 3);
    EXPECT_EQ(tileRoom(lot, 0, 0, 0), 0);
    EXPECT_EQ(graphOfKind(lot, 5)->values, (std::vector<int32_t>{0, 3}));
}

TEST(WallEdits, RecomputeSetsTheRoomsOnBothSidesOfItemsAndWalls) {
    const Lot lot = twoRooms();
    const LotWall* middle = lot.findWallSegment(0, 2, 1, 2, 2);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->room1, 3);  // right
    EXPECT_EQ(middle->room2, 5);
    const LotWall* bottom = lot.findWallSegment(0, 1, 1, 2, 1);  // +x: the room lies on its left
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->room1, 0);
    EXPECT_EQ(bottom->room2, 5);
    for (const WallGraph::Item& item : graphOfKind(lot, 5)->items) {
        if (item.id != middle->id) continue;
        EXPECT_EQ(item.firstValue, 3);
        EXPECT_EQ(item.secondValue, 5);
    }
}

TEST(WallEdits, OpeningAGroundRoomToTheLotMakesItOutside) {
    Lot lot = editLot(3, 3);
    ASSERT_TRUE(addWallBox(lot, 0, 1, 1, 2, 2));
    ASSERT_EQ(tileRoom(lot, 0, 1, 1), 1);
    std::vector<RoomMerge> merges;
    ASSERT_TRUE(lot.removeWall(0, 1, 1, 2, 1, &merges));
    EXPECT_EQ(merges, (std::vector<RoomMerge>{{5, 0, 1}}));
    lot.recomputeRooms(merges);
    EXPECT_EQ(tileRoom(lot, 0, 1, 1), 0);
    EXPECT_EQ(graphOfKind(lot, 5)->values, (std::vector<int32_t>{0}));
}

TEST(WallEdits, RecomputeGivesASecondRegionOfOneIdTheSmallestFreeId) {
    Lot lot = editLot(6, 3);
    ASSERT_TRUE(addWallBox(lot, 0, 1, 1, 3, 2));
    ASSERT_TRUE(addWallBox(lot, 0, 4, 1, 5, 2));
    test::fillQuarters(lot, lot.rooms, 0, 1, 1, 3, 2, 4);
    test::fillQuarters(lot, lot.rooms, 0, 4, 1, 5, 2, 4);  // same id, another region
    lot.recomputeRooms({});
    EXPECT_EQ(tileRoom(lot, 0, 1, 1), 4);  // the larger region keeps it
    // 1 is free again because both ids that the boxes first got, 1 and 2, were painted over with
    // 4.
    EXPECT_EQ(tileRoom(lot, 0, 4, 1), 1);
    // Above ground, a quarter of room 0 without floor stays outside; one with floor does not.
    Lot upper = editLot(3, 3, 2);
    ASSERT_TRUE(addWallBox(upper, 1, 1, 1, 2, 2));
    test::fillQuarters(upper, upper.rooms, 1, 1, 1, 2, 2, 0);
    upper.floorQuarters.assign(upper.rooms.size(), 0);
    ASSERT_TRUE(upper.setFloorQuarter(1, 1, 1, 2, 9));
    // The decision falls per quarter, not per tile: quarter 2 has floor and gets room 1, while
    // quarter 0 of the same tile, inside the same walls, stays 0.
    upper.recomputeRooms({});
    EXPECT_EQ(quarterOf(upper, upper.rooms, 1, 1, 1, 2), 1);
    EXPECT_EQ(quarterOf(upper, upper.rooms, 1, 1, 1, 0), 0);
}

TEST(WallEdits, RemovingNothingChangesNothing) {
    Lot lot = twoRooms();
    const Lot before = lot;
    std::vector<RoomMerge> merges;
    EXPECT_FALSE(lot.removeWall(0, 0, 0, 1, 0, &merges));
    EXPECT_FALSE(lot.removeWall(1, 2, 1, 2, 2, &merges));  // another level
    EXPECT_TRUE(merges.empty());
    EXPECT_TRUE(lot == before);
    // A lone wall's ends go with it.
    ASSERT_TRUE(lot.addWall(0, 0, 0, 0, 1, 1, 0).ok);
    ASSERT_TRUE(lot.removeWall(0, 0, 1, 0, 0));
    // Both ends, (0, 0) and (0, 1), were used by this wall alone, so the vertex list must be back
    // to what it was before.
    EXPECT_EQ(graphOfKind(lot, 5)->vertices, graphOfKind(before, 5)->vertices);
}

TEST(WallEdits, FindWallSegmentMatchesStoredFloatsWithinAThousandth) {
    Lot lot = editLot(4, 4);
    LotWall wall;
    wall.x1 = 1.0004f, wall.y1 = 2, wall.x2 = 1, wall.y2 = 2.9995f;
    lot.walls.push_back(wall);
    // The ends are off by 0.0004 and 0.0005, within the tolerance, and the result must point at
    // the stored wall, not a copy.
    EXPECT_EQ(lot.findWallSegment(0, 1, 2, 1, 3), &lot.walls.front());
    EXPECT_EQ(lot.findWallSegment(0, 1, 3, 1, 2), &lot.walls.front());
    EXPECT_EQ(lot.findWallSegment(1, 1, 2, 1, 3), nullptr);
    wall.x1 = 1.002f;
    lot.walls = {wall};
    EXPECT_EQ(lot.findWallSegment(0, 1, 2, 1, 3), nullptr);
    // Comparisons with NaN are false, so a check written as "reject when the difference is too
    // large" would let this wall match; the check has to accept on small differences instead.
    wall.x1 = std::numeric_limits<float>::quiet_NaN();
    lot.walls = {wall};
    EXPECT_EQ(lot.findWallSegment(0, 1, 2, 1, 3), nullptr);
}

TEST(WallEdits, StringMapIdOf) {
    // idOf returns the id of a name already in the map; otherwise it stores the name under the
    // largest id plus one, or under the minimum if that is higher: after 7 comes 8, or 20 when the
    // minimum is 20.
    struct Case {
        LotStringMap map;
        std::string name;
        uint16_t minimum;
        uint16_t id;
    } cases[] = {
        {{{0, "a"}, {7, "b"}}, "c", 0, 8},
        {{{0, "a"}, {7, "b"}}, "b", 0, 7},
        {{{0, "a"}, {7, "b"}}, "B", 0, 8},  // case-sensitive
        {{{0, "a"}, {7, "b"}}, "c", 20, 20},
        {{}, "c", 0, 0},
        {{}, "c", 5, 5},
        // Past the largest id of 0xFFFE or 0xFFFF the smallest free id is taken: no entry is
        // replaced and 0xFFFF ("none") is never given.
        {{{0, "a"}, {1, "b"}, {0xFFFF, "z"}}, "c", 0, 2},
        {{{0, "a"}, {0xFFFE, "y"}}, "c", 0, 1},
        {{{0, "a"}, {0xFFFE, "y"}}, "c", 0x8000, 0x8000},
    };
    for (Case& c : cases) {
        const LotStringMap before = c.map;
        EXPECT_EQ(c.map.idOf(c.name, c.minimum), c.id) << c.name;
        EXPECT_EQ(c.map.at(c.id), c.name);
        for (const auto& [id, name] : before) {
            if (id != c.id) {
                EXPECT_EQ(c.map.at(id), name);
            }
        }
        EXPECT_EQ(c.map.idOf(c.name, c.minimum), c.id);  // found the second time
    }
}

}  // namespace
}  // namespace qvt
