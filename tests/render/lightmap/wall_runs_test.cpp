#include "render/lightmap/wall_runs.h"

#include <gtest/gtest.h>

#include "tests/render/lightmap/lightmap_fixtures.h"

namespace qvt {
namespace {

using test::lightAt;

LightGridSettings darkSettings() {
    LightGridSettings s;
    s.brightWallFloorContribution = s.darkWallFloorContribution = 0;  // the walls' own light alone
    return s;
}

// A wall along y = 2 from x = 0 to 3 facing +y into room 1, one chart a tile.
LotLightMapLayout straightWall(uint16_t lastRoom = 1) {
    LotLightMapLayout layout = test::flatLayout(4, 4);
    test::setRooms(layout, 0, 0, 2, 4, 4, 1);
    for (int x = 0; x < 3; ++x) {
        test::addLine(layout, 0, x, 2, x + 1, 2);
        test::addFace(layout, 0, static_cast<float>(x), 2, static_cast<float>(x + 1), 2, 0, 1, x == 2 ? lastRoom : 1);
    }
    return layout;
}

std::vector<simd_float3> chartLight(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights,
                                    const LightGridSettings& settings, std::vector<std::vector<uint8_t>>* images = nullptr) {
    const auto grids = buildLevelLightGrids(layout, lights, settings);
    std::vector<simd_float3> light;
    std::vector<std::vector<uint8_t>> drawn = computeWallLight(layout, lights, settings, grids, &light);
    if (images) *images = std::move(drawn);
    return light;
}

TEST(WallLightRuns, ALampLightsTheRunInFrontOfItAlongItsChainOfOneRoom) {
    const DiffusionLight lamp = lightAt(0.5f, 2.5f, 0, 1, {1, 1, 1}, 1);
    std::vector<std::vector<uint8_t>> images;
    const std::vector<simd_float3> light = chartLight(straightWall(), {lamp}, darkSettings(), &images);
    ASSERT_EQ(light.size(), 3u);
    EXPECT_GT(light[0].x, light[1].x);
    EXPECT_GT(light[1].x, light[2].x);
    EXPECT_GT(light[2].x, 0.01f) << "the chain carries it to the far segment";
    ASSERT_EQ(images[0].size(), 10u * 26 * 3);
    EXPECT_GT(images[0][(13 * 10 + 5) * 3], 0);

    // A segment of another room is a run of its own, which the lamp (of room 1) does not light.
    const std::vector<simd_float3> split = chartLight(straightWall(2), {lamp}, darkSettings());
    EXPECT_NEAR(split[2].x, 0.001f, 0.003f);
    EXPECT_GT(split[1].x, 0.01f);

    // Behind the wall, or on its line, the lamp lights nothing.
    for (const float y : {1.5f, 2.0f}) {
        DiffusionLight behind = lamp;
        behind.y = y;
        behind.minY = y - 0.5f;
        behind.maxY = y + 0.5f;
        for (const simd_float3& c : chartLight(straightWall(), {behind}, darkSettings())) EXPECT_LT(c.x, 0.004f) << y;
    }
    // Beyond the run's end it enters at the last half, weaker than in front of it.
    const DiffusionLight beyond = lightAt(4.5f, 2.5f, 0, 1, {1, 1, 1}, 1);
    const std::vector<simd_float3> far = chartLight(straightWall(), {beyond}, darkSettings());
    EXPECT_GT(far[2].x, far[0].x);
    EXPECT_GT(far[2].x, 0.01f);
}

TEST(WallLightRuns, TheEndOfALitRunBesideAnUnlitOneFadesToTheAmbient) {
    // Room 1 in the corner x < 2, y > 2: a wall along y = 2 facing +y and one along x = 2
    // facing -x, meeting at the inner corner (2, 2).
    LotLightMapLayout layout = test::flatLayout(4, 4);
    test::setRooms(layout, 0, 0, 2, 2, 4, 1);
    for (int x = 0; x < 2; ++x) {
        test::addLine(layout, 0, x, 2, x + 1, 2);
        test::addFace(layout, 0, static_cast<float>(x), 2, static_cast<float>(x + 1), 2, 0, 1, 1);
    }
    for (int y = 2; y < 4; ++y) {
        test::addLine(layout, 0, 2, y, 2, y + 1);
        test::addFace(layout, 0, 2, static_cast<float>(y), 2, static_cast<float>(y + 1), -1, 0, 1);
    }
    // On the line of the second wall: it lights the first alone.
    const DiffusionLight lamp = lightAt(2.0f, 2.5f, 0, 1, {1, 1, 1}, 1);
    LightGridSettings faded = darkSettings();
    LightGridSettings plain = darkSettings();
    plain.fadeRunEnds = 0;
    std::vector<std::vector<uint8_t>> a, b;
    const std::vector<simd_float3> light = chartLight(layout, {lamp}, faded, &a);
    chartLight(layout, {lamp}, plain, &b);
    EXPECT_LT(light[2].x, 0.004f) << "the second wall stays unlit";
    // The corner's chart is the first wall's second; its texels at the corner fade.
    const size_t cornerTexel = (13 * 10 + 9) * 3;
    EXPECT_LT(a[1][cornerTexel], b[1][cornerTexel]);
    EXPECT_GT(a[1][cornerTexel], 0);
    EXPECT_EQ(a[0][(13 * 10 + 1) * 3], b[0][(13 * 10 + 1) * 3]) << "the far end has no unlit neighbour";
}

TEST(WallLightRuns, FixedPointAttenuation) {
    EXPECT_EQ(lightQ12(0), 4096);
    EXPECT_EQ(lightQ12(1), 2048);
    EXPECT_EQ(lightQ12(-1), 4096) << "never a division by 0";
    EXPECT_EQ(lightQ12(NAN), 4096);
    EXPECT_EQ(attenuateLight(200, 2048), 100);
    EXPECT_EQ(attenuateLight(255, 8192), 255);
}

}  // namespace
}  // namespace qvt
