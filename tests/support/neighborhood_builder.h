// Neighborhood fixtures for tests, seeds and benchmarks: records with every field set,
// the bytes of the records the engine only reads (NID, family ties, BINX), character
// packages, and whole neighborhood folders (the package, its Lots and Characters).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/character_file.h"
#include "files/family.h"
#include "files/lot_info.h"
#include "files/ngbh.h"
#include "files/person.h"
#include "files/relationship.h"
#include "platform/file_access.h"
#include "res/property_set.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// A shirt as the family bins and the Tavis' outfits name it.
inline constexpr ResourceKey kShirt{0xEBCF3E27, 0xFFFFFFFF, 0x77, 0};

// Group of every resource these builders add.
inline constexpr uint32_t kHoodGroup = 0xFFFFFFFF;

// Records in which every field holds a value of its own, so a field written in the wrong
// place shows; each reads back from its writer's bytes.
hood::NgbhRecord sampleNgbh();
hood::FamilyRecord sampleFamily(uint32_t id, std::vector<uint32_t> members = {}, uint32_t lotId = 0);
hood::PersonBlock samplePerson(uint16_t neighborId, uint32_t guid, uint16_t familyId = 0);
// Base version 8 (every base field) unless asked otherwise.
hood::LotInfo sampleLotInfo(uint32_t lotId, uint16_t baseVersion = 8);
hood::Relationship sampleRelationship(int16_t from, int16_t to, std::vector<int32_t> values = {10, -20, 30});

// Little-endian u32 words, the shape of most record fields.
std::vector<uint8_t> wordBytes(std::initializer_list<uint32_t> words);

std::vector<uint8_t> nidBytes(const hood::NidRecord& nid);
std::vector<uint8_t> familyTiesBytes(const hood::FamilyTies& ties);
// The BINX property set: "binidx" and "objectidx" as written, either one left out when empty.
std::vector<uint8_t> binxBytes(std::string_view binIndex, std::string_view objectIndex);

// "<hood>_User<n, five digits>.package", as the engine names character packages.
std::string characterFileName(std::string_view hood, uint32_t n);
// "<hood>_Lot<id>.package".
std::string lotFileName(std::string_view hood, uint32_t lotId);

// A character package: OBJD with the GUID, CTSS with the names (when any is set), AGED
// with the properties and a 3IDR of the part keys at the AGED's key (when withAged).
struct CharacterSpec {
    uint32_t guid = 0;
    std::string objectName = "Tavi";
    std::string firstName;
    std::string lastName;
    std::string description;
    bool withAged = true;
    PropertySet properties;
    std::vector<ResourceKey> partKeys;
    uint16_t objectType = 0;  // the definition's type word (2 a person)
    // Further resources of the package's own group, as the character's trees.
    std::vector<PackageResource> code;

    // Adds outfit list `list` (and raises "listcnt" to cover it) naming the part keys at
    // the given indices.
    CharacterSpec& outfit(uint32_t list, uint32_t key, const std::vector<uint32_t>& partIndices);
};
std::vector<PackageResource> characterResources(const CharacterSpec& spec);

// One neighborhood folder: "<name>/<name>_Neighborhood.package", "Lots" and "Characters".
// Package resources keep the order of the calls.
class NeighborhoodBuilder {
public:
    explicit NeighborhoodBuilder(std::string name = "N001");
    const std::string& name() const { return name_; }
    std::string packageFileName() const { return name_ + "_Neighborhood.package"; }

    NeighborhoodBuilder& ngbh(const hood::NgbhRecord& record);
    NeighborhoodBuilder& identity(const hood::NidRecord& nid);
    NeighborhoodBuilder& displayNames(std::string_view name, std::string_view description);
    // FAMI at the id; with a name, the STR# of the id (name, second text).
    NeighborhoodBuilder& family(uint32_t id, const hood::FamilyRecord& record, std::string_view name = {},
                                std::string_view secondText = {});
    // SDSC at the person's neighbor id; with genetics, the SDNA beside it.
    NeighborhoodBuilder& tavi(const hood::PersonBlock& person, const PropertySet& genetics = {});
    NeighborhoodBuilder& relationship(const hood::Relationship& relationship);
    NeighborhoodBuilder& familyTies(const hood::FamilyTies& ties);
    // Lot info at the lot id; with a display name or description, the STR# of id | 0x8000.
    NeighborhoodBuilder& lot(const hood::LotInfo& info, std::string_view displayName = {},
                             std::string_view displayDescription = {});
    // A BINX and 3IDR of the instance: the collection of the family, then the item.
    NeighborhoodBuilder& binItem(uint32_t instance, uint32_t familyId, const ResourceKey& item);
    // Any resource, as given.
    NeighborhoodBuilder& resource(uint32_t type, uint32_t instance, std::vector<uint8_t> bytes);

    // Files beside the package: Lots/<lotFileName> and Characters/<file name>.
    NeighborhoodBuilder& lotPackage(uint32_t lotId, std::vector<PackageResource> resources = {});
    NeighborhoodBuilder& lotFile(std::string fileName, std::vector<PackageResource> resources = {});
    NeighborhoodBuilder& character(std::string fileName, const CharacterSpec& spec);
    NeighborhoodBuilder& characterFile(std::string fileName, std::vector<PackageResource> resources);
    // Any other file of the folder, by its path inside it.
    NeighborhoodBuilder& file(std::filesystem::path relative, std::vector<uint8_t> bytes);

    const std::vector<PackageResource>& packageResources() const { return resources_; }
    std::vector<uint8_t> buildPackage() const;
    // Writes the folder under parent and returns it (parent / name).
    std::filesystem::path write(const std::filesystem::path& parent) const;

private:
    std::string name_;
    std::vector<PackageResource> resources_;
    std::map<std::string, std::vector<PackageResource>> lotFiles_;
    std::map<std::string, std::vector<PackageResource>> characterFiles_;
    std::map<std::filesystem::path, std::vector<uint8_t>> otherFiles_;
};

}  // namespace qvt::test
