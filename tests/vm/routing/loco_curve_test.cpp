/*
 * Tests a smooth curve laid through route points and the helpers that read it. The curve tests
 * build one from a start and a list of points, then check its shape, arc lengths and count of
 * passed points. Advancing moves a caller-held place along the curve, whereas the path view
 * answers questions about positions ahead without moving anything. The fixture tests at the end
 * place an object with a route and check that its view covers the leading walk points and shares a
 * started step's curve as long as the route still matches it.
 */
#include "vm/routing/loco_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/vm/routing_fixture.h"

namespace qvt::vm {
namespace {

TEST(LocoCurve, OnePointCurveRunsFromStartToPoint) {
    const std::vector<LocoPoint> points{{4, 1}};
    const LocoCurve curve(1, 1, points);
    ASSERT_EQ(curve.controlPoints().size(), 6u);
    // There are two more segments than points: one point gives 3 here, four points give 6 further
    // down.
    EXPECT_EQ(curve.segmentCount(), 3u);
    EXPECT_EQ(curve.pointCount(), 1u);
    EXPECT_EQ(curve.pointAt(0, 0), (LocoPoint{1, 1}));
    const LocoPoint end = curve.pointAt(2, 1);
    EXPECT_FLOAT_EQ(end.x, 4);
    EXPECT_FLOAT_EQ(end.y, 1);
    // A straight curve is as long as its chord; the remaining lengths sum the later segments.
    EXPECT_NEAR(curve.remainingFrom(0, 0), 3, 1e-4);
    EXPECT_FLOAT_EQ(curve.remainingFrom(1, 0), curve.segmentLength(1) + curve.segmentLength(2));
    // Segment 3 is one past the last, the place where a finished walk rests, so it must answer 0.
    EXPECT_EQ(curve.remainingFrom(3, 0), 0);
    // A distance beyond the segment's own length is clamped, so the remainder never turns
    // negative.
    EXPECT_EQ(curve.remainingFrom(2, 99), 0);
    // Segment 0 passes nothing even here; the last passes every point.
    EXPECT_EQ(curve.pointsPassedAfter(0), 0u);
    EXPECT_EQ(curve.pointsPassedAfter(1), 0u);
    EXPECT_EQ(curve.pointsPassedAfter(2), 1u);
}

TEST(LocoCurve, EmptyCurveHasNoSegments) {
    const LocoCurve curve(1, 1, {});
    EXPECT_EQ(curve.segmentCount(), 0u);
    EXPECT_EQ(curve.remainingFrom(0, 0), 0);
    // The view's own position (7, 8) differs from the curve's start (1, 1), which shows that a
    // curve without segments falls back on the view's position.
    LocoPathView view{std::make_shared<const LocoCurve>(1.0f, 1.0f, std::span<const LocoPoint>{}), 0, 0, 7, 8};
    EXPECT_EQ(view.positionAhead(1), (LocoPoint{7, 8}));
}

TEST(LocoCurve, PassedPointsOfALongCurve) {
    const std::vector<LocoPoint> points{{2, 1}, {3, 2}, {4, 2}, {5, 3}};
    const LocoCurve curve(1, 1, points);
    ASSERT_EQ(curve.segmentCount(), 6u);
    // The count follows the segment index but stops one short of the total until the last segment:
    // with 4 points, segments 3 and 4 both give 3, and only segment 5 gives 4.
    const uint64_t expected[] = {0, 1, 2, 3, 3, 4};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(curve.pointsPassedAfter(i), expected[i]) << i;
}

TEST(LocoCurve, ParameterAtArcLength) {
    const std::vector<LocoPoint> points{{3, 1}, {3, 4}};
    const LocoCurve curve(1, 1, points);
    for (size_t i = 0; i < curve.segmentCount(); ++i) {
        const float length = curve.segmentLength(i);
        // Distances outside the segment clamp to exactly 0 or 1, so these four checks compare
        // without a tolerance.
        EXPECT_EQ(curve.parameterAt(i, -1), 0);
        EXPECT_EQ(curve.parameterAt(i, 0), 0);
        EXPECT_EQ(curve.parameterAt(i, length), 1);
        EXPECT_EQ(curve.parameterAt(i, length * 2), 1);
        // Monotone, and the point at a distance lies that far along (within the table's chords).
        float last = 0;
        for (int k = 1; k < 10; ++k) {
            const float t = curve.parameterAt(i, length * float(k) / 10);
            EXPECT_GT(t, last);
            last = t;
        }
    }
    // The first segment of a curve starting with three copies of its start barely moves at
    // first: the parameter grows faster than the distance there.
    EXPECT_GT(curve.parameterAt(0, curve.segmentLength(0) / 2), 0.5f);
}

// Sets only position and level. The other fields keep their defaults, so a test that wants a door
// sets the portal itself.
RouteStep walkPoint(float x, float y) {
    RouteStep step;
    step.x = x;
    step.y = y;
    step.level = 1;
    return step;
}

TEST(LocoCurve, ReuseNeedsExactlyTheRouteAhead) {
    const std::vector<LocoPoint> points{{2, 1}, {3, 2}, {4, 2}};
    const LocoCurve curve(1, 1, points);
    const std::vector<RouteStep> all{walkPoint(2, 1), walkPoint(3, 2), walkPoint(4, 2)};
    const std::vector<RouteStep> ahead{walkPoint(3, 2), walkPoint(4, 2)};
    std::vector<RouteStep> moved = ahead;
    // One representable float step away from 4: the comparison is exact, so even the smallest
    // change to a point makes the curve unfit for reuse.
    moved.back().x = std::nextafter(4.0f, 5.0f);
    // The route must equal the curve's points from index passed to the end. With all 3 passed and
    // an empty route nothing is left to follow, and the curve is not kept either.
    struct Case {
        std::span<const RouteStep> route;
        uint64_t passed;
        bool keeps;
    } cases[] = {
        {all, 0, true},   {ahead, 1, true}, {ahead, 0, false},
        {all, 1, false},  {moved, 1, false}, {{}, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(curve.describes(c.route, c.passed), c.keeps) << c.route.size() << " " << c.passed;
}

TEST(LocoCurve, AdvanceWalksSegmentsAndEndsAtTheLastPoint) {
    const std::vector<LocoPoint> points{{4, 1}};
    const LocoCurve curve(1, 1, points);
    CurvePlace place;
    // At the very start the tangent vanishes: the heading comes from a point a little on.
    CurveAdvance a = advanceAlong(curve, place, 0);
    ASSERT_TRUE(a.heading);
    EXPECT_NEAR(*a.heading, headingOf(1, 0), 1e-5);
    // The place is carried over from call to call, so this continues from the start: 1 + 1.5 =
    // 2.5, with a tolerance because arc lengths come from a table of chords.
    a = advanceAlong(curve, place, 1.5f);
    EXPECT_NEAR(a.point.x, 2.5f, 0.02);
    EXPECT_GE(place.segment, 1u);
    // Far more than the 1.5 left: the walk stops on the last point, and the place is parked one
    // segment past the end with distance 0.
    a = advanceAlong(curve, place, 10);
    EXPECT_EQ(a.point, (LocoPoint{4, 1}));
    EXPECT_EQ(place.distance, 0);
    EXPECT_EQ(place.passed, 1u);
    EXPECT_EQ(place.segment, curve.segmentCount());
}

TEST(LocoCurve, HeadingConvention) {
    // Heading 0 points along +y and grows towards -x, which matches atan2(-dx, dy) for these three
    // directions.
    EXPECT_NEAR(headingOf(0, 1), 0, 1e-6);
    EXPECT_NEAR(headingOf(-1, 0), M_PI / 2, 1e-6);
    EXPECT_NEAR(headingOf(1, 0), -M_PI / 2, 1e-6);
}

using testing::kTaviType;
using testing::RoutingWorld;

class LocoPath : public RoutingWorld {};

TEST_F(LocoPath, ViewAndStraightPointsFollowTheLeadingWalkPoints) {
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    LocoPathView still = pathViewOf(vm(), tavi);
    EXPECT_FALSE(still.curve);
    EXPECT_EQ(still.positionAhead(3), (LocoPoint{1.5f, 1.5f}));
    EXPECT_EQ(tavi.pointAlongRoute(2), (LocoPoint{1.5f, 1.5f}));

    Route route;
    route.steps = {walkPoint(3.5f, 1.5f), walkPoint(3.5f, 4.5f), walkPoint(6.5f, 4.5f)};
    route.steps[2].portalObject = 9;  // a door: the walk ends before it
    tavi.route = route;
    tavi.routeActive = true;
    const LocoPathView view = pathViewOf(vm(), tavi);
    ASSERT_TRUE(view.curve);
    EXPECT_EQ(view.curve->pointCount(), 2u);
    EXPECT_NEAR(view.remainingLength(), view.curve->remainingFrom(0, 0), 1e-6);
    EXPECT_EQ(view.positionAhead(100), (LocoPoint{3.5f, 4.5f}));

    // These distances run along the straight legs, not the curve: 3.5 uses up the 2 units of the
    // first leg and goes 1.5 up the second, to y = 3. Distance 9 stops at the last point before
    // the door.
    struct Case {
        float d;
        LocoPoint at;
    } cases[] = {{0, {1.5f, 1.5f}}, {1, {2.5f, 1.5f}}, {2, {3.5f, 1.5f}}, {3.5f, {3.5f, 3}}, {9, {3.5f, 4.5f}}};
    for (const Case& c : cases) EXPECT_EQ(tavi.pointAlongRoute(c.d), c.at) << c.d;

    // A started step's curve is shared while it still describes the route.
    tavi.route->loco.kind = routing_internal::LocoKind::Walk;
    tavi.route->loco.started = 1;
    tavi.route->loco.curveActive = 1;
    tavi.route->loco.curve = view.curve;
    tavi.route->loco.segment = 2;
    tavi.route->loco.segmentDistance = 0.25f;
    const LocoPathView shared = pathViewOf(vm(), tavi);
    // Compares pointers: the view must hand out the very same curve, not an equal copy.
    EXPECT_EQ(shared.curve, view.curve);
    EXPECT_EQ(shared.segment, 2u);
    // Moving one step by a thousandth means the curve no longer describes the route, so a
    // different one must be returned.
    tavi.route->steps[0].y += 0.001f;
    EXPECT_NE(pathViewOf(vm(), tavi).curve, view.curve);
}

}  // namespace
}  // namespace qvt::vm
