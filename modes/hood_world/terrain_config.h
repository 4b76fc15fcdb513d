// The look of a neighborhood's terrain and the rules of plopping a lot, from the game's
// "DVData/Sys" texts: "NeighborhoodTerrain.ini" (paints, terrain types, paint-map tables,
// terrain tunables), "Neighborhood.ini" (imposters, lot plop and the smoothing under a
// new lot) and "Terrain.ini" (the water's alpha by depth). Every number has its default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt::hood {

struct PaintInfo {
    float firstValue = 1.0f;
    std::string textureBase;
    int32_t variantCount = 1;  // at least 1
    std::string secondName;
    std::vector<std::pair<float, float>> pairs;

    bool operator==(const PaintInfo&) const = default;
    // "<base>_txtr", or with variants "<base>-<variant, two digits at least>_txtr".
    std::string textureName(int variant) const;
};

struct TerrainConfig {
    std::map<uint32_t, PaintInfo> paints;
    std::map<std::string, std::pair<uint32_t, uint32_t>> terrainTypes;
    // Table name -> entries by byte value.
    std::map<std::string, std::vector<std::vector<uint32_t>>> paintMapTables;
    float maxBeachAltitude = 4.0f;
    float maxBeachWidthInCells = 2.0f;
    float heightRangeForTemperatureDistribution = 500.0f;
    float cliffAngleMin = 52.0f;
    float cliffAngleMax = 56.0f;
    float waterDepthThresholdForPaint = 50.0f;
    float maxRoadProximityValue = 20.0f;
    float textureVariantGridSize = 4.0f;
    float imposterZOffset = 0.5f;
    float maxLotSlope = 30.0f;  // degrees
    float highlightOffsetAboveTerrain = 3.0f;
    float smoothingTalusAngle = 2.0f;  // degrees
    int32_t numberOfSmoothingPasses = 8;
    std::vector<std::pair<float, float>> alphaVsDepthCurve;  // (depth, alpha)

    bool operator==(const TerrainConfig&) const = default;
};

// Parses the three texts over the defaults; malformed entries are skipped or keep their
// defaults.
TerrainConfig parseTerrainConfig(std::string_view terrainText, std::string_view neighborhoodText,
                                 std::string_view terrainIniText);
// The three files of the folder; std::runtime_error "no NeighborhoodTerrain.ini in
// <folder>" when that one is missing or empty, "cannot open <path>" for a file that exists
// but cannot be read, std::filesystem::filesystem_error "exists" when testing for one fails
// otherwise than by its absence.
TerrainConfig loadTerrainConfig(const std::filesystem::path& folder);

// The curve's value at x: linear between its points, its end values beyond them; an empty
// curve is 1 up to 0 and 0 after.
float evalCurve(const std::vector<std::pair<float, float>>& curve, float x);

}  // namespace qvt::hood
