// End to end on the demo's N001 lot 1 as the lot scene holds it: the simulation, the object
// view and an offscreen renderer, the house drawn by the scene's LotLevels, whose
// lotToolChanged is build mode's lotChanged. Scripted steps build, undo and redo with their
// prices; pointer rays from the camera draw a wall and a Ctrl room drag takes its sides
// away; leaving restores the pause word and deletes the undone door; and a wall dragged
// along the fence and past it shows red bars on the fence, green ones beyond and the corner
// marker in a picture; a roof goes on the ground's room and each refusal of the lot says
// why.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <regex>

#include "app/lot/lot_levels.h"
#include "lot/house/build_catalog.h"
#include "lot/meshes/lot_scene_build.h"
#include "modes/rules/placement_rules.h"
#include "render/lightmap/light_map_layout.h"
#include "render/renderer.h"
#include "tests/modes/build/build_mode_fixture.h"
#include "tests/render/probe_support.h"
#include "tests/support/image_compare.h"

namespace qvt {
namespace {

constexpr simd_float3 kEye{0.5f, -1.5f, 5.0f};
constexpr simd_float3 kTarget{3.5f, 5.0f, 0};

class BuildModeDemo : public test::BuildModeFixture {
protected:
    // The picture shows the house and the marks, not the objects' boxes.
    BuildModeDemo() {
        rendererWidth_ = 320;
        rendererHeight_ = 240;
        drawObjects_ = false;
    }
    void SetUp() override {
        BuildModeFixture::SetUp();
        houseCatalog_ = readBuildCatalog(*index_, demo::dataFolder(dir_.path()));
        ObjectModel house;
        LotSceneModels models;
        LotSceneCache cache;
        buildLotScene(house, simulation_->lot(), *index_, houseCatalog_, LotViewOptions{}, &models, &cache);
        testing::internal::CaptureStderr();
        const int houseModel = renderer_->addModel(house, *index_, false);
        testing::internal::GetCapturedStderr();
        renderer_->addInstance(houseModel, {});
        levels_.emplace(simulation_->lot(), *index_, houseCatalog_, *renderer_, houseModel, cache, models);
        build_->lotChanged = [this] {
            ++lotChanges_;
            testing::internal::CaptureStderr();
            levels_->lotToolChanged();
            levels_->placeFences(INT_MAX);
            testing::internal::GetCapturedStderr();
        };
    }
    void TearDown() override {
        levels_.reset();
        BuildModeFixture::TearDown();
    }
    // The ray from the camera through a lot point on the ground.
    static simd_float3 toward(float x, float y) {
        const simd_float3 d{x - kEye.x, y - kEye.y, -kEye.z};
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return {d.x / n, d.y / n, d.z / n};
    }
    bool dragFromCamera(simd_float2 from, simd_float2 to, bool ctrl) {
        if (!build_->pointerDown(kEye, toward(from.x, from.y), ctrl, false)) return false;
        build_->pointerDrag(kEye, toward(to.x, to.y));
        return build_->applyTool(kEye, toward(to.x, to.y));
    }
    // The funds each build line of the output printed, in order.
    static std::vector<int> fundsOfLines(const std::string& out) {
        std::vector<int> funds;
        const std::regex line("quolvet: build: [^\n]*\\(funds \xC2\xA7(-?[0-9]+)\\)\n");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
            funds.push_back(std::stoi((*it)[1]));
        return funds;
    }
    bool walkWall(int x, int y, int dx, int dy) const {
        return placement::wallOnEdge(*simulation_->vm().walkMap, {x, y, 1}, dx, dy);
    }
    bool hasRecord(int16_t id) const {
        return std::any_of(lot_.objects.begin(), lot_.objects.end(),
                           [&](const LotObject& o) { return o.instance == static_cast<uint32_t>(id); });
    }
    RgbaImage picture() {
        LightSet set;
        set.ambient = {0.45f, 0.45f, 0.5f, 0};
        DirectionalLight sun;
        sun.direction = {0.4f, -0.5f, 0.77f, 0};
        sun.color = {0.6f, 0.6f, 0.55f, 0};
        set.directionalLights = {sun};
        renderer_->setLightSets({set});
        renderer_->setCameraPosition({kEye.x, kEye.y, kEye.z, 1});
        const RenderCamera camera = test::lookAtCamera(kEye, kTarget, 320.0f / 240.0f, 0.8f, 60);
        renderer_->setViewMatrix(camera.view);
        renderer_->setLotBottom(simulation_->lot().bottomElevation());
        return renderer_->renderToImage(320, 240, camera, {0.55f, 0.7f, 0.9f, 1});
    }

    BuildCatalog houseCatalog_;
    std::optional<LotLevels> levels_;
};

TEST_F(BuildModeDemo, StepsAndPointerRaysBuildUndoAndRedoWithTheirPrices) {
    vm::VM& v = vm();
    v.globals[vm::global::Paused] = 0;
    testing::internal::CaptureStdout();
    build_->enter();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("quolvet: build mode: entered (", 0), 0u);
    EXPECT_EQ(v.globals[vm::global::Paused], 1);
    const int32_t start = v.householdFunds();

