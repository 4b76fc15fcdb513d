// The demo game: the same bytes on every run, and readable by the readers the lot run uses.
#include "tests/support/files.h"
#include "tools/demo/demo.h"
#include "tools/demo/media.h"
#include "tools/demo/destination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "app/cursors.h"
#include "app/lot/object_placement.h"
#include "app/lot/ui_script_image.h"
#include "media/cursor.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "files/neighborhood_loader.h"
#include "lot/house/build_catalog.h"
#include "lot/effects/effect_system.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "lot/sim/lot_simulation.h"
#include "res/camera_config.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/interaction_table.h"
#include "res/resource_index.h"
#include "scene/animation.h"
#include "scene/censor_boxes.h"
#include "scene/object_model.h"
#include "scene/appearance.h"
#include "scene/tavi_body.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/body_fixtures.h"
#include "scene/character.h"
#include "scene/tavi_actor.h"
#include "vm/interaction/interaction_menu.h"
#include "vm/state/saved_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::filesUnder;

TEST(Demo, EveryRunWritesTheSameBytes) {
    test::TempDir a, b;
    demo::writeDemoGame(a.path());
    demo::writeDemoGame(b.path());
    const auto first = filesUnder(a.path());
    // With the UI's font folder (the face and its styles), the cursors, the lighting scripts,
    // the catalog's thumbnails, the build text and the tools' proxies, the destination's and
    // the fences' packages and the second Tavi's character; the neighborhood world's two Sys
    // texts, its decorations, its three lot templates and lot 2's package; the front end's:
    // the neighborhoods' pictures, N002 with its lot, the Tutorial neighborhood with its lot and two
    // characters, the episodes, their texts, the pie-menu scene and its rig; the
    // neighborhood's catalog package; character creation's Tavi bin and thumbnails; the
    // neighborhood camera's margins and the two neighborhoods' family pictures; the two
    // intro movies, the TV's four and its Broadcast.ini, the loading screens' two text
    // packages; the fireplaces' and the modular stairs' catalog scripts; build mode's roofs
    // script and its package of a wall covering and brush masks; character creation's
    // studio lot, its models, lamps and cameras, its step and age parts; the neighborhood
    // bins': the Lots & Houses bin's stored house, the smallest empty lots' two templates
    // and the Family Bin's Caio.
    EXPECT_EQ(first.size(), 74u + kCursorCount);
    EXPECT_EQ(first, filesUnder(b.path()));
}

