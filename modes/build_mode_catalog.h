// BuildModeCatalog: what build mode offers besides objects, as its tools read it: floor and
// wall coverings, fences, fence arches and the railing price. Reading it from the game's
// property sets and catalog scripts is build mode's; the tools only look entries up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt {

// A floor or wall covering.
struct BuildCatalogEntry {
    uint32_t guid = 0;
    bool isFloor = false;
    std::string name;
    std::string description;
    std::string material;
    std::string subsort;
    int32_t cost = 0;

    // The name the lot stores the pattern under: the GUID in lower-case hexadecimal.
    std::string guidText() const;
    friend bool operator==(const BuildCatalogEntry&, const BuildCatalogEntry&) = default;
};

struct FenceCatalogEntry {
    uint32_t guid = 0;  // the fence kind of the sections drawn with it
    std::string name;
    std::string description;
    std::string rail;
    std::string diagRail;
    std::string post;
    int32_t cost = 0;
    bool mayWalkOver = false;
    friend bool operator==(const FenceCatalogEntry&, const FenceCatalogEntry&) = default;
};

struct FenceArchEntry {
    int32_t id = 0;
    std::string centerModel, eastModel, westModel, postModel;
    std::string name;
    std::string description;
    int32_t price = 0;
    friend bool operator==(const FenceArchEntry&, const FenceArchEntry&) = default;
};

// One line of "fireplaces.txt": the mantle and its chimney pieces by object name.
struct FireplaceEntry {
    int32_t id = 0;
    std::string mantle, chimneyHearth, chimneyTop, chimneyTopFp, chimneyFoundation;
    std::string name;
    std::string description;
    int32_t price = 0;
    friend bool operator==(const FireplaceEntry&, const FireplaceEntry&) = default;
};

// A modular stair set: the GUIDs of its pieces (0 when not given) and its price per step.
struct ModularStairsEntry {
    int32_t id = 0;
    uint32_t landingGuid = 0;
    uint32_t placeholderGuid = 0;
    uint32_t stepGuid = 0;
    uint32_t topStepGuid = 0;
    uint32_t bottomStepGuid = 0;  // 0: the last step is a stepGuid piece
    std::string name;
    std::string description;
    int32_t price = 0;
    friend bool operator==(const ModularStairsEntry&, const ModularStairsEntry&) = default;
};

struct BuildModeCatalog {
    std::vector<BuildCatalogEntry> floors;
    std::vector<BuildCatalogEntry> walls;
    std::vector<FenceCatalogEntry> fences;
    std::vector<FenceArchEntry> fenceArches;
    std::vector<FireplaceEntry> fireplaces;
    std::vector<ModularStairsEntry> modularStairs;  // in file order
    int32_t railingStepPrice = 0;

    // The first floor with the GUID, else the first wall; null when neither has it.
    const BuildCatalogEntry* patternByGuid(uint32_t guid) const;
    const FenceCatalogEntry* fenceByGuid(uint32_t guid) const;
    // The first set with the id, or null.
    const ModularStairsEntry* modularStairsById(int32_t id) const;
};

}  // namespace qvt
