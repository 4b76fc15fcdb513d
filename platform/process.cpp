#include "platform/process.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace qvt {

int32_t currentProcessId() { return static_cast<int32_t>(::getpid()); }

bool isProcessAlive(int32_t id) {
    if (id <= 0) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace qvt
