/*
 * Checks how messages reach their recipients and how the trees they start run to completion within
 * one tick. send() builds a thread and a context by hand and calls the Message primitive directly;
 * a delivery runs the tree in entry 36 of the recipient's function table, with the recipient as
 * stack object. Small handler trees leave traces in object data and temps, and the tests read
 * those. Errors are caught and compared as text. Nesting depth is counted outside the VM, so it is
 * reset before each test and must be back at 0 after failures.
 */
#include "vm/primitives/check_trees.h"
#include "vm/primitives/message.h"

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::OperandBytes;

constexpr uint16_t kTavi = 0x92;
constexpr uint16_t kPlain = 0x93;      // no message handler
constexpr uint16_t kNester = 0x94;     // its handler is kNested
constexpr uint16_t kHandler = 0x1001;  // counts in stack object data 70, writes temp 1
constexpr uint16_t kNested = 0x1002;   // sends itself a message while temp 1 < temp 2
constexpr uint16_t kFour = 0x1003;     // four arguments; copies params 0..3 to temps 4..7
constexpr uint16_t kSix = 0x1004;      // six arguments; copies params 4, 5 to temps 4, 5
constexpr uint16_t kWaits = 0x1005;    // sleeps
constexpr uint16_t kMissing = 0x1234;
// Index of the object data word in which kHandler counts deliveries.
constexpr int kCount = 70;

