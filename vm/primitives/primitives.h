// The primitive registry: the VM's assembly fills a new VM's table in its fixed order
// (installPrimitives), the unit registrars each register the opcodes of one unit, and
// unimplementedPrimitive stands in every slot that has no handler of its own.
#pragma once

#include "vm/context.h"

namespace qvt::vm {

class VM;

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

// The registrars of the primitives' own units, in the order installPrimitives
// (vm/assembly/assembly.h) calls them among the other subsystems'.
void installBudgetPrimitives(VM& vm);       // 25
void installDistancePrimitives(VM& vm);     // 11, 12
void installTimerPrimitives(VM& vm);        // 122
void installLookAtPrimitive(VM& vm);        // 110
void installPlacementPrimitives(VM& vm);    // 46, 14, 20, 116
void installTurnBodyTowards(VM& vm);        // 22
void installSoundPrimitives(VM& vm);        // 23, 48
void installAppearancePrimitives(VM& vm);   // 111, 121, 124
void installMotivePrimitives(VM& vm);       // 29, 33
void installMessagePrimitive(VM& vm);       // 119
void installViewPrimitives(VM& vm);         // 7, 115, 34, 35, 123, 37
void installAgePrimitives(VM& vm);          // 117, 120
void installCharacterPrimitive(VM& vm);     // 19

}  // namespace qvt::vm
