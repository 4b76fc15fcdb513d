// Loading a lot into a freshly built VM: the room table, one VM object for every saved
// object record of the lot package (objects by GUID, Tavis from their character packages)
// at its saved position, the saved run order, the walk map with the lot's staircases and
// doors, and the relationships; with what was created and why not, per object. Also the
// first-day "reset lot" run, the "CT - Lot Loaded" tree (VM::runLotLoadedTree), the
// characters folder of a lot package, and the rule by which saved objects take the place
// of the house model's blocks.
//
// The caller (the lot simulation) reads the lot's saved objects, runs the arrivals, then
// calls loadLotIntoVm, resumes the saved threads (vm/thread_restore.h) and on a first day
// calls resetLot and VM::runLotLoadedTree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lot/house/lot.h"
#include "vm/state/saved_state.h"

namespace qvt::vm {

class VM;
class CodeLibrary;

struct LotLoadEntry {
    uint16_t id = 0;       // the saved record's
    std::string name;      // the OBJD name, or the character file's stem for a Tavi
    bool person = false;
    bool created = false;
    std::string error;     // empty when created
    std::string lotName;   // the lot block's name when it differs from the OBJD name
};

struct LotLoadResult {
    std::vector<LotLoadEntry> entries;
    uint64_t created = 0;
    uint64_t relationshipsRestored = 0;
    uint64_t staircases = 0;  // ramps of the walk map
    uint64_t doors = 0;       // door tiles blocked
};

struct ResetLotResult {
    uint64_t treesRun = 0;
    std::vector<int16_t> arrivedIds;  // persons the reset trees brought, ascending
    std::vector<std::filesystem::path> characterFiles;  // of each arrived id; empty when none matched
    std::vector<std::string> errors;
};

// Every failure of one saved object (VMError, FormatError, package errors) lands in its
// entry, and the next goes on: "no character directory for <name>", "no character file
// with GUID <hex>", "character file <path> has <n> OBJDs", "the object module does not say
// what object it is", "no OBJD with GUID <hex>", "object id <id> out of range". The walk
// map's FormatError for a lot too large to route is thrown.
LotLoadResult loadLotIntoVm(VM& vm, const Lot& lot, const LotObjects& saved,
                            const std::filesystem::path& charactersFolder);

// The "Characters" folder beside the "Lots" folder that holds the lot package, or an empty
// path when the package is not in a "Lots" folder or there is no such folder.
std::filesystem::path lotAndCharacterDirs(const std::filesystem::path& lotPackage);

// Installs the character files, runs every object's "reset lot" tree once, and lists the
// persons those trees brought with their character files. Errors are collected, not thrown.
ResetLotResult resetLot(VM& vm, const std::vector<std::filesystem::path>& characterFiles);

// The character package that a Tavi's lot block names: the name before the first " - ",
// plus ".package", in the folder; empty when that is not a single file name.
std::filesystem::path characterFileOfBlock(const std::filesystem::path& folder, std::string_view blockName);

// A lot block's name without a trailing "_objt".
std::string blockObjectName(std::string_view blockName);

// Drops the lot's blocks (ids below 0x10000) that a saved object record stands in for: an
// object whose definition (by its saved GUID) has the block's name, or a Tavi on a person
// block. How many were dropped.
size_t dropSavedObjectBlocks(Lot& lot, const LotObjects& saved, CodeLibrary& library);

}  // namespace qvt::vm
