// Generic Tavis Call (opcode 1): the calls through which trees ask the simulation for what
// has no opcode of its own. Some the VM carries out at once, on the thread's temps, the
// globals and the neighborhood tables; the others it records in VM::genericCallQueue for
// the host (the lot scene, the tutorial) to act on after the tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vm/context.h"
#include "vm/records/generic_call_record.h"

namespace qvt::vm {

// The neighborhood and money calls 5, 27, 28, 32, 34, 35, 36 and 50: their exit, or none for
// any other code.
std::optional<Exit> genericTaviCallLotData(Context& context, uint16_t code);

}  // namespace qvt::vm
