// What the modes give the VM: placement and the build catalog's services, installed into a
// vm::Services record (the process-wide one at start-up).
#pragma once

#include "vm/services.h"

namespace qvt::placement {

// Fills the record's entries that the modes serve: the placement rules (testPlacement,
// applyPlacement, checkSlot, putInSlot, groupParts, an object's wall adjacency), creating
// off the lot, lifting out of play, the lot values and their daily loss, and the build
// catalog's wall price, floor routing costs and walk-over fences.
void installVmServices(vm::Services& services);

}  // namespace qvt::placement
