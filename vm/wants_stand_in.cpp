/*
 * Both primitives end in Exit::True, and the one check made here is that an operand not flagged as
 * a neighbor id names a person.
 */
#include "vm/wants_stand_in.h"

#include "vm/vm.h"

namespace qvt::vm {

Exit satisfyWant(Context& context) {
    // Evaluated even when the flag skips the check.
    const auto person = static_cast<int16_t>(context.evaluate(context.operandByte(0), context.operandU16(1)));
    if (!(context.operandByte(13) & 0x1)) {
        const Object* object = context.vm.objectById(person);
        if (!object || !object->isPerson()) throw VMError(28, "Want Satisfy");
    }
    return Exit::True;
}

Exit forceRecalcOfWants(Context& /*context*/) { return Exit::True; }

void buildWantSystem(VM& /*vm*/, const std::filesystem::path& /*lotPackage*/) {}

}  // namespace qvt::vm