TEST(Demo, TheGameReadsBack) {
    test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const fs::path data = demo::dataFolder(dir.path());

    const auto cameras = loadCameraConfig(data / "UserData/Cameras/cameras.txt");
    EXPECT_NE(findCameraPreset(cameras, "Live"), nullptr);

    const hood::Neighborhood hood = hood::loadNeighborhoodPackage(demo::neighborhoodFolder(dir.path()), true);
    EXPECT_TRUE(hood.notes.empty()) << testing::PrintToString(hood.notes);
    const hood::Lot* lot = hood.lot(demo::kLotId);
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->packagePath, demo::lotPackage(dir.path()));
    EXPECT_EQ(lot->familyIds, (std::vector<uint32_t>{demo::kFamilyId}));
    const hood::Family* family = hood.family(demo::kFamilyId);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->memberIds, (std::vector<int16_t>{demo::kTaviNeighborId, demo::kTaviNeighborId + 1}));
    const hood::TaviDescription* tavi = hood.taviDescription(demo::kTaviNeighborId);
    ASSERT_NE(tavi, nullptr);
    ASSERT_GE(tavi->characterIndex, 0);
    EXPECT_EQ(hood.characters[static_cast<size_t>(tavi->characterIndex)].packagePath,
              demo::characterPackage(dir.path()));

    DbpfPackage package(demo::lotPackage(dir.path()));
    const Lot house = readLot(package);
    EXPECT_EQ(house.width, 10u);
    EXPECT_EQ(house.height, 10u);
    EXPECT_TRUE(house.warnings.empty()) << testing::PrintToString(house.warnings);
    ASSERT_EQ(house.objects.size(), 8u);
    EXPECT_EQ(house.objects[0].name, "Fridge - Demo_objt");
    EXPECT_TRUE(house.objects[2].isPerson);
    EXPECT_TRUE(house.objects[6].isPerson);  // Bia
    EXPECT_EQ(house.objects[3].headerText, "door_demo");
    EXPECT_EQ(house.objects[4].headerText, "window_demo");
    EXPECT_EQ(house.objects[5].headerText, demo::kLampModel) << "the lamp's block names its model";
    EXPECT_EQ(house.objects[7].headerText, demo::kTvModel);
    EXPECT_EQ(house.firstLevel, -1) << "a basement under the pool";
    EXPECT_EQ(house.walls.size(), 12u + 3u) << "the room's walls and the fence";
    EXPECT_EQ(house.roofs.size(), 1u);
    EXPECT_EQ(house.pools.size(), 1u);
    EXPECT_EQ(house.fencePosts.size(), 4u);

    const LotObjects state = readLotObjectStates(package);
    EXPECT_TRUE(state.warnings.empty()) << testing::PrintToString(state.warnings);
    ASSERT_EQ(state.objects.size(), 8u);
    EXPECT_EQ(state.saveTypeOf(demo::kFridgeId), demo::kFridgeGuid);
    EXPECT_EQ(state.saveTypeOf(demo::kTvId), demo::kTvGuid);
    EXPECT_EQ(state.saveTypeOf(demo::kTaviId), demo::kTaviGuid);
    EXPECT_EQ(state.globals[0], 8);
    EXPECT_EQ(state.tickCount, 0u);
    EXPECT_TRUE(state.objects[2].isPerson);
    EXPECT_EQ(state.objects[2].readError, "");

    const ResourceIndex index(data, "Brazilian Portuguese");
    const auto ttab = index.load({type::TTAB, 0x7F0DE001, 0x80, 0});
    ASSERT_TRUE(ttab);
    EXPECT_EQ(parseTtab(*ttab).entries.size(), 2u);  // Comer, and Examinar for the player
    EXPECT_EQ(findAnimation(index, "a2o-fridge-eat")->length, 1500.0f);
    EXPECT_EQ(findAnimation(index, "a2o-fridge-inspect")->length, 2500.0f);

    // The destination a floor click makes: its one interaction, and the head marker.
    const auto destination = index.load({type::TTAs, demo::kDestinationGroup, 0x80, 0});
    ASSERT_TRUE(destination);
    EXPECT_EQ(parseStringTable(*destination).get(0, 1), demo::kGoHere);
    const ObjectModel marker = loadObjectModel(index, demo::kMarkerModel);
    EXPECT_TRUE(marker.warnings.empty()) << testing::PrintToString(marker.warnings);
    float low = 1e9f, high = -1e9f;
    for (const simd_float3& p : marker.parts.at(0).mesh.positions) low = std::min(low, p.z), high = std::max(high, p.z);
    EXPECT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, demo::kMarkerHeight);

    // The house draws without a warning: the catalog knows its patterns, fence and roof, and
    // the index holds its materials, wall masks and textures.
    const BuildCatalog catalog = readBuildCatalog(index, data);
    EXPECT_EQ(catalog.wallMaterial("wall_demo"), "demo_wall");
    ObjectModel scene;
    LotSceneCache sceneCache;
    buildLotScene(scene, house, index, catalog, LotViewOptions{}, nullptr, &sceneCache);
    EXPECT_TRUE(scene.warnings.empty()) << testing::PrintToString(scene.warnings);
    EXPECT_GE(scene.parts.size(), 5u);
    EXPECT_EQ(sceneCache.wallMaskItems.size(), 2u);
    std::vector<std::string> fenceWarnings;
    const std::vector<PlacedModel> fence = placeFenceModels(house, catalog, &fenceWarnings);
    EXPECT_GT(fence.size(), 0u);
    EXPECT_TRUE(fenceWarnings.empty());
    for (const PlacedModel& piece : fence) EXPECT_NO_THROW(loadObjectModel(index, piece.modelName)) << piece.modelName;

    const UiResources ui(index, data, "Brazilian Portuguese");
    const auto script = ui.script(kUiScriptGroup, demo::kUiScriptInstance);
    ASSERT_TRUE(script);
    int32_t x = 0, y = 0, w = 0, h = 0;
    const RgbaImage* image = findUiScriptImage(ui, index, x, y, w, h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, ui.image(type::IMG, kUiImageGroup, demo::kUiImageInstance));
    EXPECT_EQ((std::array<int32_t, 6>{image->width, image->height, x, y, w, h}),
              (std::array<int32_t, 6>{128, 128, 16, 16, 128, 128}));

    for (int number = 0; number < static_cast<int>(kCursorCount); ++number) {
        const fs::path file = findCursorFile(data / "UI" / "Cursors", cursorStem(number));
        ASSERT_FALSE(file.empty()) << cursorStem(number);
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::optional<CursorImage> cursor = decodeCursor(bytes);
        ASSERT_TRUE(cursor) << file;
        EXPECT_EQ(cursor->image.width, 32);
        EXPECT_EQ(cursor->image.pixels[3], 255) << "the arrow's tip, its hot spot, is drawn";
    }
}

