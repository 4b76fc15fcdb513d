/*
 * Runs small assembled trees through the VM to test Sleep, Random Number, Break Point, Tutorial
 * and Test Object Type. Running opens a VM for one tree and keeps its thread, so repeated run()
 * calls continue where the last one stopped. Most trees return true from one branch and false from
 * the other, which makes finalResult tell the branch taken. Random draws are counted by comparing
 * the VM's generator with a std::mt19937 of the same seed moved on by the expected number.
 * TypeTest instead keeps one VM and swaps in a new tree for each question.
 */
#include <random>

#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kSleep = 0, kRandomNumber = 8, kTutorial = 10, kBreakPoint = 15, kTestObjectType = 32;

// Bytes not listed stay 0. The list must not be longer than the operand, as std::copy does not
// check the room.
test::OperandBytes bytes(std::initializer_list<uint8_t> values) {
    test::OperandBytes operand{};
    std::copy(values.begin(), values.end(), operand.begin());
    return operand;
}

// The object pointer refers into lot's VM, so it is valid only as long as this struct lives.
struct Running {
    LotVm lot;
    Object* object = nullptr;
    Thread thread;

    explicit Running(const TestLot& fixture, std::initializer_list<int16_t> args = {}) : lot(fixture.open()) {
        object = &lot.vm->createObject(kLotGroup, kObjectType);
        // The arguments become the first parameters of the thread's frame.
        thread = lot.vm->makeThread(object->id, kMainTree, std::vector<int16_t>(args), 0, 0);
    }
    VM& vm() { return *lot.vm; }
    void run() { vm().runThread(thread, kInstructionBudget); }
    // Reads the top frame, so call it only while the thread still has one, such as during a Sleep.
    int16_t param(size_t i) { return thread.frames.back().params.at(i); }
};

// --- Sleep -------------------------------------------------------------------------

TEST(Sleep, CountsTheParameterDownOneTickAtATime) {
    BhavAssembler main("Main");
    // The operand holds the index of the parameter to count down, low byte first: 2 here, which
    // starts at 3.
    main.arguments(4).instruction(kSleep, bytes({2, 0}), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main), {0, 0, 3});
    // A sleep of 3 takes four runs: three leave 2, 1 and 0 with the thread still on the Sleep, and
    // the fourth finds 0 and goes on.
    for (int16_t expected : {2, 1, 0}) {
        r.run();
        ASSERT_EQ(r.thread.state, ThreadState::Running) << r.thread.errorText;
        EXPECT_EQ(r.param(2), expected);
        // The index must not move, or the next run would skip the rest of the sleep.
        EXPECT_EQ(r.thread.frames.back().instructionIndex, 0);
    }
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.finalResult, 1);
}

TEST(Sleep, ZeroOrNegativeTicksGoOnAtOnce) {
    // The tick count is signed, so -4 ends the sleep in the first run instead of counting as a
    // large number.
    for (int16_t ticks : {0, -4}) {
        BhavAssembler main("Main");
        main.instruction(kSleep, bytes({0, 0}), Target::returnTrue(), Target::returnFalse());
        Running r(lotWithMain(main), {ticks});
        r.run();
        EXPECT_EQ(r.thread.state, ThreadState::Finished) << ticks;
        EXPECT_EQ(r.thread.finalResult, 1) << ticks;
    }
}

// After Sleep, tells by its branch whether param 0 was left at 0.
BhavAssembler sleepThenCheckParam() {
    BhavAssembler main("Main");
    // Only the first branch reaches the check; the second returns false, so a result of 1 proves
    // both the branch and the cleared parameter.
    main.instruction(kSleep, bytes({0, 0}), Target::next(), Target::returnFalse());
    main.expression(Operand::param(0), op::Equal, Operand::literal(0), Target::returnTrue(), Target::returnFalse());
    return main;
}

TEST(Sleep, WakeFlagOfAnObjectEndsTheSleepAndIsCleared) {
    // Without the flag, 50 ticks would leave the thread Running after this one run.
    Running r(lotWithMain(sleepThenCheckParam()), {50});
    r.object->wakeFlag = true;
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.finalResult, 1);
    EXPECT_FALSE(r.object->wakeFlag);
}

TEST(Sleep, PersonIgnoresTheWakeFlag) {
    TestLot lot;
    lot.tree(kLotGroup, kMainTree, sleepThenCheckParam())
        .objectType(kLotGroup, kObjectType, kObjectGuid, kMainTree, 0, /*person*/ 2);
    Running r(lot, {50});
    ASSERT_TRUE(r.object->isPerson());
    r.object->wakeFlag = true;
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Running) << r.thread.errorText;
    // Counted down by one like any sleep, and the flag stays set because a person's Sleep does not
    // consume it.
    EXPECT_EQ(r.param(0), 49);
    EXPECT_TRUE(r.object->wakeFlag);
}

