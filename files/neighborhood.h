// A neighborhood in memory: its identity and NGBH record, its Tavi descriptions, families,
// lots, relationships and family ties, the character files of its Tavis, and an account
// of the records that failed to load. The loader sorts every list by id once; the
// lookups rely on that order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/character_file.h"
#include "files/family.h"
#include "files/lot_info.h"
#include "files/ngbh.h"
#include "files/person.h"
#include "files/relationship.h"
#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt::hood {

struct TaviDescription {
    uint16_t neighborId = 0;  // the SDSC instance
    PersonBlock person;
    int32_t characterIndex = -1;  // into Neighborhood::characters; -1 when none was linked
    std::string firstName;        // from the linked character file
    std::string lastName;
    uint32_t familyId = 0;  // person data 61, replaced by the family whose FAMI lists the Tavi
    PropertySet genetics;   // the SDNA of the neighbor id

    bool operator==(const TaviDescription&) const = default;

    // "First Last", the one name present, or "#" and the neighbor id without names.
    std::string fullName() const;
};

struct Family {
    uint32_t id = 0;  // the FAMI instance
    FamilyRecord record;
    std::string name;        // STR# entry 0 of the family id
    std::string secondText;  // STR# entry 1 of the family id
    std::vector<int16_t> memberIds;      // neighbor ids of the members that have a description
    std::vector<ResourceKey> binObjects;  // the items of the family's collection

    bool operator==(const Family&) const = default;
};

struct Lot {
    uint32_t id = 0;  // the lot info instance
    LotInfo info;
    std::string displayName;         // STR# entry 0 of id | kLotNameBit, else the info's name
    std::string displayDescription;  // STR# entry 1 of that table, else the info's description
    std::filesystem::path packagePath;  // in the Lots folder; empty when none was found
    std::vector<uint32_t> familyIds;     // the families living on it, in family order

    bool operator==(const Lot&) const = default;
};

struct ParseCount {
    uint32_t parsed = 0;
    uint32_t failed = 0;
    std::string firstError;

    bool operator==(const ParseCount&) const = default;
};

struct Neighborhood {
    std::filesystem::path packagePath;
    std::string name;  // N001: the folder name or the package's stem
    std::string storyName;  // CTSS entry 0
    std::string storyText;  // CTSS entry 1
    std::optional<NidRecord> identity;
    NgbhRecord record;
    std::vector<TaviDescription> descriptions;  // by neighbor id
    std::vector<Family> families;               // by id
    std::vector<Lot> lots;                      // by id
    std::vector<Relationship> relationships;    // by (from, to), unsigned
    std::vector<FamilyTie> familyTies;          // in record order
    std::vector<CharacterFile> characters;      // by path
    std::map<uint32_t, ParseCount> parseCounts;  // by resource type; characters count under 0
    std::vector<std::string> notes;              // every failure, in order

    bool operator==(const Neighborhood&) const = default;

    // The story name, else the folder name: what the neighborhood is called on screen.
    std::string displayName() const { return storyName.empty() ? name : storyName; }
    // The entry of that id, or null.
    const Family* family(uint32_t id) const;
    Family* family(uint32_t id);
    const Lot* lot(uint32_t id) const;
    Lot* lot(uint32_t id);
    // The id is cut to 16 bits.
    const TaviDescription* taviDescription(uint32_t neighborId) const;
    TaviDescription* taviDescription(uint32_t neighborId);
    // The first description, in neighbor id order, of that character GUID.
    const TaviDescription* taviDescriptionByGuid(uint32_t guid) const;
    TaviDescription* taviDescriptionByGuid(uint32_t guid);
    // The first relationship of the pair, both ids compared as 16-bit values.
    const Relationship* relationship(int32_t from, int32_t to) const;
    Relationship* relationship(int32_t from, int32_t to);
};

}  // namespace qvt::hood
