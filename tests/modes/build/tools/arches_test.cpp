// Fence arches and dormers.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::BuilderTest;

using test::kSign;

// The builder counts the ground as level 1, while the house's own calls count it as level 0. One
// gate costs 100, so the fixture's 5000 falls to 4900.
TEST_F(BuilderTest, ArchesGoOnOneFreeEdge) {
    const FenceArchEntry& gate = catalog.fenceArches[0];
    BuildEditResult r = builder->placeArch(1, 4, 4, 5, 4, gate);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "Gate on (4,4)-(5,4) for " + kSign + "100");
    EXPECT_EQ(funds(), 4900);
    // The ends are given in reverse here: an arch belongs to an edge, whichever end is named
    // first.
    EXPECT_TRUE(house.hasArchAt(0, 5, 4, 4, 4));
    EXPECT_EQ(builder->placeArch(1, 4, 4, 5, 4, gate).message, "the arch is there already");

    struct Row {
        const char* what;
        RunSegment edge;
        int code;
        std::string message;
    };
    // The fence ends at corner (8,6), where the last placement of this test starts.
    ASSERT_TRUE(builder->drawFence(1, 6, 6, 8, 6, catalog.fences[0]).ok);
    // This one wall section serves two rows: (3,8)-(4,8) only shares its end corner, while
    // (2,8)-(3,8) is the very same edge.
    ASSERT_TRUE(builder->drawWall(1, 2, 8, 3, 8).ok);
    // Corners are stored x first, 13 to a column for 12 tiles, so (9,3) is entry 120. Its
    // neighbour (9,2) stays at 0, which makes the edge between them slope.
    house.elevations[static_cast<size_t>(9 * 13 + 3)] = 0.5f;  // corner (9, 3)
    const std::vector<Row> rows = {
        {"a diagonal", {2, 2, 3, 3}, 76, "cannot build diagonally"},
        {"two edges long", {2, 2, 4, 2}, 0, "an arch spans one tile edge"},
        {"touching another arch", {5, 4, 6, 4}, 12, "cannot place the arch: it would intersect other objects"},
        {"next to a wall end", {3, 8, 4, 8}, 80, "cannot place the arch next to a wall"},
        {"off the lot", {0, 0, 1, 0}, 64, "cannot place the arch off the lot"},
        {"on the outer ring", {1, 0, 1, 1}, 69, "cannot place the arch off the lot"},
        {"on sloped ground", {9, 2, 9, 3}, 73, "cannot place the arch: the ground is not flat"},
        {"on a wall", {2, 8, 3, 8}, 65, "cannot place the arch: a wall or an arch is on that edge"},
    };
    for (const Row& row : rows) {
        r = builder->placeArch(1, row.edge.x0, row.edge.y0, row.edge.x1, row.edge.y1, gate);
        // The two-edge row is refused with code 0, so a zero code does not mean success and ok has
        // to be checked by itself.
        EXPECT_FALSE(r.ok) << row.what;
        EXPECT_EQ(r.errorCode, row.code) << row.what;
        EXPECT_EQ(r.message, row.message) << row.what;
    }
    // Starting at the end of a fence is allowed, unlike starting at the end of a wall, which gives
    // code 80 above.
    r = builder->placeArch(1, 8, 6, 9, 6, gate);
    EXPECT_TRUE(r.ok) << "in line with a fence: " << r.message;
}

TEST_F(BuilderTest, ArchClearance) {
    const FenceArchEntry& gate = catalog.fenceArches[0];
    // The chair stands 0.02 from corner (5,5), one end of the arch, so it is on the spot of the
    // post.
    vm::Object& post = place(test::kBuilderChair, 5.02f, 5.0f);
    BuildEditResult r = builder->placeArch(1, 4, 5, 5, 5, gate);
    EXPECT_EQ(r.errorCode, 79);
    EXPECT_EQ(r.message, "cannot place the arch: an object is on its fence post");
    // Now the chair is in the middle of tile (5,4), past the arch's end at x = 5. The post is
    // clear, but the arch is still refused, with another code.
    post.x = 5.5f;
    post.y = 4.5f;
    r = builder->placeArch(1, 4, 5, 5, 5, gate);
    EXPECT_EQ(r.errorCode, 12) << "a chair in the tiles after the arch, at its end";
    // At (-1,-1) the chair is out of the way, leaving money as the only obstacle: 99 is one short
    // of the price.
    post.x = post.y = -1;
    setFunds(99);
    r = builder->placeArch(1, 4, 5, 5, 5, gate);
    EXPECT_EQ(r.errorCode, 22);
    EXPECT_EQ(r.message, "not enough money (" + kSign + "100)");
}