TEST(Sleep, ParameterIndexOutOfRangeFails) {
    // A tree of 6 arguments has 6 params; others have 4.
    struct Case {
        int16_t index;
        uint8_t arguments;
        const char* message;
    } cases[] = {
        {4, 0, "Stack number out of range. (Sleep parameter 4)"},
        {-1, 0, "Stack number out of range. (Sleep parameter -1)"},
        {6, 6, "Stack number out of range. (Sleep parameter 6)"},
    };
    // Each index lies just outside the valid range. -1 is stored as 0xFFFF and must be read back
    // as signed to give the message expected.
    for (const Case& c : cases) {
        BhavAssembler main("Main");
        auto index = static_cast<uint16_t>(c.index);
        main.arguments(c.arguments)
            .instruction(kSleep, bytes({static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)}),
                         Target::returnTrue(), Target::returnFalse());
        Running r(lotWithMain(main));
        r.run();
        EXPECT_EQ(r.thread.state, ThreadState::Error) << c.index;
        EXPECT_EQ(firstLine(r.thread.errorText), c.message);
    }
    BhavAssembler main("Main");
    // The other side of the limit: index 5 is the last of 6 parameters. Its 1 tick is used up in
    // this run, yet the thread goes on only in the next.
    main.arguments(6).instruction(kSleep, bytes({5, 0}), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main), {0, 0, 0, 0, 0, 1});
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Running) << r.thread.errorText;
}

// --- Random Number -----------------------------------------------------------------

// Random Number into temps 0, 1, ... with the given range operand, then return true.
BhavAssembler randomDraws(int count, Operand range) {
    BhavAssembler main("Main");
    for (int i = 0; i < count; ++i) {
        // Layout: destination value (two bytes) and scope 8 for a temp, a zero byte, then the
        // range's value and scope. For i = 2 and a literal 100 this gives 2, 0, 8, 0, 100, 0 and
        // the literal scope.
        main.instruction(kRandomNumber, bytes({static_cast<uint8_t>(i), 0, 8, 0, static_cast<uint8_t>(range.value),
                                               static_cast<uint8_t>(range.value >> 8), range.scope}));
    }
    // Always true; it only closes the tree with a true result after the last draw.
    main.expression(Operand::temp(7), op::Equal, Operand::temp(7), Target::returnTrue(), Target::returnFalse());
    return main;
}

TEST(RandomNumber, SequenceFromTheSeedIsFixedAndAlikeInTwoVms) {
    // Pins both the seed and the way a draw is scaled to the range, so a change to either breaks
    // this list.
    const std::array<int16_t, 7> expected{32, 41, 96, 53, 50, 45, 2};
    Running a(lotWithMain(randomDraws(7, Operand::literal(100))));
    Running b(lotWithMain(randomDraws(7, Operand::literal(100))));
    a.run();
    // Runs after a has made its 7 draws, so equal temps also show that the two VMs do not share a
    // generator.
    b.run();
    ASSERT_EQ(a.thread.state, ThreadState::Finished) << a.thread.errorText;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(a.thread.temps[i], expected[i]) << i;
    EXPECT_EQ(a.thread.temps, b.thread.temps);
}

TEST(RandomNumber, RejectedDrawIsDrawnAgain) {
    // Draw 477 of the seed falls in the short interval of range 30000 (its high half would
    // give 19004), so the result comes from draw 478.
    Running r(lotWithMain(randomDraws(2, Operand::literal(30000))));
    // Skips draws 1 to 476, so the first Random Number starts at the draw that is rejected.
    r.vm().random.discard(476);
    r.run();
    ASSERT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.temps[0], 191);
    EXPECT_EQ(r.thread.temps[1], 3075);
    std::mt19937 expected(20786);
    // Two results used three draws, 477 to 479, so the generator must stand at 476 + 3 = 479.
    expected.discard(479);
    EXPECT_EQ(r.vm().random, expected);
}

