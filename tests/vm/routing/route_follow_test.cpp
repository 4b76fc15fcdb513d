/*
 * Tests how a person follows a route, from the tree instruction that starts the walk to its
 * arrival or failure code. Some tests run a whole tree tick by tick and look at where the person
 * ends up; others put a handmade route on the person and call followRoute or routeBlocked
 * directly, to reach one decision without walking there. Results are read from the person's
 * record, where word 62 holds the failure code and word 37 the slot number, and from the route
 * itself, which is dropped once the walk ends. The lot has to be opened before objects are placed,
 * since opening replaces the VM they live in.
 */
#include "vm/routing/route_follow.h"

#include <gtest/gtest.h>

#include "tests/vm/interaction_fixture.h"
#include "tests/vm/primitive_rig.h"
#include "tests/vm/routing_fixture.h"
#include "vm/code_library.h"
#include "vm/routing/step_aside.h"

namespace qvt::vm::testing {
namespace {


constexpr uint16_t kWalkerType = 0xB0;  // a person whose function table has route trees
constexpr uint16_t kBoxType = 0xB1;
constexpr uint16_t kHelperType = 0xB2;
constexpr uint16_t kWalkTree = 0x1040;
// Differs from kWalkTree in its third operand byte, 2 for 1, which takes the slot from the global
// table instead of the stack object's.
constexpr uint16_t kGlobalWalkTree = 0x1041;
constexpr uint16_t kFalseTree = 0x1042;
constexpr uint16_t kTrueTree = 0x1043;

// Route trees of the walker type: which of entries 37 (route start), 38 (route end), 39
// (goal check) and 41 (approach check) it has, and whether they return true.
struct RouteTrees {
    // Zero means the entry has no tree. The cases fill these by position: {0, 0, kFalseTree,
    // kTrueTree} has a failing goal check and a passing approach check.
    uint16_t start = 0, end = 0, goalCheck = 0, approachCheck = 0;
};

class RouteFollow : public RoutingWorld {
protected:
    void SetUp() override { open({}); }
    // May be called again within a test to change the trees; objects placed before that belong to
    // the old lot and must be placed anew.
    void open(RouteTrees trees) {
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        TestLot lot = test::routingLot();
        lot.objd(kLotGroup, kWalkerType, test::ObjdBuilder().name("walker").wordCount(80).word(objd_word::Type, 2));
        Objf objf;
        // Entry 41 is the highest one used, so 42 entries are needed.
        objf.entries.resize(42);
        objf.entries[37] = {0, trees.start};
        objf.entries[38] = {0, trees.end};
        objf.entries[39] = {0, trees.goalCheck};
        objf.entries[41] = {0, trees.approachCheck};
        lot.objf(kLotGroup, kWalkerType, objf);
        // The slot lies one tile to the -x side of the box and faces +x (4), towards it: a box at
        // 6.5 puts the goal at 5.5.
        boxType(lot, kBoxType, {routingSlot(-1, 0, 4)});
        slotTable(lot, kGlobalGroup, 100, {routingSlot(9, 0, 4)});  // off the lot
        // Arrival returns true and failure returns false, so the tree's own result tells which
        // branch the instruction took.
        lot.tree(kLotGroup, kWalkTree, BhavAssembler("Walk").instruction(45, operandBytes({0, 0, 1, 0, 0}),
                                                                          Target::returnTrue(), Target::returnFalse()));
        lot.tree(kLotGroup, kGlobalWalkTree, BhavAssembler("Walk global").instruction(45, operandBytes({0, 0, 2, 0, 0}),
                                                                                       Target::returnTrue(), Target::returnFalse()));
        lot.tree(kLotGroup, kFalseTree, BhavAssembler("No").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
        lot.tree(kLotGroup, kTrueTree, BhavAssembler("Yes").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        // The step-aside tree and the helper object that offers it: asking a standing person to
        // move needs both on the lot.
        lot.tree(kLotGroup, routing_internal::kStepAsideTree,
                 BhavAssembler("Step aside").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        interactionType(lot, kHelperType, routing_internal::kStepAsideGuid,
                                 {{1, "Step aside", routing_internal::kStepAsideTree}});
        l = lot.open();
        // Set after opening, because the map belongs to the new VM: ten by ten tiles on one level,
        // with no walls until a test adds them.
        vm().setWalkMap(WalkMap(10, 10, 1, 1));
    }

    // `finished` stays false when the tick limit runs out first, so check it before trusting
    // `result`.
    struct Walk {
        bool finished = false;
        bool result = false;
        int ticks = 0;
    };
    // Runs the tree on the person, with the stack object, once a tick.
    Walk walk(Object& person, int16_t stackObject, uint16_t tree, int limit = 400) {
        Thread thread = vm().makeThread(person.id, tree, {}, stackObject, 0);
        Walk w;
        // One runThread call is one tick. The clock is moved on here by hand, and the count of
        // rounds is the length of the walk in ticks.
        for (; w.ticks < limit && thread.state == ThreadState::Running; ++w.ticks) {
            vm().runThread(thread, vm().instructionBudget);
            ++vm().clock.tickCount;
        }
        w.finished = thread.state == ThreadState::Finished;
        w.result = thread.finalResult == 1;
        return w;
    }

    // A thread of the person whose one frame owns `route`, for calling the follower.
    struct Follower {
        Thread thread;
        Behavior::Instruction instruction;
        // Returns 0 while the route goes on, 2 on failure with `code` set, and 3 when a tree was
        // called. That last case pushes a frame, so the context is built from the top frame on
        // each call rather than kept.
        int call(VM& vm, Object& person, int16_t& code) {
            Context c{vm, thread, thread.frames.back(), instruction};
            return followRoute(c, person, code);
        }
        // Enters the blocked handling directly with the given blocker, so no walking or collision
        // has to bring it about.
        int blocked(VM& vm, Object& person, Object& blocker, float d, int16_t& code) {
            Context c{vm, thread, thread.frames.back(), instruction};
            return routing_internal::routeBlocked(c, person, *person.route, blocker, d, std::nullopt, code);
        }
    };
    // Overwrites the route's owner and ignore list, whatever the caller put there. Calling it
    // again for the same person replaces the old route, which lets a loop of cases reuse its
    // objects.
    Follower follower(Object& person, Route route) {
        Follower f;
        f.thread = vm().makeThread(person.id, kWalkTree, {}, 0, 0);
        f.instruction.opcode = 45;
        // The new thread has a single frame, so depth 1 and that frame's tree mark the route as
        // its own.
        route.ownerDepth = 1;
        route.ownerTree = f.thread.frames.back().tree;
        route.ignoreIds = {person.id};
        person.route = std::move(route);
        person.routeActive = true;
        return f;
    }
};

TEST_F(RouteFollow, GoToRoutingSlotWalksThereAndFacesTheSlot) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f);
    Object& box = place(kBoxType, 6.5f, 1.5f);
    const Walk w = walk(tavi, box.id, kWalkTree);
    ASSERT_TRUE(w.finished);
    EXPECT_TRUE(w.result);
    // One tile short of the box at 6.5, where its routing slot lies.
    EXPECT_FLOAT_EQ(tavi.x, 5.5f);
    EXPECT_FLOAT_EQ(tavi.y, 1.5f);
    EXPECT_EQ(tavi.data[data::Facing], 4);
    // Four tiles at 0.084 a tick.
    EXPECT_NEAR(w.ticks, 4.0 / 0.084, 3);
    const PersonRecord& record = tavi.personData();
    // Code 0 stands for success, and slot 0 of the box's own table gives slot number 0.
    EXPECT_EQ(record.data[62], 0);
    EXPECT_EQ(record.data[37], 0);
    EXPECT_EQ(record.data[39], 0);
    EXPECT_FALSE(tavi.route);
    EXPECT_FALSE(tavi.routeActive);
}

TEST_F(RouteFollow, FailuresTakeTheSecondBranchWithACode) {
    // `code` is the expected word 62 and `slotNumber` the expected word 37. Slots of the global
    // table are numbered from 1000, so its slot 0 gives 1000.
    struct Case {
        const char* name;
        RouteTrees trees;
        uint16_t tree;
        bool walledIn;
        int16_t code;
        int16_t slotNumber;
    } cases[] = {
        {"arrives", {}, kWalkTree, false, 0, 0},
        {"route end returns true", {0, kTrueTree}, kWalkTree, false, 0, 0},
        {"route start returns false", {kFalseTree, 0}, kWalkTree, false, 11, 0},
        {"route end returns false", {0, kFalseTree}, kWalkTree, false, 12, 0},
        {"no goal: the global slot is off the lot", {}, kGlobalWalkTree, false, 6, 1000},
        {"goal check returns false near the end", {0, 0, kFalseTree, kTrueTree}, kWalkTree, false, 13, 0},
        {"approach check returns false", {0, 0, kTrueTree, kFalseTree}, kWalkTree, false, 16, 0},
        {"both checks pass", {0, 0, kTrueTree, kTrueTree}, kWalkTree, false, 0, 0},
        {"no way there", {}, kWalkTree, true, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh lot for each case: the route trees are fixed when it opens, and no code or slot
        // number is carried over from the case before.
        open(c.trees);
        Object& tavi = place(kWalkerType, 1.5f, 1.5f);
        Object& box = place(kBoxType, 6.5f, 1.5f);
        // Runs the full ten tiles of the lot at x = 4, between the start at 1.5 and the goal at
        // 5.5, so there is no way round.
        if (c.walledIn) map().addWall(1, 4, 0, 4, 10, false);
        const Walk w = walk(tavi, box.id, c.tree);
        ASSERT_TRUE(w.finished) << c.name;
        const int16_t code = tavi.personData().data[62];
        // The walled-in case has code 0 in the table only as a filler; it must fail all the same.
        EXPECT_EQ(w.result, c.code == 0 && !c.walledIn) << c.name;
        if (c.walledIn) {
            EXPECT_NE(code, 0) << c.name;  // the planner's code, never 0
        } else {
            EXPECT_EQ(code, c.code) << c.name;
        }
        EXPECT_EQ(tavi.personData().data[37], c.slotNumber) << c.name;
    }
}

TEST_F(RouteFollow, ABusyPortalIsWaitedFor126Ticks) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f);
    Object& passage = place(kPassageType, 2.5f, 1.5f);
    Object& other = place(kTaviType, 8.5f, 8.5f);
    // A use link in another person's record is what makes the passage busy.
    other.personData().useLinks.push_back({passage.id, 1, 0, 0});
    Route route = routeTo(4.5f, 1.5f);
    RouteStep portal;
    // The portal step is where the person already stands, so the wait starts with the first call
    // instead of after a walk.
    portal.x = 1.5f;
    portal.y = 1.5f;
    portal.level = 1;
    portal.facing = 4;
    portal.portalFrom = passage.id;
    portal.portalTreeOwner = passage.id;
    route.steps.insert(route.steps.begin(), portal);
    Follower f = follower(tavi, route);
    int16_t code = 0;
    // The calls up to the limit return 0 and the route keeps moving; the next one, the 127th,
    // gives up with PortalBusy.
    for (int tick = 1; tick <= kPortalWaitLimit; ++tick) ASSERT_EQ(f.call(vm(), tavi, code), 0) << tick;
    EXPECT_TRUE(tavi.route->moving);
    EXPECT_EQ(f.call(vm(), tavi, code), 2);
    EXPECT_EQ(code, route_fail::PortalBusy);
    // Free, the portal's tree is called with the passage as stack object.
    other.personData().useLinks.clear();
    // The count has reached its limit by now, so it is started over before the free portal is
    // tried.
    tavi.route->waitCounter = 0;
    EXPECT_EQ(f.call(vm(), tavi, code), 3);
    EXPECT_TRUE(tavi.route->portalActive);
    // The top frame is now the portal's tree, no longer the walking one.
    EXPECT_EQ(f.thread.frames.back().stackObject, passage.id);
}

TEST_F(RouteFollow, WaitingForABlocker) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f);
    Object& blocker = place(kTaviType, 2.5f, 1.5f);
    // A wait adds one to the counter, 5 to 6, whether or not a new plan is made. From 125 it
    // reaches 126, and the counter goes back to 0 without a new plan and without a failure.
    struct Case {
        const char* name;
        float d;
        int16_t mayWait;
        int counter;
        int result, counterAfter;
        bool replanned;
    } cases[] = {
        {"near: waits on", 1.0f, 1, 5, 0, 6, false},
        {"past 1.25: plans again", 1.5f, 1, 5, 0, 6, true},
        {"may not wait: plans again", 1.0f, 0, 5, 0, 6, true},
        {"the wait ends at 126", 1.0f, 1, 125, 0, 0, false},
    };
    for (const Case& c : cases) {
        Route route = routeTo(6.5f, 1.5f);
        // The goal is at 6.5, so a last step at 9.5 can only be the old one; finding 6.5 there
        // afterwards shows that the route was planned again.
        route.steps[0].x = 9.5f;  // a plan gives a step at the goal
        // The route already names this blocker, so the call carries on a wait that has begun.
        route.blocker = blocker.id;
        route.waitCounter = c.counter;
        route.mayWait = c.mayWait;
        Follower f = follower(tavi, route);
        int16_t code = 0;
        EXPECT_EQ(f.blocked(vm(), tavi, blocker, c.d, code), c.result) << c.name;
        EXPECT_EQ(tavi.route->waitCounter, c.counterAfter) << c.name;
        EXPECT_EQ(tavi.route->steps.back().x == 6.5f, c.replanned) << c.name;
    }
}

