/*
 * Turns the running VM and the stored lot into new package files, then swaps them in as one
 * change. In saveLot the house, picture and UI steps add their results to one LotObjects, which
 * has to be complete before the package is written from it. Character files and the neighborhood
 * follow, and each kind of file has its own PendingReplacements list. The lists are handed to the
 * FileTransaction before it commits, and a failure on the way ends in their abort(). Summaries and
 * warnings gather in SaveResult::lines throughout.
 */
#include "lot/save/lot_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

#include "files/character_names.h"
#include "files/folder_paths.h"
#include "files/neighborhood_loader.h"
#include "files/neighborhood_lock.h"
#include "files/neighborhood_writer.h"
#include "lot/house/house_blocks.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_imposter_build.h"
#include "platform/file_lock.h"
#include "platform/file_write.h"
#include "platform/whole_file.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "scene/character_rename.h"
#include "vm/primitives/neighborhood.h"
#include "vm/state/capture.h"
#include "vm/state/lot_object_resources.h"
#include "vm/state/neighborhood_state_of.h"
#include "vm/state/saved_state.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kObjdType = 0x4F424A44;

std::chrono::milliseconds saveLockWait = kSaveLockWait;

// The lock file of the folder a save of the lot writes into: the neighborhood's, which holds
// its package and its characters beside the lots; a lot elsewhere is saved into its own.
fs::path saveLockFile(const fs::path& lotPath) {
    // The path is made absolute first, since a bare file name has an empty parent. For example,
    // A/Lots/x.package is locked in A, while B/x.package is locked in B.
    const fs::path lots = fs::absolute(lotPath).parent_path();
    return (lots.filename() == "Lots" ? lots.parent_path() : lots) / hood::kSaveLockName;
}

// The entries of a folder in path order; none when it cannot be listed.
std::vector<fs::path> sortedListing(const fs::path& folder) {
    // Sorting makes the result of callers that keep the first match, such as otherLotsSaveTypes,
    // independent of the order in which the file system lists entries.
    std::vector<fs::path> out;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return out;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
        out.push_back(it->path());
    }
    // A failed increment can leave the iterator equal to the end, so that the loop stops before
    // the check inside it runs. Without this second check a listing cut short would pass for the
    // whole folder.
    if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
    std::sort(out.begin(), out.end());
    return out;
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("status", path, error);
    return fs::is_directory(status);
}

