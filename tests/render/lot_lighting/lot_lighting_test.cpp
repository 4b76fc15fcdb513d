/*
 * Drives the lot lighting over a small demo lot and checks what it leaves in an offscreen
 * renderer: light sets, light maps, the sky colour and the VM's light query. The fixture builds
 * the house, places the objects and hands them to the object view; a test then makes a lighting
 * from state text, changes the VM's clock or objects, calls update with a time and reads the
 * renderer back. Lightings of one test share the renderer's sets, so the last one updated decides
 * what is read. Light sets come in pairs, objects first and Tavis second, with the outdoor pair at
 * 0 and 1.
 */
#include "render/lot_lighting/lot_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <set>

#include "app/lot/object_placement.h"
#include "lot/house/build_catalog.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/view/tavi_actor.h"
#include "lot/view/vm_object_view.h"
#include "render/lightmap/lighting_states.h"
#include "render/renderer.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "tests/render/demo_lot.h"
#include "tests/render/lightmap/lightmap_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::DemoLot;

// The demo's lighting with the tuning and sun given.
LightingStates states(const std::string& tuning = "setf lightRangeCutoff 0.05\n",
                      const std::string& sun = "(0.5 -0.4 0.77)", float transition = 0) {
    // The tuning text goes in front of the states, so a caller's line needs its own newline. A
    // transition of 0 makes a change of state whole at once, which the tests that don't study
    // blending rely on.
    return parseLightingStates(tuning +
                               "lightingstate day\n"
                               "  skylight (0.55 0.6 0.7) 0.6\n"
                               "  light sun " + sun + " (1 0.95 0.85) 0.9\n"
                               "  light sky (0 0 1) (0.5 0.6 0.8) 0.3\n"
                               "  projectiveshadowstrength 0.6\n"
                               "  transitiontimes " + std::to_string(transition) + " 0\n"
                               "end\n"
                               "lightingstate night : day\n"
                               "  skylight (0.1 0.1 0.2) 0.4\n"
                               "  light sun (-0.3 0.2 0.9) (0.35 0.4 0.6) 0.3\n"
                               "end\n");
}