// Deletion returns 80 of the 100 paid and reports it as a negative cost, so funds go from 4900 to
// 4980.
TEST_F(BuilderTest, DeletingAnArchPaysBack) {
    const FenceArchEntry& gate = catalog.fenceArches[0];
    ASSERT_TRUE(builder->placeArch(1, 4, 4, 5, 4, gate).ok);
    BuildEditResult r = builder->deleteArch(1, 5, 4, 4, 4, &gate);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "arch taken off for " + kSign + "80");
    EXPECT_EQ(r.cost, -80);
    EXPECT_EQ(funds(), 4980);
    EXPECT_FALSE(house.hasArchAt(0, 4, 4, 5, 4));
    EXPECT_EQ(builder->deleteArch(1, 5, 4, 4, 4, &gate).message, "no arch there");
    // The refused second deletion took no undo step: a single undo reaches the successful one,
    // bringing back the arch and taking the 80 again.
    ASSERT_TRUE(builder->undo());
    EXPECT_TRUE(house.hasArchAt(0, 4, 4, 5, 4));
    EXPECT_EQ(funds(), 4900);
}

// Kind 7 facing 0 covers two tiles in x and four in y from its start corner. The walls go on house
// level 0 and the roof on level 1.
TEST_F(BuilderTest, DormersAddWallsAndTheirRoof) {
    BuildEditResult r = builder->placeDormer(7, 1, 4, 2, 0);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "a 2-wide gable dormer at (4,2)-(6,6) for " + kSign + "840");
    ASSERT_EQ(house.roofs.size(), 1u);
    EXPECT_EQ(house.roofs[0].type, 4u);
    EXPECT_EQ(house.roofs[0].level, 1);
    EXPECT_NE(house.findWallSegment(0, 4, 2, 4, 3), nullptr);

    // On the top level it adds the level above for its roof; kind 8 facing 2 reaches -x.
    r = builder->placeDormer(8, 2, 10, 4, 2);
    // From (10,4) the dormer would cover (5,4)-(10,7), which overlaps the first one's (4,2)-(6,6).
    EXPECT_EQ(r.message, "cannot place a dormer: a wall is in the way at (5,5)") << "the first one's gable wall";
    r = builder->placeDormer(8, 2, 10, 8, 2);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "a 3-wide gable dormer at (5,8)-(10,11) for " + kSign + "1120");
    EXPECT_EQ(house.levelCount, 3);
    EXPECT_EQ(house.roofs.back().level, 2);
    // The undo must take away the added level along with the walls and roof. The first dormer
    // stays and blocks a later case.
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.levelCount, 2);

    EXPECT_EQ(builder->placeDormer(5, 1, 4, 2, 0).message, "not a dormer");
    r = builder->placeDormer(9, 5, 4, 2, 0);
    EXPECT_EQ(r.errorCode, 6);
    r = builder->placeDormer(11, 1, 10, 10, 0);
    EXPECT_EQ(r.errorCode, 2);
    EXPECT_EQ(r.message, "cannot place a dormer: out of the lot");
    // Corner (5,2) lies on the front of the first dormer, between its sides at x = 4 and x = 6.
    r = builder->placeDormer(9, 1, 5, 2, 0);
    EXPECT_EQ(r.errorCode, 8);
    EXPECT_EQ(r.message, "cannot place a dormer: a wall is in the way at (5,2)");
    r = builder->placeDormer(9, 1, 8, 8, 6);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(house.roofs.back().type, 5u);
    EXPECT_EQ(r.message, "a 1-wide hip dormer at (8,8)-(11,9) for " + kSign + "560");
}

TEST_F(BuilderTest, ADormerUpstairsNeedsNoSupportButNoTaviInTheWay) {
    BuildEditResult r = builder->placeDormer(6, 2, 4, 4, 0);
    EXPECT_TRUE(r.ok) << "nothing holds it up, which a dormer ignores: " << r.message;
    // Clears the upstairs dormer so that the Tavi, standing in the start tile (4,4), is what stops
    // the next one.
    ASSERT_TRUE(builder->undo());
    tavi(4.5f, 4.5f, 1);
    r = builder->placeDormer(6, 1, 4, 4, 0);
    EXPECT_EQ(r.errorCode, 75);
    EXPECT_EQ(r.message, "cannot place a dormer: a Tavi is in the way");
}

}  // namespace
}  // namespace qvt
