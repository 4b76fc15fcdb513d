// Running a piece of a test in a forked child, for what must end a process (a kill fault
// of the file layer, exit hooks) without ending the test.
#pragma once

#include <functional>

namespace qvt::test {

// Forks; the child runs body and exits with 0, or 1 when body throws, without running
// exit hooks of the parent's. Returns the child's exit status, or 128 + the signal that
// ended it.
int runInChild(const std::function<void()>& body, bool runExitHooks = false);

}  // namespace qvt::test