// Message: flags, (scope, value) of the target or room, set, filter.
OperandBytes messageBytes(uint8_t flags, Operand target, uint8_t set = 0, uint8_t filter = 0) {
    // Byte 0 is the filter and byte 3 the recipient set; they matter for broadcasts, while flag
    // 0x02 in byte 4 selects a single target. The target's value goes low byte first.
    OperandBytes b{};
    b[0] = filter;
    b[1] = 9;  // message id 9
    b[3] = set;
    b[4] = flags;
    b[5] = target.scope;
    b[6] = static_cast<uint8_t>(target.value);
    b[7] = static_cast<uint8_t>(target.value >> 8);
    b[8] = 200;
    b[9] = 7;
    b[10] = 33;
    b[12] = 7;
    b[13] = 44;
    b[15] = 7;
    return b;
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        resetOneTickNestingForTesting();
        TestLot lot;
        lot.tree(kLotGroup, kMainTree, BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kObjectType, ObjdBuilder().name("thing").wordCount(64));
        lot.objd(kLotGroup, kNester, ObjdBuilder().name("nester").wordCount(64));
        // Two entries give kPlain a main tree but no entry 36, so a message finds no handler.
        lot.functions(kLotGroup, kPlain, {0, kMainTree});
        lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.objd(kLotGroup, kPlain, ObjdBuilder().name("plain").wordCount(64));
        // The message handler is entry 36, so the table needs 37 entries.
        std::vector<uint16_t> functions(37, 0);
        functions[1] = kMainTree;
        functions[36] = kHandler;
        Objf objf;
        objf.name = "functions";
        for (uint16_t id : functions) objf.entries.push_back({0, id});
        lot.objf(kLotGroup, kObjectType, objf);
        lot.objf(kLotGroup, kTavi, objf);
        // kNester gets the same table apart from its message handler.
        objf.entries[36].functionTree = kNested;
        lot.objf(kLotGroup, kNester, objf);
        // Data 70 shows which object was reached, and temp 1 shows that the handler's temps return
        // to the sender.
        lot.tree(kLotGroup, kHandler,
                 BhavAssembler("handler")
                     .arguments(6)
                     .expression(Operand::stackObjectData(kCount), op::Add, Operand::literal(1))
                     .expression(Operand::temp(1), op::Add, Operand::literal(1), Target::returnTrue(),
                                 Target::returnTrue()));
        // Adds one to temp 1, then messages itself while it is below temp 2. Starting from 0 with
        // temp 2 = 3 the tree runs three times, each run inside the one before, so temp 2 sets the
        // depth.
        lot.tree(kLotGroup, kNested,
                 BhavAssembler("nested")
                     .expression(Operand::temp(1), op::Add, Operand::literal(1))
                     .expression(Operand::temp(1), op::Less, Operand::temp(2), Target::next(), Target::returnTrue())
                     .instruction(119, messageBytes(0x02, Operand::stackObjectId()), Target::returnTrue(),
                                  Target::returnTrue()));
        // Ends with false, so the caller can tell a false result from a failure to run.
        lot.tree(kLotGroup, kFour,
                 BhavAssembler("four")
                     .arguments(4)
                     .expression(Operand::temp(4), op::Assign, Operand::param(0))
                     .expression(Operand::temp(5), op::Assign, Operand::param(1))
                     .expression(Operand::temp(6), op::Assign, Operand::param(2))
                     .expression(Operand::temp(7), op::Assign, Operand::param(3), Target::returnFalse(),
                                 Target::returnFalse()));
        lot.tree(kLotGroup, kSix,
                 BhavAssembler("six")
                     .arguments(6)
                     .expression(Operand::temp(4), op::Assign, Operand::param(4))
                     .expression(Operand::temp(5), op::Assign, Operand::param(5), Target::returnTrue(),
                                 Target::returnTrue()));
        // Sleeping cannot finish within the same tick, which is an error for a one-tick tree.
        lot.tree(kLotGroup, kWaits,
                 BhavAssembler("waits").arguments(1).instruction(0, {}, Target::returnTrue(), Target::returnTrue()));
        // Opened last, when all the resources above have been added.
        l = lot.open();
    }
    VM& vm() { return *l.vm; }
    Object& make(uint16_t type, int16_t room = 0, int level = 1) {
        Object& object = vm().createObject(kLotGroup, type);
        object.x = 1;
        object.y = 1;
        object.level = level;
        object.data[data::RoomNumber] = room;
        return object;
    }
    // Runs one Message instruction on a thread of the sender; the exit or the error text.
    std::string send(Object& sender, const OperandBytes& bytes, Thread* out = nullptr) {
        // A fresh thread for each send keeps temps from leaking from one message to the next.
        Thread thread = vm().makeThread(sender.id, kMainTree, {}, 0, 0);
        // A known start value: one delivery to kHandler makes it 101.
        thread.temps[1] = 100;
        Behavior::Instruction in;
        in.opcode = 119;
        in.operand = bytes;
        Context c{vm(), thread, thread.frames.back(), in};
        std::string result;
        try {
            result = message(c) == Exit::True ? "first" : "second";
        } catch (const std::exception& e) {
            result = e.what();
        }
        // Copied after the call, so the caller sees the temps the handler left, also when an error
        // was caught.
        if (out) *out = thread;
        return result;
    }
    // Results keep the order of the list, which lets a whole broadcast be compared with one
    // vector.
    std::vector<int16_t> counts(std::initializer_list<Object*> objects) {
        std::vector<int16_t> out;
        for (Object* o : objects) out.push_back(o->data[kCount]);
        return out;
    }

    LotVm l;
};

TEST_F(Messages, OneTickTreesReturnTheirResultAndHandBackTheirTemps) {
    Object& a = make(kObjectType);
    std::array<int16_t, 8> temps{1, 2, 3};
    const int16_t args[] = {10, 11, 12, 13, 14, 15};
    // Params 4 and 5 are the last two arguments, 14 and 15. The result 1 stands for true, and
    // temps the tree does not write, such as temp 0, keep their values.
    EXPECT_EQ(runOneTickTree(vm(), temps, a.id, a.id, a.id, kSix, args, 0), 1);
    EXPECT_EQ(temps[4], 14);
    EXPECT_EQ(temps[5], 15);
    EXPECT_EQ(temps[0], 1);
    // Six arguments are offered but the tree declares four, so it gets 10 to 13; its false exit
    // comes back as 0.
    EXPECT_EQ(runOneTickTree(vm(), temps, a.id, 0, a.id, kFour, args, 0), 0);
    EXPECT_EQ(std::vector<int16_t>(temps.begin() + 4, temps.end()), (std::vector<int16_t>{10, 11, 12, 13}));

    const std::string owner = std::to_string(a.id);
    EXPECT_EQ(errorOf([&] { runOneTickTree(vm(), temps, a.id, a.id, 0, kWaits, std::vector<int16_t>{5}, 0); }),
              "Check tree primitive blocked completion. (one-tick tree 0x1005 of object " + owner + ")");
    const std::string missing = errorOf([&] { runOneTickTree(vm(), temps, a.id, a.id, 0, kMissing, {}, 0); });
    // Just the ending is compared: the text in front describes the missing tree, while the ending
    // names the one-tick tree and its object.
    EXPECT_TRUE(missing.ends_with(" (in one-tick tree 0x1234 of object " + owner + ")")) << missing;
    EXPECT_EQ(missing.find('\n'), std::string::npos);
    // Both failures above must have taken their nesting level back.
    EXPECT_EQ(oneTickNesting(), 0);
}

