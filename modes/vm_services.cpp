#include "modes/vm_services.h"

#include "modes/catalog_routing.h"
#include "modes/lot_value.h"
#include "modes/off_lot.h"

namespace qvt::placement {

void installVmServices(vm::Services& services) {
    services.createOffLot = createOffLot;
    services.liftObject = liftObject;
    services.lotObjectValues = lotObjectValues;
    services.depreciate = depreciate;
    services.readFloorRoutingCosts = [](const ResourceIndex& index) { return readFloorRoutingCosts(index); };
    services.readWalkOverFences = [](const ResourceIndex& index) { return readWalkOverFences(index); };
}

}  // namespace qvt::placement
