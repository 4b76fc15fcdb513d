// The floor surface under the pointer: heights over basements and pools, and ray hits.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

// Asks two questions about small lots made by editLot: how high the floor lies at a point, and
// where a ray meets it. Storeys count from 1 at the ground, so storey 1 is level 0 and storey 2 is
// level 1. A pool or a raised corner is put into the lot directly before it is asked.
TEST(FloorPicking, SurfaceHeightsOverPoolsAndBasements) {
    Lot lot = test::editLot(8, 8, 3, -1);  // levels -1, 0 and 1 at -3, 0 and 3
    lot.pools.push_back({1, 2, 2, 0, 2, 2, 1.5f, 0, 0});
    EXPECT_EQ(surfaceHeight(lot, 1, 4.5f, 4.5f, true), 0.0f) << "the ground beside the pool";
    EXPECT_EQ(surfaceHeight(lot, 1, 2.5f, 3.5f, true), -1.5f) << "the pool's floor";
    EXPECT_EQ(surfaceHeight(lot, 1, 2.5f, 3.5f, false), -3.0f) << "without pools, the basement under it";
    EXPECT_EQ(surfaceHeight(lot, 2, 2.5f, 3.5f, true), 3.0f);
    EXPECT_EQ(surfaceHeight(lot, 9, 40.0f, -4.0f, true), 3.0f) << "clamped to the lot and its levels";
    Lot flat = test::editLot(8, 8, 2, 0);
    EXPECT_EQ(surfaceHeight(flat, 1, 2.5f, 3.5f, true), 0.0f) << "no basement: no pool floor";
}

TEST(FloorPicking, RaysMeetTheFloor) {
    Lot lot = test::editLot(8, 8, 2, 0);
    // Eight tiles have nine corners, so corner (x, y) of the first level is at x * 9 + y, here 40.
    lot.elevations[static_cast<size_t>(4 * 9 + 4)] = 1.0f;  // a bump at corner (4, 4)
    const float down[3] = {0, 0, -1};
    const float from[3] = {2.25f, 6.5f, 10};
    auto hit = rayHitFloor(lot, 1, from, down, true);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->first, 2.25f, 1e-4);
    EXPECT_NEAR(hit->second, 6.5f, 1e-4);
    const float slanted[3] = {1, 0, -1};
    const float start[3] = {0, 4, 4};
    // Along y = 4 the ray is at height 4 - x and the floor climbs as x - 3, so they meet near x =
    // 3.5.
    hit = rayHitFloor(lot, 1, start, slanted, true);
    ASSERT_TRUE(hit);
    EXPECT_GT(hit->first, 3.0f) << "it meets the bump before the flat floor at x = 4";
    EXPECT_LT(hit->first, 4.0f);
    const float level[3] = {1, 0, 0};
    EXPECT_FALSE(rayHitFloor(lot, 1, start, level, true)) << "a level ray";
    const float up[3] = {0, 0, 1};
    EXPECT_FALSE(rayHitFloor(lot, 1, from, up, true));
    Lot basement = test::editLot(8, 8, 1, -1);
    EXPECT_FALSE(rayHitFloor(basement, 1, from, down, true)) << "no ground level";
}

}  // namespace
}  // namespace qvt
