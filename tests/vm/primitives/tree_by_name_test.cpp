/*
 * Runs the primitives on opcodes 28 and 109 through a test rig and checks what they do to objects,
 * temps and the frame stack. namedLot supplies the trees and the string tables that the two look
 * names up in, and the fixture gives the current frame the chair as stack object and a second
 * object as code owner. The run and change helpers turn plain arguments into operand bytes and
 * hand back the exit. State carries over between the calls of one test, so the order of the checks
 * matters.
 */
#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kRunTreeByName = 28, kChangeMaterial = 109;
constexpr uint16_t kTargetTree = 0x1001, kRefusingTree = 0x1002;

TestLot namedLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Target Tree: temp 0 := param 0, temp 1 := param 5, true.
    lot.tree(
        kLotGroup, kTargetTree,
        BhavAssembler("Target Tree")
            .arguments(8)
            .expression(Operand::temp(0), op::Assign, Operand::param(0))
            .expression(Operand::temp(1), op::Assign, Operand::param(5), Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, kRefusingTree,
             BhavAssembler("Refuses").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
    // Run Tree by Name counts these from 1. Index 1 has trailing blanks that must go before it
    // matches the tree's label; index 3 matches no tree.
    lot.strings(kLotGroup, 303, test::StringTableBuilder().add("Target Tree  \t").add("Refuses").add("Nothing"));
    lot.strings(kLotGroup, 136, test::StringTableBuilder().add("wood").add("").add("marble"));
    lot.strings(kLotGroup, 135, test::StringTableBuilder().add("seat").add("frame"));
    lot.strings(kGlobalGroup, 136, test::StringTableBuilder().add("gold"));
    return lot;
}

struct NamedPrimitives : ::testing::Test {
    PrimitiveRig rig{namedLot()};
    VM& vm = rig.vm();
    Object& me = rig.object();
    Object& chair = rig.object();
    int16_t chairId = chair.id;
    void SetUp() override {
        rig.on(me, chair.id);
        rig.frame().codeOwner = me.id;
        for (int16_t i = 0; i < 8; ++i) rig.temp(static_cast<size_t>(i)) = static_cast<int16_t>(10 + i);
    }
    // Run Tree by Name of name number `index` (1-based) in the mode, with the flags.
    Exit run(uint8_t index, uint8_t mode, uint8_t flags = 0) {
        return rig.call(kRunTreeByName, operandBytes({0, 0, flags, 0, index, mode, 7, 3, 0, 7, 4, 0, 7, 5, 0}));
    }
    // Change Material of `chair`: new name index, flags, replaced name index, byte 13.
    Exit change(uint16_t newIndex, uint8_t flags, int16_t replaced, uint8_t byte13 = 0) {
        // Both indices go in low byte first, so a replaced index of -1 becomes 0xFF, 0xFF. The
        // list ends at byte 10, which is why byte 13 is written separately below.
        test::OperandBytes bytes =
            operandBytes({uint8_t(newIndex), uint8_t(newIndex >> 8), flags, uint8_t(replaced), uint8_t(replaced >> 8),
                          7, uint8_t(chairId), uint8_t(chairId >> 8), 7, uint8_t(me.id), uint8_t(me.id >> 8)});
        bytes[13] = byte13;
        return rig.call(kChangeMaterial, bytes);
    }
    using Map = std::map<std::string, std::string>;
};

TEST_F(NamedPrimitives, ChangeMaterialRecordsWhichMaterialReplacesWhich) {
    EXPECT_EQ(change(0, 0, 1), Exit::True);
    EXPECT_EQ(chair.materialOverrides, (Map{{"frame", "wood"}}));
    EXPECT_EQ(change(2, 0, 0), Exit::True);
    EXPECT_EQ(chair.materialOverrides, (Map{{"frame", "wood"}, {"seat", "marble"}}));
    EXPECT_EQ(change(0, 0, 0), Exit::True);  // overwritten
    EXPECT_EQ(chair.materialOverrides, (Map{{"frame", "wood"}, {"seat", "wood"}}));
    // A negative index replaces every material: the map holds that one entry.
    EXPECT_EQ(change(0, 0x2, -1), Exit::True);
    // Flag 0x2 takes the new name from the global group's table, so index 0 gives gold here and
    // not wood.
    EXPECT_EQ(chair.materialOverrides, (Map{{"", "gold"}}));
    // Indices from temps 0 and 1.
    rig.temp(0) = 2;
    rig.temp(1) = 1;
    change(0, 0x30, 0);
    // Flags 0x30 make temp 0 = 2 pick marble and temp 1 = 1 pick frame. The new entry joins the
    // one for all materials, which stays.
    EXPECT_EQ(chair.materialOverrides, (Map{{"", "gold"}, {"frame", "marble"}}));
    // Byte 13 with any of 0x26 changes nothing.
    EXPECT_EQ(change(0, 0, -1, 0x02), Exit::True);
    // Had the -1 been applied, the map would have shrunk to one entry, as it did above.
    EXPECT_EQ(chair.materialOverrides.size(), 2u);
}

TEST_F(NamedPrimitives, ChangeMaterialErrors) {
    EXPECT_EQ(errorOf([&] { change(1, 0, 0); }),
              VMError(70, "Change Material: no material 1 in STR# 0x88 of 0x7F8E0001").what());
    EXPECT_EQ(errorOf([&] { change(9, 0x2, 0); }),
              VMError(70, "Change Material: no material 9 in STR# 0x88 of 0x7FD46CD0").what());
    vm.removeObject(chairId);
    EXPECT_EQ(errorOf([&] { change(0, 0, 0); }),
              VMError(23, "Change Material: object " + std::to_string(chairId)).what());
    rig.frame().codeOwner = 999;
    // The chair is gone as well, yet the code owner is the one named, so it is looked up first.
    EXPECT_EQ(errorOf([&] { change(0, 0, 0); }), "code owner does not exist");
}

TEST_F(NamedPrimitives, RunTreeByNameCallsTheTreeOnTheThread) {
    const size_t depth = rig.thread.frames.size();
    // Mode 2 leaves a new frame for the thread to run later, so the tree has not touched the temps
    // yet.
    EXPECT_EQ(run(1, 2), Exit::Pushed);
    ASSERT_EQ(rig.thread.frames.size(), depth + 1);
    const Frame& called = rig.thread.frames.back();
    EXPECT_EQ(called.treeId, kTargetTree);
    EXPECT_EQ(called.stackObject, chair.id);
    EXPECT_EQ(called.params, std::vector<int16_t>({10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_F(NamedPrimitives, RunTreeByNameRunsTheTreeAtOnce) {
    EXPECT_EQ(run(1, 0), Exit::True);  // the name's trailing blanks and tab are cut
    EXPECT_EQ(rig.temp(0), 10);
    // Temp 0 held 10 before the call too; temp 1 going from 11 to 15 is what shows that the sixth
    // argument arrived.
    EXPECT_EQ(rig.temp(1), 15);
    EXPECT_EQ(run(2, 0), Exit::False);
    // Arguments from the three operands (5 is not one of them), or the frame's parameters.
    EXPECT_EQ(run(1, 0, 0x10), Exit::True);
    EXPECT_EQ(rig.temp(0), 3);
    EXPECT_EQ(rig.temp(1), 0);
    rig.frame().params = {40, 41, 42, 43, 44, 45};
    EXPECT_EQ(run(1, 1, 0x20), Exit::True);
    EXPECT_EQ(rig.temp(0), 40);
    EXPECT_EQ(rig.temp(1), 0);  // only the first four parameters are passed
}

TEST_F(NamedPrimitives, RunTreeByNameWithoutANameOrATree) {
    EXPECT_EQ(run(3, 0), Exit::False);  // names no tree
    EXPECT_EQ(run(4, 0), Exit::False);  // no such name
    EXPECT_EQ(run(0, 0), Exit::False);
    EXPECT_EQ(errorOf([&] { run(1, 3); }), "Run Tree by Name: mode 3 not implemented");
    rig.frame().stackObject = 999;
    EXPECT_EQ(errorOf([&] { run(1, 0); }), VMError(21, "Run Tree by Name").what());
    rig.frame().codeOwner = 999;
    // Stack object and code owner are both missing now, and the code owner's error comes first.
    EXPECT_EQ(errorOf([&] { run(1, 0); }), "code owner does not exist");
}

}  // namespace
}  // namespace qvt::vm::testing
