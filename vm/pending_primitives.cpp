// Stand-ins for the small, sound and view primitives until their own files provide them.
#include "vm/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

Exit sleep(Context& context) { return unimplementedPrimitive(context); }
Exit randomNumber(Context& context) { return unimplementedPrimitive(context); }
Exit tutorial(Context& context) { return unimplementedPrimitive(context); }
Exit breakPoint(Context& context) { return unimplementedPrimitive(context); }
Exit testObjectType(Context& context) { return unimplementedPrimitive(context); }

void installSoundPrimitives(VM& vm) {
    for (uint16_t opcode : {23, 48}) vm.registerPrimitive(opcode, unimplementedPrimitive);
}

void installViewPrimitives(VM& vm) {
    for (uint16_t opcode : {7, 115, 34, 35, 123, 37}) vm.registerPrimitive(opcode, unimplementedPrimitive);
}

}  // namespace qvt::vm
