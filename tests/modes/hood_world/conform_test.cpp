/*
 * Tests how ground, roads and decorations are fitted to a lot on small worlds built in memory, and
 * how the result reaches a neighborhood package on disk. A test shapes the terrain and the
 * builder's pieces first and calls build() after that, since the edits work from the context.
 * conformToLot answers with a plan of vertex heights and changed road pieces;
 * applyLotToNeighborhood takes such heights and pieces and writes them. The terrain's own
 * smoothing and flattening change heights in place and return how many vertices changed. The guard
 * that keeps writes out of the game's folder is tested beside them.
 */
#include "modes/hood_world/conform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "files/neighborhood_loader.h"
#include "modes/hood_world/package_rewrite.h"
#include "res/dbpf_package.h"
#include "res/resource_writers.h"
#include "tests/modes/hood_world/world_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;
using testing::kGround;
using testing::kRoadZ;
using testing::World;
using test::placementAt;
using test::roadPiece;

// The corners are grid vertices and both ends belong to the lot: x 2 to 5 and y 7 to 10 is 3 by 3
// tiles but 4 by 4 vertices.
constexpr TileRect kLot{2, 7, 5, 10};

// Matches part of a line, so a test can leave out counts and heights it does not care about; with
// no lines the answer is false.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(Conform, TheRoadsBesideTheFrontTakeItsHeightOnTheGrid) {
    World w;
    // The height is snapped before use: 5.3 becomes 5.25, which is 14 times 0.375.
    const ConformPlan plan = conformToLot(w.build(), kLot, 3, 5.3f);
    EXPECT_EQ(plan.lines.at(0), "1 abutting roads on edge 0 flattened to 5.250000");
    EXPECT_EQ(plan.lines.at(1), "1 abutting roads on edge 2 flattened to 5.250000");
    // Both vertices lie one column outside the lot, x 1 before its edge at 2 and x 6 past its edge
    // at 5, so they belong to the road tiles beside it and not to its own ground.
    EXPECT_FLOAT_EQ(plan.heights.at({1, 7}), 5.25f);
    EXPECT_FLOAT_EQ(plan.heights.at({6, 8}), 5.25f);
    EXPECT_TRUE(plan.changedRoads.count(1));
    EXPECT_TRUE(plan.changedRoads.count(5));

    // In the grid's first column there is no edge-0 strip.
    const ConformPlan first = conformToLot(w.context, {0, 7, 3, 10}, 3, 5.3f);
    EXPECT_FALSE(anyLineHas(first.lines, "on edge 0"));
    EXPECT_TRUE(anyLineHas(first.lines, "on edge 2 flattened"));
    // A context that was not filled gives a plan without lines, not an exception.
    EXPECT_TRUE(conformToLot(SiteContext{}, kLot, 3, 5.3f).lines.empty());
}

TEST(Conform, ARoadThatMeetsAnotherLotAtAnotherHeightIsLeftAlone) {
    World w;
    // Lot 1 covers x 5 to 8 and so shares the column x 5 with the lot being placed. Its ground is
    // raised to 6 while the new front asks for 5.25, so flattening the road on edge 2 would move
    // ground that lot 1 meets.
    w.addLot(1, 5, 7, 3, 3, 3, 0x8);
    for (uint32_t x = 5; x <= 8; ++x)
        for (uint32_t y = 7; y <= 10; ++y) test::setVertex(w.terrain, x, y, 6.0f);
    const ConformPlan plan = conformToLot(w.build(), kLot, 3, kGround);
    EXPECT_TRUE(anyLineHas(plan.lines, "abutting roads on edge 2 left as they are"));
    // The edges are judged apart: leaving edge 2 as it is does not hold back edge 0.
    EXPECT_TRUE(anyLineHas(plan.lines, "1 abutting roads on edge 0 flattened to 5.250000"));
    // The run through it is fixed beside both lots: the ground it meets stays.
    const auto kept = plan.heights.find({6, 7});
    // The plan may leave the vertex out or list it at its present 6; either way the ground stays.
    EXPECT_TRUE(kept == plan.heights.end() || kept->second == 6.0f);
}

