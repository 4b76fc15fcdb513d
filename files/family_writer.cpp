/*
 * Adds a new family to a neighborhood folder. writeFamily copies the source if needed, derives new
 * ids from the highest ones in use, has each member's character package staged and gathers new or
 * changed bodies in a map by key. It then rebuilds the neighborhood package from the old entries
 * and that map, and one commit at the end covers the package and the character files.
 * writeFamilyThumbnail is a separate change to another package, made with the family id that
 * writeFamily returns.
 */
#include "files/family_writer.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "files/character_names.h"
#include "files/character_temp_dir.h"
#include "files/family_bodies.h"
#include "files/folder_paths.h"
#include "files/neighborhood_copy.h"
#include "files/neighborhood_loader.h"
#include "files/neighborhood_lock.h"
#include "files/ngbh.h"
#include "files/person.h"
#include "platform/environment.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/package_replace.h"
#include "res/resource_writers.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackageEnding = "_Neighborhood.package";
// Families with ids from here up are left out of the search for the highest id. A new id is
// therefore at most 0x7000 (28672), which still fits the int16_t of the person data.
constexpr uint32_t kFamilyIdLimit = 0x7000;

using TypeGroupInstance = std::tuple<uint32_t, uint32_t, uint32_t>;

// Leaves out the key's fourth part, so a body made here matches an existing entry whatever that
// part is.
TypeGroupInstance shortKey(const ResourceKey& key) { return {key.type, key.group, key.instance}; }

// Long enough for another program's copy of a large neighborhood.
constexpr std::chrono::seconds kCopyLockWait{120};

// The generator comes by reference, so members draw one after another from a single sequence; the
// same seed and member list give the same values.
PersonBlock memberDescription(const NewFamilyMember& member, uint16_t neighborId, uint32_t guid, uint32_t familyId,
                              std::mt19937& random) {
    PersonBlock person = newTaviDescription(neighborId, guid);
    auto& data = person.personData;
    // n counts personality values from 1. The pair {3, 5} takes personality[4], so a value of 7
    // there becomes 700 in data[3].
    const auto trait = [&](size_t n) { return static_cast<int16_t>(100 * member.personality[n - 1]); };
    // Each of the five values is stored twice, once within indexes 2 to 7 and once within 47 to
    // 51, in a different order.
    const std::pair<size_t, size_t> traits[] = {{2, 2}, {3, 5}, {5, 3}, {6, 1}, {7, 4},
                                                {47, 4}, {48, 2}, {49, 5}, {50, 1}, {51, 3}};
    for (const auto& [index, value] : traits) data[index] = trait(value);
    data[46] = static_cast<int16_t>(member.personValue46);
    data[58] = lifeStageFromAge(member.ageFlag);
    data[kPersonFamilyId] = static_cast<int16_t>(familyId);
    data[65] = member.gender == 1 ? 1 : 0;
    data[70] = static_cast<int16_t>(member.personValue70);
    data[81] = member.kindCode == 2 ? 1 : 0;
    data[82] = member.kindCode == 2 ? 1000 : 500;
    data[91] = 25;
    data[118] = 3100;
    // Eighteen draws per member, each from 0 to 1000. Adding or removing a draw shifts the values
    // of every later member for a given seed.
    for (size_t i = 124; i <= 141; ++i) data[i] = static_cast<int16_t>(random() % 1001);
    data[156] = 25;
    data[158] = 1;
    return person;
}

std::vector<uint8_t> geneticsBody(const std::map<std::string, std::string>& genetics) {
    return writePropertySetXml(PropertySet(genetics.begin(), genetics.end()));
}

}  // namespace

// The default ageFlag of NewFamilyMember, 8, has no case of its own and gives 19.
int16_t lifeStageFromAge(int32_t ageFlag) {
    switch (ageFlag) {
        case 1: return 2;
        case 2: return 3;
        case 4: return 16;
        case 16: return 51;
        case 32: return 1;
        default: return 19;
    }
}

fs::path userNeighborhoodsFolder() {
    const std::optional<std::string> home = env::value("HOME");
    return fs::path(home ? *home : ".") / "Documents" / "quolvet" / "Neighborhoods";
}

void ensureNeighborhoodCopy(const fs::path& source, const fs::path& target) {
    // Checked before anything is copied, since the copy would otherwise land inside the tree being
    // read. A target equal to the source is refused too.
    if (isWithinFolder(target, source))
        throw std::runtime_error("refusing to copy a neighborhood into itself (" + target.string() + ")");
    copyNeighborhoodOnce(source, target, findNeighborhoodPackage(source).filename().string(), kCopyLockWait);
}