TEST(RandomNumber, RangeBelowOneGivesZeroWithoutADraw) {
    struct Case {
        int16_t range;
        // A range of 1 can only give 0 but still uses a draw. Ranges of 0 and below must leave the
        // generator alone, or later results would shift.
        unsigned draws;
    } cases[] = {{1, 1}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        BhavAssembler main("Main");
        // Starts at 7 so that the 0 expected below must have been written by the primitive.
        main.expression(Operand::temp(0), op::Assign, Operand::literal(7));
        main.expression(Operand::temp(1), op::Assign, Operand::literal(c.range));
        // Both operands are temps: the result goes to temp 0 and the range comes from temp 1.
        main.instruction(kRandomNumber, bytes({0, 0, 8, 0, 1, 0, 8}), Target::returnTrue(), Target::returnFalse());
        Running r(lotWithMain(main));
        r.run();
        ASSERT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
        EXPECT_EQ(r.thread.temps[0], 0) << c.range;
        std::mt19937 expected(20786);
        expected.discard(c.draws);
        EXPECT_EQ(r.vm().random, expected) << c.range;
    }
}

TEST(RandomNumber, DestinationErrorsPassOn) {
    BhavAssembler main("Main");
    // The destination has scope 7, a literal, which cannot be written to.
    main.instruction(kRandomNumber, bytes({0, 0, 7, 0, 10, 0, 7}), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main));
    r.run();
    EXPECT_EQ(firstLine(r.thread.errorText), "data owner 0x7 is read-only");
}

// --- Break Point and Tutorial --------------------------------------------------------

TEST(BreakPoint, SelfLoopHaltsAndAnyOtherTargetIsTaken) {
    BhavAssembler loops("Main");
    loops.expression(Operand::temp(0), op::Assign, Operand::literal(1));
    // Node 1 is this instruction itself, as the assignment before it is node 0.
    loops.instruction(kBreakPoint, {}, Target::node(1), Target::returnFalse());
    Running halted(lotWithMain(loops));
    halted.run();
    EXPECT_EQ(halted.thread.state, ThreadState::Error);
    EXPECT_EQ(firstLine(halted.thread.errorText), "Break Point: halts here (its true branch loops to itself)");
    EXPECT_EQ(halted.thread.frames.back().instructionIndex, 1);

    BhavAssembler goesOn("Main");
    // Jumps over node 1, whose true branch loops to itself and would halt if reached. Two executed
    // instructions, nodes 0 and 2, confirm the path.
    goesOn.instruction(kBreakPoint, {}, Target::node(2), Target::returnFalse());
    goesOn.instruction(kBreakPoint, {}, Target::node(1), Target::returnFalse());
    goesOn.instruction(kBreakPoint, {}, Target::returnTrue(), Target::returnFalse());
    Running ran(lotWithMain(goesOn));
    ran.run();
    EXPECT_EQ(ran.thread.state, ThreadState::Finished) << ran.thread.errorText;
    EXPECT_EQ(ran.thread.finalResult, 1);
    EXPECT_EQ(ran.thread.instructionCount, 2u);
}

TEST(Tutorial, TakesTheFirstBranch) {
    BhavAssembler main("Main");
    main.instruction(kTutorial, bytes({0xFF, 0xFF, 0xFF}), Target::returnTrue(), Target::returnFalse());
    Running r(lotWithMain(main));
    r.run();
    EXPECT_EQ(r.thread.state, ThreadState::Finished) << r.thread.errorText;
    EXPECT_EQ(r.thread.finalResult, 1);
}

// --- Test Object Type ----------------------------------------------------------------

constexpr uint16_t kPlainType = 0x81;  // GUID kPlainGuid, alternative GUID kAlternativeGuid
constexpr uint32_t kPlainGuid = 0x0A0B0C0D;
constexpr uint32_t kAlternativeGuid = 0x51525354;
// Instances of the multi-tile definitions. All four share group id 0x20 in word 8, and word 9
// tells a master (-1) from a part.
constexpr uint16_t kMaster = 0x90, kPart = 0x91, kShortPart = 0x92, kSecondMaster = 0x93;
constexpr uint32_t kMasterGuid = 0xAAAA0001, kPartGuid = 0xAAAA0002, kSecondMasterGuid = 0xAAAA0003;
constexpr uint32_t kNobodyGuid = 0x0BAD0BAD;
constexpr uint32_t kSubstituteMarker = 0x4C7CAB2B;

// Flag bits of the operand's last byte; they can be joined, as in kNeighbor | kAlternative.
constexpr uint8_t kAlternative = 1, kNeighbor = 2, kKnownOnly = 4;

