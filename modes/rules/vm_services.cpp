/*
 * Fills a vm::Services record with the placement, lot value and catalog functions, so that the VM
 * reaches them through its entries. Nothing runs at installation: each entry is called later with
 * the VM or resource index it needs. Entries not assigned here keep what they held.
 */
#include "modes/rules/vm_services.h"

#include "modes/rules/catalog_routing.h"
#include "modes/rules/catalog_script.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
#include "modes/rules/wall_adjacency.h"
#include "vm/vm.h"

namespace qvt::placement {

void installVmServices(vm::Services& services) {
    services.createOffLot = createOffLot;
    services.liftObject = liftObject;
    services.lotObjectValues = lotObjectValues;
    services.depreciate = depreciate;
    services.testPlacement = testPlacement;
    services.applyPlacement = applyPlacement;
    services.updateWallAdjacency = updateWallAdjacency;
    // A captureless lambda settles the overload and any conversions here, and keeps no reference
    // to the installer's state.
    services.checkSlot = [](vm::VM& vm, vm::Object& object, vm::Object& container, int slot) {
        return checkSlot(vm, object, container, slot);
    };
    services.putInSlot = [](vm::VM& vm, vm::Object& object, vm::Object& container, int slot) {
        return putInSlot(vm, object, container, slot);
    };
    services.groupParts = [](vm::VM& vm, int16_t id) { return groupParts(vm, id); };
    // The wall cost entry is served by the railing tool's price.
    services.buildCatalogWallCost = [](const ResourceIndex& index) { return readRailingToolPrice(index); };
    services.readFloorRoutingCosts = [](const ResourceIndex& index) { return readFloorRoutingCosts(index); };
    services.readWalkOverFences = [](const ResourceIndex& index) { return readWalkOverFences(index); };
}

}  // namespace qvt::placement
