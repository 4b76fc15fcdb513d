/*
 * Tests the primitive that creates, changes and deletes object timers, and the pass that counts
 * them down and runs their trees. The tests call the primitive directly on the top frame of a
 * prepared thread; a timer's id travels through temp 0, which creation fills and the other two
 * operations read. Timers are kept on the object itself, and the VM holds a set of the objects
 * that have some. The trees leave their mark in the object's attributes, so a test advances some
 * ticks and reads the count there.
 */
#include "vm/primitives/timers.h"

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::OperandBytes;

constexpr uint16_t kCounts = 0x1001;    // attribute 0 += 1, returns true
constexpr uint16_t kFalse = 0x1002;     // attribute 0 += 1, returns false
constexpr uint16_t kArguments = 0x1003;  // eight arguments into attributes 0..7
constexpr uint16_t kForever = 0x1004;   // sleeps for as many ticks as its first argument
// Its only instruction leads to the error target on either exit, so a thread running it ends in
// the Error state.
constexpr uint16_t kFails = 0x1005;
constexpr uint16_t kDeletesItself = 0x1006;  // deletes the timer of temp 0 and adds a new one

// On Timer: interval, tree, flags, three literal arguments, operation.
OperandBytes timerBytes(uint16_t interval, uint16_t tree, uint8_t flags, uint8_t operation,
                        std::array<int16_t, 3> args = {}) {
    OperandBytes b{};
    b[0] = static_cast<uint8_t>(interval);
    b[1] = static_cast<uint8_t>(interval >> 8);
    b[3] = static_cast<uint8_t>(tree);
    b[4] = static_cast<uint8_t>(tree >> 8);
    b[5] = flags;
    // Each argument is a triple of scope byte, low byte and high byte, at offsets 6, 9 and 12. The
    // third ends at byte 14, just before the operation. 30000 is 0x7530 and is stored as 0x30,
    // 0x75.
    for (size_t i = 0; i < 3; ++i) {
        b[6 + 3 * i] = 7;
        b[7 + 3 * i] = static_cast<uint8_t>(args[i]);
        b[8 + 3 * i] = static_cast<uint8_t>(args[i] >> 8);
    }
    b[15] = operation;
    return b;
}

// Both exits of the addition lead to the same return, so the tree's result depends on the argument
// alone.
BhavAssembler counter(const char* name, bool result) {
    return BhavAssembler(name).arguments(4).expression(Operand::attribute(0), op::Add, Operand::literal(1),
                                                       result ? Target::returnTrue() : Target::returnFalse(),
                                                       result ? Target::returnTrue() : Target::returnFalse());
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kCounts, counter("counts", true));
        lot.tree(kLotGroup, kFalse, counter("false", false));
        BhavAssembler arguments("arguments");
        arguments.arguments(8);
        for (int i = 0; i < 8; ++i) arguments.expression(Operand::attribute(i), op::Assign, Operand::param(i));
        arguments.instruction(15, {}, Target::returnTrue(), Target::returnTrue());
        lot.tree(kLotGroup, kArguments, arguments);
        lot.tree(kLotGroup, kForever,
                 BhavAssembler("sleeps").arguments(4).instruction(0, {}, Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kFails, BhavAssembler("fails").instruction(2, {}, Target::error(), Target::error()));
        // Deleting looks for the id in temp 0, so the tree first copies its own timer's id there
        // from its first argument. Whoever creates the timer has to supply that id.
        lot.tree(kLotGroup, kDeletesItself,
                 BhavAssembler("deletes itself")
                     .arguments(4)
                     .expression(Operand::temp(0), op::Assign, Operand::param(0))
                     .instruction(122, timerBytes(0, 0, 0, 2))
                     .instruction(122, timerBytes(5, kCounts, 0, 0), Target::returnTrue(), Target::returnTrue()));
        l = lot.open();
        self = &vm().createObject(kLotGroup, kObjectType);
        other = &vm().createObject(kLotGroup, kObjectType);
        // The other object is the stack object; the timers are still expected on self.
        thread = vm().makeThread(self->id, kMainTree, {}, other->id, 0);
    }
    VM& vm() { return *l.vm; }
    // One On Timer instruction on the thread; the error text or "first".
    std::string timer(const OperandBytes& bytes) {
        // Builds the context by hand on the thread's last frame, so changes a test makes to that
        // frame or to the temps count for the next call.
        Behavior::Instruction in;
        in.operand = bytes;
        Context c{vm(), thread, thread.frames.back(), in};
        try {
            return onTimer(c) == Exit::True ? "first" : "second";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    uint16_t create(uint16_t interval, uint16_t tree, uint8_t flags = 0, std::array<int16_t, 3> args = {}) {
        EXPECT_EQ(timer(timerBytes(interval, tree, flags, 0, args)), "first");
        // Temps are signed; the cast gives back the id as the timer stores it.
        return static_cast<uint16_t>(thread.temps[0]);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) runObjectTimers(vm());
    }

    LotVm l;
    Object* self = nullptr;
    Object* other = nullptr;
    Thread thread;
};

