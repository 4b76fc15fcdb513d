/*
 * Wires a new VM together: the constructor sets up the core, fills the hook table with functions
 * of the higher subsystems, and then registers a handler for each supported opcode. The core can
 * thus call those subsystems through the hooks without naming them. Registration order matters,
 * since for an opcode registered twice the last handler stays.
 */
#include "vm/assembly/assembly.h"

#include "vm/animation/animation.h"
#include "vm/animation/animation_primitives.h"
#include "vm/animation/dialog.h"
#include "vm/animation/tutorial.h"
#include "vm/interaction/autonomy.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/interaction_services.h"
#include "vm/interaction/want_system.h"
#include "vm/primitives/environment.h"
#include "vm/primitives/motives.h"
#include "vm/primitives/primitives.h"
#include "vm/primitives/timers.h"
#include "vm/routing/placement_services.h"
#include "vm/routing/routing.h"
#include "vm/routing/routing_primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

VM::VM(CodeLibrary& codeLibrary) : library(codeLibrary), services(defaultServices()) {
    // The core comes first, then the hooks, then the primitives; both installers receive this VM
    // while its constructor is still running, so they may rely only on what the earlier steps have
    // set up.
    setUpCore();
    installHooks(*this);
    installPrimitives(*this);
}

void installHooks(VM& vm) {
    Hooks& h = vm.hooks;
    h.expireTimedDialogs = expireDialogs;
    h.updateMotivesAndEnvironment = motiveStep;
    h.wantsUpdate = wantsTick;
    h.routingUpdate = runObjectTimers;
    h.applySpeedAdjust = adjustAnimationSpeeds;
    h.updateAnimations = advanceAnimations;
    h.refreshRoomChanges = refreshChangedRooms;
    h.onInteractionThreadDone = interactionThreadDone;
    // The next two are lambdas because the work is done by member functions, while the hook passes
    // the VM as its first argument.
    h.interactionReturn = [](VM& v, Thread& thread) { v.onNestedInteractionDone(thread); };
    h.interactionContinue = [](VM& v, Thread& thread, bool result) { v.noteAutonomyResult(thread, result); };
    h.dropInteractionsWith = dropInteractionsWithObject;
    h.placeObjectAt = placeObject;
    h.destinationSpot = destinationSpotNear;
    h.reachableRooms = reachableRoomsFrom;
    h.genericCallExtra = genericTaviCallExtra;
    h.forceRecalcOfWants = forceRecalcOfWants;
    h.buildWantSystem = buildWantSystem;
}

void installPrimitives(VM& vm) {
    // Placeholders go in before any real handler; registered later, they would replace it.
    for (uint16_t opcode : {4, 5, 6, 9, 21, 24, 38, 39, 40, 41, 43, 44, 47, 125, 126}) {
        vm.registerPrimitive(opcode, unimplementedPrimitive);
    }
    // Opcodes 52 to 104 are the gap between the two name tables of primitiveName, which end at 51
    // and resume at 105.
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

    // Units register their own opcodes, so a clash shows only in their code. Check for shared
    // opcodes before moving a line: installTutorialPrimitive, for one, puts uiEffect on opcode 34
    // over any handler set by the units above it.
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
    installWantSatisfyPrimitive(vm);
    installMotivePrimitives(vm);
    installAutonomyPrimitives(vm);
    installMessagePrimitive(vm);
    installViewPrimitives(vm);
    installTutorialPrimitive(vm);
    installAgePrimitives(vm);
    installCharacterPrimitive(vm);
}

}  // namespace qvt::vm
