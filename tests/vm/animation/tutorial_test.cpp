/*
 * Tests the tutorial from both ends. The UI effect primitive appends requests to the queue in
 * vm.tutorial, and the controller drains that queue into its tables of gates, blocked pairs, step
 * trees, marks and a pointer. Interface events are then checked against these tables and may run a
 * step's tree, which can queue requests in turn. Kind 8 requests also go into a separate ring of
 * episode ends. The last test runs the threads of controller objects without moving the lot's
 * clock.
 */
#include <sstream>

#include "res/warn_once.h"
#include "tests/vm/animation_rig.h"
#include "vm/animation/tutorial.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kUiEffect = 34;
// In describe() this id appears in decimal, as 1294690465.
constexpr uint32_t G = kTutorialGroupEvent;

std::string pairText(const TutorialController::Pair& p) { return std::to_string(p.first) + "/" + std::to_string(p.second); }

// The controller's tables in one line.
std::string describe(const TutorialController& c) {
    // Gates print as pair=value with 0 for shut and 1 for open, steps as pair:object,tree. The
    // result is compared as a whole, so a change in a table that a request shouldn't touch fails
    // too.
    std::ostringstream out;
    out << "gates";
    for (const auto& [p, v] : c.gates()) out << " " << pairText(p) << "=" << int(v);
    out << "; blocked";
    for (const auto& p : c.blocked()) out << " " << pairText(p);
    out << "; steps";
    for (const auto& [p, s] : c.stepTrees()) out << " " << pairText(p) << ":" << s.objectId << "," << s.treeId;
    out << "; pointer " << pairText(c.pointer()) << "; marks";
    for (const auto& p : c.marks()) out << " " << pairText(p);
    return out.str();
}

// The steps share one controller, so each expected line builds on the one before and rows can't be
// moved. Kinds 1 and 2 shut and open a gate and 5 removes it; 10 blocks a pair and 9 frees it; 7
// drops the steps but keeps the marks. A pointer, step or block without a second id is not set.
TEST(TutorialController, KindsChangeTheTablesInOrder) {
    const struct {
        int32_t kind;
        uint32_t first, second;
        const char* state;
    } steps[] = {
        {1, 1, 2, "gates 1/2=0; blocked; steps; pointer 0/0; marks"},
        {2, 1, 2, "gates 1/2=1; blocked; steps; pointer 0/0; marks"},
        {5, 1, 2, "gates; blocked; steps; pointer 0/0; marks"},
        {0, 3, 4, "gates; blocked; steps; pointer 0/0; marks 3/4"},
        {3, 5, 6, "gates; blocked; steps; pointer 5/6; marks 3/4"},
        {3, 5, 0, "gates; blocked; steps; pointer 0/0; marks 3/4"},
        {4, 7, 0, "gates; blocked; steps; pointer 0/0; marks 3/4"},  // no second id: no step
        {4, 7, 8, "gates; blocked; steps 7/8:1,4096; pointer 0/0; marks 3/4"},
        {10, 9, 1, "gates; blocked 9/1; steps 7/8:1,4096; pointer 0/0; marks 3/4"},
        {10, 9, 0, "gates; blocked 9/1; steps 7/8:1,4096; pointer 0/0; marks 3/4"},
        {9, 9, 1, "gates; blocked; steps 7/8:1,4096; pointer 0/0; marks 3/4"},
        {7, 0, 0, "gates; blocked; steps; pointer 0/0; marks 3/4"},
        {6, 1, 1, "gates; blocked; steps; pointer 0/0; marks 3/4"},  // not a kind
        // Kind -2 clears the tutorial group's pairs and leaves the others.
        {1, G, 1, "gates 1294690465/1=0; blocked; steps; pointer 0/0; marks 3/4"},
        {1, 2, 2, "gates 2/2=0 1294690465/1=0; blocked; steps; pointer 0/0; marks 3/4"},
        {10, G, 2, "gates 2/2=0 1294690465/1=0; blocked 1294690465/2; steps; pointer 0/0; marks 3/4"},
        {4, G, 3, "gates 2/2=0 1294690465/1=0; blocked 1294690465/2; steps 1294690465/3:1,4096; pointer 0/0; marks 3/4"},
        {3, G, 4, "gates 2/2=0 1294690465/1=0; blocked 1294690465/2; steps 1294690465/3:1,4096; pointer 1294690465/4; marks 3/4"},
        {-2, 0, 0, "gates 2/2=0; blocked; steps; pointer 0/0; marks 3/4"},
    };
    AnimationRig rig;
    TutorialController controller;
    for (const auto& s : steps) {
        // Object 1 and kMainTree are what the step rows show as 1,4096; the other kinds ignore
        // them.
        rig.vm().tutorial.queue.push_back({s.kind, s.first, s.second, 0, kMainTree, 1});
        controller.processEvents(rig.vm());
        EXPECT_EQ(describe(controller), s.state) << s.kind << " " << s.first << "/" << s.second;
    }
    EXPECT_TRUE(rig.vm().tutorial.queue.empty());
    // The gate 2/2 is still there but shut, which is enough for expectsAny and not for expects.
    EXPECT_FALSE(controller.expects(2, 2));
    EXPECT_TRUE(controller.expectsAny(2, 2));
}

