// The shared pieces of the neighborhood's meshes: normals, the variant map, light-map
// samples and the terrain light, the material makers and the small operations.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "modes/hood_world/scene_math.h"
#include "modes/hood_world/terrain_light.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

// Four bytes a pixel with alpha at 255, so pixels holds w * h * 4 bytes. Tests that patch a single
// channel rely on that layout.
RgbaImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    return image;
}

void expectNear(const simd_float3& a, const simd_float3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(TerrainNormals, FlatIsUpAndASlopeLeansAwayFromItsRise) {
    // The arguments are cells, not vertices, followed by the height. A level surface must give
    // exactly (0, 0, 1), so no tolerance is used.
    Terrain flat = test::flatTerrain(3, 2, 5);
    for (const simd_float3& n : terrainNormals(flat)) EXPECT_EQ(n, (simd_float3{0, 0, 1}));

    // A ramp rising 10 a cell eastwards: every face, so every vertex, leans west at 45°.
    Terrain ramp = test::flatTerrain(3, 3, 0);
    // Three cells have four vertices a side, hence the inclusive bounds. Cells are 10 units wide,
    // so a rise of 10 gives a normal along (-1, 0, 1), which is (-0.7071, 0, 0.7071) at unit
    // length.
    for (uint32_t j = 0; j <= 3; ++j)
        for (uint32_t i = 0; i <= 3; ++i) test::setVertex(ramp, i, j, 10.0f * static_cast<float>(i));
    const float s = std::sqrt(0.5f);
    for (const simd_float3& n : terrainNormals(ramp)) expectNear(n, {-s, 0, s});

    // A bump at one vertex: its four neighbours lean away from it.
    Terrain bump = test::flatTerrain(2, 2, 0);
    test::setVertex(bump, 1, 1, 5);
    const std::vector<simd_float3> n = terrainNormals(bump);
    // Two by two cells have 3 by 3 vertices stored row by row, so index j * 3 + i puts the bump at
    // 4, west and east of it at 3 and 5, south and north at 1 and 7. The slopes around the bump
    // cancel, which leaves its own normal straight up.
    expectNear(n[4], {0, 0, 1});
    EXPECT_LT(n[3].x, 0);  // west of it
    EXPECT_GT(n[5].x, 0);
    EXPECT_LT(n[1].y, 0);  // south of it
    EXPECT_GT(n[7].y, 0);
}

TEST(TerrainNormals, HeightsThatDoNotFitTheCellsAreRefusedOrFlat) {
    Terrain bad = test::flatTerrain(4, 4, 0);
    // The two users of the heights react differently: terrainNormals answers with up vectors,
    // while the VariantMap constructor throws.
    bad.cellsX = 40;  // claims more than its heights hold
    for (const simd_float3& n : terrainNormals(bad)) EXPECT_EQ(n, (simd_float3{0, 0, 1}));
    try {
        VariantMap map(bad, TerrainConfig{}, 1);
        // Reached only when the constructor did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "neighborhood terrain: heights do not fit its cells");
    }
}

TEST(VariantMap, BlocksShareOneByteAndTheSeedRepeats) {
    const Terrain terrain = test::flatTerrain(10, 9, 0);
    TerrainConfig config;
    config.textureVariantGridSize = 4.7f;  // truncated to 4
    const VariantMap map(terrain, config, 77);
    EXPECT_EQ(map.blockSize(), 4);
    // Ten cells in blocks of 4 need three blocks, the last one partly filled, and so do nine.
    EXPECT_EQ(map.width(), 3u);
    EXPECT_EQ(map.depth(), 3u);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(map.variant(x, 0, 7), map.variant(0, 0, 7));
    // A paint with one variant has 0 as its only index, whatever byte the block holds.
    for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(map.variant(x, 0, 1), 0);
    // Cells past the grid take the last block.
    EXPECT_EQ(map.variant(500, 500, 7), map.variant(9, 8, 7));
    // The same seed must rebuild the same map, or a terrain would change its look from one build
    // to the next. Asking for 256 variants lets small differences between the blocks' bytes show,
    // where a low count would hide many of them.
    const VariantMap again(terrain, config, 77);
    bool differs = false;
    const VariantMap other(terrain, config, 78);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            EXPECT_EQ(map.variant(x, y, 256), again.variant(x, y, 256));
            // One differing cell is enough, since single blocks may agree by chance under two
            // seeds.
            differs |= map.variant(x, y, 256) != other.variant(x, y, 256);
        }
    EXPECT_TRUE(differs);

    // A size that is not a number falls back to blocks of one cell, and one far beyond the range
    // of an int still gives a usable map of a single block.
    config.textureVariantGridSize = NAN;
    EXPECT_EQ(VariantMap(terrain, config, 1).blockSize(), 1);
    config.textureVariantGridSize = 1e30f;
    const VariantMap huge(terrain, config, 1);
    EXPECT_EQ(huge.width(), 1u);
}

