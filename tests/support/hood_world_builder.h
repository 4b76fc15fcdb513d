// Neighborhood world fixtures for tests, seeds, benchmarks and the demo: terrains, the
// occupants resource laid out byte for byte (its flora, roads, bridges and props), the
// saved camera, the decorations' property sets and lot templates.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

using hood::Neighborhood;

// A version-4 terrain of cells x cells at one height, the water level below it, its
// paint all `paint`.
hood::Terrain flatTerrain(uint32_t cellsX, uint32_t cellsY, float height, float waterLevel = 0,
                          std::string typeName = "Temperate", uint8_t paint = 0);
void setVertex(hood::Terrain& terrain, uint32_t i, uint32_t j, float height);
uint32_t floatBits(float value);

// The placement of an occupant at (x, y, z) whose bounds reach `half` each way.
hood::DecorPlacement placementAt(float x, float y, float z, float half);
// A road piece on one tile, its corners at height z, connected on the edges whose bits
// are set (bit i: the edge-i side; 0x5 runs along x, 0xA along y, 0xF a junction).
hood::Road roadPiece(int32_t tileX, int32_t tileY, uint8_t connections, float z);

// The occupants resource, laid out as the game stores it (object and road versions at
// their lowest). Bridges are written with version 2 unless told.
class OccupantsBuilder {
public:
    OccupantsBuilder& flora(const hood::DecorPlacement& at, uint32_t guid, float rotation = 0);
    OccupantsBuilder& prop(const hood::DecorPlacement& at, uint32_t guid, float rotation = 0);
    OccupantsBuilder& road(const hood::Road& road);
    OccupantsBuilder& bridge(const hood::Bridge& bridge, uint8_t version = 2);
    // A straight row of pieces along x on row tileY from x0 up to x1 - 1, then along y.
    OccupantsBuilder& roadAlongX(int32_t x0, int32_t x1, int32_t tileY, float z);
    OccupantsBuilder& roadAlongY(int32_t tileX, int32_t y0, int32_t y1, float z);
    std::vector<uint8_t> bytes() const;

private:
    std::vector<hood::Decoration> flora_, props_;
    std::vector<hood::Road> roads_;
    std::vector<std::pair<hood::Bridge, uint8_t>> bridges_;
};

// A saved camera resource of 104 bytes.
std::vector<uint8_t> savedCameraBytes(float zoom, float yaw, uint32_t word, std::array<float, 3> pivot);

// A decoration's property set (XML) under type 0x6D619378.
struct DecorationSpec {
    uint32_t guid = 0;
    std::string name, modelname, sort;
    bool inCatalog = true;
    bool deprecated = false;
    std::string allowedInLot = "0", allowedOnRoad = "0", removeOnLotPlop = "0";
    uint32_t placementSurface = 0;
    uint32_t thumbnailGroupId = 0, thumbnailInstanceId = 0;
};
PackageResource decorationResource(const DecorationSpec& spec, uint32_t instance);

// The worth and the two flags a lot's saved simulator state carries.
struct LotWorth {
    uint32_t lotValue = 0, furnishingsValue = 0, fixturesValue = 0, extraValue = 0;
    bool built = false;          // global 22 set
    bool priceApplies = true;    // global 21 clear
};

// An object a lot template comes with: its house block "<name>_objt" drawn by the model,
// and its saved record on level 1 facing as given.
struct TemplateObject {
    int16_t id = 1;
    std::string name;
    uint32_t guid = 0;
    float x = 0.5f, y = 0.5f;
    int16_t facing = 0;
    std::string model = {};
};

// What a template holds beyond bare ground: its ground's paint and its objects.
struct TemplateContents {
    std::string terrainPaint = {};
    std::vector<TemplateObject> objects = {};
    int32_t levels = 1;  // the ground and the storeys above it
};

// A lot template's package: a flat lot of tiles x tiles of ground with the contents' levels,
// and a saved state of the contents' objects (a module, groups, the simulator state and the
// save-type table).
std::vector<PackageResource> lotTemplateResources(uint32_t tilesX, uint32_t tilesY, const LotWorth& worth = {},
                                                  const TemplateContents& contents = {});

// A neighborhood folder as the neighborhood mode opens it: the neighborhood, its terrain
// and occupants (empty when the package has none), and a context over them with the
// decorations' flags given. Not copied: the context points into it.
struct LoadedWorld {
    Neighborhood hood;
    hood::Terrain terrain;
    hood::Occupants occupants;
    hood::SiteContext context;

    explicit LoadedWorld(const std::filesystem::path& folder, const std::map<uint32_t, hood::DecorFlags>& flags = {});
    LoadedWorld(const LoadedWorld&) = delete;
    LoadedWorld& operator=(const LoadedWorld&) = delete;
};

}  // namespace qvt::test
