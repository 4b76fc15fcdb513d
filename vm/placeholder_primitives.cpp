// Handlers and registrars of units that are not built yet: each registers its opcodes in
// their fixed order with a handler that fails like unimplementedPrimitive, so that a tree
// reaching one fails cleanly. A unit's own file replaces its entries here.
#include "vm/primitives.h"
#include "vm/vm.h"

#include <initializer_list>

namespace qvt::vm {
namespace {

void placeholders(VM& vm, std::initializer_list<uint16_t> opcodes) {
    for (uint16_t opcode : opcodes) vm.registerPrimitive(opcode, unimplementedPrimitive);
}

}  // namespace

// No behaviour is settled for these two; they fail as the unimplemented opcodes do.
Exit manageInventory(Context& context) { return unimplementedPrimitive(context); }
Exit arrayOperation(Context& context) { return unimplementedPrimitive(context); }

void installRoutingPrimitives(VM& vm) { placeholders(vm, {16, 27, 45, 113}); }

}  // namespace qvt::vm