TEST_F(Timers, CreateChangeAndDeleteFindTheirTimerByTheIdInTempZero) {
    const uint16_t id = create(10, kCounts, 0x02 | 0x04, {1, 2, 3});
    ASSERT_EQ(self->timers.size(), 1u);
    const ObjectTimer& made = self->timers[0];
    EXPECT_EQ(made.id, id);
    EXPECT_EQ(made.remaining, 10u);
    EXPECT_EQ(made.mode, 0x02);  // only the repeat bit on creation
    EXPECT_EQ(made.creator, self->id);
    EXPECT_EQ(made.args, (std::array<int16_t, 8>{1, 2, 3}));
    EXPECT_TRUE(vm().timerObjects.contains(self->id));

    // 4 differs from the old interval 10 and the new 20, so the check shows that a change without
    // the restart flag leaves the countdown alone.
    self->timers[0].remaining = 4;
    EXPECT_EQ(timer(timerBytes(20, kFalse, 0, 1)), "first");
    EXPECT_EQ(self->timers[0].remaining, 4u);
    EXPECT_EQ(self->timers[0].interval, 20u);
    EXPECT_EQ(self->timers[0].tree, kFalse);
    thread.temps[1] = 30;
    EXPECT_EQ(timer(timerBytes(20, kFalse, 0x04 | 0x08, 1)), "first");  // restart, interval from temp 1
    EXPECT_EQ(self->timers[0].remaining, 30u);
    EXPECT_EQ(self->timers[0].mode, 0x04);

    // No timer has this id. Change and delete then do nothing and still take the first exit.
    thread.temps[0] = static_cast<int16_t>(id + 1);
    EXPECT_EQ(timer(timerBytes(0, 0, 0, 1)), "first");
    EXPECT_EQ(timer(timerBytes(0, 0, 0, 2)), "first");
    EXPECT_EQ(self->timers.size(), 1u);
    thread.temps[0] = static_cast<int16_t>(id);
    EXPECT_EQ(timer(timerBytes(0, 0, 0, 2)), "first");
    EXPECT_TRUE(self->timers.empty());
}

TEST_F(Timers, SixtyFourTimersFitAndBadOperationsOrOwnersFail) {
    for (int i = 0; i < 64; ++i) create(1, kCounts);
    EXPECT_EQ(timer(timerBytes(1, kCounts, 0, 0)), "On Timer: too many timers on object " + std::to_string(self->id));
    EXPECT_EQ(self->timers.size(), 64u);
    EXPECT_EQ(timer(timerBytes(1, kCounts, 0, 3)), "On Timer: mode 3 not implemented");
    // The list is still full at this point, so the bad code owner is reported ahead of the "too
    // many timers" error.
    thread.frames.back().codeOwner = 99;
    EXPECT_EQ(timer(timerBytes(1, kCounts, 0, 0)), VMError(23, "On Timer: code owner 99").what());

    // The frame's parameters as the arguments.
    thread.frames.back().codeOwner = self->id;
    self->timers.clear();
    // Nine parameters for eight argument places: the last one, 1, is dropped.
    thread.frames.back().params = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    create(1, kCounts, 0x01);
    EXPECT_EQ(self->timers[0].args, (std::array<int16_t, 8>{9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST_F(Timers, DueTimersRunTheirTreeOnceOrAgainWhenTheyRepeat) {
    create(3, kCounts);                 // once
    create(2, kCounts, kTimerRepeats);  // every second tick
    create(2, kFalse, kTimerRepeats);   // returns false: once
    create(0, kCounts);                 // at the next tick
    // Tick 1 runs the interval 0 timer: 1. Tick 2 runs both interval 2 timers: 3, and the one
    // returning false ends. Tick 3 runs the single timer: 4. Ticks 4, 6 and 8 run the remaining
    // repeater: 7.
    ticks(1);
    EXPECT_EQ(self->attributes[0], 1);
    ticks(1);
    EXPECT_EQ(self->attributes[0], 3);
    ticks(1);
    EXPECT_EQ(self->attributes[0], 4);
    ticks(1);
    EXPECT_EQ(self->attributes[0], 5);
    ticks(4);
    EXPECT_EQ(self->attributes[0], 7);
    ASSERT_EQ(self->timers.size(), 1u);
    EXPECT_EQ(self->timers[0].interval, 2u);
}

TEST_F(Timers, TreesGetTheArgumentsAndTheCreatorAsStackObject) {
    thread.frames.back().params = {1, 2, 3, 4, 5, 6, 7, 8};
    create(1, kArguments, 0x01);
    ticks(1);
    EXPECT_EQ(std::vector<int16_t>(self->attributes.begin(), self->attributes.begin() + 8),
              (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(self->timers.empty());
    // The object leaves the VM's set by the next pass, once its list is empty.
    ticks(1);
    EXPECT_FALSE(vm().timerObjects.contains(self->id));
}

TEST_F(Timers, UnfinishedAndFailingTreesEndTheirTimer) {
    create(1, kForever, kTimerRepeats, {30000});  // still asleep after 1000 runs
    create(1, kFails, kTimerRepeats);
    ticks(1);
    // Both timers had the repeat flag, yet neither survives. Only the thread that ended in an
    // error is kept as failed, not the one still asleep.
    EXPECT_TRUE(self->timers.empty());
    ASSERT_EQ(vm().failedTimerThreads.size(), 1u);
    EXPECT_EQ(vm().failedTimerThreads.front().state, ThreadState::Error);
}

TEST_F(Timers, ATreeThatDeletesItsTimerAndAddsAnotherIsFollowedById) {
    const uint16_t first = create(1, kDeletesItself, kTimerRepeats);
    // The id is known only after creation, so it is put into the arguments afterwards.
    self->timers[0].args[0] = static_cast<int16_t>(first);
    create(2, kCounts);
    ticks(1);
    ASSERT_EQ(self->timers.size(), 2u);
    EXPECT_NE(self->timers[0].id, first);
    EXPECT_EQ(self->timers[1].tree, kCounts);
    EXPECT_EQ(self->timers[1].remaining, 5u);  // made during the pass: not counted down
    // The second timer is due now only if the first pass counted it down too. Had it been skipped
    // when the timer before it was deleted, the count would still be 0.
    ticks(1);
    EXPECT_EQ(self->attributes[0], 1);
}

}  // namespace
}  // namespace qvt::vm::testing
