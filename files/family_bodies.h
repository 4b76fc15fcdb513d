// Bodies the neighborhood writers add that no reader writes back: binary property sets,
// a family's name table, and the bin entries, key lists and collection that put bought
// clothing into a family's clothing bin. None touches a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "files/family.h"
#include "files/person.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"

namespace qvt {

struct BinaryProperty {
    std::string name;
    std::variant<uint32_t, std::string> value;
};

// magic 0xCBE750E0, u16 version 2, u32 item count, then per item u32 type code
// (0x0B8BEA18 text, 0xEB61E4F7 unsigned), u32 name length and name, then a u32 length and
// the text, or the u32 value. What readPropertySet reads.
std::vector<uint8_t> writePropertySetBinary(const std::vector<BinaryProperty>& items);

}  // namespace qvt

namespace qvt::hood {

inline constexpr uint32_t kBinxType = 0x0C560F39;
inline constexpr uint32_t kKeyListType = 0xAC506764;  // 3IDR
inline constexpr uint32_t kAddedGroup = 0xFFFFFFFF;

struct AddedResource {
    ResourceKey key;
    std::vector<uint8_t> bytes;

    bool operator==(const AddedResource&) const = default;
};

// An STR# of format 0xFFFD: the texts in language 1, then again in language 35, each with
// an empty description. A text is cut at a zero byte, which the table cannot hold.
std::vector<uint8_t> writeNameTable(const std::vector<std::string>& texts);

// Per distinct item key, in order: a BINX and a 3IDR (zero key, the family's collection
// key, the item) under the next instance above every BINX and 3IDR of the package's index
// and of `added`; then, when the family has no collection (COLL of its id) in either, the
// collection. Nothing for no items.
std::vector<AddedResource> addBoughtClothes(const DbpfPackage& package, uint32_t familyId,
                                            std::span<const ResourceKey> items,
                                            std::span<const AddedResource> added);

}  // namespace qvt::hood

namespace qvt::hood {

// The description of a Tavi new to the neighborhood, person data all zero: first word
// 0x70, version 0x20, word 2 0x20, word 3 3, last byte 1.
PersonBlock newTaviDescription(uint16_t neighborId, uint32_t guid);

// The family ties body as the writers store it: u32 version, u32 entry count, then per
// entry u16 neighbor id, u32 1 (whatever the entry's value), u32 tie count and per tie
// u32 type and u16 other neighbor id.
std::vector<uint8_t> familyTiesBody(const FamilyTies& ties);
// Appends the tie to the Tavi's entry, or a new entry at the end for a Tavi without one.
void addFamilyTie(FamilyTies& ties, int16_t tavi, uint32_t type, int16_t other);

}  // namespace qvt::hood
