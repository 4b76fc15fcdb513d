// The terrain canvas and its paints: which paints a vertex takes, their masks, and the
// parts, materials and messages of the terrain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "modes/hood_world/terrain_model.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

using Cell = std::pair<uint32_t, uint32_t>;

// A road record whose four corners all lie at one point.
Road roadAt(float x, float y) {
    Road road;
    // Collapsing the corners makes the road a point source, so the proximity of a vertex follows
    // from its distance to one known place.
    for (RoadCorner& c : road.corners) c = {x, y, 0, 0, 0};
    return road;
}

// One paint-map row, the given paints by road proximity; paint 1 "grass" in two variants.
TerrainConfig configWith(std::vector<uint32_t> row) {
    TerrainConfig config;
    // The row's entries are picked by road proximity: the first on the road, the next one step
    // away, and vertices farther off than the row is long take its last entry.
    config.paintMapTables["Temperate"] = {std::move(row)};
    config.maxRoadProximityValue = 16;  // proximity = grid steps from the road
    PaintInfo grass;
    grass.textureBase = "grass";
    config.paints[1] = grass;
    return config;
}

// The cells a part draws, from its index list.
std::set<Cell> cellsOf(const ObjectModel::Part& part, uint32_t columns) {
    std::set<Cell> cells;
    // A cell is six indices and the first is its corner with the lowest x and y. Columns counts
    // vertices, one more than the cells in a row: with 11, vertex 48 is cell (4, 4).
    for (size_t t = 0; t + 5 < part.mesh.indices.size(); t += 6) {
        const uint32_t v = part.mesh.indices[t];
        cells.insert({v % columns, v / columns});
    }
    return cells;
}

// Returns the first part with that material, or null, so callers check before use. The pointer
// leads into model.parts and lasts only as long as the model.
const ObjectModel::Part* partOf(const ObjectModel& model, const std::string& material) {
    for (const ObjectModel::Part& p : model.parts)
        if (p.materialName == material) return &p;
    return nullptr;
}

TEST(TerrainModel, OnePaintEverywhereOverTheCanvas) {
    const Terrain terrain = test::flatTerrain(4, 3, 5.25f, 3);
    const TerrainConfig config = configWith({1});
    const VariantMap variants(terrain, config, 1);
    std::vector<std::string> messages;
    const ObjectModel model = buildTerrainModel(terrain, Occupants{}, config, variants, &messages, nullptr);

    EXPECT_EQ(model.name, "neighborhood terrain");
    ASSERT_EQ(model.parts.size(), 2u);
    const ObjectModel::Part& canvas = model.parts[0];
    EXPECT_EQ(canvas.subsetName, "canvas");
    EXPECT_EQ(canvas.materialName, "nhood-canvas");
    // Six indices for each of 4 by 3 cells, so no cell is left out.
    EXPECT_EQ(canvas.mesh.indices.size(), 4u * 3 * 6);
    EXPECT_EQ(canvas.mesh.indices[0], 0u);
    EXPECT_EQ(canvas.mesh.positions[6], (simd_float3{10, 10, 5.25f}));  // vertex (1, 1)
    // The first set of texture coordinates is the position in world units, left for the material's
    // scale to shrink. The second runs from 0 to 1 over the whole terrain, so the last of the 20
    // vertices, index 19, has (1, 1).
    EXPECT_EQ(canvas.mesh.uvs[6], (simd_float2{10, 10}));
    EXPECT_EQ(canvas.mesh.uvs2[19], (simd_float2{1, 1}));
    EXPECT_EQ(model.materials.at("nhood-canvas").property("stdMatLayer"), "-8");
    EXPECT_EQ(model.materials.at("nhood-canvas").property("stdMatDiffCoef"), "0,0,0,1");

    const ObjectModel::Part& grass = model.parts[1];
    EXPECT_EQ(grass.subsetName, "paint 0 1");
    EXPECT_EQ(grass.materialName, "nhood-paint-grass");
    EXPECT_EQ(grass.mesh.indices, canvas.mesh.indices);
    // The mask is looked up by this index next, so the test stops here when the part has none.
    ASSERT_EQ(grass.maskIndex, 0);
    const MaskImage& mask = model.masks[0];
    // The mask has a texel for each vertex, not each cell, and its texel size equals the cell
    // width.
    EXPECT_EQ(mask.width, 5u);
    EXPECT_EQ(mask.height, 4u);
    EXPECT_EQ(mask.texelSize, 10);
    EXPECT_EQ(mask.originX, 0);
    EXPECT_FALSE(mask.explicitProjection);
    // A paint that is alone at a vertex gets the full 250, not 255.
    EXPECT_EQ(mask.texels, std::vector<uint8_t>(20, 250));
    const MaterialDefinition& material = model.materials.at("nhood-paint-grass");
    EXPECT_EQ(material.type, "Terrain");
    EXPECT_EQ(material.property("stdMatAlphaBlendMode"), "additive");
    EXPECT_EQ(material.property("osTextureScale"), "0.07692308");
    EXPECT_EQ(messages, std::vector<std::string>{"grass: 12 tiles"});
}

