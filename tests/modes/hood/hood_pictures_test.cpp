// The demo's neighborhood as its scene draws it offscreen at 1280 by 720, compared region
// by region with tests/modes/hood/expected (tools/remake-images makes them anew; each run
// leaves its pictures in a temporary folder "qvt-hood-*"): the start view with the top
// panel and the bins bar, lot 1 under the pointer (its highlight and tooltip), lot 1's
// panel; the Family Bin with the Souza family selected and its details, the move-in
// confirmation, a green and a red empty-lot preview, the lot-name dialog, and the
// markers and arch of Lima's friends once the Souzas live on lot 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "media/ui_screen.h"
#include "modes/hood/hood_mode.h"
#include "modes/hood_world/hood_edits.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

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

    // prepare runs on the written game before the mode reads it.
    explicit HoodPicture(const std::function<void(const fs::path&)>& prepare = {}) {
        ::setenv("QVT_HOOD_VARIANT_SEED", "1", 1);  // the same paint variants every run
        demo::writeDemoGame(root);
        if (prepare) prepare(root);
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

    simd_float2 screenOf(const simd_float3& p) const {
        const simd_float4 c = m4::apply(viewProjection(), {p.x, p.y, p.z, 1});
        return {(c.x / c.w + 1) * 0.5f * 1280, (1 - c.y / c.w) * 0.5f * 720};
    }

    // The pointer over the centre of a cell, for previews.
    simd_float2 cellPoint(int32_t x, int32_t y) const {
        const float wx = static_cast<float>(x) * 10 + 5, wy = static_cast<float>(y) * 10 + 5;
        return screenOf({wx, wy, mode->view->terrain.heightAt(wx, wy)});
    }

    // The first cell, row by row, where the pointer finds an allowed preview.
    std::optional<simd_float2> fittingPoint() {
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const simd_float2 at = cellPoint(x, y);
                if (!(at.x >= 0 && at.x < 1280 && at.y >= 0 && at.y < 720)) continue;
                mode->mouseMoved(*camera, at.x, at.y, 1280, 720);
                if (mode->preview.ok) return at;
            }
        return std::nullopt;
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

TEST(HoodPictures, TheFamilyBinWithTheSelectedFamilyAndItsDetails) {
    HoodPicture p;
    p.mode->selectFamily(demo::kBinFamilyId);
    ASSERT_EQ(p.mode->ui->bins->selectedFamily(), demo::kBinFamilyId);
    expectLike(p.frame(), "hood_family_bin.png");
}

TEST(HoodPictures, TheMoveInConfirmation) {
    HoodPicture p;
    p.mode->selectFamily(demo::kBinFamilyId);
    const simd_float2 at = p.lotPoint(demo::kEmptyLotId);
    p.mode->mouseDown(*p.camera, at.x, at.y, 1280, 720);
    ASSERT_TRUE(p.mode->ui->bins->messageText());
    EXPECT_EQ(p.mode->ui->bins->messageAction().code, 3);
    expectLike(p.frame(), "hood_move_in.png");
}

TEST(HoodPictures, AGreenAndARedEmptyLotPreview) {
    HoodPicture p;
    p.mode->ui->bins->selectLotSize(1);
    const auto fits = p.fittingPoint();
    ASSERT_TRUE(fits);
    expectLike(p.frame(), "hood_preview_ok.png");
    const simd_float2 over = p.lotPoint(demo::kLotId);
    p.mode->mouseMoved(*p.camera, over.x, over.y, 1280, 720);
    ASSERT_TRUE(p.mode->preview.valid);
    ASSERT_FALSE(p.mode->preview.ok);
    expectLike(p.frame(), "hood_preview_refused.png");
}

TEST(HoodPictures, TheLotNameDialog) {
    HoodPicture p;
    p.mode->ui->bins->selectLotSize(1);
    const auto fits = p.fittingPoint();
    ASSERT_TRUE(fits);
    p.mode->mouseDown(*p.camera, fits->x, fits->y, 1280, 720);
    p.mode->mouseUp(*p.camera, fits->x, fits->y);
    ASSERT_TRUE(p.mode->ui->bins->lotNameFieldActive());
    p.mode->textInput(0xFFFF, "Nova");
    expectLike(p.frame(), "hood_lot_name.png");
}

TEST(HoodPictures, TheFriendsMarkersAndArch) {
    HoodPicture p([](const fs::path& root) {
        const hood::EditResult moved = hood::moveIn(demo::neighborhoodFolder(root), demo::kBinFamilyId, demo::kEmptyLotId, {});
        ASSERT_TRUE(moved.ok) << moved.message;
    });
    const HoodLot lot = *p.mode->view->lotById(demo::kLotId);
    ASSERT_EQ(p.mode->friendsOf(lot).size(), 1u);
    p.mode->showFriends(lot);
    expectLike(p.frame(), "hood_friends.png");
}

}  // namespace
}  // namespace qvt