// Leaves w out, since a colour's fourth lane is no part of its strength.
float length(const simd_float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The order of the members matters: the view is built on the renderer and the demo, so it is
// declared after them and destroyed before them. A lighting is a local of its test and goes before
// all of these.
struct Lit : ::testing::Test {
    DemoLot demo;
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    // Filled by buildLotScene in SetUp and given to each lighting in make, so the light maps cover
    // the same rooms as the drawn house.
    LotLightMapLayout layout;
    std::unique_ptr<VmObjectView> view;
    LotObjectPlacement placement;
    int lampInstance = -1;

    // The house goes in first and fills the layout. The objects are then placed in the renderer
    // and the view adopts them, so that the VM's objects and the renderer's instances are tied
    // before a lighting asks for them.
    void SetUp() override {
        ObjectModel house;
        buildLotScene(house, demo.house, *demo.index, readBuildCatalog(*demo.index, demo.data), LotViewOptions{},
                      &layout, nullptr);
        renderer->addInstance(renderer->addModel(house, *demo.index, false), {});
        ObjdNameCache cache;
        placement = placeLotObjects(demo.asRead, *demo.index, *renderer, cache);
        view = std::make_unique<VmObjectView>(*renderer, *demo.index, *demo.simulation);
        adoptLotObjects(*view, placement);
        // at() throws when the lamp was not placed, which ends the test here and not later with a
        // wrong instance.
        lampInstance = placement.views.at(demo::kLampId).instance;
    }
    // Makes a lighting over the fixture's renderer, view and VM. Another index can stand in for
    // the demo's where a test brings its own package; that index is declared before the lighting
    // and so outlives it.
    std::unique_ptr<LotLighting> make(LightingStates s, LightAttributeOverrides overrides = {},
                                      ResourceIndex* index = nullptr) {
        auto lighting = makeLotLighting(*renderer, index ? *index : *demo.index, *demo.simulation, *view, std::move(s),
                                        std::move(overrides));
        // Set before the first update, which needs the rooms to pair them with sets.
        lighting->setLightMapLayout(layout);
        return lighting;
    }
    int setOf(int instance) const { return renderer->instance(instance)->lightSet; }
    // A reference to the VM's own object: what a test writes here is what the next update reads.
    vm::Object& lamp() { return *demo.vm().objectById(demo::kLampId); }
};

// Follows one lamp through all its outputs. The house has one room with objects, so there are four
// sets: 0 and 1 outdoors, 2 and 3 for the room.
TEST_F(Lit, TheRoomsLampLightsItsSetsAndItsMapAndTheVmAsksTheMap) {
    auto lighting = make(states());
    demo.vm().clock.hour = 8;
    lighting->update(0);
    EXPECT_EQ(lighting->currentState(), "day");
    ASSERT_EQ(lighting->lamps().size(), 1u);
    EXPECT_EQ(lighting->lamps()[0].objectId, demo::kLampId);
    EXPECT_NE(lighting->lamps()[0].room, 0) << "in the house's room";
    const std::vector<LightSet>& sets = renderer->lightSets();
    ASSERT_EQ(sets.size(), 4u) << "the outdoor pair and the room's pair";
    EXPECT_EQ(setOf(lampInstance), 2) << "the room's object set";
    ASSERT_EQ(sets[2].lampLights.size(), 1u);
    EXPECT_EQ(sets[3].lampLights.size(), 1u) << "the Tavis' set has the lamp too";
    EXPECT_TRUE(sets[0].lampLights.empty());
    // One lamp standing in two sets, 2 and 3, agrees with a count of 2.
    EXPECT_EQ(lighting->pointLights(), 2u);
    ASSERT_TRUE(lighting->currentMap());
    // Nothing came before the first state, so both ends of the blend are the same map.
    EXPECT_EQ(lighting->currentMap(), lighting->previousMap());

    EXPECT_FALSE(demo.vm().services.lightQuery);
    lighting->installLightQuery();
    // The first point is the middle of the lamp's tile (6, 8), the second about 3 tiles away (2.1
    // along each axis), so the map must give the first more light.
    const std::optional<float> near = demo.vm().services.lightQuery(1, 6.5f, 8.5f);
    const std::optional<float> far = demo.vm().services.lightQuery(1, 8.6f, 6.4f);
    ASSERT_TRUE(near && far);
    EXPECT_GT(*near, *far);
    // The query reaches into the lighting, so it must go with it; left in the VM, it would call a
    // destroyed object.
    lighting.reset();
    EXPECT_FALSE(demo.vm().services.lightQuery) << "cleared with its lighting";
}

// A lamp's range is worked out from its strength, its falloff and the cutoff. With colour (1, 0,
// 0), intensity 1 and falloff 1, the strength of 1 is down to 0.5 at distance 1, hence the first
// case's range of 1.
TEST_F(Lit, ALampsRangeIsWhereItsLightFallsToTheCutoff) {
    LightAttributeOverrides red;
    red["lamp_demo_bulb"] = {{"color", {1, 0, 0}}, {"intensity", {1}}, {"falloffrate", {1}}};
    // Each variant copies the red lamp and changes one attribute. At intensity 0.5 the lamp is no
    // brighter than the cutoff even at its own place, so it is dropped; with falloff 0 it never
    // dims and gets the fixed range 10000.
    LightAttributeOverrides dim = red;
    dim["lamp_demo_bulb"]["intensity"] = {0.5f};
    LightAttributeOverrides steady = red;
    steady["lamp_demo_bulb"]["falloffrate"] = {0};
    const struct {
        const char* name;
        std::string cutoff;
        LightAttributeOverrides overrides;
        float range;  // 0: no lamp light
    } cases[] = {
        {"length 1, falloff 1", "0.5", red, 1.0f},
        {"no falloff", "0.5", steady, 10000.0f},
        {"too dim", "0.5", dim, 0},
        {"no cutoff", "0", red, 0},
        {"a cutoff below 0", "-1", red, 0},
    };
    for (const auto& c : cases) {
        auto lighting = make(states("setf lightRangeCutoff " + c.cutoff + "\n"), c.overrides);
        lighting->update(0);
        // Set 2 is the room's object set; the y of a lamp's parameters is its range.
        const std::vector<LampLight>& lamps = renderer->lightSets().at(2).lampLights;
        if (c.range == 0) {
            EXPECT_TRUE(lamps.empty()) << c.name;
        } else {
            ASSERT_EQ(lamps.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ(lamps[0].parameters.y, c.range) << c.name;
        }
    }
}

// A light map is kept for each combination of lamp levels, four at a time. The test fills the
// store past that and tells maps apart by their pointers.
TEST_F(Lit, LevelsDimLampsAndEachKeyKeepsItsMapUntilAFifthEvictsIt) {
    auto lighting = make(states());
    lighting->update(0);
    const float full = length(renderer->lightSets().at(2).lampLights.at(0).color);
    // Switches the object itself off. The override of 50 below still lights the lamp at half its
    // strength, so the override wins over the object's own level.
    lamp().attributes[2] = 0;
    lighting->lampLevelOverride = 50;
    lighting->update(0);
    EXPECT_NEAR(length(renderer->lightSets().at(2).lampLights.at(0).color), full / 2, 1e-5f);

    lighting->lampLevelOverride = 0;
    lighting->update(0);
    // Holding the first map also keeps its memory in use after the eviction, so a rebuilt map
    // cannot land at the same address and pass for it.
    const std::shared_ptr<const LotLightMap> off = lighting->currentMap();
    EXPECT_EQ(lighting->lamps().at(0).level, 0);
    // A lamp at level 0 stays in the list of lamps but goes into no set.
    for (const LightSet& set : renderer->lightSets()) EXPECT_TRUE(set.lampLights.empty());
    // Four new keys after the key 0: the last of them pushes 0 out, so asking for 0 again has to
    // build another map.
    for (const int level : {10, 20, 30, 40}) {
        lighting->lampLevelOverride = level;
        lighting->update(0);
    }
    lighting->lampLevelOverride = 0;
    lighting->update(0);
    EXPECT_NE(lighting->currentMap(), off) << "the fifth key evicted the first";
    const std::shared_ptr<const LotLightMap> again = lighting->currentMap();
    // Going to 40 and back touches only keys still kept, so 0 must return the very map it gave
    // before.
    lighting->lampLevelOverride = 40;
    lighting->update(0);
    lighting->lampLevelOverride = 0;
    lighting->update(0);
    EXPECT_EQ(lighting->currentMap(), again) << "a cached key's map";
}

// The lighting keeps what it resolved of a still object: whatever changes the lamp, the
// next update lights as a new lighting over the same view does, and the light follows.
TEST_F(Lit, TheLampsLightFollowsEveryChangeOfItsObject) {
    auto lighting = make(states());
    demo.vm().clock.hour = 8;
    vm::Object& o = lamp();
    // What a frame shows of the lamp: its resolved place, room, floor and level, the set its
    // instance uses and the number of lamps in each set. Compared exactly, since equal input must
    // give equal floats.
    struct Lighting {
        std::vector<std::tuple<float, float, float, uint16_t, int32_t, int32_t>> lamps;
        int set = 0;
        std::vector<size_t> setLamps;
        bool operator==(const Lighting&) const = default;
    };
    // The view is updated first because it carries the object's changes on; the lighting then
    // reads both. The sets are read straight after, before another lighting can write them.
    const auto lit = [&](LotLighting& l) {
        view->update();
        l.update(0);
        Lighting out;
        for (const LotLamp& lamp : l.lamps())
            out.lamps.emplace_back(lamp.position.x, lamp.position.y, lamp.position.z, lamp.room, lamp.floor, lamp.level);
        out.set = setOf(lampInstance);
        for (const LightSet& set : renderer->lightSets()) out.setLamps.push_back(set.lampLights.size());
        return out;
    };
    // Gives the lighting something to remember before the first change; with nothing remembered, a
    // stale value could not show.
    lit(*lighting);
    // The lamp's bulb stands on its axis: turned, it lights as before.
    const struct {
        const char* change;
        std::function<void()> apply;
        // False where the snapshot need not change.
        bool shows = true;
    } changes[] = {
        {"moved in its room", [&] { o.x -= 1; }},
        {"turned", [&] { o.data[vm::data::Facing] = 2; }, false},
        {"moved outdoors", [&] { o.y = 2.5f; }},
        {"back in", [&] { o.y = 8.5f; }},
        {"a level up", [&] { o.level = 2; }},
        {"back down", [&] { o.level = 1; }},
        {"into the chair", [&] { o.data[vm::data::Container] = demo::kChairId; }},
        {"out of it", [&] { o.data[vm::data::Container] = 0; }},
        {"switched off", [&] { o.attributes[2] = 0; }},
    };
    // The changes add up: each starts from the object as the one before left it, so "back in" only
    // means something after "moved outdoors". Their order must stay.
    for (const auto& [change, apply, shows] : changes) {
        const Lighting before = lit(*lighting);
        apply();
        const Lighting after = lit(*lighting);
        EXPECT_TRUE(!shows || !(after == before)) << change << ": the light did not follow";
        // The new lighting has remembered nothing, so its result is the reference. It writes the
        // same renderer's sets, and the update in the next check makes the old lighting write them
        // again.
        EXPECT_TRUE(lit(*make(states())) == after) << change << ": a new lighting lights otherwise";
        EXPECT_TRUE(lit(*lighting) == after) << change << ": a still frame changed it";
    }
}

// A set takes at most twelve lamps of a room, the brightest first; the order among equals is that
// of the model.
TEST_F(Lit, ARoomKeepsItsTwelveBrightestLamps) {
    // A lamp of 13 lights: the first two alike, the last the dimmest.
    std::vector<test::LampLightSpec> specs;
    // Intensities run 2.0, 2.0, 1.9, 1.8 and so on down to 0.9 for the last. The x offset of 0.01
    // a light makes each one recognisable after sorting.
    for (int i = 0; i < 13; ++i) {
        const float intensity = i == 0 ? 2.0f : 2.0f - 0.1f * static_cast<float>(i - 1);
        specs.push_back({"l" + std::to_string(i), false, {intensity, 0, 1, 1, 1, 0.5f, 0},
                         {{}, {0.01f * static_cast<float>(i), 0, 1}}, -1});
    }
    test::writePackage(demo.dir.path() / "lamp13.package", test::lampModelResources("lamp13", {MeshData{}}, specs));
    // The new package lies over the demo's index, so "lamp13" is found and the demo's own
    // resources still are too.
    ResourceIndex layered(std::vector<fs::path>{demo.dir.path() / "lamp13.package"}, demo.index.get());
    const LotViewRecord& record = placement.views.at(demo::kLampId);
    // The object is dropped and adopted again under the new model name, with the same renderer
    // instance and place, so only its lights differ.
    view->forget(demo::kLampId);
    view->adoptLotObject(demo::kLampId, record.displayName, "lamp13", record.instance,
                         Xform{record.rotation.value_or(Quat{}), record.position.value_or(simd_float3{})}, {}, {});
    auto lighting = make(states(), {}, &layered);
    lighting->update(0);
    // The limit holds for the set, not for the list of lamps, which keeps all thirteen.
    EXPECT_EQ(lighting->lamps().size(), 13u);
    const std::vector<LampLight>& lamps = renderer->lightSets().at(2).lampLights;
    ASSERT_EQ(lamps.size(), 12u);
    for (size_t i = 1; i < lamps.size(); ++i) EXPECT_GE(length(lamps[i - 1].color), length(lamps[i].color));
    EXPECT_NEAR(lamps[0].position.x - lamps[1].position.x, -0.01f, 1e-4f) << "of two alike, the earlier first";
    // The last two kept have intensities 1.1 and 1.0. With colour (1, 1, 1) their lengths differ
    // by 0.1 × √3, which shows that the light of 0.9 was the one left out.
    EXPECT_NEAR(length(lamps[11].color), length(renderer->lightSets().at(2).lampLights[10].color) - 0.1f * std::sqrt(3.0f),
                1e-3f);
}

// Each room with an object takes two sets after the outdoor two. 127 rooms fill 256 sets; the six
// demo objects and 130 chairs ask for 136.
TEST_F(Lit, RoomsGetSetsWhileFewerThan255AreThere) {
    // Every tile a room of its own, an object in each of 130 of them.
    LotLightMapLayout rooms = test::flatLayout(16, 16);
    // Room numbers run from 1 to 256, leaving 0 for outdoors.
    for (uint32_t x = 0; x < 16; ++x)
        for (uint32_t y = 0; y < 16; ++y) test::setRooms(rooms, 0, x, y, x + 1, y + 1, static_cast<uint16_t>(y * 16 + x + 1));
    const int model = renderer->instanceModel(lampInstance);
    // Clear of the fridge's, the chair's, the door's, the window's, the lamp's and the TV's tiles.
    const std::set<std::pair<int, int>> taken = {{2, 1}, {4, 3}, {7, 6}, {9, 7}, {6, 8}, {0, 6}};
    std::vector<std::pair<int, int>> tiles;
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; ++x)
            if (taken.count({x, y}) == 0) tiles.emplace_back(x, y);
    const std::optional<vm::ObjdRef> chair = demo.vm().library.findObjdByGuid(demo::kChairGuid);
    ASSERT_TRUE(chair);
    std::vector<int> instances;
    for (int i = 0; i < 130; ++i) {
        const int16_t id = static_cast<int16_t>(100 + i);
        vm::Object& object = demo.vm().createObject(chair->group, chair->instance, id);
        object.level = 1;
        object.x = static_cast<float>(tiles[static_cast<size_t>(i)].first) + 0.5f;
        object.y = static_cast<float>(tiles[static_cast<size_t>(i)].second) + 0.5f;
        // Borrows the lamp's model: only the light set of the instance is looked at, not its
        // shape.
        const int instance = renderer->addInstance(model, {});
        instances.push_back(instance);
        ASSERT_TRUE(view->adoptLotObject(id, "Chair - Demo", demo::kChairModel, instance,
                                         Xform{{}, {object.x, object.y, 0}}, {}, {}));
    }
    auto lighting = make(states());
    // Replaces the demo's layout given in make; it has to come before the first update.
    lighting->setLightMapLayout(rooms);
    lighting->update(0);
    ASSERT_EQ(renderer->lightSets().size(), 256u);
    // The fridge, the chair, the door, the window, the lamp and the TV took the first six
    // rooms' pairs (2 to 13).
    EXPECT_EQ(setOf(instances[0]), 14);
    // Chair i gets set 14 + 2i, so chair 120 gets 254 and 255, the last pair. Chair 121 finds none
    // left and uses the outdoor object set.
    EXPECT_EQ(setOf(instances[120]), 254) << "at 254 sets a room still gets its two";
    EXPECT_EQ(setOf(instances[121]), 0) << "at 256 the outdoor set";
}

// The first switch gives a Tavi in the house's shadow a set with a dimmer sun, the second adds the
// Tavi's own shadow.
TEST_F(Lit, TheShadowsOptionSwitchesShadedSetsAndTaviShadows) {
    // A low sun from +x: the house's shadow covers the ground west of it.
    vm::Object& taviObject = *demo.vm().objectById(demo::kTaviId);
    // The VM's object and the actor's body and instance are all put at the same point, so it does
    // not matter which of them the lighting reads the place from.
    taviObject.x = 4.5f;
    taviObject.y = 7.5f;
    const ObjectModel box = loadObjectModel(*demo.index, demo::kChairModel);
    TaviActor actor;
    actor.rendererModel = renderer->addModel(box, *demo.index, false);
    actor.rendererInstance = renderer->addInstance(actor.rendererModel, placementMatrix({}, {4.5f, 7.5f, 0}));
    actor.body.x = 4.5f;
    actor.body.y = 7.5f;
    const struct {
        LotLightingSwitches switches;
        bool shaded;
        int shadows;
    } cases[] = {{{false, false}, false, 0}, {{true, false}, true, 0}, {{true, true}, true, 1}};
    for (const auto& c : cases) {
        auto lighting = make(states("setf lightRangeCutoff 0.05\n", "(1 0 0.25)"));
        lighting->switches = c.switches;
        lighting->setActor(demo::kTaviId, &actor);
        lighting->update(0);
        const int set = setOf(actor.rendererInstance);
        if (c.shaded) {
            // Sets 0 to 3 are the outdoor and room pairs, so a shaded copy can only come after
            // them.
            EXPECT_GE(set, 4) << "a shaded copy of the Tavis' outdoor set";
            const LightSet& shaded = renderer->lightSets().at(static_cast<size_t>(set));
            const LightSet& sunny = renderer->lightSets().at(1);
            ASSERT_EQ(shaded.directionalLights.size(), sunny.directionalLights.size());
            // The sums run over all directional lights, so the test need not know which of them is
            // the sun.
            float shadedSum = 0, sunnySum = 0;
            for (size_t i = 0; i < sunny.directionalLights.size(); ++i) {
                shadedSum += length(shaded.directionalLights[i].color);
                sunnySum += length(sunny.directionalLights[i].color);
            }
            EXPECT_LT(shadedSum, sunnySum) << "its sun dimmed";
        } else {
            EXPECT_EQ(set, 1);
        }
        // Shadows are counted for a drawn frame, so the draw has to come before the count.
        ASSERT_TRUE(renderer->drawLotFrame(simd_float4x4{}));
        EXPECT_EQ(renderer->shadowCount(), c.shadows);
    }
}

// With a transition of 10, a blend runs from the update that first sees the new state: changed at
// 100, it is 0 at 100, 0.5 at 105 and 1 at 110.
TEST_F(Lit, StatesFollowTheClockBlendingAndAForcedStateHoldsAtOnce) {
    auto lighting = make(states("", "(0.5 -0.4 0.77)", 10));
    // 18 is still day and 19 is night, so these two hours stand on either side of the change.
    demo.vm().clock.hour = 18;
    lighting->update(0);
    EXPECT_EQ(lighting->currentMap(), lighting->previousMap()) << "the first state is whole at once";
    const simd_float4 day = renderer->lightSets().at(0).ambient;
    demo.vm().clock.hour = 19;
    lighting->update(100);
    EXPECT_EQ(lighting->currentState(), "night");
    EXPECT_FLOAT_EQ(lighting->mapBlend(), 0);
    lighting->update(105);
    EXPECT_FLOAT_EQ(lighting->mapBlend(), 0.5f);
    const simd_float4 half = renderer->lightSets().at(0).ambient;
    // Ambient is colour × intensity, and the two states are mixed evenly: 0.5 × 0.33 + 0.5 × 0.04
    // = 0.185 in red.
    EXPECT_NEAR(half.x, 0.5f * 0.55f * 0.6f + 0.5f * 0.1f * 0.4f, 1e-5f);
    EXPECT_LT(half.x, day.x);
    EXPECT_NE(lighting->currentMap(), lighting->previousMap());
    lighting->update(110);
    EXPECT_FLOAT_EQ(lighting->mapBlend(), 1);

    auto forced = make(states("", "(0.5 -0.4 0.77)", 10));
    // Forced before the first update, at an hour that is day by the clock. The forced state wins
    // and has no blend to go through.
    forced->setForcedState("night");
    demo.vm().clock.hour = 12;
    forced->update(3);
    EXPECT_EQ(forced->currentState(), "night");
    EXPECT_FLOAT_EQ(forced->mapBlend(), 1);
    // The text defines no "dusk". The name is still reported as current, but the sets have no
    // directional light.
    forced->setForcedState("dusk");
    forced->update(4);
    EXPECT_EQ(forced->currentState(), "dusk");
    EXPECT_TRUE(renderer->lightSets().at(0).directionalLights.empty()) << "an unknown state is the default one";
}

// The sky, the frame's clear colour, darkens with the state's sky light against the day's,
// through the transition, and comes back with the day.
TEST_F(Lit, TheSkyFollowsTheStateThroughItsTransition) {
    auto lighting = make(states("", "(0.5 -0.4 0.77)", 10));
    demo.vm().clock.hour = 9;
    lighting->update(0);
    EXPECT_EQ(renderer->clearColor(), kDaySkyColour);
    demo.vm().clock.hour = 22;
    lighting->update(100);
    EXPECT_EQ(renderer->clearColor(), kDaySkyColour) << "the transition starts at the day";
    lighting->update(105);
    // Taken halfway through, to be compared with the mean of day and night below.
    const simd_float4 dusk = renderer->clearColor();
    lighting->update(110);
    const simd_float4 night = renderer->clearColor();
    // The night's sky light (0.04, 0.04, 0.08) over the day's (0.33, 0.36, 0.42).
    EXPECT_NEAR(night.x, kDaySkyColour.x * 0.04f / 0.33f, 1e-4f);
    EXPECT_NEAR(night.y, kDaySkyColour.y * 0.04f / 0.36f, 1e-4f);
    EXPECT_NEAR(night.z, kDaySkyColour.z * 0.08f / 0.42f, 1e-4f);
    // Only the colour is scaled; the alpha of the clear colour stays 1.
    EXPECT_FLOAT_EQ(night.w, 1);
    EXPECT_NEAR(dusk.z, (kDaySkyColour.z + night.z) / 2, 1e-4f);
    demo.vm().clock.hour = 7;
    // The first update sees the day and starts the blend, the second ends it 10 later; one call
    // alone would still show the night.
    lighting->update(200);
    lighting->update(210);
    EXPECT_EQ(renderer->clearColor(), kDaySkyColour);

    // Without a day state, or with a sky brighter than the day's, the day sky.
    const LightingStates dark = parseLightingStates("lightingstate night\n  skylight (0.1 0.1 0.2) 0.4\nend\n");
    EXPECT_EQ(lotSkyColour(dark.states.at(0), nullptr), kDaySkyColour);
    const LightingStates bright = parseLightingStates("lightingstate day\n  skylight (0.5 0.5 0.5) 1\nend\n"
                                                      "lightingstate noon\n  skylight (1 1 1) 1\nend\n");
    // The noon sky is twice the day's, and the ratio is held to 1.
    EXPECT_EQ(lotSkyColour(bright.states.at(1), &bright.states.at(0)), kDaySkyColour);
}

TEST_F(Lit, TuningValuesThatAreNoNumberAreReportedAndTakeTheirDefault) {
    // Each report is made once per process, so reports made by earlier tests would otherwise be
    // missing here.
    resetReportOnceForTesting();
    auto lighting = make(states("set tavi:roomSpecular abc\nset roomSpecular 0.3\nset big 1e99\nset odd nan\n"));
    testing::internal::CaptureStderr();
    // The value under "tavi:" is no number, so the plain roomSpecular of 0.3 is taken before the
    // default of 0.8.
    EXPECT_FLOAT_EQ(lighting->lookupNumber("tavi", "roomSpecular", 0.8f), 0.3f);
    EXPECT_FLOAT_EQ(lighting->lookupNumber("", "big", 2), 2);
    // "nan" can be read as a float but is no usable value, so it takes the default as well.
    EXPECT_FLOAT_EQ(lighting->lookupNumber("", "odd", 3), 3);
    EXPECT_FLOAT_EQ(lighting->lookupNumber("", "missing", 4), 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("tavi:roomspecular"), std::string::npos) << errors;
    EXPECT_NE(errors.find("invalid stof argument"), std::string::npos) << errors;
    EXPECT_NE(errors.find("stof argument out of range"), std::string::npos) << errors;
}

}  // namespace
}  // namespace qvt
