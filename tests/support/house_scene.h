// A small house for the scene-build tests, the demo and the seeds: a 10 by 10 lot of a
// basement, the ground and the storey above with a terrain type, a walled room of one floor pattern and one
// wall pattern with a door and a window that cut wall holes, a hip roof over it, a pool, a
// pond of outdoor water and a fence with posts; the catalog scripts and property sets that
// name its materials, two more coverings and the roof slab's material for build edits, and
// the TXMT and TXTR resources they need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lot/house/lot.h"
#include "media/image.h"
#include "res/property_set.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The catalog's text files: "Catalog/Scripts" in the data folder, "Sys/Terrain.ini"
// beside it. Empty texts are not written.
struct CatalogFiles {
    std::string floorPatterns, wallPatterns, fences, fenceArches, terrainIni;
};
void writeCatalogFiles(const std::filesystem::path& dataFolder, const CatalogFiles& files);

// A property set in its XML form, under group 0x7F000000 and the instance.
PackageResource propertySetResource(uint32_t type, uint32_t instance, const PropertySet& set);
// A one-level RGBA TXTR named name + "_txtr".
PackageResource textureResource(std::string_view name, const RgbaImage& image);
// A StandardMaterial TXMT named name + "_txmt" on the base texture, with more properties.
PackageResource standardMaterialResource(std::string_view name, std::string_view baseTexture,
                                         const std::vector<std::pair<std::string, std::string>>& more = {});
// A square of one colour.
RgbaImage solidTexture(int side, std::array<uint8_t, 4> rgba);
// A wall-mask texture: opaque but for the hole u in [u0, u1), heights [z0, z1) of a storey.
RgbaImage wallHoleTexture(float u0, float u1, float z0, float z1);

inline constexpr uint32_t kHouseRoofPattern = 0x0DE00A01;
inline constexpr uint32_t kHouseFence = 0x0DE00F01;
inline constexpr uint32_t kHouseUnknownFence = 0x0DE00FFF;
// The coverings build mode offers (property sets with guid, material and cost), and the
// material of the roof slab's floor pattern "ccc26098".
inline constexpr uint32_t kHouseFloorCovering = 0x0DE00C01;
inline constexpr uint32_t kHouseWallCovering = 0x0DE00C02;
inline constexpr int32_t kHouseFloorCoveringCost = 12;
inline constexpr int32_t kHouseWallCoveringCost = 9;
inline constexpr int32_t kHouseFenceCost = 45;
inline constexpr uint32_t kRoofSlabGuid = 0xCCC26098;
// The terrain paint of the build catalog (a property set of type 0x4DCADB7E), its texture
// named as the paint, which the terrain mesh draws a painted layer in.
inline constexpr uint32_t kTerrainPaintType = 0x4DCADB7E;
inline constexpr uint32_t kHouseTerrainPaintGuid = 0x0DE00C03;
inline constexpr const char* kHouseTerrainPaint = "terrain_demo_sand";
// The lot objects that cut holes, by instance: a door in the room's low-y wall and a
// window in its high-x wall.
inline constexpr uint32_t kHouseDoorInstance = 4;
inline constexpr uint32_t kHouseWindowInstance = 5;

struct HouseScene {
    Lot lot;                                   // as readLot reads it from lotResources
    std::vector<PackageResource> lotResources;  // the house blocks
    std::vector<PackageResource> gameResources;  // materials, textures, catalog property sets
    CatalogFiles catalog;
};

// On a lot of side by side tiles (at least 10): the room stands on tiles 6..8 × 6..8
// (walls around it), the door at (7.5, 6), the window at (9, 7.5); the pool on tiles
// 7..8 × 1..2 over the basement's floor; the pond on the ground's tiles 0..2 × 7..9; the
// fence along y = 5 from x = 0 to 3, with posts, and with `unknownFence` one more segment
// and post of a fence no catalog knows. Tiles 0..6 × 0..4 stay free.
HouseScene houseScene(bool unknownFence, uint32_t side = 10);

}  // namespace qvt::test