// saveCharacterFiles reads false as a free name, so a failed check must not look like an absent
// file; it throws instead.
bool pathExists(const fs::path& path) {
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("exists", path, error);
    return exists;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The casts are needed because std::tolower is undefined for negative values other than
        // EOF, and a plain char can be negative for bytes from 0x80 up.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

std::map<uint32_t, SaveType> otherLotsSaveTypes(const fs::path& lotPath, std::vector<std::string>& lines) {
    std::map<uint32_t, SaveType> out;
    for (const fs::path& entry : sortedListing(lotPath.parent_path())) {
        if (entry.extension() != ".package" || entry.filename() == lotPath.filename()) continue;
        try {
            DbpfPackage package(entry);
            // merge leaves a GUID already in the map alone, so when several lots hold a type for
            // it, the package first in path order supplies it.
            out.merge(saveTypesByGuid(package));
        } catch (const std::exception& error) {
            lines.push_back("warning: " + entry.filename().string() + ": " + error.what());
        }
    }
    return out;
}

std::vector<fs::path> shippedLotCopies(const fs::path& gameRoot, const fs::path& lotName) {
    std::vector<fs::path> out;
    for (const fs::path& hood : sortedListing(gameRoot / "DVData/Res/UserData/Neighborhoods")) {
        const fs::path lots = hood / "Lots";
        if (!isDirectory(lots)) continue;
        for (const fs::path& entry : sortedListing(lots)) {
            if (entry.extension() == ".package" && entry.filename() == lotName) out.push_back(entry);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Another program's save of the lot since this one loaded it would be undone by this save.
void refuseIfChangedOnDisk(const fs::path& lotPath, const std::optional<ContentStamp>& asLoaded) {
    // Without a stamp from loading there is nothing to compare, and the save goes ahead.
    if (!asLoaded || contentStampOf(lotPath) == asLoaded) return;
    throw std::runtime_error(lotPath.string() +
                             " changed on disk since the lot was loaded (another program saved it); nothing was written");
}

// The failure of a save that had already replaced some of its targets: which it did and
// which it did not, by file name in the order of the replacements (the neighborhood's
// journal then finishes at the next start what it still can).
std::string partlyWritten(const std::vector<std::pair<fs::path, bool>>& outcome) {
    std::string written, left;
    for (const auto& [target, made] : outcome) {
        std::string& names = made ? written : left;
        names += (names.empty() ? "" : ", ") + target.filename().string();
    }
    // With nothing replaced the text stays empty and the error reads as it was thrown. For
    // outcomes a=true and b=false the result is "; written: a; not written: b".
    if (written.empty()) return {};
    return "; written: " + written + (left.empty() ? "" : "; not written: " + left);
}

std::string format512(const char* format, auto... args) {
    // The first snprintf only measures and the second writes, so the text has no fixed limit. The
    // size passed is one above the string's length because snprintf also writes a terminator,
    // which lands on the one the string already has. A negative result gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// Where the neighborhood says the lot's roads run, which its picture leaves to the
// neighborhood's own; nothing when the lot is no lot of a neighborhood.
LotImposterSite imposterSite(const fs::path& lotPath) {
    const fs::path hoodPath = vm::neighborhoodPackageOfLot(lotPath);
    if (hoodPath.empty()) return {};
    // A failed load throws out of here into the try block of replaceImposter, where it costs the
    // new picture and leaves a warning but does not end the save.
    const hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(hoodPath, false, wholeDiskFiles());
    for (const hood::Lot& lot : neighborhood.lots)
        if (lot.packagePath.filename() == lotPath.filename())
            return {lot.info.roadEdges, lot.info.orientation, lot.info.width, lot.info.depth};
    return {};
}

// The lot's picture made from the house saved, in place of the one the package held.
void replaceImposter(SaveResult& result, vm::VM& vm, const fs::path& lotPath, const Lot& house,
                     const BuildCatalog& catalog, LotObjects& state) {
    const ResourceIndex* index = vm.library.index();
    if (!index) return;
    try {
        // The model and its resources are both finished before the first one is added, so a
        // failure in building them leaves the added list as it was.
        const LotImposter imposter = buildLotImposterModel(house, imposterSite(lotPath), *index, catalog);
        for (SceneResource& resource : lotImposterResources(imposter))
            state.added.push_back({resource.key.type, resource.key.group, resource.key.instance, std::move(resource.bytes)});
    } catch (const std::exception& error) {
        result.lines.push_back(std::string("warning: lot picture: ") + error.what());
    }
}

void saveLot(SaveResult& result, vm::VM& vm, const fs::path& lotPath, const fs::path& gameRoot,
             const std::optional<LotUiState>& uiState, const Lot* edited, const BuildCatalog* catalog,
             PendingReplacements& lotList) {
    const std::map<uint32_t, SaveType> templates = otherLotsSaveTypes(lotPath, result.lines);
    const std::vector<fs::path> copies = shippedLotCopies(gameRoot, lotPath.filename());

    // Every resource of the lot is read or copied, mostly in small pieces.
    DbpfPackage package(lotPath, wholeDiskFiles());
    // The state as read is kept beside the new one, as both calls below take it. The later steps
    // put their changes into update.state.
    const LotObjects read = readLotObjectStates(package);
    LotObjectsUpdate update = captureLotObjects(vm, read, &templates);
    const Lot source = readLot(package);
    const LotObjectSaveStats stats =
        updateLotObjectResources(vm, edited ? *edited : source, package, read, update.state, copies);
    if (edited) replaceHouseBlocks(package, source, *edited, update.state);
    if (catalog) replaceImposter(result, vm, lotPath, edited ? *edited : source, *catalog, update.state);
    if (uiState) {
        // Group 0xFFFFFFFF and instance 2 apply only when the package has no UI state yet.
        // Otherwise the first such entry lends its key, so the added resource replaces it instead
        // of standing beside it.
        PendingResource resource{kLotUiStateType, 0xFFFFFFFF, 2, {}};
        std::string name;
        for (const DbpfEntry& entry : package.entries()) {
            if (entry.type != kLotUiStateType) continue;
            resource.group = entry.group;
            resource.instance = entry.instance;
            // LotUiState carries no name, so the one in the stored resource's first 64 bytes is
            // kept. It ends at its first zero byte: with a zero at index 5, five characters
            // remain. Without a zero, find gives npos and min keeps the full length.
            const std::vector<uint8_t> bytes = package.read(entry);
            name.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min<size_t>(bytes.size(), 64)));
            name.resize(std::min(name.size(), name.find('\0')));
            break;
        }
        resource.bytes = lotUiStateBytes(*uiState, name);
        update.state.added.push_back(std::move(resource));
    }
    // Writes into the temporary that add() makes, not onto the lot, so the package can still be
    // read as the source while its successor is written.
    update.state.writeLotPackage(package, lotList.add(lotPath));
    result.lines.push_back(format512(
        "lot %s: %zu objects (%zu updated, %zu added, %zu gone, %zu kept as read); cObjects %zu moved, %zu new; "
        "relationships %zu changed, %zu new",
        lotPath.filename().string().c_str(), update.state.objects.size(), static_cast<size_t>(update.updated),
        static_cast<size_t>(update.added), static_cast<size_t>(update.gone), static_cast<size_t>(update.keptAsRead),
        static_cast<size_t>(stats.movedBlocks), static_cast<size_t>(stats.newBlocks),
        static_cast<size_t>(stats.relationshipsChanged), static_cast<size_t>(stats.relationshipsNew)));
    for (const std::string& warning : update.saveWarnings) result.lines.push_back("warning: " + warning);
    for (const std::string& warning : stats.warnings) result.lines.push_back("warning: " + warning);
    package.closeFile();
}

void saveNeighborhood(SaveResult& result, vm::VM& vm, const fs::path& hoodPath, PendingReplacements& hoodList) {
    const hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(hoodPath, true, wholeDiskFiles());
    // The neighborhood just loaded is the base and the VM's state supplies the changes; the output
    // goes to a temporary, so a failure here leaves the package on disk as it was.
    const hood::NeighborhoodWriteSummary summary =
        hood::writeNeighborhood(vm::neighborhoodStateOf(vm), neighborhood, hoodPath, hoodList.add(hoodPath));
    result.lines.push_back(format512(
        "neighborhood %s: %zu families, %zu Tavi descriptions, relationships %zu changed, %zu new%s, %zu clothes "
        "bought, %zu born, %zu NPCs made",
        hoodPath.filename().string().c_str(), static_cast<size_t>(summary.families),
        static_cast<size_t>(summary.descriptions), static_cast<size_t>(summary.relationshipsChanged),
        static_cast<size_t>(summary.relationshipsNew), summary.slotsChanged ? ", inventories" : "",
        static_cast<size_t>(summary.clothesBought), static_cast<size_t>(summary.born),
        static_cast<size_t>(summary.npcsMade)));
    for (const std::string& warning : summary.warnings) result.lines.push_back("warning: " + warning);
}

}  // namespace

void replaceHouseBlocks(DbpfPackage& package, const Lot& source, const Lot& edited, LotObjects& state) {
    if (sameHouse(source, edited)) return;
    using Key = std::pair<uint32_t, uint32_t>;  // type, instance
    std::map<Key, const DbpfEntry*> entries;  // the first of each, the one readLot reads
    const DbpfEntry* elevations = nullptr;
    for (const DbpfEntry& entry : package.entries()) {
        entries.try_emplace({entry.type, entry.instance}, &entry);
        if (!elevations && entry.type == house::kArray3Type && entry.instance == house::kElevationArray)
            elevations = &entry;
    }
    const uint32_t defaultGroup = elevations ? elevations->group : 0xFFFFFFFF;
    const auto groupOf = [&](const Key& key) {
        const auto found = entries.find(key);
        return found == entries.end() ? defaultGroup : found->second->group;
    };

    // Both houses go through writeHouseBlocks, and its outputs are compared with each other rather
    // than with the stored bytes. A block that the writer would merely encode differently from the
    // stored one thus does not count as edited.
    std::map<Key, std::vector<uint8_t>> before;
    for (HouseBlock& block : writeHouseBlocks(source)) before[{block.type, block.instance}] = std::move(block.bytes);
    std::set<Key> written;
    for (HouseBlock& block : writeHouseBlocks(edited)) {
        const Key key{block.type, block.instance};
        // Noted before the comparison below, so an unchanged block also counts as still present
        // and is not dropped at the end.
        written.insert(key);
        // A block the edits left as it was keeps its stored bytes.
        if (const auto old = before.find(key); old != before.end() && old->second == block.bytes) continue;
        state.added.push_back({block.type, groupOf(key), block.instance, std::move(block.bytes)});
    }
    for (const auto& [key, bytes] : before) {
        // Only a block that the edited house no longer writes and that the package really holds is
        // dropped. The key identifies the entry, so the bytes stay empty.
        if (written.contains(key) || !entries.contains(key)) continue;
        state.dropped.push_back({key.first, groupOf(key), key.second, {}});
    }
}

TemporaryFile& PendingReplacements::add(const fs::path& target) {
    // Comes before the new temporary is made, since it clears temporary names of this same target.
    removeLeftoverTemporaries(target);
    return temporaries_.emplace_back(target);
}

void PendingReplacements::moveInto(FileTransaction& change) {
    // The list is cleared after the handover, so a later abort() of it touches nothing and find()
    // returns null.
    for (TemporaryFile& temporary : temporaries_) change.adopt(std::move(temporary));
    temporaries_.clear();
}

void PendingReplacements::abort() noexcept {
    // A temporary that replaced its target is no longer ours to remove: remove() leaves it.
    for (TemporaryFile& temporary : temporaries_) temporary.remove();
}

const TemporaryFile* PendingReplacements::find(const fs::path& target) const {
    for (const TemporaryFile& temporary : temporaries_)
        if (temporary.target() == target) return &temporary;
    return nullptr;
}

void setSaveLockWaitForTesting(std::chrono::milliseconds wait) { saveLockWait = wait; }


uint32_t characterPackageGuid(const fs::path& path) {
    DbpfPackage package(path);
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != kObjdType) continue;
        const Objd objd = parseObjd(package.read(entry));
        const size_t n = objd.words.size();
        if (n < 13) return 0;
        // A high word of 0x1234 and a low word of 0x5678 give 0x12345678. The result 0 tells
        // callers that there is no GUID to go by.
        const uint32_t high = n > 13 ? objd.words[objd_word::GuidHigh] : 0;
        return (high << 16) | objd.words[objd_word::GuidLow];
    }
    return 0;
}

