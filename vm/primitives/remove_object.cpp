// Remove Object Instance (opcode 18): schedules the removal of the thread's object or its
// stack object, which the tick's sweep carries out.
#include "vm/primitives/primitives.h"
#include "vm/removal.h"
#include "vm/vm.h"

namespace qvt::vm {

Exit removeObjectInstance(Context& context) {
    const uint16_t target = context.operandU16(0);
    if (target > 2) throw VMError(9, "Remove Object Instance target " + std::to_string(target));
    const int16_t id = target == 0 ? context.thread.objectId : target == 1 ? context.frame.stackObject : 0;
    const Object* object = context.vm.objectById(id);
    if (!object || isProtectedFromRemoval(*object)) return Exit::False;
    context.vm.scheduleRemoval(id);
    if (id == context.thread.objectId && !(context.operandByte(2) & 0x01)) return Exit::Yield;
    return Exit::True;
}

}  // namespace qvt::vm
