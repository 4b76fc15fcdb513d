/*
 * Edits the thread object's stack of locomotion sets: operand word 0 clears it (0), pops the top
 * entry (1) or pushes a new one (2 and up), and each path that does not throw returns True.
 */
#include "vm/records/locomotion_stack.h"

#include "vm/animation/animation_primitives.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {

Exit assignLocomotionAnimations(Context& context) {
    Object& me = context.threadObject();
    std::vector<LocomotionEntry>& stack = me.locomotion;
    const uint16_t n = context.operandU16(0);
    if (n == 0) {
        stack.clear();
    } else if (n == 1) {
        if (stack.empty()) throw VMError("Invalid pop: locomotion stack is empty");
        stack.pop_back();
    } else {
        // Bit 2 of this byte takes precedence over bit 1. Without an owner and without bit 2 the
        // group stays 0, which the check below turns into an error.
        const uint8_t op2 = context.operandByte(2);
        const Object* owner = context.vm.objectById(context.frame.codeOwner);
        uint32_t group = 0;
        if (op2 & 0x04) {
            group = kGlobalGroup;
        } else if (owner) {
            group = (op2 & 0x02) ? owner->semiGlobalGroup : owner->group;
        }
        if (group == 0 || !context.vm.library.stringTable(group, kLocomotionSets)) {
            throw VMError("Assign Locomotion Animations: no locomotion set (STR# 0x84) in group " + hexString(group));
        }
        if (stack.size() >= kLocomotionStackLimit) {
            throw VMError("Locomotion stack is too deep: check for imbalanced push/pops");
        }
        // Words 0 and 1 are commands, so entries start at word 2: word 5 pushes entry 3.
        stack.push_back({static_cast<int32_t>(group), n - 2});
    }
    return Exit::True;
}

}  // namespace qvt::vm