// The two stand half a tile apart, face to face, with goals behind each other.
TEST_F(RouteFollow, MutualBlockingOneMakesWay) {
    Object& a = place(kWalkerType, 4.5f, 4.5f, 1, 4);
    Object& b = place(kWalkerType, 5.0f, 4.5f, 1, 0);
    Follower fa = follower(a, routeTo(8.5f, 4.5f));
    Follower fb = follower(b, routeTo(1.5f, 4.5f));
    // With b already blocked by a, a's own block makes it mutual, and a is the one to give way.
    b.route->blocker = a.id;
    int16_t code = 0;
    EXPECT_EQ(fa.blocked(vm(), a, b, 0.5f, code), 0);
    EXPECT_TRUE(a.route->makingWay);
    EXPECT_TRUE(a.route->madeWay);
    EXPECT_EQ(a.route->wayFor, b.id);
    // b sees a making way for it: it does not make way too.
    b.route->blockCount = 2;
    // Set as if a had blocked b before, so that only a's making way keeps b from doing the same.
    b.route->lastBlocker = a.id;
    EXPECT_EQ(fb.blocked(vm(), b, a, 0.5f, code), 0);
    EXPECT_FALSE(b.route->makingWay);
    EXPECT_EQ(b.route->blockCount, 3);  // one down, one up for the blocked animation
}

