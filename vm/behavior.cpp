/*
 * Parses a BHAV resource into a Behavior and prints one as text. parseBehavior reads the header,
 * then records whose layout depends on the format, and checks the branches last, so a returned
 * tree has no jump past its end. The listing names each opcode through primitiveName, or as a call
 * to a tree when it is 256 or more.
 */
#include "vm/behavior.h"

#include <algorithm>
#include <cstdio>

#include "res/byte_reader.h"

namespace qvt {
namespace {

// Older formats store a branch in one byte, where 253 to 255 are exits, so the highest instruction
// a branch can reach is 252.
BranchTarget target8(uint8_t raw) {
    switch (raw) {
        case 253: return BranchTarget::make(BranchTarget::Error);
        case 254: return BranchTarget::make(BranchTarget::ReturnTrue);
        case 255: return BranchTarget::make(BranchTarget::ReturnFalse);
        default: return BranchTarget::go(raw);
    }
}

// The exits lie one lower from the top than in the 8-bit form: 0xFFFE is false here, not 0xFFFF.
// 0xFFFF is taken as an instruction number, which no 16-bit count can exceed, so checkTarget
// rejects it.
BranchTarget target16(uint16_t raw) {
    switch (raw) {
        case 0xFFFC: return BranchTarget::make(BranchTarget::Error);
        case 0xFFFD: return BranchTarget::make(BranchTarget::ReturnTrue);
        case 0xFFFE: return BranchTarget::make(BranchTarget::ReturnFalse);
        default: return BranchTarget::go(raw);
    }
}

void checkTarget(BranchTarget target, size_t count) {
    // Exits carry no instruction number to check. With 5 instructions, 4 is the last valid target
    // and 5 already fails.
    if (target.kind() == BranchTarget::Goto && target.node() >= count) {
        throw FormatError("BHAV: branch to instruction " + std::to_string(target.node()) + " of " +
                          std::to_string(count));
    }
}

}  // namespace

Behavior parseBehavior(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    Behavior tree;
    tree.name = reader.readFixedString(64);
    const uint16_t format = reader.readU16();
    // The format decides the record layout below, so an unknown one must stop the parse before any
    // record is read.
    if (format < 0x8000 || format > 0x8009) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", format);
        throw FormatError(std::string("BHAV: unknown signature ") + hex);
    }
    tree.format = format;
    const uint16_t count = reader.readU16();
    tree.treeType = reader.readU8();
    tree.argumentCount = reader.readU8();
    tree.localsCount = reader.readU8();
    tree.headerFlag = reader.readU8();
    tree.treeVersion = reader.readU32();

    // The count alone never sizes the allocation: it is bounded by the bytes present, and
    // a short resource fails at the exact offset of the first missing record.
    const uint64_t recordSize = format <= 0x8002 ? 12 : format <= 0x8004 ? 20 : format <= 0x8006 ? 21 : 23;
    const size_t operandSize = format <= 0x8002 ? 8 : 16;
    // With 240 bytes left and 12-byte records, a count of 65535 reserves room for only 20.
    tree.instructions.reserve(static_cast<size_t>(std::min<uint64_t>(count, reader.remaining() / recordSize)));
    for (uint16_t i = 0; i < count; ++i) {
        Behavior::Instruction& in = tree.instructions.emplace_back();
        in.opcode = reader.readU16();
        if (format <= 0x8006) {
            in.trueTarget = target8(reader.readU8());
            in.falseTarget = target8(reader.readU8());
        } else {
            in.trueTarget = target16(reader.readU16());
            in.falseTarget = target16(reader.readU16());
        }
        if (format >= 0x8005) in.nodeVersion = reader.readU8();
        // The copy goes around the reader's own read functions, so the length check before it and
        // the offset advance after it must be done by hand. An 8-byte operand fills only the first
        // half of the array.
        reader.require(operandSize);
        std::memcpy(in.operand.data(), reader.data + reader.offset, operandSize);
        reader.offset += operandSize;
    }
    expectEndOrPadding(reader, "BHAV");
    // Branches may point forward, so they are checked against the whole count, after the last
    // record has been read.
    for (const Behavior::Instruction& in : tree.instructions) {
        checkTarget(in.trueTarget, count);
        checkTarget(in.falseTarget, count);
    }
    return tree;
}