TEST(TerrainModel, AVertexKeepsItsThreeStrongestPaints) {
    // Paint c + 1 at column c (its road proximity), each spreading to 40 units.
    Terrain terrain = test::flatTerrain(8, 4, 5, -100);
    // Nine paints for the nine vertex columns. The water was put at -100 so that no beach paint
    // interferes.
    TerrainConfig config = configWith({1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (uint32_t p = 1; p <= 9; ++p) {
        config.paints[p].textureBase = "p" + std::to_string(p);
        // The pairs are distance and strength: 1 at the vertex itself, falling in a straight line
        // to 0 at 40 units. One cell away that is 0.75, two cells away 0.5.
        config.paints[p].pairs = {{0, 1}, {40, 0}};
    }
    Occupants occupants;
    // A road point on each vertex of the west edge makes the proximity depend on the column alone.
    for (int j = 0; j <= 4; ++j) occupants.roads.push_back(roadAt(0, 10.0f * static_cast<float>(j)));
    const PaintMaps maps = computePaintMaps(terrain, occupants, config);

    // Vertex (3, 2): its own paint 4 (1.0), 3 and 5 from beside it (0.75), 2 and 6 from
    // two away (0.5): weights 256, 192, 192 of 640.
    const size_t at = 2 * 9 + 3;
    std::map<uint32_t, int> bytes;
    for (size_t p = 0; p < maps.paints.size(); ++p)
        if (maps.masks[p][at] != 0) bytes[maps.paints[p]] = maps.masks[p][at];
    // The bytes are shares of 250: 256 / 640 gives 100 and 192 / 640 gives 75. Paints 2 and 6 are
    // weaker than the three kept and leave no trace, and the kept bytes still add up to 250.
    EXPECT_EQ(bytes, (std::map<uint32_t, int>{{3, 75}, {4, 100}, {5, 75}}));
    EXPECT_EQ(maps.paints.front(), 1u);  // in order of first appearance
}

TEST(TerrainModel, OneVertexOfAPaintDrawsThreeByThreeCells) {
    const Terrain terrain = test::flatTerrain(10, 10, 5, 3);
    TerrainConfig config = configWith({2, 1});  // the road's vertex takes paint 2
    config.paints[2].textureBase = "dirt";
    Occupants occupants;
    // The point is nearest to vertex (5, 5), which becomes the only one at proximity 0 and so the
    // only one with paint 2.
    occupants.roads.push_back(roadAt(50, 51));
    const VariantMap variants(terrain, config, 1);
    const ObjectModel model = buildTerrainModel(terrain, occupants, config, variants, nullptr, nullptr);
    const ObjectModel::Part* dirt = partOf(model, "nhood-paint-dirt");
    ASSERT_NE(dirt, nullptr);
    std::set<Cell> expected;
    // Cells 4 and 5 touch vertex 5 on each axis. The drawn square goes one cell further, to 6.
    for (uint32_t y = 4; y <= 6; ++y)
        for (uint32_t x = 4; x <= 6; ++x) expected.insert({x, y});
    EXPECT_EQ(cellsOf(*dirt, 11), expected);
}

TEST(TerrainModel, HiddenCellsAndVariantsSplitTheCells) {
    const Terrain terrain = test::flatTerrain(12, 8, 5, 3);
    TerrainConfig config = configWith({1});
    config.paints[1].variantCount = 2;
    const VariantMap variants(terrain, config, 12345);
    // One byte a cell, row by row and 12 to a row; a value other than 0 hides the cell. The hole
    // is 3 by 3, the 9 taken off the counts below.
    std::vector<uint8_t> hidden(12 * 8, 0);
    for (uint32_t y = 2; y < 5; ++y)
        for (uint32_t x = 3; x < 6; ++x) hidden[y * 12 + x] = 1;
    const ObjectModel model = buildTerrainModel(terrain, Occupants{}, config, variants, nullptr, &hidden);

    std::set<Cell> drawn;
    for (const ObjectModel::Part& part : model.parts) {
        for (const Cell& c : cellsOf(part, 13)) EXPECT_EQ(hidden[c.second * 12 + c.first], 0) << part.subsetName;
        if (part.subsetName == "canvas") continue;
        // With two variants each gets its own part and material, and the material's number is the
        // variant's index.
        const int v = part.subsetName == "paint 0 2" ? 0 : 1;
        EXPECT_EQ(part.materialName, v == 0 ? "nhood-paint-grass-00" : "nhood-paint-grass-01");
        for (const Cell& c : cellsOf(part, 13)) {
            EXPECT_EQ(variants.variant(c.first, c.second, 2), v);
            // The insert fails when another variant has drawn the cell already. Together with the
            // count of 87 below, this proves that each visible cell is drawn by exactly one
            // variant.
            EXPECT_TRUE(drawn.insert(c).second);
        }
    }
    EXPECT_EQ(drawn.size(), 12u * 8 - 9);
    EXPECT_EQ(cellsOf(model.parts[0], 13).size(), 12u * 8 - 9);

    // One block of cells: one variant, and no part or material for the other.
    const Terrain small = test::flatTerrain(4, 4, 5, 3);
    const VariantMap one(small, config, 7);
    std::vector<std::string> messages;
    const ObjectModel single = buildTerrainModel(small, Occupants{}, config, one, &messages, nullptr);
    // The canvas and the one variant in use. Which variant that is depends on the seed, so the
    // checks below ask the map for it.
    EXPECT_EQ(single.parts.size(), 2u);
    EXPECT_EQ(single.materials.size(), 2u);
    const int v = one.variant(0, 0, 2);
    EXPECT_EQ(messages[static_cast<size_t>(v)], "grass-0" + std::to_string(v) + ": 16 tiles");
    // The variant without cells is still reported, in its place by index, although it adds no
    // part.
    EXPECT_EQ(messages[static_cast<size_t>(1 - v)], "grass-0" + std::to_string(1 - v) + ": 0 tiles");
}

TEST(TerrainModel, ErrorsAndAPaintWithoutItsEntry) {
    const Terrain terrain = test::flatTerrain(4, 4, 5, 3);
    // Built from the sound terrain because the map refuses mismatched heights itself. The last
    // case is thus sure to test the check in buildTerrainModel.
    const VariantMap variants(terrain, configWith({1}), 1);
    const auto error = [&](const TerrainConfig& config, const Terrain& t, std::vector<std::string>* messages = nullptr) {
        return test::errorText<std::runtime_error>(
            [&] { buildTerrainModel(t, Occupants{}, config, variants, messages, nullptr); });
    };
    TerrainConfig none = configWith({1});
    none.paintMapTables.clear();
    EXPECT_EQ(error(none, terrain), "no paint map for terrain type \"Temperate\"");
    TerrainConfig emptyRow = configWith({});
    EXPECT_EQ(error(emptyRow, terrain), "empty paint map row");
    // All of it deeper than the threshold under the water: no paint.
    const Terrain deep = test::flatTerrain(4, 4, -60, 0);
    EXPECT_EQ(error(configWith({1}), deep), "neighborhood terrain: no paints");
    std::vector<std::string> messages;
    EXPECT_EQ(error(configWith({5}), terrain, &messages), "neighborhood terrain: no paints");
    // An unknown paint is reported and skipped, not fatal by itself. The error comes from having
    // no paint left, and the message is already in the list when it is thrown.
    EXPECT_EQ(messages, std::vector<std::string>{"paint 0x05 is not in [PaintInfos]"});
    Terrain claims = terrain;
    claims.cellsY = 1000;
    EXPECT_EQ(error(configWith({1}), claims), "neighborhood terrain: heights do not fit its cells");
}

TEST(TerrainModel, CliffsAndBeachesByTheirRules) {
    // A wall rising 20 a cell west to east between columns 3 and 5; a pond at the south.
    Terrain terrain = test::flatTerrain(8, 8, 5, 3);
    // Column 3 stays at 5, column 4 is at 25 and the rest at 45. A rise of 20 over 10 units is
    // about 63 degrees, above the default cliffAngleMax of 56, while the ground past column 5 is
    // level again.
    for (uint32_t j = 0; j <= 8; ++j)
        for (uint32_t i = 4; i <= 8; ++i) test::setVertex(terrain, i, j, i == 4 ? 25.0f : 45.0f);
    // A height of 1 under water at 3 makes three vertices of the south edge the pond.
    for (uint32_t i = 0; i <= 2; ++i) test::setVertex(terrain, i, 0, 1);
    TerrainConfig config = configWith({1});
    const PaintMaps maps = computePaintMaps(terrain, Occupants{}, config);
    const auto paintAt = [&](uint32_t i, uint32_t j) {
        std::set<uint32_t> paints;
        for (size_t p = 0; p < maps.paints.size(); ++p)
            if (maps.masks[p][j * 9 + i] != 0) paints.insert(maps.paints[p]);
        return paints;
    };
    EXPECT_EQ(paintAt(4, 5), std::set<uint32_t>{16});  // the cliff paint by default
    EXPECT_EQ(paintAt(1, 1), std::set<uint32_t>{17});  // beside the water: beach
    // As high above the water as the beach vertex, but far from the pond, so height alone does not
    // make a beach.
    EXPECT_EQ(paintAt(1, 6), std::set<uint32_t>{1});
    // The plateau on top of the wall is level and keeps the ordinary paint.
    EXPECT_EQ(paintAt(7, 7), std::set<uint32_t>{1});
}

// Reaches, heights and positions from files that are huge or not numbers: each step stays
// on the grid and the build ends.
TEST(TerrainModel, HugeAndNaNNumbersStayOnTheGrid) {
    Terrain terrain = test::flatTerrain(6, 6, 5, 3);
    TerrainConfig config = configWith({1});
    // Full strength out to 1e30 units. Turned into grid steps this passes any integer, so the
    // reach must be cut to the grid before it is used.
    config.paints[1].pairs = {{0, 1}, {1e30f, 1}};  // a reach past any grid
    const PaintMaps wide = computePaintMaps(terrain, Occupants{}, config);
    ASSERT_EQ(wide.paints, std::vector<uint32_t>{1});

    test::setVertex(terrain, 2, 2, NAN);
    test::setVertex(terrain, 3, 3, 1e30f);
    config.heightRangeForTemperatureDistribution = 0;
    config.maxRoadProximityValue = NAN;
    Occupants occupants;
    occupants.roads.push_back(roadAt(NAN, 1e30f));
    const VariantMap variants(terrain, config, 3);
    const ObjectModel model = buildTerrainModel(terrain, occupants, config, variants, nullptr, nullptr);
    // Only the parts are counted, the canvas and at least one paint: the point is that the build
    // ends, not which paint a vertex without a usable height receives.
    EXPECT_GE(model.parts.size(), 2u);
}

}  // namespace
}  // namespace qvt::hood