TEST(Conform, ARunLeadingAwayIsEasedBetweenItsFixedEnds) {
    World w;
    w.terrain = test::flatTerrain(16, 16, 0, -5);
    w.builder = {};
    // Pieces are numbered in the order they are added: 0 to 3 lie on x 2 to 5, 4 to 7 on x 6 to 9,
    // and 8 is the junction at x 10. Each road height is 0.4 above its ground, 0 along the run and
    // 8 at the junction.
    w.builder.roadAlongX(2, 6, 7, 0.4f).roadAlongX(6, 10, 7, 0.4f).road(roadPiece(10, 7, 0xF, 8.4f));
    // The whole column at x 10 stands at 8 and the ground before it at 0, so the climb has to be
    // spread over the four tiles from x 6 to 10.
    for (uint32_t y = 0; y <= 16; ++y) test::setVertex(w.terrain, 10, y, 8.0f);
    const ConformPlan plan = conformToLot(w.build(), kLot, 3, 0);
    ASSERT_TRUE(anyLineHas(plan.lines, "road segments round the lot smoothed"));
    std::vector<float> line;
    for (int32_t x = 6; x <= 10; ++x) line.push_back(plan.heights.at({x, 7}));
    EXPECT_FLOAT_EQ(line.front(), 0);  // beside the lot: fixed
    EXPECT_FLOAT_EQ(line.back(), 8);   // the far end: fixed
    for (size_t i = 1; i < line.size(); ++i) {
        // Strictly greater, so a run that stays flat and then jumps at its end fails as well.
        EXPECT_GT(line[i], line[i - 1]) << i;
        // The road tile spans y 7 to 8; both sides get the same height, which keeps the road level
        // across.
        EXPECT_FLOAT_EQ(plan.heights.at({6 + static_cast<int32_t>(i), 8}), line[i]);
    }
    for (const uint32_t piece : {5u, 6u, 7u}) EXPECT_TRUE(plan.changedRoads.count(piece)) << piece;
    EXPECT_FALSE(plan.changedRoads.count(8));  // the junction ends the run
}

TEST(Conform, PiecesThatOverlapOrLoopJoinOneRunOnce) {
    World w;
    w.builder = {};
    // A piece whose bounds run backwards (x from 80 down to 60) leads from (7, 7) back to
    // (6, 7): followed without end, the run would never stop. A copy of a piece overlaps it.
    Road back = roadPiece(7, 7, 0x5, kRoadZ);
    back.placement.x0 = 80;
    back.placement.x1 = 60;
    w.builder.road(roadPiece(6, 7, 0x5, kRoadZ)).road(roadPiece(7, 7, 0x5, kRoadZ)).road(back);
    w.builder.road(roadPiece(6, 7, 0x5, kRoadZ));
    const ConformPlan plan = conformToLot(w.build(), kLot, 3, kGround);
    // The line counts runs, not pieces: four overlapping pieces give 1. The set holds piece
    // indexes, and the copy at index 3 is in it along with the piece it covers.
    EXPECT_EQ(plan.lines.back(), "1 road segments round the lot smoothed");
    EXPECT_EQ(plan.changedRoads, (std::set<uint32_t>{0, 1, 2, 3}));
}

