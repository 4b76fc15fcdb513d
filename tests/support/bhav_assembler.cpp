/*
 * Turns chained calls into the bytes of a behaviour tree, little-endian throughout. Header setters
 * and instruction calls only store values; the expression and call helpers pack their arguments
 * into 16 operand bytes and end in instruction(), which checks them against the format. Branch
 * targets stay symbolic until build(), where resolve() converts them, so a branch may name a label
 * placed later. Faults in a branch therefore surface at build(), whereas operand faults throw at
 * the call that adds the instruction.
 */
#include "tests/support/bhav_assembler.h"

#include <algorithm>
#include <stdexcept>

namespace qvt::test {
namespace {

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, static_cast<uint16_t>(v));
    putU16(out, static_cast<uint16_t>(v >> 16));
}

// The three thresholds fix the record size: opcode, two targets, an optional version byte, then
// the operand. That makes 12 bytes at 0x8002, 20 at 0x8003, 21 at 0x8005 and 23 from 0x8007.
bool wideTargets(uint16_t format) { return format >= 0x8007; }
size_t operandSize(uint16_t format) { return format <= 0x8002 ? 8 : 16; }
bool hasNodeVersion(uint16_t format) { return format >= 0x8005; }

}  // namespace

// Byte 4 and bytes 8 to 15 stay zero, so an expression fits the 8-byte operand formats too. A
// literal of -1 is held as 0xFFFF and gives FF FF.
OperandBytes expressionOperand(Operand left, uint8_t operation, Operand right) {
    OperandBytes bytes{};
    bytes[0] = static_cast<uint8_t>(left.value);
    bytes[1] = static_cast<uint8_t>(left.value >> 8);
    bytes[2] = static_cast<uint8_t>(right.value);
    bytes[3] = static_cast<uint8_t>(right.value >> 8);
    bytes[5] = operation;
    bytes[6] = left.scope;
    bytes[7] = right.scope;
    return bytes;
}

BhavAssembler::BhavAssembler(std::string name, uint16_t format) : name_(std::move(name)), format_(format) {
    // build() copies the name into a fixed 64-byte field at the start; a longer one would run past
    // it. A name of exactly 64 bytes fills the field with no terminating zero.
    if (name_.size() > 64) throw std::invalid_argument("BHAV name longer than 64 bytes");
}

BhavAssembler& BhavAssembler::arguments(uint8_t count) {
    arguments_ = count;
    return *this;
}
BhavAssembler& BhavAssembler::locals(uint8_t count) {
    locals_ = count;
    return *this;
}
BhavAssembler& BhavAssembler::treeType(uint8_t value) {
    treeType_ = value;
    return *this;
}
BhavAssembler& BhavAssembler::headerFlag(uint8_t value) {
    headerFlag_ = value;
    return *this;
}
BhavAssembler& BhavAssembler::treeVersion(uint32_t value) {
    treeVersion_ = value;
    return *this;
}
BhavAssembler& BhavAssembler::count(uint16_t declared) {
    declaredCount_ = declared;
    return *this;
}
BhavAssembler& BhavAssembler::trailing(std::span<const uint8_t> bytes) {
    trailing_.assign(bytes.begin(), bytes.end());
    return *this;
}

BhavAssembler& BhavAssembler::label(std::string name) {
    for (const auto& [existing, index] : labels_) {
        if (existing == name) throw std::invalid_argument("BHAV label placed twice: " + name);
    }
    // The index is that of an instruction not yet added. A label placed last is accepted here and
    // throws in resolve() only if a branch uses it.
    labels_.emplace_back(std::move(name), instructions_.size());
    return *this;
}

BhavAssembler& BhavAssembler::instruction(uint16_t opcode, const OperandBytes& operand, Target onTrue, Target onFalse,
                                          uint8_t nodeVersion) {
    // Checked before anything is stored, so a throw leaves the instruction list unchanged.
    if (operandSize(format_) == 8 && std::any_of(operand.begin() + 8, operand.end(), [](uint8_t b) { return b != 0; })) {
        throw std::invalid_argument("operand bytes 8 to 15 do not fit this BHAV format");
    }
    if (!hasNodeVersion(format_) && nodeVersion != 0) {
        throw std::invalid_argument("this BHAV format has no node version");
    }
    instructions_.push_back({opcode, operand, std::move(onTrue), std::move(onFalse), nodeVersion});
    return *this;
}

BhavAssembler& BhavAssembler::expression(Operand left, uint8_t operation, Operand right, Target onTrue, Target onFalse) {
    return instruction(2, expressionOperand(left, operation, right), std::move(onTrue), std::move(onFalse));
}

