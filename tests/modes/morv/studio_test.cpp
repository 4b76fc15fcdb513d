// The character-creation studio: its reading (podium, marks, cameras, lamps and their
// definitions, models shared by name and properties, the light map) without a renderer,
// its failures, and the light sets it gives the renderer for the Tavis shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "lot/view/lot_camera.h"
#include "modes/morv/morv_mode.h"
#include "modes/morv/studio.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/lighting_scripts.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/morv_studio_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct StudioGame {
    test::TempDir dir{"qvt-morv-studio"};
    fs::path data = dir.path();
    std::unique_ptr<ResourceIndex> index;

    // The models and light files of the fixtures, and a lot of those blocks.
    explicit StudioGame(const std::vector<test::PackageResource>& lot = test::morvStudioLotResources(), bool morvState = true) {
        resetReportOnceForTesting();
        test::writePackage(data / "Objects" / "MorvStudio.package", test::morvStudioModelResources());
        test::writePackage(data / "GlobalLots" / "MORV!.package", lot);
        fs::create_directories(data / "Lights");
        std::ofstream(data / "Lights" / "Lighting.txt") << test::kDemoLighting << (morvState ? test::kMorvLightingState : "");
        std::ofstream(data / "Lights" / "LotLights.txt")
            << "lightattriboverride morvpodiumarea_key diffusionsourcefalloff 0.5\n"
               "lightattriboverride morvpodiumarea_key falloffrate 0.2\n";
        std::ofstream(data / "Lights" / "MORV_lights.txt") << test::kMorvStudioLights;
        index = std::make_unique<ResourceIndex>(
            std::vector<fs::path>{data / "Objects" / "MorvStudio.package", data / "GlobalLots" / "MORV!.package"}, nullptr);
    }
};

const morv::StudioLamp* lampNamed(const morv::Studio& studio, const std::string& name) {
    for (const morv::StudioLamp& lamp : studio.lamps())
        if (lamp.name == name) return &lamp;
    return nullptr;
}

