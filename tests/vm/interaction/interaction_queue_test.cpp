/*
 * Exercises the interaction queue through the VM's own calls, from an entry going in to its start,
 * end or cancellation, and the words of person data that follow it. Entries wait by priority; a
 * started one stays in the list as the active entry while its action tree runs as a frame on the
 * person's thread. Nested entries have a list of their own and run inside the active one, and
 * links tie entries in two people's queues together. The tests report an entry's end themselves.
 * Global 20 counts abandonment trees and global 21 immediate runs.
 */
#include "vm/interaction/interaction_queue.h"

#include "tests/vm/interaction_fixture.h"

namespace qvt::vm::testing {
namespace {

using namespace queue_lot;

using namespace queue_word;

TEST(InteractionQueue, EntriesWaitByPriorityAndLowerOnesAreAbandoned) {
    QueueLot q;
    VM& vm = q.vm();
    for (const int16_t priority : {100, 50, 20}) vm.enqueueInteraction(q.person->id, q.entry(Eat, priority), false);
    EXPECT_EQ(q.priorities(), (std::vector<int16_t>{100, 50, 20}));
    // The newcomer goes behind the waiting 50 of equal priority, and the 20 below it is removed:
    // 100, 50, 20 becomes 100, 50, 50.
    const uint16_t id = vm.enqueueInteraction(q.person->id, q.entry(Eat, 50), false);
    EXPECT_EQ(q.priorities(), (std::vector<int16_t>{100, 50, 50}));
    EXPECT_EQ(q.queue().queue[2].uniqueId, id);
    EXPECT_EQ(vm.globals[20], 1);  // the 20's target ran its abandonment tree
    // Right after the active entry, keeping the others.
    vm.enqueueInteraction(q.person->id, q.entry(Eat, 1), true);
    EXPECT_EQ(q.priorities(), (std::vector<int16_t>{1, 100, 50, 50}));
    EXPECT_EQ(vm.globals[20], 1);
    EXPECT_EQ(vm.pushInteraction(q.person->id, q.entry(Now, 50)), 0);  // ran at once instead
    EXPECT_EQ(vm.globals[21], 1);
    EXPECT_EQ(q.queue().queue.size(), 4u);
}

TEST(InteractionQueue, TheSixtyFifthEntryIsRefusedButNestedOnesStillGo) {
    QueueLot q;
    VM& vm = q.vm();
    vm.enqueueInteraction(q.person->id, q.entry(Host, 50), false);
    Thread thread = q.idleThread();
    ASSERT_EQ(vm.startNextInteraction(thread, false), 1);
    // The running host stays in the list and counts, so 63 more reach the limit of 64. They share
    // one priority, since a higher newcomer would abandon the lower ones. Push Interaction already
    // refuses at seven waiting; this larger bound is enqueueInteraction's own.
    for (int i = 1; i < 64; ++i) vm.enqueueInteraction(q.person->id, q.entry(Eat, 10), false);
    EXPECT_EQ(errorOf([&] { vm.enqueueInteraction(q.person->id, q.entry(Eat, 10), false); }),
              "interaction queue of object 1 is full");
    EXPECT_EQ(q.queue().queue.size(), 64u);
    // The nested list is counted apart and holds five; a sixth gives the same message as a full
    // queue.
    for (int i = 0; i < 5; ++i) vm.enqueueInteraction(q.person->id, q.entry(Nest, 10), false);
    EXPECT_EQ(q.queue().nested.size(), 5u);
    EXPECT_EQ(q.word(NestedCount), 5);
    EXPECT_EQ(errorOf([&] { vm.enqueueInteraction(q.person->id, q.entry(Nest, 10), false); }),
              "interaction queue of object 1 is full");
}

TEST(InteractionQueue, PersonDataFollowsPushStartFinishAndCancel) {
    QueueLot q;
    VM& vm = q.vm();
    const int16_t t = q.target->id;
    // While nothing runs, InteractionId shows this idle id. It is renewed when an entry ends,
    // which the finished step relies on.
    vm.renewIdleId(*q.person);
    const int16_t idle = q.person->person->idleId;
    const uint16_t first = vm.enqueueInteraction(q.person->id, q.entry(Mirror, 50), false);
    const uint16_t second = vm.enqueueInteraction(q.person->id, q.entry(Eat, 40, kPushContinues), false);
    Thread thread = q.idleThread();
    // The order of these words is the order of the values in every step below; the two must change
    // together.
    const int words[] = {ActiveTta, NextTta, NextContinues, ActiveTargetA, ActiveTtaA, NextTarget, ActiveTarget,
                         CurrentTta, CurrentTarget, InteractionId, Mirrored, Priority};
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<int16_t> values;  // in the order of `words`
    };
    int16_t finishedIdle = 0;
    // The steps build on each other and must run in this order. The finished row holds -1 in the
    // place of InteractionId, index 9, because the new idle id is not known until that step has
    // run; the loop then puts in the value the step saved. Cancelling the running entry changes
    // one of these words, the priority, from 40 to 0.
    const Step steps[] = {
        {"pushed", [] {}, {0, Mirror, 0, 0, 0, t, 0, 0, 0, idle, 0, 0}},
        {"started", [&] { EXPECT_EQ(vm.startNextInteraction(thread, false), 1); },
         {Mirror, Eat, 1, t, Mirror, t, t, Mirror, t, static_cast<int16_t>(first), 1, 50}},
        {"finished", [&] { vm.onInteractionThreadDone(thread); finishedIdle = q.person->person->idleId; },
         {0, Eat, 1, 0, 0, t, 0, 0, 0, -1, 0, 0}},
        {"second started", [&] { EXPECT_EQ(vm.startNextInteraction(thread, false), 1); },
         {Eat, 0, 0, t, Eat, 0, t, Eat, t, static_cast<int16_t>(second), 0, 40}},
        {"cancelled", [&] { EXPECT_TRUE(vm.cancelInteraction(q.person->id, second)); },
         {Eat, 0, 0, t, Eat, 0, t, Eat, t, static_cast<int16_t>(second), 0, 0}},
    };
    for (const Step& step : steps) {
        step.run();
        std::vector<int16_t> values;
        for (const int w : words) values.push_back(q.word(w));
        std::vector<int16_t> expected = step.values;
        if (expected[9] == -1) expected[9] = finishedIdle;
        EXPECT_EQ(values, expected) << step.what;
    }
    EXPECT_NE(finishedIdle, idle);
    EXPECT_EQ(thread.interactionFlag, 1);
    EXPECT_TRUE(q.person->interactionCancelled());
    EXPECT_TRUE(q.person->shouldYieldToQueue());
    EXPECT_EQ(q.queue().queue.size(), 1u);  // the cancelled entry runs on until its tree returns
}

TEST(InteractionQueue, TheNextEntryStartsOnlyAboveTheCurrentPriority) {
    struct Case {
        int16_t current;
        int16_t next;
        bool inInteraction;
        int result;
    };
    // An equal priority is enough at 0 and at 20 while the thread is outside an interaction, but
    // not at 50 and not inside one. A higher one starts in both situations: 21 over 20 inside, 51
    // over 50 outside.
    const Case cases[] = {
        {20, 20, false, 1}, {20, 20, true, 0}, {20, 21, true, 1}, {50, 50, false, 0}, {50, 51, false, 1},
        {0, 0, false, 1},   {0, -1, false, 0},
    };
    for (const Case& c : cases) {
        QueueLot q;
        q.person->setCurrentPriority(c.current);
        q.vm().enqueueInteraction(q.person->id, q.entry(Eat, c.next), false);
        Thread thread = q.idleThread();
        // A frame with interactionEnd set is what makes thread.inInteraction() true.
        if (c.inInteraction) thread.frames.back().interactionEnd = 1;
        EXPECT_EQ(q.vm().startNextInteraction(thread, thread.inInteraction()), c.result) << c.current << "/" << c.next;
    }
}

TEST(InteractionQueue, AnEntryThatFailsItsTestIsDroppedAndAbandoned) {
    QueueLot q;
    VM& vm = q.vm();
    vm.enqueueInteraction(q.person->id, q.entry(Refused, 50), false);
    Thread thread = q.idleThread();
    // Result 2 tells a failed test from 0, where nothing starts and the entry keeps waiting. Here
    // the entry is gone, its target ran the abandonment tree and no frame was pushed.
    EXPECT_EQ(vm.startNextInteraction(thread, false), 2);
    EXPECT_TRUE(q.queue().queue.empty());
    EXPECT_EQ(vm.globals[20], 1);
    EXPECT_EQ(thread.frames.size(), 1u);
    // A started entry replaces the one that ran before it, whose linked partners go.
    vm.enqueueInteraction(q.person->id, q.entry(Eat, 30), false);
    ASSERT_EQ(vm.startNextInteraction(thread, false), 1);
    EXPECT_EQ(thread.frames.size(), 2u);
    EXPECT_EQ(thread.frames.back().stackObject, q.target->id);
    EXPECT_TRUE(thread.inInteraction());
    InteractionEntry partner = q.entry(Eat, 10);
    const uint16_t waiting = vm.enqueueInteraction(q.other->id, partner, false);
    vm.linkInteraction(q.queue().queue[0], waiting);
    vm.enqueueInteraction(q.person->id, q.entry(Eat, 60), false);
    // 60 beats the running 30, which is what lets a start succeed inside an interaction.
    ASSERT_EQ(vm.startNextInteraction(thread, true), 1);
    EXPECT_EQ(q.priorities(), (std::vector<int16_t>{60}));
    EXPECT_TRUE(q.other->person->queue.empty());
}

TEST(InteractionQueue, CancelRemovesWaitingEntriesAndFlagsRunningOnes) {
    QueueLot q;
    VM& vm = q.vm();
    const uint16_t running = vm.enqueueInteraction(q.person->id, q.entry(Host, 50), false);
    const uint16_t waiting = vm.enqueueInteraction(q.person->id, q.entry(Eat, 40), false);
    Thread thread = q.idleThread();
    vm.startNextInteraction(thread, false);
    EXPECT_FALSE(q.person->shouldYieldToQueue());
    EXPECT_TRUE(vm.cancelInteraction(q.person->id, waiting));
    EXPECT_EQ(q.queue().queue.size(), 1u);
    EXPECT_EQ(vm.globals[20], 0);  // no abandonment tree
    const uint16_t nested = vm.enqueueInteraction(q.person->id, q.entry(Nest, 40), false);
    EXPECT_TRUE(vm.cancelInteraction(q.person->id, nested));
    EXPECT_TRUE(q.queue().nested.empty());
    EXPECT_FALSE(vm.cancelInteraction(q.person->id, 999));
    // The running entry stays in the queue, marked as cancelled, while its tree goes on; the
    // person's priority of 0 lets a waiting entry get past it.
    EXPECT_TRUE(vm.cancelInteraction(q.person->id, running));
    EXPECT_EQ(q.queue().queue[0].cancelled, 1);
    EXPECT_EQ(q.word(Priority), 0);
}

TEST(InteractionQueue, NestedEntriesRunInsideTheActiveOne) {
    QueueLot q;
    VM& vm = q.vm();
    vm.enqueueInteraction(q.person->id, q.entry(Host, 50), false);
    Thread thread = q.idleThread();
    vm.startNextInteraction(thread, false);
    // Nested entries run in the order they were added: this one starts first and leaves one in the
    // list.
    const uint16_t a = vm.enqueueInteraction(q.person->id, q.entry(Nest, 40), false);
    vm.enqueueInteraction(q.person->id, q.entry(Nest, 40), false);
    EXPECT_EQ(q.word(NestedTta), Nest);
    Behavior::Instruction in;
    Context context{vm, thread, thread.frames.back(), in};
    EXPECT_EQ(vm.startNestedInteraction(context), Exit::Pushed);
    ASSERT_TRUE(q.queue().currentNested);
    EXPECT_EQ(q.queue().currentNested->uniqueId, a);
    EXPECT_EQ(q.word(InteractionId), static_cast<int16_t>(a));
    EXPECT_EQ(q.word(RunningNestedTarget), q.target->id);
    EXPECT_EQ(q.word(CurrentTta), Nest);
    EXPECT_EQ(q.word(NestedCount), 1);
    EXPECT_EQ(thread.frames.size(), 3u);
    // Nested entries wait their turn: a higher waiting entry makes the nested run yield.
    vm.enqueueInteraction(q.person->id, q.entry(Eat, 90), false);
    EXPECT_TRUE(q.person->shouldYieldToQueue());
    // This word holds the person in place although the entry at 90 still waits.
    q.person->person->data[NoYield] = 1;
    EXPECT_FALSE(q.person->shouldYieldToQueue());
    vm.onNestedInteractionDone(thread);
    EXPECT_FALSE(q.queue().currentNested);
    EXPECT_EQ(q.word(RunningNestedTarget), 0);
    vm.dropNestedInteractions(*q.person);
    EXPECT_TRUE(q.queue().nested.empty());
    // A new Context on the frame now on top, as the first was made before a frame was pushed. With
    // the nested list empty the call exits True at once.
    Context again{vm, thread, thread.frames.back(), in};
    EXPECT_EQ(vm.startNestedInteraction(again), Exit::True);
}

TEST(InteractionQueue, LinkedPartnersGoUnlessTheirPersonRunsThem) {
    QueueLot q;
    VM& vm = q.vm();
    // The other person runs its partner entry; a third partner waits in the other's queue.
    vm.enqueueInteraction(q.other->id, q.entry(Eat, 50), false);
    Thread otherThread = vm.makeThread(q.other->id, kMainTree, {}, 0, 0);
    vm.startNextInteraction(otherThread, false);
    const uint16_t running = q.other->person->queue[0].uniqueId;
    const uint16_t waiting = vm.enqueueInteraction(q.other->id, q.entry(Eat, 40), false);
    const uint16_t mine = vm.enqueueInteraction(q.person->id, q.entry(Eat, 50), false);
    // Linking joins an entry to the ring of the given id. First the running entry and mine point
    // at each other; then the waiting one goes in right after the running one and takes over its
    // link to mine.
    vm.linkInteraction(q.other->person->queue[0], mine);
    vm.linkInteraction(q.other->person->queue[1], running);
    // Ring: mine -> running -> waiting -> mine.
    EXPECT_EQ(q.queue().queue[0].linkId, running);
    EXPECT_EQ(q.other->person->queue[0].linkId, waiting);
    // The ring is followed from mine. The waiting partner is removed, while the one its person is
    // running stays, loses its link and has PartnerGone set in that person's data.
    vm.removeLinkedInteractions(q.person->id, q.queue().queue[0]);
    ASSERT_EQ(q.other->person->queue.size(), 1u);
    EXPECT_EQ(q.other->person->queue[0].uniqueId, running);
    EXPECT_EQ(q.other->person->queue[0].linkId, 0);
    EXPECT_EQ(q.other->person->data[PartnerGone], 1);
}

TEST(InteractionQueue, ImmediateRunsAndChecks) {
    QueueLot q;
    VM& vm = q.vm();
    // A value unlike the entry's 80, so the word read below shows that the immediate run left the
    // person's priority as it was.
    q.person->setCurrentPriority(7);
    EXPECT_TRUE(vm.runInteractionImmediately(q.person->id, q.entry(Now, 80)));
    EXPECT_EQ(vm.globals[21], 1);
    EXPECT_EQ(q.word(Priority), 7);
    EXPECT_FALSE(vm.runInteractionImmediately(q.person->id, q.entry(Refused, 80)));
    EXPECT_FALSE(vm.runInteractionImmediately(q.target->id, q.entry(Now, 80)));  // no person
    // Set by hand to stand for a run in progress: another immediate run is refused until the flag
    // is cleared.
    vm.interactions.immediateRunning = true;
    EXPECT_FALSE(vm.runInteractionImmediately(q.person->id, q.entry(Now, 80)));
    vm.interactions.immediateRunning = false;

    InteractionEntry e = q.entry(Eat, 50);
    // Not empty at first, so that the comparison after the second check shows the text being
    // cleared.
    std::string error = "x";
    // The results are the menu's check codes: 0 without a check tree, 1 true, 2 false, 3 error,
    // and 4 when the tree is still running as its ticks run out.
    EXPECT_EQ(vm.runInteractionCheck(q.person->id, e, &error, 0, 10), 0);
    e.checkTree = static_cast<int16_t>(kNever);
    EXPECT_EQ(vm.runInteractionCheck(q.person->id, e, &error, 0, 10), 2);
    EXPECT_EQ(error, "");
    e.checkTree = static_cast<int16_t>(kSleepy);
    // The last argument is the limit in ticks: the same tree finishes within 4 and is cut off at
    // 3.
    EXPECT_EQ(vm.runInteractionCheck(q.person->id, e, &error, 3, 4), 1);
    EXPECT_EQ(vm.runInteractionCheck(q.person->id, e, &error, 3, 3), 4);
    EXPECT_EQ(error, "still running after 3 ticks");
    e.checkTree = static_cast<int16_t>(kBroken);
    EXPECT_EQ(vm.runInteractionCheck(q.person->id, e, &error, 0, 10), 3);
    EXPECT_EQ(error.substr(0, error.find('\n')), "error branch taken");
}

TEST(InteractionQueue, AvailabilityReadsTheTargetAndTheTable) {
    QueueLot q;
    VM& vm = q.vm();
    const InteractionEntry e = q.entry(Eat, 50);
    struct Case {
        const char* what;
        std::function<void(Object&, InteractionEntry&)> change;
        uint8_t testFlag;
        bool available;
    };
    // Word 25 of the target blocks when testFlag is 1 and is ignored when it is 0. The restriction
    // blocks an entry that carries the Restricted flag and leaves an unflagged one available.
    const Case cases[] = {
        {"plain", [](Object&, InteractionEntry&) {}, 0, true},
        {"never", [](Object&, InteractionEntry& x) { x.flags |= tta_flag::Never; }, 0, false},
        {"word 8", [](Object& t, InteractionEntry&) { t.data[8] = 0x200; }, 0, false},
        {"word 25 tested", [](Object& t, InteractionEntry&) { t.data[25] = 1; }, 1, false},
        {"word 25 untested", [](Object& t, InteractionEntry&) { t.data[25] = 1; }, 0, true},
        {"word 87", [](Object& t, InteractionEntry&) { t.data[87] = 2; }, 0, false},
        {"word 82", [](Object& t, InteractionEntry&) { t.data[82] = 4; }, 0, false},
        {"restricted", [&](Object&, InteractionEntry& x) { x.flags |= tta_flag::Restricted; vm.interactions.restriction = 1; }, 0, false},
        {"restriction alone", [&](Object&, InteractionEntry&) { vm.interactions.restriction = 1; }, 0, true},
        // The TTAB entry's person test: adults need their (stored inverted) bit 0x40 clear.
        {"adult", [&](Object&, InteractionEntry&) { q.person->person->data[58] = 30; }, 0, true},
        {"person data 32", [&](Object&, InteractionEntry&) { q.person->person->data[32] = 1; }, 0, false},
        {"missing target", [](Object&, InteractionEntry& x) { x.targetId = 999; }, 0, false},
    };
    for (const Case& c : cases) {
        // Both data arrays and the restriction outlive a case, so they are reset and the entry is
        // copied before each change; otherwise one blocking word would also decide the cases after
        // it.
        q.target->data = {};
        q.person->person->data = {};
        vm.interactions.restriction = 0;
        InteractionEntry x = e;
        c.change(*q.target, x);
        EXPECT_EQ(vm.interactionAvailable(q.person->id, x, c.testFlag), c.available) << c.what;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
