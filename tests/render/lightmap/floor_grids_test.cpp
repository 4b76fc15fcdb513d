/*
 * Builds light grids for small hand-made layouts and compares single cells with values worked out
 * by hand. A light seeds the cells around it, propagation steps carry it on to neighbours with a
 * loss, and walls, rooms and floors decide where it may go. With 0 steps the seeds stay alone,
 * which some tests use to check seeding without spreading. The last test turns a grid into texels.
 */
#include "render/lightmap/light_grids.h"

#include <gtest/gtest.h>

#include "tests/render/lightmap/lightmap_fixtures.h"

namespace qvt {
namespace {

using test::lightAt;

// The two ambients differ so that an unlit cell shows how its floor was classed: 0.01 in a room,
// 0.1 outside.
LightGridSettings settings(int32_t steps = 50) {
    LightGridSettings s;
    s.insideFloorAmbient = {0.01f, 0.01f, 0.01f};
    s.outsideFloorAmbient = {0.1f, 0.1f, 0.1f};
    s.propagationSteps = steps;
    return s;
}

// Layer 0's red of the cell of tile (x, y), corner (i, j).
float red(const LevelLightGrid& grid, int x, int y, int i = 0, int j = 0, int layer = 0) {
    // A tile is 2 × 2 cells: tile (2, 0) with i = 1 is cell (5, 0). The second layer matters on
    // tiles cut by a diagonal wall.
    return grid.cellAt(2 * x + i, 2 * y + j)->layers[layer].colour.x;
}

TEST(FloorLightGrids, LightSpreadsWithItsFalloffAndWallsStopIt) {
    LotLightMapLayout layout = test::flatLayout(6, 2);
    // Both sides of the wall are room 1, so the wall lines stop the light here and not a change of
    // room.
    test::setRooms(layout, 0, 0, 0, 6, 2, 1);
    test::addLine(layout, 0, 3, 0, 3, 1);
    test::addLine(layout, 0, 3, 2, 3, 1);  // either way round
    const auto grids = buildLevelLightGrids(layout, {lightAt(0.5f, 0.5f, 0, 1, {1, 1, 1}, 1.0f)}, settings());
    const LevelLightGrid& g = grids.at(0);
    // The source's cell is 1 and not 1.01: the ambient does not push it past the light.
    EXPECT_FLOAT_EQ(red(g, 0, 0), 1);
    // One step along x: 1 / (1 + falloff × threshold) + 0.01.
    EXPECT_NEAR(red(g, 1, 0), 1 / 1.4f + 0.01f, 1e-5f);
    // The light does reach the last cells before the wall, so the dark behind it is not a matter
    // of distance.
    EXPECT_GT(red(g, 2, 0, 1), 0.1f);
    for (int x = 3; x < 6; ++x) EXPECT_FLOAT_EQ(red(g, x, 0), 0.01f) << "beyond the wall, tile " << x;
}

TEST(FloorLightGrids, TwoWallsMeetingAtACornerStopTheDiagonal) {
    LotLightMapLayout layout = test::flatLayout(3, 3);
    test::setRooms(layout, 0, 0, 0, 3, 3, 1);
    // Together with the lot's edges, these two lines close in tile (0, 0).
    test::addLine(layout, 0, 1, 0, 1, 1);
    test::addLine(layout, 0, 0, 1, 1, 1);
    const auto grids = buildLevelLightGrids(layout, {lightAt(0.5f, 0.5f, 0, 1, {1, 1, 1}, 0.5f)}, settings());
    const LevelLightGrid& g = grids.at(0);
    EXPECT_FLOAT_EQ(red(g, 0, 0, 1, 1), 1);
    for (const auto& [x, y] : {std::pair{1, 1}, {1, 0}, {0, 1}, {2, 2}}) EXPECT_FLOAT_EQ(red(g, x, y), 0.01f) << x << "," << y;

    // Without the second wall the light goes round the first.
    layout.wallLines.pop_back();
    // The line between tiles (0, 0) and (0, 1) is gone, so light reaches (1, 1) by way of (0, 1).
    EXPECT_GT(red(buildLevelLightGrids(layout, {lightAt(0.5f, 0.5f, 0, 1, {1, 1, 1}, 0.5f)}, settings()).at(0), 1, 1),
              0.1f);
}

TEST(FloorLightGrids, TheSidesOfADiagonalWallAreLitApart) {
    LotLightMapLayout layout = test::flatLayout(1, 1);
    // Room 1 on the side of corner (0, 0), room 2 beyond the diagonal from (1, 0) to (0, 1).
    layout.roomQuarters = {1, 2, 2, 1};
    test::addLine(layout, 0, 1, 0, 0, 1);
    const auto grids = buildLevelLightGrids(layout, {lightAt(0.25f, 0.25f, 0, 1, {1, 1, 1}, 0.5f)}, settings());
    const LevelLightGrid& g = grids.at(0);
    EXPECT_EQ(g.tileDiagonal[0], 1);
    // Layer 0 holds the side of corner (0, 0) and layer 1 the side beyond the diagonal, so one
    // tile can be lit and dark at once.
    EXPECT_FLOAT_EQ(red(g, 0, 0, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(red(g, 0, 0, 1, 1, 1), 0.01f) << "room 2's side";
    const auto other = buildLevelLightGrids(layout, {lightAt(0.75f, 0.75f, 0, 2, {1, 1, 1}, 0.5f)}, settings());
    EXPECT_FLOAT_EQ(red(other.at(0), 0, 0, 1, 1, 1), 1);
    EXPECT_FLOAT_EQ(red(other.at(0), 0, 0, 0, 0, 0), 0.01f);
}

TEST(FloorLightGrids, ALightAboveReachesThroughOpenFloorsOnly) {
    LotLightMapLayout layout = test::flatLayout(3, 3, 2);
    const LightGridSettings s = settings(0);
    DiffusionLight above = lightAt(1.5f, 1.5f, 1, 0, {1, 1, 1}, 1);
    above.interfloorFalloff = 0.3f;
    // Level 1 has floor everywhere: nothing reaches the ground.
    EXPECT_FLOAT_EQ(red(buildLevelLightGrids(layout, {above}, s).at(0), 1, 1), 0.1f);
    // An opening under it: 0.7 of its strength.
    test::clearFloors(layout, 1, 1, 1);
    above.floorIntensityScale = 1;
    auto grids = buildLevelLightGrids(layout, {above}, s);
    // 1 - 0.3 = 0.7 comes through. The outside ambient is not added to it, or this would be 0.8.
    EXPECT_FLOAT_EQ(red(grids.at(0), 1, 1), 0.7f);
    // A falloff of 1 takes the whole light, which leaves the ambient.
    above.interfloorFalloff = 1;
    EXPECT_FLOAT_EQ(red(buildLevelLightGrids(layout, {above}, s).at(0), 1, 1), 0.1f);
    // Without propagation the light only seeds its own cells; a tile corner seeds four tiles.
    grids = buildLevelLightGrids(layout, {lightAt(1, 1, 0, 0, {1, 1, 1}, 1)}, s);
    // In cell coordinates, the four cells meeting at (1, 1) are (1, 1), (2, 1), (1, 2) and (2, 2).
    for (const auto& [x, y, i, j] : {std::array{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}})
        EXPECT_FLOAT_EQ(red(grids.at(0), x, y, i, j), 1);
    EXPECT_FLOAT_EQ(red(grids.at(0), 1, 1, 1, 1), 0.1f);
    // A light of another room seeds nothing.
    EXPECT_FLOAT_EQ(red(buildLevelLightGrids(layout, {lightAt(1, 1, 0, 5, {1, 1, 1}, 1)}, s).at(0), 1, 1), 0.1f);
}

TEST(FloorLightGrids, AStepNearZeroNeverRaisesACellAboveItsSource) {
    LotLightMapLayout layout = test::flatLayout(8, 8);
    test::setRooms(layout, 0, 0, 0, 8, 8, 1);
    for (const float falloff : {0.0f, 1e-6f}) {
        const auto grids = buildLevelLightGrids(layout, {lightAt(0.5f, 0.5f, 0, 1, {0.5f, 0.5f, 0.5f}, falloff)},
                                                settings(1000));
        // With next to no loss a step, the ambient of 0.01 added on top would give 0.51, so this
        // bound also shows that cells are held to their source.
        for (const LightCell& cell : grids.at(0).cells) EXPECT_LE(cell.layers[0].colour.x, 0.5f) << falloff;
        EXPECT_NEAR(red(grids.at(0), 7, 7, 1, 1), 0.5f, 1e-3f) << "the light still spreads";
    }
}

TEST(FloorLightGrids, RasterizedTexels) {
    LotLightMapLayout layout = test::flatLayout(2, 1, 2);
    test::clearFloors(layout, 1, 1, 0);
    LightGridSettings s = settings(0);
    s.insideFloorAmbient = s.outsideFloorAmbient = {};
    std::vector<DiffusionLight> lights;
    // One light in the middle of each column of cells; y = 0.5 lies between the two rows and seeds
    // both.
    for (float x : {0.25f, 0.75f, 1.25f, 1.75f}) lights.push_back(lightAt(x, 0.5f, 1, 0, {1, 0.5f, 0}, 1));
    for (DiffusionLight& l : lights) l.minY = l.maxY = 0.5f;  // its own cells only
    const auto grids = buildLevelLightGrids(layout, lights, s);
    std::vector<uint8_t> rgb, mask;
    grids.at(1).rasterize(rgb, mask);
    // A tile is 8 × 8 texels, so 2 × 1 tiles give 16 × 8, with three bytes each.
    ASSERT_EQ(rgb.size(), 16u * 8 * 3);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(rgb[0], 255) << "1.0 saturates";
    // 0.5 × 255 = 127.5 is rounded up.
    EXPECT_EQ(rgb[1], 128) << "0.5";
    EXPECT_EQ(rgb[2], 0);
    // Texel 8 of the first row is the first of tile (1, 0), whose floor was cleared. Its colour
    // stays 0 although a light stands there.
    EXPECT_EQ(mask[8], 0) << "no floor on the upper tile";
    EXPECT_EQ(rgb[8 * 3], 0);
}

}  // namespace
}  // namespace qvt
