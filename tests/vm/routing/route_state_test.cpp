/*
 * Round-trip and rejection tests for the two blobs that carry routing through a save: the VM-wide
 * globals, and the route state of one object. Tests build or encode a blob, clear or alter the
 * receiving state, decode, and then check both the return value and what was written. Many
 * receivers are cleared first, because otherwise a leftover value would pass for a restored one.
 * WalkingObject supplies a hand-made thread and route whose ownership fields agree, while the
 * walkingTavi helper supplies a Tavi with a planned route.
 */
#include "vm/routing/route_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "res/byte_writer.h"
#include "res/warn_once.h"
#include "tests/support/walking_tavi.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

// Builds the expected layout by hand, independently of the encoder: four 32-bit words, 16 bytes. A
// tick of 0x123456789 becomes the words 0x23456789 and 1.
std::vector<uint8_t> globalsBlob(uint32_t version, uint32_t seed, uint64_t tick) {
    std::vector<uint8_t> out;
    appendU32(out, version);
    appendU32(out, seed);
    appendU32(out, static_cast<uint32_t>(tick));
    appendU32(out, static_cast<uint32_t>(tick >> 32));
    return out;
}

// Takes its argument by value, so the caller's blob stays whole. An n above the size would pad
// with zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// The expected seed is 1 because no walk map has been set, and plannerSeed() reads 1 without a
// planner.
TEST(RoutingGlobals, EncodeTheVersionTheSeedAndTheTickLowWordFirst) {
    LotVm l = TestLot().open();
    l.vm->clock.tickCount = 0x123456789ull;
    EXPECT_EQ(encodeRoutingGlobals(*l.vm), globalsBlob(8, 1, 0x123456789ull));
}

TEST(RoutingGlobals, DecodeRaisesTheTickAndIgnoresWhatItCannotRead) {
    struct Case {
        const char* label;
        std::vector<uint8_t> blob;
        uint64_t tickAfter;
    };
    // Each blob meets a clock at 1000. Tick 10 is lower, so 1000 stays; version 1 is still read,
    // while 0 and 9 are refused. Twelve bytes hold only the low word of the tick, and half a tick
    // is not applied.
    const Case cases[] = {
        {"a later tick", globalsBlob(8, 5, 0x100000000ull + 7), 0x100000000ull + 7},
        {"an earlier tick", globalsBlob(8, 5, 10), 1000},
        {"version 1", globalsBlob(1, 5, 2000), 2000},
        {"version 9", globalsBlob(9, 5, 2000), 1000},
        {"version 0", globalsBlob(0, 5, 2000), 1000},
        {"12 bytes: the tick is cut", cut(globalsBlob(8, 5, 2000), 12), 1000},
        {"empty", {}, 1000},
    };
    for (const Case& c : cases) {
        // A new lot for each case, since the tick only rises and a raised one would carry over
        // into the next case.
        LotVm l = TestLot().open();
        l.vm->clock.tickCount = 1000;
        decodeRoutingGlobals(*l.vm, c.blob);
        EXPECT_EQ(l.vm->clock.tickCount, c.tickAfter) << c.label;
    }
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

TEST(RoutingGlobals, TheSeedGoesToThePlannerOfTheWalkMap) {
    LotVm l = TestLot().open();
    VM& vm = *l.vm;
    decodeRoutingGlobals(vm, globalsBlob(8, 77, 0));
    EXPECT_EQ(vm.plannerSeed(), 1u);  // no walk map, no planner
    vm.setWalkMap(WalkMap(4, 4, 1, 1));
    // Decoded a second time because the first call had no planner to receive the seed.
    decodeRoutingGlobals(vm, globalsBlob(8, 77, 0));
    EXPECT_EQ(vm.plannerSeed(), 77u);
    EXPECT_EQ(encodeRoutingGlobals(vm), globalsBlob(8, 77, 0));
    // A stored seed of 0 is not taken literally: the planner ends up with 1.
    decodeRoutingGlobals(vm, globalsBlob(8, 0, 0));
    EXPECT_EQ(vm.plannerSeed(), 1u);
    // A 12-byte blob sets the seed and then ends quietly at the tick.
    decodeRoutingGlobals(vm, cut(globalsBlob(8, 9, 5000), 12));
    EXPECT_EQ(vm.plannerSeed(), 9u);
    // The low word 5000 was in the blob, yet the clock does not move without the high word.
    EXPECT_EQ(vm.clock.tickCount, 0u);
}

}  // namespace
}  // namespace qvt::vm::testing