// The lot scene's way from each placed object to its model: each is a box standing on the
// floor, loaded without a warning; the TV's stand, set and screen.
// Every text field of the demo's UI writes in a colour that stands out from the fill it
// lies on (its own, else the nearest window's below it): typed text is legible.
TEST(Demo, EveryTextFieldsTextStandsOutFromItsFill) {
    test::TempDir dir;
    demo::writeDemoGame(dir.path());
    DbpfPackage package(demo::dataFolder(dir.path()) / "UI" / "ui.package");
    const auto lightness = [](const std::array<uint8_t, 4>& c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; };
    int fields = 0;
    std::function<void(const UiScriptElement&, std::optional<std::array<uint8_t, 4>>, uint32_t)> walk =
        [&](const UiScriptElement& e, std::optional<std::array<uint8_t, 4>> under, uint32_t script) {
            if (const std::string* fill = e.attribute("fillcolor"))
                if (const auto colour = parseUiColour(*fill)) under = colour;
            if (e.attributeOr("clsid", "") == "VXWinTextEdit" && under) {
                const std::string* fore = e.attribute("forecolor");
                const std::array<uint8_t, 4> text = fore ? parseUiColour(*fore).value_or(std::array<uint8_t, 4>{0, 0, 0, 255})
                                                         : std::array<uint8_t, 4>{0, 0, 0, 255};
                EXPECT_GT(std::abs(lightness(text) - lightness(*under)), 100)
                    << std::hex << "script " << script << " window " << e.attributeOr("id", "?");
                ++fields;
            }
            for (const UiScriptElement& child : e.children) walk(child, under, script);
        };
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != type::UI) continue;
        const std::vector<uint8_t> bytes = package.read(entry);
        UiScriptTree tree;
        try {
            tree = parseUiScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const std::exception&) {
            continue;  // not a script: the type holds the UI's other resources too
        }
        for (const UiScriptElement& root : tree.elements) walk(root, std::nullopt, entry.instance);
    }
    EXPECT_GE(fields, 3);
}

