#include "vm/primitives.h"

#include <initializer_list>

#include "vm/vm.h"

namespace qvt::vm {

// Throwing, rather than returning an Exit, keeps a tree from taking either branch after an opcode
// that did nothing.
Exit unimplementedPrimitive(Context& context) {
    throw VMError(5, "opcode " + hexString(context.instruction.opcode));
}

void installPrimitives(VM& vm) {
    for (uint16_t opcode : {4, 5, 6, 9, 21, 24, 38, 39, 40, 41, 43, 44, 47, 125, 126}) {
        vm.registerPrimitive(opcode, unimplementedPrimitive);
    }
    // Covers 53 opcodes, with 104 included.
    for (uint16_t opcode = 52; opcode <= 104; ++opcode) vm.registerPrimitive(opcode, unimplementedPrimitive);

    vm.registerPrimitive(10, tutorial);
    vm.registerPrimitive(0, sleep);
    vm.registerPrimitive(1, genericTaviCall);
    vm.registerPrimitive(2, expression);
    vm.registerPrimitive(8, randomNumber);
    vm.registerPrimitive(15, breakPoint);
    vm.registerPrimitive(18, removeObjectInstance);
    vm.registerPrimitive(26, relationship);
    vm.registerPrimitive(28, runTreeByName);
    vm.registerPrimitive(31, setToNext);
    vm.registerPrimitive(32, testObjectType);
    vm.registerPrimitive(42, createNewObjectInstance);
    vm.registerPrimitive(51, manageInventory);
    vm.registerPrimitive(109, changeMaterial);
    vm.registerPrimitive(118, arrayOperation);

    installRoutingPrimitives(vm);
    installBudgetPrimitives(vm);
    installAnimationPrimitives(vm);
    installDistancePrimitives(vm);
    installTimerPrimitives(vm);
    installLookAtPrimitive(vm);
    installPlacementPrimitives(vm);
    installInteractionPrimitives(vm);
    installSoundPrimitives(vm);
    installDialogPrimitive(vm);
    installAppearancePrimitives(vm);
    installMotivePrimitives(vm);
    installAutonomyPrimitives(vm);
    installMessagePrimitive(vm);
    installViewPrimitives(vm);
    // Has to follow installViewPrimitives: both are listed for opcode 34, and the later
    // registration wins.
    installTutorialPrimitive(vm);
    installAgePrimitives(vm);
    installCharacterPrimitive(vm);
}

}  // namespace qvt::vm