std::string branchTargetText(BranchTarget target) {
    switch (target.kind()) {
        case BranchTarget::Goto: return std::to_string(target.node());
        case BranchTarget::ReturnTrue: return "true";
        case BranchTarget::ReturnFalse: return "false";
        case BranchTarget::Error: return "error";
        default: return "?";
    }
}

std::string Behavior::listing() const {
    std::string out;
    char line[160];
    for (size_t i = 0; i < instructions.size(); ++i) {
        const Instruction& in = instructions[i];
        std::string name;
        if (in.opcode < 256) {
            name = vm::primitiveName(in.opcode);
        } else {
            // 256 to 4095 is global, 4096 to 8191 private, and anything above semiglobal: 0x1FF0
            // (8176) prints as private.
            const char* kind = in.opcode <= 4095 ? "global" : in.opcode <= 8191 ? "private" : "semiglobal";
            char call[48];
            std::snprintf(call, sizeof call, "call %s 0x%04X", kind, in.opcode);
            name = call;
        }
        char operand[33];
        // Each step writes two digits and a terminator, which the next step overwrites; 32 digits
        // and the last terminator fill the 33 characters exactly.
        for (size_t b = 0; b < 16; ++b) std::snprintf(operand + 2 * b, 3, "%02X", in.operand[b]);
        std::snprintf(line, sizeof line, "%3zu: %-34s [%s] T->%s F->%s\n", i, name.c_str(), operand,
                      branchTargetText(in.trueTarget).c_str(), branchTargetText(in.falseTarget).c_str());
        out += line;
    }
    return out;
}

namespace vm {

std::string primitiveName(uint16_t opcode) {
    // The position in the table is the opcode, so an entry must not be removed or inserted, even
    // an unused one.
    static const char* const low[52] = {
        "Sleep",
        "Generic Tavis Call",
        "Expression",
        "Find Best Interaction",
        "~(old)Grab",
        "~(old)Drop",
        "~(old)Change Suit",
        "Refresh",
        "Random Number",
        "~(old)Burn",
        "Tutorial",
        "Get Distance To",
        "Get Direction To",
        "Push Interaction",
        "Find Best Object for Function",
        "Break Point",
        "Find Location For",
        "Idle for Input",
        "Remove Object Instance",
        "Make New Character",
        "Run Functional Tree",
        "~Show String ( UNUSED )",
        "Turn Body Towards",
        "Play / Stop Sound Event",
        "~UNUSED (was old relationship)",
        "Alter Budget",
        "Relationship",
        "Go To Relative Position",
        "Run Tree by Name",
        "Set Motive Change",
        "Gosub Found Action",
        "Set to Next",
        "Test Object Type",
        "Find 5 Worst Motives",
        "UI Effect",
        "Camera Control",
        "Dialog",
        "Test Tavi Interacting With",
        "~unused",
        "~unused",
        "~unused",
        "~(old)Set Balloon/Headline",
        "Create New Object Instance",
        "~(old)Drop Onto",
        "~(old)Animate Tavi [old]",
        "Go To Routing Slot",
        "Snap",
        "~(old)Reach",
        "Stop ALL Sounds",
        "Notify the Stack Object out of Idle",
        "Add/Change the Action String",
        "Manage Inventory",
    };
    // Starts at opcode 105, so 106 finds "Animate Tavi" at index 1.
    static const char* const high[20] = {
        "Animate Object", "Animate Tavi", "Animate Overlay", "Animate Stop",   "Change Material",
        "Look At",        "Change Light", "Effect Stop/Start", "Snap Into",    "Assign Locomotion Animations",
        "Debug",          "Reach/Put",    "Age",            "Array Operation", "Message",
        "RayTrace",       "Change Outfit", "On Timer",      "Cinematic",       "Want Satisfy",
    };
    if (opcode < 52) return low[opcode];
    if (opcode >= 105 && opcode <= 124) return high[opcode - 105];
    char buffer[16];
    // Opcodes outside both tables get a made-up name: 60 becomes "prim_0x3C".
    std::snprintf(buffer, sizeof buffer, "prim_0x%02X", opcode);
    return buffer;
}

}  // namespace vm
}  // namespace qvt
