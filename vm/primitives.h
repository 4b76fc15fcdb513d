// The primitive registry: installPrimitives fills a new VM's table in its fixed order, the
// unit registrars each register the opcodes of one unit, and unimplementedPrimitive stands
// in every slot that has no handler of its own.
#pragma once

#include "vm/context.h"

namespace qvt::vm {

class VM;

// Called once by the VM's constructor.
void installPrimitives(VM& vm);

// Throws VMError(5, "opcode 0x..").
Exit unimplementedPrimitive(Context& context);

// Handlers that installPrimitives registers itself, in its order.
Exit tutorial(Context& context);
Exit sleep(Context& context);
Exit genericTaviCall(Context& context);
Exit expression(Context& context);
Exit randomNumber(Context& context);
Exit breakPoint(Context& context);
Exit removeObjectInstance(Context& context);
Exit relationship(Context& context);
Exit runTreeByName(Context& context);
Exit setToNext(Context& context);
Exit testObjectType(Context& context);
Exit createNewObjectInstance(Context& context);
Exit manageInventory(Context& context);
Exit changeMaterial(Context& context);
Exit arrayOperation(Context& context);

// The unit registrars, in the order installPrimitives calls them.
void installRoutingPrimitives(VM& vm);      // 16, 27, 45, 113
void installBudgetPrimitives(VM& vm);       // 25
void installAnimationPrimitives(VM& vm);    // 105, 106, 107, 108, 112, 114
void installDistancePrimitives(VM& vm);     // 11, 12
void installTimerPrimitives(VM& vm);        // 122
void installLookAtPrimitive(VM& vm);        // 110
void installPlacementPrimitives(VM& vm);    // 46, 14, 20, 116
void installInteractionPrimitives(VM& vm);  // 13, 17, 49, 50, then installTurnBodyTowards
void installTurnBodyTowards(VM& vm);        // 22
void installSoundPrimitives(VM& vm);        // 23, 48
void installDialogPrimitive(VM& vm);        // 36
void installAppearancePrimitives(VM& vm);   // 111, 121, 124
void installMotivePrimitives(VM& vm);       // 29, 33
void installAutonomyPrimitives(VM& vm);     // 3, 30
void installMessagePrimitive(VM& vm);       // 119
void installViewPrimitives(VM& vm);         // 7, 115, 34, 35, 123, 37
void installTutorialPrimitive(VM& vm);      // 34
void installAgePrimitives(VM& vm);          // 117, 120
void installCharacterPrimitive(VM& vm);     // 19

}  // namespace qvt::vm
