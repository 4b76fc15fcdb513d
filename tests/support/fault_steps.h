// Stepping a fault of the file layer through every write, sync and rename of a save: for
// each operation n, the save runs on a fresh copy of a fixture folder and fails (or, in a
// forked child, is killed) at operation n; every file of the folder must then hold its old
// or its new bytes, and a failed save must leave no temporary (a fault once a save's journal
// is in place is made good at once: the save then succeeds, every file new). What a killed save left is
// no obstacle to the next: a save over it succeeds, and, when it cleans up after killed
// saves, leaves no temporary either.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>

namespace qvt::test {

// `save` writes into the folder it is given and throws, or reports failure by returning
// false, when a fault stops it. `fixture` is the folder's original; copies go under `work`.
void expectEveryFaultLeavesFilesOldOrNew(const std::filesystem::path& fixture, const std::filesystem::path& work,
                                         const std::function<bool(const std::filesystem::path&)>& save,
                                         bool cleansUpAfterKills = false);

// Stepping a fault through every write, sync, rename and removal of a change of several
// files: for each operation n, the change runs on a fresh copy of the fixture folder and
// fails at operation n, or, in a forked child, is killed there; `next` (the next start, or
// the next edit's first step) then runs on the copy. The copy must then be as the fixture was
// or as the change leaves it, as a whole: every file old, or every file new, none left over
// (lock files, "*.lock", are not compared). Returns the number of operations stepped.
uint64_t expectEveryFaultLeavesChangeWhole(const std::filesystem::path& fixture, const std::filesystem::path& work,
                                           const std::function<bool(const std::filesystem::path&)>& change,
                                           const std::function<void(const std::filesystem::path&)>& next);

}  // namespace qvt::test