TEST(TutorialController, AnInterfaceEventRunsItsTreeUnlessItIsRefused) {
    AnimationRig rig;
    Object& me = rig.object();
    TutorialController controller;
    std::deque<TutorialEvent>& queue = rig.vm().tutorial.queue;
    // The queue is filled but not processed here: onEvent has to take the waiting requests before
    // it judges the event.
    queue.push_back({4, 1, 1, 0, kEventTree, me.id});
    queue.push_back({4, 1, 2, 0, kEventTree, 999});  // its object is gone
    queue.push_back({4, 1, 3, 0, 0x0301, me.id});    // its tree fails
    queue.push_back({1, 5, 5});
    queue.push_back({10, 6, 6});
    EXPECT_TRUE(controller.onEvent(rig.vm(), 1, 1));
    EXPECT_EQ(rig.events, (std::vector<LoggedEvent>{{me.id}}));  // no arguments
    // A step is kept even if its object is gone or its tree will fail; that comes out only when
    // the event arrives.
    EXPECT_EQ(controller.steps(), (std::vector<TutorialController::Pair>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_TRUE(controller.onEvent(rig.vm(), 1, 2));
    // The failure is reported once per process, so an earlier report would leave nothing to
    // capture here.
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    // A failing tree is reported but doesn't refuse the event. False is the answer for the shut
    // gate 5/5 and the blocked pair 6/6; a pair in no table, like 7/7, passes.
    EXPECT_TRUE(controller.onEvent(rig.vm(), 1, 3));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("tutorial event tree 0x301"), std::string::npos);
    EXPECT_FALSE(controller.onEvent(rig.vm(), 5, 5));
    EXPECT_FALSE(controller.onEvent(rig.vm(), 6, 6));
    EXPECT_TRUE(controller.onEvent(rig.vm(), 7, 7));
    // The count is still 1: neither the missing object, the failing tree nor the refused events
    // logged anything.
    EXPECT_EQ(rig.events.size(), 1u);

    // The tree of a step may queue more requests: they are taken at once.
    rig.vm().registerPrimitive(kTestOpcode, [](Context& c) {
        c.vm.tutorial.queue.push_back({1, 1, 1});
        return Exit::True;
    });
    EXPECT_TRUE(controller.onEvent(rig.vm(), 1, 1));
    // The event itself passed, as the gate came into being only while its tree ran. The queue is
    // drained again afterwards, so the gate is already shut for the next event.
    EXPECT_FALSE(controller.expects(1, 1));
    EXPECT_TRUE(rig.vm().tutorial.queue.empty());
}

TEST(TutorialController, NextClosesAShownPanelThatItCloses) {
    AnimationRig rig;
    TutorialController controller;
    TutorialState& state = rig.vm().tutorial;
    // Both flags are needed: Next acts on a panel that is shown and that asks to be closed by it,
    // and such a panel also holds the clock.
    state.nextClosesPanel = state.panelShown = true;
    EXPECT_TRUE(rig.vm().dialogHoldsClock());
    controller.onEvent(rig.vm(), G, kTutorialNextEvent);
    EXPECT_EQ(state.revision, 1);
    EXPECT_FALSE(state.panelShown);
    EXPECT_FALSE(rig.vm().dialogHoldsClock());
    controller.onEvent(rig.vm(), G, kTutorialNextEvent);
    // The panel was already hidden, so a second Next is no change and adds no revision.
    EXPECT_EQ(state.revision, 1);
    // Back never closes it.
    state.panelShown = true;
    controller.onEvent(rig.vm(), G, kTutorialBackEvent);
    EXPECT_TRUE(state.panelShown);
}

// Both halves come out sorted by pair whatever the order of the requests: first the blocked 1/9
// and 5/2, then the shut gates 1/9, 2/7 and 9/1. The open gate 3/3 is left out.
TEST(TutorialController, SwitchedOffTargetsAreTheBlockedThenTheGatedShutInOrder) {
    AnimationRig rig;
    TutorialController controller;
    for (const TutorialEvent& e : std::vector<TutorialEvent>{{1, 9, 1}, {10, 5, 2}, {1, 2, 7}, {2, 3, 3}, {10, 1, 9},
                                                             {1, 1, 9}, {4, 4, 4, 0, kEventTree, 1}, {0, 8, 8}, {0, 6, 6}})
        rig.vm().tutorial.queue.push_back(e);
    controller.processEvents(rig.vm());
    // A pair both blocked and gated shut shows twice.
    EXPECT_EQ(controller.switchedOffTargets(),
              (std::vector<TutorialController::Pair>{{1, 9}, {5, 2}, {1, 9}, {2, 7}, {9, 1}}));
    EXPECT_TRUE(controller.hasClickTree(4, 4));
    EXPECT_FALSE(controller.hasClickTree(3, 3));
    // Marks keep the order in which they were asked for, 8/8 before 6/6, and taking them empties
    // the list.
    EXPECT_EQ(controller.takeMarks(), (std::vector<TutorialController::Pair>{{8, 8}, {6, 6}}));
    EXPECT_TRUE(controller.marks().empty());
}

TEST(UiEffect, QueuesTheRequestWithItsIdsFromTheTextTables) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Entries count from 0 here and are read as numbers with their prefix: 0x10 is 16, 20 is
    // decimal, 010 is octal 8, and x is no number and gives 0.
    lot.strings(kLotGroup, 150, test::StringTableBuilder().add("0x10").add("20").add("010").add("x"));
    lot.strings(kGlobalGroup, 150, test::StringTableBuilder().add("0x4d2b68a1").add("0XA9000006"));
    // The records are kept outside the VM, so those of earlier tests must go before the count of
    // six below can hold.
    resetUiEffectRecordsForTesting();
    AnimationRig rig(lot);
    Object& me = rig.object();
    rig.on(me);
    // The request is stamped with this tick, checked as its time.
    rig.vm().clock.tickCount = 12;
    // The scope byte holds two bits for each id, the first id's lowest: 0x05 looks up both in the
    // global group and 0x0A both in the semi-global one. An id that can't be found is 0 and the
    // request is queued all the same; index 0xFFFF is read as -1.
    const struct {
        uint8_t kind;
        uint16_t first, second;
        uint8_t scopes;
        uint32_t firstId, secondId;
    } cases[] = {
        {2, 0, 1, 0x00, 0x10, 20},
        {2, 2, 3, 0x00, 8, 0},                    // octal; not a number
        {2, 0, 1, 0x05, G, kTutorialHoldEvent},  // the global tables
        {2, 0, 0xFFFF, 0x0A, 0, 0},              // no semi-global group; a negative index
        {8, 0, 1, 0x00, 0, 0},                   // kind 8 takes no ids
        {0xFE, 9, 1, 0x00, 0, 20},               // kind -2; past the table
    };
    for (const auto& c : cases) {
        // Kind 0xFE is stored in a byte and read back with its sign, as -2.
        const Operands op = Operands().byte(0, c.kind).word(1, c.first).word(3, c.second).byte(5, c.scopes).word(6, 0x1234).word(8, 0x0300);
        EXPECT_EQ(rig.call(kUiEffect, op), Exit::True);
        const TutorialEvent& e = rig.vm().tutorial.queue.back();
        EXPECT_EQ(e.kind, static_cast<int8_t>(c.kind));
        EXPECT_EQ(e.first, c.firstId) << int(c.kind) << " " << c.first;
        EXPECT_EQ(e.second, c.secondId) << int(c.kind) << " " << c.second;
        EXPECT_EQ(e.word1, 0x1234);
        EXPECT_EQ(e.treeId, 0x0300);
        EXPECT_EQ(e.objectId, me.id);
        EXPECT_EQ(e.time, 12);
    }
    ASSERT_EQ(uiEffectRecords().size(), 6u);
    EXPECT_EQ(uiEffectRecords().back().kind, -2);
    EXPECT_EQ(uiEffectRecords().back().treeId, kMainTree);
    EXPECT_EQ(uiEffectRecords().back().operands[5], 0);

    // Both queues keep the newest requests.
    for (size_t i = 0; i < kTutorialQueueLimit; ++i) rig.call(kUiEffect, Operands().byte(0, 8));
    // No controller drains the queue here, so the six requests above are pushed out from the front
    // and only kind 8 is left.
    EXPECT_EQ(rig.vm().tutorial.queue.size(), kTutorialQueueLimit);
    EXPECT_EQ(rig.vm().tutorial.queue.front().kind, 8);
    EXPECT_EQ(uiEffectRecords().size(), kUiEffectRecordLimit);
    resetUiEffectRecordsForTesting();
    EXPECT_TRUE(uiEffectRecords().empty());
}

