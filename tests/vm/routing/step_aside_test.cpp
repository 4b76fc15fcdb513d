/*
 * Checks how a walking person asks another in its way to step aside. A request creates a helper
 * object at the blocker and queues the helper's interaction there, and the asker's route remembers
 * whom it asked and with which request. Those marks and the blocker's queue together prevent a
 * second request until the marks are forgotten. The fixture builds a lot with the helper type and
 * a pair of persons in line, and the tests change ranks, distance, route and queue around one call
 * of `ask`.
 */
#include "vm/routing/step_aside.h"

#include <gtest/gtest.h>

#include "tests/vm/interaction_fixture.h"
#include "tests/vm/routing_fixture.h"

namespace qvt::vm::testing {
namespace {

using routing_internal::askToStepAside;
using routing_internal::hasStepAsideRequest;
using routing_internal::kStepAsideGuid;
using routing_internal::kStepAsideTree;

constexpr uint16_t kHelperType = 0xA7;

class StepAside : public RoutingWorld {
protected:
    // `actionTree` is the tree that the helper's one interaction runs. Any number but the expected
    // one leaves the helper without a step-aside entry, which the last test relies on.
    void open(uint16_t actionTree) {
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        TestLot lot = test::routingLot();
        // Both exits return true, so the tree is as short as it can be; the tests look at the
        // queued request and not at its run.
        lot.tree(kLotGroup, actionTree, BhavAssembler("Step aside").instruction(2, {}, Target::returnTrue(),
                                                                                 Target::returnTrue()));
        interactionType(lot, kHelperType, kStepAsideGuid, {{1, "Step aside", actionTree}});
        l = lot.open();
        vm().setWalkMap(WalkMap(10, 10, 1, 1));
    }
    void SetUp() override { open(kStepAsideTree); }

