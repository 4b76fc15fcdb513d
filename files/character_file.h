// A Tavi's character package as the neighborhood loader reads it: the GUID and name of its
// object definition, its names from the CTSS, its AGED property set with the 3IDR of part
// keys beside it, the outfit lists that the property set describes and the skeleton key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt::hood {

inline constexpr uint32_t kAgedType = 0xAC598EAC;

struct OutfitList {
    uint32_t key = 0;                // the list's "lk" value
    std::vector<ResourceKey> parts;  // the part keys its entries name, in entry order

    bool operator==(const OutfitList&) const = default;
};

struct CharacterFile {
    std::filesystem::path packagePath;
    uint32_t guid = 0;  // the OBJD's
    std::string objectName;
    std::string firstName;    // CTSS entry 0
    std::string lastName;     // CTSS entry 2
    std::string description;  // CTSS entry 1
    PropertySet properties;   // the AGED; empty without one
    std::vector<ResourceKey> partKeys;  // the 3IDR of the AGED's key
    std::vector<OutfitList> outfitLists;
    std::optional<ResourceKey> skeletonKey;

    bool operator==(const CharacterFile&) const = default;
};

// Throws the package's errors (DbpfError "cannot open <path>", ...), those of the OBJD,
// STR#, property set and 3IDR readers, and FormatError "character: no OBJD", "character:
// bad list count N" (more lists than the property set has fields), "character: outfit
// part index N outside the 3IDR".
CharacterFile readCharacterFile(const std::filesystem::path& path,
                                std::shared_ptr<const FileOpener> files = diskFiles());

// The character data's life stage codes: 1 "baby", 2 "toddler", 3 "child", 16 "teen",
// 19 "adult", 51 "elder"; "?" for any other.
std::string_view lifeStageName(uint32_t code);

}  // namespace qvt::hood