TestLot objectTypeLot() {
    BhavAssembler idle("Main");
    idle.instruction(kTutorial, {}, Target::returnTrue(), Target::returnTrue());
    TestLot lot = lotWithMain(idle);
    // The alternative GUID lies in words 68 (low half, 0x5354) and 69 (high half, 0x5152), hence a
    // definition of 70 words.
    lot.objd(kLotGroup, kPlainType,
             test::ObjdBuilder().name("plain").wordCount(70).guid(kPlainGuid).word(68, kAlternativeGuid & 0xFFFF).word(
                 69, kAlternativeGuid >> 16));
    lot.objd(kLotGroup, kMaster, test::ObjdBuilder().name("master").wordCount(64).guid(kMasterGuid).word(8, 0x20).word(9, 0xFFFF));
    lot.objd(kLotGroup, kPart, test::ObjdBuilder().name("part").wordCount(64).guid(kPartGuid).word(8, 0x20).word(9, 0));
    // Word 9 missing counts as a part too.
    lot.objd(kLotGroup, kShortPart, test::ObjdBuilder().name("short part").wordCount(9).word(8, 0x20));
    // A second master of the same group id: the first listed is the recorded master.
    lot.objd(kLotGroup, kSecondMaster,
             test::ObjdBuilder().name("second master").wordCount(64).guid(kSecondMasterGuid).word(8, 0x20).word(9, 0xFFFF));
    return lot;
}

struct TypeTest {
    LotVm lot;
    Object* self = nullptr;

    TypeTest() : lot(objectTypeLot().open()) { self = &lot.vm->createObject(kLotGroup, kObjectType); }

    // The branch Test Object Type takes for (guid, id operand, flags): 0 first, 1 second.
    int branch(uint32_t guid, Operand id, uint8_t flags) {
        // Builds a one-instruction tree for the question, stores it under 0x1001 in place of the
        // previous one and runs it on a new thread of self.
        BhavAssembler main("Main");
        main.instruction(kTestObjectType,
                         bytes({static_cast<uint8_t>(guid), static_cast<uint8_t>(guid >> 8),
                                static_cast<uint8_t>(guid >> 16), static_cast<uint8_t>(guid >> 24),
                                static_cast<uint8_t>(id.value), static_cast<uint8_t>(id.value >> 8), id.scope, flags}),
                         Target::returnTrue(), Target::returnFalse());
        lot.library->putTree(kLotGroup, 0x1001, main.behavior());
        // Kept as a member so that a test can read the temps after the call.
        thread = lot.vm->makeThread(self->id, 0x1001, {}, 0, 0);
        lot.vm->runThread(thread, kInstructionBudget);
        if (thread.state != ThreadState::Finished) {
            ADD_FAILURE() << thread.errorText;
            // Neither 0 nor 1, so the caller's comparison fails as well.
            return -1;
        }
        return thread.finalResult ? 0 : 1;
    }
    int16_t create(uint16_t instance) { return lot.vm->createObject(kLotGroup, instance).id; }

    Thread thread;
};

TEST(TestObjectType, ComparesTheObjectsGuidOrAlternativeGuid) {
    TypeTest t;
    Operand plain = Operand::literal(t.create(kPlainType));
    // The alternative flag swaps the GUID compared rather than adding a second one: with it set,
    // the object's own GUID no longer matches.
    EXPECT_EQ(t.branch(kPlainGuid, plain, 0), 0);
    EXPECT_EQ(t.branch(kAlternativeGuid, plain, 0), 1);
    EXPECT_EQ(t.branch(kAlternativeGuid, plain, kAlternative), 0);
    EXPECT_EQ(t.branch(kPlainGuid, plain, kAlternative), 1);
    // Words 68 and 69 past the end of a definition read as 0.
    EXPECT_EQ(t.branch(0, Operand::literal(t.create(kPart)), kAlternative), 0);
    // The thread object's own type.
    EXPECT_EQ(t.branch(kObjectGuid, Operand::literal(t.self->id), 0), 0);
    // No object under the id.
    EXPECT_EQ(t.branch(kPlainGuid, Operand::literal(999), 0), 1);
    // Id 0 names no object, so even GUID 0 takes the second branch.
    EXPECT_EQ(t.branch(0, Operand::literal(0), 0), 1);
}

TEST(TestObjectType, PartOfAMultiTileObjectMatchesItsMaster) {
    TypeTest t;
    Operand part = Operand::literal(t.create(kPart));
    // A part answers to its own GUID and to its master's.
    EXPECT_EQ(t.branch(kPartGuid, part, 0), 0);
    EXPECT_EQ(t.branch(kMasterGuid, part, 0), 0);
    EXPECT_EQ(t.branch(kPlainGuid, part, 0), 1);
    Operand master = Operand::literal(t.create(kMaster));
    EXPECT_EQ(t.branch(kMasterGuid, master, 0), 0);
    // A master (word 9 is -1) is not compared with the group's recorded master.
    Operand secondMaster = Operand::literal(t.create(kSecondMaster));
    EXPECT_EQ(t.branch(kSecondMasterGuid, secondMaster, 0), 0);
    // Both masters share group id 0x20, but only parts are looked up through the group, so this
    // one does not pass for the first.
    EXPECT_EQ(t.branch(kMasterGuid, secondMaster, 0), 1);
    // A part whose definition ends before word 9 still finds its master.
    Operand shortPart = Operand::literal(t.create(kShortPart));
    EXPECT_EQ(t.branch(kMasterGuid, shortPart, 0), 0);
}

