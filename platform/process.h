// The running process and others: its id, whether another id names a live process, the
// executable's own path, and a child run to its end with its output collected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvt {

int32_t currentProcessId();
// False for ids of 0 and below; true when the process exists, also when it belongs to
// another user and may not be signalled.
bool isProcessAlive(int32_t id);

}  // namespace qvt
namespace qvt::platform {

// The running executable, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path executablePath();

// Replaces the running process by the executable at the path (not searched) with exactly
// these arguments; returns only when that fails, with the system's error text.
std::string replaceProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

struct ProcessResult {
    int exitCode = -1;  // when the child exited
    int signal = 0;     // when a signal ended it
    std::string out;    // everything it wrote to standard output
    std::string err;    // and to standard error
};

// Runs argv[0] (a path, not searched) with the environment of this process changed by
// `environment` (a value sets the variable, none removes it), in `folder` when one is
// given, with an empty standard input, and waits for it. Throws std::system_error when
// the child cannot be started.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {},
                         const std::filesystem::path& folder = {});

}  // namespace qvt::platform
