// BuildCatalog: the read-only table that turns the names and numbers of a lot's house
// blocks into what is drawn: the material of a floor or wall pattern, the textures of a
// roof pattern, the models of fences, fence arches and the default fence, and how water
// paints its depth. Read once from the game's catalog scripts ("Catalog/Scripts" in the
// data folder), its property-set resources and "Sys/Terrain.ini" beside the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/water_parameters.h"

namespace qvt {

class ResourceIndex;

// Property-set resource types of the catalog.
inline constexpr uint32_t kRoofPatternType = 0xACA8EA06;
inline constexpr uint32_t kFenceType = 0x2CB230B8;
inline constexpr uint32_t kPatternMaterialType = 0xCCA8E925;

struct RoofTextures {
    std::string top, topBump, edges, trim, under;
    friend bool operator==(const RoofTextures&, const RoofTextures&) = default;
};

struct FenceModels {
    std::string rail, diagRail, post;
    bool halfWall = false;  // drawn as a low wall
    friend bool operator==(const FenceModels&, const FenceModels&) = default;
};

struct FenceArch {
    uint32_t id = 0;
    std::string center, east, west, post;
    friend bool operator==(const FenceArch&, const FenceArch&) = default;
};

using PatternMaterials = std::map<std::string, std::string>;  // lower-case pattern name -> material

struct BuildCatalog {
    PatternMaterials floorPatterns;
    PatternMaterials wallPatterns;
    std::map<uint32_t, std::string> materialsByGuid;
    std::map<uint32_t, RoofTextures> roofPatterns;
    std::map<uint32_t, FenceModels> fences;
    std::optional<FenceModels> defaultFence;
    std::vector<FenceArch> fenceArches;  // in file order
    WaterRenderParameters waterParameters;

    // The pattern's material: its entry in the map (the name lower-cased), else the entry of
    // materialsByGuid of a name of 1 to 8 hexadecimal digits, else the name itself.
    std::string patternMaterial(const PatternMaterials& patterns, std::string_view name) const;
    std::string floorMaterial(std::string_view name) const { return patternMaterial(floorPatterns, name); }
    std::string wallMaterial(std::string_view name) const { return patternMaterial(wallPatterns, name); }

    const FenceModels* findFence(uint32_t guid) const;
    // findFence's, else the default fence, else null.
    const FenceModels* fenceOrDefault(uint32_t guid) const;
    bool isFenceArch(uint32_t id) const;
    bool isHalfWallFence(uint32_t guid) const;
    // Null when there is none.
    const FenceArch* firstFenceArch() const;

    friend bool operator==(const BuildCatalog&, const BuildCatalog&) = default;
};

// Reads the catalog. A missing script or Terrain.ini leaves its part empty (or the water
// defaults); a pattern script that exists but cannot be read throws readTextFile's error,
// and a pattern line the tokenizer refuses its error, "<script>: line <n>: config: ...". A property set that cannot be read
// is skipped and reported once ("build catalog", its key); one without a usable guid is
// skipped. Later resources of a guid replace earlier ones.
BuildCatalog readBuildCatalog(const ResourceIndex& index, const std::filesystem::path& dataFolder);

// The parts of readBuildCatalog, for tests and the fuzz target.
// With a file, its errors are placed at that file and line.
void readPatternScript(std::string_view text, std::string_view header, PatternMaterials& patterns,
                       const std::filesystem::path& file = {});
std::vector<FenceArch> readFenceArches(std::string_view text);
std::optional<FenceModels> readDefaultFence(std::string_view text);

}  // namespace qvt
