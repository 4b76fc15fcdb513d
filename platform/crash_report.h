// The crash report: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT the faulting thread
// writes "crash.txt" (the signal and fault address, then one line per stack frame, at
// most 48) and the process dies by the same signal. The handler runs on an alternate
// stack and only opens, formats and writes: the file's path, its folder and the stack
// walker are made ready at install.
#pragma once

#include <filesystem>

namespace qvt::platform {

inline constexpr int kMaxCrashFrames = 48;

// Installs the handlers for the process. The report goes to "crash.txt" in
// $XDG_STATE_HOME/quolvet (else ~/.local/state/quolvet), created here; when that cannot
// be opened at the crash, to "crash.txt" in the current folder. Returns the first path.
std::filesystem::path installCrashReport();

}  // namespace qvt::platform