TEST(Demo, EveryObjectLoadsItsModel) {
    const test::TempDir dir;
    demo::writeDemoGame(dir.path(), {1, 2, 10});
    const ResourceIndex index(demo::dataFolder(dir.path()), "English");
    DbpfPackage package(demo::lotPackage(dir.path()));
    const Lot house = readLot(package);
    const std::map<std::string, std::pair<std::string, float>> expected = {
        {"Fridge - Demo_objt", {demo::kFridgeModel, 1.8f}},
        {"Chair - Demo_objt", {demo::kChairModel, 0.9f}},
        {"Lamp - Demo_objt", {demo::kLampModel, 1.6f}},
    };
    ObjdNameCache cache;
    int objects = 0;
    for (const LotObject& object : house.objects) {
        // The house's door and window cut holes; as saved objects they draw nothing yet.
        if (object.isPerson || object.instance == demo::kDoorId || object.instance == demo::kWindowId) continue;
        ++objects;
        if (object.instance == demo::kTvId) {
            const ObjectModel tv = loadObjectModel(index, lotObjectModelName(index, object, cache));
            EXPECT_TRUE(tv.warnings.empty()) << testing::PrintToString(tv.warnings);
            ASSERT_EQ(tv.parts.size(), 3u);
            EXPECT_EQ(tv.parts[2].subsetName, demo::kTvScreenMesh);
            EXPECT_EQ(tv.parts[2].materialName, "tv_demo_screen");
            continue;
        }
        SCOPED_TRACE(object.name);
        const auto want = expected.find(object.name);
        ASSERT_NE(want, expected.end());
        const std::string name = lotObjectModelName(index, object, cache);
        EXPECT_EQ(name, want->second.first);
        const ObjectModel model = loadObjectModel(index, name);
        EXPECT_TRUE(model.warnings.empty()) << testing::PrintToString(model.warnings);
        ASSERT_EQ(model.parts.size(), 1u);
        const MeshData& mesh = model.parts[0].mesh;
        EXPECT_EQ(mesh.positions.size(), 24u);
        EXPECT_EQ(mesh.normals.size(), 24u);
        EXPECT_EQ(mesh.indices.size(), 36u);
        float low = 1e9f, high = -1e9f;
        for (const simd_float3& p : mesh.positions) low = std::min(low, p.z), high = std::max(high, p.z);
        EXPECT_EQ(low, 0.0f);
        EXPECT_EQ(high, want->second.second);
    }
    EXPECT_EQ(objects, 5);
}

// A larger demo, as the benchmarks play: every Tavi in the family with its character
// package, every object saved and placed on the wider lot.
TEST(Demo, ALargerGameKeepsEveryObjectOnItsLot) {
    const test::TempDir dir;
    demo::writeDemoGame(dir.path(), {3, 40, 12});
    const hood::Neighborhood hood = hood::loadNeighborhoodPackage(demo::neighborhoodFolder(dir.path()), true);
    ASSERT_EQ(hood.families.size(), 2u);  // with the Family Bin's Souza
    EXPECT_EQ(hood.families[0].memberIds.size(), 3u);
    EXPECT_EQ(hood.characters.size(), 4u);

    DbpfPackage package(demo::lotPackage(dir.path()));
    const Lot house = readLot(package);
    EXPECT_EQ(house.width, 12u);
    ASSERT_EQ(house.objects.size(), 3u + 39u + 2u + 2u + 1u + 1u);
    for (const LotObject& object : house.objects) {
        EXPECT_TRUE(object.position.x > 0 && object.position.x < 12 && object.position.y > 0 && object.position.y < 12)
            << object.name;
    }
    EXPECT_EQ(readLotObjectStates(package).objects.size(), house.objects.size());

    EXPECT_THROW(demo::writeDemoGame(dir.path(), {0, 1, 10}), std::invalid_argument);
    EXPECT_THROW(demo::writeDemoGame(dir.path(), {1, 1, 9}), std::invalid_argument);
}

// The demo game written and its lot simulated as the lot scene loads it (what the VM
// prints while loading kept off the test's output).
struct DemoLot {
    const test::TempDir dir;
    ResourceIndex index{written(dir.path()), "English"};
    const fs::path lotPath = demo::lotPackage(dir.path());
    DbpfPackage package{lotPath};
    std::unique_ptr<LotSimulation> simulation;

