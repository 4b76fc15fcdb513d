// Saving a played lot back into its neighborhood: the lot package, the character packages
// made or renamed during play and the neighborhood package are each written whole into a
// temporary of the save's own beside the target ("<target>.<16 hex digits>.saving"), through
// the file it made; only when all are written are they moved over their targets, the
// characters first (nothing refers to them yet), then the neighborhood, then the lot. A
// failure before that removes every temporary the save made, and only those, and leaves the
// targets as they were. The renames are one change through the neighborhood's journal
// (FileTransaction): a save killed among them is finished at the next start. One process at
// a time writes a neighborhood: the save holds its lock (NeighborhoodLock) from the capture
// to the last rename, and under it removes the temporaries that killed saves left beside its
// targets. A save told the lot package as it was loaded refuses when the package on disk is
// no longer that one (another program saved the lot meanwhile), so that one program's save
// never silently undoes another's.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lot/save/lot_package_writer.h"
#include "platform/content_stamp.h"
#include "platform/file_journal.h"
#include "platform/file_write.h"

namespace qvt {
namespace vm {
class VM;
}
struct BuildCatalog;
struct Lot;
struct LotObjects;

struct SaveResult {
    bool ok = false;
    // On a failure after some targets were replaced, it ends with "; written: <file names>"
    // and, when some were not, "; kept as they were: <file names>".
    std::string error;
    std::vector<std::string> lines;  // summaries and "warning: " lines, kept on failure too
    // The lot package as the save left it, once it replaced it (also when a failure came
    // after); the next save's `lotAsLoaded`.
    std::optional<ContentStamp> lotWritten;
};

// Temporaries of one save, each with its target, replaced or removed together.
class PendingReplacements {
public:
    // A new temporary for the target, kept in the list, once the regular files that killed
    // saves left at the target's temporary names are removed (the caller holds the save lock).
    TemporaryFile& add(const std::filesystem::path& target);
    // Removes the temporaries of the list that have not replaced their targets.
    void abort() noexcept;
    // The temporary of the target, none when the list has none.
    const TemporaryFile* find(const std::filesystem::path& target) const;
    // Hands the temporaries, in order, to a change of several files.
    void moveInto(FileTransaction& change);

private:
    std::deque<TemporaryFile> temporaries_;  // stays where add() put it
};

// How long a save waits for another process's save of the same neighborhood before it
// fails with "neighborhood <name> is being saved by another process".
inline constexpr std::chrono::milliseconds kSaveLockWait{10000};
// Test-only: another wait in place of kSaveLockWait.
void setSaveLockWaitForTesting(std::chrono::milliseconds wait);

// `gameRoot`: the game's install folder, never written into. `house`, when given, is the
// lot as played (the build tools edit it): its house blocks replace the source's where
// they differ (writeHouseBlocks), and the objects stand at its heights; a house equal to
// the source's keeps every block as stored. With a build catalog (and the VM's resource
// index) the lot's picture in the neighborhood is made anew from the house saved
// (lot/meshes/lot_imposter_build.h); one that cannot be made leaves the old with a
// "warning: lot picture: " line. `lotAsLoaded`, when given, is the lot package the VM was
// loaded from: a package on disk that differs from it when the save begins or just before
// the first replacement (both under the lock) ends the save with nothing written, "<lot
// path> changed on disk since the lot was loaded (another program saved it); nothing was
// written". Never throws.
SaveResult saveLotAndNeighborhood(vm::VM& vm, const std::filesystem::path& lotPath,
                                  const std::filesystem::path& gameRoot, const std::filesystem::path& tempCharacters,
                                  const std::optional<LotUiState>& uiState = std::nullopt,
                                  const Lot* house = nullptr, const BuildCatalog* catalog = nullptr,
                                  const std::optional<ContentStamp>& lotAsLoaded = std::nullopt);

// Into the state's added and dropped lists: the blocks of `edited` that differ from those
// `source` (readLot of the package) writes, each under the group of the package's entry
// it replaces (else that of the elevations), and the entries of the source's blocks that
// `edited` no longer has. Nothing when the two houses are the same.
void replaceHouseBlocks(DbpfPackage& package, const Lot& source, const Lot& edited, LotObjects& state);

// Copies the character packages of the temporary folder (T, and T/"NPCs") that belong to
// the neighborhood `prefix` (its name, case ignored) into `characters` through temporaries
// of the list, refreshing their names from the VM's neighbor table first; a package of
// another neighborhood in T itself only when `characters` has no file of its name. A file
// there of another character is never overwritten.
void saveCharacterFiles(std::vector<std::string>& lines, vm::VM& vm, const std::filesystem::path& tempCharacters,
                        const std::filesystem::path& characters, const std::string& prefix,
                        PendingReplacements& list);

// The GUID of the package's first OBJD (words 12 and 13; word 12 alone with 13 words, 0
// with fewer or without an OBJD). Throws the package's errors.
uint32_t characterPackageGuid(const std::filesystem::path& path);

}  // namespace qvt
