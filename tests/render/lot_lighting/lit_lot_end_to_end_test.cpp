// End to end: the bake over a house the scene build lays out (two rooms joined by a door,
// a window to outside, a lamp in the first room) against its expected atlas, the headless
// lighting's levels on that house, and the demo lot drawn lit by its lot lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/lot/object_placement.h"
#include "lot/house/build_catalog.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/view/tavi_actor.h"
#include "lot/view/vm_object_view.h"
#include "media/image.h"
#include "render/headless/headless_lot_lighting.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/lighting_states.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/renderer.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "tests/render/demo_lot.h"
#include "tests/render/probe_support.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Tiles 1..8 × 1..4 floored and walled; room A west of the wall x = 5, room B east of it,
// the wall open on tile row 3 when `doorway`.
Lot twoRooms(bool doorway) {
    Lot lot = test::editLot(10, 6);
    lot.floorPatternNames = {{1, "floor"}};
    for (int32_t x = 1; x < 9; ++x)
        for (int32_t y = 1; y < 5; ++y)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, x, y, q, 1);
    test::addWallBox(lot, 0, 1, 1, 9, 5);
    for (int32_t y = 1; y < 5; ++y)
        if (!doorway || y != 3) lot.addWall(0, 5, y, 5, y + 1, 1, 0);
    lot.wallPatternNames = {{1, "wall"}};
    for (LotWall& wall : lot.walls) wall.pattern1 = wall.pattern2 = 1;
    return lot;
}

LotLightMapLayout layoutOf(const Lot& lot) {
    ObjectModel model;
    LotLightMapLayout layout;
    buildLotScene(model, lot, test::emptyIndex(), BuildCatalog{}, LotViewOptions{}, &layout, nullptr);
    return layout;
}

LightingState day(const char* sun) {
    return parseLightingStates(std::string("lightingstate day\n skylight (0.5 0.55 0.6) 0.5\n light sun ") + sun +
                               " (1 0.95 0.9) 1\n light sky (0 0 1) (0.4 0.5 0.6) 0.3\n"
                               " diffparam insideFloorAmbient 0.02\nend\n")
        .states.at(0);
}

LotLightSource source(float x, float y, float z, float fx, bool portal, bool door, float intensity) {
    LotLightSource s;
    s.x = x, s.y = y, s.z = z;
    s.r = intensity, s.g = intensity * 0.9f, s.b = intensity * 0.8f;
    s.falloff = 0.6f;
    s.facingX = fx;
    s.isPortal = portal;
    s.isDoor = door;
    s.objectId = static_cast<int32_t>(x * 10);
    s.name = portal ? "portal" : "bulb";
    return s;
}

float mean(const LightMapRoom& room) {
    float sum = 0;
    for (const simd_float3& f : room.faces) sum += f.x + f.y + f.z;
    return sum / 18;
}

int red(const LotLightMap& map, float x, float y) {
    const auto k = static_cast<uint32_t>(x * 8), j = static_cast<uint32_t>(y * 8);
    return map.pixels[(static_cast<size_t>(j) * map.width + k) * 4];
}