    DemoLot() {
        Lot house = readLot(package);
        house.reconcileObjects(lotPath, &index);
        testing::internal::CaptureStderr();
        simulation = std::make_unique<LotSimulation>(index, house, package, lotPath, false);
        testing::internal::GetCapturedStderr();
    }
    static fs::path written(const fs::path& root) {
        demo::writeDemoGame(root);
        return demo::dataFolder(root);
    }
};

// A body on a fixture skeleton bound to the demo Tavi: its idle, then each animation the VM
// gives it, drawn where its person stands, frame after frame for 600 frames.
TEST(Demo, ABoundBodyPlaysTheVmsAnimationsWithItsPerson) {
    DemoLot lot;
    LotSimulation& simulation = *lot.simulation;
    ResourceIndex& index = lot.index;
    const vm::Object* tavi = simulation.vm().objectById(demo::kTaviId);
    ASSERT_NE(tavi, nullptr);

    Skeleton skeleton;
    for (const test::BoneSpec& bone : test::taviBones()) skeleton.bones.push_back({bone.name, bone.parent, bone.rest});
    TaviActor actor{TaviBody(skeleton)};
    actor.body.x = tavi->x;
    actor.body.y = tavi->y;
    TrackRequest looping;
    looping.loop = true;
    actor.body.queueTimedEvent(0, actor.body.animation(index, test::kAdultIdle), looping);
    Character character;
    simulation.attach(actor, demo::kTaviId, character, test::kAdultIdle);

    std::vector<std::string> played;  // each change of what the body shows on top
    for (int frame = 0; frame <= 600; ++frame) {
        if (frame > 0) simulation.advance(frame / 30.0);
        actor.update(simulation.simTime);
        const Animation* top = actor.body.animator.playing(1);
        if (!top) top = actor.body.animator.playing(-1);
        const std::string name = top ? top->name : "";
        if (played.empty() || played.back() != name) played.push_back(name);
        ASSERT_NEAR(actor.body.x, tavi->x, 1e-4f) << frame;
        ASSERT_NEAR(actor.body.y, tavi->y, 1e-4f) << frame;
    }
    ASSERT_GE(played.size(), 4u) << testing::PrintToString(played);
    EXPECT_EQ(played[0], test::kAdultIdle);
    EXPECT_EQ(played[1], "a2o-fridge-eat");
    EXPECT_EQ(played[2], test::kAdultIdle) << "back to the idle after the meal";
    EXPECT_EQ(std::count(played.begin(), played.end(), "a2o-fridge-eat"),
              std::count(played.begin(), played.end(), test::kAdultIdle) - (played.back() == test::kAdultIdle ? 1 : 0));
}

// Played as the run command plays it: the hungry Tavi goes to the fridge at once and eats
// again and again, each meal playing the eating animation and starting the eating sound.
TEST(Demo, TheTaviEatsSoonAndAgain) {
    DemoLot lot;
    LotSimulation& simulation = *lot.simulation;
    vm::VM& machine = simulation.vm();
    const vm::Object* tavi = machine.objectById(demo::kTaviId);
    ASSERT_NE(tavi, nullptr);

    int meals = 0, lastStart = 0, sounds = 0;
    uint64_t firstMeal = 0;
    const vm::Object* fridge = machine.objectById(demo::kFridgeId);
    ASSERT_NE(fridge, nullptr);
    for (int tick = 0; tick < 600; ++tick) {
        machine.tick();
        if (meals > 0) {
            // The first meal started the steam on the fridge, and nothing stops it.
            ASSERT_EQ(fridge->effects.size(), 1u);
            EXPECT_EQ(fridge->effects[0].name, demo::kFridgeEffect);
            EXPECT_EQ(fridge->effects[0].slotKind, 0);
            EXPECT_EQ(fridge->effects[0].warm, 0);
        }
        for (const vm::SoundEvent& event : machine.soundEvents) {
            EXPECT_EQ(event.kind, vm::SoundEvent::Play);
            EXPECT_EQ(event.name, demo::kEatSound);
            EXPECT_FALSE(event.looped);
            if (event.objectId == demo::kTaviId) ++sounds;  // Bia eats too, in turn
        }
        machine.soundEvents.clear();
        if (tavi->animation.main.name == "a2o-fridge-eat" && tavi->animation.startCount != lastStart) {
            lastStart = tavi->animation.startCount;
            ++meals;
            if (firstMeal == 0) firstMeal = machine.clock.tickCount;
        }
    }
    EXPECT_GT(firstMeal, 0u);
    EXPECT_LE(firstMeal, 20u);
    EXPECT_GE(meals, 2);
    EXPECT_EQ(sounds, meals);
    EXPECT_TRUE(machine.missingSoundCounts.empty());
}