// Kind 8 ends the episode: the ring keeps {over, save} for the lot scene, and the
// controller's draining leaves it alone.
TEST(UiEffect, KindEightEndsTheEpisodeInTheRing) {
    AnimationRig rig;
    Object& me = rig.object();
    rig.on(me);
    TutorialState& state = rig.vm().tutorial;
    // The low bit of this word asks for a save: 3 has it and 2 has not.
    rig.call(kUiEffect, Operands().byte(0, 8).word(6, 0x0003));
    rig.call(kUiEffect, Operands().byte(0, 8).word(6, 0x0002));
    rig.call(kUiEffect, Operands().byte(0, 2).word(6, 0x0001));  // not an episode end
    TutorialController controller;
    controller.processEvents(rig.vm());
    // Draining emptied the queue, but the ring is separate and still holds both ends; the kind 2
    // request was not counted.
    ASSERT_EQ(state.episodeCount, 2u);
    EXPECT_TRUE(state.episode(0)->over);
    EXPECT_TRUE(state.episode(0)->save);
    EXPECT_FALSE(state.episode(1)->save);
    // Episodes are asked for by their running number, so the one after the last gives a null
    // pointer.
    EXPECT_EQ(state.episode(2), nullptr);
    // The ring keeps the newest; the count goes on.
    for (size_t i = 0; i < kEpisodeRingSize; ++i) rig.call(kUiEffect, Operands().byte(0, 8));
    EXPECT_EQ(state.episodeCount, kEpisodeRingSize + 2);
    // After ring size + 2 ends the first two have been overwritten: 0 and 1 are gone and 2 is the
    // oldest left. A reader must be ready for null on old numbers as well.
    EXPECT_EQ(state.episode(1), nullptr);
    EXPECT_NE(state.episode(2), nullptr);
    state.resetEpisodes();
    EXPECT_EQ(state.episode(0), nullptr);
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

// A paused lot's tutorial runs its controllers' threads alone, one round each call.
TEST(TutorialControllers, OneRunTakesTheControllersThreadsAlone) {
    constexpr uint16_t kControllerType = 0x90;
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(kTestOpcode, {}, Target::returnTrue(), Target::returnTrue()));
    // Both types run the same main tree; the GUID is what marks this one as a tutorial controller.
    lot.objectType(kLotGroup, kControllerType, kTutorialControllerGuid, kMainTree);
    LotVm opened = lot.open();
    VM& vm = *opened.vm;
    std::vector<int16_t> ran;
    // Yielding keeps the thread alive, so a second round can resume it, and the list shows who ran
    // in which order.
    vm.registerPrimitive(kTestOpcode, [&ran](Context& c) {
        ran.push_back(c.thread.objectId);
        return Exit::Yield;
    });
    const int16_t plain = vm.createObject(kLotGroup, kObjectType).id;
    const int16_t controller = vm.createObject(kLotGroup, kControllerType).id;
    // The plain object's thread is ready first, so an ordinary round would reach it; its absence
    // from the list shows that it was passed over.
    vm.startMainThread(plain);
    vm.startMainThread(controller);
    EXPECT_EQ(tutorialControllerCount(vm), 1u);
    vm.runTutorialControllers();
    vm.runTutorialControllers();
    EXPECT_EQ(ran, (std::vector<int16_t>{controller, controller}));
    // The rounds don't advance the clock, so a paused lot stays at its time.
    EXPECT_EQ(vm.clock.tickCount, 0u);
}

}  // namespace
}  // namespace qvt::vm::testing