TEST(LitLotEndToEnd, TwoRoomsADoorAWindowAndALamp) {
    const Lot lot = twoRooms(false);
    const LotLightMapLayout layout = layoutOf(lot);
    const uint16_t roomA = layout.litRoomAt(0, 2.5f, 2.5f), roomB = layout.litRoomAt(0, 7.5f, 2.5f);
    ASSERT_NE(roomA, 0);
    ASSERT_NE(roomB, 0);
    ASSERT_NE(roomA, roomB);
    ASSERT_FALSE(layout.charts.empty());

    const std::vector<LotLightSource> sources = {
        source(2.5f, 2.5f, 1.5f, 0, false, false, 1.2f),  // the lamp in A
        source(5.0f, 3.5f, 1.0f, 1, true, true, 1),       // the door, from A into B
        source(1.0f, 2.5f, 1.0f, 1, true, false, 1),      // the window, from outside into A
    };
    const LightMapConfig config = readLightingConfig({{"doorOrArchDirectMultiplier", "0.5"}});
    const float s = std::sqrt(0.5f);
    const std::string sunWest = "(" + std::to_string(-s) + " 0 " + std::to_string(s) + ")";
    const LotLightMap map = computeLotLightMap(layout, day(sunWest.c_str()), sources, config);

    ASSERT_TRUE(map.rooms.count({0, roomA}) && map.rooms.count({0, roomB}));
    const LightMapRoom& a = map.rooms.at({0, roomA});
    const LightMapRoom& b = map.rooms.at({0, roomB});
    EXPECT_GT(mean(a), mean(b));
    EXPECT_GT(a.faces[4].x, b.faces[4].x) << "floors";
    EXPECT_GT(mean(b), 0.001f);
    bool doorLight = false, windowLight = false;
    for (const PortalLight& p : map.portalLights) {
        doorLight |= p.room == roomB;
        windowLight |= p.room == roomA && p.spill == 0;
    }
    EXPECT_TRUE(doorLight);
    EXPECT_TRUE(windowLight) << "the sun stands west of the window";

    // Outdoors the sun: the west ground lit, the east ground in the house's shadow, and
    // both darker with the sun below the horizon.
    EXPECT_GT(red(map, 0.5f, 3), red(map, 9.5f, 3));
    const LotLightMap set = computeLotLightMap(layout, day("(-0.7 0 -0.7)"), sources, config);
    EXPECT_GT(red(map, 0.5f, 3), red(set, 0.5f, 3));
    EXPECT_FALSE(map.sunShadowHeights.empty());
    EXPECT_TRUE(set.sunShadowHeights.empty());
    EXPECT_GT(red(map, 2.5f, 2.5f), red(map, 4.6f, 4.6f)) << "the floor under the lamp";

    // The whole atlas, within 1 of its expected picture (tools/remake-images remakes it).
    const RgbaImage atlas{static_cast<int32_t>(map.width), static_cast<int32_t>(map.height), map.pixels};
    const fs::path expected = test::sourceFolder("tests/render/expected") / "lightmap_two_rooms.png";
    writePngFile(fs::temp_directory_path() / "qvt-lightmap-two-rooms.png", atlas);
    if (std::getenv("QVT_REMAKE_IMAGES")) {
        writePngFile(expected, atlas);
        return;
    }
    const std::optional<RgbaImage> golden = test::readPng(expected);
    ASSERT_TRUE(golden) << "no " << expected << ": tools/remake-images makes it";
    ASSERT_EQ(golden->width, atlas.width);
    ASSERT_EQ(golden->height, atlas.height);
    int off = 0;
    for (size_t i = 0; i < atlas.pixels.size(); ++i) off += std::abs(atlas.pixels[i] - golden->pixels[i]) > 1;
    EXPECT_EQ(off, 0) << "channels more than 1 off; see " << fs::temp_directory_path() / "qvt-lightmap-two-rooms.png";
}

TEST(LitLotEndToEnd, TheHeadlessLightingAnswersMoreNearTheLampThanBeyondTheDoorway) {
    test::DemoLot demo;
    // The demo's lamp (its block moved into room A) on the two rooms' house.
    Lot lot = twoRooms(true);
    for (const LotObject& o : demo.asRead.objects)
        if (o.instance == static_cast<uint32_t>(demo::kLampId)) lot.objects.push_back(o);
    vm::Object& lampObject = *demo.vm().objectById(demo::kLampId);
    lot.objects.back().position = {2.5f, 2.5f, 0};
    lampObject.x = 2.5f;
    lampObject.y = 2.5f;
    demo.vm().clock.hour = 23;
    vm::HeadlessLotLighting lighting(*demo.index, demo.vm(), lot, demo.lotPath, demo.data);
    const float nearLamp = *lighting.lightLevel(1, 2.5f, 2.5f);
    const float roomB = *lighting.lightLevel(1, 7.5f, 3.5f);
    EXPECT_GT(nearLamp, roomB);
    EXPECT_GT(roomB, 0);
    ASSERT_EQ(lighting.lampLights().size(), 1u);
    EXPECT_NEAR(lighting.lampLights()[0].position.x, 2.5f, 1e-4f);
}

// The demo lot from above, its walls cut at 2: the room's floor brighter by the lamp than
// in its far corner, the ground in the house's shadow darker than the open ground.
TEST(LitLotEndToEnd, TheDemoLotDrawsLitByItsLighting) {
    test::DemoLot demo;
    auto renderer = test::offscreenRenderer(320, 320);
    ObjectModel house;
    LotLightMapLayout layout;
    buildLotScene(house, demo.house, *demo.index, readBuildCatalog(*demo.index, demo.data), LotViewOptions{}, &layout,
                  nullptr);
    renderer->addInstance(renderer->addModel(house, *demo.index, false), {});
    renderer->setLotBottom(demo.house.bottomElevation());
    ObjdNameCache cache;
    const LotObjectPlacement placement = placeLotObjects(demo.asRead, *demo.index, *renderer, cache);
    VmObjectView view(*renderer, *demo.index, *demo.simulation);
    adoptLotObjects(view, placement);
    auto lighting = makeLotLighting(*renderer, *demo.index, *demo.simulation, view,
                                    loadLightingStates(demo.data / "Lights" / "Lighting.txt"), {});
    lighting->setLightMapLayout(layout);
    demo.vm().clock.hour = 9;
    lighting->update(0);

    const RenderCamera camera = test::orthoCamera(0, 0, 10);
    const RgbaImage image = renderer->renderToImage(320, 320, camera, {0, 0, 0, 1});
    ASSERT_EQ(image.width, 320);
    const fs::path shot = fs::temp_directory_path() / "qvt-lit-demo-lot.png";
    writePngFile(shot, image);
    const auto at = [&](float x, float y) {
        const test::Rgba p = test::pixel(image, static_cast<int>(x * 32), static_cast<int>((10 - y) * 32));
        return p.r + p.g + p.b;
    };
    EXPECT_GT(at(7.0f, 8.2f), at(8.7f, 6.3f) + 20) << "see " << shot;
    EXPECT_LT(at(5.2f, 9.3f), at(4.0f, 2.5f) - 20) << "see " << shot;
}