// A floor click's destination: its "Ir até aqui", queued for Bia as the pie menu queues it,
// walks her onto the destination, which then goes.
TEST(Demo, GoHereWalksTheTaviOntoTheDestination) {
    DemoLot lot;
    LotSimulation& simulation = *lot.simulation;
    vm::VM& machine = simulation.vm();
    int16_t bia = 0;
    for (const auto& [id, object] : machine.objects)
        if (object->isPerson() && object->name().ends_with("Bia")) bia = id;
    ASSERT_NE(bia, 0);

    const int16_t destination = machine.createObjectAt(bia, 3.5f, 2.5f, 1);
    ASSERT_NE(destination, 0);
    EXPECT_EQ(machine.objectById(destination)->guid(), demo::kDestinationGuid);
    const std::vector<vm::InteractionName> menu = machine.menuInteractions(bia, destination, {35, 0, 100});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, demo::kGoHere);
    std::optional<vm::InteractionEntry> goHere = machine.describeMenuInteraction(menu[0]);
    ASSERT_TRUE(goHere);
    goHere->callerId = bia;
    machine.pushInteraction(bia, std::move(*goHere));
    machine.settleObject(destination);  // the pie menu lets go of it once queued


    const vm::Object* walker = machine.objectById(bia);
    bool arrived = false;
    for (int tick = 0; tick < 400 && !arrived; ++tick) {
        machine.tick();
        arrived = std::hypot(walker->x - 3.5f, walker->y - 2.5f) <= 0.5f;
    }
    EXPECT_TRUE(arrived) << walker->x << ", " << walker->y;
    for (int tick = 0; tick < 30; ++tick) machine.tick();
    EXPECT_EQ(machine.objectById(destination), nullptr);
}

// The effects package: the fridge's steam starts cold, as the VM starts it, and draws from
// its first frame on, white, rising from above the fridge and fading.
TEST(Demo, TheSteamRisesAboveTheFridge) {
    const test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "English");
    const std::vector<ResourceRef> found = index.entriesOfType(fx::kEffectsType);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].package->path().filename(), "effects.package");
    const fx::EffectLibrary library = fx::readEffects(index.readEntry(found[0]));
    EXPECT_EQ(library, demo::demoEffects());
    fx::EffectSystem system(library, 1);
    fx::EffectTransform fridge;
    fridge.position = {2.5f, 1.5f, 0};
    const fx::EffectId steam = system.start(demo::kFridgeEffect, fridge, false);
    float highest = 0;
    for (int frame = 0; frame < 90; ++frame) {
        system.update(1.0f / 30);
        ASSERT_TRUE(system.isRunning(steam)) << "frame " << frame;
        std::vector<fx::EffectDraw> draws;
        system.collectDraws(draws);
        ASSERT_FALSE(draws.empty()) << "frame " << frame;
        for (const fx::EffectDraw& d : draws) {
            EXPECT_GE(d.position[2], 1.9f);
            EXPECT_NEAR(d.position[0], 2.5f, 1);
            EXPECT_EQ(d.color, (fx::Float3{1, 1, 1}));
            EXPECT_STREQ(d.shape, "");
            highest = std::max(highest, d.position[2]);
        }
    }
    EXPECT_GT(highest, 2.3f);
}