TEST_F(Messages, EightNestedDeliveriesRunAndTheNinthFails) {
    Object& a = make(kNester);
    auto nested = [&](int16_t deliveries) {
        std::array<int16_t, 8> temps{};
        temps[2] = deliveries;
        return runOneTickTree(vm(), temps, a.id, a.id, a.id, kNested, {}, 0);
    };
    // The first run is nested once; each further message adds one.
    EXPECT_EQ(errorOf([&] { nested(8); }), "(no error)");
    // With temp 2 = 9 the tree would have to run a ninth time inside the eight before it. The
    // first 54 characters are the fixed part of the message, up to the bracket that opens the
    // details.
    EXPECT_EQ(errorOf([&] { nested(9); }).substr(0, 54), "Unrecognized error condition : 1106 (one-tick trees) (");
    EXPECT_EQ(oneTickNesting(), 0);
}

TEST_F(Messages, ASingleTargetRunsItsHandlerOrNothingAndMustExist) {
    Object& sender = make(kObjectType);
    Object& target = make(kObjectType);
    Object& plain = make(kPlain);
    Thread thread;
    EXPECT_EQ(send(sender, messageBytes(0x02, Operand::literal(target.id)), &thread), "first");
    EXPECT_EQ(target.data[kCount], 1);
    EXPECT_EQ(thread.temps[1], 101);  // the handler's temps come back
    // A target without a handler is not a failure: the first exit is still taken.
    EXPECT_EQ(send(sender, messageBytes(0x02, Operand::literal(plain.id))), "first");
    // An id that names no object is an error, unlike a missing handler.
    EXPECT_EQ(send(sender, messageBytes(0x02, Operand::literal(-3))),
              "Could not find object reference. (message target -3)");
}

