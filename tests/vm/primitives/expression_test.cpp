/*
 * Calls the expression primitive straight from hand-built operand bytes, with no tree run around
 * it. The fixture opens a small lot and keeps one thread whose temps serve as operands; run fills
 * temps 0 and 1 and passes on to runRaw, which takes any operands. The operator table checks the
 * exit and the value left in L, the failure tests compare exact error texts, and the last test
 * covers the two-cell copy. Temps keep their values between calls within a test, so tests that use
 * runRaw set the temps they need themselves.
 */
#include "tests/vm/vm_fixture.h"

#include "vm/primitives/primitives.h"

namespace qvt::vm::testing {
namespace {

class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        l = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
        object = &l.vm->createObject(kLotGroup, kObjectType);
        // runRaw uses the thread's last frame, so the thread has to be made with a tree to stand
        // in before an expression can be evaluated.
        thread = l.vm->makeThread(object->id, kMainTree, {}, 0, 0);
    }
    // Runs L (temp 0) op R (temp 1 unless a literal scope is given) and returns the exit.
    Exit run(int16_t left, uint8_t operation, int16_t right) {
        thread.temps[0] = left;
        thread.temps[1] = right;
        return runRaw(test::expressionOperand(Operand::temp(0), operation, Operand::temp(1)));
    }
    Exit runRaw(const test::OperandBytes& operand) {
        in.operand = operand;
        in.opcode = 2;
        Context c{*l.vm, thread, thread.frames.back(), in};
        return expression(c);
    }
    std::string failure(int16_t left, uint8_t operation, int16_t right) {
        return errorOf([&] { run(left, operation, right); });
    }

    LotVm l;
    Object* object = nullptr;
    Thread thread;
    Behavior::Instruction in;
};

TEST_F(ExpressionTest, Operators) {
    struct Case {
        int16_t l;
        uint8_t operation;
        int16_t r;
        Exit exit;
        int16_t result;  // L afterwards
    };
    // Arithmetic wraps to 16 bits: 300 * 300 is 90000, which leaves 24464, and -32768 / -1 comes
    // back as -32768. Division truncates toward zero and a remainder takes the sign of L. Flags
    // count from 1, so flag 16 is the top bit and setting it on 1 gives -32767. Flag 0 tests true
    // for -5 but not for 5, and changes nothing when set or cleared. The step operators change L
    // before they compare: 4 becomes 5, and 5 < 5 is False. Absolute reads R and stores into L.
    const Case cases[] = {
        {3, op::Greater, 2, Exit::True, 3},
        {2, op::Greater, 2, Exit::False, 2},
        {-1, op::Less, 0, Exit::True, -1},
        {4, op::Equal, 4, Exit::True, 4},
        {32767, op::Add, 1, Exit::True, -32768},
        {-32768, op::Subtract, 1, Exit::True, 32767},
        {9, op::Assign, -4, Exit::True, -4},
        {300, op::Multiply, 300, Exit::True, static_cast<int16_t>(90000 & 0xFFFF)},
        {-7, op::Divide, 2, Exit::True, -3},
        {-32768, op::Divide, -1, Exit::True, -32768},
        {-32768, op::Multiply, -1, Exit::True, -32768},
        {-32768, op::Modulo, -1, Exit::True, 0},
        {-7, op::Modulo, 2, Exit::True, -1},
        {7, op::Modulo, -2, Exit::True, 1},
        {-5, op::FlagTest, 0, Exit::True, -5},
        {5, op::FlagTest, 0, Exit::False, 5},
        {4, op::FlagTest, 3, Exit::True, 4},
        {4, op::FlagTest, 2, Exit::False, 4},
        {-32768, op::FlagTest, 16, Exit::True, -32768},
        {1, op::SetFlag, 16, Exit::True, -32767},
        {6, op::SetFlag, 0, Exit::True, 6},
        {7, op::ClearFlag, 2, Exit::True, 5},
        {7, op::ClearFlag, 0, Exit::True, 7},
        {4, op::IncrementLess, 5, Exit::False, 5},
        {3, op::IncrementLess, 5, Exit::True, 4},
        {32767, op::IncrementLess, 0, Exit::True, -32768},
        {6, op::DecrementGreater, 5, Exit::False, 5},
        {7, op::DecrementGreater, 5, Exit::True, 6},
        {-32768, op::DecrementGreater, 0, Exit::True, 32767},
        {12, op::And, 10, Exit::True, 8},
        {5, op::GreaterEqual, 5, Exit::True, 5},
        {6, op::LessEqual, 5, Exit::False, 6},
        {6, op::NotEqual, 5, Exit::True, 6},
        {12, op::Or, 3, Exit::True, 15},
        {12, op::Xor, 10, Exit::True, 6},
        {0, op::Absolute, -9, Exit::True, 9},
        {0, op::Absolute, -32768, Exit::True, -32768},
    };
    for (const Case& c : cases) {
        // The operands are printed because the rows share one line of code; int() keeps the
        // uint8_t operator from being printed as a character.
        EXPECT_EQ(run(c.l, c.operation, c.r), c.exit) << c.l << " op " << int(c.operation) << " " << c.r;
        EXPECT_EQ(thread.temps[0], c.result) << c.l << " op " << int(c.operation) << " " << c.r;
    }
}

