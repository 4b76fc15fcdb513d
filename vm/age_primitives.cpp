// Age (opcode 117) sets the life stage of the thread's person.
#include "vm/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr int kMotiveFive = 5;

// Returns True on every path; someone who is not a person, or an unlisted operand, is left
// unchanged.
Exit age(Context& context) {
    Object& me = context.threadObject();
    if (!me.isPerson()) return Exit::True;
    int16_t stage;
    switch (context.operandByte(0)) {
        case 0: stage = 19; break;
        case 1: stage = 3; break;
        case 2: stage = 2; break;
        case 3: stage = 16; break;
        case 4: stage = 51; break;
        case 13: stage = 0; break;
        case 14: stage = 19; break;
        default: return Exit::True;
    }
    PersonRecord& person = *me.person;
    // Operands 0 and 14 both set stage 19, so this motive is what tells them apart: 1 for 14, and
    // 0 for the other listed operands.
    person.motives[kMotiveFive] = context.operandByte(0) == 14 ? 1 : 0;
    person.data[person::OutfitSourceLow] = person.data[person::OutfitSourceHigh] = 0;
    person.data[person::LifeStage] = stage;
    return Exit::True;
}

}  // namespace

void installAgePrimitives(VM& vm) {
    vm.registerPrimitive(117, age);
    vm.registerPrimitive(120, unimplementedPrimitive);
}

}  // namespace qvt::vm
