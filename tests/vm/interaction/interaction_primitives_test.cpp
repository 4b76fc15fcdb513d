/*
 * Calls primitives directly on a thread and checks their exit and what they leave in the queue,
 * the frames and the person's data. PushLot supplies the thread; primitive 13 pushes an
 * interaction, 17 idles, 49 notifies and 50 renames the running entry. A push ends in one of three
 * ways: an entry queued or run at once, a refusal that exits False with a reason, or an error that
 * throws. Idling is the other end of the path, where queued entries start.
 */
#include "vm/interaction/interaction_queue.h"

#include "tests/vm/interaction_fixture.h"
#include "platform/environment.h"

namespace qvt::vm::testing {
namespace {

using namespace queue_lot;

// The queue's lot, with the person pushing onto itself at priority 50.
struct PushLot : QueueLot {
    Thread thread;

    // The person is both the thread's owner and its stack object, and the stack object is who
    // receives the push. Param 0 holds the target, because push() leaves operand byte 1, the param
    // number, at 0.
    PushLot() {
        thread = l.vm->makeThread(person->id, kMainTree, {}, person->id, 0);
        thread.frames.back().params[0] = target->id;
        person->setCurrentPriority(50);
    }
    // Calls the primitive itself on the top frame. Nothing acts on the returned exit, so after
    // Pushed the new frame stays on the thread until the test pops it.
    Exit run(uint16_t opcode, const test::OperandBytes& operand) {
        Behavior::Instruction in;
        in.opcode = opcode;
        in.operand = operand;
        Context c{vm(), thread, thread.frames.back(), in};
        return (*vm().primitives.find(opcode))(c);
    }
    // Push Interaction of number `tta` on the target in param 0, priority code, options.
    Exit push(uint8_t tta, uint8_t priority = 3, uint8_t options = 0, uint8_t more = 0) {
        test::OperandBytes b{};
        b[0] = tta;
        b[2] = priority;
        b[3] = options;
        b[14] = more;
        return run(13, b);
    }
    int16_t reason() { return person->data[52]; }
};

TEST(PushInteraction, QueuesTheEntryWithItsPriorityAndOptions) {
    PushLot p;
    struct Case {
        uint8_t priority;
        int16_t queued;
    };
    for (const Case c : {Case{0, 50}, Case{1, 100}, Case{2, 20}, Case{3, 50}}) {
        // A new lot for each code keeps earlier entries out of the count. Code 0 takes the pushing
        // person's own priority, 50 from PushLot; code 3 also queues at 50, so the two differ only
        // in the refusal at priority 0 in the next test.
        PushLot q;
        EXPECT_EQ(q.push(Eat, c.priority), Exit::True);
        ASSERT_EQ(q.queue().queue.size(), 1u);
        EXPECT_EQ(q.queue().queue[0].priority, c.queued);
        EXPECT_EQ(q.queue().queue[0].callerId, q.person->id);
        EXPECT_EQ(q.queue().queue[0].name, "Eat");
    }
    // The new id into temp 3, the action tree's arguments from the frame, the end of the idle.
    p.thread.frames.back().params = {p.target->id, 7, 8, 9};
    test::OperandBytes b{};
    b[0] = Eat;
    b[2] = 3;
    b[3] = 0x80;
    b[11] = 8;
    b[12] = 3;
    b[14] = 0x11;
    EXPECT_EQ(p.run(13, b), Exit::True);
    // A copy, since the second push changes the queue that holds it.
    const InteractionEntry first = p.queue().queue.at(0);
    EXPECT_EQ(p.thread.temps[3], static_cast<int16_t>(first.uniqueId));
    EXPECT_EQ(first.args, (std::array<int16_t, 4>{p.target->id, 7, 8, 9}));
    EXPECT_EQ(first.endIdle, 1);
    EXPECT_EQ(first.pushOptions, 0x80);
    EXPECT_EQ(first.operands, b);
    // Linked with the entry whose id temp 3 holds.
    b = {};
    b[0] = Eat;
    b[2] = 3;
    // Without 0x80 this push leaves temp 3 alone, so it still holds the first id. The link goes
    // both ways: each of the two entries ends up with the other's id.
    b[3] = 0x40;
    b[8] = 8;
    b[9] = 3;
    EXPECT_EQ(p.run(13, b), Exit::True);
    ASSERT_EQ(p.queue().queue.size(), 2u);
    EXPECT_EQ(p.queue().queue[1].linkId, first.uniqueId);
    EXPECT_EQ(p.queue().queue[0].linkId, p.queue().queue[1].uniqueId);
    // The found action: target, number, arguments and text from the Find Best Interaction.
    PushLot f;
    f.person->person->data[53] = f.target->id;
    f.person->data[20] = Eat;
    f.person->person->foundArgs = {1, 2, 3, 4};
    f.person->person->foundActionText = "Eat/Cake";
    EXPECT_EQ(f.push(0, 2, 0, 0x02), Exit::True);
    const InteractionEntry& found = f.queue().queue.at(0);
    EXPECT_EQ(found.name, "Eat/Cake");
    EXPECT_EQ(found.args, (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(found.carriedFlag, 1);
    EXPECT_EQ(found.testFlag, 1);
    // Run at once.
    EXPECT_EQ(f.push(Now), Exit::True);
    EXPECT_EQ(f.vm().globals[21], 1);
    EXPECT_EQ(f.queue().queue.size(), 1u);
}

TEST(PushInteraction, Refusals) {
    struct Case {
        const char* what;
        std::function<void(PushLot&)> setUp;
        uint8_t tta;
        uint8_t priority;
        uint8_t options;
        int16_t reason;
    };
    const auto fill = [](PushLot& p, int n, int16_t priority) {
        for (int i = 0; i < n; ++i) {
            InteractionEntry e = *p.vm().describeInteraction(p.target->id, Eat, 35);
            e.priority = priority;
            p.vm().enqueueInteraction(p.person->id, e, false);
        }
    };
    // Reasons: 1 no priority to inherit, 2 unavailable or turned down by the check tree, 3 too
    // many waiting, 4 nested list full, 6 immediate run failed. Option 0x20 runs the check tree at
    // the time of the push.
    const Case cases[] = {
        {"a pushing person at priority 0 inherits nothing", [](PushLot& p) { p.person->setCurrentPriority(0); }, Eat, 0, 0, 1},
        {"unavailable", [](PushLot& p) { p.target->data[87] = 1; }, Eat, 3, 0, 2},
        {"the check tree first", [](PushLot&) {}, Refused, 3, 0x20, 2},
        {"seven waiting, none lower", [&](PushLot& p) { fill(p, 7, 50); }, Eat, 3, 0, 3},
        {"an immediate run refused", [](PushLot&) {}, NowRefused, 3, 0, 6},
        {"a nested list of five", [&](PushLot& p) {
             InteractionEntry host = *p.vm().describeInteraction(p.target->id, Host, 35);
             p.vm().enqueueInteraction(p.person->id, host, false);
             Thread t = p.vm().makeThread(p.person->id, kMainTree, {}, 0, 0);
             // At PushLot's 50 an entry of priority 50 or less would stay waiting, and without a
             // running host a nested push is an error, not a refusal.
             p.person->setCurrentPriority(0);
             p.vm().startNextInteraction(t, false);
             for (int i = 0; i < 5; ++i) p.vm().appendNestedInteraction(p.person->id, *p.vm().describeInteraction(p.target->id, Nest, 35));
         }, Nest, 3, 0, 4},
    };
    for (const Case& c : cases) {
        PushLot p;
        c.setUp(p);
        const size_t before = p.queue().queue.size();
        EXPECT_EQ(p.push(c.tta, c.priority, c.options), Exit::False) << c.what;
        EXPECT_EQ(p.reason(), c.reason) << c.what;
        EXPECT_EQ(p.queue().queue.size(), before) << c.what;
    }
    // Seven waiting entries of which one is lower, or keeping the others, still queue.
    for (const uint8_t options : {uint8_t{0}, uint8_t{0x04}}) {
        PushLot p;
        fill(p, 6, 60);
        // The push comes in at 50. With options 0 the seventh entry, at 40, is lower and does not
        // count against it; with 0x04 all seven stand at 60 and the push still goes through.
        fill(p, 1, options ? 60 : 40);
        EXPECT_EQ(p.push(Eat, 3, options), Exit::True);
        EXPECT_EQ(p.reason(), 0);
    }
}

TEST(PushInteraction, Errors) {
    struct Case {
        const char* what;
        std::function<void(PushLot&)> setUp;
        uint8_t tta;
        uint8_t priority;
        uint8_t options;
        std::string message;
    };
    // These throw instead of exiting False with a reason. The messages name objects by the ids
    // this lot gives out, 3 for the target and 4 for the object without a table. Option 0x02 takes
    // the target from a local, and local 0 does not exist in the main tree's frame.
    const Case cases[] = {
        {"no stack object", [](PushLot& p) { p.thread.frames.back().stackObject = 0; }, Eat, 3, 0,
         "No stack object present when required. (Push Interaction)"},
        {"stack object no person", [](PushLot& p) { p.thread.frames.back().stackObject = p.target->id; }, Eat, 3, 0,
         "Object referred to must be a person. (Push Interaction onto object 3)"},
        {"target missing", [](PushLot& p) { p.thread.frames.back().params[0] = 99; }, Eat, 3, 0,
         "Could not find object reference. (object 99)"},
        {"target without a table", [](PushLot& p) { p.thread.frames.back().params[0] = p.plain->id; }, Eat, 3, 0,
         "Tree table not found (object 4)"},
        {"target in a local", [](PushLot&) {}, Eat, 3, 0x02, "Local out of range. (local 0)"},
        {"no such interaction", [](PushLot&) {}, 9, 3, 0,
         "Reference to tree table entry that does not exist. (interaction 9 of object 3)"},
        {"priority code", [](PushLot&) {}, Eat, 7, 0, errorText(45) + " (Push Interaction priority 7)"},
        {"nested outside a host", [](PushLot&) {}, Nest, 3, 0,
         "Trying to push nested interaction on someone not in an 'allow nested' interaction (Push Interaction)"},
    };
    for (const Case& c : cases) {
        PushLot p;
        c.setUp(p);
        EXPECT_EQ(errorOf([&] { p.push(c.tta, c.priority, c.options); }), c.message) << c.what;
    }
    PushLot p;
    test::OperandBytes b{};
    b[1] = 9;
    EXPECT_EQ(errorOf([&] { p.run(13, b); }), "Stack number out of range. (parameter 9)");
}

TEST(PushInteraction, LogsWhenAsked) {
    PushLot p;
    // The override has to be in place before the push, which writes the line. Code 1 is logged as
    // the priority it stands for, 100, and the options as two hex digits.
    const env::ScopedOverride log("QVT_LOG_PUSH", "1");
    ::testing::internal::CaptureStderr();
    p.push(Eat, 1, 0x04);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "t0 push \"Eat\" (TTA 1 of 3) onto 1 by 1 in \"Main\" prio 100 flags 04\n");
}

TEST(IdleForInput, CountsDownThenStartsWhatWaits) {
    PushLot p;
    VM& vm = p.vm();
    test::OperandBytes idle{};
    idle[2] = 1;  // may start entries
    // Param 0 now counts ticks instead of holding the target: 2 gives two yields, and the third
    // call ends the wait on the first branch.
    p.thread.frames.back().params[0] = 2;
    // Set beforehand so that the timeout can be seen to clear it; a wait ended by a notification
    // leaves 0x40 instead.
    p.person->data[8] = 0x40;
    EXPECT_EQ(p.run(17, idle), Exit::Yield);
    EXPECT_EQ(p.run(17, idle), Exit::Yield);
    EXPECT_EQ(p.run(17, idle), Exit::True);
    EXPECT_EQ(p.person->data[8], 0);
    // A notification ends the wait.
    p.thread.frames.back().params[0] = 5;
    p.person->wakeFlag = true;
    EXPECT_EQ(p.run(17, idle), Exit::True);
    EXPECT_FALSE(p.person->wakeFlag);
    EXPECT_EQ(p.person->data[8], 0x40);
    // A waiting entry above the current priority starts: its action tree is pushed.
    p.person->setCurrentPriority(0);
    InteractionEntry e = *vm.describeInteraction(p.target->id, Eat, 35);
    e.priority = 50;
    vm.enqueueInteraction(p.person->id, e, false);
    EXPECT_EQ(p.run(17, idle), Exit::Pushed);
    EXPECT_EQ(p.thread.frames.size(), 2u);
    EXPECT_EQ(p.thread.frames.back().params[0], 0);
    EXPECT_EQ(p.thread.frames.front().params[0], 0);
    // Its end: the next Idle for Input takes the first branch at once...
    vm.onInteractionThreadDone(p.thread);
    p.thread.frames.pop_back();
    p.thread.frames.back().params[0] = 5;
    EXPECT_EQ(p.run(17, idle), Exit::True);
    EXPECT_EQ(p.thread.interactionFlag, 0);
    // ...unless the entry next in line was pushed to go on.
    e.pushOptions = kPushContinues;
    vm.enqueueInteraction(p.person->id, e, false);
    p.thread.interactionFlag = 1;
    EXPECT_EQ(p.run(17, idle), Exit::Pushed);
    // Without a start switch a waiting entry ends the wait only.
    vm.onInteractionThreadDone(p.thread);
    p.thread.frames.pop_back();
    // Cleared so that the exit below comes from the waiting entry and not from the flag. An
    // activeIndex of -1 shows that nothing started.
    p.thread.interactionFlag = 0;
    vm.enqueueInteraction(p.person->id, e, false);
    EXPECT_EQ(p.run(17, {}), Exit::True);
    EXPECT_EQ(p.queue().activeIndex, -1);
    // A failed start takes the second branch.
    PushLot f;
    f.person->setCurrentPriority(0);
    // This entry's test fails at the start, which the idle reports as False, not as an error.
    InteractionEntry refused = *f.vm().describeInteraction(f.target->id, Refused, 35);
    f.vm().enqueueInteraction(f.person->id, refused, false);
    EXPECT_EQ(f.run(17, idle), Exit::False);
    test::OperandBytes bad{};
    bad[0] = 9;
    EXPECT_EQ(errorOf([&] { f.run(17, bad); }), "Stack number out of range. (Idle for Input parameter 9)");
}

TEST(IdleForInput, EndedIdlesAndNestedEntries) {
    PushLot p;
    p.thread.interactionFlag = 2;
    EXPECT_EQ(p.run(17, {}), Exit::True);
    test::OperandBytes nested{};
    nested[4] = 1;
    EXPECT_EQ(p.run(17, nested), Exit::True);  // nothing nested
    test::OperandBytes notify{};
    p.thread.frames.back().stackObject = p.target->id;
    EXPECT_EQ(p.run(49, notify), Exit::True);
    EXPECT_TRUE(p.target->wakeFlag);
}

TEST(ActionString, RenamesTheRunningEntryOrFails) {
    PushLot p;
    VM& vm = p.vm();
    p.person->setCurrentPriority(0);
    vm.enqueueInteraction(p.person->id, *vm.describeInteraction(p.target->id, Eat, 35), false);
    vm.startNextInteraction(p.thread, false);
    test::OperandBytes b{};
    b[4] = 1;
    EXPECT_EQ(p.run(50, b), Exit::True);
    EXPECT_EQ(p.queue().queue[0].name, "Renamed object 144");
    b[9] = 1;  // does nothing
    // Strings count from 1, so 0 names none; byte 9 keeps the primitive from looking for it.
    b[4] = 0;
    EXPECT_EQ(p.run(50, b), Exit::True);
    b[9] = 0;
    EXPECT_EQ(errorOf([&] { p.run(50, b); }), "Add/Change the Action String: no STR# 0x12E string 0");
    // A nonzero byte 0 is the number of the string table itself, where zero means 0x12E.
    b[0] = 0x55;
    b[4] = 1;
    EXPECT_EQ(errorOf([&] { p.run(50, b); }), "Add/Change the Action String: no STR# 0x55 string 1");
}

}  // namespace
}  // namespace qvt::vm::testing
