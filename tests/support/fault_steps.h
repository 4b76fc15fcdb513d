// Stepping a fault of the file layer through every write, sync and rename of a save: for
// each operation n, the save runs on a fresh copy of a fixture folder and fails (or, in a
// forked child, is killed) at operation n; every file of the folder must then hold its old
// or its new bytes, and a failed save must leave no temporary. What a killed save left is
// no obstacle to the next: a save over it succeeds, and, when it cleans up after killed
// saves, leaves no temporary either.
#pragma once

#include <filesystem>
#include <functional>

namespace qvt::test {

// `save` writes into the folder it is given and throws, or reports failure by returning
// false, when a fault stops it. `fixture` is the folder's original; copies go under `work`.
void expectEveryFaultLeavesFilesOldOrNew(const std::filesystem::path& fixture, const std::filesystem::path& work,
                                         const std::function<bool(const std::filesystem::path&)>& save,
                                         bool cleansUpAfterKills = false);

}  // namespace qvt::test
