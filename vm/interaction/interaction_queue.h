// The interaction queue of a person: what the player, the tutorial, behaviour trees or
// autonomy asked it to do, by priority, with at most one entry running and nested entries
// inside it. Its operations are members of VM and Object (vm.h, object.h); trees see the
// queue only through the person-data words of vm/records/interaction_entry.h, which
// every change refreshes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvt::vm {

class VM;
struct Thread;

// A person's interaction thread ended (VM::onInteractionThreadDone).
void interactionThreadDone(VM& vm, Thread& thread);

// Registers 13, 17, 49 and 50, then Turn Body Towards (22).
void installInteractionPrimitives(VM& vm);

}  // namespace qvt::vm