TEST(SceneMath, NextRandomIsTheLinearCongruenceScaledByN) {
    uint32_t state = 1;
    // 1 * 1103515245 + 12345 = 1103527590; its bits 16 to 47 are 16838, scaled by n / 2^32.
    EXPECT_EQ(nextRandom(state, 0xFFFFFFFF), 16837u);
    EXPECT_EQ(state, 1103527590u);
    uint32_t big = 0xFFFFFFFF;
    // This product does not fit 32 bits. The result draws on bits 32 to 47 as well, while the
    // state keeps just the low 32, so the multiplication has to be done in 64 bits.
    const uint64_t product = uint64_t{0xFFFFFFFF} * 1103515245u + 12345u;
    EXPECT_EQ(nextRandom(big, 256), static_cast<uint32_t>((((product >> 16) & 0xFFFFFFFF) * 256) >> 32));
    EXPECT_EQ(big, static_cast<uint32_t>(product));
    uint32_t zero = 5;
    // The range is applied by multiplying, not by a remainder, so n = 0 gives 0 and divides by
    // nothing.
    EXPECT_EQ(nextRandom(zero, 0), 0u);
}

TEST(SceneMath, SmallOperations) {
    // A name that is nothing but the suffix is kept whole, so that stripping does not leave an
    // empty name.
    EXPECT_EQ(stripTextureSuffix("_txtr"), "_txtr");
    EXPECT_EQ(stripTextureSuffix("grass_txtr"), "grass");
    EXPECT_EQ(stripTextureSuffix("grass"), "grass");
    EXPECT_EQ(formatNumber("%.8g", 1.0f / 13), "0.07692308");
    EXPECT_EQ(formatNumber("%g", 0.5), "0.5");
    EXPECT_EQ(nextPowerOfTwo(0), 1u);
    EXPECT_EQ(nextPowerOfTwo(127), 128u);
    EXPECT_EQ(nextPowerOfTwo(128), 128u);
    // The two differ on a zero vector: normalize answers with up, normalizeNormal leaves it zero.
    EXPECT_EQ(normalize({0, 0, 0}), (simd_float3{0, 0, 1}));
    EXPECT_EQ(normalizeNormal({0, 0, 0}), (simd_float3{0, 0, 0}));
    EXPECT_EQ(cross({1, 0, 0}, {0, 1, 0}), (simd_float3{0, 0, 1}));
    // With 5 vertices a row, cell (1, 2) starts at 2 * 5 + 1 = 11. Its other corners are 12, 17
    // and 16, and the two triangles share the diagonal from 11 to 17.
    EXPECT_EQ(gridQuadIndices(5, 1, 2), (std::array<uint32_t, 6>{11, 12, 17, 11, 17, 16}));
    const std::array<simd_float3, 4> p{{{0, 0, 0}, {1, 0, 3}, {2, 0, 3}, {3, 0, 0}}};
    // At 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8, so z is 3 * 3/8 + 3 * 3/8 = 2.25.
    expectNear(bezierPoint(p, 0.5f), {1.5f, 0, 2.25f});
    // The tangent at the start is three times the step from the first point to the second, and it
    // is not brought to unit length.
    expectNear(bezierTangent(p, 0), {3, 0, 9});
}

