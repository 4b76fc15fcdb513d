/*
 * Builds the demo's two small neighborhoods out of the test builders: terrain, roads, decorations,
 * models, textures, a lot's imposter and the bins' contents. Functions that return resources leave
 * it to the caller to put them in a package, while the write functions make files under the data
 * folder. The two empty lots come from the game's own lot edit, run on a neighborhood folder, so
 * the neighborhood's package and the lot templates must be on disk before it. The two ini texts
 * feed both the files in Sys and those edits, which keeps them on the same tunables. GUIDs, paint
 * numbers and resource names tie the parts together and must change together.
 */
#include "tools/demo/hood_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "files/neighborhood_lock.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "media/image.h"
#include "res/resource_index.h"
#include "scene/mesh_data.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/house_scene.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"
#include "tools/demo/mailbox.h"

namespace qvt::demo {
namespace {

namespace fs = std::filesystem;

// A decoration's thumbnail: a disc of its colour on a pale square.
RgbaImage decorationThumbnail(std::array<uint8_t, 4> colour) {
    RgbaImage image = test::solidImage(64, 64, {235, 235, 220, 255});
    // The test is strict, so along row 32 the disc covers x from 9 to 55. The pale square stays
    // where it fails.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 24 * 24)
                std::copy(colour.begin(), colour.end(), &image.pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4]);
    return image;
}

// Cells a side, not vertices: the vertices run from 0 to 16, which is why the loops over them go
// up to and including kCells.
constexpr uint32_t kCells = 16;
// These are the paint numbers listed under [PaintInfos] in the text below; a vertex painted with a
// number missing there would have no texture named for it.
constexpr uint8_t kGrass = 1, kCliff = 16, kBeach = 17;

// Written to Sys as it is, and also parsed in memory when the empty lots are placed, so a change
// here reaches both.
constexpr std::string_view kNeighborhoodTerrainIni =
    "; The demo's neighborhood terrain\n"
    "[PaintInfos]\n"
    "1 = 1, grass, 2, grass_detail, 0, 1\n"
    "16 = 1, cliff, 1, cliff_detail\n"
    "17 = 1, beach, 1, beach_detail, 0, 1, 15, 0\n"
    "[TerrainTypeInfos]\n"
    "Temperate = 16, 17\n"
    "[PaintMapTable_Temperate]\n"
    "0 = 17\n"
    "1 = 1, 16\n"
    "2 = 1\n"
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
// With the road row: 20x40 and 30x30 for the smallest empty lot, 2x3 cells.
constexpr std::pair<uint32_t, uint32_t> kTemplateSizes[] = {{30, 40}, {40, 30}, {40, 40}, {20, 40}, {30, 30}};
// An empty lot has the ground and the storey above it, where a roof over a ground-floor
// room stands.
constexpr int32_t kLotLevels = 2;

// Hill and pond touch different vertices (i up to 6 with j from 10, against i from 10 with j up to
// 4), so neither loop overwrites the other.
hood::Terrain demoTerrain() {
    hood::Terrain terrain = test::flatTerrain(kCells, kCells, kGroundHeight, kWaterLevel, "Temperate", kGrass);
    // The hill: a cone round vertex (3, 13), ten units up at its top.
    for (uint32_t j = 10; j <= kCells; ++j)
        for (uint32_t i = 0; i <= 6; ++i) {
            // The distance is the sum of the steps along x and y, so the cone's outline is a
            // diamond: vertex (4, 14) has d = 2, not 1.41.
            const float d = std::abs(static_cast<float>(i) - 3) + std::abs(static_cast<float>(j) - 13);
            if (d >= 3) continue;
            // The height falls evenly from 15.25 at d = 0 to about 11.92 at d = 1 and 8.58 at d =
            // 2; from d = 3 on the ground keeps its 5.25.
            test::setVertex(terrain, i, j, kGroundHeight + 10 * (3 - d) / 3);
            // The top and its four neighbours are cliff, the ring at d = 2 is grass.
            terrain.paint[terrain.columns * j + i] = d < 2 ? kCliff : kGrass;
        }
    // The pond: its bottom under the water, its shore of beach.
    for (uint32_t j = 0; j <= 4; ++j)
        for (uint32_t i = 10; i <= 14; ++i) {
            // Of the 5 by 5 vertices painted beach, the inner 3 by 3 go down to 2, one unit under
            // the water level; the 16 round them stay at 5.25 and form the bank.
            const bool bottom = i >= 11 && i <= 13 && j >= 1 && j <= 3;
            if (bottom) test::setVertex(terrain, i, j, kWaterLevel - 1);
            terrain.paint[terrain.columns * j + i] = kBeach;
        }
    return terrain;
}

std::vector<uint8_t> demoOccupants() {
    test::OccupantsBuilder occupants;
    // The row is laid in two runs that leave x = 7 free for the junction, whose mask 0xF joins all
    // four sides. The branch north runs between lot 1, in columns 2 to 4, and lot 2, which starts
    // at column 9.
    occupants.roadAlongX(0, 7, kRoadRow, kRoadHeight)
        .road(test::roadPiece(7, kRoadRow, 0xF, kRoadHeight))
        .roadAlongX(8, 16, kRoadRow, kRoadHeight)
        .roadAlongY(7, kRoadRow + 1, kRoadRow + 4, kRoadHeight)
        .road(test::roadPiece(7, kRoadRow + 4, 0x8, kRoadHeight));  // its end, joined south only
    // The two GUIDs must be the ones used by demoDecorFlags and by the property sets in the
    // catalog package, or a placed decoration would have neither flags nor a model.
    occupants.flora(test::placementAt(kTreeX, kTreeY, kGroundHeight, 2.5f), kTreeGuid, 30);
    occupants.prop(test::placementAt(kRockX, kRockY, kGroundHeight, 1.5f), kRockGuid, 0);
    return occupants.bytes();
}

// A texture of two shades in a checker of 4-texel squares, so that its scale shows.
RgbaImage checker(std::array<uint8_t, 3> a, std::array<uint8_t, 3> b) {
    RgbaImage image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Texel (0, 0) takes b and (4, 0) takes a. With four squares a side, an even number,
            // the pattern goes on without a seam when the texture repeats.
            const auto& c = ((x / 4 + y / 4) & 1) ? a : b;
            // The pixels start empty and are appended row by row, so y has to be the outer loop.
            image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 255});
        }
    return image;
}

