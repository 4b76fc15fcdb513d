// The VM assembled from its subsystems: the VM's constructor (defined here) installs the
// hooks through which the core reaches the subsystems above it, then the primitives of
// every subsystem in their fixed order.
#pragma once

namespace qvt::vm {

class VM;

// Fills the VM's hooks with its subsystems' services.
void installHooks(VM& vm);
// Fills the VM's primitive table: the unimplemented opcodes, the primitives' own handlers,
// then each unit's registrar in its fixed order (a later registration replaces an earlier).
void installPrimitives(VM& vm);

}  // namespace qvt::vm
