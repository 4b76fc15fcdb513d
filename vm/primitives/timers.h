// Object timers: On Timer (opcode 122) creates, changes and deletes the timer records of
// an object; runObjectTimers counts them down once a tick and runs the trees of those
// that are due on fresh threads of their objects.
#pragma once

#include <cstddef>

#include "vm/context.h"

namespace qvt::vm {

class VM;

inline constexpr size_t kTimerLimit = 64;
inline constexpr size_t kFailedTimerThreadLimit = 64;
// Timer mode bit: the timer starts again when its tree returned true.
inline constexpr uint8_t kTimerRepeats = 0x02;

Exit onTimer(Context& context);
void runObjectTimers(VM& vm);

}  // namespace qvt::vm
