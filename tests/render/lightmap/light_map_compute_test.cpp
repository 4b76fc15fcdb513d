/*
 * Computes whole light maps from a layout, a lighting state and a list of sources, then checks
 * portal lights, room entries and single pixels. A window or door is tied to a wall line near it
 * and can yield two portal lights, a direct one from the sun and a spill from the sky. Ordinary
 * lamps are put on a level by their height. The last test covers the steps around this: turning
 * model lights into sources with a signature, and reading a light level back from finished maps.
 */
#include "render/lightmap/light_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/lightmap/light_map_numbers.h"
#include "render/lightmap/lighting_states.h"
#include "render/lightmap/lot_lamps.h"
#include "tests/render/lightmap/lightmap_fixtures.h"

namespace qvt {
namespace {

// The sun's direction points towards high x and 45 degrees up, so 0.7071 of it falls across a
// window in a wall of constant x.
LightingState sunnyState() {
    return parseLightingStates(
               "lightingstate day\n"
               " skylight (0.5 0.5 0.5) 1\n"
               " light sun (0.70710677 0 0.70710677) (1 1 1) 1\n"
               "end\n")
        .states.at(0);
}

// The facing has to point across the wall for the window to join two sides; (-1, 0) looks from
// outside into a room at low x.
LotLightSource windowAt(float x, float y, float fx, float fy, int32_t objectId = 7) {
    LotLightSource s;
    s.x = x;
    s.y = y;
    s.z = 1;
    s.r = s.g = s.b = 1;
    s.falloff = 1;
    s.facingX = fx;
    s.facingY = fy;
    s.isPortal = 1;
    s.objectId = objectId;
    s.name = "window";
    return s;
}

// Room 1 on the tiles x < 2 of a 4 × 2 lot, outside beyond the wall line x = 2.
LotLightMapLayout roomBesideTheOutside() {
    LotLightMapLayout layout = test::flatLayout(4, 2);
    test::setRooms(layout, 0, 0, 0, 2, 2, 1);
    // One line for each tile edge: (2, 0) to (2, 1), then (2, 1) to (2, 2).
    for (int y = 0; y < 2; ++y) test::addLine(layout, 0, 2, y, 2, y + 1);
    return layout;
}

// Finds the first light of the kind, or null if there is none. The pointer goes into the map,
// which has to outlive it.
const PortalLight* entry(const LotLightMap& map, bool spill) {
    for (const PortalLight& p : map.portalLights)
        if (p.spill == spill) return &p;
    return nullptr;
}

TEST(PortalLights, AWindowPassesTheSunIntoItsRoom) {
    const LotLightMap map = computeLotLightMap(roomBesideTheOutside(), sunnyState(), {windowAt(1.9f, 0.5f, -1, 0)},
                                               readLightingConfig({}));
    const PortalLight* own = entry(map, false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->room, 1);
    EXPECT_EQ(own->objectId, 7);
    // The sun's colour times the sun's share across the window.
    EXPECT_NEAR(own->colour.x, 0.70710677f, 1e-5f);
    const PortalLight* spill = entry(map, true);
    ASSERT_TRUE(spill);
    EXPECT_NEAR(spill->colour.x, 0.5f, 1e-5f) << "the sky";
    EXPECT_FLOAT_EQ(spill->normalX, -1);
    EXPECT_FLOAT_EQ(spill->spillX, 1.9f);
    EXPECT_FLOAT_EQ(spill->spillY, 0.5f);
    // Rooms are keyed by level, then room number.
    EXPECT_TRUE(map.rooms.count({0, 1}));
}

TEST(PortalLights, WhereAWindowSitsAndWhatItJoins) {
    const LightMapConfig config = readLightingConfig({});
    const auto portals = [&](const LotLightMapLayout& layout, std::vector<LotLightSource> sources) {
        return computeLotLightMap(layout, sunnyState(), sources, config).portalLights.size();
    };
    // The two lights are the direct one and the spill. The search for a wall ends somewhere
    // between 1.2 and 1.3 from the window.
    EXPECT_EQ(portals(roomBesideTheOutside(), {windowAt(0.8f, 0.5f, -1, 0)}), 2u) << "1.2 from the line";
    EXPECT_EQ(portals(roomBesideTheOutside(), {windowAt(0.7f, 0.5f, -1, 0)}), 0u) << "1.3 from the line";
    // Going along y does not cross the line x = 2, so there are no two sides to join.
    EXPECT_EQ(portals(roomBesideTheOutside(), {windowAt(2.0f, 0.5f, 0, 1)}), 0u) << "facing along the wall";
    // A door between two parts of one room joins nothing.
    LotLightMapLayout oneRoom = roomBesideTheOutside();
    // The wall line stays, but both of its sides are now room 1.
    test::setRooms(oneRoom, 0, 2, 0, 4, 2, 1);
    LotLightSource door = windowAt(2.0f, 0.5f, -1, 0);
    door.isDoor = 1;
    EXPECT_EQ(portals(oneRoom, {door}), 0u);
    // Through a door the direct light is the multiplier's (0 by default); the spill passes.
    const LotLightMap map = computeLotLightMap(roomBesideTheOutside(), sunnyState(), {door}, config);
    // A direct light multiplied by 0 gets no entry at all, rather than a black one.
    EXPECT_FALSE(entry(map, false));
    EXPECT_TRUE(entry(map, true));
}

TEST(PortalLights, ParallelWindowsSuppressEachOtherAndADoubleWindowCountsTwice) {
    LotLightMapLayout layout = test::flatLayout(4, 3);
    test::setRooms(layout, 0, 0, 0, 2, 3, 1);
    for (int y = 0; y < 3; ++y) test::addLine(layout, 0, 2, y, 2, y + 1);
    const LightMapConfig config =
        readLightingConfig({{"portalsuppressionamount", "0.3"}, {"portalsuppressionradius", "1.0"}});
    // Two windows of one room's wall one apart: at the radius, where suppression fades out.
    const LotLightMap apart = computeLotLightMap(layout, sunnyState(),
                                                 {windowAt(2, 0.5f, -1, 0, 1), windowAt(2, 1.5f, -1, 0, 2)}, config);
    // (1 - 1 / 1) × 0.3 = 0, so nothing is taken from the sun's share.
    EXPECT_NEAR(entry(apart, false)->colour.x, 0.70710677f, 1e-5f);
    // Within a radius of 2 each weakens the other.
    LotLightMapLayout near = layout;
    LightMapConfig wide = config;
    wide.portalSuppressionRadius = 2.0f;
    const LotLightMap close =
        computeLotLightMap(near, sunnyState(), {windowAt(2, 0.5f, -1, 0, 1), windowAt(2, 1.5f, -1, 0, 2)}, wide);
    // (1 - 1 / 2) × 0.3 = 0.15 less.
    EXPECT_NEAR(entry(close, false)->colour.x, 0.70710677f * 0.85f, 1e-5f);

    // One object over two cells: its spill counts each cell.
    const LotLightMap one = computeLotLightMap(layout, sunnyState(),
                                               {windowAt(2, 0.5f, -1, 0, 5), windowAt(2, 1.5f, -1, 0, 5)},
                                               readLightingConfig({}));
    EXPECT_NEAR(entry(one, true)->colour.x, 1.0f, 1e-5f) << "0.5 of sky, twice";
}

TEST(LightMap, SourcesStandOnTheHighestFloorBelowThem) {
    LotLightMapLayout layout = test::flatLayout(2, 2, 2);
    // This state has no sky and no sun, so any red comes from the lamp.
    const LightingState dark;
    LotLightSource lamp;
    lamp.x = lamp.y = 1;
    lamp.r = lamp.g = lamp.b = 1;
    lamp.falloff = 1;
    const auto levelRed = [&](float z, int level) {
        lamp.z = z;
        const LotLightMap map = computeLotLightMap(layout, dark, {lamp}, readLightingConfig({}));
        // Levels follow each other down the atlas, each 2 tiles × 8 = 16 rows of 256 texels, with
        // four bytes a texel. Texel (8, 8) is the tile corner (1, 1) where the lamp stands.
        return map.pixels[(static_cast<size_t>(level) * 16 * 256 + 8 * 256 + 8) * 4];
    };
    // The change of level comes between 3.02 and 3.1: a lamp barely at the upper floor's height
    // still belongs to the level below. The closed floor keeps its light off the other level.
    EXPECT_GT(levelRed(3.02f, 0), 0);
    EXPECT_EQ(levelRed(3.02f, 1), 0);
    EXPECT_EQ(levelRed(3.1f, 0), 0);
    EXPECT_GT(levelRed(3.1f, 1), 0);
}

TEST(LightMap, OutdoorFloorsTakeTheSkyGreyedAndUnlitRoomsTheirColour) {
    const LotLightMapLayout outside = test::flatLayout(2, 2);
    LightingState blue;
    blue.skyColor = {0, 0, 1};
    blue.skyIntensity = 1;
    LotLightMap map = computeLotLightMap(outside, blue, {}, readLightingConfig({}));
    ASSERT_EQ(map.width, 256u);
    ASSERT_EQ(map.height, 16u);
    // Texel (4, 4), the middle of tile (0, 0).
    const uint8_t* p = &map.pixels[(4 * 256 + 4) * 4];
    EXPECT_EQ(p[0], p[2]) << "pulled to its grey";
    EXPECT_EQ(p[0], p[1]);
    // The grey of pure blue is its luminance weight, 0.114; half of that arrives on the floor.
    EXPECT_EQ(p[0], lightmap_numbers::toByte(0.114f * 0.5f));
    EXPECT_EQ(p[3], 255);
    EXPECT_TRUE(map.rooms.empty()) << "no room has a floor cell";

    LotLightMapLayout room = test::flatLayout(2, 2);
    test::setRooms(room, 0, 0, 0, 2, 2, 3);
    LightingState unlit;
    // The colour is for rooms whose own light is below the threshold, here 0.5. With no sources
    // this room qualifies.
    unlit.unlitRoomColors.push_back({{0.2f, 0.1f, 0}, 0.5f});
    map = computeLotLightMap(room, unlit, {}, readLightingConfig({}));
    ASSERT_TRUE(map.rooms.count({0, 3}));
    EXPECT_GT(map.rooms.at({0, 3}).faces[4].x, 0.1f);
    // The colour has red but no blue, and it shows in the floor's pixels as well as in the room's
    // faces.
    EXPECT_GT(map.pixels[(4 * 256 + 4) * 4], map.pixels[(4 * 256 + 4) * 4 + 2]);
    // No room is darker than 0, so this switches the colour off.
    unlit.unlitRoomColors.back().threshold = 0;
    const LotLightMap off = computeLotLightMap(room, unlit, {}, readLightingConfig({}));
    EXPECT_LT(off.rooms.at({0, 3}).faces[4].x, 0.01f);
}

TEST(LotLamps, SourcesSignaturesAndSamples) {
    ModelLight light;
    light.name = "bulb";
    light.position = {1, 0, 2};
    light.color = {1, 0.5f, 0};
    light.intensity = 2;
    light.diffusionColor = {1, 1, 1};
    light.diffusionIntensity = 0.5f;
    // A quarter turn about z and a shift by (3, 3, 0): the light at (1, 0, 2) turns to (0, 1, 2)
    // and ends at (3, 4, 2).
    const Xform turned{{0, 0, 0.70710677f, 0.70710677f}, {3, 3, 0}};
    LotLamp lamp = lightingApplyHelper(4, light, turned, 150, 0, false, true, false);
    EXPECT_NEAR(lamp.position.x, 3, 1e-5f);
    EXPECT_NEAR(lamp.position.y, 4, 1e-5f);
    EXPECT_FLOAT_EQ(lamp.color.x, 2);
    // The 150 passed in is cut to 100.
    EXPECT_EQ(lamp.level, 100);
    EXPECT_EQ(lamp.portal, 0) << "only windows and doors are portals";
    LotLamp off = lamp;
    off.objectId = 5;
    off.level = 0;
    LotLamp half = lamp;
    half.objectId = 6;
    half.level = 50;
    std::string signature;
    const std::vector<LotLightSource> sources = lightingSetHelper({lamp, off, half}, "night", signature);
    // The signature joins the state with the object, light and level of each lit lamp. A lamp at
    // level 0 is left out of both the signature and the sources.
    EXPECT_EQ(signature, "night|4:bulb:100|6:bulb:50");
    ASSERT_EQ(sources.size(), 2u);
    // Diffusion colour 1 × intensity 0.5 × level 50 / 100.
    EXPECT_FLOAT_EQ(sources[1].r, 0.25f);
    EXPECT_EQ(std::string(dayOrNight(6)) + dayOrNight(7) + dayOrNight(18) + dayOrNight(19), "nightdaydaynight");

    LotLightMapLayout layout = test::flatLayout(2, 2);
    LotLightMap map;
    map.width = 256;
    map.height = 16;
    map.pixels.assign(256 * 16 * 4, 0);
    map.pixels[0] = 255;
    LotLightMap other = map;
    other.pixels[0] = 0;
    other.pixels[1] = 255;
    // No map gives an empty answer, while a position off the lot gives 0 as long as there is a
    // map.
    EXPECT_FALSE(sampleLotLightMap(layout, nullptr, nullptr, 1, 1, 0, 0));
    // The position is cut down to its tile, so (0.5, 0.9) reads texel (0, 0). Full red has
    // luminance 0.3, and the sample is twice that.
    EXPECT_FLOAT_EQ(*sampleLotLightMap(layout, nullptr, &map, 1, 1, 0.5f, 0.9f), 0.6f);
    // Half-way between the maps: the mean of red's 0.6 and green's 1.18. Cutting each to 1 before
    // mixing would give 0.8.
    EXPECT_FLOAT_EQ(*sampleLotLightMap(layout, &other, &map, 0.5f, 1, 0, 0), 0.3f + 0.59f);
    // Levels count from 1 here, so 0 lies below the lot and 2 above its single level; x = 2 is
    // just past the last tile.
    for (const auto& [level, x, y] : {std::tuple{1, 2.0f, 0.0f}, {2, 0.0f, 0.0f}, {1, NAN, 0.0f}, {0, 0.0f, 0.0f}})
        EXPECT_EQ(*sampleLotLightMap(layout, nullptr, &map, 1, level, x, y), 0) << level << " " << x;
}

}  // namespace
}  // namespace qvt
