// Saving a played lot back into its neighborhood: the lot package, the character packages
// made or renamed during play and the neighborhood package are each written whole under a
// ".saving" temporary beside the target; only when all are written are they moved over
// their targets, the characters first (nothing refers to them yet), then the neighborhood,
// then the lot. A failure before that removes every temporary and leaves the targets as
// they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lot/save/lot_package_writer.h"

namespace qvt {
namespace vm {
class VM;
}

struct SaveResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> lines;  // summaries and "warning: " lines, kept on failure too
};

// (temporary, target) pairs, replaced or removed together.
class PendingReplacements {
public:
    void add(std::filesystem::path temporary, std::filesystem::path target) {
        pairs_.emplace_back(std::move(temporary), std::move(target));
    }
    // Replaces in order; a failure throws with the list as it was.
    void commit();
    // Removes every temporary still there.
    void abort() noexcept;
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs_;
};

// `gameRoot`: the game's install folder, never written into. Never throws.
SaveResult saveLotAndNeighborhood(vm::VM& vm, const std::filesystem::path& lotPath,
                                  const std::filesystem::path& gameRoot, const std::filesystem::path& tempCharacters,
                                  const std::optional<LotUiState>& uiState = std::nullopt);

// Copies the character packages of the temporary folder (T, and T/"NPCs") that belong to
// the neighborhood `prefix` (its name, case ignored) into `characters` under ".saving"
// names, refreshing their names from the VM's neighbor table first; a package of another
// neighborhood in T itself only when `characters` has no file of its name. A file there
// of another character is never overwritten.
void saveCharacterFiles(std::vector<std::string>& lines, vm::VM& vm, const std::filesystem::path& tempCharacters,
                        const std::filesystem::path& characters, const std::string& prefix,
                        PendingReplacements& list);

// The GUID of the package's first OBJD (words 12 and 13; word 12 alone with 13 words, 0
// with fewer or without an OBJD). Throws the package's errors.
uint32_t characterPackageGuid(const std::filesystem::path& path);

}  // namespace qvt
