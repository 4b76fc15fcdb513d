// A rig for calling one primitive handler directly: a lot with a plain object type and a
// person type, a thread on the object that runs the instruction, and the call itself.
#pragma once

#include <initializer_list>

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {

inline constexpr uint16_t kPersonType = 0x82;

inline test::OperandBytes operandBytes(std::initializer_list<uint8_t> values) {
    test::OperandBytes operand{};
    std::copy(values.begin(), values.end(), operand.begin());
    return operand;
}

struct PrimitiveRig {
    explicit PrimitiveRig(TestLot fixture = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(),
                                                                                         Target::returnTrue()))) {
        fixture.objd(kLotGroup, kPersonType, test::ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        fixture.functions(kLotGroup, kPersonType, {0, kMainTree});
        lot = fixture.open();
    }

    VM& vm() { return *lot.vm; }
    Object& object() { return vm().createObject(kLotGroup, kObjectType); }
    Object& person() { return vm().createObject(kLotGroup, kPersonType); }

    // The thread that runs the instruction: on `me`, with the given stack object.
    Thread& on(const Object& me, int16_t stackObject = 0, std::initializer_list<int16_t> params = {}) {
        thread = vm().makeThread(me.id, kMainTree, std::vector<int16_t>(params), stackObject, 0);
        return thread;
    }

    Exit call(uint16_t opcode, const test::OperandBytes& operand, uint8_t version = 1) {
        instruction.opcode = opcode;
        instruction.operand = operand;
        instruction.nodeVersion = version;
        Context context{vm(), thread, thread.frames.back(), instruction};
        const PrimitiveHandler* handler = vm().primitives.find(opcode);
        if (!handler) throw std::logic_error("no handler");
        return (*handler)(context);
    }
    int16_t& temp(size_t i) { return thread.temps.at(i); }
    Frame& frame() { return thread.frames.back(); }

    LotVm lot;
    Thread thread;
    Behavior::Instruction instruction;
};

}  // namespace qvt::vm::testing
