/*
 * Runs the lot lighting against a booted demo game and asks it for light levels at positions on
 * the lot. A query brings the lighting up to date for the VM's current tick, forms a signature
 * from the hour's state and the lit lamps, and bakes a map or takes a kept one. The tests
 * therefore change object data or the clock in the VM, advance the tick and query again; the bake
 * count tells whether a map was reused. Others cover lamp placements, lamp levels, the query
 * handed to the VM and broken data.
 */
#include "render/headless/headless_lot_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "lot/house/headings.h"
#include "tests/render/demo_lot.h"
#include "res/resource_key.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "vm/object.h"

namespace qvt::vm {
namespace {

namespace fs = std::filesystem;
using test::DemoLot;

struct Headless : ::testing::Test {
    DemoLot demo;
    // Declared after demo so that it is destroyed first: its destructor still reaches into the VM
    // to clear an installed query.
    std::unique_ptr<HeadlessLotLighting> lighting;

    void SetUp() override { make(demo.asRead); }
    // Takes the lot as an argument so that a test can rebuild the lighting after changing entries
    // or object data; the previous lighting is destroyed.
    void make(const Lot& lot) {
        lighting = std::make_unique<HeadlessLotLighting>(*demo.index, demo.vm(), lot, demo.lotPath, demo.data);
    }
    Object& lamp() { return *demo.vm().objectById(demo::kLampId); }
    // A new tick, as far as the lighting can tell.
    void tick() { ++demo.vm().clock.tickCount; }
};

TEST_F(Headless, TheLotFilesLampLightsItsRoomByNight) {
    ASSERT_EQ(lighting->lamps().count(demo::kLampId), 1u);
    const HeadlessLamp& lamp = lighting->lamps().at(demo::kLampId);
    EXPECT_EQ(lamp.modelName, demo::kLampModel);
    EXPECT_TRUE(lamp.hasSavedPlacement);
    EXPECT_EQ(lighting->lamps().size(), 6u)
        << "the fridge, the chair, the door, the window and the TV have models too, with no lights";

    // No tick is needed after this, as nothing has been queried yet and the first query updates
    // anyway.
    demo.vm().clock.hour = 22;
    const std::optional<float> near = lighting->lightLevel(1, 6.5f, 8.5f);
    ASSERT_TRUE(near);
    EXPECT_EQ(lighting->stateName(), "night");
    ASSERT_EQ(lighting->lampLights().size(), 1u);
    const LotLamp& light = lighting->lampLights()[0];
    EXPECT_EQ(light.level, 100) << "its third attribute is set";
    EXPECT_NEAR(light.position.x, 6.5f, 1e-4f);
    EXPECT_NEAR(light.position.z, 1.5f, 1e-4f);
    const float far = *lighting->lightLevel(1, 8.6f, 6.4f);
    const float outside = *lighting->lightLevel(1, 2.5f, 3.5f);
    EXPECT_GT(*near, far);
    EXPECT_GT(far, outside) << "the room's far corner, above the night outside";
    // The three queries fall in one tick and read one map.
    EXPECT_EQ(lighting->bakes(), 1u);
    // Positions run up to but not including the lot's size. Off the lot, NaN and a missing level
    // answer 0, not an empty optional.
    EXPECT_EQ(*lighting->lightLevel(1, 10.0f, 3.0f), 0) << "the lot's width is off it";
    EXPECT_EQ(*lighting->lightLevel(1, NAN, 3.0f), 0);
    EXPECT_EQ(*lighting->lightLevel(9, 3.0f, 3.0f), 0);
}

TEST_F(Headless, UpdatesOnceATickAndReusesTheMapsOfSeenSignatures) {
    const float lit = *lighting->lightLevel(1, 6.5f, 8.5f);
    lamp().attributes[2] = 0;  // switched off...
    EXPECT_EQ(*lighting->lightLevel(1, 6.5f, 8.5f), lit) << "...but the tick has not moved";
    tick();
    const float dark = *lighting->lightLevel(1, 6.5f, 8.5f);
    EXPECT_LT(dark, lit);
    // One bake for the lit lamp and one for the dark one.
    EXPECT_EQ(lighting->bakes(), 2u);
    lamp().attributes[2] = 1;
    tick();
    EXPECT_EQ(*lighting->lightLevel(1, 6.5f, 8.5f), lit);
    EXPECT_EQ(lighting->bakes(), 2u) << "the lit lamp's map was kept";

    // "Change Light" levels: each a signature of its own; a fifth evicts the oldest.
    for (const int level : {10, 20, 30, 40, 50}) {
        // The empty name stands for all the object's lights and goes before the third attribute,
        // which is still 1.
        lamp().lights[""] = LightFade{level, level, 0, 0};
        tick();
        lighting->lightLevel(1, 6.5f, 8.5f);
    }
    EXPECT_EQ(lighting->cachedMaps(), 4u);
    // The 2 earlier bakes plus 5 new levels. The maps kept are those of 20, 30, 40 and 50.
    EXPECT_EQ(lighting->bakes(), 7u);
    lamp().lights[""] = LightFade{50, 50, 0, 0};
    tick();
    // The position does not matter here; the query is made for the update it triggers.
    lighting->lightLevel(1, 1, 1);
    EXPECT_EQ(lighting->bakes(), 7u);
    lamp().lights[""] = LightFade{10, 10, 0, 0};
    tick();
    lighting->lightLevel(1, 1, 1);
    EXPECT_EQ(lighting->bakes(), 8u) << "level 10's map was evicted";
}

TEST_F(Headless, TheHourChoosesTheState) {
    // Day runs from 7 through 18, so both sides of each change are checked.
    for (const auto& [hour, state] : {std::pair{6, "night"}, {7, "day"}, {18, "day"}, {19, "night"}}) {
        demo.vm().clock.hour = hour;
        tick();
        lighting->lightLevel(1, 1, 1);
        EXPECT_EQ(lighting->stateName(), state) << hour;
    }
}

TEST_F(Headless, PlacementsFollowTheLampFromItsSavedOne) {
    const Xform saved = lighting->lamps().at(demo::kLampId).savedPlacement;
    EXPECT_EQ(lighting->lampPlacement(demo::kLampId, 0), saved);

    Object& object = lamp();
    object.x -= 1;
    tick();
    lighting->update();
    const std::optional<Xform> moved = lighting->lampPlacement(demo::kLampId, 0);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->translation.x, saved.translation.x - 1, 1e-5f);
    EXPECT_NEAR(moved->translation.y, saved.translation.y, 1e-5f);
    EXPECT_EQ(moved->rotation, saved.rotation);

