// The view primitives: Refresh, Debug and Test Tavi Interacting With (check_trees.cpp),
// and Camera Control and Cinematic, which record requests for the view side.
#include "vm/primitives/camera_queue.h"
#include "vm/primitives/check_trees.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

void installViewPrimitives(VM& vm) {
    vm.registerPrimitive(7, refresh);
    vm.registerPrimitive(115, debug);
    vm.registerPrimitive(34, cameraControl);
    vm.registerPrimitive(35, cameraControl);
    vm.registerPrimitive(123, cinematic);
    vm.registerPrimitive(37, testTaviInteractingWith);
}

}  // namespace qvt::vm
