// Objects that leave play or wait outside it: creating a definition's group parked off the
// lot, and lifting a group with its contents out of play.
#pragma once

#include <cstdint>

namespace qvt::vm {
class VM;
}

namespace qvt::placement {

// Makes the definition's object and every part of it, parks them off the lot, runs each
// part's OBJf function 0 and sets its value (word 41) to its price (OBJD word 16, 32767
// when that reads negative); the lead's id. The VM's errors of a missing definition pass.
int16_t createOffLot(vm::VM& vm, uint32_t group, uint16_t instance);

// Takes the object's group out of play, each part after the objects it holds: OBJf
// functions 49 and 3 run, the part's main thread ends and the persons' links to it go.
// The objects stay in the VM. Then the portals are rebuilt and the lot values recounted.
void liftObject(vm::VM& vm, int16_t id);

}  // namespace qvt::placement