TEST(MorvStudio, ReadsThePodiumMarksCamerasAndLampsWithoutARenderer) {
    StudioGame game;
    morv::Studio studio(nullptr, game.index.get(), game.data);
    ASSERT_TRUE(studio.build(0, -1));
    EXPECT_TRUE(studio.loaded());
    ASSERT_TRUE(studio.hasPodium());
    EXPECT_NEAR(studio.podiumPosition().x, test::kMorvPodium.x, 1e-5);
    EXPECT_NEAR(studio.podiumPosition().y, test::kMorvPodium.y, 1e-5);
    EXPECT_NEAR(studio.podiumPosition().z, test::kMorvPodium.z, 1e-5);
    EXPECT_NEAR(studio.podiumFacing().x, 0, 1e-5);
    EXPECT_NEAR(studio.podiumFacing().y, -1, 1e-5);  // towards the cameras
    // Listed 3, 1, 2, 4 in the model: kept by number, from -x to +x; the backdrop, read
    // later and without marks, leaves them in place.
    ASSERT_EQ(studio.familyMarks().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(studio.familyMarks()[i].position.x, 4.8f + 0.8f * static_cast<float>(i), 1e-4) << i;
        EXPECT_NEAR(studio.familyMarks()[i].position.y, test::kMorvFamilyRowY, 1e-4) << i;
        EXPECT_NEAR(studio.familyMarks()[i].facing.y, -1, 1e-5) << i;
    }
    ASSERT_EQ(studio.babyMarks().size(), 2u);
    EXPECT_LT(studio.babyMarks()[0].position.x, studio.babyMarks()[1].position.x);
    // The cameras by their lower-cased bone names, placed by the backdrop.
    EXPECT_EQ(studio.cameras().size(), 9u);
    ASSERT_TRUE(studio.cameras().contains("camera_family_0"));
    ASSERT_TRUE(studio.cameras().contains("camera_face_adult"));
    EXPECT_NEAR(studio.cameras().at("camera_clothes_adult").position.y, 0.4f, 1e-4);

    // Lamps: the later light file's key wins, a key no file gives keeps the light's own.
    EXPECT_EQ(studio.lamps().size(), 6u);
    const morv::StudioLamp* key = lampNamed(studio, "morvpodiumarea_key");
    ASSERT_NE(key, nullptr);
    EXPECT_NEAR(key->position.x, 4.0f, 1e-4);
    EXPECT_NEAR(key->position.y, 3.0f, 1e-4);
    EXPECT_NEAR(key->colour.x, 1.0f, 1e-5);
    EXPECT_NEAR(key->colour.y, 0.95f, 1e-5);
    EXPECT_EQ(key->colour.w, 0);
    EXPECT_NEAR(key->falloff, 0.2f, 1e-5);
    EXPECT_NEAR(key->diffusionFalloff, 0.15f, 1e-5);
    EXPECT_NEAR(key->diffusionColour.x, 0.8f, 1e-5);
    EXPECT_NEAR(key->floorIntensityScale, 0.9f, 1e-5);
    EXPECT_EQ(key->level, 0);
    // Without a definition: the diffusion is the light's own, the floors take 0.65 of it.
    const morv::StudioLamp* fill = lampNamed(studio, "morvpodiumarea_fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->diffusionColour.x, 0.45f * 0.8f, 1e-5);
    EXPECT_NEAR(fill->floorIntensityScale, 0.65f, 1e-5);
    EXPECT_NEAR(fill->diffusionFalloff, 1.0f, 1e-5);
    EXPECT_NEAR(lampNamed(studio, "morvfamilyarea_key")->colour.x, 1.1f, 1e-5);

    // Four objects of four models, and the light map of the "MORV" state.
    EXPECT_EQ(studio.objectInstances(), 4u);
    EXPECT_EQ(studio.objectModels(), 4u);
    ASSERT_NE(studio.lightMap(), nullptr);
    EXPECT_GT(studio.lightMap()->width, 0u);
}

TEST(MorvStudio, ObjectsShareAModelOnlyWithEqualPropertiesAndOnesAtTheOriginAreSkipped) {
    std::vector<test::PackageResource> lot = test::morvStudioHouseResources();
    lot.push_back(test::morvStudioObject(0x100, "morv_rig_family", "MORV - Lights - A", {2, 2, 0}));
    lot.push_back(test::morvStudioObject(0x101, "morv_rig_family", "MORV - Lights - B", {4, 2, 3.5f}));
    lot.push_back(test::morvStudioObject(0x102, "morv_rig_family", "MORV - Lights - C", {6, 2, 0}, {{"rig", "morv_podium"}}));
    lot.push_back(test::morvStudioObject(0x103, "morv_rig_podium", "MORV - Lights - D", {0, 0, 1}));
    lot.push_back(test::morvStudioObject(0x104, "noModel", "MORV - Nothing", {3, 3, 0}));
    // A stored height out of any level's range: its lamps take the last level.
    lot.push_back(test::morvStudioObject(0x105, "morv_rig_family", "MORV - Lights - E", {8, 2, 7.5e22f}));
    StudioGame game(lot);
    morv::Studio studio(nullptr, game.index.get(), game.data);
    ASSERT_TRUE(studio.build(0, -1));
    EXPECT_EQ(studio.objectInstances(), 4u);
    EXPECT_EQ(studio.objectModels(), 2u);
    // Two lamps an object; none of the one at the origin; the raised one a level up.
    ASSERT_EQ(studio.lamps().size(), 8u);
    for (const morv::StudioLamp& lamp : studio.lamps()) EXPECT_TRUE(lamp.name.starts_with("morvfamilyarea")) << lamp.name;
    EXPECT_EQ(studio.lamps()[2].level, 1);
    EXPECT_EQ(studio.lamps()[6].level, INT32_MAX);
    // No podium: at the origin facing +y, the marks empty.
    EXPECT_FALSE(studio.hasPodium());
    EXPECT_EQ(studio.podiumPosition().x, 0);
    EXPECT_EQ(studio.podiumFacing().y, 1);
    EXPECT_TRUE(studio.familyMarks().empty());
}

TEST(MorvStudio, WithoutAMorvStateNoLightMapIsMade) {
    StudioGame game(test::morvStudioLotResources(), false);
    morv::Studio studio(nullptr, game.index.get(), game.data);
    ASSERT_TRUE(studio.build(0, -1));
    EXPECT_EQ(studio.lightMap(), nullptr);
    EXPECT_EQ(studio.lamps().size(), 6u);
}

TEST(MorvStudio, AMissingPackageFailsQuietlyABrokenOneWithItsReason) {
    StudioGame game;
    fs::remove(game.data / "GlobalLots" / "MORV!.package");
    morv::Studio missing(nullptr, game.index.get(), game.data);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.build(0, -1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::ofstream(game.data / "GlobalLots" / "MORV!.package") << "not a package";
    morv::Studio broken(nullptr, game.index.get(), game.data);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken.build(0, -1));
    EXPECT_FALSE(broken.loaded());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("quolvet: morv studio: ", 0), 0u);
}

