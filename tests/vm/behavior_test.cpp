/*
 * Checks how parseBehavior turns the bytes of a behaviour tree into instructions, and how opcodes
 * and trees are printed as text. The input comes from BhavAssembler, and the expected sizes and
 * offsets rest on one layout: 64 bytes of name, 12 more bytes of header, then the records. Input
 * that must be refused goes through parseError, so a test pins the cause of the failure and, for
 * input that ends early, the byte offset too.
 */
#include "vm/behavior.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "tests/support/bhav_assembler.h"

namespace qvt {
namespace {

using test::BhavAssembler;
using test::Operand;
using test::Target;

// Gives the message of the FormatError that the parse throws. Input that parses gives "(parsed)",
// which equals no expected message, and an exception of another type passes through and fails the
// test.
std::string parseError(const std::vector<uint8_t>& bytes) {
    try {
        parseBehavior(bytes);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(BehaviorParse, HeaderAndInstructionsOfEachRecordSize) {
    for (uint16_t format = 0x8000; format <= 0x8009; ++format) {
        test::OperandBytes operand{};
        // Formats up to 0x8002 store 8 operand bytes. The other 8 stay zero here, so the
        // comparison of the whole operand below also requires the parser to leave them zero.
        for (size_t i = 0; i < (format <= 0x8002 ? 8u : 16u); ++i) operand[i] = static_cast<uint8_t>(i + 1);
        BhavAssembler a("Main", format);
        a.arguments(3).locals(2).treeType(1).headerFlag(4).treeVersion(0x01020304);
        a.label("top").instruction(0x0102, operand, Target::next(), Target::error(), format >= 0x8005 ? 9 : 0);
        a.instruction(2, {}, Target::returnTrue(), Target::label("top"));
        const std::vector<uint8_t> bytes = a.build();
        // An opcode of 2 bytes, two branches of 1 byte and 8 operand bytes make 12. With 16
        // operand bytes it is 20, with the node version from 0x8005 on 21, and with two-byte
        // branches from 0x8007 on 23. A tree of format 0x8009 thus takes 76 + 2 * 23 = 122 bytes.
        const size_t record = format <= 0x8002 ? 12 : format <= 0x8004 ? 20 : format <= 0x8006 ? 21 : 23;
        EXPECT_EQ(bytes.size(), 76 + 2 * record) << std::hex << format;
        const Behavior tree = parseBehavior(bytes);
        EXPECT_EQ(tree.name, "Main");
        EXPECT_EQ(tree.format, format);
        EXPECT_EQ(tree.argumentCount, 3);
        EXPECT_EQ(tree.localsCount, 2);
        EXPECT_EQ(tree.treeType, 1);
        EXPECT_EQ(tree.headerFlag, 4);
        EXPECT_EQ(tree.treeVersion, 0x01020304u);
        ASSERT_EQ(tree.instructions.size(), 2u);
        const Behavior::Instruction& first = tree.instructions[0];
        EXPECT_EQ(first.opcode, 0x0102);
        // The parsed branches hold instruction indices: next() of instruction 0 has become 1, and
        // the label "top" becomes 0 below.
        EXPECT_EQ(first.trueTarget, BranchTarget::go(1));
        EXPECT_EQ(first.falseTarget.kind(), BranchTarget::Error);
        EXPECT_EQ(first.nodeVersion, format >= 0x8005 ? 9 : 0);
        EXPECT_EQ(first.operand, operand) << std::hex << format;
        EXPECT_EQ(tree.instructions[1].trueTarget.kind(), BranchTarget::ReturnTrue);
        EXPECT_EQ(tree.instructions[1].falseTarget, BranchTarget::go(0));
    }
}

TEST(BehaviorParse, EmptyTreeOfNoInstructions) {
    const std::vector<uint8_t> bytes = BhavAssembler("empty").build();
    EXPECT_EQ(bytes.size(), 76u);
    EXPECT_TRUE(parseBehavior(bytes).instructions.empty());
}

TEST(BehaviorParse, Failures) {
    std::vector<uint8_t> header = BhavAssembler("x").build();
    // The name is read as one block, so 63 bytes fail at offset 0. With 64 or 65 bytes the name is
    // complete and the two-byte signature at offset 64 fails instead.
    EXPECT_EQ(parseError(std::vector<uint8_t>(63, 'a')), "read past end at offset 0");
    EXPECT_EQ(parseError(std::vector<uint8_t>(64, 'a')), "read past end at offset 64");
    EXPECT_EQ(parseError(std::vector<uint8_t>(65, 'a')), "read past end at offset 64");
    // The nearest values outside the accepted range of 0x8000 to 0x8009.
    EXPECT_EQ(parseError(BhavAssembler("x", 0x7FFF).build()), "BHAV: unknown signature 0x7FFF");
    EXPECT_EQ(parseError(BhavAssembler("x", 0x800A).build()), "BHAV: unknown signature 0x800A");
    EXPECT_EQ(parseError(std::vector<uint8_t>(header.begin(), header.begin() + 70)), "read past end at offset 70");

    // A two-byte branch of 0xFFFF is no return or error code but a plain index, which is checked
    // against the 3 records.
    BhavAssembler wild("x", 0x8007);
    wild.instruction(2, {}, Target::raw(0xFFFF), Target::returnFalse());
    wild.instruction(2, {}, Target::returnTrue(), Target::returnTrue());
    wild.instruction(2, {}, Target::returnTrue(), Target::returnTrue());
    EXPECT_EQ(parseError(wild.build()), "BHAV: branch to instruction 65535 of 3");

    // In the one-byte form 252 is still an index and not a special target, so a tree of one
    // instruction refuses it.
    BhavAssembler short8("x", 0x8002);
    short8.instruction(2, {}, Target::raw(252), Target::returnFalse());
    EXPECT_EQ(parseError(short8.build()), "BHAV: branch to instruction 252 of 1");

    // A count larger than the records present fails at the first missing record.
    BhavAssembler truncated("x", 0x8009);
    // One record of 23 bytes follows the 76 bytes of header, so the second of the 1000 claimed
    // records would begin at 76 + 23 = 99.
    truncated.instruction(2, {}, Target::returnTrue(), Target::returnTrue()).count(1000);
    EXPECT_EQ(parseError(truncated.build()), "read past end at offset 99");
}

TEST(BehaviorParse, TrailingPaddingOnly) {
    BhavAssembler a("x", 0x8002);
    a.instruction(2, {}, Target::next(), Target::returnFalse()).instruction(2, {}, Target::returnTrue(), Target::returnTrue());
    const std::vector<uint8_t> zeros(8, 0);
    a.trailing(zeros);
    EXPECT_EQ(parseBehavior(a.build()).instructions.size(), 2u);
    // A single byte other than zero makes the whole tail an error. The message counts 3 bytes and
    // not 11, because this call replaces the 8 zeros set before.
    const std::vector<uint8_t> mixed{0, 0, 1};
    a.trailing(mixed);
    EXPECT_EQ(parseError(a.build()), "BHAV: 3 trailing bytes");
}

TEST(BehaviorParse, NameTakesAllSixtyFourBytesWithoutNul) {
    // A name that fills its field has no terminator, so the parser has to stop at 64 bytes by
    // itself.
    const std::string name(64, 'n');
    EXPECT_EQ(parseBehavior(BhavAssembler(name).build()).name, name);
}

TEST(PrimitiveNames, NamedAndUnnamedOpcodes) {
    EXPECT_EQ(vm::primitiveName(0), "Sleep");
    EXPECT_EQ(vm::primitiveName(2), "Expression");
    // Opcode 38 has a table entry of its own. Numbers without a name, between named ones (52, 104)
    // or past them (125, 300), are shown in hex: 300 gives 0x12C.
    EXPECT_EQ(vm::primitiveName(38), "~unused");
    EXPECT_EQ(vm::primitiveName(51), "Manage Inventory");
    EXPECT_EQ(vm::primitiveName(52), "prim_0x34");
    EXPECT_EQ(vm::primitiveName(104), "prim_0x68");
    EXPECT_EQ(vm::primitiveName(105), "Animate Object");
    EXPECT_EQ(vm::primitiveName(124), "Want Satisfy");
    EXPECT_EQ(vm::primitiveName(125), "prim_0x7D");
    EXPECT_EQ(vm::primitiveName(300), "prim_0x12C");
}

TEST(BehaviorListing, OneLinePerInstruction) {
    BhavAssembler a("x");
    a.expression(Operand::temp(0), test::op::Assign, Operand::literal(5), Target::next(), Target::error());
    a.call(0x1001, {}, Target::returnTrue(), Target::returnFalse());
    a.call(0x2001, {}, Target::node(0), Target::node(0));
    a.call(0x0100, {}, Target::node(0), Target::node(0));
    EXPECT_EQ(a.behavior().listing(),
              "  0: Expression                         [00000500000508070000000000000000] T->1 F->error\n"
              "  1: call private 0x1001                [00000000000000000000000000000000] T->true F->false\n"
              "  2: call semiglobal 0x2001             [00000000000000000000000000000000] T->0 F->0\n"
              "  3: call global 0x0100                 [00000000000000000000000000000000] T->0 F->0\n");
    // A raw value that stands for no known kind of branch still has a text, so a listing need not
    // fail on it.
    EXPECT_EQ(branchTargetText(BranchTarget{0x07}), "?");
}

}  // namespace
}  // namespace qvt
