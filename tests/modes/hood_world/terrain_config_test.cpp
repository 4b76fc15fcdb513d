/*
 * Feeds small ini texts to parseTerrainConfig and checks the paints, tables, tunables and curve
 * that come back. The parser takes three texts in a fixed order, and each test puts a section into
 * the text it belongs to. The last test goes through loadTerrainConfig instead, with files written
 * to a temporary folder, so the file names and the missing-file rules are covered too.
 */
#include "modes/hood_world/terrain_config.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

TEST(TerrainConfig, PaintsTypesAndPaintMapTables) {
    const TerrainConfig c = parseTerrainConfig(
        "[PaintInfos]\n"
        "0x0A = 1, grass, 0, detail\n"
        "3 = 0.5, sand, 4.9, wet, 1, 2, 3\n"
        "4 = too, few, items\n"
        "3 = 2, rock, 1, dry\n"  // a later paint of an id replaces the earlier
        "[TerrainTypeInfos]\n"
        "Temperate = 0x10, 7\n"
        "[PaintMapTable_Temperate]\n"
        "300 = 1\n"
        "2 = 5, 6\n"
        "2 = 0x7\n"
        "[PaintMapTable_]\n"
        "0 = 1\n",
        "", "");
    // Asserted, not expected, because at(10) on the next line would throw without the entry. The
    // key was written as 0x0A, so ids are read in hex as well as decimal.
    ASSERT_EQ(c.paints.count(10), 1u);
    const PaintInfo& grass = c.paints.at(10);
    EXPECT_EQ(grass.textureBase, "grass");
    EXPECT_EQ(grass.variantCount, 1);
    EXPECT_EQ(grass.secondName, "detail");
    EXPECT_TRUE(grass.pairs.empty());
    EXPECT_EQ(c.paints.at(3).textureBase, "rock");
    EXPECT_EQ(c.paints.count(4), 0u);
    EXPECT_EQ(c.terrainTypes.at("Temperate"), (std::pair<uint32_t, uint32_t>{16, 7}));
    const auto& table = c.paintMapTables.at("Temperate");
    // The key is the row's index: the highest one kept is 2, which makes three rows with 0 and 1
    // left empty, and 300 adds none. Unlike a repeated paint, a repeated row appends, giving 5, 6
    // and then 7.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_TRUE(table[0].empty());
    EXPECT_TRUE(table[1].empty());
    EXPECT_EQ(table[2], (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(c.paintMapTables.at("").size(), 1u);

    const TerrainConfig sand = parseTerrainConfig("[PaintInfos]\n3 = 0.5, sand, 4.9, wet, 1, 2, 3\n", "", "");
    // A count of 4.9 is cut to 4, not rounded. With more than one variant the index goes into the
    // name as two digits; with one, as for grass, no index is written.
    EXPECT_EQ(sand.paints.at(3).variantCount, 4);
    EXPECT_EQ(sand.paints.at(3).pairs, (std::vector<std::pair<float, float>>{{1, 2}}));  // the odd 3 is dropped
    EXPECT_EQ(sand.paints.at(3).textureName(3), "sand-03_txtr");
    EXPECT_EQ(grass.textureName(3), "grass_txtr");
}

TEST(TerrainConfig, TunablesFromTheirFilesWithTheirDefaults) {
    const TerrainConfig c = parseTerrainConfig(
        "[NHoodTerrainTunables]\nMaxBeachAltitude = 6 ; metres\nMaxBeachAltitude = 9\nCliffAngleMin=40\n"
        "[NHoodTerrainRenderTunables]\nTextureVariantGridSize = 8\n",
        "[LotPlopTunables]\nMaxLotSlope = steep\nHighlightOffsetAboveTerrain = 1.5\n"
        "[SmoothingUnderNewLot]\nSmoothingTalusAngle = 3\nNumberOfSmoothingPasses = 4.7\n"
        "[ImposterDisplayTunables]\nImposterZOffset = 0.25\n",
        "[WaterRenderParameters]\nAlphaVsDepthCurve = 0, 0.2, 5, 0.8, 9\n");
    EXPECT_EQ(c.maxBeachAltitude, 6);  // the first of a repeated key, its comment gone
    EXPECT_EQ(c.cliffAngleMin, 40);
    // CliffAngleMax is in none of the texts, so 56 is its default.
    EXPECT_EQ(c.cliffAngleMax, 56);
    EXPECT_EQ(c.textureVariantGridSize, 8);
    EXPECT_EQ(c.maxLotSlope, 30);  // not a number: the default
    EXPECT_EQ(c.highlightOffsetAboveTerrain, 1.5f);
    EXPECT_EQ(c.smoothingTalusAngle, 3);
    EXPECT_EQ(c.numberOfSmoothingPasses, 4);
    EXPECT_EQ(c.imposterZOffset, 0.25f);
    // The numbers are taken two at a time as points of the curve, and the 9 without a partner is
    // dropped.
    EXPECT_EQ(c.alphaVsDepthCurve, (std::vector<std::pair<float, float>>{{0, 0.2f}, {5, 0.8f}}));
    EXPECT_EQ(parseTerrainConfig("", "", ""), TerrainConfig{});
}

TEST(TerrainConfig, TheCurveBetweenItsPointsAndBeyondThem) {
    // Two points share x = 10, a step. At exactly 10 the first of them counts, beyond it the last.
    // Halfway, at 5, the value is 0.2 + 0.5 * 0.6 = 0.5.
    const std::vector<std::pair<float, float>> curve{{0, 0.2f}, {10, 0.8f}, {10, 0.9f}};
    EXPECT_FLOAT_EQ(evalCurve(curve, -1), 0.2f);
    EXPECT_FLOAT_EQ(evalCurve(curve, 5), 0.5f);
    EXPECT_FLOAT_EQ(evalCurve(curve, 10), 0.8f);
    EXPECT_FLOAT_EQ(evalCurve(curve, 11), 0.9f);
    // Without points the curve is 1 at zero and 0 at 0.1.
    EXPECT_EQ(evalCurve({}, 0), 1);
    EXPECT_EQ(evalCurve({}, 0.1f), 0);
}

TEST(TerrainConfig, LoadsTheThreeFilesAndNeedsTheFirst) {
    test::TempDir dir;
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { loadTerrainConfig(dir.path()); }),
              "no NeighborhoodTerrain.ini in " + dir.path().string());
    dir.write("NeighborhoodTerrain.ini", "[NHoodTerrainTunables]\nCliffAngleMax = 60\n");
    dir.write("Neighborhood.ini", "[LotPlopTunables]\nMaxLotSlope = 10\n");
    // Terrain.ini does not exist yet, and the load still succeeds: of the three, a missing file is
    // an error just for NeighborhoodTerrain.ini.
    const TerrainConfig c = loadTerrainConfig(dir.path());
    EXPECT_EQ(c.cliffAngleMax, 60);
    EXPECT_EQ(c.maxLotSlope, 10);
    // A folder of that name exists but cannot be read as a file, so a file that is present and
    // does not open is an error, unlike one that is absent.
    std::filesystem::create_directory(dir / "Terrain.ini");
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { loadTerrainConfig(dir.path()); }),
              "cannot open " + (dir / "Terrain.ini").string());
}

}  // namespace
}  // namespace qvt::hood
