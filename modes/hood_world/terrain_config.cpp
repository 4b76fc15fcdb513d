/*
 * Turns the text of three ini files into one TerrainConfig and interpolates the point lists it
 * holds. loadTerrainConfig reads the files and hands their text to parseTerrainConfig, which
 * starts from the struct's defaults and overwrites what the texts supply, so parsing itself needs
 * no disk. Curve points are taken in pairs, in the order of the text and without sorting.
 * evalCurve walks such a list from the front and therefore needs its positions ascending.
 */
#include "modes/hood_world/terrain_config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "modes/hood_world/numbers.h"
#include "res/ini_file.h"
#include "res/text_config.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPaintMapPrefix = "PaintMapTable_";

// An absent file gives the same empty string as an empty one, so the caller tests for emptiness
// alone. Other failures of the existence test throw, which keeps a file that could not be checked
// from passing as missing.
std::string readIfPresent(const fs::path& path) {
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("exists", path, error);
    return exists ? readTextFile(path) : std::string();
}

}  // namespace

std::string PaintInfo::textureName(int variant) const {
    if (variantCount <= 1) return textureBase + "_txtr";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", variant);
    return textureBase + "-" + digits + "_txtr";
}

TerrainConfig parseTerrainConfig(std::string_view terrainText, std::string_view neighborhoodText,
                                 std::string_view terrainIniText) {
    const IniFile terrain(terrainText), neighborhood(neighborhoodText), terrainIni(terrainIniText);
    TerrainConfig config;

    if (const IniFile::Entries* paints = terrain.section("PaintInfos")) {
        for (const auto& [key, value] : *paints) {
            const std::vector<std::string> items = splitList(value);
            if (items.size() < 4) continue;
            PaintInfo paint;
            paint.firstValue = floatOr(items[0], 1.0f);
            paint.textureBase = items[1];
            // Truncated before the test, so 2.9 gives 2 variants, while NaN or anything under 2
            // gives 1. The cap is the largest float below 2^31; a larger value would overflow the
            // cast.
            const float variants = std::trunc(floatOr(items[2], 1.0f));
            paint.variantCount = variants >= 2 ? static_cast<int32_t>(std::min(variants, 2147483520.0f)) : 1;
            paint.secondName = items[3];
            // Pairs start at item 4, and a last item without a partner is dropped: 7 items give
            // one pair.
            for (size_t k = 4; k + 1 < items.size(); k += 2) {
                paint.pairs.emplace_back(floatOr(items[k], 0), floatOr(items[k + 1], 0));
            }
            config.paints.insert_or_assign(unsignedOr0(key), std::move(paint));
        }
    }
    if (const IniFile::Entries* types = terrain.section("TerrainTypeInfos")) {
        for (const auto& [key, value] : *types) {
            const std::vector<std::string> items = splitList(value);
            if (items.size() >= 2) config.terrainTypes[key] = {unsignedOr0(items[0]), unsignedOr0(items[1])};
        }
    }
    for (const auto& [name, entries] : terrain.sections()) {
        if (!name.starts_with(kPaintMapPrefix)) continue;
        auto& table = config.paintMapTables[name.substr(kPaintMapPrefix.size())];
        for (const auto& [key, value] : entries) {
            // The fallback of -1 fails the range test below, which is written so that NaN fails it
            // too. The limit of 255 keeps a table to 256 rows however large a key is.
            const float index = std::trunc(floatOr(key, -1));
            if (!(index >= 0 && index <= 255)) continue;
            const auto at = static_cast<size_t>(index);
            // Indices that no key names stay as empty rows; computePaintMaps throws if a vertex
            // lands on one.
            if (table.size() < at + 1) table.resize(at + 1);
            // Appends, so keys such as "3" and "3.5", which both mean row 3, join their lists.
            for (const std::string& item : splitList(value)) table[at].push_back(unsignedOr0(item));
        }
    }

    terrain.readFloat("NHoodTerrainTunables", "MaxBeachAltitude", config.maxBeachAltitude);
    terrain.readFloat("NHoodTerrainTunables", "MaxBeachWidthInCells", config.maxBeachWidthInCells);
    terrain.readFloat("NHoodTerrainTunables", "HeightRangeForTemperatureDistribution",
                      config.heightRangeForTemperatureDistribution);
    terrain.readFloat("NHoodTerrainTunables", "CliffAngleMin", config.cliffAngleMin);
    terrain.readFloat("NHoodTerrainTunables", "CliffAngleMax", config.cliffAngleMax);
    terrain.readFloat("NHoodTerrainTunables", "WaterDepthThresholdForPaint", config.waterDepthThresholdForPaint);
    terrain.readFloat("NHoodTerrainTunables", "MaxRoadProximityValue", config.maxRoadProximityValue);
    terrain.readFloat("NHoodTerrainRenderTunables", "TextureVariantGridSize", config.textureVariantGridSize);
    neighborhood.readFloat("ImposterDisplayTunables", "ImposterZOffset", config.imposterZOffset);
    neighborhood.readFloat("LotPlopTunables", "MaxLotSlope", config.maxLotSlope);
    neighborhood.readFloat("LotPlopTunables", "HighlightOffsetAboveTerrain", config.highlightOffsetAboveTerrain);
    neighborhood.readFloat("SmoothingUnderNewLot", "SmoothingTalusAngle", config.smoothingTalusAngle);
    float passes = 8;
    neighborhood.readFloat("SmoothingUnderNewLot", "NumberOfSmoothingPasses", passes);
    passes = std::trunc(passes);
    // A count beyond the int's range (or NaN) keeps the default rather than overflowing.
    if (passes >= -2147483648.0f && passes <= 2147483520.0f) config.numberOfSmoothingPasses = static_cast<int32_t>(passes);

    if (const auto curve = terrainIni.value("WaterRenderParameters", "AlphaVsDepthCurve")) {
        const std::vector<std::string> items = splitList(*curve);
        for (size_t k = 0; k + 1 < items.size(); k += 2) {
            config.alphaVsDepthCurve.emplace_back(floatOr(items[k], 0), floatOr(items[k + 1], 0));
        }
    }
    return config;
}

TerrainConfig loadTerrainConfig(const fs::path& folder) {
    const std::string terrain = readIfPresent(folder / "NeighborhoodTerrain.ini");
    if (terrain.empty()) throw std::runtime_error("no NeighborhoodTerrain.ini in " + folder.string());
    const std::string terrainIni = readIfPresent(folder / "Terrain.ini");
    const std::string neighborhood = readIfPresent(folder / "Neighborhood.ini");
    return parseTerrainConfig(terrain, neighborhood, terrainIni);
}

float evalCurve(const std::vector<std::pair<float, float>>& curve, float x) {
    if (curve.empty()) return x <= 0 ? 1.0f : 0.0f;
    if (x <= curve.front().first) return curve.front().second;
    for (size_t i = 1; i < curve.size(); ++i) {
        // Negated so that a NaN x skips each point and ends at the last value.
        if (!(x <= curve[i].first)) continue;
        const auto [d0, a0] = curve[i - 1];
        const auto [d1, a1] = curve[i];
        // x is already past the previous point here, so the step is positive unless that point's
        // position is NaN.
        if (!(d1 - d0 > 0)) return a1;
        // With the points (0, 1) and (10, 0), x = 2.5 gives 1 + (0 - 1) * 2.5 / 10 = 0.75.
        return a0 + (a1 - a0) * (x - d0) / (d1 - d0);
    }
    return curve.back().second;
}

}  // namespace qvt::hood
