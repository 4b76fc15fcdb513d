// The targets' folders, and the temporary files of the writers they drive, go to a folder
// in memory when the system has one and TMPDIR names none: the writers sync every file
// they write, and on a disk a sync costs more than most inputs.
#pragma once

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace qvt::fuzz {

// Called first in a target's LLVMFuzzerInitialize, before it makes any folder.
inline void preferMemoryTemporaryFolder() {
    if (std::getenv("TMPDIR") != nullptr) return;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK | X_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 0);
}

}  // namespace qvt::fuzz