// Directory iteration has no defined order, so the smallest path is chosen to get the same package
// on each call. The size test leaves out a file named just like the ending, with no prefix.
fs::path findNeighborhoodPackage(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > kPackageEnding.size() && name.ends_with(kPackageEnding)) found.push_back(entry.path());
    }
    if (found.empty()) throw std::runtime_error("no _Neighborhood.package in " + folder.string());
    return *std::min_element(found.begin(), found.end());
}

FamilyWriteResult writeFamily(const fs::path& source, const fs::path& target, const std::string& familyName,
                              const std::string& secondText, const std::vector<NewFamilyMember>& members,
                              uint32_t seed, bool writeInPlace) {
    if (members.empty()) throw std::runtime_error("a family needs at least one Tavi");
    // equivalent compares the files themselves, so a link or another spelling of the source folder
    // counts as in place. exists comes first because a target that is still to be created cannot
    // be compared.
    const bool inPlace = fs::exists(target) && fs::equivalent(target, source);
    if (inPlace && !writeInPlace)
        throw std::runtime_error("refusing to write into the source neighborhood " + source.string());
    if (!inPlace) ensureNeighborhoodCopy(source, target);

    FamilyWriteResult result;
    result.folder = target;
    const fs::path packagePath = findNeighborhoodPackage(target);
    const std::string prefix = folderName(target);
    const Neighborhood hood = loadNeighborhoodPackage(packagePath, false);

    uint32_t familyId = 0;
    // With families 1, 2 and 0x7001 the highest counted is 2 and the new one becomes 3; with none
    // the new id is 1.
    for (const Family& family : hood.families)
        if (family.id < kFamilyIdLimit) familyId = std::max(familyId, family.id);
    ++familyId;
    uint16_t neighborId = 0;
    // If the highest neighbor id is 41, the members get 42, 43 and so on, in member order.
    for (const TaviDescription& tavi : hood.descriptions) neighborId = std::max(neighborId, tavi.neighborId);
    neighborId = static_cast<uint16_t>(neighborId + 1);
    if (neighborId == 0) neighborId = 1;

    const fs::path characters = target / "Characters";
    // The folder must exist before character files are staged in it.
    fs::create_directories(characters);
    FileTransaction change(target / kEditJournalName);
    const fs::path temp = characterTempDir();
    const fs::path numbered[] = {characters, temp, temp / "NPCs"};
    uint32_t fileNumber = nextCharacterNumber(prefix, numbered);

    result.familyId = familyId;
    std::mt19937 random(seed);
    FamilyRecord record;
    record.version = kFamiVersion;
    record.familyNumber = familyId;
    record.funds = 20000;
    record.word6 = 1;

    // The map's order by type, group and instance also fixes the order in which new resources are
    // appended to the package.
    std::map<TypeGroupInstance, std::vector<uint8_t>> added;
    for (const NewFamilyMember& member : members) {
        const std::string stem = characterFileStem(prefix, fileNumber);
        const fs::path path = characters / (stem + ".package");
        if (!member.writeCharacter) throw std::runtime_error("no character writer for " + member.firstName);
        // The GUID is known only once the character is written, so the description and the family
        // record's member list are filled in after this call. An exception here leaves the
        // function before the commit.
        const uint32_t guid = member.writeCharacter(stem, change.stage(path));
        result.characterPaths.push_back(path);
        result.neighborIds.push_back(neighborId);
        record.members.push_back(guid);
        added[{kSdscType, kAddedGroup, neighborId}] =
            memberDescription(member, neighborId, guid, familyId, random).serialize();
        if (!member.genetics.empty()) added[{kSdnaType, kAddedGroup, neighborId}] = geneticsBody(member.genetics);
        neighborId = static_cast<uint16_t>(neighborId + 1);
        ++fileNumber;
    }
    // Serialized after the loop, when the record holds the GUIDs of all members.
    added[{kFamiType, kAddedGroup, familyId}] = record.serialize();
    added[{type::STR, kAddedGroup, familyId}] = writeNameTable({familyName, secondText});

    DbpfPackage package(packagePath);
    std::vector<ResourceKey> clothing;
    for (const NewFamilyMember& member : members) clothing.insert(clothing.end(), member.clothing.begin(), member.clothing.end());
    // The members' clothing is joined first, so an item two of them bought is added once. The last
    // argument is empty because the map holds no BINX, 3IDR or collection yet.
    for (AddedResource& item : addBoughtClothes(package, familyId, clothing, {})) added[shortKey(item.key)] = std::move(item.bytes);

    const auto hasTies = [](const NewFamilyMember& m) { return !m.ties.empty(); };
    // When no member has ties, an existing ties record goes through the copy loop below unchanged.
    if (std::any_of(members.begin(), members.end(), hasTies)) {
        // Of several ties records the last in the index is the one extended.
        const DbpfEntry* last = nullptr;
        for (const DbpfEntry& entry : package.entries())
            if (entry.type == kFamilyTiesType) last = &entry;
        FamilyTies ties;
        if (last) ties = readFamilyTies(package.read(*last));
        for (size_t k = 0; k < members.size(); ++k) {
            for (const auto& [index, type] : members[k].ties) {
                // Ties name members by index, and one outside the list is skipped. With neighbor
                // ids 42 and 43, the pair (1, 2) of member 0 adds a spouse tie from 42 to 43; the
                // way back needs (0, 2) on member 1.
                if (index >= members.size()) continue;
                addFamilyTie(ties, static_cast<int16_t>(result.neighborIds[k]), static_cast<uint32_t>(type),
                             static_cast<int16_t>(result.neighborIds[index]));
            }
        }
        // Reusing the existing key makes the new body replace the old record instead of standing
        // beside it.
        const ResourceKey key = last ? last->key() : ResourceKey{kFamilyTiesType, kAddedGroup, 0, 0};
        added[shortKey(key)] = familyTiesBody(ties);
    }

    // Only the first NGBH record gets slots; a package without one is written without them.
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != kNgbhType) continue;
        NgbhRecord ngbh = readNgbh(package.read(entry));
        ngbh.familySlots.push_back({familyId, {}, {}});
        for (const uint16_t id : result.neighborIds) ngbh.taviSlots.push_back({id, {}, {}});
        added[shortKey(entry.key())] = ngbh.serialize();
        break;
    }

    DbpfWriter writer;
    for (const DbpfEntry& entry : package.entries()) {
        // The old DIR lists the compressed entries of the old package and would not match the
        // rebuilt one.
        if (entry.type == type::DIR) continue;
        if (auto it = added.find(shortKey(entry.key())); it != added.end()) {
            // A replaced entry keeps its place and its full key. Erasing it leaves only new
            // resources in the map for the loop after this one.
            writer.add(entry.key(), std::move(it->second), true);
            added.erase(it);
        } else {
            // Untouched entries are copied as stored, without unpacking, so their size and
            // compression flag have to go along.
            writer.addEntry(entry.key(), package.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    for (auto& [key, bytes] : added) writer.add({std::get<0>(key), std::get<1>(key), std::get<2>(key), 0}, std::move(bytes), true);
    package.closeFile();
    // The reader is closed before its own file is replaced, and nothing is read from it
    // afterwards.
    change.write(packagePath, writer.serialize());
    change.commit();
    return result;
}

void writeFamilyThumbnail(const fs::path& folder, uint32_t familyId, const std::vector<uint8_t>& image) {
    const std::string packageName = findNeighborhoodPackage(folder).filename().string();
    // The prefix ends at the first underscore: N001_Neighborhood.package gives N001.
    const std::string prefix = packageName.substr(0, packageName.find('_'));
    const fs::path path = folder / "Thumbnails" / (prefix + "_FamilyThumbnails.package");
    uint32_t group = kThumbnailGroup;
    DbpfWriter writer;
    if (fs::exists(path)) {
        // The reader lives only in this block, so it is gone before the file is replaced below.
        DbpfPackage package(path);
        for (const DbpfEntry& entry : package.entries()) {
            // Has to come before the skip, so that the group is learned even when the family's old
            // picture is the only one. The constant is used when there are no pictures yet.
            if (entry.type == kThumbnailType) group = entry.group;
            if (entry.type == type::DIR || (entry.type == kThumbnailType && entry.instance == familyId)) continue;
            writer.addEntry(entry.key(), package.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    writer.add({kThumbnailType, group, familyId, 0}, image, true);
    fs::create_directories(path.parent_path());
    writePackageReplacing(writer, path, ".new");
}

}  // namespace qvt::hood