TEST(TestObjectType, NeighborIdsGoThroughTheNeighborsGuid) {
    TypeTest t;
    VM& vm = *t.lot.vm;
    // Id 5 stands for a neighbor here, not an object. Its GUID leads to the plain definition,
    // which is how the alternative GUID can match below.
    vm.neighborhood.neighbors[5].guid = kPlainGuid;
    vm.neighborhood.neighbors[6].guid = kNobodyGuid;
    EXPECT_EQ(t.branch(kPlainGuid, Operand::literal(5), kNeighbor), 0);
    EXPECT_EQ(t.branch(kAlternativeGuid, Operand::literal(5), kNeighbor | kAlternative), 0);
    EXPECT_EQ(t.branch(kPartGuid, Operand::literal(5), kNeighbor), 1);
    // Without a definition only the neighbor's own GUID matches, and never the alternative.
    EXPECT_EQ(t.branch(kNobodyGuid, Operand::literal(6), kNeighbor), 0);
    EXPECT_EQ(t.branch(kNobodyGuid, Operand::literal(6), kNeighbor | kAlternative), 1);
    EXPECT_EQ(t.branch(kPlainGuid, Operand::literal(6), kNeighbor), 1);
    // No such neighbor.
    EXPECT_EQ(t.branch(kPlainGuid, Operand::literal(7), kNeighbor), 1);
}

TEST(TestObjectType, KnownGuidIsLoadedIntoTheTemps) {
    TypeTest t;
    EXPECT_EQ(t.branch(kMasterGuid, Operand::literal(0), kKnownOnly), 0);
    // The GUID is split as 0x0001 in temp 0 and 0xAAAA in temp 1. Temps are signed, so without the
    // cast 0xAAAA would read as -21846 and not compare equal.
    EXPECT_EQ(static_cast<uint16_t>(t.thread.temps[0]), kMasterGuid & 0xFFFF);
    EXPECT_EQ(static_cast<uint16_t>(t.thread.temps[1]), kMasterGuid >> 16);
    EXPECT_EQ(t.branch(kNobodyGuid, Operand::literal(0), kKnownOnly), 1);
    // GUID 0 is never known, though the short part carries it.
    EXPECT_EQ(t.branch(0, Operand::literal(0), kKnownOnly), 1);
    EXPECT_EQ(t.thread.temps[0], 0);
}

TEST(TestObjectType, MarkerStandsForTheSubstituteGuid) {
    TypeTest t;
    // With no substitute set on the thread's object, the marker is not a known GUID.
    EXPECT_EQ(t.branch(kSubstituteMarker, Operand::literal(0), kKnownOnly), 1);
    t.self->substituteGuid = kPlainGuid;
    EXPECT_EQ(t.branch(kSubstituteMarker, Operand::literal(0), kKnownOnly), 0);
    // The temps receive the substitute, 0x0C0D in the low half, not the marker.
    EXPECT_EQ(static_cast<uint16_t>(t.thread.temps[0]), kPlainGuid & 0xFFFF);
    Operand plain = Operand::literal(t.create(kPlainType));
    // The replacement also applies when an object is compared, not just in the known-GUID check.
    EXPECT_EQ(t.branch(kSubstituteMarker, plain, 0), 0);
}

TEST(TestObjectType, OperandErrorsPassOn) {
    TypeTest t;
    BhavAssembler main("Main");
    // Bytes 4 to 6 name temp 8, one past the last temp. The tree is run by hand because branch()
    // reports a thread that does not finish as a test failure.
    main.instruction(kTestObjectType, bytes({0, 0, 0, 0, 8, 0, 8, 0}), Target::returnTrue(), Target::returnFalse());
    t.lot.library->putTree(kLotGroup, 0x1001, main.behavior());
    Thread thread = t.lot.vm->makeThread(t.self->id, 0x1001, {}, 0, 0);
    t.lot.vm->runThread(thread, kInstructionBudget);
    EXPECT_EQ(firstLine(thread.errorText), "Temporary reference out of range. (temp 8)");
}

}  // namespace
}  // namespace qvt::vm::testing
