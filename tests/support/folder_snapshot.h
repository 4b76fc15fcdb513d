// Every regular file under a folder with its bytes, for tests that check what an
// interrupted save left: each file must hold its old or its new bytes, never a mix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qvt::test {

using FolderSnapshot = std::map<std::filesystem::path, std::vector<uint8_t>>;  // by relative path

FolderSnapshot snapshotFolder(const std::filesystem::path& root);
// The snapshot without the lock files ("*.lock") that writers leave empty beside their files.
FolderSnapshot withoutLockFiles(FolderSnapshot files);

// Lines naming each file of `now` that is neither as in `before` nor as in `after` (a file
// absent from one of them may be absent now), and, unless temporaries are allowed, each
// file of `now` whose name ends with one of the temporary endings.
std::vector<std::string> tornFiles(const FolderSnapshot& before, const FolderSnapshot& after, const FolderSnapshot& now,
                                   bool temporariesAllowed);

// Copies a folder tree (for a fresh fixture per step).
void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qvt::test