// The Tavis' light set takes the podium's lamps while a member is edited and the family's
// in the family view, strongest first, never an "objectsonly" one; the objects' set takes
// every lit lamp as a point light.
TEST(MorvStudio, LightingTakesThePodiumsOrTheFamilysLamps) {
    StudioGame game;
    const std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    morv::Studio studio(renderer.get(), game.index.get(), game.data);
    ASSERT_TRUE(studio.build(0, -1));
    studio.applyLighting(studio.podiumPosition(), false);
    ASSERT_EQ(renderer->lightSets().size(), 2u);
    const std::vector<DirectionalLight>& podium = renderer->lightSets()[1].directionalLights;
    ASSERT_EQ(podium.size(), 3u);
    for (size_t i = 1; i < podium.size(); ++i)
        EXPECT_GE(std::max({podium[i - 1].color.x, podium[i - 1].color.y, podium[i - 1].color.z}),
                  std::max({podium[i].color.x, podium[i].color.y, podium[i].color.z}));
    // The key light, from the front left and above.
    EXPECT_LT(podium[0].direction.x, 0);
    EXPECT_LT(podium[0].direction.y, 0);
    EXPECT_GT(podium[0].direction.z, 0);
    EXPECT_EQ(renderer->lightSets()[0].lampLights.size(), 6u);

    studio.applyLighting({6, test::kMorvFamilyRowY, 0}, true);
    EXPECT_EQ(renderer->lightSets()[1].directionalLights.size(), 2u);
}

// The mode over a game with the studio: the edited Tavi stands on the podium and the
// camera at the backdrop's marks; the family view stands each member at its mark, lit by
// the family's lamps.
TEST(MorvStudioMode, TavisStandOnThePodiumAndTheMarks) {
    resetReportOnceForTesting();
    test::TempDir dir{"qvt-morv-studio-mode"};
    const fs::path data = test::writeMorvGame(dir.path());
    test::writeMorvStepParts(data);
    test::writeMorvStudio(data);
    ResourceIndex index(std::vector<fs::path>{data / "Skins" / "MorvParts.package", data / "Skins" / "MorvStepParts.package",
                                              data / "Objects" / "MorvStudio.package", data / "GlobalLots" / "MORV!.package"},
                        nullptr);
    const std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    MorvMode mode(*renderer, index, dir.path(), {"quolvet", "--morv", "--morv-out", (dir.path() / "out").string()});
    const std::unique_ptr<LotCamera> camera = mode.makeCamera();
    mode.resize(1280, 720);
    ASSERT_NE(mode.studio(), nullptr);

    std::vector<std::pair<simd_float3, float>> shown = mode.previewPlacements();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].first.x, test::kMorvPodium.x, 1e-4);
    EXPECT_NEAR(shown[0].first.y, test::kMorvPodium.y, 1e-4);
    EXPECT_NEAR(shown[0].first.z, test::kMorvPodium.z, 1e-4);
    EXPECT_NEAR(std::abs(shown[0].second), std::numbers::pi_v<float>, 1e-5);  // a half turn, to the cameras
    EXPECT_EQ(renderer->lightSets().at(1).directionalLights.size(), 3u);
    // The clothes camera of an adult, then the face camera for the face steps.
    ASSERT_TRUE(camera->hasFixedView());
    EXPECT_NEAR(camera->fixedView().eye.y, mode.studio()->cameras().at("camera_clothes_adult").position.y, 1e-3);
    mode.setStep(2);
    for (int k = 1; k <= 100; ++k) mode.update(0.25 * k);  // the eased flight lands
    EXPECT_NEAR(camera->fixedView().eye.y, mode.studio()->cameras().at("camera_face_adult").position.y, 1e-3);

    // A family of one: at mark 3 of 4 (the order starts at the third), side offset 0.
    mode.applyScriptSwitches({"q", "--morv-name", "Ana,Lima", "--morv-aspiration", "1"});
    mode.commitMember();
    ASSERT_EQ(mode.editedIndex(), -1);
    shown = mode.previewPlacements();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].first.x, mode.studio()->familyMarks()[2].position.x, 1e-4);
    EXPECT_NEAR(shown[0].first.y, test::kMorvFamilyRowY, 1e-4);
    EXPECT_NEAR(mode.modelPosition().x, shown[0].first.x, 1e-4);
    EXPECT_EQ(renderer->lightSets().at(1).directionalLights.size(), 2u);
}

}  // namespace
}  // namespace qvt
