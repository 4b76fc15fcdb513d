// A test seam in the file layer: every write, sync and rename that platform/ makes on
// behalf of a save is counted, and the n-th one after arming either fails (as if the call
// had returned EIO), ends the process on the spot (_exit, no clean-up), as a crash or a
// power cut would, or stops it (SIGSTOP) until it is continued, as a slow disk would hold a
// save half done; or, just before it, something else runs, as another program meddling
// with the folder would. Unarmed, each operation costs one relaxed atomic load.
#pragma once

#include <cstdint>
#include <functional>

namespace qvt::file_faults {

enum class Fault { fail, kill, stop };

// The exit status of a process ended by a kill fault.
inline constexpr int kKilledStatus = 86;

// Counting restarts at 0; operation n (from 1) gets the fault. n = 0 only counts.
void arm(uint64_t n, Fault fault);
// Operation n runs `meddle` first (on the thread of the operation), then goes on as usual;
// with n = 0, every operation does.
void arm(uint64_t n, std::function<void()> meddle);
void disarm();
// Operations counted since the last arm.
uint64_t operations();

// For platform/: counts one operation; true when it is to fail (errno is then EIO). Does
// not return when it is to be killed; returns false once continued when it is to stop.
bool injectFault();

}  // namespace qvt::file_faults
