/*
 * Reads the package index in one walk, storing finished records in the Neighborhood and everything
 * that still needs matching in a LoadState. The join functions then connect them by neighbor ID,
 * character GUID, family ID and lot ID. Their order matters: descriptions are sorted and indexed
 * first, families use that index, lots use the sorted families, and character files come last.
 * Each record is read under loadRecordGuarded, so a broken one costs only itself.
 */
#include "files/neighborhood_loader.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "res/hex_string.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackageSuffix = "_Neighborhood";
// Families from this ID up get no texts from the string tables: 32765 is looked up, 32766 is not.
constexpr uint32_t kFirstUnnamedFamily = 32766;

// What one pass over the package index gathers for the joins.
struct LoadState {
    // Holds both family texts, under the family ID, and lot texts, under the lot ID with
    // kLotNameBit set.
    CatalogStrings strings;
    std::unordered_map<uint32_t, PropertySet> genetics;  // SDNA by instance
    std::unordered_map<uint32_t, DbpfEntry> idrByInstance;  // the last 3IDR of an instance
    // Held back until the index walk ends, because a BINX may come before the 3IDR it needs.
    std::vector<DbpfEntry> binxEntries;
    std::vector<std::pair<uint32_t, FamilyRecord>> families;  // with their instances
    std::optional<FamilyTies> ties;
    BinObjects bins;
    // Positions in hood.descriptions, filled once that list is sorted. Reordering the list or
    // removing from it afterwards would make them point at the wrong neighbor.
    std::unordered_map<uint32_t, size_t> descriptionByGuid;
};

// The ".package" entries of a folder, by path; nothing when the folder is missing.
std::vector<fs::path> packagesIn(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        // A neighborhood without the subfolder is normal and gives an empty list; other errors,
        // such as a denied permission, are thrown.
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return {};
        throw fs::filesystem_error("directory_iterator::directory_iterator", folder, error);
    }
    std::vector<fs::path> paths;
    for (; it != fs::directory_iterator(); ++it) {
        if (it->path().extension() == ".package") paths.push_back(it->path());
    }
    // Directory order is unspecified. Sorting makes the load repeatable, including which file wins
    // when two claim the same lot or GUID.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Lists come sorted from the package as a rule; sorting them again would only move them.
template <typename List, typename Less>
void sortOnce(List& list, Less less) {
    // The stable sort keeps records with equal keys in package order.
    if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
}

// Fills hood and state from the package. Each guarded action reads and checks its record before it
// stores anything, so a throw leaves no half-filled entry behind.
void readRecords(Neighborhood& hood, DbpfPackage& package, LoadState& state) {
    // A first pass counts the two record types to reserve their lists; broken records only leave
    // some of that room unused.
    size_t descriptions = 0, relationships = 0;
    for (const DbpfEntry& entry : package.entries()) {
        descriptions += entry.type == kSdscType;
        relationships += entry.type == kSrelType;
    }
    hood.descriptions.reserve(descriptions);
    hood.relationships.reserve(relationships);
    for (const DbpfEntry& entry : package.entries()) {
        const uint32_t instance = entry.instance;
        switch (entry.type) {
            case kLotInfoType:
                loadRecordGuarded(hood, entry.type, "lot info " + hexString(instance), [&] {
                    LotInfo info = readLotInfo(package.read(entry));
                    // Checked before the lot is added, so a mismatch counts as a failed record and
                    // no lot appears.
                    if (info.lotId != instance) {
                        throw FormatError("lot ID " + std::to_string(static_cast<int32_t>(info.lotId)) +
                                          " differs from the instance");
                    }
                    Lot& lot = hood.lots.emplace_back();
                    lot.id = instance;
                    lot.info = std::move(info);
                });
                break;
            case type::BINX: state.binxEntries.push_back(entry); break;
            case type::CTSS:
                // The title is string 0 and the story string 1, in the interface language. A later
                // CTSS replaces both.
                loadRecordGuarded(hood, entry.type, "CTSS", [&] {
                    const StringTable table = parseStringTable(package.read(entry));
                    hood.storyName = table.get(0, uiLanguageCode());
                    hood.storyText = table.get(1, uiLanguageCode());
                });
                break;
            case kFamiType:
                loadRecordGuarded(hood, entry.type, "FAMI " + hexString(instance), [&] {
                    state.families.emplace_back(instance, readFami(package.read(entry)));
                });
                break;
            case kNgbhType:
                loadRecordGuarded(hood, entry.type, "NGBH", [&] { hood.record = readNgbh(package.read(entry)); });
                break;
            case type::STR:
                loadRecordGuarded(hood, entry.type, "STR# " + hexString(instance), [&] {
                    state.strings.insert_or_assign(instance, parseStringTable(package.read(entry)));
                });
                break;
            case kFamilyTiesType:
                loadRecordGuarded(hood, entry.type, "family ties", [&] { state.ties = readFamilyTies(package.read(entry)); });
                break;
            case kSdscType:
                loadRecordGuarded(hood, entry.type, "SDSC " + hexString(instance), [&] {
                    PersonBlock person = readSdsc(package.read(entry));
                    // Only the low 16 bits of the instance carry the neighbor ID: instance
                    // 0x00010005 must hold neighbor 5.
                    if (person.neighborId != (instance & 0xFFFF)) {
                        throw FormatError("neighbor ID " + std::to_string(person.neighborId) + " differs from the instance");
                    }
                    TaviDescription& description = hood.descriptions.emplace_back();
                    description.neighborId = person.neighborId;
                    description.person = std::move(person);
                });
                break;
            // Only the index entry is kept here; loadBinObjects gets the map together with the
            // package.
            case type::IDR3: state.idrByInstance.insert_or_assign(instance, entry); break;
            case kNidType:
                loadRecordGuarded(hood, entry.type, "NID", [&] { hood.identity = readNid(package.read(entry)); });
                break;
            case kSrelType:
                loadRecordGuarded(hood, entry.type, "SREL " + hexString(instance), [&] {
                    hood.relationships.push_back(readSrel(package.read(entry), instance));
                });
                break;
            case kSdnaType:
                loadRecordGuarded(hood, entry.type, "SDNA " + hexString(instance), [&] {
                    state.genetics.insert_or_assign(instance, readPropertySet(package.read(entry)));
                });
                break;
            default: break;
        }
    }
    // Runs while the package is still open and after all 3IDR entries are known.
    for (const DbpfEntry& binx : state.binxEntries) {
        loadRecordGuarded(hood, type::BINX, "BINX " + hexString(binx.instance),
                          [&] { loadBinObjects(package, binx, state.idrByInstance, state.bins); });
    }
}