void saveCharacterFiles(std::vector<std::string>& lines, vm::VM& vm, const fs::path& tempCharacters,
                        const fs::path& characters, const std::string& prefix, PendingReplacements& list) {
    const std::string userPrefix = prefix + "_User";
    for (const bool npcs : {false, true}) {
        for (const fs::path& file : sortedListing(npcs ? tempCharacters / "NPCs" : tempCharacters)) {
            if (file.extension() != ".package") continue;
            const std::string name = file.filename().string();
            const fs::path target = characters / name;
            const bool ours = startsWithIgnoringCase(name, userPrefix);
            if (!ours && (npcs || pathExists(target))) continue;
            // Stays 0 when the package cannot be read. Such a file cannot match the GUID of a file
            // already at the target, so it never replaces a character that has one.
            uint32_t guid = 0;
            try {
                guid = characterPackageGuid(file);
                if (guid != 0) {
                    // The rename changes the file in the temporary folder, and the copy further
                    // down picks up the result, so this has to run before copyFile. The first
                    // neighbor with this GUID and a first name decides, and the search ends there
                    // whether or not the file was renamed.
                    for (const auto& [id, neighbor] : vm.neighborhood.neighbors) {
                        if (neighbor.guid != guid || neighbor.firstName.empty()) continue;
                        if (morv::renameCharacterFile(file, neighbor.firstName, neighbor.lastName)) {
                            lines.push_back("character " + name + " named " + neighbor.firstName);
                        }
                        break;
                    }
                }
            } catch (const std::exception& error) {
                // A failed read or rename does not drop the file: it still goes on to the check of
                // its target.
                lines.push_back("warning: " + name + ": " + error.what());
            }
            // A file of the neighborhood under that name that is another Tavi's stays.
            if (pathExists(target)) {
                uint32_t held = 0;
                try {
                    // A target without a readable GUID counts as 0 and does not block the copy.
                    // For example, held 0x20 against guid 0x10 skips the file, while equal GUIDs
                    // let it through.
                    held = characterPackageGuid(target);
                } catch (const std::exception&) {
                    held = 0;
                }
                if (held != 0 && held != guid) {
                    lines.push_back("warning: " + name + ": holds another Tavi, not copied");
                    continue;
                }
            }
            copyFile(file, list.add(target));
            lines.push_back("character " + name + (npcs ? " (NPC)" : " (grown up or born)"));
        }
    }
}

