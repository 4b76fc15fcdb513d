// Removing objects: Remove Object Instance (opcode 18) only schedules a removal, which the
// tick carries out after its threads have run (VM::sweepObjects); destination objects,
// made where a person was sent, go once no person's queue names them.
#pragma once

#include <cstdint>

#include "vm/context.h"

namespace qvt::vm {

class Object;

// GUIDs of the destination objects: ordinary ground, and the special tiles.
inline constexpr uint32_t kDestinationGuid = 0x000007C4;
inline constexpr uint32_t kSpecialDestinationGuid = 0xECFEDB37;

Exit removeObjectInstance(Context& context);
// The definitions that are never removed.
bool isProtectedFromRemoval(const Object& object);

}  // namespace qvt::vm
