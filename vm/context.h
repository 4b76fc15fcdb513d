// Context: what a primitive handler is given for one instruction, and Exit, what it
// answers. Operand access (evaluate, writeOperand) reads and writes the (scope, value)
// operands of the behaviour language with their bounds checks.
#pragma once

#include <array>
#include <cstdint>

#include "res/byte_reader.h"
#include "vm/behavior.h"
#include "vm/thread.h"

namespace qvt::vm {

class VM;
class Object;

// 0 takes the first branch, 1 the second, 2 is a failure, 3 yields (the instruction runs
// again at the next run), 4 means a tree call was pushed and the thread goes on there.
enum class Exit : uint8_t { True = 0, False = 1, Error = 2, Yield = 3, Pushed = 4 };

struct Context {
    VM& vm;
    Thread& thread;
    Frame& frame;
    const Behavior::Instruction& instruction;

    // The cell of a writable scope (0 to 50), or null for the other scopes.
    int16_t* dataPointer(uint8_t scope, uint16_t value);
    // The operand's value as the unsigned 16-bit pattern of the signed word.
    uint16_t evaluate(uint8_t scope, uint16_t value) {
        // Literals, temps, params and locals in range are read here; everything else, and
        // every failure, in the general path.
        switch (scope) {
            case 7: return value;
            case 8:
                if (value < 8) return static_cast<uint16_t>(thread.temps[value]);
                break;
            case 9:
                if (value < frame.params.size()) return static_cast<uint16_t>(frame.params[value]);
                break;
            case 25:
                if (value < frame.locals.size()) return static_cast<uint16_t>(frame.locals[value]);
                break;
            default: break;
        }
        return evaluateOperand(scope, value);
    }
    // Stores the low 16 bits of word.
    void writeOperand(uint8_t scope, uint16_t value, int32_t word) {
        switch (scope) {
            case 8:
                if (value < 8) {
                    thread.temps[value] = static_cast<int16_t>(word);
                    return;
                }
                break;
            case 25:
                if (value < frame.locals.size()) {
                    frame.locals[value] = static_cast<int16_t>(word);
                    return;
                }
                break;
            default: break;
        }
        writeOperandSlow(scope, value, word);
    }
    uint16_t evaluateOperand(uint8_t scope, uint16_t value);
    void writeOperandSlow(uint8_t scope, uint16_t value, int32_t word);

    // Plain VMError "thread object N does not exist" / "stack object N does not exist".
    Object& threadObject();
    Object& stackObject();

    // Runs the tree on the candidate in a thread of its own to its end (at most 1000
    // budgets), with the arguments and the stack object (0: the thread's object); the
    // calling thread's temps are kept. True at once when the candidate or its tree is
    // missing; false when the tree returned false or never finished. A tree that failed
    // raises VMError "Run Functional Tree: check tree failed: " and its first line.
    bool runCheckTree(int16_t candidate, uint16_t tree, const std::array<int16_t, 4>& args, int16_t stackObject);

    // The frame's local; VMError(8, "Make New Character: local N") past the frame's locals.
    int16_t localByte(uint8_t local);
    // The neighbor the operand names: as a neighbor id, or as a person whose neighbor id the
    // VM knows; 0 for none.
    int16_t neighborOperand(uint8_t scope, uint16_t value, bool isNeighborId);

    uint8_t operandByte(size_t i) const { return instruction.operand[i]; }
    uint16_t operandU16(size_t i) const { return loadU16(instruction.operand.data() + i); }
    int16_t operandI16(size_t i) const { return static_cast<int16_t>(operandU16(i)); }
    uint32_t operandU32(size_t i) const { return loadU32(instruction.operand.data() + i); }
};

}  // namespace qvt::vm
