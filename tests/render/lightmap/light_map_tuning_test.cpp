/*
 * Covers the numbers behind the light map: tuning values read from text, a room's six faces of
 * light reduced to an ambient and a few directed lights, and the height the sun's shadow reaches
 * at each texel. The config tests give keys as text, often odd or out of range, and look at the
 * resulting fields. The shadow tests compute heights for a wall and then ask a map holding them
 * how much sun a point gets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/lightmap/light_map.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/room_irradiance.h"
#include "render/lightmap/sun_shadow.h"
#include "tests/render/lightmap/lightmap_fixtures.h"

namespace qvt {
namespace {

using Values = std::map<std::string, std::string>;

TEST(LightMapConfig, DefaultsAndTheKeysThatChangeThem) {
    const LightMapConfig d = readLightingConfig({}, false);
    EXPECT_FLOAT_EQ(d.outsideFloorAmbient.x, 0.25f);
    EXPECT_FLOAT_EQ(d.outsideWallAmbient.z, 0.25f);
    EXPECT_EQ(d.wallPropagationSteps, 50);
    EXPECT_FLOAT_EQ(d.roomPortalStrength, 0.75f);
    EXPECT_FLOAT_EQ(d.doorOrArchDirectMultiplier, 0);
    EXPECT_TRUE(d.portalSuppressionAffectsRoomLighting);
    EXPECT_FALSE(d.sunShadows);

    // Two keys combine: the colour (0.5, 1, 2) times the floor's 0.5 gives (0.25, 0.5, 1). The
    // wall keeps its default factor of 0.25, so its y is 1 × 0.25.
    const LightMapConfig c = readLightingConfig({{"outsidediffusionambientcolor", "(0.5, 1, 2)"},
                                                 {"outsidefloorambient", "0.5"},
                                                 {"terrainstrength", "(0.3, 0.3)"},
                                                 {"portalsuppressionamount", "0.4"},
                                                 {"roomsaturation", "nan 0.7"},
                                                 {"spillplaneoffset", "1e60"}});
    EXPECT_FLOAT_EQ(c.outsideFloorAmbient.x, 0.25f);
    EXPECT_FLOAT_EQ(c.outsideFloorAmbient.z, 1);
    EXPECT_FLOAT_EQ(c.outsideWallAmbient.y, 0.25f);
    EXPECT_FLOAT_EQ(c.terrainStrength, 0.3f) << "brackets and commas are skipped";
    EXPECT_FLOAT_EQ(c.portalCornerSuppressionAmount, 0.4f) << "follows the amount without its own key";
    // Numbers that are not finite are no numbers.
    EXPECT_FLOAT_EQ(c.roomSaturation, 0.7f);
    // 1e60 does not fit a float, so the default stays.
    EXPECT_FLOAT_EQ(c.spillPlaneOffset, 0.1f);
    EXPECT_FLOAT_EQ(readLightingConfig({{"outsidediffusionambientcolor", "1 0.5"}}).outsideFloorAmbient.y, 0.25f)
        << "two numbers are not a colour";

    // Negative counts become 0, fractions are cut off, a huge number stops at the largest int32,
    // and text without a number leaves the default.
    const struct {
        const char* value;
        int steps;
    } steps[] = {{"-4", 0}, {"7.9", 7}, {"1e20", 2147483647}, {"none", 50}};
    for (const auto& s : steps)
        EXPECT_EQ(readLightingConfig({{"wallpropagationsteps", s.value}}).wallPropagationSteps, s.steps) << s.value;
    // false and 0 switch the flag off; an unknown word leaves it on, which is also its default.
    const struct {
        const char* value;
        bool on;
    } flags[] = {{"false", false}, {"0", false}, {"true", true}, {"maybe", true}, {"1", true}};
    for (const auto& f : flags)
        EXPECT_EQ(readLightingConfig({{"portalsuppressionaffectsroomlighting", f.value}}).portalSuppressionAffectsRoomLighting,
                  f.on)
            << f.value;
    // KEY finds the key in lower case, and the letter before the 2 is skipped like a bracket.
    EXPECT_EQ(readConfigFloats({{"key", "(1, x2,3)"}}, "KEY"), (std::vector<float>{1, 2, 3}));
}

TEST(RoomIrradiance, AmbientAndTheStrongestFacesAsLights) {
    RoomIrradiance even;
    even.faces.fill({1, 1, 1});
    // Faces that scale alike leave no residual (but the float sum's rounding): black lights.
    RoomLightingParams params;
    params.lightingType = 3;
    params.sideStrength = params.bounceStrength = 1;
    params.sideCrossover = params.bounceCrossover = 0;
    RoomLights lights = roomLightsFromIrradiance(even, params);
    // The lighting type is the number of lights asked for.
    ASSERT_EQ(lights.lights.size(), 3u);
    for (const RoomLight& l : lights.lights) EXPECT_NEAR(l.color.x, 0, 1e-6f);
    EXPECT_NEAR(lights.ambient.x, 0.4f, 1e-6f);

    RoomIrradiance bright;
    bright.faces[0] = {1, 0.5f, 0};
    // Back to the default strengths, on which the numbers below rest.
    params = {};
    params.lightingType = 0;
    lights = roomLightsFromIrradiance(bright, params);
    EXPECT_TRUE(lights.lights.empty());
    // Sides: 0.48 × face 0; tops: 0.1 × the sides' sum; mean of the six.
    EXPECT_NEAR(lights.ambient.x, (0.48f + 0.2f) / 6, 1e-6f);

    // The count is held between 0 and 8.
    params.lightingType = -3;
    EXPECT_TRUE(roomLightsFromIrradiance(bright, params).lights.empty());
    params.lightingType = 12;
    EXPECT_EQ(roomLightsFromIrradiance(bright, params).lights.size(), 8u);

    params.lightingType = 2;
    lights = roomLightsFromIrradiance(bright, params);
    ASSERT_EQ(lights.lights.size(), 2u);
    // The bright face 0 comes first. Its direction is a unit vector: 0.8 along x and 0.6 along z.
    EXPECT_FLOAT_EQ(lights.lights[0].direction.x, -0.8f);
    EXPECT_FLOAT_EQ(lights.lights[0].direction.z, 0.6f);
    EXPECT_FLOAT_EQ(lights.lights[0].specular, 0.8f);
    EXPECT_GT(lights.lights[0].color.x, 0);
    // Lights carry the difference from the ambient, so a dark side takes light away.
    EXPECT_LT(lights.lights[1].color.x, 0) << "a side darker than the mean";
    EXPECT_GE(std::fabs(lights.lights[1].direction.x) + std::fabs(lights.lights[1].direction.y), 0.79f)
        << "two lights take only sides";
}

TEST(SunShadowHeights, AWallsShadowFallsAwayFromTheSun) {
    LotLightMapLayout layout = test::flatLayout(10, 1);
    // A height far below the ground marks a texel without an occluder.
    layout.occluderHeights.assign(80 * 8, -1e9f);
    layout.shadowWalls.push_back({5, 0, 5, 1, 3, 3});
    // The sun stands at 45 degrees, so the shadow sinks as far as it runs: 1 / 8 for each texel.
    const float s = std::sqrt(0.5f);
    const std::vector<float> heights = computeSunShadowHeights(layout, {s, 0, s});
    ASSERT_EQ(heights.size(), 80u * 8);
    const auto at = [&](int column, int row) { return heights[static_cast<size_t>(row * 80 + column)]; };
    // The wall is at column 5 × 8 = 40, so 39 is the first texel in its shadow. After 24 more
    // texels, or 3 tiles, the shadow has come down to the ground.
    EXPECT_FLOAT_EQ(at(39, 4), 3);
    EXPECT_FLOAT_EQ(at(38, 4), 2.875f);
    EXPECT_NEAR(at(39 - 24, 4), 0, 1e-5f);
    EXPECT_FLOAT_EQ(at(45, 4), 0) << "the sunny side holds the ground";

    LotLightMap map;
    map.sunShadowHeights = heights;
    map.sunShadowWidth = 80;
    EXPECT_FLOAT_EQ(map.sunVisibility(4.5f, 0.5f, 0, 1), 0) << "deep in the shadow";
    // x = 4.5 is column 36, where the shadow reaches 3 - 3 / 8 = 2.625. The last argument is the
    // height over which the edge fades: 0.5 below the top with a fade of 1 leaves half the sun.
    EXPECT_FLOAT_EQ(map.sunVisibility(4.5f, 0.5f, map.sunShadowHeights[4 * 80 + 36] - 0.5f, 1), 0.5f);
    EXPECT_FLOAT_EQ(map.sunVisibility(7, 0.5f, 0, 1), 1);
    // Without heights the sun counts as visible, even far below the ground.
    EXPECT_FLOAT_EQ(LotLightMap().sunVisibility(4.5f, 0.5f, -100, 1), 1);

    // A sun straight overhead or below the horizon casts no shadow here, and -1000 lies well below
    // the ground.
    for (const simd_float3 sun : {simd_float3{0, 0, 1}, simd_float3{1, 0, -1}})
        for (const float h : computeSunShadowHeights(layout, sun)) EXPECT_EQ(h, -1000);
    // One height short of the 80 × 8 the lot needs: the mismatch gives an empty result.
    layout.occluderHeights.pop_back();
    EXPECT_TRUE(computeSunShadowHeights(layout, {s, 0, s}).empty());
}

TEST(SunShadowHeights, FlatGroundWithoutAHouseCastsNothingAboveItself) {
    LotLightMapLayout layout = test::flatLayout(4, 4);
    layout.occluderHeights.assign(32 * 32, -1e9f);
    // The sun's direction has both an x and a y part here, so shadows would run across rows as
    // well as columns.
    for (const float h : computeSunShadowHeights(layout, {0.3f, -0.5f, 0.8f})) EXPECT_LE(h, 0);
    // A wall far off the lot writes nothing and takes no time.
    layout.shadowWalls.push_back({-1e7f, -1e7f, 1e7f, 1e7f, 3, 3});
    EXPECT_EQ(computeSunShadowHeights(layout, {0.3f, -0.5f, 0.8f}).size(), 32u * 32);
}

}  // namespace
}  // namespace qvt
