// The small edits of a saved neighborhood (bulldozing a lot, moving a family in and out,
// the story) with the queries behind them (who lives on a lot, the Family Bin, what a lot
// is worth), and the lot appraisal the VM asks for. Each edit holds the neighborhood's lock
// (files/neighborhood_lock.h) while it reads the neighborhood's package as it is on disk,
// checks the request and rewrites the package (package_rewrite.h), an edit of several files
// through the folder's journal; none writes into the game's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "files/neighborhood_lock.h"
#include "modes/hood_world/edit_result.h"
#include "modes/hood_world/package_rewrite.h"
#include "vm/services.h"

namespace qvt::hood {

inline constexpr uint32_t kLotFlagEvicted = 0x8;       // of the lot's flags (word1)
inline constexpr uint32_t kFamilyFlagMovingIn = 0x4;  // of the family's flags (word6)
inline constexpr uint32_t kLastBinFamilyId = 32728;

// The lot's kind without its beach bit: 1 a community lot; 2 and 3 are never bought.
inline uint8_t lotKind(const LotInfo& info) { return info.kind & 0x7F; }

struct LotAppraisal {
    bool fromLotFile = false;
    int64_t price = 0;
    bool built = false;         // the saved state's global 22 is set: the lot has a house
    bool priceApplies = false;  // its global 21 is clear, or it has fewer than 22
    int64_t lotValue = 0;       // the saved state's four worth words
    int64_t furnishingsValue = 0;
    int64_t fixturesValue = 0;
    int64_t extraValue = 0;
};

// From the lot's package when it holds a saved simulator state, else from its size; a
// package that cannot be read is reported once under "lot file" and priced by size.
LotAppraisal appraiseLot(const Lot& lot);

// The first family with an id that lives on the lot; 0 for none and for lot 0.
uint32_t familyOnLot(const Neighborhood& hood, uint32_t lotId);
// The families with ids 1 to 32728 living on no lot, in list order.
std::vector<const Family*> familiesInBin(const Neighborhood& hood);

enum MoveInStatus : int {
    kMoveInOk = 0,
    kNoSuchFamily = 1,
    kNoSuchLot = 2,
    kCommunityLot = 3,
    kOccupied = 5,
    kCannotAfford = 7,
    kNoMembers = 9,
};
int canMoveIn(const Neighborhood& hood, uint32_t familyId, uint32_t lotId);
// "ok", "no such family", ... ; "?" for any other code.
std::string moveInStatusName(int code);

void rewriteNeighborhoodPackage(const Neighborhood& hood, const Replacements& replacements, const Removals& removals);

// Each edit takes the neighborhood folder (or its package) and the game's folder, which
// nothing it writes may lie in.
EditResult bulldozeLot(const std::filesystem::path& hood, uint32_t lotId, const std::filesystem::path& gameFolder);
EditResult moveIn(const std::filesystem::path& hood, uint32_t familyId, uint32_t lotId,
                  const std::filesystem::path& gameFolder);
EditResult moveOut(const std::filesystem::path& hood, uint32_t lotId, const std::filesystem::path& gameFolder);
// Entry 1 of each language of the CTSS, entry 0 kept.
EditResult setNeighborhoodStory(const std::filesystem::path& hood, const std::string& text,
                                const std::filesystem::path& gameFolder);

// The neighborhood package of a folder (or the package itself), for the guard.
std::filesystem::path neighborhoodPackagePath(const std::filesystem::path& hood);
// The guard on the neighborhood's package, then the lock of its folder, which every edit
// holds from its first read to its last write.
NeighborhoodLock lockForEdit(const std::filesystem::path& hood, const std::filesystem::path& gameFolder);

// Fills the VM's lot appraisal: the price a family moving in pays, the worth a family
// leaving gets.
void installVmServices(vm::Services& services);

}  // namespace qvt::hood
