// What routing keeps for the whole lot in the VM: the planner of the walk map and the
// objects whose uses wait to be released. Routing itself is in vm/routing/.
#pragma once

#include <cstdint>
#include <memory>

#include "vm/records/object_id_set.h"

namespace qvt::vm {

class PathPlanner;

struct RoutingState {
    // The planner of the walk map, rebuilt when the map is replaced or changes.
    std::shared_ptr<PathPlanner> planner;
    // The object-portal switch: portal objects are resolved and their lock trees run.
    bool objectPortals = true;
    // Objects whose uses wait for releasePendingUses.
    ObjectIdSet pendingUses;
    // The tick + 1 of the last releasePendingUsesOnce.
    uint64_t pendingUsesReleased = 0;
};

}  // namespace qvt::vm
