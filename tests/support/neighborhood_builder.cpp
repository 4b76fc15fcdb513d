/*
 * Builds neighborhood test data in two steps: free functions turn records into bytes, and the
 * builder gathers those bytes as resources and files until a folder is written. The chained calls
 * only store things in memory; serialization of a record happens at the call, so later changes to
 * it have no effect. Resources of the main package pile up in a list in call order, while lot,
 * character and other files sit in maps keyed by name, where a repeated name replaces the earlier
 * entry. Nothing reaches the disk before the final write, which leaves the builder unchanged and
 * can be repeated for another parent.
 */
#include "tests/support/neighborhood_builder.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "res/byte_writer.h"
#include "res/dbpf_writer.h"
#include "res/resource_writers.h"
#include "tests/support/object_definition_builder.h"

namespace qvt::test {
namespace fs = std::filesystem;

namespace {

// Fixtures need no sync: a plain write keeps folders of hundreds of packages quick.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // The stream does not create folders, so this call is what brings the neighborhood folder and
    // its subfolders into being.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a failure that shows only at the flush, such
    // as a full disk, still throws.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

hood::NgbhRecord sampleNgbh() {
    hood::NgbhRecord r;
    r.version = hood::kNgbhVersion;
    r.wordA = 0xA1A2A3A4;
    r.wordB = 256;
    r.wordC = 192;
    r.terrainType = "Desert";
    // The index is unsigned, so the first seven results wrap and the cast to 16 bits brings them
    // back as negatives: index 0 gives -700, 7 gives 0 and 8 gives 100. The field is thus tried
    // with both signs.
    for (size_t i = 0; i < r.shorts.size(); ++i) r.shorts[i] = static_cast<int16_t>(100 * i - 700);
    // The token lists mix several, one and no values, and the slots below leave one or both of
    // their lists empty, so a zero count in the middle of the record is exercised too.
    r.globalTokens1 = {{0x11110001, 0x8001, {1, 2, 3}}};
    r.globalTokens2 = {{0x11110002, 2, {}}, {0x11110003, 3, {0xFFFF}}};
    r.lotSlots = {{10, {{0x22220001, 1, {5}}}, {}}};
    r.familySlots = {{1, {}, {{0x33330001, 4, {6, 7}}}}, {2, {}, {}}};
    r.taviSlots = {{5, {{0x44440001, 5, {}}}, {{0x44440002, 6, {8}}}}};
    r.flag = true;
    return r;
}

hood::FamilyRecord sampleFamily(uint32_t id, std::vector<uint32_t> members, uint32_t lotId) {
    hood::FamilyRecord f;
    f.word1 = 0x0101;
    f.lotId = lotId;
    f.familyNumber = id;
    // Derived from the id so that families differ from each other: id 3 holds 20003.
    f.funds = 20000 + id;
    f.word5 = 0x0505;
    f.word6 = 1;
    f.members = std::move(members);
    f.trailingWord = 0x7777;
    return f;
}

hood::PersonBlock samplePerson(uint16_t neighborId, uint32_t guid, uint16_t familyId) {
    hood::PersonBlock p;
    p.firstWord = 0x70;
    p.version = hood::kSdscVersion;
    p.word2 = 0x20;
    for (size_t i = 0; i < p.personData.size(); ++i) p.personData[i] = static_cast<int16_t>(i * 3 - 100);
    // Must follow the loop, which fills every entry, this one included, with its pattern value.
    p.personData[hood::kPersonFamilyId] = static_cast<int16_t>(familyId);
    p.neighborId = neighborId;
    p.characterGuid = guid;
    p.word3 = 3;
    p.relationIds = {neighborId + 1u, neighborId + 2u};
    p.lastByte = 1;
    return p;
}

// Fields that a base version lacks keep their defaults, so a record read back can be compared
// whole. Each threshold names the last version without the field: base version 4 has heights but
// no word1 or texts, 6 adds those but no floatValue, and 8 has everything.
hood::LotInfo sampleLotInfo(uint32_t lotId, uint16_t baseVersion) {
    hood::LotInfo l;
    l.version = 13;
    l.baseVersion = baseVersion;
    l.width = 2;
    l.depth = 3;
    l.kind = 0x81;
    l.roadEdges = 0x5;
    l.orientation = 1;
    if (baseVersion > 4) l.word1 = 0x0C;
    if (baseVersion > 5) {
        l.name = "Lot " + std::to_string(lotId);
        l.description = "a lot of the neighborhood";
    }
    if (baseVersion > 3) {
        // Heights belong to the corners of the tiles, one more than the tiles along each side: 2
        // by 3 tiles need 3 * 4 = 12 values. Width and depth must therefore be set before this
        // loop. Adding the index makes each corner distinct, so a swapped order shows.
        for (uint32_t i = 0; i < (l.width + 1) * (l.depth + 1); ++i) l.heights.push_back(0x3F800000 + i);
    }
    if (baseVersion > 6) l.floatValue = 2.5f;
    if (baseVersion > 7) l.word2 = 0x0202;
    l.x = 40 + lotId;
    l.y = 60;
    l.word3 = 0x0303;
    l.lotId = lotId;
    l.facing = 2;
    l.texture = "lottexture-test-01";
    l.tail = {0xDE, 0xAD, 0x00};
    return l;
}

hood::Relationship sampleRelationship(int16_t from, int16_t to, std::vector<int32_t> values) {
    hood::Relationship r;
    r.from = from;
    r.to = to;
    r.header = 2;
    r.values = std::move(values);
    return r;
}

std::vector<uint8_t> wordBytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (const uint32_t word : words) appendU32(out, word);
    return out;
}

std::vector<uint8_t> nidBytes(const hood::NidRecord& nid) {
    std::vector<uint8_t> out;
    appendU32(out, nid.version);
    appendU32(out, static_cast<uint32_t>(nid.name.size()));
    appendBytes(out, nid.name);
    appendU32(out, nid.number);
    // The second number and string exist only from version 5 on; for an older version they are
    // dropped even when the record has them set.
    if (nid.version > 4) {
        appendU32(out, nid.secondNumber);
        appendU32(out, static_cast<uint32_t>(nid.secondString.size()));
        appendBytes(out, nid.secondString);
    }
    return out;
}

// Both levels are a 32-bit count followed by that many entries, with the ids as 16-bit words and
// no padding. One entry with two ties takes 8 + 10 + 2 * 6 = 30 bytes.
std::vector<uint8_t> familyTiesBytes(const hood::FamilyTies& ties) {
    std::vector<uint8_t> out;
    appendU32(out, ties.version);
    appendU32(out, static_cast<uint32_t>(ties.tavis.size()));
    for (const hood::FamilyTies::Tavi& tavi : ties.tavis) {
        appendU16(out, static_cast<uint16_t>(tavi.neighborId));
        appendU32(out, tavi.value);
        appendU32(out, static_cast<uint32_t>(tavi.ties.size()));
        for (const hood::FamilyTies::Tie& tie : tavi.ties) {
            appendU32(out, tie.type);
            appendU16(out, static_cast<uint16_t>(tie.other));
        }
    }
    return out;
}

std::vector<uint8_t> binxBytes(std::string_view binIndex, std::string_view objectIndex) {
    PropertySet set;
    if (!binIndex.empty()) set["binidx"] = binIndex;
    if (!objectIndex.empty()) set["objectidx"] = objectIndex;
    return writePropertySetXml(set);
}

std::string characterFileName(std::string_view hood, uint32_t n) {
    char number[16];
    // Five digits is a minimum width: 7 becomes "00007", while 123456 keeps all six. The largest
    // 32-bit value has ten digits, so the buffer of 16 holds any n.
    std::snprintf(number, sizeof number, "%05u", n);
    return std::string(hood) + "_User" + number + ".package";
}

std::string lotFileName(std::string_view hood, uint32_t lotId) {
    return std::string(hood) + "_Lot" + std::to_string(lotId) + ".package";
}

// List 2 with key 9 and indices 4 and 5 sets lk2=9, ls2=2, le2_0=4 and le2_1=5, and raises listcnt
// to at least 3. The indices refer to positions in partKeys and are not checked here, so the keys
// may be filled in afterwards. A second call for the same list with fewer indices lowers ls but
// leaves the surplus le entries.
CharacterSpec& CharacterSpec::outfit(uint32_t list, uint32_t key, const std::vector<uint32_t>& partIndices) {
    const std::string w = std::to_string(list);
    properties["lk" + w] = std::to_string(key);
    properties["ls" + w] = std::to_string(partIndices.size());
    for (size_t i = 0; i < partIndices.size(); ++i) properties["le" + w + "_" + std::to_string(i)] = std::to_string(partIndices[i]);
    const uint32_t count = hood::propertyUint(properties, "listcnt", 0);
    // The count only rises, so lists can be added in any order; a number that was skipped is still
    // covered by it.
    if (list + 1 > count) properties["listcnt"] = std::to_string(list + 1);
    return *this;
}

std::vector<PackageResource> characterResources(const CharacterSpec& spec) {
    std::vector<PackageResource> out;
    ObjdBuilder objd;
    // The GUID alone would grow the definition to just 14 words; asking for 80 gives it a fixed
    // length whatever else is set.
    objd.name(spec.objectName).wordCount(80).guid(spec.guid);
    if (spec.objectType != 0) objd.word(objd_word::Type, spec.objectType);
    out.push_back({{type::OBJD, kHoodGroup, 0x80, 0}, objd.build()});
    if (!spec.firstName.empty() || !spec.lastName.empty() || !spec.description.empty()) {
        // The description stands between the two names. Any one of the texts brings in all three,
        // with empty strings holding the places of the others.
        out.push_back({{type::CTSS, kHoodGroup, 0x2000, 0}, writeStringTable({spec.firstName, spec.description, spec.lastName})});
    }
    if (spec.withAged) {
        out.push_back({{hood::kAgedType, kHoodGroup, 1, 0}, writePropertySetXml(spec.properties)});
        // Shares group and instance with the property set above, which is how the two are paired.
        // Without that set the part keys are not written at all.
        if (!spec.partKeys.empty()) out.push_back({{type::IDR3, kHoodGroup, 1, 0}, writeResourceKeyList(spec.partKeys)});
    }
    out.insert(out.end(), spec.code.begin(), spec.code.end());
    return out;
}

NeighborhoodBuilder::NeighborhoodBuilder(std::string name) : name_(std::move(name)) {}

NeighborhoodBuilder& NeighborhoodBuilder::ngbh(const hood::NgbhRecord& record) {
    return resource(hood::kNgbhType, 0, record.serialize());
}

NeighborhoodBuilder& NeighborhoodBuilder::identity(const hood::NidRecord& nid) {
    return resource(hood::kNidType, 0, nidBytes(nid));
}

NeighborhoodBuilder& NeighborhoodBuilder::displayNames(std::string_view name, std::string_view description) {
    return resource(type::CTSS, 1, writeStringTable({std::string(name), std::string(description)}));
}

// The resource instance comes from the id argument, not from the record's familyNumber, so the
// caller keeps them equal, or lets them differ for a test of a mismatch.
NeighborhoodBuilder& NeighborhoodBuilder::family(uint32_t id, const hood::FamilyRecord& record, std::string_view name,
                                                 std::string_view secondText) {
    resource(hood::kFamiType, id, record.serialize());
    // Either text alone is enough for the table, and both are then written so that the second
    // keeps its position.
    if (!name.empty() || !secondText.empty()) {
        resource(type::STR, id, writeStringTable({std::string(name), std::string(secondText)}));
    }
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::tavi(const hood::PersonBlock& person, const PropertySet& genetics) {
    resource(hood::kSdscType, person.neighborId, person.serialize());
    if (!genetics.empty()) resource(hood::kSdnaType, person.neighborId, writePropertySetXml(genetics));
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::relationship(const hood::Relationship& relationship) {
    // The source id fills the high half and the target id the low half: 1 to 2 is 0x00010002 and 2
    // to 1 is 0x00020001, so each direction has its own resource. Going through uint16_t stops
    // sign extension; without it a target of -1 would overwrite the high half with ones.
    const uint32_t instance = static_cast<uint32_t>(static_cast<uint16_t>(relationship.from)) << 16 |
                              static_cast<uint16_t>(relationship.to);
    return resource(hood::kSrelType, instance, relationship.serialize());
}

NeighborhoodBuilder& NeighborhoodBuilder::familyTies(const hood::FamilyTies& ties) {
    return resource(hood::kFamilyTiesType, 0, familyTiesBytes(ties));
}

NeighborhoodBuilder& NeighborhoodBuilder::lot(const hood::LotInfo& info, std::string_view displayName,
                                              std::string_view displayDescription) {
    resource(hood::kLotInfoType, info.lotId, info.serialize());
    if (!displayName.empty() || !displayDescription.empty()) {
        // The added bit keeps lot names apart from family names, which use the same resource type
        // and group: family 5 has its table at 5, lot 5 at 0x8005.
        resource(type::STR, info.lotId | hood::kLotNameBit,
                 writeStringTable({std::string(displayName), std::string(displayDescription)}));
    }
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::binItem(uint32_t instance, uint32_t familyId, const ResourceKey& item) {
    // The two strings are positions in the key list written next: 0 is the family's collection and
    // 1 the item. Reordering that list means changing them as well.
    resource(type::BINX, instance, binxBytes("0", "1"));
    return resource(type::IDR3, instance,
                    writeResourceKeyList({{hood::kCollectionType, kHoodGroup, familyId, 0}, item}));
}

// Appends without looking for an equal key, so adding the same type and instance twice leaves both
// in the list.
NeighborhoodBuilder& NeighborhoodBuilder::resource(uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
    resources_.push_back({{type, kHoodGroup, instance, 0}, std::move(bytes)});
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::lotPackage(uint32_t lotId, std::vector<PackageResource> resources) {
    return lotFile(lotFileName(name_, lotId), std::move(resources));
}

NeighborhoodBuilder& NeighborhoodBuilder::lotFile(std::string fileName, std::vector<PackageResource> resources) {
    lotFiles_[std::move(fileName)] = std::move(resources);
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::character(std::string fileName, const CharacterSpec& spec) {
    return characterFile(std::move(fileName), characterResources(spec));
}

NeighborhoodBuilder& NeighborhoodBuilder::characterFile(std::string fileName, std::vector<PackageResource> resources) {
    characterFiles_[std::move(fileName)] = std::move(resources);
    return *this;
}

NeighborhoodBuilder& NeighborhoodBuilder::file(fs::path relative, std::vector<uint8_t> bytes) {
    otherFiles_[std::move(relative)] = std::move(bytes);
    return *this;
}

// The namespace is spelled out because the member of the same name hides the free function inside
// the class.
std::vector<uint8_t> NeighborhoodBuilder::buildPackage() const { return test::buildPackage(resources_); }

// Existing files with the same names are overwritten, but the folder is not emptied first, so
// leftovers of an earlier write stay. The Lots and Characters folders appear only if some file
// goes into them.
fs::path NeighborhoodBuilder::write(const fs::path& parent) const {
    const fs::path folder = parent / name_;
    writeFile(folder / packageFileName(), buildPackage());
    for (const auto& [file, resources] : lotFiles_) writeFile(folder / "Lots" / file, test::buildPackage(resources));
    for (const auto& [file, resources] : characterFiles_)
        writeFile(folder / "Characters" / file, test::buildPackage(resources));
    // Written last, so a file given by the path of a built package, such as one in Lots, replaces
    // it; a test can plant broken bytes that way.
    for (const auto& [relative, bytes] : otherFiles_) writeFile(folder / relative, bytes);
    return folder;
}

}  // namespace qvt::test