// The relationship markers' disc: white, opaque within, fading to nothing at its rim.
RgbaImage selectionDisc() {
    constexpr int kSize = 32;
    RgbaImage image{kSize, kSize, {}};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measured at the texel's centre, the range is -0.96875 to 0.96875, so the disc is
            // symmetric in its even-sized image.
            const float dx = (static_cast<float>(x) + 0.5f) / (kSize / 2) - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / (kSize / 2) - 1;
            // Fully opaque up to a radius of 0.75, then falling to 0 at 1: a radius of 0.875 gives
            // 0.5. In the corners the radius is above 1 and the value negative; the clamp keeps it
            // valid for the conversion to a byte.
            const float fade = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 4, 0.0f, 1.0f);
            image.pixels.insert(image.pixels.end(), {255, 255, 255, static_cast<uint8_t>(255 * fade)});
        }
    return image;
}

// A box from (x0, y0, z0) to (x1, y1, z1).
MeshData boxMesh(const std::string& name, float x0, float y0, float x1, float y1, float z0, float z1) {
    // Both x, y pairs come before the two heights, so the numbers of kImposterHouse can be passed
    // in their own order.
    return test::boxMesh(name, {x0, y0, z0}, {x1, y1, z1});
}

// The imposter's shaded walls, without a floor.
MeshData wallMesh() {
    MeshData walls = boxMesh("walls", kImposterHouse[0], kImposterHouse[1], kImposterHouse[2], kImposterHouse[3], 0, 5);
    // The top face is the roof's and the bottom stands on the ground: keep the four sides.
    constexpr size_t kCapCorners = 8, kCapIndices = 12;
    // Two caps of four corners and two triangles each make the 8 corners and 12 indices. Cutting
    // them from the front relies on test::boxMesh writing the top and bottom before the sides.
    // Positions, normals and uvs are parallel lists and must lose the same entries.
    walls.positions.erase(walls.positions.begin(), walls.positions.begin() + kCapCorners);
    walls.normals.erase(walls.normals.begin(), walls.normals.begin() + kCapCorners);
    walls.uvs.erase(walls.uvs.begin(), walls.uvs.begin() + kCapCorners);
    walls.indices.erase(walls.indices.begin(), walls.indices.begin() + kCapIndices);
    // The remaining indices still count the removed corners: 8 becomes 0. Without this the sides
    // would point past the end of the shortened lists.
    for (uint32_t& i : walls.indices) i -= kCapCorners;
    return walls;
}