// The demo Tavi's body: its skeleton, body, hair and face without a warning; posed by the
// adult idle and skinned, the copy moves, and one box censors it all.
TEST(Demo, TheTaviIsDressedPosedAndSkinned) {
    test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "");
    const std::vector<BodyPart> parts = loadBodyParts(index);
    // The demo's body, hair and face, and the skin sets of each Tavi's own faces (adult,
    // elder), in N001 (with the Family Bin's Caio) and in Tutorial; character creation's ten
    // hairs, two tops, a bottom and a formal body, and a child's and a toddler's body and hair.
    EXPECT_EQ(parts.size(), 31u);
    TaviBody body = TaviBody::build(index, parts, demo::characterPackage(dir.path()), 1);
    EXPECT_EQ(body.skeletonName, "auskel");
    EXPECT_TRUE(body.model.warnings.empty()) << testing::PrintToString(body.model.warnings);
    std::vector<std::string> names;
    for (const MeshPart& part : body.model.parts) names.push_back(part.partName);
    EXPECT_EQ(names, (std::vector<std::string>{"hair", "hairline", "face", "body"}));

    TrackRequest idle;
    idle.loop = true;
    body.queueTimedEvent(0, body.animation(index, "a-idle-neutral-armsSide-wtC-breatheLoop"), idle);
    ObjectModel copy = body.model;
    std::vector<std::vector<simd_float3>> frames;
    for (const double t : {0.0, 0.5, 1.0}) {
        body.update(t);
        skinBodyModel(body, body.modelBones(), copy);
        frames.push_back(copy.parts[3].mesh.positions);
    }
    EXPECT_EQ(frames[0], body.model.parts[3].mesh.positions);  // the idle starts at rest
    EXPECT_NE(frames[1], frames[0]);
    EXPECT_NE(frames[2], frames[1]);
    // The chest turns about z: its vertices keep their height and their distance from the axis.
    const simd_float3 a = body.model.parts[3].mesh.positions.back(), b = frames[2].back();
    EXPECT_FLOAT_EQ(a.z, b.z);
    EXPECT_NEAR(a.x * a.x + a.y * a.y, b.x * b.x + b.y * b.y, 1e-5);
    EXPECT_EQ(censorBoxes(body, copy, 0x80, true).size(), 1u);
}

// The demo Tavi's file as character creation would read it: the look it was exported with.
TEST(Demo, TheTaviReadsBackItsLookOutfitsNamesAndFace) {
    test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "");
    const morv::PartCatalog catalog = morv::loadPartCatalog(index);
    DbpfPackage package(demo::characterPackage(dir.path()));
    const Character tavi = morv::readCharacter(package, morv::kCharacterGroup, catalog, 1);
    EXPECT_EQ(tavi.age, 8u);
    EXPECT_EQ(tavi.gender, 1u);
    EXPECT_EQ(tavi.skinToneId, 1u);
    EXPECT_EQ(tavi.eyeColor, test::kDemoEyesFamily);
    EXPECT_EQ(tavi.skinOverlays, std::vector<std::string>{test::kDemoBrowsFamily});
    const Outfit everyday = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    EXPECT_EQ(tavi.outfits, (std::map<uint32_t, Outfit>{{1, everyday}, {1024, everyday}}));
    EXPECT_EQ(tavi.firstName, "Ana");
    EXPECT_EQ(tavi.familyName, "Lima");
    ASSERT_TRUE(tavi.face.faceStructure);
    EXPECT_EQ(tavi.face.faceStructure->keyOrder,
              (std::vector<uint32_t>{morv::faceKey(8, 1, false), morv::faceKey(8, 1, true), morv::faceKey(16, 1, false),
                                     morv::faceKey(16, 1, true)}));
}

}  // namespace
}  // namespace qvt
