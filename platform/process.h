// The running process and others: its id, and whether another id names a live process.
#pragma once

#include <cstdint>

namespace qvt {

int32_t currentProcessId();
// False for ids of 0 and below; true when the process exists, also when it belongs to
// another user and may not be signalled.
bool isProcessAlive(int32_t id);

}  // namespace qvt