// A pyramid over the walls.
MeshData roofMesh() {
    MeshData roof;
    roof.name = "roof";
    // The roof reaches one unit beyond the walls on each side: 13 to 27 in x and 8 to 22 in y. Its
    // base at height 5 is the walls' top, and its peak stands at (20, 15, 9).
    const float x0 = kImposterHouse[0] - 1, y0 = kImposterHouse[1] - 1, x1 = kImposterHouse[2] + 1,
                y1 = kImposterHouse[3] + 1;
    const simd_float3 top{(x0 + x1) / 2, (y0 + y1) / 2, 9};
    // Counter-clockwise seen from above, so each triangle of two corners and the peak faces
    // outwards and up.
    const simd_float3 corners[] = {{x0, y0, 5}, {x1, y0, 5}, {x1, y1, 5}, {x0, y1, 5}};
    for (int k = 0; k < 4; ++k) {
        // The remainder closes the ring: the last face runs from corner 3 back to corner 0.
        const simd_float3 a = corners[k], b = corners[(k + 1) % 4];
        const simd_float3 n = triangleNormal(a, b, top);
        // Each face gets three vertices of its own, the peak included, because a shared vertex
        // could hold only one normal and the edges between the faces would look rounded.
        const uint32_t first = roof.addVertex(a, n, 0, 0);
        roof.addVertex(b, n, 0, 0);
        roof.addVertex(top, n, 0, 0);
        roof.addTriangle(first, first + 1, first + 2);
    }
    return roof;
}

// The lot's own ground: a grid of 5-unit squares over the lot without its road row.
MeshData groundMesh() {
    MeshData ground;
    ground.name = "ground";
    constexpr int kColumns = 5, kRows = 7;  // x from 10 to 30, y from 0 to 30
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // x starts at 10 because the road row lies below it. The uvs run from 0 to 1 over this
            // part alone, so the ground texture covers the lot without the road.
            const float x = 10 + 5.0f * static_cast<float>(c), y = 5.0f * static_cast<float>(r);
            ground.addVertex({x, y, 0}, {0, 0, 1}, (x - 10) / 20, y / 30);
        }
    // One square fewer than vertices each way: 4 by 6 squares, 48 triangles.
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            // Vertices are numbered row by row. For r = 1 and c = 2, v is 7, its neighbour in x is
            // 8 and the two in the next row are 12 and 13, giving triangles 7, 8, 13 and 7, 13,
            // 12, both facing up.
            const auto v = static_cast<uint32_t>(r * kColumns + c);
            ground.addTriangle(v, v + 1, v + kColumns + 1);
            ground.addTriangle(v, v + kColumns + 1, v + kColumns);
        }
    return ground;
}

// Lot 1's ground texture, premultiplied: its own earth, fading out at its rim.
RgbaImage lotGroundImage() {
    RgbaImage image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Steps to the nearest edge, 0 to 7. Alpha goes 80, 140, 200 and is full from the
            // fourth texel in, where 80 + 180 is cut to 255.
            const int rim = std::min({x, y, 15 - x, 15 - y});
            const int alpha = std::min(255, 80 + 60 * rim);
            // Colour is scaled by alpha in int, before the cast to a byte, so the product can't
            // overflow: 150 at alpha 80 becomes 47.
            const auto pre = [&](int c) { return static_cast<uint8_t>(c * alpha / 255); };
            image.pixels.insert(image.pixels.end(), {pre(150), pre(130), pre(90), static_cast<uint8_t>(alpha)});
        }
    return image;
}

