// BhavAssembler: behaviour trees (BHAV) for tests, seeds and benchmarks, written in the
// format the parser reads (0x8009 by default, or any older record size), with named branch
// targets and helpers for Expression operands and tree calls. What a format cannot hold (a
// node index past an 8-bit target, operand bytes beyond an 8-byte operand, a label that is
// never placed) throws std::invalid_argument.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vm/behavior.h"

namespace qvt::test {

// Where a branch goes: the following instruction, a return, the error branch, a labelled
// instruction, a node by number, or a raw target value written as it stands.
class Target {
public:
    static Target next() { return Target(Kind::Next); }
    static Target returnTrue() { return Target(Kind::True); }
    static Target returnFalse() { return Target(Kind::False); }
    static Target error() { return Target(Kind::Error); }
    static Target label(std::string name) {
        Target t(Kind::Label);
        t.label_ = std::move(name);
        return t;
    }
    static Target node(uint16_t index) {
        Target t(Kind::Node);
        t.value_ = index;
        return t;
    }
    static Target raw(uint16_t value) {
        Target t(Kind::Raw);
        t.value_ = value;
        return t;
    }

private:
    friend class BhavAssembler;
    enum class Kind { Next, True, False, Error, Label, Node, Raw };
    explicit Target(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string label_;
    uint16_t value_ = 0;
};

// A (scope, value) operand.
struct Operand {
    uint8_t scope = 7;
    uint16_t value = 0;

    static Operand literal(int value) { return {7, static_cast<uint16_t>(value)}; }
    static Operand temp(int i) { return {8, static_cast<uint16_t>(i)}; }
    static Operand param(int i) { return {9, static_cast<uint16_t>(i)}; }
    static Operand local(int i) { return {25, static_cast<uint16_t>(i)}; }
    static Operand global(int i) { return {6, static_cast<uint16_t>(i)}; }
    static Operand attribute(int i) { return {0, static_cast<uint16_t>(i)}; }
    static Operand objectData(int i) { return {3, static_cast<uint16_t>(i)}; }
    static Operand stackObjectData(int i) { return {4, static_cast<uint16_t>(i)}; }
    static Operand stackObjectId() { return {10, 0}; }
};

// Expression operators.
namespace op {
inline constexpr uint8_t Greater = 0, Less = 1, Equal = 2, Add = 3, Subtract = 4, Assign = 5, Multiply = 6,
                         Divide = 7, FlagTest = 8, SetFlag = 9, ClearFlag = 10, IncrementLess = 11, Modulo = 12,
                         And = 13, GreaterEqual = 14, LessEqual = 15, NotEqual = 16, DecrementGreater = 17, Or = 18,
                         Xor = 19, Absolute = 20, Copy32 = 21;
}

using OperandBytes = std::array<uint8_t, 16>;

class BhavAssembler {
public:
    explicit BhavAssembler(std::string name = "tree", uint16_t format = 0x8009);

    BhavAssembler& arguments(uint8_t count);
    BhavAssembler& locals(uint8_t count);
    BhavAssembler& treeType(uint8_t value);
    BhavAssembler& headerFlag(uint8_t value);
    BhavAssembler& treeVersion(uint32_t value);
    // Writes this instruction count in place of the real one.
    BhavAssembler& count(uint16_t declared);
    // Bytes after the instructions.
    BhavAssembler& trailing(std::span<const uint8_t> bytes);

    // Names the instruction that the next call adds.
    BhavAssembler& label(std::string name);
    BhavAssembler& instruction(uint16_t opcode, const OperandBytes& operand = {}, Target onTrue = Target::next(),
                               Target onFalse = Target::next(), uint8_t nodeVersion = 0);

    // Expression (opcode 2): left := / ? right.
    BhavAssembler& expression(Operand left, uint8_t operation, Operand right, Target onTrue = Target::next(),
                              Target onFalse = Target::next());
    // A tree call passing literal words (at most 8; word 6 even, as its bit 0 would ask for
    // evaluated operands).
    BhavAssembler& call(uint16_t tree, std::initializer_list<int16_t> words = {}, Target onTrue = Target::next(),
                        Target onFalse = Target::next());
    // A tree call passing the caller's temps.
    BhavAssembler& callWithTemps(uint16_t tree, Target onTrue = Target::next(), Target onFalse = Target::next());
    // A tree call passing evaluated operands (at most 4).
    BhavAssembler& callWithOperands(uint16_t tree, std::initializer_list<Operand> args,
                                    Target onTrue = Target::next(), Target onFalse = Target::next());

    size_t size() const { return instructions_.size(); }
    std::vector<uint8_t> build() const;
    // What parseBehavior reads from build().
    Behavior behavior() const;

private:
    struct Pending {
        uint16_t opcode;
        OperandBytes operand;
        Target onTrue;
        Target onFalse;
        uint8_t nodeVersion;
    };
    uint16_t resolve(const Target& target, size_t index) const;

    std::string name_;
    uint16_t format_;
    uint8_t arguments_ = 0;
    uint8_t locals_ = 0;
    uint8_t treeType_ = 0;
    uint8_t headerFlag_ = 0;
    uint32_t treeVersion_ = 0;
    std::optional<uint16_t> declaredCount_;
    std::vector<uint8_t> trailing_;
    std::vector<Pending> instructions_;
    std::vector<std::pair<std::string, size_t>> labels_;
};

// Operand bytes of an Expression instruction.
OperandBytes expressionOperand(Operand left, uint8_t operation, Operand right);

}  // namespace qvt::test
