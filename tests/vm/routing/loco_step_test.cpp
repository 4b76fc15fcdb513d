/*
 * Tests how one tick's movement is chosen and how long a halted walker waits. Choosing a step and
 * applying it are separate calls: the chooser only reads, and applying moves the object and uses
 * up route steps until none are left. Both tests rely on the fixture's clock, which converts
 * between ticks and milliseconds.
 */
#include "vm/routing/loco_step_choice.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vm/routing_fixture.h"
#include "vm/routing/loco_curve.h"

namespace qvt::vm::routing_internal {
namespace {

using testing::kTaviType;

class LocoStepWorld : public testing::RoutingWorld {
protected:
    void SetUp() override {
        RoutingWorld::SetUp();
        vm().setWalkMap(WalkMap(8, 8, 1, 1));
        // Makes a tick 42 ms long. The expected 0.084 units a tick are therefore 2 units a second,
        // and tick 1000 falls at 42000 ms.
        vm().clock.tickRate = 1000.0 / 42;
    }
    Route straightRoute(std::initializer_list<LocoPoint> points) {
        Route route;
        for (const LocoPoint& p : points) {
            RouteStep step;
            step.x = p.x;
            step.y = p.y;
            step.level = 1;
            route.steps.push_back(step);
        }
        return route;
    }
};

TEST_F(LocoStepWorld, WalksTheDefaultDistanceATickAndEndsOnThePoint) {
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    tavi.route = straightRoute({{2.5f, 1.5f}, {3.5f, 1.5f}});
    tavi.routeActive = true;
    Route& route = *tavi.route;
    LocoStep first = locoStep(vm(), tavi, route, 0, 0);
    EXPECT_EQ(first.kind, LocoKind::Walk);
    EXPECT_EQ(first.started, 1);
    EXPECT_FLOAT_EQ(first.stepDistance, 0.084f);
    EXPECT_NEAR(std::hypot(first.x - 1.5f, first.y - 1.5f), 0.084f, 0.002f);
    EXPECT_NEAR(first.facing, headingOf(1, 0), 1e-3);
    // The chooser changes nothing: asked again, it gives the same step.
    const LocoStep again = locoStep(vm(), tavi, route, 0, 0);
    EXPECT_EQ(again.x, first.x);
    int ticks = 0;
    float lastX = tavi.x;
    // Reached points are removed from the route, so an empty list means arrival. The limit of 100
    // keeps a walker that never arrives from hanging the test.
    while (!route.steps.empty() && ticks < 100) {
        vm().applyLocoStep(tavi, route, locoStep(vm(), tavi, route, 0, 0));
        EXPECT_GE(tavi.x, lastX);
        lastX = tavi.x;
        ++ticks;
    }
    // 2 / 0.084 is about 23.8, so the 24th tick covers only the remainder and must land exactly on
    // the point.
    EXPECT_EQ(ticks, int(std::ceil(2.0f / 0.084f)));
    EXPECT_EQ(tavi.x, 3.5f);
    EXPECT_EQ(tavi.y, 1.5f);
    EXPECT_EQ(tavi.data[data::Facing], 4);
}

TEST_F(LocoStepWorld, HaltDelay) {
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    vm().clock.tickCount = 1000;
    const double now = vmMilliseconds(vm());
    EXPECT_DOUBLE_EQ(now, 42000);
    // End, blend and hold are absolute times in milliseconds. In the rows near the end, the direct
    // flag shortens the lead before the end from 70 to 20 ms.
    struct Case {
        double end, blend, hold;
        bool direct;
        double targetMs;  // relative to now
        bool resumes;
    } cases[] = {
        {kNoHalt, kNoHalt, kNoHalt, false, 0, false},  // no halt
        {now + 200, now + 100, now + 200, false, 200, true},  // held until the end
        {now - 500, now + 100, now - 500, false, 170, true},  // blending: 70 after its start
        {now + 100, now - 300, now - 1, false, 100 - 70, true},  // near the end: half the margin before it
        {now + 30, now - 300, now - 1, true, 30 - 20, true},
        {now + 300, now - 300, now - 1, false, 0, false},  // too far from the end
    };
    for (const Case& c : cases) {
        tavi.walker.halt = {0, c.end, c.blend, 0.25f, c.hold};
        float phase = 0.5f;
        const float delay = haltDelay(vm(), tavi, c.direct, phase);
        // The delay is in ticks: 200 ms at 1000 / 42 ticks a second is about 4.76.
        EXPECT_NEAR(delay, vm().clock.tickRate * c.targetMs / 1000, 1e-3) << c.targetMs;
        // The phase is in and out: it takes the halt's stored 0.25 only when the walk resumes, and
        // otherwise keeps the caller's 0.5.
        EXPECT_EQ(phase, c.resumes ? 0.25f : 0.5f) << c.targetMs;
    }
}

}  // namespace
}  // namespace qvt::vm::routing_internal
