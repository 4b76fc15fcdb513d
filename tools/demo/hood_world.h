// The demo's neighborhood world: N001's terrain ("Temperate", 16 by 16 cells at 5.25, a
// hill in the north-west and a pond under the water in the south-east), its occupants (a
// road row along y = 7 from x = 0 to 15 with a junction at x = 7 and a road north from
// it, a tree and a rock) and its saved camera; "DVData/Sys/NeighborhoodTerrain.ini" (grass
// in two variants, cliff 16, beach 17, the Temperate paint map, the tunables) and
// "Neighborhood.ini"; the decorations' property sets in Catalog/DemoNeighborhood.package
// (the tree, "flora", allowed in lots and removed when one is placed; the rock, "stone");
// and the lot templates of DVData/Res/LotTemplates, flat lots with an empty saved state.
// Lot 1 stands north of the road row at (2, 7), 3 by 3 cells with its road row, facing 3;
// lot 2 is placed empty at (9, 7) as the neighborhood mode places one, its package made
// from LotTemplate40x30.package. N002 has a smaller world of its own with one empty lot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "files/lot_info.h"
#include "modes/hood_world/decor_catalog.h"
#include "scene/vector_types.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/package_builder.h"

namespace qvt::demo {

inline constexpr float kGroundHeight = 5.25f;  // on the neighborhood's 0.1875 grid
inline constexpr float kWaterLevel = 3.0f;
inline constexpr float kRoadHeight = 5.65f;  // 0.4 above the ground, as roads stand
inline constexpr int32_t kRoadRow = 7;
inline constexpr uint32_t kTreeGuid = 0x0DE00401;
inline constexpr uint32_t kRockGuid = 0x0DE00402;
// The tree at (145, 95), where a new lot east of lot 2 would stand; the rock at (35, 55),
// south of the road row opposite lot 1.
inline constexpr float kTreeX = 145, kTreeY = 95;
inline constexpr float kRockX = 35, kRockY = 55;
inline constexpr uint32_t kEmptyLotId = 2;

// What draws the neighborhood (in Catalog/DemoNeighborhood.package): the paints' textures
// ("grass-00", "grass-01", "cliff", "beach"), the roads' ("Temperate_roads_00000004"), the
// tree's and the rock's models and textures, the light-map image by surface direction and
// the underwater gradient; the lighting state "neighbourhood" of Lights/Lighting.txt, whose
// sun this is.
inline constexpr uint32_t kHoodLightMapGroup = 0x8BA01057;
inline constexpr uint32_t kHoodLightMapInstance = 0x0BE702EF;
inline constexpr std::string_view kRoadTexture = "Temperate_roads_00000004";
inline constexpr const char* kUnderwaterGradient = "neighborhood-underwater-gradient";
inline constexpr simd_float3 kNeighbourhoodSun{0.6f, -0.5f, 0.6f};
// Lot 1's imposter ("#0xFFFFFFFF!imposter_cres" in its package) in the lot's own
// coordinates, 30 by 30 with its road row at x below 10: a house of four walls
// ("ImposterWallMaterial", page 0) on this rectangle under a pyramid roof
// ("ImposterRoofMaterial"), and its ground ("ImposterTerrainMaterial"), 35 vertices over
// the lot without its road row, which hides the terrain there; its textures "walls_0",
// "roofs", "terrain" (fading out at its rim) and "terrainLmap" in group 0xFFFFFFFF.
inline constexpr float kImposterHouse[4] = {14, 9, 26, 21};

// The texts of DVData/Sys/NeighborhoodTerrain.ini and Neighborhood.ini.
std::string_view neighborhoodTerrainText();
std::string_view neighborhoodText();

// The decorations' two flags, as the catalog's property sets give them.
std::map<uint32_t, hood::DecorFlags> demoDecorFlags();

std::vector<test::PackageResource> neighborhoodSceneResources();
std::vector<test::PackageResource> lotImposterResources();

// N001's terrain, occupants and saved camera, for its package.
std::vector<test::PackageResource> neighborhoodWorldResources();
// N002's, smaller: "Temperate", 8 by 8 cells at 5.25 with a pond in the north-east, a road
// row along y = 2 and no decorations, its camera over the middle; and its one lot, placed
// empty north of the road at (2, 3) from its template as lot 2 of N001 is. Throws
// std::runtime_error when the edit fails.
inline constexpr int32_t kSecondRoadRow = 2;
std::vector<test::PackageResource> secondNeighborhoodWorldResources();
void placeSecondNeighborhoodLot(const std::filesystem::path& data, const std::filesystem::path& neighborhoodFolder);
// Lot 1's record in the neighborhood's cells: position, size, facing and road edge.
void placeDemoLot(hood::LotInfo& lot);
// The Sys texts, the decorations' package and the lot templates under the data folder.
void writeNeighborhoodWorldFiles(const std::filesystem::path& data);
// Lot 2, placed empty beside the road with its package from its template. Throws
// std::runtime_error when the edit fails.
void placeEmptyDemoLot(const std::filesystem::path& data, const std::filesystem::path& neighborhoodFolder);

// The neighborhood's bins: the Souza family in the Family Bin (Caio Souza, a Tavi of
// neighbor id `neighborId`, whose character package the demo writes with the household's,
// friends both ways with Ana, neighbor id 1, of the family on lot 1), its picture in the
// family thumbnails,
// a stored house in the Lots & Houses bin (UserData/LotCatalog) and the decorations'
// thumbnails (group 0x499DB772, instances 1 and 2).
inline constexpr uint32_t kBinFamilyId = 2;
inline constexpr int32_t kBinFamilyFunds = 30000;
inline constexpr uint32_t kBinTaviGuid = 0x0DE00180;
inline constexpr uint32_t kDecorationThumbnailGroup = 0x499DB772;
void addBinFamily(test::NeighborhoodBuilder& builder, uint16_t neighborId);
std::vector<test::PackageResource> binFamilyThumbnails();
void writeLotCatalog(const std::filesystem::path& data);

}  // namespace qvt::demo