#include "vm/routing/loco_curve.h"

namespace qvt::vm::testing {
namespace {

// An object whose main thread has two frames, the top one owning a walking route.
struct WalkingObject {
    // Two nodes are needed: the owning frame stands on node 1, and a test moves it to node 0 to
    // break the match with the route.
    LotVm l = lotWithMain(BhavAssembler("Main")
                              .instruction(2, {}, Target::next(), Target::returnTrue())
                              .instruction(2, {}, Target::returnTrue(), Target::returnTrue()))
                  .open();
    // Declaration order matters here: vm binds to the lot opened just above, and object is created
    // through vm.
    VM& vm = *l.vm;
    Object& object = vm.createObject(kLotGroup, kObjectType);

    WalkingObject() {
        EXPECT_TRUE(vm.startMainThread(object.id));
        Thread& thread = *vm.mainThread(object.id);
        // A copy, since adding a frame may move the stored frames and leave a reference to the old
        // one dangling.
        const Frame bottom = thread.frames.back();
        Frame& top = thread.frames.emplace_back();
        top.tree = bottom.tree;
        top.treeId = bottom.treeId;
        top.instructionIndex = 1;
        top.feedbackCalled = true;
        top.routeSlot = 4;
        Route route;
        RouteStep step;
        step.x = 3.5f;
        step.y = 2.5f;
        route.steps = {step};
        route.target = 9;
        route.loco.kind = routing_internal::LocoKind::Walk;
        route.loco.started = 1;
        // The curve is computed from the steps, so they must be assigned first; it runs from (1.5,
        // 1.5) to the step at (3.5, 2.5).
        route.loco.curve = curveThrough(1.5f, 1.5f, route.steps);
        // Depth counts frames rather than indexing them: 2 means the second frame, the top one.
        // Depth, tree and instruction together must describe that frame, or the encoder leaves the
        // route out.
        route.ownerDepth = 2;
        route.ownerTree = top.tree;
        route.ownerInstruction = 1;
        object.route = route;
        object.routeActive = true;
    }
    // Looked up on each call, so it still gives the right frame after a test pops one.
    Frame& top() { return vm.mainThread(object.id)->frames.back(); }
    // Puts back the idle values. Either field left set can be enough to make the encoder produce a
    // blob, even with no route.
    void clearFrameRouting() {
        top().feedbackCalled = false;
        top().routeSlot = -1;
    }
};

TEST(RouteState, AnIdleObjectKeepsNothing) {
    WalkingObject w;
    w.object.route.reset();
    w.object.routeActive = false;
    w.clearFrameRouting();
    EXPECT_FALSE(encodeRouteState(w.vm, w.object));
}

TEST(RouteState, AWalkingObjectComesBackAsItWas) {
    WalkingObject w;
    w.object.walker.pendingUse = 1;
    SlotEntry slot;
    slot.type = 3;
    slot.x = 0.5f;
    slot.flags = 0x48201;
    slot.minProximity = 0.0625f;
    slot.word4 = 1;
    slot.word19 = -1;
    w.object.walker.slotOverride = slot;
    const std::optional<std::vector<uint8_t>> blob = encodeRouteState(w.vm, w.object);
    ASSERT_TRUE(blob);

    // Into the same thread with the routing state gone.
    const Route saved = *w.object.route;
    w.object.route.reset();
    w.object.routeActive = false;
    w.object.walker = WalkerState{};
    w.top().feedbackCalled = false;
    w.top().routeSlot = -1;
    ASSERT_TRUE(decodeRouteState(w.vm, w.object, *blob));
    ASSERT_TRUE(w.object.route);
    EXPECT_TRUE(w.object.routeActive);
    EXPECT_EQ(w.object.route->target, 9);
    EXPECT_EQ(w.object.route->ownerDepth, 2u);
    EXPECT_EQ(w.object.route->ownerTree, saved.ownerTree);
    EXPECT_TRUE(w.top().feedbackCalled);
    EXPECT_EQ(w.top().routeSlot, 4);
    EXPECT_EQ(w.object.walker.slotOverride, slot);
    // The pending use has to reappear in the VM-wide set too, not only in the walker's own field.
    EXPECT_TRUE(w.vm.routing.pendingUses.contains(w.object.id));
    // Encoding again covers the fields not checked one by one, such as the curve.
    EXPECT_EQ(encodeRouteState(w.vm, w.object), blob);
}

TEST(RouteState, ARouteWhoseFrameMovedOnIsNotKept) {
    WalkingObject w;
    // The route still names instruction 1, so frame and route disagree and the route is omitted.
    w.top().instructionIndex = 0;  // the owner now runs another node
    const std::optional<std::vector<uint8_t>> blob = encodeRouteState(w.vm, w.object);
    ASSERT_TRUE(blob);  // the frame fields still are
    w.object.route.reset();
    w.object.routeActive = false;
    EXPECT_TRUE(decodeRouteState(w.vm, w.object, *blob));
    EXPECT_FALSE(w.object.route);
    // Frames that no longer match take nothing but the slot part.
    w.vm.mainThread(w.object.id)->frames.pop_back();
    w.top().feedbackCalled = false;
    EXPECT_FALSE(decodeRouteState(w.vm, w.object, *blob));
    EXPECT_FALSE(w.top().feedbackCalled);
}

TEST(RouteState, OlderAndBrokenBlobs) {
    WalkingObject w;
    w.object.route.reset();
    w.object.routeActive = false;
    w.clearFrameRouting();
    // A version 5 slot section: members 1, 2, 3 and 16 only; member 19 reads -1.
    std::vector<uint8_t> blob;
    appendU32(blob, 5);
    appendU8(blob, 2);
    appendU8(blob, 0);
    appendU8(blob, 0);
    appendU8(blob, 1);
    appendU16(blob, 3);
    // 0x3F000000 is the bit pattern of 0.5f, read back below as x; the last word, 2, is read back
    // as facing.
    for (uint32_t v : {0x3F000000u, 0u, 13u, 2u}) appendU32(blob, v);
    // False does not mean untouched: the slot section is applied even though the call reports
    // failure.
    EXPECT_FALSE(decodeRouteState(w.vm, w.object, blob));
    ASSERT_TRUE(w.object.walker.slotOverride);
    EXPECT_EQ(w.object.walker.slotOverride->x, 0.5f);
    EXPECT_EQ(w.object.walker.slotOverride->facing, 2);
    EXPECT_EQ(w.object.walker.slotOverride->word19, -1);
    EXPECT_EQ(w.object.walker.slotOverride->flags, 0u);
    EXPECT_EQ(w.object.walker.slotOverride->word4, 0);
    // Versions outside 1 to 8 and truncated blobs give false.
    std::vector<uint8_t> nine = blob;
    // Changing byte 0 alone turns 5 into 9, which relies on the version being stored low byte
    // first.
    nine[0] = 9;
    EXPECT_FALSE(decodeRouteState(w.vm, w.object, nine));
    WalkingObject walking;
    const std::vector<uint8_t> full = *encodeRouteState(walking.vm, walking.object);
    // The cuts fall inside the version word, one byte after it, halfway, and one byte short of the
    // end. Even the last must leave no partial route behind.
    for (size_t n : {size_t(3), size_t(5), full.size() / 2, full.size() - 1}) {
        walking.object.route.reset();
        EXPECT_FALSE(decodeRouteState(walking.vm, walking.object, cut(full, n))) << n;
        EXPECT_FALSE(walking.object.route) << n;
    }
}

// A saved route whose numbers are NaN or infinite comes back with 0 in their place, the
// walker reported once, and the Tavi walks on from it.
TEST(RouteState, NumbersThatAreNotFiniteAreTakenAsZero) {
    // Reports are made once per process, so an earlier test could otherwise have used up the one
    // expected here.
    resetReportOnceForTesting();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    test::WalkingTavi saved = test::walkingTavi(3);
    Object& walker = *saved.l.vm->objectById(saved.tavi);
    ASSERT_TRUE(walker.route);
    Route& route = *walker.route;
    route.steps.front().x = kNan;
    route.steps.back().y = kInfinity;
    route.loco.x = kNan;
    route.loco.heading = -kInfinity;
    route.suspendedX = kNan;
    // Only the outer two values are non-finite; the third is the score.
    route.goalPoints = {{kNan, 1.0f, kInfinity}};
    SlotEntry slot;
    slot.type = 3;
    slot.x = kNan;
    slot.maxProximity = kInfinity;
    walker.walker.slotOverride = slot;
    const std::optional<std::vector<uint8_t>> blob = encodeRouteState(*saved.l.vm, walker);
    ASSERT_TRUE(blob);

    // The receiver is a separate Tavi with a route of its own, so the zeros checked below must
    // come from decoding.
    test::WalkingTavi w = test::walkingTavi(3);
    Object& tavi = *w.l.vm->objectById(w.tavi);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(decodeRouteState(*w.l.vm, tavi, *blob));
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(tavi.route);
    EXPECT_EQ(tavi.route->steps.front().x, 0.0f);
    EXPECT_EQ(tavi.route->steps.back().y, 0.0f);
    EXPECT_EQ(tavi.route->loco.x, 0.0f);
    EXPECT_EQ(tavi.route->loco.heading, 0.0f);
    EXPECT_EQ(tavi.route->suspendedX, 0.0f);
    ASSERT_EQ(tavi.route->goalPoints.size(), 1u);
    EXPECT_EQ(tavi.route->goalPoints[0].x, 0.0f);
    EXPECT_EQ(tavi.route->goalPoints[0].score, 0.0f);
    ASSERT_TRUE(tavi.walker.slotOverride);
    EXPECT_EQ(tavi.walker.slotOverride->x, 0.0f);
    EXPECT_EQ(tavi.walker.slotOverride->maxProximity, 0.0f);
    const std::string line = "quolvet: person data (" + std::to_string(w.tavi) + "): route state";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // First and last occurrence coincide only if the prefix appears once, so several bad numbers
    // still give a single report. The check above rules out the case where neither is found.
    EXPECT_EQ(log.find("quolvet:"), log.rfind("quolvet:")) << log;

    // Nothing is asserted in the loop; it exercises walking on the repaired route. The Tavi is
    // looked up every time because it may leave the lot before the 1000 ticks are up.
    for (int tick = 0; tick < 1000 && w.l.vm->objectById(w.tavi); ++tick) {
        test::walkOneTick(w);
        w.l.vm->tick();
    }
}

// A route with a step on none of the lot's levels would take its walker there: it is not
// restored, and the object is reported once.
TEST(RouteState, ARouteOffTheLotsLevelsIsDropped) {
    for (const int32_t level : {INT32_MIN, 0, 3, INT32_MAX}) {
        SCOPED_TRACE(level);
        // Reset on every pass, so that a report from one level cannot silence the next.
        resetReportOnceForTesting();
        test::WalkingTavi saved = test::walkingTavi(3);
        Object& walker = *saved.l.vm->objectById(saved.tavi);
        ASSERT_TRUE(walker.route);
        // One bad step, the last, is enough to reject the whole route. A level is not replaced by
        // 0 as a non-finite coordinate is.
        walker.route->steps.back().level = level;
        const std::optional<std::vector<uint8_t>> blob = encodeRouteState(*saved.l.vm, walker);
        ASSERT_TRUE(blob);

        test::WalkingTavi w = test::walkingTavi(3);
        Object& tavi = *w.l.vm->objectById(w.tavi);
        // The helper's Tavi already has a route; without clearing it, the check that none was
        // restored would fail.
        tavi.route.reset();
        tavi.routeActive = false;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(decodeRouteState(*w.l.vm, tavi, *blob));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(tavi.route);
        EXPECT_NE(log.find("route state: level " + std::to_string(level) + " is not one of the lot's levels"),
                  std::string::npos)
            << log;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
