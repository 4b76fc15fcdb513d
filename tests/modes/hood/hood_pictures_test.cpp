// The demo's neighborhood as its scene draws it offscreen at 1280 by 720, compared region
// by region with tests/modes/hood/expected (tools/remake-images makes them anew; each run
// leaves its pictures in a temporary folder "qvt-hood-*"): the start view with the top
// panel and the bins bar, lot 1 under the pointer (its highlight and tooltip), and lot
// 1's panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/ui_screen.h"
#include "modes/hood/hood_mode.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct HoodPicture {
    test::TempDir dir{"qvt-hood-picture"};
    fs::path root = fs::canonical(dir.path());
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(1280, 720);
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<HoodMode> mode;
    std::unique_ptr<LotCamera> camera;

    HoodPicture() {
        ::setenv("QVT_HOOD_VARIANT_SEED", "1", 1);  // the same paint variants every run
        demo::writeDemoGame(root);
        index = std::make_unique<ResourceIndex>(demo::dataFolder(root), "Brazilian Portuguese");
        mode = std::make_unique<HoodMode>(*renderer, *index, root, "N001", std::vector<std::string>{"quolvet"});
        camera = mode->makeCamera();
        camera->viewportWidth = 1280;
        camera->viewportHeight = 720;
        renderer->setClearColor({0.42f, 0.55f, 0.72f, 1.0f});
    }

    simd_float4x4 viewProjection() const { return m4::multiply(camera->projection(1.7777778f), camera->viewMatrix()); }

    simd_float2 lotPoint(uint32_t id) const {
        const HoodLot* lot = mode->view->lotById(id);
        const simd_float4 c = m4::apply(viewProjection(), {(lot->rect[0] + lot->rect[2]) / 2,
                                                           (lot->rect[1] + lot->rect[3]) / 2, lot->groundHeight, 1});
        return {(c.x / c.w + 1) * 0.5f * 1280, (1 - c.y / c.w) * 0.5f * 720};
    }

    RgbaImage frame() {
        const UiScreen screen = mode->ui->screen(1280, 720);
        renderer->setOverlayImage(renderUiScreen(screen, {0, 0, 0, 0}), 0, 0, 1280, 720);
        renderer->setCameraPosition(camera->eyePosition());
        renderer->setViewMatrix(camera->viewMatrix());
        const fs::path shot = dir / "frame.png";
        EXPECT_TRUE(renderer->saveScreenshot(shot, viewProjection()));
        std::ifstream in(shot, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return decodeImage(bytes).value_or(RgbaImage{});
    }
};

void expectLike(const RgbaImage& image, const std::string& name) {
    for (const std::string& fault :
         test::compareWithExpected(image, test::sourceFolder("tests/modes/hood/expected"), name, "qvt-hood-" + name))
        ADD_FAILURE() << fault;
}

TEST(HoodPictures, TheStartViewWithTheTopPanelAndTheBinsBar) {
    HoodPicture p;
    expectLike(p.frame(), "hood_start.png");
}

TEST(HoodPictures, TheHoveredLotWithItsHighlightAndTooltip) {
    HoodPicture p;
    const simd_float2 at = p.lotPoint(demo::kLotId);
    p.mode->mouseMoved(*p.camera, at.x, at.y, 1280, 720);
    ASSERT_TRUE(p.mode->ui->hoverLotRecord());
    expectLike(p.frame(), "hood_hover.png");
}

TEST(HoodPictures, TheLotPanel) {
    HoodPicture p;
    const simd_float2 at = p.lotPoint(demo::kLotId);
    p.mode->mouseDown(*p.camera, at.x, at.y, 1280, 720);
    ASSERT_TRUE(p.mode->shownLot());
    expectLike(p.frame(), "hood_lot_panel.png");
}

}  // namespace
}  // namespace qvt
