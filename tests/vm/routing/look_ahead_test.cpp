#include "vm/routing/look_ahead.h"

#include <gtest/gtest.h>

#include "tests/vm/routing_fixture.h"

namespace qvt::vm::routing_internal {
namespace {

using testing::kChairType;
using testing::kTaviType;

TEST(LookAhead, ContactFraction) {
    struct Case {
        LocoPoint p0, p1, q0, q1;
        float expected;
    } cases[] = {
        {{0, 0}, {1, 0}, {0.2f, 0}, {0.2f, 0}, 0},     // already touching
        {{0, 0}, {1, 0}, {2, 0}, {2, 0}, -1},          // too far for this interval
        {{0, 0}, {1, 0}, {1.283f, 0}, {1.283f, 0}, 1},  // touching just at the end
        {{0, 0}, {1, 0}, {1, 0}, {0, 0}, (1 - 0.283f) / 2},  // head on
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, -1},          // side by side, no relative motion
        {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, -1},  // passes beside at 0.5
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(contactFraction(c.p0, c.p1, c.q0, c.q1, kContactRadius), c.expected, 1e-4)
            << c.q0.x << "," << c.q0.y;
    }
}

class LookAheadWorld : public testing::RoutingWorld {
protected:
    void SetUp() override {
        RoutingWorld::SetUp();
        vm().setWalkMap(WalkMap(12, 12, 1, 1));
    }
    Object& walker(float x, float y, float toX) {
        Object& tavi = place(kTaviType, x, y);
        Route route;
        RouteStep step;
        step.x = toX;
        step.y = y;
        step.level = 1;
        route.steps = {step};
        tavi.route = route;
        tavi.routeActive = true;
        return tavi;
    }
};

TEST_F(LookAheadWorld, WalkersMeetWithinTheirRange) {
    // Two walkers head on at the same speed close 1.0 in the half unit ahead: with the
    // contact radius and the front offset they are seen within 1.633 (the range is 1.643).
    struct Case {
        float apart;
        bool moving;
        bool seen;
    } cases[] = {{1.62f, true, true}, {1.65f, true, false}, {1.12f, false, true}, {1.15f, false, false}};
    float row = 1.5f;  // each case on a row of its own, out of the others' range
    for (const Case& c : cases) {
        row += 2;
        Object& a = walker(2.5f, row, 9.5f);
        Object& b = c.moving ? walker(2.5f + c.apart, row, 0.5f) : place(kTaviType, 2.5f + c.apart, row);
        const PersonAhead ahead = personAhead(vm(), a, *a.route);
        EXPECT_EQ(ahead.id, c.seen ? b.id : 0) << c.apart << " " << c.moving;
        if (c.seen) {
            EXPECT_GT(ahead.distance, 0);
            EXPECT_LE(ahead.distance, 0.5f);
        }
    }
}

TEST_F(LookAheadWorld, TouchingWhileSeparatingIsNotAhead) {
    Object& a = walker(2.5f, 5.5f, 9.5f);
    place(kTaviType, 2.3f, 5.5f);  // behind, touching
    EXPECT_EQ(personAhead(vm(), a, *a.route).id, 0);
    Object& front = place(kTaviType, 2.7f, 5.5f);  // in front, touching
    const PersonAhead ahead = personAhead(vm(), a, *a.route);
    EXPECT_EQ(ahead.id, front.id);
    EXPECT_EQ(ahead.distance, 0);
}

TEST_F(LookAheadWorld, AShortRemainingPathStillSamplesOnce) {
    Object& a = walker(2.5f, 5.5f, 2.52f);
    Object& b = place(kTaviType, 3.1f, 5.5f);
    EXPECT_EQ(personAhead(vm(), a, *a.route).id, b.id);  // met by the walker's front
}

TEST_F(LookAheadWorld, BlockersAtATarget) {
    Object& a = walker(2.5f, 5.5f, 9.5f);
    Object& b = place(kTaviType, 3.5f, 5.5f);
    Object& chair = place(kChairType, 6.5f, 5.5f);
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 3.4f, 5.5f, 1), b.id);
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 3.0f, 5.5f, 1), 0);
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 6.5f, 5.5f, 1), chair.id);
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 6.5f, 5.5f, 2), 0);
    // The route's target is walked into.
    a.route->target = chair.id;
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 6.5f, 5.5f, 1), 0);
    a.route->target = 0;
    // Caught in an overlap where it stands: the walker may move out.
    vm().placeObjectAt(b, 2.6f, 5.5f, 1);
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 6.5f, 5.5f, 1), 0);
    vm().placeObjectAt(b, 3.5f, 5.5f, 1);
    // Never blocked.
    a.personData().data[person::Flags] = 2;
    EXPECT_EQ(blockerAt(vm(), a, *a.route, 3.4f, 5.5f, 1), 0);
}

}  // namespace
}  // namespace qvt::vm::routing_internal
