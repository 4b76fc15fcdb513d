// The VM core's routing hooks: what routing keeps of an object when its routes end.
#include "vm/vm.h"

namespace qvt::vm {

void VM::dropRouteRequests(Object& object) {
    object.route.reset();
    object.routeActive = false;
    object.walker.suspendedRoutes.clear();
}

// The locomotion reset: the walker stops routing and forgets its step, but keeps its last
// halt so that its next start still follows it.
void VM::resetRoutingState(Object& person) {
    person.routeActive = false;
    if (person.route) person.route->loco = routing_internal::LocoStep{};
    if (person.person) person.person->data[39] = 0;
}

}  // namespace qvt::vm
