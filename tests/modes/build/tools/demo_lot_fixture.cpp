/*
 * Boots the demo game's lot for each test and draws any lot offscreen on request. SetUp writes the
 * game into the fixture's temporary folder, reads the lot from its package, matches its objects
 * against the resource index and starts a LotSimulation on it. drawLot hands its lot to that
 * simulation, builds the scene from the simulation's lot and renders it, so a test's simulation
 * holds the drawn lot afterwards. demoStairSet stands apart and fills one catalog entry from the
 * demo's constants.
 */
#include "tests/modes/build/tools/demo_lot_fixture.h"

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "modes/rules/vm_services.h"
#include "render/lightmap/light_map_layout.h"
#include "render/renderer.h"
#include "tests/render/probe_support.h"
#include "tests/support/offscreen_renderer.h"
#include "vm/vm.h"

namespace qvt::test {

void DemoLotTest::SetUp() {
    demo::writeDemoGame(dir_.path(), size_);
    // The default services are shared beyond this fixture, so TearDown resets them and the next
    // test does not inherit the placement services installed here.
    placement::installVmServices(vm::defaultServices());
    index_ = std::make_unique<ResourceIndex>(demo::dataFolder(dir_.path()), "English");
    const std::filesystem::path lotPath = demo::lotPackage(dir_.path());
    package_ = std::make_unique<DbpfPackage>(lotPath);
    Lot house = readLot(*package_);
    house.reconcileObjects(lotPath, index_.get());
    // What the boot writes to stderr is captured and dropped, which keeps it out of the test log.
    testing::internal::CaptureStderr();
    simulation_ = std::make_unique<LotSimulation>(*index_, house, *package_, lotPath, false);
    testing::internal::GetCapturedStderr();
}

void DemoLotTest::TearDown() { vm::resetDefaultServices(); }

DemoLotTest::Picture DemoLotTest::drawLot(const Lot& lot, simd_float3 eye, simd_float3 target, float fov,
                                          float farDepth) {
    simulation_->replaceLot(lot);
    const BuildCatalog houseCatalog = readBuildCatalog(*index_, demo::dataFolder(dir_.path()));
    ObjectModel model;
    LotLightMapLayout layout;
    LotSceneCache cache;
    buildLotScene(model, simulation_->lot(), *index_, houseCatalog, LotViewOptions{}, &layout, &cache);
    auto renderer = offscreenRenderer(320, 240);
    LightSet set;
    set.ambient = {0.45f, 0.45f, 0.5f, 0};
    DirectionalLight sun;
    sun.direction = {0.4f, -0.5f, 0.77f, 0};
    sun.color = {0.6f, 0.6f, 0.55f, 0};
    set.directionalLights = {sun};
    renderer->setLightSets({set});
    Picture picture;
    // The capture spans only addModel and addInstance, so Picture::warnings holds what the
    // renderer says while taking the model. Messages from buildLotScene above go to stderr as
    // usual.
    testing::internal::CaptureStderr();
    renderer->addInstance(renderer->addModel(model, *index_, false), {});
    picture.warnings = testing::internal::GetCapturedStderr();
    renderer->setCameraPosition({eye.x, eye.y, eye.z, 1});
    const RenderCamera camera = lookAtCamera(eye, target, 320.0f / 240.0f, fov, farDepth);
    renderer->setViewMatrix(camera.view);
    renderer->setLotBottom(simulation_->lot().bottomElevation());
    picture.image = renderer->renderToImage(320, 240, camera, {0.55f, 0.7f, 0.9f, 1});
    return picture;
}

ModularStairsEntry demoStairSet() {
    ModularStairsEntry set;
    set.id = demo::kStairSetId;
    set.topStepGuid = demo::kStairTopGuid;
    set.stepGuid = demo::kStairStepGuid;
    set.bottomStepGuid = demo::kStairEndGuid;
    set.landingGuid = demo::kStairLandingGuid;
    set.placeholderGuid = demo::kStairPlaceholderGuid;
    set.name = "Escada Demo";
    set.price = demo::kStairStepPrice;
    return set;
}

}  // namespace qvt::test