TEST(Conform, SmoothingEasesTheGroundButNotBesideADecoration) {
    World w;
    w.builder = {};
    w.terrain = test::flatTerrain(16, 16, 0, -5);
    test::setVertex(w.terrain, 6, 6, 9.0f);
    test::setVertex(w.terrain, 9, 9, 9.0f);
    w.builder.flora(placementAt(95, 95, 9, 2), 0x71);  // on tile (9, 9): its vertex is pinned
    w.build();
    const uint32_t changed = w.terrain.smoothUnderLot(w.context, {4, 4, 12, 12}, 0);
    EXPECT_GT(changed, 1u);
    EXPECT_LT(w.terrain.vertexHeight(6, 6), 9.0f);
    // This vertex began at 0; a height above that shows the peak at (6, 6) was spread to its
    // neighbour and not merely cut down.
    EXPECT_GT(w.terrain.vertexHeight(5, 6), 0.0f);
    // 9 is 24 times 0.375, so the pinned vertex also passes the snapping check below without
    // having been moved.
    EXPECT_EQ(w.terrain.vertexHeight(9, 9), 9.0f);
    for (uint32_t j = 4; j <= 12; ++j)
        for (uint32_t i = 4; i <= 12; ++i) {
            const float h = w.terrain.vertexHeight(i, j);
            // The comparison is exact: snapping a height that is already snapped must give back
            // the same float.
            EXPECT_EQ(h, snapHeight(h)) << i << "," << j;
        }

    World none;
    none.terrain = test::flatTerrain(16, 16, 0.3f, -5);
    // With no passes nothing is averaged, yet the rectangle is still snapped: 0 to 2 both ways is
    // 3 by 3 vertices, and these 9 go from 0.3 to 0.375. The vertex at (3, 3) lies outside and
    // keeps 0.3.
    none.context.smoothingPasses = 0;
    none.build();
    EXPECT_EQ(none.terrain.smoothUnderLot(none.context, {0, 0, 2, 2}, 0), 9u);
    EXPECT_FLOAT_EQ(none.terrain.vertexHeight(1, 1), 0.375f);
    EXPECT_FLOAT_EQ(none.terrain.vertexHeight(3, 3), 0.3f);
    Terrain broken;
    // A default terrain has no grid to smooth; the answer is a count of 0, not a failure.
    EXPECT_EQ(broken.smoothUnderLot(none.context, {0, 0, 2, 2}, 0), 0u);
}

TEST(Conform, OpeningFlattensTheGroundUnderEachLotButRoadsAndNeighbours) {
    World w;
    w.terrain = test::flatTerrain(16, 16, 0, -5);
    // floatValue is the height the lot's ground is set to. Lots 1 to 3 have different values, so a
    // vertex set by the wrong one shows.
    w.addLot(1, 2, 7, 3, 3, 3, 0x8).info.floatValue = 4;
    w.addLot(2, 9, 7, 3, 3, 3, 0x8).info.floatValue = 6;
    w.addLot(3, 11, 11, 3, 3, 3, 0x8).info.floatValue = 2;  // within a vertex of lot 2's far row
    Lot& beach = w.addLot(4, 2, 12, 2, 2, 3, 0x8);
    // The reference is used up before the next addLot, because a growing vector of lots may move
    // its elements.
    beach.info.floatValue = 7;
    beach.info.kind = kBeachLotBit;
    w.addLot(5, 14, 2, 3, 3, 3, 0x8).info.floatValue = 7;  // past the grid's last column
    w.build();
    const uint32_t set = w.terrain.flattenUnderLots(w.hood.lots, w.occupants);
    EXPECT_EQ(w.terrain.vertexHeight(3, 9), 4);
    EXPECT_EQ(w.terrain.vertexHeight(2, 7), 0);   // a road vertex
    EXPECT_EQ(w.terrain.vertexHeight(10, 9), 6);
    // Lot 2 ends at y 10 and lot 3 starts at (11, 11). A lot keeps others off one vertex round its
    // footprint, here from (10, 10) on, so (11, 10) is set by neither.
    EXPECT_EQ(w.terrain.vertexHeight(11, 10), 0);  // beside lot 3
    EXPECT_EQ(w.terrain.vertexHeight(12, 13), 2);
    EXPECT_EQ(w.terrain.vertexHeight(3, 13), 0);   // the beach lot keeps its ground
    // Lot 5 would end at x 14 + 3 = 17, so it is skipped whole, even for (15, 3), which lies on
    // the grid.
    EXPECT_EQ(w.terrain.vertexHeight(15, 3), 0);
    EXPECT_GT(set, 0u);
    // The count is of heights that changed, so a second pass over the same lots gives 0.
    EXPECT_EQ(w.terrain.flattenUnderLots(w.hood.lots, w.occupants), 0u);
}