// Sorts before indexing, since descriptionByGuid stores positions. When two descriptions share a
// GUID, the later one in the sorted list takes the index.
void joinDescriptions(Neighborhood& hood, LoadState& state) {
    sortOnce(hood.descriptions,
             [](const TaviDescription& a, const TaviDescription& b) { return a.neighborId < b.neighborId; });
    state.descriptionByGuid.reserve(hood.descriptions.size());
    for (size_t i = 0; i < hood.descriptions.size(); ++i) {
        TaviDescription& description = hood.descriptions[i];
        state.descriptionByGuid[description.person.characterGuid] = i;
        // Going through uint16_t keeps a negative value within 16 bits: -1 becomes 65535 instead
        // of being sign-extended. This is a first answer that joinFamilies may override.
        description.familyId = static_cast<uint16_t>(description.person.personData[kPersonFamilyId]);
        if (const auto dna = state.genetics.find(description.neighborId); dna != state.genetics.end()) {
            description.genetics = dna->second;
        }
    }
}

// Needs the index from joinDescriptions. The records are moved out of state.families, which is
// spent afterwards.
void joinFamilies(Neighborhood& hood, LoadState& state) {
    hood.families.reserve(state.families.size());
    for (auto& [id, record] : state.families) {
        Family& family = hood.families.emplace_back();
        family.id = id;
        family.record = std::move(record);
        if (id < kFirstUnnamedFamily) {
            family.name = catalogString(state.strings, id, 0);
            family.secondText = catalogString(state.strings, id, 1);
        }
        for (const uint32_t guid : family.record.members) {
            const auto member = state.descriptionByGuid.find(guid);
            // A member GUID without a description is skipped, so memberIds can be shorter than
            // record.members.
            if (member == state.descriptionByGuid.end()) continue;
            TaviDescription& description = hood.descriptions[member->second];
            family.memberIds.push_back(static_cast<int16_t>(description.neighborId));
            // Membership in a family record overrides the family ID from the person data. If two
            // families list the same person, the later one in package order wins, as sorting
            // happens only after this loop.
            description.familyId = id;
        }
        if (const auto bin = state.bins.find(id); bin != state.bins.end()) family.binObjects = bin->second;
    }
    sortOnce(hood.families, [](const Family& a, const Family& b) { return a.id < b.id; });
}

