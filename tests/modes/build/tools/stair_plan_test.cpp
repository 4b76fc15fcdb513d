// The straight stair plan: its refusals by number, the step count of an end point, the
// landing it searches for itself and the ground it asks to move.
#include <gtest/gtest.h>

#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_plan.h"
#include "tests/modes/build/tools/stairs_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using Point = std::optional<std::pair<float, float>>;

class StairPlanTest : public test::StairsTest {
protected:
    void SetUp() override {
        StairsTest::SetUp();
        floorTiles(1, 2, 5, 3, 6);  // the top tile (2,5) on the second storey
    }
    int plan(Point end, bool whole = false, vm::TilePos top = {2, 5, 2}, int direction = 4) {
        return builder->planStairs(p, top, direction, end, whole);
    }
    // The end point d tiles past the top tile's centre, descending along +x.
    static Point past(float d) { return std::pair{2.5f + d, 5.5f}; }
    StairPlan p;
};

TEST_F(StairPlanTest, TheTopMustBeAFlatFloorAboveTheGround) {
    EXPECT_EQ(plan(past(4.5f), false, {2, 5, 1}), 108) << "on the ground storey";
    EXPECT_EQ(plan(past(4.5f), false, {4, 4, 2}), 108) << "no floor there";
    EXPECT_EQ(plan(past(4.5f), false, {2, 5, 3}), 108) << "a level the lot lacks";
    EXPECT_EQ(plan(past(4.5f), false, {2, 5, 2}, 3), 113) << "a diagonal";
    EXPECT_EQ(plan(past(4.5f), false, {20, 5, 2}), 108) << "off the lot";
    house.elevations[(1 * 13 + 3) * 13 + 6] += 0.25f;
    EXPECT_EQ(plan(past(4.5f)), 110);
}

TEST_F(StairPlanTest, TheEndPointMustLieAheadInLine) {
    EXPECT_EQ(plan(std::pair{2.9f, 5.2f}), 120) << "on the top tile";
    EXPECT_EQ(plan(std::pair{5.5f, 7.5f}), 113) << "diagonal to it";
    EXPECT_EQ(plan(std::pair{0.5f, 5.5f}), 113) << "behind it";
    EXPECT_EQ(plan(std::pair{NAN, 5.5f}), 113) << "not a point";
    EXPECT_EQ(plan(std::pair{1e30f, 5.5f}), 109) << "far past the lot";
}

TEST_F(StairPlanTest, SixteenStepsDownToTheGroundStorey) {
    ASSERT_EQ(plan(past(4.5f)), 0);
    EXPECT_EQ(p.steps, 16);
    EXPECT_EQ(p.topLevel, 2);
    EXPECT_EQ(p.bottomLevel, 1);
    EXPECT_FLOAT_EQ(p.topHeight - p.stepHeight(15), 3.0f);
    EXPECT_EQ(p.stepTile(0, 1), (vm::TilePos{3, 5, 1}));
    EXPECT_EQ(p.stepTile(15, 1), (vm::TilePos{6, 5, 1})) << "four tiles past the top";
    EXPECT_TRUE(p.groundPoints.empty());
    int code = -1;
    EXPECT_EQ(builder->previewStairs({2, 5, 2}, 4, past(4.5f), false, &code), 16);
    EXPECT_EQ(code, 0);
}

TEST_F(StairPlanTest, StepsCountQuarterTilesPastTheTopCentre) {
    struct Case {
        float distance;
        bool whole;
        int steps;
    };
    for (const Case c : {Case{3.1f, false, 11}, Case{3.1f, true, 12}, Case{3.0f, false, 10}, Case{3.00002f, false, 10}}) {
        // The ground waits where the flight ends.
        flatLevel(0, 3.0f - float(c.steps) * 0.1875f);
        int code = -1;
        EXPECT_EQ(builder->previewStairs({2, 5, 2}, 4, past(c.distance), c.whole, &code), c.steps)
            << c.distance << (c.whole ? " whole" : "") << " code " << code;
    }
    flatLevel(0, 0);
    int code = -1;
    EXPECT_EQ(builder->previewStairs({2, 5, 2}, 4, past(3.1f), false, &code), 0);
    EXPECT_EQ(code, 119) << "eleven steps end above flat ground";
}

TEST_F(StairPlanTest, WithoutAnEndPointTheFlightFindsTheGround) {
    ASSERT_EQ(plan(std::nullopt), 0);
    EXPECT_EQ(p.steps, 16);
    EXPECT_EQ(p.bottomLevel, 1);

    floorTiles(1, 3, 5, 4, 6);
    EXPECT_EQ(plan(std::nullopt), 120) << "the floor goes on past the top";

    const vm::Object& chair = place(test::kStairChair, 2.5f, 5.5f, 2);
    EXPECT_EQ(plan(past(4.5f)), 112) << "something on the top tile";
    vm.objectById(chair.id)->x = -1;
}

TEST_F(StairPlanTest, WallsStopTheFlightButPlatformSkirtsDoNot) {
    house.addWall(0, 5, 5, 5, 6, 4, 0);
    EXPECT_EQ(plan(past(4.5f)), 0) << "a skirt wall";
    house.addWall(0, 6, 5, 6, 6, 1, 0);
    EXPECT_EQ(plan(past(4.5f)), 118);
}

TEST_F(StairPlanTest, StepsThatMeetHigherGroundMoveIt) {
    // A hill under the middle of the flight is cut back to the steps.
    for (int32_t y = 4; y <= 7; ++y) house.elevations[size_t(5) * 13 + size_t(y)] = 2.0f;
    ASSERT_EQ(plan(past(4.5f)), 0);
    // The tile of the fourth step takes the step heights: its far edge at the step, its
    // near edge three steps higher.
    EXPECT_FLOAT_EQ(p.groundPoints.at({5, 5}), 1.5f);
    EXPECT_FLOAT_EQ(p.groundPoints.at({5, 6}), 1.5f);
    EXPECT_FLOAT_EQ(p.groundPoints.at({4, 5}), 2.0625f);
}

TEST_F(StairPlanTest, GroundBeyondTheHeightLimitIsTheLimitsRefusal) {
    flatLevel(0, -26.5f);
    flatLevel(1, -25.5f);
    // The steps cut into the ground down to the foot, 3.0 below the top floor: below -28.1251.
    EXPECT_EQ(plan(past(4.5f)), 101);
}

}  // namespace
}  // namespace qvt