TEST_F(RouteFollow, AStandingTaviInTheWayIsAskedToStepAside) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f, 1, 4);
    Object& other = place(kTaviType, 2.0f, 1.5f);
    Route route = routeTo(8.5f, 1.5f);
    // A vector may insert a copy of its own element. The route then has two steps, 5.5 and the
    // goal at 8.5.
    route.steps.insert(route.steps.begin(), route.steps[0]);
    route.steps[0].x = 5.5f;
    route.obstaclePositions = {{other.id, other.x, other.y}};  // it has not moved
    Follower f = follower(tavi, route);
    int16_t code = 0;
    EXPECT_EQ(f.blocked(vm(), tavi, other, 0.5f, code), 0);
    EXPECT_TRUE(routing_internal::hasStepAsideRequest(vm(), other));
    // The route remembers whom it asked, and the wait for that person has begun at 1.
    EXPECT_EQ(tavi.route->askedBlocker, other.id);
    EXPECT_EQ(tavi.route->waitCounter, 1);
}

TEST_F(RouteFollow, RestoredFramesTakeUpTheirRoutes) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f);
    // 1003 is slot 3 of the global table, so each restored frame must get routeSlot 3.
    tavi.personData().data[37] = 1003;
    struct Case {
        const char* name;
        const char* above;  // the tree called from the walking frame; none: it is the last
        std::vector<int16_t> params;
        // -1 means no result yet. A feedback tree hands over its first parameter, 14 here, as the
        // result; without parameters the result is 1, not 0, which would read as success.
        int16_t result;
        uint8_t stage;
        bool restart, subTree;
    } cases[] = {
        {"last frame plans anew", nullptr, {}, -1, 0, true, false},
        {"failure feedback keeps its code", "CT - Route Failure Feedback", {14, 0, 1, 0}, 14, 0, false, true},
        {"failure feedback without a code", "CT - Route Failure Feedback", {}, 1, 0, false, true},
        {"a blocked tree loses its mark", "CT - Route Blocked Animation", {0, 0, 0, 0}, -1, 0, true, false},
    };
    for (const Case& c : cases) {
        Thread thread = vm().makeThread(tavi.id, kGlobalWalkTree, {}, 0, 0);
        if (c.above) {
            // The new frame may move the others in memory, so the walking frame is looked up again
            // by index after this.
            Frame& frame = thread.frames.emplace_back();
            // The frame keeps only a pointer, so the tree must outlive this block. Its name is
            // what tells the two kinds of called tree apart.
            static Behavior tree;
            tree.name = c.above;
            frame.tree = &tree;
            frame.params = c.params;
        }
        EXPECT_EQ(restoreRouteFrames(vm(), thread), 1u) << c.name;
        const Frame& walking = thread.frames[0];
        EXPECT_TRUE(walking.feedbackCalled) << c.name;
        EXPECT_EQ(walking.routeSlot, 3) << c.name;
        EXPECT_EQ(walking.routeResult, c.result) << c.name;
        EXPECT_EQ(walking.routeStage, c.stage) << c.name;
        EXPECT_EQ(walking.routeRestart, c.restart) << c.name;
        // The case without a called tree has no second frame to look at.
        if (c.above) {
            EXPECT_EQ(thread.frames[1].routeSubTree, c.subTree) << c.name;
        }
    }
}

TEST_F(RouteFollow, AFailureCodeIsNeverZero) {
    Object& tavi = place(kWalkerType, 1.5f, 1.5f);
    Follower f = follower(tavi, routeTo(4.5f, 1.5f));
    Context c{vm(), f.thread, f.thread.frames.back(), f.instruction};
    // Cleared first, so the 1 found afterwards comes from the call: a reported code of 0 is stored
    // as 1, because 0 in this word means that the walk succeeded.
    tavi.personData().data[62] = 0;
    EXPECT_EQ(reportRouteFailure(c, 0, 0, false, false), Exit::False);
    EXPECT_EQ(tavi.personData().data[62], 1);
    EXPECT_FALSE(tavi.route);
}

}  // namespace
}  // namespace qvt::vm::testing
