/*
 * Assembles a demo house from lot blocks, game resources and catalog script texts that are tied
 * together only by names and ids. houseScene edits a Lot, writes it with housePackageResources and
 * reads it back. A covering goes from its number in the lot through the lot's pattern name to a
 * script entry, from there to a TXMT and on to a TXTR, so a name changed in one place must change
 * in the others. The smaller builders each make single resources or images for it, and
 * writeCatalogFiles puts the texts on disk for callers that need real files.
 */
#include "tests/support/house_scene.h"

#include <fstream>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "res/material_definition.h"
#include "res/resource_writers.h"
#include "scene/txtr.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::test {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
    // An empty text returns before any folder is made, and a file already at the path stays as it
    // was.
    if (text.empty()) return;
    fs::create_directories(path.parent_path());
    // Binary mode keeps each newline a single byte on Windows too.
    std::ofstream(path, std::ios::binary) << text;
}

// The wall-mask resources of an object: for each suffix a TXMT on a texture of the hole.
void addWallMask(std::vector<PackageResource>& out, const std::string& object, const RgbaImage& hole) {
    // houseScene passes the same text it gives the door or window as headerText, so door_demo
    // yields door_demo_0_0_0_n_wallmask and its s twin, both with the same hole. The material and
    // its texture share the name and differ by the ending their builders add.
    for (const char* suffix : {"_0_0_0_n_wallmask", "_0_0_0_s_wallmask"}) {
        const std::string name = object + suffix;
        out.push_back(standardMaterialResource(name, name));
        out.push_back(textureResource(name, hole));
    }
}

}  // namespace

void writeCatalogFiles(const fs::path& dataFolder, const CatalogFiles& files) {
    const fs::path scripts = dataFolder / "Catalog" / "Scripts";
    writeText(scripts / "floorPatterns.txt", files.floorPatterns);
    writeText(scripts / "wallPatterns.txt", files.wallPatterns);
    writeText(scripts / "fences.txt", files.fences);
    writeText(scripts / "fencearches.txt", files.fenceArches);
    // dataFolder must come without a trailing separator: the parent of "game/Data" is "game", but
    // the parent of "game/Data/" is "game/Data", which would put Sys inside the data folder.
    writeText(dataFolder.parent_path() / "Sys" / "Terrain.ini", files.terrainIni);
}

PackageResource propertySetResource(uint32_t type, uint32_t instance, const PropertySet& set) {
    return {{type, 0x7F000000, instance, 0}, writePropertySetXml(set)};
}

PackageResource textureResource(std::string_view name, const RgbaImage& image) {
    Txtr texture;
    texture.format = TextureFormat::rgba8;
    texture.width = static_cast<uint32_t>(image.width);
    texture.height = static_cast<uint32_t>(image.height);
    // The pixels go in unchanged, so the image must hold width × height × 4 bytes in RGBA order.
    texture.levels.push_back({image.pixels, {}});
    return {namedKey(type::TXTR, std::string(name) + "_txtr"), writeTxtr(texture)};
}

PackageResource standardMaterialResource(std::string_view name, std::string_view baseTexture,
                                         const std::vector<std::pair<std::string, std::string>>& more) {
    MaterialDefinition material;
    material.version = 8;
    material.resourceName = std::string(name) + "_txmt";
    material.type = "StandardMaterial";
    // The base texture is named without the "_txtr" that textureResource adds to its own resource.
    // The entries of more follow it in order, and one that repeats a property name is added beside
    // the first, not put in its place.
    material.properties.emplace_back("stdMatBaseTextureName", std::string(baseTexture));
    for (const auto& property : more) material.properties.push_back(property);
    return materialResource(name, material);
}

