#include "app/lot/lot_levels.h"

#include <gtest/gtest.h>

#include "lot/house/build_catalog.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/view/tavi_actor.h"
#include "render/renderer.h"
#include "res/warn_once.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"
#include "tests/vm/vm_fixture.h"

namespace qvt {
namespace {

TEST(SteppedViewLevel, ThePageKeysSteps) {
    // Level 2 stands so little above 1 that the view shows 1 as 2.
    const auto shown = [](int level) { return level == 1 ? 2 : level; };
    const struct {
        int level, step, expected;
    } cases[] = {
        {0, 1, 1}, {1, 1, 3}, {3, 1, 3},   // up past the split level, not past the top
        {5, 1, 5},                          // above the top already: stays
        {3, -1, 2}, {2, -1, 0}, {1, -1, 0},  // down past the levels shown as 2
        {0, -1, 0},                         // not below the lowest
        {-1, -1, -1},                       // nor below a level already under it
    };
    for (const auto& c : cases)
        EXPECT_EQ(steppedViewLevel(c.level, c.step, shown, 0, 3), c.expected) << c.level << " " << c.step;
}

MeshData pieceTriangle() {
    MeshData mesh;
    mesh.name = "piece";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.normals = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

constexpr uint32_t kFence = 0x700;

// A 6 by 6 lot of two levels: a fence along y = 1 on the ground (rails of a model the game
// has, posts of one it lacks), one rail upstairs, and a room on the ground's tiles 0..2 ×
// 0..2 walled round.
class Levels : public ::testing::Test {
protected:
    Lot lot = makeLot();
    test::MemoryIndex game{test::modelResources("rail70", {pieceTriangle()})};
    BuildCatalog catalog = [] {
        BuildCatalog c;
        c.fences[kFence] = {"rail70", "", "post70", false};
        return c;
    }();
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    LotViewOptions current;
    std::optional<LotLevels> levels;
    int lightingUpdates = 0;

    static Lot makeLot() {
        Lot lot = test::editLot(6, 6, 2);
        test::addWallBox(lot, 0, 0, 0, 3, 3);
        test::fillQuarters(lot, lot.rooms, 0, 0, 0, 3, 3, 1);
        EXPECT_TRUE(lot.addWall(0, 3, 4, 4, 4, kFence, 0).ok);
        EXPECT_TRUE(lot.addWall(0, 4, 4, 5, 4, kFence, 0).ok);
        EXPECT_TRUE(lot.addWall(1, 4, 5, 5, 5, kFence, 0).ok);
        lot.fencePosts = {{0, 3, 4, kFence}, {0, 4, 4, kFence}};
        return lot;
    }
    void SetUp() override {
        resetReportOnceForTesting();
        ObjectModel house;
        LotSceneModels models;
        LotSceneCache cache;
        buildLotScene(house, lot, *game.index, catalog, {}, &models, &cache);
        levels.emplace(lot, *game.index, catalog, *renderer, renderer->addModel(house, *game.index, false), cache, models);
        levels->viewOptions = [this] { return current; };
        levels->lightingModels = [this](const LotSceneModels&) { ++lightingUpdates; };
    }
    size_t drawnFences() const {
        size_t drawn = 0;
        for (int i = 0; i < renderer->instanceCount(); ++i)
            if (renderer->instance(i)->transform.columns[3].z > -100) ++drawn;
        return drawn;
    }
};

TEST_F(Levels, AFrameOfTheSameViewRebuildsNothing) {
    levels->refreshLotView();
    EXPECT_EQ(levels->rebuilds(), 1u);
    levels->refreshLotView();
    current.eyePosition = {9, 9, 9};  // the camera moved; the walls stand up
    current.hasEyePosition = true;
    levels->refreshLotView();
    EXPECT_EQ(levels->rebuilds(), 1u);
    EXPECT_EQ(levels->geometryVersion(), 1u);

    current.level = 0;
    levels->refreshLotView();
    EXPECT_EQ(levels->rebuilds(), 2u);
    current.wallMode = 2;
    levels->refreshLotView();
    EXPECT_EQ(levels->rebuilds(), 3u);
    EXPECT_EQ(lightingUpdates, 0);  // the room grid stayed

    // A mode changed the lot: everything again, the lighting's models and map too.
    int resets = 0, maps = 0;
    levels->resetViewState = [&] { ++resets; };
    levels->lightMap = [&](const LotSceneModels&) { ++maps; };
    levels->lotToolChanged();
    EXPECT_EQ(levels->rebuilds(), 4u);
    EXPECT_EQ(std::tuple(resets, maps, lightingUpdates), std::tuple(1, 1, 1));
    levels->refreshLotView();
    EXPECT_EQ(levels->rebuilds(), 4u);
}

TEST_F(Levels, TheFencesOfTheLevelsInViewAMissingModelReportedOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(levels->placeFences(INT_MAX), 3u);  // three rails; the posts have no model
    EXPECT_EQ(levels->placeFences(0), 2u);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("quolvet: fence post70: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(levels->fenceInstances(), 3u);  // reused, the one left over out of sight
    EXPECT_EQ(drawnFences(), 2u);
    EXPECT_EQ(levels->placeFences(1), 1u);
    EXPECT_EQ(levels->fenceInstances(), 3u);
    EXPECT_EQ(drawnFences(), 1u);
    // A low platform shows the ground with the level above it: the ground's fences too.
    EXPECT_EQ(levels->placeFences(1, 0), 3u);
    EXPECT_EQ(drawnFences(), 3u);
}

class LevelsWithVm : public Levels {
protected:
    test::LotVm vm = [] {
        test::BhavAssembler main("Main");
        main.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(1), test::Target::returnTrue(),
                        test::Target::returnTrue());
        test::TestLot lot = vm::testing::lotWithMain(main);
        lot.objd(test::kLotGroup, 0x81, test::ObjdBuilder().name("Window - Demo").wordCount(64).guid(0x81));
        return lot.open();
    }();
    vm::Object& person(int16_t id, float x, float y, int level) {
        vm::Object& p = vm.vm->createObject(test::kLotGroup, vm::testing::kObjectType, id);
        p.person = std::make_unique<vm::PersonRecord>();
        p.x = x;
        p.y = y;
        p.level = level;
        return p;
    }
};

TEST_F(LevelsWithVm, TavisOutsideTheLevelsInViewAreHiddenAndShownAgain) {
    std::map<int16_t, TaviActor> bodies;
    std::map<int16_t, const TaviActor*> actors;
    const auto add = [&](int16_t id, simd_float3 at) {
        TaviActor& actor = bodies[id];
        actor.body.x = at.x;
        actor.body.y = at.y;
        actor.body.z = at.z;
        actor.rendererInstance = renderer->addInstance(0, {});
        actors[id] = &actor;
    };
    person(3, 1.5f, 1.5f, 1);
    add(3, {1.5f, 1.5f, 0});
    person(4, 4.5f, 4.5f, 2);
    add(4, {4.5f, 4.5f, 3});
    vm::Object& held = person(5, -1, -1, 1);  // carried by Tavi 3
    held.data[vm::data::Container] = 3;
    add(5, {0, 0, -5});
    person(6, -1, -1, 1);  // on no tile, held by none
    add(6, {1, 1, 0});
    const auto holderOf = [](int16_t id) -> int16_t { return id == 5 ? 3 : 0; };

    current.level = 0;
    levels->hideTavisOutOfView(*vm.vm, actors, holderOf);
    EXPECT_EQ(levels->hidden(), (std::set<int16_t>{4, 6}));
    EXPECT_FLOAT_EQ(renderer->instance(bodies[4].rendererInstance)->transform.columns[3].z, -1000);
    current.level = INT_MAX;
    levels->hideTavisOutOfView(*vm.vm, actors, holderOf);
    EXPECT_EQ(levels->hidden(), (std::set<int16_t>{6}));
    EXPECT_FLOAT_EQ(renderer->instance(bodies[4].rendererInstance)->transform.columns[3].z, 3);
}

TEST_F(LevelsWithVm, TheCutawayAnchorFollowsTheSelectedTavisRoom) {
    vm::Object& tavi = person(3, 1.5f, 1.5f, 1);
    current.level = 0;
    current.eyePosition = {10, 10, 10};
    EXPECT_FALSE(levels->objectScreenAnchor(*vm.vm, 0, current, {}));  // never stood anywhere
    EXPECT_EQ(levels->objectScreenAnchor(*vm.vm, 3, current, {}), (simd_float3{1, 1, 0}));
    tavi.x = 2.5f;  // the same room: the anchor stays
    EXPECT_EQ(levels->objectScreenAnchor(*vm.vm, 3, current, {}), (simd_float3{1, 1, 0}));
    tavi.x = 4.5f;  // outside: every tile its own
    EXPECT_EQ(levels->objectScreenAnchor(*vm.vm, 3, current, {}), (simd_float3{4, 1, 0}));
    tavi.y = 3.5f;
    EXPECT_EQ(levels->objectScreenAnchor(*vm.vm, 3, current, {}), (simd_float3{4, 3, 0}));
    tavi.level = 2;  // upstairs, out of the level in view: the last anchor holds
    EXPECT_EQ(levels->objectScreenAnchor(*vm.vm, 3, current, {}), (simd_float3{4, 3, 0}));
}

TEST_F(LevelsWithVm, WhereAModeMayPutAnObject) {
    vm.vm->createObject(test::kLotGroup, vm::testing::kObjectType, 7);
    vm.vm->createObject(test::kLotGroup, 0x81, 8);
    current.level = 0;
    EXPECT_TRUE(levels->placeVmObjectAt(*vm.vm, 7, Xform{{}, {4.5f, 4.5f, 0}}));
    EXPECT_FALSE(levels->placeVmObjectAt(*vm.vm, 7, Xform{{}, {7.5f, 4.5f, 0}}));  // off the lot
    EXPECT_FALSE(levels->placeVmObjectAt(*vm.vm, 7, Xform{{}, {4.5f, 4.5f, 3}}));  // above the level in view
    EXPECT_TRUE(levels->placeVmObjectAt(*vm.vm, 8, Xform{{}, {3, 1.5f, 0}}));     // the window on the room's wall
    EXPECT_FALSE(levels->placeVmObjectAt(*vm.vm, 8, Xform{{}, {4.5f, 1.5f, 0}}));  // against no wall
}

}  // namespace
}  // namespace qvt