// The light-map image by surface direction: texel (x, y) lights a normal whose x and y are
// x / 8 - 1 and y / 8 - 1, warm where it faces the sun of "neighbourhood", cool away from it.
RgbaImage directionLightImage() {
    constexpr int kSide = 16;
    // The sun constant is about 0.985 long; brought to length 1, its dot product with a unit
    // normal is the cosine of the angle between them.
    const simd_float3 sun = [] {
        const simd_float3 s = kNeighbourhoodSun;
        const float l = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        return simd_float3{s.x / l, s.y / l, s.z / l};
    }();
    RgbaImage image{kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float nx = (static_cast<float>(x) + 0.5f) / 8 - 1, ny = (static_cast<float>(y) + 0.5f) / 8 - 1;
            // Texels near the corners lie outside the unit circle, where the root's argument is
            // negative: at (0, 0) it is about -0.76. The max makes nz 0 there instead of NaN. nz
            // is never negative, so only normals that are level or point up are covered.
            const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            const float lit = std::max(0.0f, nx * sun.x + ny * sun.y + nz * sun.z);
            // Unlit texels come out as 127, 127, 147. In full sun red reaches 0.50 + 0.55 = 1.05,
            // so the clamp is needed before the cast, while blue stops at 244.
            const auto channel = [&](float ambient, float sunColour) {
                return static_cast<uint8_t>(std::clamp(255.0f * (ambient + sunColour * lit), 0.0f, 255.0f));
            };
            image.pixels.insert(image.pixels.end(), {channel(0.50f, 0.55f), channel(0.50f, 0.50f), channel(0.58f, 0.38f), 255});
        }
    return image;
}

// Only the group changes; type and instance stay, so the resource is still found by the hash of
// its name.
test::PackageResource inGroup(test::PackageResource resource, uint32_t group) {
    resource.key.group = group;
    return resource;
}

// Binary mode keeps the line ends as they are in the text. A file that can't be opened leaves the
// stream failed, so the check after the write catches that too.
void writeText(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("demo: cannot write " + path.string());
}

}  // namespace

std::string_view neighborhoodTerrainText() { return kNeighborhoodTerrainIni; }
std::string_view neighborhoodText() { return kNeighborhoodIni; }

// Must agree with the tree's and the rock's DecorationSpec in writeNeighborhoodWorldFiles: the lot
// placements below take the flags from this map, not from the catalog package.
std::map<uint32_t, hood::DecorFlags> demoDecorFlags() {
    return {{kTreeGuid, {true, true}}, {kRockGuid, {false, false}}};
}

// The camera's point (80, 80) is the middle of the terrain, which is 16 cells of 10 units a side,
// at ground height.
std::vector<test::PackageResource> neighborhoodWorldResources() {
    return {{{hood::kTerrainType, test::kHoodGroup, 0, 0}, demoTerrain().serialize()},
            {{hood::kOccupantsType, test::kHoodGroup, 0, 0}, demoOccupants()},
            {{hood::kSavedCameraType, test::kHoodGroup, 0, 0},
             test::savedCameraBytes(1.0f, 0.785398f, 0, {80, 80, kGroundHeight})}};
}

std::vector<test::PackageResource> secondNeighborhoodWorldResources() {
    // A power of two a side, as the light map's texels fit the cells only then.
    constexpr uint32_t kSecondCells = 8;
    hood::Terrain terrain = test::flatTerrain(kSecondCells, kSecondCells, kGroundHeight, kWaterLevel, "Temperate", kGrass);
    // Vertices 5 to 8 each way become beach, and only the four at 6 and 7 go down to 2. Those on
    // the terrain's outer edge at 8 stay up, so the pond is closed on all sides.
    for (uint32_t j = 5; j <= kSecondCells; ++j)
        for (uint32_t i = 5; i <= kSecondCells; ++i) {
            if (i >= 6 && i <= 7 && j >= 6 && j <= 7) test::setVertex(terrain, i, j, kWaterLevel - 1);
            terrain.paint[terrain.columns * j + i] = kBeach;
        }
    test::OccupantsBuilder occupants;
    occupants.roadAlongX(0, static_cast<int32_t>(kSecondCells), kSecondRoadRow, kRoadHeight);
    return {{{hood::kTerrainType, test::kHoodGroup, 0, 0}, terrain.serialize()},
            {{hood::kOccupantsType, test::kHoodGroup, 0, 0}, occupants.bytes()},
            {{hood::kSavedCameraType, test::kHoodGroup, 0, 0},
             test::savedCameraBytes(1.0f, 0.785398f, 0, {40, 40, kGroundHeight})}};
}

// Call it after N002's package is in its folder and writeNeighborhoodWorldFiles has made the
// templates.
void placeSecondNeighborhoodLot(const fs::path& data, const fs::path& neighborhoodFolder) {
    test::LoadedWorld world(neighborhoodFolder, demoDecorFlags());
    hood::setSiteTunables(world.context, hood::parseTerrainConfig(kNeighborhoodTerrainIni, kNeighborhoodIni, ""));
    // The lot starts in the row just north of the road, 2 + 1 = 3.
    const hood::EditResult placed = hood::placeEmptyLot(neighborhoodFolder, world.context, {3, 3}, 2, kSecondRoadRow + 1, 3,
                                                        {}, "Lote da Vila", 0, data / "LotTemplates");
    if (!placed.ok) throw std::runtime_error("demo: N002's lot: " + placed.message);
    // The edit's lock file is no part of the game's data.
    fs::remove(neighborhoodFolder / hood::kSaveLockName);
}

