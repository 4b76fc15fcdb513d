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

Exit genericTaviCall(Context& context) { return unimplementedPrimitive(context); }
Exit relationship(Context& context) { return unimplementedPrimitive(context); }
Exit runTreeByName(Context& context) { return unimplementedPrimitive(context); }
Exit setToNext(Context& context) { return unimplementedPrimitive(context); }
Exit createNewObjectInstance(Context& context) { return unimplementedPrimitive(context); }
Exit changeMaterial(Context& context) { return unimplementedPrimitive(context); }
// No behaviour is settled for these two; they fail as the unimplemented opcodes do.
Exit manageInventory(Context& context) { return unimplementedPrimitive(context); }
Exit arrayOperation(Context& context) { return unimplementedPrimitive(context); }

void installRoutingPrimitives(VM& vm) { placeholders(vm, {16, 27, 45, 113}); }
void installBudgetPrimitives(VM& vm) { placeholders(vm, {25}); }
void installAnimationPrimitives(VM& vm) { placeholders(vm, {105, 106, 107, 108, 112, 114}); }
void installDistancePrimitives(VM& vm) { placeholders(vm, {11, 12}); }
void installLookAtPrimitive(VM& vm) { placeholders(vm, {110}); }
void installPlacementPrimitives(VM& vm) { placeholders(vm, {46, 14, 20, 116}); }
void installInteractionPrimitives(VM& vm) {
    placeholders(vm, {13, 17, 49, 50});
    installTurnBodyTowards(vm);
}
void installDialogPrimitive(VM& vm) { placeholders(vm, {36}); }
void installAppearancePrimitives(VM& vm) { placeholders(vm, {111, 121, 124}); }
void installAutonomyPrimitives(VM& vm) { placeholders(vm, {3, 30}); }
void installTutorialPrimitive(VM& vm) { placeholders(vm, {34}); }
void installAgePrimitives(VM& vm) { placeholders(vm, {117, 120}); }
void installCharacterPrimitive(VM& vm) { placeholders(vm, {19}); }

}  // namespace qvt::vm