    std::string out = steps({"--wall", "1,2,5,2", "--build-undo", "-", "--build-redo", "-", "--floor",
                             "1,3,3,4,ladrilho demo", "--door", "Door - Demo@2,2,2", "--room", "1,3,4,4", "-"});
    for (const char* expected : {"quolvet: build: --wall 1,2,5,2: ", "quolvet: build mode: undone; funds ",
                                 "quolvet: build mode: redone; funds ", "quolvet: build: --floor 1,3,3,4,ladrilho demo: ",
                                 "quolvet: build mode: bought Porta Demo as object ", "quolvet: build: --room 1,3,4,4: "})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    const std::vector<int> funds = fundsOfLines(out);
    ASSERT_EQ(funds.size(), 3u) << out;
    const int wallCost = start - funds[0];
    EXPECT_GT(wallCost, 0);
    const int floorCost = funds[0] - funds[1];
    EXPECT_GT(floorCost, 0);
    const int roomCost = funds[1] - demo::kDoorPrice - funds[2];
    EXPECT_GT(roomCost, 0);
    EXPECT_TRUE(walkWall(2, 2, 0, -1)) << "the walk map has the wall";
    EXPECT_TRUE(walkWall(2, 3, 0, -1)) << "and the room's";
    EXPECT_NE(lot_.tileQuarters(0, 1, 3)[0], 0);
    const BuildUndoEntry* bought = nullptr;
    for (const BuildUndoEntry& e : build_->undoList)
        if (e.kind == BuildUndoEntry::PlacedObject) bought = &e;
    ASSERT_NE(bought, nullptr);
    const auto door = static_cast<int16_t>(bought->objectId);
    EXPECT_TRUE(hasRecord(door));

    out = steps({"--build-undo", "-", "--build-undo", "-"});
    EXPECT_EQ(v.householdFunds(), start - wallCost - floorCost) << out;
    EXPECT_FALSE(walkWall(2, 3, 0, -1));
    EXPECT_TRUE(walkWall(2, 2, 0, -1));
    EXPECT_FALSE(hasRecord(door));
    EXPECT_LT(v.objectById(door)->x, 0);
    EXPECT_TRUE(hasWall(1, 2, 2, 2));
    EXPECT_FALSE(hasWall(1, 3, 2, 3));

    // From the camera: a wall, then a Ctrl room drag over it and the first wall.
    build_->selectWallTool(false);
    ASSERT_TRUE(dragFromCamera({1.1f, 0.9f}, {3.8f, 1.2f}, false));
    EXPECT_TRUE(hasWall(1, 1, 2, 1) && hasWall(3, 1, 4, 1)) << build_->statusMessage;
    build_->selectWallTool(true);
    ASSERT_TRUE(dragFromCamera({1.1f, 0.9f}, {3.9f, 2.1f}, true));
    EXPECT_FALSE(hasWall(1, 1, 2, 1) || hasWall(3, 1, 4, 1) || hasWall(1, 2, 2, 2) || hasWall(3, 2, 4, 2));
    EXPECT_TRUE(hasWall(4, 2, 5, 2)) << "past the room's side";
    EXPECT_FALSE(walkWall(2, 2, 0, -1));

    build_->leave();
    EXPECT_EQ(v.globals[vm::global::Paused], 0);
    EXPECT_EQ(v.objectById(door), nullptr) << "the undone door is gone with the history";
}

// The demo's lot has the storey its roof stands on, so a roof over the ground is built;
// and what the demo's lot refuses says what stands in the way, in the game's words.
TEST_F(BuildModeDemo, ARoofGoesOnTheGroundAndEachRefusalTellsItsReason) {
    build_->enter();
    EXPECT_NE(steps({"--roof", "1,1,4,3"}).find("--roof 1,1,4,3: a roof of type 5 over (1,1)-(4,3)"), std::string::npos);
    const struct {
        const char* what;
        std::string step, value, reason;
    } rows[] = {
        {"stairs from the ground", "--stairs", std::to_string(demo::kStairSetId) + ",3,2,1,4",
         "[0x6C \"A escada desce de um piso de um andar de cima: suba um andar e arraste a partir do piso.\"]"},
        {"a pool beside the pool", "--pool", "6,1,6,1", "[0x86 \"A piscina precisa ser um ret\xC3\xA2ngulo no terreno.\"]"},
        {"a pool past the lot's edge", "--pool", "8,4,10,4",
         "[0x02 \"Fica fora da \xC3\xA1rea do lote onde se pode construir.\"]"},
        {"the ground under the house", "--terrain", "raise,7.5,7.5",
         "[0x8B \"S\xC3\xB3 o terreno descoberto pode ser editado.\"]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string out = steps({row.step, row.value});
        EXPECT_NE(out.find(row.step + " " + row.value + ": FAILED: "), std::string::npos) << out;
        EXPECT_NE(out.find(row.reason), std::string::npos) << out;
    }
}

TEST_F(BuildModeDemo, AWallDragAlongTheFenceIsRedThereAndGreenBeyond) {
    build_->enter();
    build_->selectWallTool(false);
    ASSERT_TRUE(build_->pointerDown(kEye, toward(1.05f, 4.95f), false, false));
    build_->pointerDrag(kEye, toward(5.1f, 5.05f));
    build_->updatePreview();
    ASSERT_EQ(build_->previewUsed, 5u) << "four bars and the corner marker";
    EXPECT_NEAR(build_->dragStart.x, 1.05f, 1e-3);
    EXPECT_NEAR(build_->dragStart.y, 4.95f, 1e-3);
    EXPECT_NEAR(build_->cursorPoint.x, 5.1f, 1e-3);
    const auto model = [&](size_t i) { return renderer_->instance(build_->previewInstances[i])->model; };
    EXPECT_EQ(model(0), build_->noQuadModel);
    EXPECT_EQ(model(1), build_->noQuadModel);
    EXPECT_EQ(model(2), build_->okQuadModel);
    EXPECT_EQ(model(3), build_->okQuadModel);
    build_->lotChanged();  // the house and its fence as the scene shows them
    const RgbaImage image = picture();
    for (const std::string& fault : test::compareWithExpected(image, test::sourceFolder("tests/modes/build/expected"),
                                                              "drag_preview.png", "qvt-build-drag-preview"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