// Fills in the position, size and road fields and leaves the rest of the record, such as the name,
// to the caller.
void placeDemoLot(hood::LotInfo& lot) {
    lot.width = 3;
    lot.depth = 3;
    // The bit goes with the facing: 1 shifted left by 3 is 0x8, just as the stored house in
    // writeLotCatalog, facing 0, has 1.
    lot.roadEdges = 0x8;
    lot.orientation = 3;
    lot.facing = 3;
    lot.x = 2;
    lot.y = static_cast<uint32_t>(kRoadRow);
    // One height per cell corner, 4 by 4 = 16 here, so width and depth have to be set first.
    lot.heights.assign((lot.width + 1) * (lot.depth + 1), 0);
    lot.floatValue = kGroundHeight;
}

std::vector<test::PackageResource> neighborhoodSceneResources() {
    std::vector<test::PackageResource> out = {
        test::textureResource("grass-00", checker({150, 235, 100}, {135, 220, 90})),
        test::textureResource("grass-01", checker({175, 245, 115}, {155, 230, 100})),
        test::textureResource("cliff", checker({200, 185, 170}, {170, 160, 150})),
        test::textureResource("beach", checker({255, 240, 190}, {240, 225, 175})),
        test::textureResource(std::string(kRoadTexture), checker({120, 120, 128}, {135, 135, 142})),
        test::textureResource(kUnderwaterGradient, [] {
            // One texel wide, from (60, 140, 170) in the first row to (18, 56, 100) in the last.
            // The steps fit eight rows; from a row 12 on, green would fall below 0 and wrap in the
            // byte.
            RgbaImage gradient{1, 8, {}};
            for (int y = 0; y < 8; ++y)
                gradient.pixels.insert(gradient.pixels.end(), {static_cast<uint8_t>(60 - 6 * y), static_cast<uint8_t>(140 - 12 * y),
                                                               static_cast<uint8_t>(170 - 10 * y), 255});
            return gradient;
        }()),
        {{type::IMG, kHoodLightMapGroup, kHoodLightMapInstance, 0}, encodePng(directionLightImage())},
        test::textureResource("tree_demo_leaves", checker({40, 110, 40}, {50, 125, 45})),
        test::textureResource("tree_demo_bark", test::solidTexture(4, {110, 80, 50, 255})),
        test::textureResource("rock_demo", checker({130, 130, 135}, {115, 115, 120})),
        test::textureResource("lotselection-good", selectionDisc()),
        test::standardMaterialResource("tree_demo_leaves", "tree_demo_leaves"),
        test::standardMaterialResource("tree_demo_bark", "tree_demo_bark"),
        test::standardMaterialResource("rock_demo", "rock_demo"),
    };
    // Materials pair with meshes by position: bark, then leaves. The crown starts at height 4,
    // where the trunk ends.
    for (test::PackageResource& r : test::modelResources(
             "tree_demo", {boxMesh("bark", -0.6f, -0.6f, 0.6f, 0.6f, 0, 4), boxMesh("leaves", -3, -3, 3, 3, 4, 10)},
             {"tree_demo_bark", "tree_demo_leaves"}))
        out.push_back(std::move(r));
    // The box starts half a unit below its origin, so the rock sits in the ground rather than on
    // it.
    for (test::PackageResource& r : test::modelResources("rock_demo", {boxMesh("rock", -2, -1.5f, 2, 1.5f, -0.5f, 2.5f)},
                                                          {"rock_demo"}))
        out.push_back(std::move(r));
    return out;
}

