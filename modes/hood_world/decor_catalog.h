// The neighborhood's decorations (flora and props) as the game's property sets describe
// them (type 0x6D619378, XML form): the catalog the decoration panel lists, the model
// that draws each GUID, and the two flags the lot rules consult.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvt {
class ResourceIndex;
}

namespace qvt::hood {

inline constexpr uint32_t kDecorationType = 0x6D619378;

struct DecorProduct {
    uint32_t guid = 0;
    std::string name;
    std::string modelname;
    std::string sort;  // "flora" are flora, the others props
    bool allowedInLot = false;
    bool allowedOnRoad = false;
    bool removeOnLotPlop = false;
    uint32_t placementSurface = 0;  // 0 land, 1 water
    uint32_t thumbnailGroupId = 0;
    uint32_t thumbnailInstanceId = 0;

    bool operator==(const DecorProduct&) const = default;
};

struct DecorFlags {
    bool allowedInLot = false;
    bool removeOnLotPlop = false;

    bool operator==(const DecorFlags&) const = default;
};

// The products shown in the catalog ("showincatalog" set, not "deprecated", with a guid,
// a model and a sort), by sort text and then GUID; same GUIDs are all kept. A numeric
// property that is no decimal number ends the read: std::invalid_argument "invalid stoul
// argument", std::out_of_range "stoul argument out of range".
std::vector<DecorProduct> readDecorCatalog(const ResourceIndex& index);
// GUID -> model resource name ("_cres" appended when missing), the first of a GUID
// winning; hidden products included. Throws as readDecorCatalog.
std::map<uint32_t, std::string> readDecorModels(const ResourceIndex& index);
// GUID -> the flags, exactly "1" or "true" counting as set, a later set overwriting; a
// GUID that is no number is reported once under "occupant GUID" and its set passed over.
std::map<uint32_t, DecorFlags> readDecorFlags(const ResourceIndex& index);

}  // namespace qvt::hood
