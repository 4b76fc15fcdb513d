// The demo Tavi as the renderer draws it: the character package's body, hair and exported
// face with its eyes and brows laid over the skin, seen from the front on an offscreen
// renderer, compared with tests/app/expected region by region (tools/remake-images makes
// it anew; each run leaves its frame in the temporary folder "qvt-demo-tavi").
#include <gtest/gtest.h>

#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/tavi_body.h"
#include "tests/render/probe_support.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

constexpr int kSide = 200;

TEST(DemoTaviImage, TheTaviIsDrawnWithItsFace) {
    test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "");
    TaviBody body = TaviBody::build(index, loadBodyParts(index), demo::characterPackage(dir.path()), 1);
    ASSERT_TRUE(body.model.warnings.empty()) << testing::PrintToString(body.model.warnings);
    body.update(0);
    ObjectModel posed = body.model;
    skinBodyModel(body, body.modelBones(), posed);

    auto r = test::offscreenRenderer(kSide, kSide);
    LightSet light;
    light.ambient = {0.45f, 0.45f, 0.45f, 0};
    DirectionalLight key;
    key.direction = {0.3f, 0.8f, 0.5f, 0};
    key.color = {0.6f, 0.6f, 0.55f, 0};
    light.directionalLights = {key};
    r->setLightSets({light, light});
    testing::internal::CaptureStderr();
    r->addInstance(r->addModel(posed, index, false), body.placementMatrix());
    const simd_float3 eye{0.2f, 0.95f, 1.68f};
    const RenderCamera camera = test::lookAtCamera(eye, {0, 0, 1.58f}, 1.0f);
    r->setCameraPosition({eye.x, eye.y, eye.z, 1});
    const RgbaImage image = r->renderToImage(kSide, kSide, camera, {0.2f, 0.25f, 0.3f, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every texture is found";
    for (const std::string& fault : test::compareWithExpected(image, test::sourceFolder("tests/app/expected"),
                                                              "demo_tavi.png", "qvt-demo-tavi"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