    // An asker walking +x from (1.5, 1.5) and a blocker `apart` ahead of it.
    struct Pair {
        Object* asker;
        Object* blocker;
    };
    // The pointers belong to the current lot, so a new pair is needed after each SetUp.
    Pair pair(float apart) {
        Object& asker = place(kTaviType, 1.5f, 1.5f, 1, 4);
        Object& blocker = place(kTaviType, 1.5f + apart, 1.5f);
        Route route;
        // Two points, because a route with a single point left does not ask at all.
        for (float x : {4.5f, 7.5f}) {
            RouteStep step;
            step.x = x;
            step.y = 1.5f;
            step.level = 1;
            route.steps.push_back(step);
        }
        asker.route = route;
        asker.routeActive = true;
        return {&asker, &blocker};
    }
    // The asker must have a route, since the optional is dereferenced unchecked.
    bool ask(Pair p) { return askToStepAside(vm(), *p.asker, *p.asker->route, *p.blocker); }
};

TEST_F(StepAside, QueuesTheHelpersInteractionOnTheBlocker) {
    const Pair p = pair(1.0f);
    p.asker->personData().data[33] = 5;
    ASSERT_TRUE(ask(p));
    const PersonRecord& blocker = p.blocker->personData();
    ASSERT_EQ(blocker.queue.size(), 1u);
    const InteractionEntry& request = blocker.queue[0];
    // The queued interaction belongs to the helper and not to the asker; the asker travels along
    // as the first argument.
    const Object* helper = vm().objectById(int16_t(request.targetId));
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->guid(), kStepAsideGuid);
    EXPECT_EQ(helper->x, p.blocker->x);
    EXPECT_TRUE(helper->walker.slotOverride);
    EXPECT_EQ(helper->data[data::Facing], 0);  // a side step faces direction 0
    EXPECT_TRUE(vm().routing.pendingUses.contains(helper->id));
    EXPECT_EQ(request.priority, 4);
    EXPECT_EQ(request.args[0], p.asker->id);
    EXPECT_EQ(p.asker->route->askedBlocker, p.blocker->id);
    // The mark holds the request's own id besides the blocker's, so this request can be told from
    // others.
    EXPECT_EQ(p.asker->route->askedRequest, int16_t(request.uniqueId));
    EXPECT_TRUE(hasStepAsideRequest(vm(), *p.blocker));
}

TEST_F(StepAside, OneRequestUntilForgotten) {
    const Pair p = pair(1.0f);
    ASSERT_TRUE(ask(p));
    EXPECT_FALSE(ask(p));  // the queue holds it
    PersonRecord& blocker = p.blocker->personData();
    // A copy, because the queue is cleared next and the same request is put back later.
    const InteractionEntry request = blocker.queue[0];
    blocker.queue.clear();
    // The empty queue alone does not allow another request: the mark on the route still names this
    // blocker.
    EXPECT_FALSE(ask(p));  // this route asked it already
    // The blocker runs the request: the asker's marks for it are cleared.
    blocker.queue = {request};
    // The request counts as being run once it is the active entry, and that is what lets the marks
    // for it be cleared.
    blocker.activeIndex = 0;
    vm().forgetStepAsideRequests(*p.blocker);
    EXPECT_EQ(p.asker->route->askedBlocker, 0);
    EXPECT_EQ(p.asker->route->askedRequest, 0);
    blocker.queue.clear();
    blocker.activeIndex = -1;
    EXPECT_TRUE(ask(p));
    // A suspended route's mark counts as well.
    blocker.queue.clear();
    // The route is copied while it still carries the mark, and the active one is cleared
    // afterwards. The refusal can then come from the suspended copy alone.
    p.asker->walker.suspendedRoutes.push_back(*p.asker->route);
    p.asker->route->askedBlocker = 0;
    EXPECT_FALSE(ask(p));
}

TEST_F(StepAside, WhoMayBeAsked) {
    struct Case {
        const char* name;
        int16_t askerRank, blockerRank, blockerFlags;
        float apart;
        bool asked;
    } cases[] = {
        {"ranks 0, 1 and 2 ask as 1", 0, 0, 0, 1.0f, true},
        {"rank 2 over rank 1", 2, 1, 0, 1.0f, false},
        {"rank 1 over rank 1 with 159 bit 1", 1, 1, 2, 1.0f, true},
        {"rank 5 over rank 3", 5, 3, 0, 1.0f, true},
        {"rank 5 over rank 4", 5, 4, 0, 1.0f, false},
        {"4.0 apart", 0, 0, 0, 4.0f, true},
        {"farther", 0, 0, 0, 4.05f, false},
    };
    // The rows fit an asker that counts one below its rank but at least 1, and must be above the
    // blocker: rank 5 asks as 4, which beats 3 but not 4, and rank 2 asks as 1, which does not
    // beat 1. Bit 1 of word 159 on the blocker lets an equal rank through. A distance of exactly
    // 4.0 still counts as near enough.
    for (const Case& c : cases) {
        SetUp();
        const Pair p = pair(c.apart);
        p.asker->personData().data[33] = c.askerRank;
        p.blocker->personData().data[33] = c.blockerRank;
        p.blocker->personData().data[159] = c.blockerFlags;
        EXPECT_EQ(ask(p), c.asked) << c.name;
    }
    SetUp();
    Pair p = pair(1.0f);
    p.asker->route->steps.resize(1);
    EXPECT_FALSE(ask(p)) << "one path point";
    p = pair(1.0f);
    // Same x and y on level 2, so the level is the one thing that can make the difference.
    vm().placeObjectAt(*p.blocker, p.blocker->x, p.blocker->y, 2);
    EXPECT_FALSE(ask(p)) << "another level";
}

TEST_F(StepAside, NoStepAsideEntryLeavesNothingBehind) {
    open(0x1030);
    const Pair p = pair(1.0f);
    // Counted after the pair is placed, so that an object left over from the failed request would
    // show.
    const size_t before = vm().objects.size();
    EXPECT_FALSE(ask(p));
    EXPECT_TRUE(p.blocker->personData().queue.empty());
    EXPECT_EQ(p.asker->route->askedBlocker, 0);
    // The comparison is made after the sweep, so a helper that was created and then given up is
    // gone from the count.
    vm().sweepObjects();
    EXPECT_EQ(vm().objects.size(), before);
    // The failed attempt set no mark, so this second refusal again comes from the missing entry
    // and not from an earlier request.
    EXPECT_FALSE(ask(p)) << "the walker may try again";
}

}  // namespace
}  // namespace qvt::vm::testing
