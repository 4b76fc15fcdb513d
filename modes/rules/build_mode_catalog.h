// BuildModeCatalog: what build mode offers besides objects: floor and wall coverings,
// fences, terrain paints, roof patterns, the three terrain brush masks, modular stairs,
// roofs and dormers, fence arches, fireplaces and the railing price. It is read from the
// game's property sets, the STR# tables they name, three small TGA images and the catalog
// scripts (modes/rules/catalog_script.h), once per resource index: later requests copy the
// cached catalog. A resource whose bytes cannot be read is reported once under "build
// catalog" and skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/property_set.h"

namespace qvt {

class ResourceIndex;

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

// A terrain paint or a roof pattern.
struct TextureCatalogEntry {
    uint32_t guid = 0;
    std::string name;
    std::string description;
    std::string texture;
    friend bool operator==(const TextureCatalogEntry&, const TextureCatalogEntry&) = default;
};

// One record of "roofs.txt"; ids 6 to 11 are dormers.
struct RoofCatalogEntry {
    int32_t id = 0;
    std::string defaultRoofPattern;
    std::string name;
    std::string description;
    int32_t price = 0;
    uint32_t thumbnailInstance = 0;
    friend bool operator==(const RoofCatalogEntry&, const RoofCatalogEntry&) = default;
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
    std::vector<BuildCatalogEntry> floors;  // by cost, then name
    std::vector<BuildCatalogEntry> walls;   // by cost, then name
    std::vector<FenceCatalogEntry> fences;  // by cost, then name
    std::vector<TextureCatalogEntry> terrainPaints;  // by name
    std::vector<TextureCatalogEntry> roofPatterns;   // by name
    // 32 by 32 weights row by row, or empty.
    std::vector<uint8_t> brushMask1, brushMask2, brushMask3;
    std::vector<ModularStairsEntry> modularStairs;  // in file order, as the next three
    std::vector<RoofCatalogEntry> roofs;
    std::vector<FenceArchEntry> fenceArches;
    std::vector<FireplaceEntry> fireplaces;
    int32_t railingStepPrice = 0;

    // The first floor with the GUID, else the first wall; null when neither has it.
    const BuildCatalogEntry* patternByGuid(uint32_t guid) const;
    const FenceCatalogEntry* fenceByGuid(uint32_t guid) const;
    // The first set with the id, or null.
    const ModularStairsEntry* modularStairsById(int32_t id) const;
    const RoofCatalogEntry* roofById(int32_t id) const;

    // Text lookups, case ignored, first entry in list order: "0x" and hexadecimal digits name
    // a GUID (not for paints); else an exact match of the fields below, then one that holds
    // the text. Patterns: material, name or GUID text exactly, then material or name.
    const BuildCatalogEntry* findPattern(const std::string& text, bool floors) const;
    // Name or rail.
    const FenceCatalogEntry* findFence(const std::string& text) const;
    // Texture or name holding the text (no exact pass).
    const TextureCatalogEntry* findRoofPattern(const std::string& text) const;
    // Texture or name.
    const TextureCatalogEntry* findTerrainPaint(const std::string& text) const;
    // The floors' or walls' entries whose subsort is the text byte for byte; all for "".
    std::vector<const BuildCatalogEntry*> patternsOfSubsort(bool floors, const std::string& subsort) const;

    friend bool operator==(const BuildModeCatalog&, const BuildModeCatalog&) = default;
};

// The text under the key, or "".
std::string propertyText(const PropertySet& set, std::string_view key);
// The catalog read afresh from the index.
BuildModeCatalog readBuildModeCatalog(const ResourceIndex& index);
// The index's catalog, read on its first request and copied from the run's cache after,
// until the index holds another number of covering property sets (counted only when it
// holds more packages than when the catalog was read). Thread-safe.
BuildModeCatalog loadBuildModeCatalog(const ResourceIndex& index);

}  // namespace qvt
