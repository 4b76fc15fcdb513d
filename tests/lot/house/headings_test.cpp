/*
 * Pins the angle conventions of three functions: a direction number becomes an angle, a move
 * becomes a heading, and a heading steps toward a target. All angles are radians. Direction angles
 * run on past a half turn, down to -225 degrees, while a step that stops short of its target is
 * wrapped.
 */
#include "lot/house/headings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvt {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

TEST(Headings, DirectionsWrapIntoEighthsOfATurn) {
    EXPECT_FLOAT_EQ(directionAngle(0), static_cast<float>(90 * kDegree));
    EXPECT_FLOAT_EQ(directionAngle(2), 0);
    EXPECT_FLOAT_EQ(directionAngle(4), static_cast<float>(-90 * kDegree));
    EXPECT_FLOAT_EQ(directionAngle(6), static_cast<float>(-180 * kDegree));
    EXPECT_EQ(directionAngle(9), directionAngle(1));
    EXPECT_FLOAT_EQ(directionAngle(1), static_cast<float>(45 * kDegree));
    // A plain % 8 would leave -1 as it is; the wrap has to count back from 8, giving 7 and so 90 -
    // 45 * 7 = -225 degrees.
    EXPECT_EQ(directionAngle(-1), directionAngle(7));
    EXPECT_FLOAT_EQ(directionAngle(-1), static_cast<float>(-225 * kDegree));
    EXPECT_EQ(directionAngle(std::numeric_limits<int>::min()), directionAngle(0));
    EXPECT_EQ(directionAngle(std::numeric_limits<int>::max()), directionAngle(7));
}

TEST(Headings, HeadingOfAMoveFacesItsDirection) {
    EXPECT_NEAR(headingOf(0, 1), 0, 1e-6);
    EXPECT_NEAR(headingOf(-1, 0), M_PI / 2, 1e-6);
    EXPECT_NEAR(headingOf(1, 0), -M_PI / 2, 1e-6);
    // Heading h faces (-sin h, cos h); direction 0 faces +x... as its angle says.
    const float h = headingOf(3, -4);
    // The move has length 5, so its unit direction is (0.6, -0.8); only the direction counts.
    EXPECT_NEAR(-std::sin(h), 0.6, 1e-6);
    EXPECT_NEAR(std::cos(h), -0.8, 1e-6);
}

TEST(Headings, TurnsTakeTheShortWayAndLandOnTheTargetUnwrapped) {
    struct Case {
        float from, to, step, turned;
    } const cases[] = {
        {0, 3.0f, 0.5f, 0.5f},
        {3.0f, -3.0f, 0.5f, -3.0f},  // across pi the short way is about 0.28
        {0, -1.0f, 0.25f, -0.25f},
        {0.5f, 0.6f, 1.0f, 0.6f},
        {3.0f, -2.0f, 0.5f, std::remainder(3.5f, 6.2831855f)},  // wrapped past pi
        {1, 8.0f, 0.1f, 1.1f},  // 8 is 1.717 ahead once wrapped
    };
    // A step that reaches the target returns it as passed: 3.0 toward -3.0 gives -3.0, not 3.28.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(turnToward(c.from, c.to, c.step), c.turned) << c.from << " " << c.to;
}

}  // namespace
}  // namespace qvt