RgbaImage solidTexture(int side, std::array<uint8_t, 4> rgba) {
    RgbaImage image{side, side, {}};
    for (int i = 0; i < side * side; ++i) image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

RgbaImage wallHoleTexture(float u0, float u1, float z0, float z1) {
    constexpr int kSide = 16;
    RgbaImage image{kSide, kSide, {}};
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            // Each texel is judged at its centre, and row 0 is the top of the 3-unit storey. The
            // door's hole, u 0.3 to 0.7 and z 0 to 2.1, takes columns 5 (u = 0.34375) to 10 (u =
            // 0.65625) and rows 5 (z = 1.96875) to 15, so a hole's edges move to whole sixteenths.
            const float u = (static_cast<float>(col) + 0.5f) / kSide;
            const float z = (1 - (static_cast<float>(row) + 0.5f) / kSide) * 3;
            const bool hole = u >= u0 && u < u1 && z >= z0 && z < z1;
            image.pixels.insert(image.pixels.end(), {255, 255, 255, static_cast<uint8_t>(hole ? 0 : 255)});
        }
    }
    return image;
}

HouseScene houseScene(bool unknownFence, uint32_t side) {
    HouseScene scene;
    // The basement, the ground and the storey the roof stands on.
    Lot lot = editLot(side, side, 3, -1);
    // The pond: ground corners below the water of level 0.
    const size_t corners = size_t{side} + 1;
    // Adding corners to x skips the basement's level of corners × corners heights. With side 10,
    // corner (0, 8) of the ground is (11 + 0) × 11 + 8 = 129. A smaller side would let y = 10 run
    // into the next column of corners.
    for (size_t x = 0; x <= 2; ++x)
        for (size_t y = 8; y <= 10; ++y) lot.elevations[(corners + x) * corners + y] = -0.6f;
    // The water covers the whole lot at -0.2, under the flat ground at 0, so it stands above the
    // ground only around the corners lowered to -0.6, where it is 0.4 deep.
    lot.waterLevels.assign(corners * corners, -0.2f);

    // Number 1 is what setFloorQuarter and the wall patterns below store. Floors and walls have
    // separate maps, so the same number names a different pattern in each.
    lot.floorPatternNames = {{1, "floor_demo"}};
    lot.wallPatternNames = {{1, "wall_demo"}};
    for (int32_t x = 6; x < 9; ++x)
        for (int32_t y = 6; y < 9; ++y)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, x, y, q, 1);
    for (int32_t x = 7; x < 9; ++x)
        for (int32_t y = 1; y < 3; ++y)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(-1, x, y, q, 1);
    addWallBox(lot, 0, 6, 6, 9, 9, 1);
    // This runs over every wall in the lot, so it must come before the fence is added, or the
    // fence segments would get the wall covering too.
    for (LotWall& wall : lot.walls) wall.pattern1 = wall.pattern2 = 1;
    for (int32_t x = 0; x < 3; ++x) lot.addWall(0, x, 5, x + 1, 5, kHouseFence, 0);
    // Three segments need four posts, hence the <= here against the < of the segments. The unknown
    // fence starts at the post on x = 3 and adds just its far one at x = 4.
    for (int32_t x = 0; x <= 3; ++x) lot.fencePosts.push_back({0, static_cast<float>(x), 5, kHouseFence});
    if (unknownFence) {
        lot.addWall(0, 3, 5, 4, 5, kHouseUnknownFence, 0);
        lot.fencePosts.push_back({0, 4, 5, kHouseUnknownFence});
    }
    lot.pools = {{1, 7, 1, 0, 2, 2, 0.15f, 0, 0}};
    // The roof stands on level 1, the third level asked of editLot, directly over the walled room
    // of level 0.
    lot.roofs = {roofOver(1, 6, 6, 9, 9, 5, 0.5f, 1, kHouseRoofPattern)};
    lot.terrainPaintBase = "terrain_demo";

    LotObject door;
    door.instance = kHouseDoorInstance;
    door.name = "Door - Demo_objt";
    door.headerText = "door_demo";
    door.position = {7.5f, 6, 0};
    // The window starts as a copy of the door, so a field set on the door and not replaced below
    // carries over to it.
    LotObject window = door;
    window.instance = kHouseWindowInstance;
    window.name = "Window - Demo_objt";
    window.headerText = "window_demo";
    window.position = {9, 7.5f, 0};
    window.rotation = {0, 0, 0.70710677f, 0.70710677f};  // facing +y, along its wall
    lot.objects = {door, window};

    scene.lotResources = housePackageResources(lot);
    // scene.lot is read back from the written blocks and not taken from the Lot above, so it shows
    // what a reader of lotResources gets. A change to the house has to be made before this point.
    DbpfPackage package = memoryPackage(scene.lotResources);
    scene.lot = readLot(package);

    // These texts are assigned whole, and the platform loop at the end appends to two of them.
    // They must stay ahead of that loop and end in a newline, or an appended entry would be lost
    // or joined to the line before it.
    scene.catalog.floorPatterns = "# the demo's floors\nfloorPattern floor_demo\n  material demo_floor\n";
    scene.catalog.wallPatterns = "wallPattern wall_demo\n  material demo_wall\n";
    scene.catalog.fences = "fence\n  railModel \"fence_default_rail\"\n  postModel \"fence_default_post\"\n  default\n";
    scene.catalog.fenceArches = "fenceArch 77\n  archCenterModel \"arch_demo_center\"\n  catalogTextIndex 0\n";
    scene.catalog.terrainIni = "[WaterRenderParameters]\nAlphaVsDepthCurve = 0, 40, 1, 200\nMaxBeachWidth = 1.0\n";

    std::vector<PackageResource>& r = scene.gameResources;
    // The guid is written in decimal and is the roof record's pattern number, which links the roof
    // to these textures. The four texture names come back in the texture table below.
    r.push_back(propertySetResource(0xACA8EA06, 1, {{"guid", std::to_string(kHouseRoofPattern)},
                                                    {"name", "Telha Demo"},
                                                    {"texturetop", "roof_demo_top"},
                                                    {"textureedges", "roof_demo_edge"},
                                                    {"texturetrim", "roof_demo_trim"},
                                                    {"textureunder", "roof_demo_under"}}));
    // Only kHouseFence gets a property set; kHouseUnknownFence is left out on purpose of the flag,
    // so its segment and post have no entry to match.
    r.push_back(propertySetResource(0x2CB230B8, 2, {{"guid", std::to_string(kHouseFence)},
                                                    {"rail", "fence_demo_rail"},
                                                    {"diagrail", "fence_demo_diag"},
                                                    {"post", "fence_demo_post"},
                                                    {"name", "Cerca Demo"},
                                                    {"cost", std::to_string(kHouseFenceCost)},
                                                    {"ishalfwall", "false"}}));
    r.push_back(propertySetResource(kPatternMaterialType, 3, {{"type", "floor"},
                                                              {"guid", std::to_string(kHouseFloorCovering)},
                                                              {"material", "demo_tiles"},
                                                              {"name", "Ladrilho Demo"},
                                                              {"subsort", "Tile"},
                                                              {"cost", std::to_string(kHouseFloorCoveringCost)}}));
    r.push_back(propertySetResource(kPatternMaterialType, 4, {{"type", "wall"},
                                                              {"guid", std::to_string(kHouseWallCovering)},
                                                              {"material", "demo_paint"},
                                                              {"name", "Tinta Demo"},
                                                              {"subsort", "Paint"},
                                                              {"cost", std::to_string(kHouseWallCoveringCost)}}));
    r.push_back(propertySetResource(kPatternMaterialType, 5, {{"type", "floor"},
                                                              {"guid", std::to_string(kRoofSlabGuid)},
                                                              {"material", "roof_slab"},
                                                              {"name", "Laje de concreto"},
                                                              {"subsort", "Stone"}}));
    r.push_back(propertySetResource(kTerrainPaintType, 6, {{"guid", std::to_string(kHouseTerrainPaintGuid)},
                                                           {"texturetname", kHouseTerrainPaint},
                                                           {"name", "Areia Demo"},
                                                           {"description", "Areia clara."}}));
    // Material and texture take the same base name throughout, so each name here needs its row in
    // the texture table.
    for (const char* name : {"demo_tiles", "demo_paint", "roof_slab"}) r.push_back(standardMaterialResource(name, name));
    r.push_back(standardMaterialResource("demo_floor", "demo_floor"));
    r.push_back(standardMaterialResource("demo_wall", "demo_wall"));
    // Each name gets a plain colour of its own. Some rows, such as wall-top and the terrain ones,
    // have no material here and are there to be found as textures by name.
    const std::pair<const char*, std::array<uint8_t, 4>> textures[] = {
        {"terrain_demo", {96, 150, 70, 255}},           {"demo_floor", {170, 120, 70, 255}},
        {"demo_wall", {225, 215, 190, 255}},            {"wall-top", {90, 80, 70, 255}},
        {"floor-edge", {120, 110, 100, 255}},           {"roof_demo_top", {170, 60, 45, 255}},
        {"roof_demo_edge", {120, 50, 40, 255}},         {"roof_demo_trim", {235, 235, 225, 255}},
        {"roof_demo_under", {200, 190, 170, 255}},      {"swimming_pool_deeplayer", {40, 110, 200, 255}},
        {"terrain-seabed-shallow", {200, 185, 130, 255}}, {"terrain-seabed-deep", {120, 110, 80, 255}},
        {"terrain-beach", {230, 215, 160, 255}},        {"demo_tiles", {60, 90, 150, 255}},
        {"demo_paint", {90, 160, 110, 255}},            {"roof_slab", {110, 105, 100, 255}},
        {kHouseTerrainPaint, {215, 190, 120, 255}},
    };
    for (const auto& [name, rgba] : textures) r.push_back(textureResource(name, solidTexture(8, rgba)));
    // The door's hole starts at the floor, while the window's starts at 0.9 and so leaves wall
    // below it; on the mask that is rows 5 to 10 against the door's 5 to 15.
    addWallMask(r, "door_demo", wallHoleTexture(0.3f, 0.7f, 0, 2.1f));
    addWallMask(r, "window_demo", wallHoleTexture(0.25f, 0.75f, 0.9f, 2.1f));
    // The platforms' and pools' patterns, each its own colour.
    const struct {
        const char* pattern;
        bool floor;
        std::array<uint8_t, 4> rgba;
    } platformPatterns[] = {
        {"deckDarkRedwood", true, {120, 55, 40, 255}},         {"floor_plywoodFoundation", true, {200, 170, 120, 255}},
        {"floor_poolroundedlipblue", true, {70, 150, 220, 255}}, {"deckredwood", false, {150, 70, 45, 255}},
        {"foundationbrick", false, {160, 75, 60, 255}},          {"deckSkirtMinimal", false, {110, 90, 70, 255}},
        {"wall_poolroundedlipblue", false, {90, 170, 225, 255}},
    };
    for (const auto& p : platformPatterns) {
        // One row feeds three places: deckDarkRedwood adds "floorPattern deckDarkRedwood" with
        // material demo_deckDarkRedwood to the floor script, then a TXMT and a TXTR of that
        // material name. The floor flag picks the script and its keyword together.
        const std::string material = std::string("demo_") + p.pattern;
        (p.floor ? scene.catalog.floorPatterns : scene.catalog.wallPatterns) +=
            std::string(p.floor ? "floorPattern " : "wallPattern ") + p.pattern + "\n  material " + material + "\n";
        r.push_back(standardMaterialResource(material, material));
        r.push_back(textureResource(material, solidTexture(8, p.rgba)));
    }
    return scene;
}

}  // namespace qvt::test