SaveResult saveLotAndNeighborhood(vm::VM& vm, const fs::path& lotPath, const fs::path& gameRoot,
                                  const fs::path& tempCharacters, const std::optional<LotUiState>& uiState,
                                  const Lot* house, const BuildCatalog* catalog,
                                  const std::optional<ContentStamp>& lotAsLoaded) {
    SaveResult result;
    std::optional<hood::NeighborhoodLock> lock;  // let go after the clean-up below
    PendingReplacements hoodList, lotList, characterList;
    std::optional<FileTransaction> change;
    std::optional<ContentStamp> lotStamp;  // what the save writes as the lot
    try {
        if (isWithinFolder(lotPath, gameRoot)) {
            throw std::runtime_error("refusing to save into the game's data (" + lotPath.string() + ")");
        }
        if (!pathExists(lotPath)) throw std::runtime_error("no lot file " + lotPath.string());
        // Another process saving the neighborhood would write the same files.
        const fs::path lockFile = saveLockFile(lotPath);
        lock = hood::NeighborhoodLock::tryAcquire(lockFile.parent_path(), saveLockWait);
        if (!lock) {
            throw std::runtime_error("neighborhood " + hood::folderName(lockFile.parent_path()) +
                                     " is being saved by another process");
        }
        refuseIfChangedOnDisk(lotPath, lotAsLoaded);
        saveLot(result, vm, lotPath, gameRoot, uiState, house, catalog, lotList);

        const fs::path hoodFolder = lotPath.parent_path().parent_path();
        const fs::path characters = hoodFolder / "Characters";
        if (isDirectory(characters)) {
            saveCharacterFiles(result.lines, vm, tempCharacters, characters, hood::folderName(hoodFolder),
                               characterList);
        }
        if (const fs::path hoodPath = vm::neighborhoodPackageOfLot(lotPath); !hoodPath.empty()) {
            saveNeighborhood(result, vm, hoodPath, hoodList);
        }
        // Again at the last moment: a writer that does not take the lock may have come.
        refuseIfChangedOnDisk(lotPath, lotAsLoaded);
        // Has to be taken before moveInto() empties lotList, after which find() would return null
        // and lotWritten could not be set.
        if (const TemporaryFile* lot = lotList.find(lotPath)) lotStamp = lot->written();
        change.emplace(lock->journal());
        characterList.moveInto(*change);
        hoodList.moveInto(*change);
        lotList.moveInto(*change);
        change->commit();
        result.ok = true;
    } catch (const std::exception& error) {
        if (change) result.error = error.what() + partlyWritten(change->outcome());
        else result.error = error.what();
        // Covers the lists not yet handed over; for those already moved into the change this does
        // nothing, because they are empty.
        characterList.abort();
        hoodList.abort();
        lotList.abort();
    }
    // Done outside the try so that it also holds after a commit that failed midway: if the lot
    // itself was replaced, the caller needs its new stamp, or its next save would be refused as
    // changed on disk.
    if (change && lotStamp)
        for (const auto& [target, made] : change->outcome())
            if (made && target == lotPath) result.lotWritten = lotStamp;
    return result;
}

}  // namespace qvt
