// The edge test and the segment check of one unit section, and the corner rules that the
// levelling under new walls goes through.
#include <gtest/gtest.h>

#include <functional>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::BuilderTest;

// testEdge counts levels from 0, as addWall does, while checkEdge in the tests below counts the
// ground as 1. The modes are 0 for a wall, 1 for a fence and 2 for an arch, and 0 as a result
// means the edge is free.
TEST_F(BuilderTest, TheEdgeTestInItsOrder) {
    house.addWall(0, 2, 2, 3, 2, 1, 0);
    // Pattern 300 makes this a fence, where pattern 1 above makes a wall. The rows rely on the
    // difference: an arch may go over the fence, but a wall may not.
    house.addWall(0, 5, 2, 6, 2, 300, 0);
    house.addArch(0, 8, 2, 9, 2);
    house.lockedTiles.assign(12 * 12 * 2, 0);
    // Tile (10, 6) is one of the two tiles beside the edge (10,6)-(11,6). One locked side stops a
    // wall with 69 but not a fence.
    house.lockedTiles[static_cast<size_t>(house.tileIndex(0, 10, 6))] = 1;
    house.elevations[static_cast<size_t>(5 * 13 + 8)] = 0.5f;  // corner (5, 8)
    struct Row {
        const char* what;
        RunSegment edge;
        int mode;
        int code;
    };
    // Some rows name an edge from its far end: {3, 2, 2, 2} still finds the wall stored as
    // (2,2)-(3,2), so the direction of an edge must not matter.
    const std::vector<Row> rows = {
        {"free", {4, 4, 5, 4}, 0, 0},
        {"a wall on the border row", {0, 0, 1, 0}, 0, 64},
        {"a fence on the border row", {0, 0, 1, 0}, 1, 0},
        {"an arch on the border row", {0, 0, 1, 0}, 2, 64},
        {"a wall there", {3, 2, 2, 2}, 1, 65},
        {"an arch touching a wall", {3, 2, 3, 3}, 2, 80},
        {"a wall touching a wall", {3, 2, 3, 3}, 0, 0},
        {"a fence there", {5, 2, 6, 2}, 0, 65},
        {"an arch over a fence", {5, 2, 6, 2}, 2, 0},
        {"a wall over an arch", {8, 2, 9, 2}, 0, 65},
        {"a fence over an arch", {8, 2, 9, 2}, 1, 0},
        {"a wall touching an arch", {9, 2, 10, 2}, 0, 77},
        {"a fence touching an arch", {9, 2, 10, 2}, 1, 0},
        {"a wall beside a locked tile", {10, 6, 11, 6}, 0, 69},
        {"a fence beside one locked tile", {10, 6, 11, 6}, 1, 0},
        {"an arch on sloped ground", {5, 7, 5, 8}, 2, 73},
        {"a wall on sloped ground", {5, 7, 5, 8}, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(builder->testEdge(0, row.edge.x0, row.edge.y0, row.edge.x1, row.edge.y1, row.mode), row.code)
            << row.what;
}

// checkEdge answers with a message, empty when the edge is free, and gives the code through a
// pointer. The expected code 0 in a row stands for a pointer left untouched.
TEST_F(BuilderTest, TheSegmentCheckAnswersWithItsCodes) {
    house.addWall(0, 7, 7, 8, 7, 2, 0);  // a wall kind that holds nothing up
    house.addWall(0, 9, 7, 10, 7, 1, 0);
    // The arch ends at corner (2, 9), where the tested edge (2,9)-(3,9) begins, so sharing a
    // corner is enough for code 77.
    house.addArch(0, 1, 9, 2, 9);
    house.elevations[static_cast<size_t>(3 * 13 + 9)] = 0.5f;  // ground corner (3, 9)
    // All four quarters of tile (4, 4) one level up get a floor. That is what lets the storey 2
    // wall on (4,4)-(5,4) pass, while (6,4)-(6,5) has neither floor nor wall to hold it.
    for (int q = 0; q < 4; ++q) house.setFloorQuarter(1, 4, 4, q, 1);
    struct Row {
        const char* what;
        int level;
        RunSegment edge;
        bool fence;
        bool skipFlat;
        int code;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"free ground", 1, {4, 4, 5, 4}, false, false, 0, ""},
        {"no such level", 3, {4, 4, 5, 4}, false, false, 64, "no such level"},
        {"out of the lot", 1, {12, 4, 13, 4}, false, false, 64, "out of the lot"},
        {"on the border for a wall", 1, {0, 4, 0, 5}, false, false, 64, "out of the lot"},
        {"a fence on the border", 1, {0, 4, 0, 5}, true, false, 0, ""},
        {"next to an arch", 1, {2, 9, 3, 9}, false, false, 77, "next to an arch"},
        {"a partition", 1, {9, 7, 10, 7}, true, false, 65, "a partition is on that edge"},
        {"a wall on a slope", 1, {3, 8, 3, 9}, false, false, 73, "the ground must be flat"},
        {"a dormer's wall on a slope", 1, {3, 8, 3, 9}, false, true, 0, ""},
        {"a fence on a slope", 1, {3, 8, 3, 9}, true, false, 0, ""},
        {"upstairs over a floor", 2, {4, 4, 5, 4}, false, false, 0, ""},
        {"upstairs over nothing", 2, {6, 4, 6, 5}, false, false, 72, "nothing holds it up"},
        {"upstairs over a wall that holds", 2, {9, 7, 10, 7}, false, false, 0, ""},
        {"upstairs over a wall that does not", 2, {7, 7, 8, 7}, false, false, 72, "nothing holds it up"},
    };
    for (const Row& row : rows) {
        // A value that is no row's code, so a write on success would show.
        int code = -7;
        const std::string message =
            builder->checkEdge(row.level, row.edge.x0, row.edge.y0, row.edge.x1, row.edge.y1, &code, row.fence,
                               row.skipFlat);
        EXPECT_EQ(message, row.message) << row.what;
        EXPECT_EQ(code, row.code == 0 ? -7 : row.code) << row.what << ": the code is written on a failure only";
    }
}

TEST_F(BuilderTest, FencesTooSteepAndBelowTheGround) {
    house.elevations[static_cast<size_t>(3 * 13 + 9)] = 1.7320508f;
    EXPECT_EQ(builder->checkEdge(1, 3, 8, 3, 9, nullptr, true, false), "");
    house.elevations[static_cast<size_t>(3 * 13 + 9)] = 1.75f;
    int code = 0;
    EXPECT_EQ(builder->checkEdge(1, 3, 8, 3, 9, &code, true, false), "the terrain is too steep");
    EXPECT_EQ(code, 49);
    // With the lowest level at -1, storey 0 exists and lies below the ground. Only the fence is
    // turned away there.
    Lot deep = test::editLot(6, 6, 2, -1);
    LotBuilder basement(vm, deep, nullptr);
    EXPECT_EQ(basement.checkEdge(0, 2, 2, 3, 2, &code, true, false), "no fences below the ground");
    EXPECT_EQ(code, 28);
    EXPECT_EQ(basement.checkEdge(0, 2, 2, 3, 2, &code, false, false), "") << "a wall there is tested further";
}

// An edge from (4,4) to (5,4) has tile (4, 3) on one side and (4, 4) on the other. A Tavi on
// either storey-matching tile blocks it, as the one standing on (4, 3) does.
TEST_F(BuilderTest, TavisAndObjectsBesideTheEdge) {
    vm::Object& person = tavi(4.5f, 3.5f);
    int code = 0;
    EXPECT_EQ(builder->checkEdge(1, 4, 4, 5, 4, &code, false, false), "a Tavi is in the way");
    EXPECT_EQ(code, 75);
    person.level = 2;
    EXPECT_EQ(builder->checkEdge(1, 4, 4, 5, 4, &code, false, false), "") << "one storey up";

    // A straight edge runs between tiles, so a chair on (6, 6) alone does not hinder (6,6)-(7,6).
    // The diagonal (6,6)-(7,7) cuts through the chair's tile and is refused with 12.
    vm::Object& chair = place(test::kBuilderChair, 6.5f, 6.5f);
    EXPECT_EQ(builder->checkEdge(1, 6, 6, 7, 6, &code, false, false), "") << "a chair on one side";
    EXPECT_EQ(builder->checkEdge(1, 6, 6, 7, 7, &code, false, false), "an object is in the way");
    EXPECT_EQ(code, 12);
    vm::Object& other = place(test::kBuilderChair, 6.5f, 5.5f);
    EXPECT_EQ(builder->checkEdge(1, 6, 6, 7, 6, &code, false, false), "") << "two objects of two groups";
    // Sharing a lead makes the two chairs one group, on tiles (6, 5) and (6, 6), which the wall
    // would split.
    other.data[vm::data::MultiTileLead] = chair.id;
    EXPECT_EQ(builder->checkEdge(1, 6, 6, 7, 6, &code, false, false), "an object is in the way")
        << "a group standing on both sides";
}

// The house is built up step by step, so each expectation depends on the edits before it. The
// returned code is 0 when the corner may move, and the last argument picks which rules are
// applied.
TEST_F(BuilderTest, CornerMovesFollowTheirRules) {
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, 0.0f, kStandardCornerRules), 0) << "unchanged";
    EXPECT_EQ(builder->checkCornerMove(0, 0, 5, 0.0f, kStandardCornerRules), 98) << "the edge ring, even unchanged";
    // The height limits are inclusive at 28.125. One small step past them gives 102 upward and 101
    // downward.
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, 28.125f, EditableTiles | HeightLimits), 0);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, 28.13125f, EditableTiles | HeightLimits), 102);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, -28.13125f, EditableTiles | HeightLimits), 101);
    EXPECT_EQ(builder->checkCornerMove(4, 5, 5, 0.5f, kStandardCornerRules), 89);
    house.setFloorQuarter(0, 5, 5, 0, 1);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, 0.5f, kStandardCornerRules), 90);
    // The floor quarter is taken away again, because it would still answer with 90 and hide the
    // wall's 91.
    house.setFloorQuarter(0, 5, 5, 0, 0);
    house.addWall(0, 5, 5, 5, 6, 1, 0);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 5, 0.5f, kStandardCornerRules), 91);
    // Asked one level up, the same corner gives 92 instead of 91: the wall stands on the level
    // below it.
    EXPECT_EQ(builder->checkCornerMove(1, 5, 5, 3.5f, kStandardCornerRules), 92);
    house.addWall(0, 7, 7, 8, 8, 1, 0);
    EXPECT_EQ(builder->checkCornerMove(0, 7, 7, 0.5f, kStandardCornerRules), 0) << "a diagonal wall does not block";
    // A fence lets its corner move as long as the slope stays within the limit checkEdge uses for
    // fences: 1.7 passes and 1.8 gives 49.
    house.addWall(0, 3, 3, 3, 4, 300, 0);
    EXPECT_EQ(builder->checkCornerMove(0, 3, 3, 1.7f, kStandardCornerRules), 0);
    EXPECT_EQ(builder->checkCornerMove(0, 3, 3, 1.8f, kStandardCornerRules), 49);
    tavi(9.5f, 9.5f);
    EXPECT_EQ(builder->checkCornerMove(0, 9, 9, 0.5f, kStandardCornerRules), 97);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 8, 2.5f, kStandardCornerRules), 0) << "the floor corner above may rise";
    house.setFloorQuarter(1, 5, 8, 0, 1);
    EXPECT_EQ(builder->checkCornerMove(0, 5, 8, 2.5f, kStandardCornerRules), 105) << "a floor up there holds it";
}