std::vector<test::PackageResource> lotImposterResources() {
    using Properties = std::vector<std::pair<std::string, std::string>>;
    // The three materials differ only in name and type. The definition's own name carries "_txmt",
    // while the resource is made under the plain name that the model's material list uses.
    const auto imposterMaterial = [](const std::string& name, const std::string& type, const Properties& properties) {
        MaterialDefinition m;
        m.version = 8;
        m.resourceName = name + "_txmt";
        m.type = type;
        m.properties = properties;
        return test::materialResource(name, m);
    };
    std::vector<test::PackageResource> out = {
        imposterMaterial("lot_imposter_walls", "ImposterWallMaterial", {{"page", "0"}}),
        imposterMaterial("lot_imposter_roof", "ImposterRoofMaterial", {{"page", "0"}}),
        imposterMaterial("lot_imposter_ground", "ImposterTerrainMaterial", {{"page", "0"}}),
        // The lot's textures, where "<hood>_Lot<id>!<name>" falls back to: group 0xFFFFFFFF.
        inGroup(test::textureResource("walls_0", checker({235, 225, 200}, {215, 205, 185})), 0xFFFFFFFF),
        inGroup(test::textureResource("roofs", checker({170, 60, 50}, {150, 50, 45})), 0xFFFFFFFF),
        inGroup(test::textureResource("terrain", lotGroundImage()), 0xFFFFFFFF),
        inGroup(test::textureResource("terrainLmap", test::solidTexture(4, {235, 235, 225, 255})), 0xFFFFFFFF),
    };
    // Walls, roof and ground must stand in the same order as their materials.
    std::vector<test::PackageResource> model = test::modelResources(
        "lot_imposter", {wallMesh(), roofMesh(), groundMesh()},
        {"lot_imposter_walls", "lot_imposter_roof", "lot_imposter_ground"});
    // The model itself under the name the view asks for, "#0xFFFFFFFF!imposter_cres".
    for (test::PackageResource& r : model) {
        // Only the CRES gets a new key. Both halves of the instance are hashes of the same name
        // and must change together, or a lookup by that name would miss the model.
        if (r.key.type == type::CRES) r.key = {type::CRES, 0xFFFFFFFF, nameInstanceId("imposter_cres"),
                                               nameInstanceHighId("imposter_cres")};
        out.push_back(std::move(r));
    }
    return out;
}

void writeNeighborhoodWorldFiles(const fs::path& data) {
    // Sys lies beside the data folder, not in it. The path must not end in a separator, since
    // parent_path would then give the data folder itself.
    const fs::path sys = data.parent_path() / "Sys";
    writeText(sys / "NeighborhoodTerrain.ini", kNeighborhoodTerrainIni);
    writeText(sys / "Neighborhood.ini", kNeighborhoodIni);

    test::DecorationSpec tree;
    tree.guid = kTreeGuid;
    tree.name = "Ipê";
    // Has to be the name given to test::modelResources in neighborhoodSceneResources; the same
    // holds for the rock.
    tree.modelname = "tree_demo";
    tree.sort = "flora";
    tree.allowedInLot = "1";
    tree.removeOnLotPlop = "1";
    test::DecorationSpec rock;
    rock.guid = kRockGuid;
    rock.name = "Pedra";
    rock.modelname = "rock_demo";
    rock.sort = "stone";
    // The pair of group and instance is the link to the thumbnails added below: 1 is the tree's
    // picture, 2 the rock's.
    tree.thumbnailGroupId = rock.thumbnailGroupId = kDecorationThumbnailGroup;
    tree.thumbnailInstanceId = 1;
    rock.thumbnailInstanceId = 2;
    std::vector<test::PackageResource> catalog = neighborhoodSceneResources();
    catalog.push_back(test::decorationResource(tree, 1));
    catalog.push_back(test::decorationResource(rock, 2));
    // The decorations panel's thumbnails: a green crown and a grey stone.
    catalog.push_back(test::uiImageResource(kDecorationThumbnailGroup, 1, decorationThumbnail({60, 140, 60, 255})));
    catalog.push_back(test::uiImageResource(kDecorationThumbnailGroup, 2, decorationThumbnail({130, 130, 140, 255})));
    test::writePackage(data / "Catalog" / "DemoNeighborhood.package", catalog);

    // A cell is 10 tiles, so a lot of 3 by 3 cells with a road row of one more cell needs 40x30 or
    // 30x40, depending on the side the road is on.
    for (const auto& [x, y] : kTemplateSizes) {
        test::writePackage(data / "LotTemplates" / ("LotTemplate" + std::to_string(x) + "x" + std::to_string(y) + ".package"),
                           test::lotTemplateResources(x, y, {}, {"terrain_demo", {templateMailbox(x)}, kLotLevels}));
    }
}