// Lots crowded over one another, some off the grid: each vertex as the rule reads, lot by
// lot against every other, beside the one pass the opening makes.
TEST(Conform, FlatteningCrowdedLotsKeepsEveryVertexAnotherLotReaches) {
    World w;
    w.terrain = test::flatTerrain(40, 30, 0, -5);
    w.builder = test::OccupantsBuilder();  // no roads
    // The seed is fixed, but the standard leaves the distribution's method to the library, so the
    // lots may differ between platforms. That is why the expectation is worked out from the lots
    // drawn and no coordinates are written down.
    std::mt19937 random(7);
    // Positions from -3 to 42 on a 40 by 30 grid let lots hang over any of its sides.
    std::uniform_int_distribution<int32_t> at(-3, 42), size(1, 4);
    for (uint32_t id = 1; id <= 120; ++id) {
        Lot& lot = w.addLot(id, at(random), at(random), static_cast<uint32_t>(size(random)),
                            static_cast<uint32_t>(size(random)), static_cast<uint8_t>(id % 4), 0);
        lot.info.orientation = static_cast<uint8_t>(id % 3);
        // The id as height gives each lot a value of its own from 1 to 120, none equal to the
        // starting 0.
        lot.info.floatValue = static_cast<float>(id);
    }
    w.build();
    Terrain expected = w.terrain;
    const std::vector<Lot>& lots = w.hood.lots;
    for (const Lot& lot : lots) {
        const LotInfo& info = lot.info;
        // A lot past the far sides is skipped whole, while one that starts below 0 is clipped by
        // the loops that follow. The sum is made in 64 bits so that an x of -3 and a width of 2
        // give -1 and do not wrap.
        if (int64_t{info.x} + info.width >= expected.columns || int64_t{info.y} + info.depth >= expected.rows) continue;
        const TileRect own = footprint(info);
        for (int64_t y = std::max(own.y0, 0); y <= std::min<int64_t>(own.y1, expected.rows - 1); ++y)
            for (int64_t x = std::max(own.x0, 0); x <= std::min<int64_t>(own.x1, expected.columns - 1); ++x) {
                bool reached = false;
                for (const Lot& other : lots) {
                    const TileRect o = footprint(other.info);
                    // The other footprint is grown by one vertex all round, so x 5 to 8 reaches 4
                    // to 9. Lots skipped above still count here as neighbours. Lots are told apart
                    // by address, so both loops must go by reference over the same vector.
                    reached = reached || (&other != &lot && x >= o.x0 - 1 && x <= o.x1 + 1 && y >= o.y0 - 1 && y <= o.y1 + 1);
                }
                // A vertex inside two footprints is reached for both of them, so no vertex is set
                // twice and the order of the lots does not matter.
                if (!reached) test::setVertex(expected, static_cast<uint32_t>(x), static_cast<uint32_t>(y), info.floatValue);
            }
    }
    w.terrain.flattenUnderLots(lots, w.occupants);
    EXPECT_EQ(w.terrain.heights, expected.heights);
    // Guards against an empty success: had every lot been crowded out, the two grids would match
    // without any flattening.
    EXPECT_NE(w.terrain.heights, test::flatTerrain(40, 30, 0, -5).heights);
}

TEST(Conform, TheGuardComparesWholePathElements) {
    test::TempDir dir;
    const fs::path game = dir / "Dovemere";
    fs::create_directories(game / "DVData");
    EXPECT_TRUE(isInsideGameData(game, game / "DVData/x.package"));
    // The ".." is resolved before comparing, so this path is inside although it starts in another
    // folder. "Dovemere2" shares the first letters but is another path element, hence outside. An
    // empty path on either side counts as outside.
    EXPECT_TRUE(isInsideGameData(game, dir / "elsewhere/../Dovemere/x"));
    EXPECT_FALSE(isInsideGameData(game, dir / "Dovemere2/x"));
    EXPECT_FALSE(isInsideGameData({}, game / "x"));
    EXPECT_FALSE(isInsideGameData(game, {}));
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { refuseGameDataWrite(game, game / "DVData/x"); }),
              "refusing to write into the game's data (" + (game / "DVData/x").string() + ")");
    const fs::path inside = dir.write("Dovemere/DVData/keep.txt", "x");
    const fs::path outside = dir.write("user/drop.txt", "x");
    // The result tells whether the file was removed. A file of the game stays and gives false,
    // where refuseGameDataWrite throws.
    EXPECT_FALSE(removeUnlessGameData(game, inside));
    EXPECT_TRUE(fs::exists(inside));
    EXPECT_TRUE(removeUnlessGameData(game, outside));
    EXPECT_FALSE(fs::exists(outside));
}

