/*
 * Tests a motion sample in two ways. The update tests set up a Tavi in a small VM and check what
 * update() reads into current: stair height and animation, changes and jumps. The heading test
 * fills the fields by hand and calls drawnHeading, which also moves the stored heading, so the
 * calls there build on one another until the sample is reset.
 */
#include "lot/sim/tavi_motion_sample.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/house/headings.h"
#include "tests/support/routing_lot.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// A Tavi beside an eight-step modular stair along +x from (0, 1.5), 0 to 3 high, and the
// stair piece the Tavi's data word 2 names.
struct StairLot {
    test::LotVm l = test::routingLot().open();
    // Refers into l, so l is declared first: members are initialised in declaration order, and
    // both objects are made through vm.
    vm::VM& vm = *l.vm;
    vm::Object& tavi = vm.createObject(test::kLotGroup, test::kTaviType);
    vm::Object& piece = vm.createObject(test::kLotGroup, test::kChairType);

    StairLot() {
        vm::WalkMap map(8, 4, 1, 2);
        vm::WalkMap::Ramp span;
        span.startX = 0, span.startY = 1.5f;
        span.dirX = 1;
        span.steps = 8;
        // A rise of 3 over eight steps is 0.375 a step. Step n stands at (n + 1) × 0.375: 0.375
        // for step 0, 1.875 for step 4, 3 for step 7.
        span.topHeight = 3;
        map.addRamp(span);
        vm.setWalkMap(std::move(map));
        piece.semiGlobalGroup = vm::groupIdForName("StairModularGlobals");
        tavi.data[vm::data::Container] = piece.id;
        tavi.data[vm::data::Facing] = 2;
    }
    // Moves the piece, not the Tavi, as the height is looked up where the piece is. A new sample
    // each time carries nothing over from the last case.
    TaviMotionSample sampleWithPieceAt(float x, float y) {
        piece.x = x;
        piece.y = y;
        TaviMotionSample sample;
        sample.update(vm, tavi);
        return sample;
    }
};

TEST(TaviMotionSample, AStairPieceOnASpanGivesTheHeightOfItsStep) {
    StairLot s;
    struct Case {
        float x, y;
        bool onStair;
        float height;
    } const cases[] = {
        {2.01f, 1.5f, true, 3.0f},   // within the limit 8 × 0.25 + 0.01: the last step
        {2.2f, 1.5f, false, 0},      // past it
        {0.1f, 1.5f, true, 0.375f},  // step 0
        {1.0f, 1.75f, true, 1.875f}, // beside the axis: (1 - 0.125) × 4 rounds away from 0, step 4
        {1.0f, 1.85f, false, 0},     // more than 0.3 off it
        {-0.02f, 1.5f, false, 0},    // before its start
    };
    for (const Case& c : cases) {
        const TaviMotionSample sample = s.sampleWithPieceAt(c.x, c.y);
        EXPECT_FLOAT_EQ(sample.current.stairHeight, c.height) << c.x << ", " << c.y;
    }
    // At x = 1 the table above expects 1.875; without the group the same x gives 0.
    s.piece.semiGlobalGroup = 0;
    EXPECT_FLOAT_EQ(s.sampleWithPieceAt(1, 1.5f).current.stairHeight, 0) << "not a modular stair's piece";
}

TEST(TaviMotionSample, AStairPhaseOfTheRouteStandsForTheStairState) {
    StairLot s;
    vm::Route route;
    vm::RouteStep walk;
    vm::RouteStep phase;
    phase.phaseCount = 12;
    // For a stair phase this field gives the height: the 1.125 set here comes back as stairHeight.
    phase.phaseSpeed = 1.125f;
    phase.animation = "a-stairs-up-loop-L";
    route.steps = {phase, walk};
    s.tavi.route = route;
    s.tavi.routeActive = true;
    TaviMotionSample sample;
    sample.update(s.vm, s.tavi);
    EXPECT_EQ(sample.current.stairAnimationName, "a-stairs-up-loop-L");
    EXPECT_FLOAT_EQ(sample.current.stairHeight, 1.125f);
    EXPECT_EQ(sample.current.stairKey, 2);
    EXPECT_FALSE(sample.current.moving);
}

