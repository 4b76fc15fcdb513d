/*
 * Fills two entries of a vm::Services record, the floor routing costs and walk-over fences,
 * leaving its others untouched.
 */
#include "modes/vm_services.h"

#include "modes/catalog_routing.h"

namespace qvt::placement {

void installVmServices(vm::Services& services) {
    services.readFloorRoutingCosts = [](const ResourceIndex& index) { return readFloorRoutingCosts(index); };
    services.readWalkOverFences = [](const ResourceIndex& index) { return readWalkOverFences(index); };
}

}  // namespace qvt::placement
