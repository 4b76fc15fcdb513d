#include "vm/catalog_routing.h"

#include "res/warn_once.h"
#include "vm/services.h"

namespace qvt::vm {

CatalogRouting& catalogRouting() {
    static CatalogRouting routing;
    return routing;
}

void loadCatalogRouting(const Services& services, const ResourceIndex* index) {
    CatalogRouting& routing = catalogRouting();
    if (routing.loaded || !index) return;
    routing.loaded = true;
    // A catalog that cannot be read leaves the lot without its routing data, not unloaded.
    try {
        if (services.readFloorRoutingCosts) routing.floorRoutingCosts = services.readFloorRoutingCosts(*index);
        if (services.readWalkOverFences) routing.walkOverGuids = services.readWalkOverFences(*index);
    } catch (const std::exception& e) {
        reportOnce("build catalog", "routing", e.what());
    }
}

}  // namespace qvt::vm
