/*
 * Moves a built lot with its family out of a neighborhood into a bin folder, and places a bin lot
 * back on the terrain. Both directions run inside runEdit, take the neighborhood's lock first and
 * load the neighborhood afterwards, so that checks and new numbers rest on what is on disk. Every
 * package write and removal is then queued on one FileTransaction, and nothing counts as done
 * until its commit. The people's own records stay in the neighborhood throughout; the family
 * record, its texts and its picture are what travel in the bin package.
 */
#include "modes/hood_world/lot_bin.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>

#include "files/family.h"
#include "files/family_writer.h"
#include "files/neighborhood_loader.h"
#include "files/person.h"
#include "files/relationship.h"
#include "modes/hood_world/conform.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/numbers.h"
#include "modes/hood_world/package_rewrite.h"
#include "platform/file_write.h"
#include "res/package_replace.h"
#include "res/resource_key.h"
#include "res/string_table.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// The family's resources, all stored under the family id as instance. Moving out copies them to
// the bin package, and placing back strips them from the lot file, so both directions must use the
// same list.
constexpr uint32_t kFamilyTypes[] = {kFamiType, type::STR, kCollectionType};

// An empty path, a directory and a path whose status cannot be read all count as no file; nothing
// is thrown.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// Bin packages are staged in the neighborhood's folder: what stands in the bin under a
// temporary's name was left by a killed write.
void removeBinLeftovers(const fs::path& binFolder) {
    constexpr std::string_view endings[] = {".saving"};
    removeLeftoverTemporariesIn(binFolder, endings);
}

// One more than the largest bin number, counting every "cx_<n>.package" of the folder,
// read or not, so that the new lot never takes the name of a package the listing skipped.
uint32_t nextBinNumber(const fs::path& binFolder) {
    // With cx_00000003.package readable and cx_00000007.package damaged, the catalog gives 3, the
    // names give 7, and the result is 8. A folder that does not exist yet gives 1.
    uint32_t largest = 0;
    for (const BinLot& lot : readLotCatalog(binFolder)) largest = std::max(largest, lot.id);
    std::error_code error;
    for (fs::directory_iterator it(binFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string stem = it->path().stem().string();
        if (it->path().extension() != ".package" || !stem.starts_with("cx_")) continue;
        // A name such as cx_old.package has no number to parse; it is passed over instead of
        // stopping the move.
        try {
            largest = std::max(largest, decimalU32(std::string_view(stem).substr(3)));
        } catch (const std::logic_error&) {
        }
    }
    // Adding one to the largest 32-bit number would wrap to 0.
    if (largest == UINT32_MAX) throw std::runtime_error("the Lots & Houses bin is full");
    return largest + 1;
}

}  // namespace

