// The sound primitives turn behaviour-tree requests into SoundEvents on the VM's queue
// and keep track of the looped sounds each object has running; objectSoundNames gives
// the audio side the sound names an object declares.
#pragma once

#include <array>
#include <string>

#include "vm/context.h"

namespace qvt::vm {

class VM;
class Object;

// Opcode 23, "Play / Stop Sound Event"; always takes the first branch.
Exit playStopSoundEvent(Context& context);
// Opcode 48, "Stop ALL Sounds"; always takes the first branch.
Exit stopAllSounds(Context& context);

// Strings 0 to 3 of the object's STR# 148 (language 1); "dest", "destination", "source"
// and positions past the table are empty, as are all four without the table.
std::array<std::string, 4> objectSoundNames(VM& vm, const Object& object);

}  // namespace qvt::vm
