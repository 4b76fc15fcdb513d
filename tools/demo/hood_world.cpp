#include "tools/demo/hood_world.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"

namespace qvt::demo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCells = 16;
constexpr uint8_t kGrass = 1, kCliff = 16, kBeach = 17;

constexpr std::string_view kNeighborhoodTerrainIni =
    "; The demo's neighborhood terrain\n"
    "[PaintInfos]\n"
    "1 = 1, grass, 2, grass_detail, 0, 1\n"
    "16 = 1, cliff, 1, cliff_detail\n"
    "17 = 1, beach, 1, beach_detail\n"
    "[TerrainTypeInfos]\n"
    "Temperate = 1, 0\n"
    "[PaintMapTable_Temperate]\n"
    "0 = 1\n"
    "1 = 1, 16\n"
    "2 = 17\n"
    "[NHoodTerrainTunables]\n"
    "MaxBeachAltitude = 4\n"
    "MaxBeachWidthInCells = 2\n"
    "HeightRangeForTemperatureDistribution = 500\n"
    "CliffAngleMin = 52\n"
    "CliffAngleMax = 56\n"
    "WaterDepthThresholdForPaint = 50\n"
    "MaxRoadProximityValue = 20\n"
    "[NHoodTerrainRenderTunables]\n"
    "TextureVariantGridSize = 4\n";

constexpr std::string_view kNeighborhoodIni =
    "; The demo's lot plop and imposter tunables\n"
    "[ImposterDisplayTunables]\n"
    "ImposterZOffset = 0.5\n"
    "[LotPlopTunables]\n"
    "MaxLotSlope = 30\n"
    "HighlightOffsetAboveTerrain = 3\n"
    "[SmoothingUnderNewLot]\n"
    "SmoothingTalusAngle = 2\n"
    "NumberOfSmoothingPasses = 8\n";

// The lot templates by their size in lot tiles: the empty-lot sizes the demo and its tests
// place, with their road rows.
constexpr std::pair<uint32_t, uint32_t> kTemplateSizes[] = {{30, 40}, {40, 30}, {40, 40}};

hood::Terrain demoTerrain() {
    hood::Terrain terrain = test::flatTerrain(kCells, kCells, kGroundHeight, kWaterLevel, "Temperate", kGrass);
    // The hill: a cone round vertex (3, 13), ten units up at its top.
    for (uint32_t j = 10; j <= kCells; ++j)
        for (uint32_t i = 0; i <= 6; ++i) {
            const float d = std::abs(static_cast<float>(i) - 3) + std::abs(static_cast<float>(j) - 13);
            if (d >= 3) continue;
            test::setVertex(terrain, i, j, kGroundHeight + 10 * (3 - d) / 3);
            terrain.paint[terrain.columns * j + i] = d < 2 ? kCliff : kGrass;
        }
    // The pond: its bottom under the water, its shore of beach.
    for (uint32_t j = 0; j <= 4; ++j)
        for (uint32_t i = 10; i <= 14; ++i) {
            const bool bottom = i >= 11 && i <= 13 && j >= 1 && j <= 3;
            if (bottom) test::setVertex(terrain, i, j, kWaterLevel - 1);
            terrain.paint[terrain.columns * j + i] = kBeach;
        }
    return terrain;
}

std::vector<uint8_t> demoOccupants() {
    test::OccupantsBuilder occupants;
    occupants.roadAlongX(0, 7, kRoadRow, kRoadHeight)
        .road(test::roadPiece(7, kRoadRow, 0xF, kRoadHeight))
        .roadAlongX(8, 16, kRoadRow, kRoadHeight)
        .roadAlongY(7, kRoadRow + 1, kRoadRow + 4, kRoadHeight)
        .road(test::roadPiece(7, kRoadRow + 4, 0x8, kRoadHeight));  // its end, joined south only
    occupants.flora(test::placementAt(kTreeX, kTreeY, kGroundHeight, 2.5f), kTreeGuid, 30);
    occupants.prop(test::placementAt(kRockX, kRockY, kGroundHeight, 1.5f), kRockGuid, 0);
    return occupants.bytes();
}

void writeText(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("demo: cannot write " + path.string());
}

}  // namespace

std::string_view neighborhoodTerrainText() { return kNeighborhoodTerrainIni; }
std::string_view neighborhoodText() { return kNeighborhoodIni; }

std::map<uint32_t, hood::DecorFlags> demoDecorFlags() {
    return {{kTreeGuid, {true, true}}, {kRockGuid, {false, false}}};
}

std::vector<test::PackageResource> neighborhoodWorldResources() {
    return {{{hood::kTerrainType, test::kHoodGroup, 0, 0}, demoTerrain().serialize()},
            {{hood::kOccupantsType, test::kHoodGroup, 0, 0}, demoOccupants()},
            {{hood::kSavedCameraType, test::kHoodGroup, 0, 0},
             test::savedCameraBytes(1.0f, 0.785398f, 0, {80, 80, kGroundHeight})}};
}

void placeDemoLot(hood::LotInfo& lot) {
    lot.width = 3;
    lot.depth = 3;
    lot.roadEdges = 0x8;
    lot.orientation = 3;
    lot.facing = 3;
    lot.x = 2;
    lot.y = static_cast<uint32_t>(kRoadRow);
    lot.heights.assign((lot.width + 1) * (lot.depth + 1), 0);
    lot.floatValue = kGroundHeight;
}

void writeNeighborhoodWorldFiles(const fs::path& data) {
    const fs::path sys = data.parent_path() / "Sys";
    writeText(sys / "NeighborhoodTerrain.ini", kNeighborhoodTerrainIni);
    writeText(sys / "Neighborhood.ini", kNeighborhoodIni);

    test::DecorationSpec tree;
    tree.guid = kTreeGuid;
    tree.name = "Ipê";
    tree.modelname = "tree_demo";
    tree.sort = "flora";
    tree.allowedInLot = "1";
    tree.removeOnLotPlop = "1";
    test::DecorationSpec rock;
    rock.guid = kRockGuid;
    rock.name = "Pedra";
    rock.modelname = "rock_demo";
    rock.sort = "stone";
    test::writePackage(data / "Catalog" / "DemoNeighborhood.package",
                       {test::decorationResource(tree, 1), test::decorationResource(rock, 2)});

    for (const auto& [x, y] : kTemplateSizes) {
        test::writePackage(data / "LotTemplates" / ("LotTemplate" + std::to_string(x) + "x" + std::to_string(y) + ".package"),
                           test::lotTemplateResources(x, y));
    }
}

void placeEmptyDemoLot(const fs::path& data, const fs::path& neighborhoodFolder) {
    test::LoadedWorld world(neighborhoodFolder, demoDecorFlags());
    hood::setSiteTunables(world.context, hood::parseTerrainConfig(kNeighborhoodTerrainIni, kNeighborhoodIni, ""));
    // The generator writes its own game: no game folder to keep out of.
    const hood::EditResult placed = hood::placeEmptyLot(neighborhoodFolder, world.context, {3, 3}, 9, kRoadRow + 1, 3, {},
                                                        "Lote Vazio", 0, data / "LotTemplates");
    if (!placed.ok) throw std::runtime_error("demo: lot 2: " + placed.message);
    if (placed.lotId != kEmptyLotId) throw std::runtime_error("demo: the empty lot is not lot 2");
}

}  // namespace qvt::demo
