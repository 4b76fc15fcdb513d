// The build catalog's routing data that the walk-map build reads: read once per process,
// on the first lot load that has a resource index, through the VM's services.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qvt {
class ResourceIndex;
}

namespace qvt::vm {

struct Services;

struct CatalogRouting {
    std::map<std::string, float> floorRoutingCosts;  // lower-case floor pattern name -> cost
    std::set<uint32_t> walkOverGuids;                // fences that may be walked over
    bool loaded = false;
};

// The process-wide record; filled on the main thread, like the services.
CatalogRouting& catalogRouting();
// Reads the data through the services unless it was read before or there is no index.
void loadCatalogRouting(const Services& services, const ResourceIndex* index);

}  // namespace qvt::vm