TEST(Conform, ApplyingWritesTheLotRoadsDecorationsAndGround) {
    World w;
    // A tile is 10 units wide: (35, 85) is tile (3, 8), inside the lot, and (135, 85) is tile (13,
    // 8), outside. The prop at (45, 95) is inside too, but its GUID is flagged false below, so it
    // must stay.
    w.builder.flora(placementAt(35, 85, kGround, 2), 0x71).flora(placementAt(135, 85, kGround, 2), 0x71);
    w.builder.prop(placementAt(45, 95, kGround, 2), 0x72);
    w.context.removeOnLotPlop = {{0x71, true}, {0x72, false}};
    w.build();
    test::NeighborhoodBuilder builder("N001");
    // The instances 3 and 4 are checked after the rewrite: a replaced resource keeps its own.
    builder.resource(kTerrainType, 3, w.terrain.serialize())
        .resource(kOccupantsType, 4, w.builder.bytes())
        .resource(type::STR, 7 | kLotNameBit, writeStringTable({"old"}));
    test::TempDir dir;
    const fs::path folder = builder.write(dir.path());
    const fs::path package = folder / "N001_Neighborhood.package";

    LotInfo lot = test::sampleLotInfo(7);
    // Five heights go in and four are reported, because (99, 99) is off the grid and is passed
    // over.
    std::map<Vertex, float> heights{{{1, 7}, 6.0f}, {{2, 7}, 6.0f}, {{1, 8}, 6.0f}, {{2, 8}, 6.0f}, {{99, 99}, 1.0f}};
    std::vector<std::string> lines;
    // Piece 1 is the one road named as changed, so one road is laid; piece 2 is checked below to
    // have kept its height.
    applyLotToNeighborhood(package, w.context, lot, 7, lines, true, {heights, kLot, false, std::set<uint32_t>{1}});
    EXPECT_EQ(lines, (std::vector<std::string>{"1 roads laid on the flattened terrain",
                                               "1 trees and props removed from the lot",
                                               "4 terrain vertices conformed to the lot"}));

    const Neighborhood back = loadNeighborhoodPackage(folder, false);
    ASSERT_NE(back.lot(7), nullptr);
    EXPECT_EQ(back.lot(7)->info, lot);
    DbpfPackage read(package);
    // Gives the first resource of a type. An absent type gives instance 0 and no bytes, which the
    // last check of the test relies on.
    const auto resource = [&](uint32_t type) {
        for (const DbpfEntry& e : read.entries())
            if (e.type == type) return std::pair(e.instance, read.read(e));
        return std::pair(0u, std::vector<uint8_t>{});
    };
    const auto [terrainInstance, terrainBytes] = resource(kTerrainType);
    const auto [occupantsInstance, occupantsBytes] = resource(kOccupantsType);
    EXPECT_EQ(terrainInstance, 3u);
    EXPECT_EQ(occupantsInstance, 4u);
    const Terrain terrain = readTerrain(terrainBytes);
    EXPECT_EQ(terrain.vertexHeight(2, 8), 6.0f);
    const Occupants occupants = readOccupants(occupantsBytes);
    ASSERT_EQ(occupants.flora.size(), 1u);
    EXPECT_EQ(occupants.flora[0].placement.x, 135);
    EXPECT_EQ(occupants.props.size(), 1u);  // not removed on a plop
    // The road keeps its 0.4 above the ground it follows: at (1, 7) and (2, 8) it rose by 0.75.
    EXPECT_FLOAT_EQ(occupants.roads[1].corners[0].z, kRoadZ + 0.75f);
    EXPECT_FLOAT_EQ(occupants.roads[1].corners[2].z, kRoadZ + 0.75f);
    EXPECT_FLOAT_EQ(occupants.roads[2].corners[0].z, kRoadZ);
    EXPECT_TRUE(resource(type::STR).second.empty());  // the lot's names dropped
}

}  // namespace
}  // namespace qvt::hood
