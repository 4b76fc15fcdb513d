/*
 * Checks how one computed locomotion step is written back to a person and its route, and how a
 * person in the way is asked to move. applyLocoStep moves and turns the person, drops the points
 * passed, and then records arrival and halt times. The tests fill in LocoStep by hand, so they
 * need no clips or ticks. Reset and drop are checked as two strengths of clearing: the first keeps
 * the route's points, the second keeps no route at all.
 */
#include <gtest/gtest.h>

#include "tests/vm/routing_fixture.h"
#include "vm/routing/loco_clips.h"
#include "vm/routing/step_aside.h"

namespace qvt::vm {
namespace {

using routing_internal::LocoKind;
using routing_internal::LocoStep;
using testing::kTaviType;

class ApplyStep : public testing::RoutingWorld {
protected:
    void SetUp() override {
        RoutingWorld::SetUp();
        vm().setWalkMap(WalkMap(8, 8, 1, 1));
    }
    // Lays the points in a row one tile apart: routeOf(3) gives x = 2.5, 3.5 and 4.5, all with y =
    // 2.5 on level 1.
    Route routeOf(int points) {
        Route route;
        for (int i = 0; i < points; ++i) {
            RouteStep step;
            step.x = 2.5f + float(i);
            step.y = 2.5f;
            step.level = 1;
            route.steps.push_back(step);
        }
        return route;
    }
};

TEST_F(ApplyStep, MovesDropsPassedPointsAndTurns) {
    Object& tavi = place(kTaviType, 1.5f, 2.5f);
    Route route = routeOf(3);
    LocoStep step;
    step.kind = LocoKind::Walk;
    step.started = 1;
    step.rootX = 2.6f;
    step.rootY = 2.5f;
    step.level = 1;
    step.facing = directionAngle(4);
    // One passed point takes 2.5 off the front and leaves 3.5 and 4.5. The later value 9 is more
    // than the two that remain, and the route must simply end up empty.
    step.passedThisStep = 1;
    vm().applyLocoStep(tavi, route, step);
    EXPECT_EQ(tavi.x, 2.6f);
    EXPECT_EQ(tavi.altitude, -1000.0f);
    EXPECT_EQ(tavi.data[data::Facing], 4);
    ASSERT_EQ(route.steps.size(), 2u);
    EXPECT_EQ(route.steps[0].x, 3.5f);
    EXPECT_EQ(route.loco.kind, LocoKind::Walk);
    EXPECT_EQ(route.arrived, 0);
    step.passedThisStep = 9;
    vm().applyLocoStep(tavi, route, step);
    EXPECT_TRUE(route.steps.empty());
}

TEST_F(ApplyStep, ArrivalAndHaltTiming) {
    Object& tavi = place(kTaviType, 1.5f, 2.5f);
    Route route = routeOf(1);
    LocoStep stop;
    stop.kind = LocoKind::Stop;
    stop.started = 1;
    stop.rootX = 2.5f;
    stop.rootY = 2.5f;
    stop.level = 1;
    // tick equal to ticks means the stop has played to its end, so only the halting flag decides
    // whether it counts as an arrival.
    stop.tick = stop.ticks = 8;
    // A halting stop that has played out is no arrival.
    stop.halting = 1;
    vm().applyLocoStep(tavi, route, stop);
    EXPECT_EQ(route.arrived, 0);
    EXPECT_EQ(route.loco.kind, LocoKind::Stop);
    stop.halting = 0;
    // A new movement clears the halt record before this step's halt timing is kept.
    tavi.walker.halt.end = 5;
    stop.newMovement = 1;
    stop.haltTiming = 1;
    stop.haltEndTime = 900;
    stop.haltBlendTime = 800;
    stop.haltPhase = 0.25f;
    vm().applyLocoStep(tavi, route, stop);
    EXPECT_EQ(route.arrived, 1);
    EXPECT_EQ(route.loco.kind, LocoKind::None);
    EXPECT_EQ(route.loco.started, 0);
    // This is a reference into the person's walker, so the checks after the next applyLocoStep see
    // the updated record. The hold limit takes the same 900 as the end time.
    const HaltRecord& halt = tavi.walker.halt;
    EXPECT_EQ(halt.count, 1);
    EXPECT_EQ(halt.end, 900);
    EXPECT_EQ(halt.blendStart, 800);
    EXPECT_EQ(halt.holdLimit, 900);
    EXPECT_EQ(halt.phase, 0.25f);
    // newMovement is still 1, so the record is cleared again, and without halt timing nothing
    // refills it: both times fall back to kNoHalt.
    stop.haltTiming = 0;
    vm().applyLocoStep(tavi, route, stop);
    EXPECT_EQ(halt.end, kNoHalt);
    EXPECT_EQ(halt.blendStart, kNoHalt);
}

TEST_F(ApplyStep, HooksDropRoutesAndResetLocomotion) {
    Object& tavi = place(kTaviType, 1.5f, 2.5f);
    tavi.route = routeOf(2);
    tavi.routeActive = true;
    tavi.route->loco.kind = LocoKind::Walk;
    tavi.walker.halt.end = 700;
    tavi.walker.suspendedRoutes.push_back(routeOf(1));
    // Set to 1 so that the reset has something to clear; it must be 0 afterwards.
    tavi.personData().data[39] = 1;
    // The reset keeps the route's points and the halt record.
    vm().resetRoutingState(tavi);
    EXPECT_FALSE(tavi.routeActive);
    ASSERT_TRUE(tavi.route);
    EXPECT_EQ(tavi.route->loco.kind, LocoKind::None);
    EXPECT_EQ(tavi.route->steps.size(), 2u);
    EXPECT_EQ(tavi.walker.halt.end, 700);
    EXPECT_EQ(tavi.personData().data[39], 0);
    vm().dropRouteRequests(tavi);
    EXPECT_FALSE(tavi.route);
    EXPECT_TRUE(tavi.walker.suspendedRoutes.empty());
}

TEST_F(ApplyStep, StepAsideSlotsByMode) {
    Object& asker = place(kTaviType, 2.5f, 2.5f, 1, 2);  // facing +y
    Object& blocker = place(kTaviType, 2.4f, 3.5f);      // ahead, a little towards -x
    // Starts at 9, a value neither mode below gives, so the checks prove that the call wrote it: 0
    // for mode 0 and -1 for mode 1.
    int direction = 9;
    std::optional<SlotEntry> side = routing_internal::stepAsideSlot(blocker, asker, 0, direction);
    ASSERT_TRUE(side);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(side->type, 3);
    EXPECT_EQ(side->word4, 1);
    // The blocker stands nearer the point towards d + 6 (-x) than towards d + 2 (+x): its
    // side step goes to d + 7; a blocker towards +x would go to d + 1.
    EXPECT_EQ(side->flags, 0x48200u | (1u << 1));
    EXPECT_EQ(side->float14, 100.0f);
    // In mode 0 the blocker is to face the asker, so the vector runs from blocker to asker. Mode 1
    // gives the fixed value -3 instead.
    EXPECT_EQ(side->facing, dirOfVector(asker.x - blocker.x, asker.y - blocker.y));
    EXPECT_EQ(side->word19, -1);
    EXPECT_EQ(routing_internal::stepAsideSlot(blocker, asker, 2, direction)->word19, -1);
    EXPECT_EQ(side->proximityStep, 0.025f);
    vm().placeObjectAt(blocker, 2.6f, 3.5f, 1);
    EXPECT_EQ(routing_internal::stepAsideSlot(blocker, asker, 0, direction)->flags, 0x48200u | (1u << 3));
    const std::optional<SlotEntry> clear = routing_internal::stepAsideSlot(blocker, asker, 1, direction);
    ASSERT_TRUE(clear);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(clear->flags, 0x14A0C6u);
    EXPECT_EQ(clear->facing, -3);
    EXPECT_EQ(clear->optimalProximity, 1.0f);
    const std::optional<SlotEntry> away = routing_internal::stepAsideSlot(blocker, asker, 2, direction);
    EXPECT_EQ(away->flags, 0x11CA8C6u);
    EXPECT_EQ(away->optimalProximity, 6.0f);
    // 4.0 apart may still be asked to side-step; farther not.
    vm().placeObjectAt(blocker, 2.5f, 6.5f, 1);
    EXPECT_TRUE(routing_internal::stepAsideSlot(blocker, asker, 0, direction));
    vm().placeObjectAt(blocker, 2.5f, 6.6f, 1);
    EXPECT_FALSE(routing_internal::stepAsideSlot(blocker, asker, 0, direction));
}

}  // namespace
}  // namespace qvt::vm