EditResult moveLotToBin(const fs::path& folder, uint32_t lotId, const fs::path& binFolder, const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        if (binFolder.empty()) throw std::runtime_error("no Lots & Houses bin for this neighborhood");
        // Refused before the lock is taken and before leftovers are deleted, so a refusal leaves
        // the disk as it was.
        refuseGameDataWrite(gameFolder, binFolder);
        const NeighborhoodLock lock = lockForEdit(folder, gameFolder);
        const Neighborhood hood = loadNeighborhoodPackage(folder, false);
        const Lot* lot = hood.lot(lotId);
        if (!lot) throw std::runtime_error("no lot " + std::to_string(lotId));
        // A lot whose file is gone is reported the same way as one with nothing built on it.
        if (!fileExists(lot->packagePath) || !appraiseLot(*lot).built) throw std::runtime_error("empty lot");
        const uint32_t familyId = familyOnLot(hood, lotId);

        removeBinLeftovers(binFolder);
        // Runs before the folder is created; a missing folder simply counts as holding no lots.
        const uint32_t number = nextBinNumber(binFolder);
        std::error_code error;
        fs::create_directories(binFolder, error);
        if (error) throw fs::filesystem_error("create_directories", binFolder, error);
        const fs::path binPackage = binPackagePath(binFolder, number);

        // The bin package has to describe itself, since the neighborhood's record of the lot goes
        // away. The description is stored under instance 0, and readBinLot later recognizes a bin
        // lot by it.
        Replacements binAdded{{{kLotDescriptionType, 0}, lotDescriptionBytes(lot->info)}};
        Replacements hoodReplaced;
        Removals hoodRemoved{{kLotInfoType, lotId}, {type::STR, lotId | kLotNameBit}};
        std::optional<Replacements> thumbnail;
        const fs::path thumbnails = familyThumbnailsPath(hood);
        if (familyId) {
            const Family& family = *hood.family(familyId);
            std::set<TypeInstance> keys;
            for (const uint32_t type : kFamilyTypes) keys.insert({type, familyId});
            // A key is marked for removal only when its bytes were found and copied, so each
            // resource taken from the neighborhood is also in the bin.
            for (auto& [key, bytes] : readResources(hood.packagePath, keys)) {
                binAdded[key] = bytes;
                hoodRemoved.insert(key);
            }
            // thumbnail stays unset when there is no thumbnail package and is empty when that
            // package has no picture of this family. Either way the package is left alone below.
            if (fileExists(thumbnails)) {
                thumbnail = readResources(thumbnails, {{kThumbnailType, familyId}});
                for (const auto& [key, bytes] : *thumbnail) binAdded[key] = bytes;
            }
            const std::set<int16_t> members(family.memberIds.begin(), family.memberIds.end());
            // Ids arrive in different widths and signs, so they are compared by their low 16 bits:
            // 65534 from an unsigned field and -2 from a signed one are the same person.
            const auto isMember = [&](int64_t id) { return members.count(static_cast<int16_t>(id)) != 0; };
            uint64_t dropped = 0;
            for (const Relationship& r : hood.relationships) {
                // Relationships inside the family and those wholly outside it stay; only those
                // that cross the border are dropped.
                if (isMember(r.from) == isMember(r.to)) continue;
                // The instance holds from in the high half and to in the low half: from 3 to 18
                // gives 0x00030012. The cast to 16 bits first keeps a negative id's sign bits out
                // of the other half.
                hoodRemoved.insert({kSrelType, static_cast<uint32_t>(static_cast<uint16_t>(r.from)) << 16 |
                                                   static_cast<uint16_t>(r.to)});
                ++dropped;
            }
            for (const TaviDescription& d : hood.descriptions) {
                PersonBlock person = d.person;
                const bool member = isMember(d.neighborId);
                // Each person loses the ids from the other side, in both directions. With members
                // 3 and 4, person 3 listing 4 and 18 keeps 4, and outsider 18 listing 3 and 20
                // keeps 20.
                std::erase_if(person.relationIds, [&](uint32_t other) { return isMember(other) != member; });
                // Only a shortened list is written back; other records keep their stored bytes.
                if (person.relationIds.size() != d.person.relationIds.size()) {
                    hoodReplaced[{kSdscType, d.neighborId}] = person.serialize();
                }
            }
            result.notes.push_back("family " + std::to_string(familyId) + " \"" + family.name + "\" goes with the lot (" +
                                   std::to_string(dropped) + " relationships with other Tavis dropped)");
        }

        // One change: the lot is in the bin or in the neighborhood, never in both or neither.
        // The bin package is staged in the neighborhood's folder, whose lock covers its
        // leftovers, and takes the next free number when another program took this one.
        FileTransaction change(lock.journal());
        DbpfPackage source(lot->packagePath);
        change.create(binPackage, rewrittenPackage(source, binAdded, {}).serialize(), lock.folder());
        // The lot file is closed before the commit deletes it, as some systems refuse to delete an
        // open file.
        source.closeFile();
        rewritePackage(change, hood.packagePath, hoodReplaced, hoodRemoved);
        if (thumbnail && !thumbnail->empty()) rewritePackage(change, thumbnails, {}, {{kThumbnailType, familyId}});
        change.remove(lot->packagePath);
        // The note takes the name from the commit and not from binPackage, whose number may have
        // been taken meanwhile.
        const std::vector<fs::path> placed = change.commit();
        result.notes.push_back("lot " + std::to_string(lotId) + " moved to the bin as " + placed.at(0).filename().string());
        result.ok = true;
    });
}

namespace {

// Queues the family's return on the caller's transaction and leaves the commit to the caller.
// Without a family record it queues nothing and returns a note saying so.
std::string bringFamilyBack(FileTransaction& change, const Neighborhood& hood, const BinLot& bin, uint32_t newLotId) {
    const Replacements found = readResourcesOfInstance(bin.packagePath, bin.familyId);
    const auto fami = found.find({kFamiType, bin.familyId});
    if (fami == found.end()) return "the bin lot's family record is missing";

    uint32_t id = bin.familyId;
    // A taken id is replaced by one more than the largest: with families 1, 4 and 9 in the
    // neighborhood, a returning family 4 becomes 10.
    if (hood.family(id)) {
        id = 1;
        for (const Family& family : hood.families) id = std::max(id, family.id + 1);
    }
    FamilyRecord record = readFami(fami->second);
    record.lotId = newLotId;
    if (record.familyNumber == bin.familyId) record.familyNumber = id;  // the record's own copy of its id
    Replacements added{{{kFamiType, id}, record.serialize()}};
    std::string name;
    // The texts and the collection are optional. They move to the new id with the record, and the
    // name is read here just for the note.
    for (const uint32_t type : {type::STR, kCollectionType}) {
        const auto it = found.find({type, bin.familyId});
        if (it == found.end()) continue;
        added[{type, id}] = it->second;
        if (type == type::STR) name = parseStringTable(it->second).get(0, uiLanguageCode());
    }
    // The members' own records still hold the old id, so they need rewriting only after a
    // renumbering. Members are found by guid, and one no longer in the neighborhood is skipped.
    if (id != bin.familyId) {
        for (const uint32_t guid : record.members) {
            const TaviDescription* member = hood.taviDescriptionByGuid(guid);
            if (!member) continue;
            PersonBlock person = member->person;
            person.personData[kPersonFamilyId] = static_cast<int16_t>(id);
            added[{kSdscType, member->neighborId}] = person.serialize();
        }
    }
    rewritePackage(change, hood.packagePath, added, {});

    const auto picture = found.find({kThumbnailType, bin.familyId});
    const fs::path thumbnails = familyThumbnailsPath(hood);
    std::error_code error;
    const bool haveThumbnails = fs::exists(thumbnails, error);
    // A missing thumbnail package only means the picture is not restored; any other error stops
    // the edit before its commit.
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("exists", thumbnails, error);
    if (picture != found.end() && haveThumbnails) {
        rewritePackage(change, thumbnails, {{{kThumbnailType, id}, picture->second}}, {}, kThumbnailGroup);
    }
    return "family " + std::to_string(id) + " \"" + name + "\" came back with the lot";
}

}  // namespace

