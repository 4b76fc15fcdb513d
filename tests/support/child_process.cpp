/*
 * Reduces the outcome of a callable run in a forked child, whether return, exception or fatal
 * signal, to one number for the parent.
 */
#include "tests/support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace qvt::test {

int runInChild(const std::function<void()>& body, bool runExitHooks) {
    // Without this, the child would inherit buffered output and its own flush would write it a
    // second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (...) {
            status = 1;
        }
        std::fflush(nullptr);
        if (runExitHooks) std::exit(status);
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace qvt::test
