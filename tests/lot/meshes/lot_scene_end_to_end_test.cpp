// End to end: the house of tests/support/house_scene.h as a lot package and a game folder
// (catalog scripts, Terrain.ini, a package of materials, textures and property sets),
// through readLot, readBuildCatalog and buildLotScene, then drawn.
#include <gtest/gtest.h>

#include <cstdio>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "render/lightmap/light_map_layout.h"
#include "res/resource_index.h"
#include "media/image.h"
#include "render/matrix4.h"
#include "render/renderer.h"
#include "tests/render/probe_support.h"
#include "tests/support/house_scene.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct GameFolder {
    test::TempDir dir{"qvt-lot-scene"};
    fs::path data = dir / "DVData/Res";
    test::HouseScene house = test::houseScene(true);
    fs::path lotFile = test::writePackage(dir / "Lots/lot.package", house.lotResources);
    std::unique_ptr<ResourceIndex> index;

    GameFolder() {
        test::writeCatalogFiles(data, house.catalog);
        const fs::path game = test::writePackage(data / "Objects/house.package", house.gameResources);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{game}, nullptr);
    }
};

TEST(LotSceneEndToEnd, Dump) {
    GameFolder folder;
    DbpfPackage package(folder.lotFile);
    const Lot lot = readLot(package);
    const BuildCatalog catalog = readBuildCatalog(*folder.index, folder.data);
    ObjectModel model;
    LotLightMapLayout layout;
    LotSceneCache cache;
    buildLotScene(model, lot, *folder.index, catalog, LotViewOptions{}, &layout, &cache);
    for (const auto& p : model.parts)
        std::printf("part %s | %s | mask %d | v %zu t %zu\n", p.partName.c_str(), p.materialName.c_str(), p.maskIndex,
                    p.mesh.positions.size(), p.mesh.indices.size() / 3);
    for (const auto& [name, m] : model.materials) std::printf("material %s %s\n", name.c_str(), m.type.c_str());
    for (const auto& w : model.warnings) std::printf("warning %s\n", w.c_str());
    std::printf("masks %zu items %zu charts %zu atlas %ux%u\n", model.masks.size(), cache.wallMaskItems.size(),
                layout.charts.size(), layout.atlasWidth, layout.atlasHeight);
}

RenderCamera lookAt(simd_float3 eye, simd_float3 target, float aspect) {
    using namespace m4;
    const simd_float3 f = scale(sub(target, eye), 1 / length(sub(target, eye)));
    simd_float3 s = cross(f, {0, 0, 1});
    s = scale(s, 1 / length(s));
    const simd_float3 u = cross(s, f);
    RenderCamera c;
    const simd_float3 rows[3] = {s, u, scale(f, -1)};
    for (int r = 0; r < 3; ++r) {
        at(c.view, r, 0) = rows[r].x, at(c.view, r, 1) = rows[r].y, at(c.view, r, 2) = rows[r].z;
        at(c.view, r, 3) = -dot(rows[r], eye);
    }
    const float ys = 1 / std::tan(0.5f * 0.3f), zn = 0.5f, zf = 60;
    c.projection = simd_float4x4{{{ys / aspect, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zn - zf), -1}, {0, 0, zn * zf / (zn - zf), 0}}};
    return c;
}

TEST(LotSceneEndToEnd, Render) {
    GameFolder folder;
    DbpfPackage package(folder.lotFile);
    const Lot lot = readLot(package);
    const BuildCatalog catalog = readBuildCatalog(*folder.index, folder.data);
    ObjectModel model;
    buildLotScene(model, lot, *folder.index, catalog, LotViewOptions{}, nullptr, nullptr);
    auto r = test::offscreenRenderer(320, 240);
    LightSet set;
    set.ambient = {0.45f, 0.45f, 0.5f, 0};
    DirectionalLight sun;
    sun.direction = {0.4f, -0.5f, 0.77f, 0};
    sun.color = {0.6f, 0.6f, 0.55f, 0};
    set.directionalLights = {sun};
    r->setLightSets({set});
    r->addInstance(r->addModel(model, *folder.index, false), {});
    const simd_float3 eye{4.0f, 1.5f, 4.0f};
    r->setCameraPosition({eye.x, eye.y, eye.z, 1});
    const RenderCamera camera = lookAt(eye, {8.0f, 6.5f, 2.5f}, 320.0f / 240.0f);
    r->setViewMatrix(camera.view);
    r->setLotBottom(lot.bottomElevation());
    const RgbaImage image = r->renderToImage(320, 240, camera, {0.55f, 0.7f, 0.9f, 1});
    writePngFile("/tmp/lot_scene.png", image);
}

}  // namespace
}  // namespace qvt
