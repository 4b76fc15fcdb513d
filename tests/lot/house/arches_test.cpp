/*
 * Checks how a lot adds, finds, removes and lists arches. Arches are edges of a wall graph of
 * their own and not entries of `lot.walls`; the same edge is recognised with its ends in either
 * order. Adding makes vertices and an edge with the next id, and removing takes only the edge
 * away. The last test fills graphs by hand to show what the listing does with damaged data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lot/house/lot.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

TEST(Arches, AnArchSpansOneTileEdgeOnce) {
    {
        // No graphs before the first wall: the first arch makes the lot's graphs, and a
        // wall drawn after it joins its own.
        Lot bare = test::editLot(6, 6);
        EXPECT_TRUE(bare.addArch(0, 3, 4, 4, 4));
        ASSERT_NE(bare.archGraph(), nullptr);
        EXPECT_EQ(bare.wallGraphs.size(), 8u);
        EXPECT_TRUE(bare.addWall(0, 0, 0, 1, 0, 1, 0).ok);
        EXPECT_TRUE(bare.hasArchAt(0, 3, 4, 4, 4));
    }
    Lot lot = test::editLot(6, 6);
    ASSERT_TRUE(lot.addWall(0, 0, 0, 1, 0, 1, 0).ok);
    // The cases share one lot and build on each other: the second and third are refused because
    // the first already holds that edge. The last one lies off the lot and is still accepted.
    struct Case {
        int32_t x1, y1, x2, y2;
        bool ok;
    } cases[] = {{3, 4, 4, 4, true}, {3, 4, 4, 4, false}, {4, 4, 3, 4, false}, {3, 4, 4, 5, false},
                 {3, 4, 5, 4, false}, {3, 4, 3, 5, true}, {-9, 40, -9, 41, true}};
    for (const Case& c : cases) EXPECT_EQ(lot.addArch(0, c.x1, c.y1, c.x2, c.y2), c.ok) << c.x1 << "," << c.y1;
    EXPECT_EQ(lot.archSegments(),
              (std::vector<ArchSegment>{{0, 3, 4, 4, 4}, {0, 3, 4, 3, 5}, {0, -9, 40, -9, 41}}));
    const WallGraph* arches = lot.archGraph();
    ASSERT_NE(arches, nullptr);
    // Three arches were added, with ids 0 to 2, so the refused calls used up no id.
    EXPECT_EQ(arches->items.back().id, 2u);
    EXPECT_EQ(arches->header[WallGraph::kNextEdgeId], 3);
    EXPECT_TRUE(lot.hasArchAt(0, 4, 4, 3, 4));
    EXPECT_FALSE(lot.hasArchAt(1, 3, 4, 4, 4));
    EXPECT_EQ(lot.walls.size(), 1u);  // arches are no walls
}

TEST(Arches, RemovingKeepsTheVertices) {
    Lot lot = test::editLot(6, 6);
    ASSERT_TRUE(lot.addWall(0, 0, 0, 1, 0, 1, 0).ok);
    ASSERT_TRUE(lot.addArch(0, 3, 4, 4, 4));
    EXPECT_FALSE(lot.removeArch(0, 1, 1, 2, 1));
    EXPECT_FALSE(lot.removeArch(1, 3, 4, 4, 4));
    EXPECT_TRUE(lot.removeArch(0, 4, 4, 3, 4));
    EXPECT_TRUE(lot.archGraph()->items.empty());
    EXPECT_EQ(lot.archGraph()->vertices.size(), 2u);
    EXPECT_TRUE(lot.archSegments().empty());
    Lot none = test::editLot(1, 1);
    EXPECT_FALSE(none.removeArch(0, 0, 0, 1, 0));
}

TEST(Arches, SegmentsAreReadFromEveryArchGraphAtNearestCorners) {
    Lot lot = test::editLot(4, 4);
    WallGraph arches;
    arches.instance = 19;
    // Edge 0 is the only good one: its corner at 1.0004 is read as 1. Each other edge uses one bad
    // vertex. The graph is stored twice, so the segment is listed twice.
    arches.vertices = {{1, 1.0004f, 2, 0}, {2, 2, 2, 0}, {3, 2, 3, 1}, {4, 1e9f, 2, 0}, {5, NAN, 2, 0}};
    arches.items = {{0, 1, 0, 2, 0}, {1, 2, 0, 3, 0}, {2, 2, 0, 4, 0}, {3, 5, 0, 1, 0}, {4, 1, 0, 9, 0}};
    lot.wallGraphs = {arches, arches};
    // Ends on two levels, far or unreadable corners and missing vertices are skipped.
    EXPECT_EQ(lot.archSegments(), (std::vector<ArchSegment>{{0, 1, 2, 2, 2}, {0, 1, 2, 2, 2}}));
}

}  // namespace
}  // namespace qvt
