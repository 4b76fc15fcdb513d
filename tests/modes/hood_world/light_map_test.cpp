// The neighborhood light map, the sun's shadow ceiling, the lots' blobs and the arch.
#include <gtest/gtest.h>

#include <cmath>

#include "modes/hood_world/light_map.h"
#include "modes/hood_world/scene_math.h"
#include "modes/hood_world/terrain_light.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

// A 16 by 16 direction image whose texel (x, y) is (16x, 16y, 200).
RgbaImage directionImage() {
    RgbaImage image{16, 16, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.pixels.insert(image.pixels.end(),
                                {static_cast<uint8_t>(16 * x), static_cast<uint8_t>(16 * y), 200, 255});
    return image;
}

LightingState sunAt(simd_float3 direction) {
    LightingState state;
    state.lights.push_back({"sun", direction, {1, 1, 1}, 1});
    return state;
}

std::array<uint8_t, 4> texel(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(LightMap, OneTexelAVertexByTheNormalsDirection) {
    Terrain terrain = test::flatTerrain(128, 128, 5, 3);
    const RgbaImage map = computeLightMap(terrain, sunAt({0, 0, 1}), directionImage(), {}, {});
    EXPECT_EQ(map.width, 128);
    EXPECT_EQ(map.height, 128);
    // Straight up: texel (8, 8) of the image, its bytes scaled by 256 (128 gives 129).
    EXPECT_EQ(texel(map, 0, 0), (std::array<uint8_t, 4>{129, 129, 201, 255}));
    EXPECT_EQ(texel(map, 127, 127), (std::array<uint8_t, 4>{129, 129, 201, 255}));

    // Without a direction image the ground is white, and 256 × 1 is held to 255.
    const RgbaImage white = computeLightMap(test::flatTerrain(6, 3, 5, 3), LightingState{}, {}, {}, {});
    EXPECT_EQ(white.width, 8);
    EXPECT_EQ(white.height, 2);
    EXPECT_EQ(texel(white, 4, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // The grid's last column lies beyond the texels it fills.
    EXPECT_EQ(texel(white, 6, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST(LightMap, UnderTheWaterTheGradientByDepth) {
    Terrain terrain = test::flatTerrain(4, 4, -17, 3);  // 20 under the water
    const RgbaImage plain = computeLightMap(terrain, LightingState{}, directionImage(), {}, {});
    EXPECT_EQ(texel(plain, 1, 1), (std::array<uint8_t, 4>{51, 77, 102, 255}));
    RgbaImage gradient{1, 3, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255}};
    const RgbaImage tinted = computeLightMap(terrain, LightingState{}, directionImage(), gradient, {});
    // Depth 20 of 40: the middle texel.
    EXPECT_EQ(texel(tinted, 1, 1)[0], static_cast<uint8_t>(std::lround(100.0f / 255 * 256)));
}

TEST(LightMap, ABlobShadowsTheGroundAwayFromTheSun) {
    const Terrain terrain = test::flatTerrain(32, 32, 5, 3);
    LightMapShadows shadows;
    shadows.blobs = {{100, 100, 140, 140, 60}};
    const LightingState sun = sunAt({1, 0, 0.2f});  // low, from the east
    const RgbaImage lit = computeLightMap(terrain, sun, directionImage(), {}, shadows);
    const std::array<uint8_t, 4> open = texel(lit, 2, 2);
    EXPECT_NE(texel(lit, 12, 12), open);  // under the blob
    EXPECT_NE(texel(lit, 8, 12), open);   // west of it, in its shadow
    EXPECT_EQ(texel(lit, 18, 12), open);  // east of it, towards the sun
    EXPECT_EQ(texel(lit, 12, 20), open);
    shadows.strength = 0;
    EXPECT_EQ(texel(computeLightMap(terrain, sun, directionImage(), {}, shadows), 8, 12), open);

    // A sun overhead casts nothing: under the blob too the ground shows its own direction.
    const RgbaImage noon = computeLightMap(terrain, sunAt({0, 0, 1}), directionImage(), {}, LightMapShadows{});
    LightMapShadows blob;
    blob.blobs = {{100, 100, 140, 140, 60}};
    EXPECT_EQ(computeLightMap(terrain, sunAt({0, 0, 1}), directionImage(), {}, blob).pixels, noon.pixels);
    // Nor does one overhead or below the horizon cast the ridge's shadow.
    const std::vector<float> heights = {0, 9, 0, 0, 9, 0};
    EXPECT_EQ(shadowCeiling(heights, 3, 2, {0, 0, 1}), heights);
    EXPECT_EQ(shadowCeiling(heights, 3, 2, {1, 0, -1}), heights);
    // From the east at 45°: the ceiling falls 10 a cell westwards from the ridge.
    const std::vector<float> ridge = shadowCeiling({0, 0, 25, 0}, 4, 1, normalize({1, 0, 1}));
    const float expected[] = {5, 15, 25, 0};
    ASSERT_EQ(ridge.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ridge[i], expected[i], 1e-4) << i;
}

TEST(LightMap, GridsItCannotReadGiveTransparentMaps) {
    Terrain one = test::flatTerrain(0, 4, 5);
    const RgbaImage tiny = computeLightMap(one, LightingState{}, {}, {}, {});
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.pixels, std::vector<uint8_t>(static_cast<size_t>(tiny.width) * tiny.height * 4, 0));
    Terrain claims = test::flatTerrain(4, 4, 5);
    claims.columns = 100000000;
    EXPECT_TRUE(computeLightMap(claims, LightingState{}, {}, {}, {}).empty());
    claims.columns = 40;
    const RgbaImage zero = computeLightMap(claims, LightingState{}, {}, {}, {});
    EXPECT_EQ(zero.width, 64);
    EXPECT_EQ(zero.pixels, std::vector<uint8_t>(64 * 4 * 4, 0));
}

TEST(ShadowBlobs, ALotsMiddleAndOnlyWhenWideEnough) {
    EXPECT_FALSE(shadowBlobForLot({20, 70, 32, 82}, 10));
    EXPECT_EQ(shadowBlobForLot({20, 70, 40, 82}, 10), (ShadowBlob{23, 71, 37, 80, 10}));
    EXPECT_FALSE(shadowBlobForLot({NAN, NAN, NAN, NAN}, 1));
    EXPECT_TRUE(shadowBlobForLot({-1e30f, 0, 1e30f, 1}, 1));
}

TEST(ArchMesh, ATubeOfRingsAlongItsCurve) {
    const MeshData arch = makeArchMesh({20, 30, 5}, {100, 90, 5}, 1, 45, 32, 8);
    EXPECT_EQ(arch.name, "arch");
    EXPECT_EQ(arch.positions.size(), 256u);
    EXPECT_EQ(arch.normals.size(), 256u);
    EXPECT_EQ(arch.indices.size(), 434u * 3);
    EXPECT_EQ(arch.indices[0], 0u);
    EXPECT_EQ(arch.indices[1], 8u);
    EXPECT_EQ(arch.indices[2], 9u);
    EXPECT_EQ(arch.uvs[8 * 31 + 7], (simd_float2{1, 1}));
    // The first and last vertex of a ring coincide; each lies the radius from its centre.
    for (int r = 0; r < 32; ++r) {
        const simd_float3 a = arch.positions[static_cast<size_t>(r * 8)], b = arch.positions[static_cast<size_t>(r * 8 + 7)];
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
    // Its ends at the lots, its top 0.75 of the way to the control height (100 × 0.25 over
    // the ground) at the middle of the curve.
    simd_float3 first{}, last{};
    float top = -1e9f;
    for (int k = 0; k < 7; ++k) {
        first = add(first, scale(arch.positions[static_cast<size_t>(k)], 1.0f / 7));
        last = add(last, scale(arch.positions[static_cast<size_t>(31 * 8 + k)], 1.0f / 7));
    }
    for (const simd_float3& p : arch.positions) top = std::max(top, p.z);
    EXPECT_NEAR(first.x, 20, 0.2);
    EXPECT_NEAR(last.y, 90, 0.2);
    EXPECT_NEAR(top, 5 + 0.75f * 25 + 1, 0.2);
    // Too few rings and sides are raised to 2 and 3.
    EXPECT_EQ(makeArchMesh({0, 0, 0}, {0, 0, 0}, 1, 45, 0, 0).positions.size(), 6u);
}

}  // namespace
}  // namespace qvt::hood
