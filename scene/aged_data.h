// A character package's age data: the AGED property set of instance 1 and the 3IDR of
// instance 1 its fields index into, read into the Tavi's age, gender, skin tone, skeleton
// and outfit lists; and what the body builder asks of them: the age/gender code of texture
// names, the parts an outfit category dresses and the face's overlays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt {

class DbpfPackage;
class ResourceIndex;

inline constexpr uint32_t kAgedDataType = 0xAC598EAC;

struct AgedData {
    std::filesystem::path packagePath;
    uint32_t age = 8;  // life-stage bits
    uint32_t gender = 2;  // bit 0x1 female
    int32_t skinTone = 1;
    bool skinToneSet = false;  // the AGED gave a tone
    std::string skeletonName = "auskel";
    // List code (outfit categories << 16 | slot) -> its keys, lists of one code joined.
    std::map<uint32_t, std::vector<ResourceKey>> lists;
    std::vector<ResourceKey> keys;  // the 3IDR of instance 1

    // The age letter ("p" 0x1, "c" 0x2, "t" 0x4, "e" 0x10, "b" 0x20, else "a"), then "u"
    // when unisex and the letter is p, c or b, else "f" for gender bit 0x1 and "m".
    std::string ageGenderCode(bool unisex) const;
    // Slot -> the first key of the first non-empty list, by code, of a category of the mask.
    std::map<uint32_t, ResourceKey> outfitParts(uint32_t category) const;
    // Slot -> what the Tavi wears in the category: its own parts, hair and face taken from
    // the fallback category (and from category 1 where that has none).
    std::map<uint32_t, ResourceKey> dressMap(uint32_t category) const;
    // The face list's keys after its first (the face itself).
    std::vector<ResourceKey> faceOverlays(uint32_t category) const;
};

// Reads the package's AGED and 3IDR of instance 1. FormatError "<file name>: no AGED/3IDR
// 1" when either is missing; the readers' FormatErrors for malformed ones; DbpfError and
// QfsError from the package. Fields with bad text take their defaults.
AgedData skeletonKeyFor(DbpfPackage& package);
AgedData skeletonKeyFor(DbpfPackage& package, const ResourceIndex& resources);

// The bytes of the first entry in index order of that type and instance, any group.
std::optional<std::vector<uint8_t>> findPackageEntry(DbpfPackage& package, uint32_t type, uint32_t instance);

// 8 for category 128 and slot 1 or 2; else the category.
uint32_t fallbackCategory(uint32_t category, uint32_t slot);

// The indices i below n, ascending, for which the set holds prefix + i + suffix, i in
// plain decimal. Bounded by the set's keys, however large n is.
std::vector<uint32_t> indexedKeys(const PropertySet& set, std::string_view prefix, std::string_view suffix,
                                  uint64_t n);
// A plain decimal number (no sign, no leading zero but "0", 32 bits), or none.
std::optional<uint32_t> plainDecimal(std::string_view text);

}  // namespace qvt