// The family and its member point at each other: the record lists the GUID and the person holds
// the family's number. Both ends must match, and the neighbor id must be one the builder hasn't
// used.
void addBinFamily(test::NeighborhoodBuilder& builder, uint16_t neighborId) {
    hood::FamilyRecord souza;
    souza.familyNumber = kBinFamilyId;
    souza.funds = kBinFamilyFunds;
    souza.word6 = 1;
    souza.members = {kBinTaviGuid};
    builder.family(kBinFamilyId, souza, "Souza");
    hood::PersonBlock caio;
    caio.version = hood::kSdscVersion;
    caio.neighborId = neighborId;
    caio.characterGuid = kBinTaviGuid;
    caio.personData[hood::kPersonFamilyId] = static_cast<int16_t>(kBinFamilyId);
    caio.relationIds = {1};  // Ana, the demo household's first
    builder.tavi(caio);
    // Friends both ways: bit 0x10 of the second value in both directions.
    builder.relationship(test::sampleRelationship(static_cast<int16_t>(neighborId), 1, {40, 0x10, 0}));
    // Each direction is a record of its own, so both are needed. The id is stored signed here, so
    // it has to stay at or below 32767.
    builder.relationship(test::sampleRelationship(1, static_cast<int16_t>(neighborId), {40, 0x10, 0}));
}

// Made under the same family id as the record in addBinFamily, which is what joins the picture to
// the family.
std::vector<test::PackageResource> binFamilyThumbnails() {
    return {test::familyThumbnailResource(kBinFamilyId, test::familyPicture({170, 100, 60, 255}))};
}

void writeLotCatalog(const fs::path& data) {
    hood::LotInfo info;
    info.version = 13;
    info.baseVersion = 8;
    info.width = 3;
    info.depth = 3;
    info.roadEdges = 1;  // its road row along its x0 side, as an empty lot facing 0 has
    info.name = "Casa Guardada";
    info.description = "Uma casa guardada no Estoque de Lotes e Casas.";
    // Corners of 3 by 3 cells, (3 + 1) * (3 + 1); a change of width or depth must change this
    // number and the 30x30 template below.
    info.heights.assign(16, 0);
    info.texture = hood::kNewLotTexture;
    std::vector<test::PackageResource> resources = test::lotTemplateResources(30, 30, {}, {{}, {}, kLotLevels});
    resources.push_back({{hood::kLotDescriptionType, 0, 0, 0}, hood::lotDescriptionBytes(info)});
    RgbaImage picture = test::solidImage(64, 48, {200, 170, 120, 255});
    for (int y = 20; y < 44; ++y)
        for (int x = 16; x < 48; ++x) {
            // A red block of 32 by 24 pixels on the plain ground. Four bytes make a pixel, and
            // only the first three are set, so alpha keeps the 255 of the solid image.
            uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
            p[0] = 180, p[1] = 60, p[2] = 50;
        }
    resources.push_back({{0x856DDBAC, 0, 0x35CA0000, 0}, encodePng(picture)});
    test::writePackage(hood::binPackagePath(data / "UserData" / "LotCatalog", 1), resources);
}

// Needs N001's package with lot 1 in its folder and the templates under the data folder. It is
// meant to run once: a second run would not get lot id 2 again.
void placeEmptyDemoLot(const fs::path& data, const fs::path& neighborhoodFolder) {
    test::LoadedWorld world(neighborhoodFolder, demoDecorFlags());
    hood::setSiteTunables(world.context, hood::parseTerrainConfig(kNeighborhoodTerrainIni, kNeighborhoodIni, ""));
    // The generator writes its own game: no game folder to keep out of.
    const hood::EditResult placed = hood::placeEmptyLot(neighborhoodFolder, world.context, {3, 3}, 9, kRoadRow + 1, 3, {},
                                                        "Lote Vazio", 0, data / "LotTemplates");
    if (!placed.ok) throw std::runtime_error("demo: lot 2: " + placed.message);
    // The edit picks the id itself, while the rest of the demo counts on kEmptyLotId. A different
    // set of lots beforehand would shift it, and stopping here is clearer than a demo that refers
    // to the wrong lot.
    if (placed.lotId != kEmptyLotId) throw std::runtime_error("demo: the empty lot is not lot 2");
    // The edit's lock file is no part of the game's data.
    fs::remove(neighborhoodFolder / hood::kSaveLockName);
}

}  // namespace qvt::demo
