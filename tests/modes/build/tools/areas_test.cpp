// Levelling a rectangle's corners and asking first whether all of them can move.
#include <gtest/gtest.h>

#include <cstdlib>

#include "modes/build/tools/lot_builder.h"
#include "tests/modes/build/tools/ground_helpers.h"
#include "tests/modes/build/tools/platform_fixture.h"

namespace qvt {
namespace {

using test::cornerOf;

class AreaTest : public test::PlatformTest {};

TEST_F(AreaTest, TheLotsEdgeRefusesUnlessAlreadyLevel) {
    // The ground is already at 0.0, so even corners on the x = 0 edge pass. The same area asked
    // for 0.5 is refused below.
    EXPECT_EQ(builder->checkAreaLevel(0, 0, 3, 2, 4, 0.0f), 0) << "unchanged corners need no rule";
    EXPECT_EQ(builder->checkAreaLevel(0, 1, 3, 2, 4, 0.5f), 0);
    EXPECT_EQ(builder->checkAreaLevel(0, 0, 3, 2, 4, 0.5f), 129);
    EXPECT_EQ(builder->checkAreaLevel(0, 10, 10, 11, 11, 0.5f), 129);
    EXPECT_EQ(builder->checkAreaLevel(0, 10, 10, 12, 11, 0.5f), 129) << "off the grid";
    EXPECT_EQ(builder->checkAreaLevel(4, 2, 2, 3, 3, 0.5f), 129) << "no such level";
}

// The trace variable has to take effect per check, not once per run: after it is unset, the same
// refusal must print nothing. Corners (0,3) and (0,4) are both on the edge, yet one line is
// expected, for the first. The corner's own code, 0x62, differs from the 129 returned for the
// area.
TEST_F(AreaTest, RefusalsAreTracedOnRequest) {
    ::setenv("QVT_DEBUG_VERTEX", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(builder->checkAreaLevel(0, 0, 3, 2, 4, 0.5f), 129);
    const std::string trace = testing::internal::GetCapturedStderr();
    ::unsetenv("QVT_DEBUG_VERTEX");
    EXPECT_EQ(trace, "vertex (0,3) level 0 from 0.000 to 0.500: 0x62\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(builder->checkAreaLevel(0, 0, 3, 2, 4, 0.5f), 129);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AreaTest, DiggingPutsTheLevelBelowAStoreyUnder) {
    useLot(test::editLot(8, 8, 3, -1));
    // Eight tiles have nine corners a side. The level below starts only 2 under the ground, one
    // less than a full storey of 3.
    for (int32_t x = 0; x <= 8; ++x)
        for (int32_t y = 0; y <= 8; ++y) cornerOf(house, -1, x, y) = -2.0f;
    // The ground corners already stand at 0.0, yet the level below must still sink to -3. The
    // change reaches beyond the corners asked for, 1 to 5 instead of 2 to 3, and (6,6) is left
    // alone.
    builder->levelArea(0, 2, 2, 3, 3, 0.0f, true, true);
    for (int32_t x = 1; x <= 5; ++x)
        for (int32_t y = 1; y <= 5; ++y) EXPECT_FLOAT_EQ(house.elevation(-1, x, y), -3.0f) << x << "," << y;
    EXPECT_FLOAT_EQ(house.elevation(-1, 6, 6), -2.0f);
    builder->levelArea(0, 0, 0, 1, 1, 0.0f, true, true);
    EXPECT_FLOAT_EQ(house.elevation(-1, 0, 0), -2.0f) << "the edge corner is refused";
    EXPECT_FLOAT_EQ(house.elevation(-1, 1, 1), -3.0f);
}

TEST_F(AreaTest, AFloorAboveTheGroundKeepsItUnderItAndTheWaterFollows) {
    // A dip whose water stands at 0.6 under a ground corner raised to 0.5.
    cornerOf(house, 0, 4, 4) = 0.5f;
    test::dryWater(house);
    test::waterOf(house, 4, 4) = 0.6f;
    builder->levelArea(1, 4, 4, 4, 4, 1.0f, false, true);
    EXPECT_FLOAT_EQ(house.elevation(1, 4, 4), 1.0f);
    // The floor is set to 1.0, so the ground corner has to drop from 0.5 to 1.0 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(house.elevation(0, 4, 4), 0.25f) << "0.75 under the new floor";
    EXPECT_FLOAT_EQ(test::waterOf(house, 4, 4), -0.75f) << "the water ran off: its rim is lower than the corner";
    EXPECT_FLOAT_EQ(house.elevation(0, 5, 5), 0.0f);
    // Not absolute: back to a storey over the ground.
    builder->levelArea(1, 4, 4, 4, 4, 0.0f, false, false);
    // A relative height of 0.0 is measured from the ground as it now is: 0.25 + 3 = 3.25. The
    // neighbour at (3,3) keeps its plain storey.
    EXPECT_FLOAT_EQ(house.elevation(1, 4, 4), 3.25f);
    EXPECT_FLOAT_EQ(house.elevation(1, 3, 3), 3.0f);
}

}  // namespace
}  // namespace qvt
