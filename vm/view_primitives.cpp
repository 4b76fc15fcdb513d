// The view primitives: Camera Control and Cinematic record requests for the view side;
// Refresh, Debug and Test Tavi Interacting With stand in until their unit is built.
#include "vm/camera_queue.h"
#include "vm/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

void installViewPrimitives(VM& vm) {
    vm.registerPrimitive(7, unimplementedPrimitive);
    vm.registerPrimitive(115, unimplementedPrimitive);
    vm.registerPrimitive(34, cameraControl);
    vm.registerPrimitive(35, cameraControl);
    vm.registerPrimitive(123, cinematic);
    vm.registerPrimitive(37, unimplementedPrimitive);
}

}  // namespace qvt::vm