// Words go low byte first: -2 becomes FE FF. With an 8-byte operand only the first four words have
// room, and instruction() rejects a nonzero byte beyond them.
BhavAssembler& BhavAssembler::call(uint16_t tree, std::initializer_list<int16_t> words, Target onTrue, Target onFalse) {
    if (words.size() > 8) throw std::invalid_argument("a tree call passes at most 8 words");
    OperandBytes bytes{};
    size_t i = 0;
    for (int16_t w : words) {
        bytes[2 * i] = static_cast<uint8_t>(w);
        bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8);
        ++i;
    }
    // Four leading words of -1 give the same bytes as callWithTemps(), so the two calls could not
    // be told apart.
    if (std::all_of(bytes.begin(), bytes.begin() + 8, [](uint8_t b) { return b == 0xFF; })) {
        throw std::invalid_argument("eight 0xFF bytes would pass the temps");
    }
    // Word 6 starts at byte 12, whose bit 0 is the flag that callWithOperands() sets.
    if (bytes[12] & 1) throw std::invalid_argument("an odd word 6 would evaluate operands instead");
    return instruction(tree, bytes, std::move(onTrue), std::move(onFalse));
}

BhavAssembler& BhavAssembler::callWithTemps(uint16_t tree, Target onTrue, Target onFalse) {
    OperandBytes bytes{};
    std::fill(bytes.begin(), bytes.begin() + 8, uint8_t{0xFF});
    return instruction(tree, bytes, std::move(onTrue), std::move(onFalse));
}

// Each operand takes three bytes, scope then value: a literal 258 is 07 02 01. Four of them fill
// bytes 0 to 11, leaving byte 12 free for the flag. That flag is nonzero, so formats with 8-byte
// operands always throw here.
BhavAssembler& BhavAssembler::callWithOperands(uint16_t tree, std::initializer_list<Operand> args, Target onTrue,
                                               Target onFalse) {
    if (args.size() > 4) throw std::invalid_argument("a tree call evaluates at most 4 operands");
    OperandBytes bytes{};
    size_t i = 0;
    for (const Operand& a : args) {
        bytes[3 * i] = a.scope;
        bytes[3 * i + 1] = static_cast<uint8_t>(a.value);
        bytes[3 * i + 2] = static_cast<uint8_t>(a.value >> 8);
        ++i;
    }
    bytes[12] |= 1;
    return instruction(tree, bytes, std::move(onTrue), std::move(onFalse));
}

uint16_t BhavAssembler::resolve(const Target& target, size_t index) const {
    const bool wide = wideTargets(format_);
    auto nodeValue = [&](size_t node) -> uint16_t {
        // Values from the limit upwards are the error, true and false codes. With 8-bit targets
        // node 252 is the last that can be reached, since 253 would read as the error branch.
        const size_t limit = wide ? 0xFFFC : 253;
        if (node >= limit) throw std::invalid_argument("node " + std::to_string(node) + " does not fit the target");
        return static_cast<uint16_t>(node);
    };
    switch (target.kind_) {
        case Target::Kind::Next:
            // Both targets default to next, so the last instruction must be given explicit ones.
            if (index + 1 >= instructions_.size()) throw std::invalid_argument("'next' past the last instruction");
            return nodeValue(index + 1);
        case Target::Kind::True: return wide ? 0xFFFD : 254;
        case Target::Kind::False: return wide ? 0xFFFE : 255;
        case Target::Kind::Error: return wide ? 0xFFFC : 253;
        // Only the range is checked, not the instruction count, so a test can point a branch at a
        // node that does not exist.
        case Target::Kind::Node: return nodeValue(target.value_);
        case Target::Kind::Raw:
            if (!wide && target.value_ > 255) throw std::invalid_argument("raw target does not fit 8 bits");
            return target.value_;
        case Target::Kind::Label:
            for (const auto& [name, at] : labels_) {
                if (name == target.label_) {
                    if (at >= instructions_.size()) throw std::invalid_argument("label after the last instruction: " + name);
                    return nodeValue(at);
                }
            }
            throw std::invalid_argument("BHAV label never placed: " + target.label_);
    }
    throw std::invalid_argument("bad target");
}

std::vector<uint8_t> BhavAssembler::build() const {
    std::vector<uint8_t> out(64, 0);
    std::copy(name_.begin(), name_.end(), out.begin());
    putU16(out, format_);
    // A declared count changes this field alone; the loop below still writes the real records.
    putU16(out, declaredCount_.value_or(static_cast<uint16_t>(instructions_.size())));
    out.push_back(treeType_);
    out.push_back(arguments_);
    out.push_back(locals_);
    out.push_back(headerFlag_);
    putU32(out, treeVersion_);
    // The header before this point is 76 bytes, so a tree of one 0x8009 instruction is 99 bytes
    // long without trailing data.
    for (size_t i = 0; i < instructions_.size(); ++i) {
        const Pending& in = instructions_[i];
        putU16(out, in.opcode);
        const uint16_t t = resolve(in.onTrue, i);
        const uint16_t f = resolve(in.onFalse, i);
        if (wideTargets(format_)) {
            putU16(out, t);
            putU16(out, f);
        } else {
            out.push_back(static_cast<uint8_t>(t));
            out.push_back(static_cast<uint8_t>(f));
        }
        if (hasNodeVersion(format_)) out.push_back(in.nodeVersion);
        out.insert(out.end(), in.operand.begin(), in.operand.begin() + static_cast<std::ptrdiff_t>(operandSize(format_)));
    }
    out.insert(out.end(), trailing_.begin(), trailing_.end());
    return out;
}

Behavior BhavAssembler::behavior() const { return parseBehavior(build()); }

}  // namespace qvt::test