TEST(LightSamples, BilinearBetweenTexelsAndTheLightHeldToItsRange) {
    // An image without pixels samples as white, which leaves a colour multiplied by it unchanged.
    EXPECT_EQ(sampleImageBilinear({}, 0.3f, 0.3f), (simd_float3{1, 1, 1}));
    const RgbaImage one = solid(1, 1, 51, 102, 255);
    // Coordinates outside 0 to 1, and NaN, must still land on a texel that exists.
    for (const float u : {-1.0f, 0.0f, 0.5f, 2.0f, NAN}) expectNear(sampleImageBilinear(one, u, u), {0.2f, 0.4f, 1});
    RgbaImage two = solid(2, 1, 0, 0, 0);
    two.pixels[4] = 255;  // the right texel's red
    // The coordinate runs from the first texel to the last: 0.25 * (2 - 1) lies a quarter of the
    // way to the right one.
    EXPECT_NEAR(sampleImageBilinear(two, 0.25f, 0).x, 0.25f, 1e-6);

    const Terrain terrain = test::flatTerrain(10, 10, 0);
    const RgbaImage reference = solid(3, 3, 100, 100, 100);
    // The light is the map's colour divided by the reference's, held to 0.4 to 1. So 200 / 100 is
    // cut to 1 and 10 / 100 is raised to 0.4.
    expectNear(terrainLightAt(terrain, solid(4, 4, 100, 100, 100), reference, 50, 50), {1, 1, 1});
    expectNear(terrainLightAt(terrain, solid(4, 4, 200, 200, 200), reference, 50, 50), {1, 1, 1});
    expectNear(terrainLightAt(terrain, solid(4, 4, 10, 10, 10), reference, 50, 50), {0.4f, 0.4f, 0.4f});
    // Each channel is held on its own: 70 / 100 stays 0.7, the zero reference in green gives 1,
    // and 10 / 100 in blue becomes 0.4.
    expectNear(terrainLightAt(terrain, solid(4, 4, 70, 90, 10), solid(1, 1, 100, 0, 100), 50, 50), {0.7f, 1, 0.4f});
    expectNear(terrainLightAt(terrain, {}, reference, 50, 50), {1, 1, 1});
}

TEST(NeighborhoodMaterials, TheMakersPropertiesInOrder) {
    const MaterialDefinition shaded = makeStandardMaterial("N001_Lot1", "0.5,0.5,0.5,1", "roofs", true);
    EXPECT_EQ(shaded.type, "StandardMaterial");
    using Properties = std::vector<std::pair<std::string, std::string>>;
    // The properties are an ordered list, so this comparison also fixes their order. The package
    // prefix and the texture are joined by an exclamation mark.
    EXPECT_EQ(shaded.properties, (Properties{{"stdMatBaseTextureName", "N001_Lot1!roofs"},
                                             {"stdMatBaseTextureEnabled", "true"},
                                             {"stdMatLightingEnabled", "false"},
                                             {"stdMatDiffCoef", "0.5,0.5,0.5,1"}}));
    // Without shading the given diffuse colour is ignored and white is written.
    EXPECT_EQ(makeStandardMaterial("p", "0.5,0.5,0.5,1", "t", false).property("stdMatDiffCoef"), "1,1,1,1");

    EXPECT_EQ(makeTerrainMaterial("grass-00", true, -8, 1.0f / 13, false, "additive").properties,
              (Properties{{"stdMatBaseTextureName", "grass-00"},
                          {"stdMatDiffCoef", "0.5,0.5,0.5,1"},
                          {"osTextureScale", "0.07692308"},
                          {"stdMatLayer", "-8"},
                          {"stdMatCullMode", "none"},
                          {"stdMatAlphaBlendMode", "additive"},
                          {"osMaskAlphaOnly", "true"}}));
    const MaterialDefinition road = makeTerrainMaterial("Temperate_roads_0000000c", false, -1, 1, true, "blend");
    EXPECT_EQ(road.type, "Terrain");
    EXPECT_EQ(road.property("osTextureScale"), "1");
    EXPECT_EQ(road.property("stdMatAlphaBlendMode"), "");
    // The addressing property is appended after the others, which is why it is looked for at the
    // back.
    EXPECT_EQ(road.properties.back(), (std::pair<std::string, std::string>{"stdMatBaseTextureAddressingV", "clamp"}));
}

}  // namespace
}  // namespace qvt::hood