TEST(TaviMotionSample, TheFirstUpdateFacesTheDirectionAndLaterOnesNoteChanges) {
    StairLot s;
    s.tavi.x = 1, s.tavi.y = 1, s.tavi.level = 1;
    s.tavi.data[vm::data::Facing] = 4;
    TaviMotionSample sample;
    sample.update(s.vm, s.tavi);
    EXPECT_EQ(sample.sampleCount, 1u);
    EXPECT_FLOAT_EQ(sample.heading, directionAngle(4));
    EXPECT_FALSE(sample.current.personChanged);
    EXPECT_FALSE(sample.jumped()) << "the first update is its own previous";

    ++s.tavi.animation.startCount;
    s.tavi.x = 2.6f;
    sample.update(s.vm, s.tavi);
    EXPECT_TRUE(sample.current.personChanged);
    EXPECT_TRUE(sample.jumped()) << "a move of 1.6";
    s.tavi.x = 3.0f;
    s.tavi.level = 2;
    sample.update(s.vm, s.tavi);
    EXPECT_FALSE(sample.current.personChanged);
    EXPECT_TRUE(sample.jumped()) << "another level";
    s.tavi.level = 2;
    // A move of 0.5 on the same level is no jump, so the distance limit lies between 0.5 and the
    // 1.6 above.
    s.tavi.x = 3.5f;
    sample.update(s.vm, s.tavi);
    EXPECT_FALSE(sample.jumped());
}

TEST(TaviMotionSample, TheDrawnHeadingTurnsTowardTheWalkAtItsRate) {
    TaviMotionSample sample;
    sample.sampleCount = 2;
    sample.heading = 0;
    sample.previous.x = 1, sample.previous.y = 1;
    sample.current = sample.previous;
    sample.current.x = 1.2f;  // walking +x: heading -pi/2
    sample.current.moving = true;
    // The arguments are seconds and radians a second: 0.5 × 1 allows half a radian of the quarter
    // turn. The next call allows 2, more than the 1.07 left, and stops at the target.
    EXPECT_FLOAT_EQ(sample.drawnHeading(0.5f, 1.0f), -0.5f);
    EXPECT_FLOAT_EQ(sample.drawnHeading(2.0f, 1.0f), headingOf(0.2f, 0)) << "reached, not overshot";

    // Standing in an animation: the facing at once.
    sample.current.moving = false;
    sample.current.animationName = "a-idle";
    sample.current.direction = 0;
    EXPECT_FLOAT_EQ(sample.drawnHeading(0.01f, 1.0f), directionAngle(0));
    // Standing without one: turned at the rate.
    sample.current.animationName.clear();
    sample.current.direction = 4;
    EXPECT_FLOAT_EQ(sample.drawnHeading(0.25f, 2.0f), directionAngle(0) - 0.5f);
    // A start or stop of the walk: its own heading; a stair turn: unchanged.
    sample.current.locoHeadingFixed = true;
    sample.current.locoHeading = 0.3f;
    EXPECT_FLOAT_EQ(sample.drawnHeading(0.01f, 1.0f), 0.3f);
    // Turn steps win over the fixed heading, which is still on: the 0.3 from the last call stands,
    // not 1.0.
    sample.current.turnSteps = 2;
    sample.current.locoHeading = 1.0f;
    EXPECT_FLOAT_EQ(sample.drawnHeading(0.01f, 1.0f), 0.3f);
    // A move that jumped takes no walking heading.
    sample = {};
    sample.previous.x = 0;
    sample.current.x = 2;
    sample.current.moving = true;
    sample.current.direction = 2;
    sample.heading = 0;
    // 1 × 10 radians is more than any turn needs, so the result shows which heading was chosen,
    // not how far it got.
    EXPECT_FLOAT_EQ(sample.drawnHeading(1, 10), directionAngle(2));
}

}  // namespace
}  // namespace qvt