TEST_F(ExpressionTest, Failures) {
    EXPECT_EQ(failure(1, op::Divide, 0), "Expression: division by zero");
    EXPECT_EQ(failure(1, op::Modulo, 0), "Expression: modulo by zero");
    // Flag numbers 0 to 16 are accepted, as the table above shows; 17 is the first one refused.
    EXPECT_EQ(failure(1, op::FlagTest, 17), "Expression: flag 17 out of range");
    EXPECT_EQ(failure(1, op::SetFlag, -1), "Expression: flag -1 out of range");
    EXPECT_EQ(failure(1, op::ClearFlag, 100), "Expression: flag 100 out of range");
    EXPECT_EQ(failure(1, 22, 0), "Bad operator. (Expression: operator 22)");
    // The right operand is read first: its error wins, also for a bad operator.
    thread.temps[0] = 0;
    // Both operands are out of range, so the number in the message tells which was read: 8 is the
    // right one.
    EXPECT_EQ(errorOf([&] { runRaw(test::expressionOperand(Operand::temp(9), 5, Operand::temp(8))); }),
              "Temporary reference out of range. (temp 8)");
    EXPECT_EQ(errorOf([&] { runRaw(test::expressionOperand(Operand::temp(0), 99, Operand{60, 0})); }),
              "Illegal owner field in data reference. (data owner 0x3C)");
    // Flag operators read L before they check the flag number.
    const std::pair<uint8_t, int16_t> leftFirst[] = {{op::FlagTest, 17}, {op::SetFlag, -1}, {op::ClearFlag, 17}};
    for (const auto& entry : leftFirst) {
        const uint8_t operation = entry.first;
        // runRaw does not fill the temps, so the bad flag number is put in temp 1 by hand. Only
        // the left operand may appear in the error.
        thread.temps[1] = entry.second;
        EXPECT_EQ(errorOf([&] { runRaw(test::expressionOperand(Operand::temp(8), operation, Operand::temp(1))); }),
                  "Temporary reference out of range. (temp 8)")
            << int(operation);
    }
    // Flag operators with R = 0 still write L back: a read-only left operand fails.
    EXPECT_EQ(errorOf([&] { runRaw(test::expressionOperand(Operand::literal(3), op::SetFlag, Operand::literal(0))); }),
              "data owner 0x7 is read-only");
}

TEST_F(ExpressionTest, ThirtyTwoBitCopyMovesTwoCellsInOrder) {
    thread.temps[2] = 0x1234;
    thread.temps[3] = 0x5678;
    EXPECT_EQ(runRaw(test::expressionOperand(Operand::temp(5), op::Copy32, Operand::temp(2))), Exit::True);
    EXPECT_EQ(thread.temps[5], 0x1234);
    EXPECT_EQ(thread.temps[6], 0x5678);
    // The second write may fail after the first was made.
    thread.temps[7] = 0;
    // Temp 7 is the last one, so the first cell fits and the second would land in temp 8. The
    // first write is not rolled back, and the 0 stored beforehand proves that it took place.
    EXPECT_EQ(errorOf([&] { runRaw(test::expressionOperand(Operand::temp(7), op::Copy32, Operand::temp(2))); }),
              "Temporary reference out of range. (temp 8)");
    EXPECT_EQ(thread.temps[7], 0x1234);
}

}  // namespace
}  // namespace qvt::vm::testing