TEST_F(Messages, BroadcastsReachTheRecipientSetThatPassesTheFilter) {
    Object& sender = make(kObjectType, 0);
    Object& thing = make(kObjectType, 2);
    Object& flagged = make(kObjectType, 3);
    Object& kind0 = make(kTavi, 2);
    Object& kind1 = make(kTavi, 2, 2);
    // Word 32 of the person data sorts the persons into sets: 0 is in sets 0, 1 and 2, 5 in sets 1
    // and 3, and 2 in sets 2 and 4.
    kind1.personData().data[32] = 5;
    Object& kind2 = make(kTavi, 2);
    kind2.personData().data[32] = 2;
    // Flag 0x02 on room 3 makes filter 4 accept it along with room 0, while filter 3 leaves both
    // out.
    vm().rooms.table[3] = {{0, 1}, 0x02};
    const std::initializer_list<Object*> all = {&sender, &thing, &flagged, &kind0, &kind1, &kind2};
    struct Case {
        uint8_t set, filter;
        std::vector<int16_t> delivered;
    };
    // Running totals, because the counters on the objects are not cleared between cases.
    std::vector<int16_t> total(6, 0);
    // Filter 2 lets every recipient in the set through, so those cases show the set alone. Set 6
    // holds the objects that are not persons and set 7 everything, the sender included. In case
    // 5/1 the person on level 2 is left out, as the sender is on level 1. Cases 7/3 and 7/4 divide
    // the six objects between them with no overlap.
    for (const Case& c : {Case{6, 2, {1, 1, 1, 0, 0, 0}}, Case{7, 2, {1, 1, 1, 1, 1, 1}}, Case{3, 2, {0, 0, 0, 0, 1, 0}},
                          Case{1, 2, {0, 0, 0, 1, 1, 0}}, Case{2, 2, {0, 0, 0, 1, 0, 1}}, Case{0, 2, {0, 0, 0, 1, 0, 0}},
                          Case{4, 2, {0, 0, 0, 0, 0, 1}}, Case{5, 1, {0, 0, 0, 1, 0, 1}}, Case{7, 3, {0, 1, 0, 1, 1, 1}},
                          Case{7, 4, {1, 0, 1, 0, 0, 0}}}) {
        for (size_t i = 0; i < 6; ++i) total[i] = static_cast<int16_t>(total[i] + c.delivered[i]);
        EXPECT_EQ(send(sender, messageBytes(0, Operand::literal(0), c.set, c.filter)), "first");
        EXPECT_EQ(counts(all), total) << int(c.set) << "/" << int(c.filter);
    }
    // Filter 0: the room given by the operand, or the sender's.
    EXPECT_EQ(send(sender, messageBytes(0x01, Operand::literal(3), 7, 0)), "first");
    // The sender is in room 0, so a delivery in room 3 proves that the operand's room was used.
    EXPECT_EQ(flagged.data[kCount], total[2] + 1);
    // No object is in room 9; a broadcast without recipients takes the second exit.
    EXPECT_EQ(send(sender, messageBytes(0x01, Operand::literal(9), 7, 0)), "second");
    EXPECT_EQ(counts(all)[0], total[0]);
}

TEST_F(Messages, RefreshDebugAndTestTaviInteractingWithCheckTheirOperands) {
    Object& tavi = make(kTavi);
    Object& chair = make(kObjectType);
    // Calls a primitive directly with the given self and stack object. Exits and errors both come
    // back as text, so one comparison covers either outcome.
    auto run = [&](PrimitiveHandler handler, Object& self, int16_t stack, OperandBytes bytes = {}) {
        Thread thread = vm().makeThread(self.id, kMainTree, {}, stack, 0);
        Behavior::Instruction in;
        in.operand = bytes;
        Context c{vm(), thread, thread.frames.back(), in};
        try {
            return std::string(handler(c) == Exit::True ? "first" : "second");
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    EXPECT_EQ(run(refresh, tavi, 0, {0, 0, 2}), "first");
    // First byte 1 refreshes the stack object, so it needs one; the later call with stack object 0
    // fails with error 21.
    EXPECT_EQ(run(refresh, tavi, chair.id, {1, 0, 0}), "first");
    EXPECT_EQ(run(refresh, tavi, 0, {2}), "Bad parameter to update primitive. (Refresh)");
    // 2 was accepted as the third byte above; 3 is one past it.
    EXPECT_EQ(run(refresh, tavi, 0, {0, 0, 3}), "Bad parameter to update primitive. (Refresh)");
    EXPECT_EQ(run(refresh, tavi, 0, {1}), VMError(21, "Refresh").what());
    EXPECT_EQ(run(debug, tavi, 0, {9, 9}), "first");

    // No use has been noted yet, so the answer is the second exit. Once a thread of the Tavi notes
    // its use of the chair, the same call takes the first.
    EXPECT_EQ(run(testTaviInteractingWith, tavi, chair.id), "second");
    Thread user = vm().makeThread(tavi.id, kMainTree, {}, 0, 0);
    vm().noteObjectUse(user, chair.id, 0);
    EXPECT_EQ(run(testTaviInteractingWith, tavi, chair.id), "first");
    // Self must be a person: with the roles swapped, the chair asking about the Tavi is an error
    // rather than a plain no.
    EXPECT_EQ(run(testTaviInteractingWith, chair, tavi.id), VMError(5, "Test Tavi Interacting With").what());
}

}  // namespace
}  // namespace qvt::vm::testing