// The demo lot at 22:00 from above, a box standing for a Tavi: the night state lights the
// ground, every object and the Tavi alike, darker than by day and never black, under a sky
// of the night; the frame matches its expected picture region by region.
TEST(LitLotEndToEnd, TheDemoLotAtNightTakesTheNightsLightEverywhere) {
    test::DemoLot demo;
    auto renderer = test::offscreenRenderer(384, 384);
    ObjectModel house;
    LotLightMapLayout layout;
    buildLotScene(house, demo.house, *demo.index, readBuildCatalog(*demo.index, demo.data), LotViewOptions{}, &layout,
                  nullptr);
    renderer->addInstance(renderer->addModel(house, *demo.index, false), {});
    renderer->setLotBottom(demo.house.bottomElevation());
    ObjdNameCache cache;
    const LotObjectPlacement placement = placeLotObjects(demo.asRead, *demo.index, *renderer, cache);
    VmObjectView view(*renderer, *demo.index, *demo.simulation);
    adoptLotObjects(view, placement);
    TaviActor tavi;
    tavi.rendererModel = renderer->addModel(loadObjectModel(*demo.index, demo::kChairModel), *demo.index, false);
    tavi.rendererInstance = renderer->addInstance(tavi.rendererModel, placementMatrix({}, {5.5f, 5.5f, 0}));
    tavi.body.x = tavi.body.y = 5.5f;
    auto lighting = makeLotLighting(*renderer, *demo.index, *demo.simulation, view,
                                    loadLightingStates(demo.data / "Lights" / "Lighting.txt"), {});
    lighting->setLightMapLayout(layout);
    lighting->setActor(demo::kTaviId, &tavi);

    // The lot from (-1, -1) to (11, 11), 32 pixels a unit.
    const RenderCamera camera = test::orthoCamera(-1, -1, 12);
    // Each frame once the state's transition is over.
    const auto frameAt = [&](int hour, double now) {
        demo.vm().clock.hour = hour;
        lighting->update(now);
        lighting->update(now + 10);
        return renderer->renderToImage(384, 384, camera, renderer->clearColor());
    };
    const RgbaImage day = frameAt(9, 0);
    const RgbaImage night = frameAt(22, 1000);
    ASSERT_EQ(night.width, 384);
    EXPECT_EQ(lighting->currentState(), "night");
    writePngFile(fs::temp_directory_path() / "qvt-demo-lot-day.png", day);
    const auto brightness = [](const RgbaImage& image, float x, float y) {
        const test::Rgba p = test::pixel(image, static_cast<int>((x + 1) * 32), static_cast<int>((11 - y) * 32));
        return static_cast<float>(p.r + p.g + p.b);
    };
    const struct {
        const char* what;
        float x, y;
    } points[] = {{"the ground", 4.0f, 2.5f}, {"the fridge", 2.5f, 1.5f}, {"the chair", 4.5f, 3.5f},
                  {"the Tavi", 5.5f, 5.5f}};
    const float ground = brightness(night, 4.0f, 2.5f) / brightness(day, 4.0f, 2.5f);
    for (const auto& p : points) {
        const float share = brightness(night, p.x, p.y) / brightness(day, p.x, p.y);
        EXPECT_GT(share, 0.25f) << p.what << " is all but black at night";
        EXPECT_LT(share, 0.8f) << p.what << " keeps the day's light at night";
        EXPECT_LT(std::fabs(share - ground), 0.25f) << p.what << " takes other light than the ground";
    }
    const test::Rgba sky = test::pixel(night, 4, 4), daySky = test::pixel(day, 4, 4);
    EXPECT_LT(sky.r + sky.g + sky.b, (daySky.r + daySky.g + daySky.b) / 2) << "the sky stays the day's";
    EXPECT_GT(sky.b, sky.r) << "a blue night";
    for (const std::string& fault :
         test::compareWithExpected(night, test::sourceFolder("tests/render/expected"), "demo_lot_night.png",
                                   "qvt-demo-lot-night"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