// levelWallCorners answers with a bool and also fills in a code. Either every corner in the list
// is levelled or none is, and the level above ends up at 3.0 over the levelled corner.
TEST_F(BuilderTest, LevellingWallCornersIsAllOrNothing) {
    house.elevations[static_cast<size_t>(4 * 13 + 4)] = 0.5f;
    house.elevations[static_cast<size_t>(6 * 13 + 4)] = 0.5f;
    int code = -3;
    EXPECT_TRUE(builder->levelWallCorners(0, {{4, 4}, {6, 4}}, 0.0f, true, code));
    EXPECT_EQ(house.elevation(0, 4, 4), 0.0f);
    EXPECT_EQ(house.elevation(1, 4, 4), 3.0f);
    house.elevations[static_cast<size_t>(4 * 13 + 4)] = 0.5f;
    // Corner (0, 8) lies on the edge ring, which may not move (98). It comes second in the list,
    // so the valid corner (4, 4) before it shows whether anything was left written.
    house.addWall(0, 0, 8, 0, 9, 1, 0);
    EXPECT_FALSE(builder->levelWallCorners(0, {{4, 4}, {0, 8}}, 0.0f, true, code));
    EXPECT_EQ(code, 98);
    EXPECT_EQ(house.elevation(0, 4, 4), 0.5f) << "nothing written";
    house.waterLevels.assign(13 * 13, -5.0f);
    // Only corner (4, 4) has water above the target height, 1.0 against 0.0; the others stay at
    // -5.
    house.waterLevels[static_cast<size_t>(4 * 13 + 4)] = 1.0f;
    EXPECT_FALSE(builder->levelWallCorners(0, {{4, 4}}, 0.0f, true, code));
    EXPECT_EQ(code, 71);
    house.waterLevels.clear();
    house.pools.push_back({1, 3, 3, 0, 1, 1, 1.0f, 0, 0});
    EXPECT_FALSE(builder->levelWallCorners(0, {{4, 4}}, 0.0f, true, code));
    // The code was 71 before this call, so 0 is written here along with the failure. A caller must
    // judge by the returned bool and not by the code.
    EXPECT_EQ(code, 0) << "a pool is the only objection";
}

}  // namespace
}  // namespace qvt