    // A facing step turns the saved placement by 45 degrees about the new anchor.
    object.data[data::Facing] = static_cast<int16_t>((object.data[data::Facing] + 1) % 8);
    // No tick this time: the placement shows the new facing although this tick has had its update.
    lighting->update();
    const std::optional<Xform> turned = lighting->lampPlacement(demo::kLampId, 0);
    ASSERT_TRUE(turned);
    // For a turn about z, the quaternion's z and w are the sine and cosine of half the angle, so
    // twice their arctangent is the angle itself.
    const float angle = 2 * std::atan2(turned->rotation.z, turned->rotation.w);
    EXPECT_NEAR(angle, -0.7853982f, 1e-5f);

    // In a container it sits where the container does (no slot bone: at its origin).
    object.data[data::Container] = demo::kFridgeId;
    object.data[data::ContainerSlot] = 0;
    lighting->update();
    const std::optional<Xform> held = lighting->lampPlacement(demo::kLampId, 0);
    const std::optional<Xform> fridge = lighting->lampPlacement(demo::kFridgeId, 0);
    ASSERT_TRUE(held && fridge);
    EXPECT_NEAR(held->translation.x, 2.5f, 1e-5f);
    EXPECT_NEAR(held->translation.y, 1.5f, 1e-5f);
    EXPECT_EQ(held->translation, fridge->translation);
    // A loop of containers is cut at the depth limit.
    demo.vm().objectById(demo::kFridgeId)->data[data::Container] = demo::kChairId;
    // Lamp in fridge, fridge in chair, chair in fridge: there is no outermost container to take a
    // position from, so the answer is empty.
    demo.vm().objectById(demo::kChairId)->data[data::Container] = demo::kFridgeId;
    lighting->update();
    EXPECT_FALSE(lighting->lampPlacement(demo::kLampId, 0));
}

TEST_F(Headless, LotEntriesAtTheOriginAreLampsOnlyInAContainer) {
    Lot lot = demo.asRead;
    for (LotObject& o : lot.objects)
        if (o.instance == static_cast<uint32_t>(demo::kLampId)) o.position = {0, 0, 0};
    make(lot);
    EXPECT_EQ(lighting->lamps().count(demo::kLampId), 0u);
    // Set before the rebuild, since the constructor decides which entries become lamps.
    lamp().data[data::Container] = demo::kFridgeId;
    make(lot);
    ASSERT_EQ(lighting->lamps().count(demo::kLampId), 1u);
    EXPECT_FALSE(lighting->lamps().at(demo::kLampId).hasSavedPlacement);

    // Of two entries of one id, the first with a saved placement.
    Lot twice = demo.asRead;
    LotObject entry;
    for (const LotObject& o : twice.objects)
        if (o.instance == static_cast<uint32_t>(demo::kLampId)) entry = o;
    LotObject origin = entry;
    origin.position = {0, 0, 0};
    entry.position = {7, 7, 0};
    // The entry at the origin stands first, so x = 7 shows that it was passed over for the one
    // with a real position.
    twice.objects = {origin, entry};
    make(twice);
    EXPECT_FLOAT_EQ(lighting->lamps().at(demo::kLampId).savedPlacement.translation.x, 7);
}

// The order of precedence, strongest first: the fade under the light's own name, the fade under
// the empty name, the forced level, then the attribute as 0 or 100. A forced level of -1 means
// none.
TEST_F(Headless, TheLampLevelRule) {
    ModelLight light;
    light.name = "bulb";
    const VM& vm = demo.vm();
    Object& window = *demo.vm().objectById(demo::kWindowId);
    EXPECT_EQ(lampLightLevel(vm, window, light, -1), 100) << "a window always";
    EXPECT_TRUE(isWindowOrDoorName(window));
    Object& object = lamp();
    EXPECT_EQ(lampLightLevel(vm, object, light, -1), 100) << "the attribute";
    EXPECT_EQ(lampLightLevel(vm, object, light, 30), 30) << "a forced level before it";
    object.attributes[2] = 0;
    EXPECT_EQ(lampLightLevel(vm, object, light, -1), 0);
    object.lights["bulb"] = LightFade{40, 40, 0, 0};
    object.lights[""] = LightFade{70, 70, 0, 0};
    EXPECT_EQ(lampLightLevel(vm, object, light, 30), 40) << "the light's own";
    light.name = "other";
    EXPECT_EQ(lampLightLevel(vm, object, light, 30), 70) << "all lights'";
}

TEST_F(Headless, TheQueryIsInstalledAndClearedWithItsOwner) {
    lighting->install();
    ASSERT_TRUE(demo.vm().services.lightQuery);
    EXPECT_TRUE(demo.vm().services.lightQuery(1, 6.5f, 8.5f));
    lighting.reset();
    EXPECT_FALSE(demo.vm().services.lightQuery) << "no query into freed memory";

    make(demo.asRead);
    lighting->install();
    // The destructor has to tell its own query from one set later; clearing whatever it finds
    // would cut off the new owner.
    demo.vm().services.lightQuery = [](int32_t, float, float) { return std::optional<float>(0.5f); };
    lighting.reset();
    ASSERT_TRUE(demo.vm().services.lightQuery) << "another owner's query stays";
}

TEST(HeadlessLighting, WithoutANightStateNightAnswersNothingAndABrokenLampHasNoLights) {
    // The edit runs before the index is built, so the new package is indexed and the lighting
    // reads the changed files.
    DemoLot demo([](const fs::path& data) {
        std::ofstream(data / "Lights" / "Lighting.txt") << "lightingstate day\n skylight (1 1 1) 1\nend\n";
        fs::remove(data / "Lights" / "LotLights.txt");
        // Three bytes are too few for a model resource, so loading it fails. The key has the
        // suffix _cres, which the later lookup by model name leaves out.
        test::writePackage(data / "Objects" / "Broken.package",
                           {{test::namedKey(type::CRES, "broken_lamp_cres"), {1, 2, 3}}});
    });
    HeadlessLotLighting lighting(*demo.index, demo.vm(), demo.asRead, demo.lotPath, demo.data);
    demo.vm().clock.hour = 23;
    // Empty because the hour has no state, unlike the 0 for a position off the lot.
    EXPECT_FALSE(lighting.lightLevel(1, 6.5f, 8.5f));
    demo.vm().clock.hour = 12;
    // The state is chosen once a tick, so noon would go unnoticed without this.
    ++demo.vm().clock.tickCount;
    EXPECT_TRUE(lighting.lightLevel(1, 6.5f, 8.5f));

    EXPECT_TRUE(lighting.modelLights("missing_model").empty());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(lighting.modelLights("broken_lamp").empty()) << "reported, not thrown";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("broken_lamp"), std::string::npos);
}

}  // namespace
}  // namespace qvt::vm