// For a caller without a transaction: takes the lock, queues the family and commits at once.
// placeLotFromBin uses the other overload, so that the family and the lot land together.
std::string bringFamilyBack(const Neighborhood& hood, const BinLot& bin, uint32_t newLotId) {
    const NeighborhoodLock lock = NeighborhoodLock::acquire(hood.packagePath.parent_path());
    FileTransaction change(lock.journal());
    std::string note = bringFamilyBack(change, hood, bin, newLotId);
    change.commit();
    return note;
}

EditResult placeLotFromBin(const fs::path& folder, const SiteContext& given, const BinLot& bin, int32_t x, int32_t y,
                           int facing, const fs::path& gameFolder) {
    return runEdit({}, [&](EditResult& result) {
        refuseGameDataWrite(gameFolder, neighborhoodPackagePath(folder));
        if (!given.neighborhood) throw std::runtime_error("no neighborhood");
        const NeighborhoodLock lock = lockForEdit(folder, gameFolder);
        // As it is on disk under the lock: another program's lots and families count.
        const Neighborhood hood = loadNeighborhoodPackage(folder, false);
        // A copy, so that the pointer to the local neighborhood does not get into the caller's
        // context.
        SiteContext context = given;
        context.neighborhood = &hood;
        removeBinLeftovers(bin.packagePath.parent_path());
        if (!fileExists(bin.packagePath))
            throw std::runtime_error("the bin lot " + bin.packagePath.filename().string() + " is no longer in the bin");
        // Brings any facing into 0 to 3 before it indexes the edge arrays: 5 becomes 1 and -1
        // becomes 3.
        facing &= 3;
        const SiteCheck check = checkLotMove(context, bin.info, 0, x, y, facing);
        if (!check.fits) throw std::runtime_error("cannot place the lot here: " + check.reason);

        const uint32_t lotId = newLotId(hood, folder);
        result.lotId = lotId;
        // The lot takes the height of the road along its front edge, or 0 when no road runs there.
        const float ground = check.roadOnEdge[facing] ? check.edgeHeight[facing] : 0.0f;
        const LotInfo info = makeLotInfo(bin.info, lotId, std::max(x, 0), std::max(y, 0), bin.info.orientation, ground,
                                         facing);
        const TileRect rect = footprint(info);
        const ConformPlan plan = conformToLot(context, rect, facing, ground);
        result.notes.insert(result.notes.end(), plan.lines.begin(), plan.lines.end());

        const fs::path lotPath = lotPackagePath(neighborhoodPackagePath(folder).parent_path(), hood.name, lotId);
        std::error_code error;
        fs::create_directories(lotPath.parent_path(), error);
        if (error) throw fs::filesystem_error("create_directories", lotPath.parent_path(), error);
        FileTransaction change(lock.journal());
        {
            // The family's resources go to the neighborhood, so the placed lot file is written
            // without them. The block closes the bin package before the commit may delete it.
            Removals family;
            for (const uint32_t type : kFamilyTypes) family.insert({type, bin.familyId});
            family.insert({kThumbnailType, bin.familyId});
            DbpfPackage source(bin.packagePath);
            change.write(lotPath, rewrittenPackage(source, {}, bin.familyId ? family : Removals{}).serialize());
        }
        applyLotToNeighborhood(change, neighborhoodPackagePath(folder), context, info, lotId, result.notes, false,
                               {plan.heights, rect, false, plan.changedRoads});
        // Only a bin lot with a family is used up by placing it; one without stays and can be
        // placed again. Packages in the game's own data are kept in both cases.
        if (bin.familyId) {
            result.notes.push_back(bringFamilyBack(change, hood, bin, lotId));
            if (!isInsideGameData(gameFolder, bin.packagePath)) change.remove(bin.packagePath);
        }
        change.commit();
        result.notes.push_back("lot " + std::to_string(lotId) + " \"" + bin.info.name + "\" from the bin (" +
                               bin.packagePath.filename().string() + ") placed at (" + std::to_string(info.x) + ", " +
                               std::to_string(info.y) + "), front " + std::to_string(facing));
        result.ok = true;
    });
}

}  // namespace qvt::hood
