// What the modes give the VM: the placement rules, installed into a vm::Services record
// (the process-wide one at start-up).
#pragma once

#include "vm/services.h"

namespace qvt::placement {

// Fills the record's entries that the modes serve: testPlacement, applyPlacement,
// checkSlot, putInSlot and groupParts.
void installVmServices(vm::Services& services);

}  // namespace qvt::placement
