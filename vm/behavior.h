// Behavior: one behaviour tree (BHAV) as the interpreter runs it, its parser for every
// format from 0x8000 to 0x8009, the text listing, and the table of primitive names.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvt {

// The low byte is the kind, bits 16 to 31 the node index of a go-to.
struct BranchTarget {
    enum Kind : uint8_t { Goto = 0, ReturnTrue = 1, ReturnFalse = 2, Error = 3 };

    uint32_t packed = Error;

    static constexpr BranchTarget make(Kind kind, uint16_t node = 0) {
        return BranchTarget{static_cast<uint32_t>(kind) | static_cast<uint32_t>(node) << 16};
    }
    static constexpr BranchTarget go(uint16_t node) { return make(Goto, node); }
    constexpr uint8_t kind() const { return static_cast<uint8_t>(packed & 0xFF); }
    constexpr uint16_t node() const { return static_cast<uint16_t>(packed >> 16); }
    friend constexpr bool operator==(BranchTarget, BranchTarget) = default;
};

struct Behavior {
    struct Instruction {
        uint16_t opcode = 0;
        BranchTarget trueTarget;
        BranchTarget falseTarget;
        uint8_t nodeVersion = 0;
        std::array<uint8_t, 16> operand{};
    };

    std::string name;
    uint16_t format = 0;
    uint8_t treeType = 0;
    uint8_t argumentCount = 0;
    uint8_t localsCount = 0;
    uint8_t headerFlag = 0;
    uint32_t treeVersion = 0;
    std::vector<Instruction> instructions;

    // One line per instruction; a debugging aid.
    std::string listing() const;
};

// The tree of a BHAV resource, or FormatError ("BHAV: ...", "read past end at offset N").
Behavior parseBehavior(std::span<const uint8_t> bytes);

// The node index for a go-to, "true", "false", "error", "?" for anything else.
std::string branchTargetText(BranchTarget target);

namespace vm {
// The name of a primitive opcode; "prim_0x%02X" for those without one.
std::string primitiveName(uint16_t opcode);
}  // namespace vm

}  // namespace qvt