// Runs after joinFamilies, whose sorted list makes each lot's familyIds ascend.
void joinLots(Neighborhood& hood, const LoadState& state, const fs::path& folder) {
    sortOnce(hood.lots, [](const Lot& a, const Lot& b) { return a.id < b.id; });
    std::map<int32_t, fs::path> packages;
    for (fs::path& path : packagesIn(folder / "Lots")) {
        const int32_t id = lotIdFromFileName(path.stem().string());
        // A negative result means the file name gives no lot ID, and the file is passed over. For
        // two files with one ID, the later path wins.
        if (id >= 0) packages.insert_or_assign(id, std::move(path));
    }
    std::unordered_map<uint32_t, std::vector<uint32_t>> familiesByLot;
    for (const Family& family : hood.families) familiesByLot[family.record.lotId].push_back(family.id);
    for (Lot& lot : hood.lots) {
        lot.displayName = catalogString(state.strings, lot.id | kLotNameBit, 0);
        lot.displayDescription = catalogString(state.strings, lot.id | kLotNameBit, 1);
        // The texts in the lot's own record stand in when the string tables have none.
        if (lot.displayName.empty()) lot.displayName = lot.info.name;
        if (lot.displayDescription.empty()) lot.displayDescription = lot.info.description;
        // The file map has signed keys; an ID above INT32_MAX would turn negative in the cast, so
        // such a lot gets no package path.
        if (lot.id <= static_cast<uint32_t>(INT32_MAX)) {
            if (const auto it = packages.find(static_cast<int32_t>(lot.id)); it != packages.end()) lot.packagePath = it->second;
        }
        if (const auto it = familiesByLot.find(lot.id); it != familiesByLot.end()) lot.familyIds = it->second;
    }
}

// Appends the readable character files in path order and links each to its description by GUID. A
// file matching no description still stays in hood.characters.
void loadCharacters(Neighborhood& hood, const LoadState& state, const fs::path& folder,
                    const std::shared_ptr<const FileOpener>& files) {
    for (const fs::path& path : packagesIn(folder / "Characters")) {
        loadRecordGuarded(hood, kCharacterCountType, "character " + path.filename().string(), [&] {
            CharacterFile character = readCharacterFile(path, files);
            // Taken before the push, so it is the position the new character will have.
            const auto index = static_cast<int32_t>(hood.characters.size());
            hood.characters.push_back(std::move(character));
            const CharacterFile& added = hood.characters.back();
            if (const auto it = state.descriptionByGuid.find(added.guid); it != state.descriptionByGuid.end()) {
                TaviDescription& description = hood.descriptions[it->second];
                description.characterIndex = index;
                // The description's names are filled from the character file, so a load without
                // characters does not set them here.
                description.firstName = added.firstName;
                description.lastName = added.lastName;
            }
        });
    }
}

}  // namespace

// The count keeps only its first error, while every failure goes into hood.notes. The message is
// moved last, after firstError may have copied it.
void noteRecordFailure(Neighborhood& hood, ParseCount& count, std::string_view label, const std::exception& error) {
    ++count.failed;
    std::string message = std::string(label) + ": " + error.what();
    reportOnce("neighborhood", label, error.what());
    if (count.firstError.empty()) count.firstError = message;
    hood.notes.push_back(std::move(message));
}

Neighborhood loadNeighborhoodPackage(const fs::path& where, bool readCharacters,
                                     std::shared_ptr<const FileOpener> files) {
    Neighborhood hood;
    fs::path folder;
    if (fs::is_directory(fs::status(where))) {
        // A path ending in a separator has an empty file name, so "N001/" is taken as its parent
        // path, "N001".
        folder = where.has_filename() ? where : where.parent_path();
        hood.name = folder.filename().string();
        hood.packagePath = folder / (hood.name + std::string(kPackageSuffix) + ".package");
    } else {
        // Anything that is not a folder, even a path that does not exist, is taken as the package
        // file; opening it then reports the error.
        hood.packagePath = where;
        folder = where.parent_path();
        const std::string stem = where.stem().string();
        // "N001_Neighborhood" gives "N001". Without the suffix, find returns npos and the whole
        // stem becomes the name.
        hood.name = stem.substr(0, stem.find(kPackageSuffix));
    }

    LoadState state;
    {
        // The package lives only in this block, so it is closed before the joins, which work on
        // the gathered records alone.
        DbpfPackage package(hood.packagePath, files);
        readRecords(hood, package, state);
    }
    joinDescriptions(hood, state);
    joinFamilies(hood, state);
    joinLots(hood, state, folder);
    // Compared as unsigned 16-bit IDs, so -1 counts as 65535 and sorts after 5.
    sortOnce(hood.relationships, [](const Relationship& a, const Relationship& b) {
        return std::pair(static_cast<uint16_t>(a.from), static_cast<uint16_t>(a.to)) <
               std::pair(static_cast<uint16_t>(b.from), static_cast<uint16_t>(b.to));
    });
    // Flattens the ties of each neighbor into one list of (neighbor, other, type) entries.
    if (state.ties) {
        for (const FamilyTies::Tavi& tavi : state.ties->tavis)
            for (const FamilyTies::Tie& tie : tavi.ties)
                hood.familyTies.push_back({tavi.neighborId, tie.other, static_cast<int32_t>(tie.type)});
    }
    if (readCharacters) loadCharacters(hood, state, folder, files);
    return hood;
}

// Unlike packagesIn, this throws when folder is missing or cannot be read.
std::vector<fs::path> listNeighborhoods(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (fs::exists(entry.path() / (name + std::string(kPackageSuffix) + ".package"))) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace qvt::hood
