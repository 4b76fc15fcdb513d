// The process's temporary characters folder: "quolvet-characters-<process id>" under the
// system's temporary folder, where the character writers and the lot scene put the
// character packages made while a lot is played and from which each lot save copies them
// into the neighborhood. Made once per process (the folders of processes that no longer
// run are removed then), removed when the process exits.
#pragma once

#include <filesystem>
#include <string_view>

namespace qvt {

inline constexpr std::string_view kCharacterTempPrefix = "quolvet-characters-";

// Makes the folder on the first call (thread-safe; a call that throws is tried again by
// the next); every call returns the same path. Throws std::filesystem::filesystem_error
// "temp_directory_path".
std::filesystem::path characterTempDir();
// What the first call runs: the stale folders go, whatever bears this process's name is
// removed (a link, not what it names) and the folder is made anew, mode 0700, with its
// removal registered for exit. Throws std::runtime_error "cannot make the temporary
// characters folder <path>" when this call did not make it itself (it survived the
// removal or came back meanwhile): what it holds is not ours to copy.
std::filesystem::path makeCharacterTempDir();
// Removes every folder of temp named with the prefix and a decimal process id that no
// live process has; names whose number exceeds 32 bits are not ours and stay. Throws
// std::filesystem::filesystem_error "directory_iterator::operator++"; a folder that
// cannot be listed or removed is left for the next run.
void removeStaleCharacterTempDirs(const std::filesystem::path& temp);
// Removes the folder that makeCharacterTempDir made, errors ignored.
void removeCharacterTempDir();

}  // namespace qvt
