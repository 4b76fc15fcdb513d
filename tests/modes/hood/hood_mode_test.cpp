// The neighborhood mode over the demo's N001, drawn offscreen: the view's lots and notes,
// picking, the model cache and decorations, the relationship pools, and the mode's
// presses: a lot opens its panel, its enter button hands the lot to the scene, Escape
// closes what is open.
#include "modes/hood/hood_mode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "modes/hood/hood_folder.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The mode is built on *renderer and *index, so both are declared before it and are destroyed
// after it. dir comes first because root needs its folder to exist.
struct DemoHood {
    test::TempDir dir{"qvt-hood-mode"};
    fs::path root = fs::canonical(dir.path());
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<HoodMode> mode;
    std::unique_ptr<LotCamera> camera;

    DemoHood() {
        // The order is fixed: the index reads the data folder that writeDemoGame fills, the mode
        // needs the index, and the camera comes from the mode.
        demo::writeDemoGame(root);
        index = std::make_unique<ResourceIndex>(demo::dataFolder(root), "Brazilian Portuguese");
        mode = std::make_unique<HoodMode>(*renderer, *index, root, "N001", std::vector<std::string>{"quolvet"});
        camera = mode->makeCamera();
        camera->viewportWidth = 1280;
        camera->viewportHeight = 720;
    }

    // Where a world point lies on the 1280 by 720 view.
    simd_float2 screenOf(const simd_float3& p) const {
        // The view matrix applies first, then the projection. Dividing by w gives -1 to 1 on both
        // axes; y is flipped because pixels count downwards. So (0, 0) lands on pixel (640, 360)
        // and y = 1 on row 0. The point must lie in front of the camera.
        const simd_float4x4 vp = m4::multiply(camera->projection(1280.0f / 720.0f), camera->viewMatrix());
        const simd_float4 c = m4::apply(vp, {p.x, p.y, p.z, 1});
        return {(c.x / c.w + 1) * 0.5f * 1280, (1 - c.y / c.w) * 0.5f * 720};
    }
    // Gives the pixel over the middle of the lot's rectangle at its ground height. The id must
    // belong to a listed lot, because the result of the lookup is used directly.
    simd_float2 lotPoint(uint32_t id) const {
        const HoodLot* lot = mode->view->lotById(id);
        return screenOf({(lot->rect[0] + lot->rect[2]) / 2, (lot->rect[1] + lot->rect[3]) / 2, lot->groundHeight});
    }
    std::optional<HoodUiButton> button(int32_t kind) {
        // The layout runs first so that the buttons match what is open now and the view size used
        // for the presses. The button is returned as a copy, so a later layout does not change it.
        mode->ui->layout(1280, 720);
        for (const HoodUiButton& b : mode->ui->buttonList())
            if (b.kind == kind) return b;
        return std::nullopt;
    }
};

TEST(HoodView, TheDemosLotsAreListedAndTheSummaryComesFirst) {
    DemoHood d;
    const HoodView& view = *d.mode->view;
    ASSERT_FALSE(view.notes.empty());
    // rfind with position 0 matches only at the very start, so this checks a prefix and leaves the
    // rest of the note free.
    EXPECT_EQ(view.notes.front().rfind("neighborhood N001: 16x16 cells (Temperate), 20 roads, 0 bridges, 2 objects placed", 0), 0u)
        << view.notes.front();
    ASSERT_EQ(view.lots.size(), 2u);
    EXPECT_EQ(view.lots[0].name, "Casa Demo");
    EXPECT_EQ(view.lots[0].familyName, "Lima");
    EXPECT_EQ(view.lots[1].name, "Lote Vazio");
    EXPECT_EQ(view.lots[1].familyId, 0);
    // Only lot 1's package holds an imposter; the empty lot borrows none through the game's
    // index but gets one made from its package: its ground alone, over the cells beside its
    // road strip, picked by it.
    EXPECT_NE(view.notes.front().find(", 2 lots (2 imposters) in "), std::string::npos) << view.notes.front();
    EXPECT_TRUE(view.lots[0].hasImposter);
    const HoodLot& empty = view.lots[1];
    EXPECT_TRUE(empty.hasImposter);
    EXPECT_TRUE(empty.hasImposterTerrain);
    ASSERT_TRUE(empty.sourceModel);
    ASSERT_EQ(empty.sourceModel->parts.size(), 1u);
    EXPECT_EQ(empty.sourceModel->parts[0].partName, "ground");
    EXPECT_FALSE(empty.pickTriangles.empty());
    // The imposter is the ground alone, so its box may rise only a little above the ground height.
    EXPECT_LE(empty.boundsMax.z, empty.groundHeight + 3.0f);
    // Lot 1 at (2, 7), 3 by 3 cells.
    EXPECT_EQ(view.lots[0].rect, (std::array<float, 4>{20, 70, 50, 100}));
}

TEST(HoodView, ALotIsPickedByItsGroundAndARayAlongTheGroundPicksNone) {
    DemoHood d;
    HoodView& view = *d.mode->view;
    const HoodLot* one = view.lotById(1);
    ASSERT_TRUE(one);
    // The ray falls straight down on (35, 85), the middle of lot 1's rectangle from (20, 70) to
    // (50, 100).
    const HoodLot* picked = view.pickLot({35, 85, 200}, {0, 0, -1});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, 1u);
    // This holds only for a lot without triangles, which is picked by its flat ground: a level ray
    // one unit above never meets that plane. With triangles, the same ray could rightly strike
    // something standing on the lot.
    if (one->pickTriangles.empty()) {
        EXPECT_FALSE(view.pickLot({35, 85, one->groundHeight + 1}, {1, 0, 0}));
    }
    EXPECT_FALSE(view.pickLot({5, 5, 200}, {0, 0, -1}));
}

TEST(HoodView, PickingTheNearestTriangleOfManyLots) {
    DemoHood d;
    HoodView& view = *d.mode->view;
    // Six bumpy lots of 200 triangles, overlapping so that the nearest one must win; the
    // last has a count of points that leaves a part triangle.
    view.lots.clear();
    for (uint32_t n = 0; n < 6; ++n) {
        HoodLot lot;
        lot.id = n + 1;
        // Three columns 18 apart and two rows 22 apart, with lots 25 wide, so neighbours overlap
        // by 7 in x and by 3 in y. Many rays therefore pass over more than one lot.
        const float x0 = 10 + 18.0f * static_cast<float>(n % 3), y0 = 10 + 22.0f * static_cast<float>(n / 3);
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                const auto p = [&](int a, int b) {
                    const float u = static_cast<float>(a) / 10, v = static_cast<float>(b) / 10;
                    return simd_float3{x0 + 25 * u, y0 + 25 * v, 5 + 6 * std::sin(4 * u + static_cast<float>(n)) * std::cos(3 * v)};
                };
                for (const simd_float3 q : {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j), p(i + 1, j + 1), p(i, j + 1)})
                    lot.pickTriangles.push_back(q);
            }
        // 600 points become 598: 199 whole triangles and one point left over, which the picking
        // must ignore without reading past the end.
        if (n == 5) lot.pickTriangles.resize(lot.pickTriangles.size() - 2);
        // The surface stays between 5 - 6 = -1 and 5 + 6 = 11, so a box from -2 to 12 encloses it,
        // and a test against the box turns away no ray that meets a triangle.
        lot.boundsMin = {x0, y0, -2, 0};
        lot.boundsMax = {x0 + 25, y0 + 25, 12, 0};
        view.lots.push_back(std::move(lot));
    }
    // The reference answer tries each triangle of each lot with the Möller-Trumbore test: u and v
    // place the hit inside the triangle and t is the distance along the ray. A determinant near 0
    // means the ray runs parallel to the triangle. Its sign is not checked, so both faces count.
    // On equal distances the earlier lot stays.
    const auto nearest = [&](const simd_float3& eye, const simd_float3& direction) {
        float best = 1e30f;
        const HoodLot* found = nullptr;
        for (const HoodLot& lot : view.lots)
            for (size_t i = 0; i + 2 < lot.pickTriangles.size(); i += 3) {
                const simd_float3 a = lot.pickTriangles[i];
                const simd_float3 e1 = m4::sub(lot.pickTriangles[i + 1], a), e2 = m4::sub(lot.pickTriangles[i + 2], a);
                const simd_float3 p = m4::cross(direction, e2);
                const float det = m4::dot(e1, p);
                if (std::fabs(det) < 1e-9f) continue;
                const float inv = 1.0f / det;
                const simd_float3 s = m4::sub(eye, a), q = m4::cross(s, e1);
                const float u = m4::dot(s, p) * inv, v = m4::dot(direction, q) * inv, t = m4::dot(e2, q) * inv;
                if (u >= 0 && u <= 1 && v >= 0 && u + v <= 1 && t > 0 && t < best) best = t, found = &lot;
            }
        return found;
    };
    uint32_t seed = 3;
    const auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0;
    for (int k = 0; k < 600; ++k) {
        // Eyes start as low as 8, below the highest bumps at 11, so some rays may begin inside a
        // lot's box.
        const simd_float3 eye{next(-60, 140), next(-60, 140), next(8, 200)};
        const simd_float3 aim{next(5, 75), next(5, 60), next(-1, 11)};
        const simd_float3 direction = m4::normalise(m4::sub(aim, eye));
        const HoodLot* expected = nearest(eye, direction);
        const HoodLot* picked = view.pickLot(eye, direction);
        // Ids start at 1 here, so 0 can stand for no lot; both answers must agree on that as well.
        ASSERT_EQ(picked ? picked->id : 0u, expected ? expected->id : 0u) << k;
        hits += expected != nullptr;
    }
    // More than half of the 600 rays must hit, or the comparison would mostly be between two
    // misses.
    EXPECT_GT(hits, 300);
}

TEST(HoodView, RelationshipPoolsOnlyGrow) {
    DemoHood d;
    HoodView& view = *d.mode->view;
    const HoodLot* one = view.lotById(1);
    const HoodLot* two = view.lotById(2);
    // The list is taken as it comes: lot 2 appears twice and lot 1 itself once, and that makes
    // three markers and three arches.
    view.showRelationships(one, {two, two, one});
    EXPECT_EQ(view.markerInstances.size(), 3u);
    EXPECT_EQ(view.archInstances.size(), 3u);
    view.showRelationships(one, {two});
    // One relationship needs one marker, yet the other two instances stay in the pool. Its size
    // therefore does not tell how many relationships are current.
    EXPECT_EQ(view.markerInstances.size(), 3u);
    view.showRelationships(nullptr, {});
    EXPECT_EQ(view.archInstances.size(), 3u);
}

TEST(HoodView, AFailedModelIsNotedOnceAndGivesTheDefaultBox) {
    DemoHood d;
    HoodView& view = *d.mode->view;
    const size_t before = view.notes.size();
    EXPECT_EQ(view.loadModel("nothing_cres"), -1);
    // The failure is remembered: the second request gives -1 again but adds no second note.
    EXPECT_EQ(view.loadModel("nothing_cres"), -1);
    EXPECT_EQ(view.notes.size(), before + 1);
    hood::DecorProduct product;
    product.modelname = "nothing";
    EXPECT_EQ(view.modelBounds(product), kDefaultModelBox);
}

TEST(HoodView, DecorationsStayParallelToTheirRecordsAndFloraWinsATie) {
    DemoHood d;
    HoodView& view = *d.mode->view;
    hood::DecorProduct flora, prop;
    // The sort decides the list: "flora" goes to the flora records, and "stone" ends up among the
    // props.
    flora.sort = "flora";
    flora.modelname = prop.modelname = "nothing";
    flora.guid = 7, prop.guid = 8;
    prop.sort = "stone";
    const size_t floraBefore = view.occupants.flora.size(), propsBefore = view.occupants.props.size();
    const hood::DecorPlacement at = view.decorationPlacement(prop, 120, 40, 90);
    EXPECT_FLOAT_EQ(at.x1 - at.x0, 7);
    // The model cannot be loaded, hence -1, but the decoration is still recorded and gets its
    // instance. Skipping either would shift the later indices of one list against the other.
    EXPECT_EQ(view.addDecoration(prop, at, 90), -1);
    view.addDecoration(flora, at, 0);
    EXPECT_EQ(view.occupants.flora.size(), floraBefore + 1);
    EXPECT_EQ(view.floraInstances.size(), view.occupants.flora.size());
    EXPECT_EQ(view.propInstances.size(), propsBefore + 1);
    // Both decorations stand on the same placement, so only the tie rule decides. The index is the
    // old flora count, which is the entry just added.
    const auto pick = view.pickDecoration(120, 40);
    ASSERT_TRUE(pick);
    EXPECT_TRUE(pick->flora);
    EXPECT_EQ(pick->index, floraBefore);
    // An index past the end changes nothing; the next call, with the index of the added prop,
    // removes it.
    view.removeDecoration(false, 99);
    EXPECT_EQ(view.propInstances.size(), propsBefore + 1);
    view.removeDecoration(false, propsBefore);
    EXPECT_EQ(view.occupants.props.size(), propsBefore);
}

TEST(HoodView, TheLotFrameTurnsWithTheFacingAndTheSeedReadsAnyBase) {
    hood::LotInfo info;
    // Facing 1 swaps the sides: the depth of 4 cells runs along x, from 20 to 60, and the width of
    // 3 cells along y, from 70 to 100.
    info.x = 2, info.y = 7, info.width = 3, info.depth = 4, info.facing = 1, info.floatValue = 5;
    const LotPlacementFrame frame = lotFrame(info, 0.5f);
    EXPECT_EQ(frame.rect, (std::array<float, 4>{20, 70, 60, 100}));
    // The lot's corners, turned, fill the rectangle.
    for (const simd_float3 c : {simd_float3{0, 0, 0}, simd_float3{30, 0, 0}, simd_float3{0, 40, 0}, simd_float3{30, 40, 0}}) {
        const simd_float3 w = m4::point(frame.transform, c);
        EXPECT_TRUE(w.x > 19.99f && w.x < 60.01f && w.y > 69.99f && w.y < 100.01f) << w.x << " " << w.y;
    }
    // The height is the lot's floatValue plus the second argument of lotFrame: 5 + 0.5.
    EXPECT_FLOAT_EQ(frame.transform.columns[3].z, 5.5f);
    // The prefix picks the base, 0x for hexadecimal and a leading 0 for octal, so "010" is 8 and
    // not 10. A null text gives the fallback, here 3.
    EXPECT_EQ(variantSeedFrom("0x10", 3), 16u);
    EXPECT_EQ(variantSeedFrom("010", 3), 8u);
    EXPECT_EQ(variantSeedFrom(nullptr, 3), 3u);
}

TEST(HoodView, ANeighborhoodWithoutTerrainIsRefused) {
    test::TempDir dir{"qvt-hood-view"};
    const fs::path folder = test::NeighborhoodBuilder("N009").write(dir.path() / "Neighborhoods");
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    // An index over no folders is enough, because the refusal is about the neighborhood's own
    // package, which the message names.
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { HoodView(*renderer, index, dir.path(), dir.path(), folder.string()); }),
              (folder / "N009_Neighborhood.package").string() + ": no neighborhood terrain");
}

TEST(HoodMode, ALotOpensItsPanelAndItsEnterButtonHandsTheLotToTheScene) {
    DemoHood d;
    std::vector<uint32_t> entered;
    // The handler only records the id, so the test can check that one press enters the lot exactly
    // once.
    d.mode->onEnterLot = [&](const HoodLot& lot) { entered.push_back(lot.id); };
    const simd_float2 p = d.lotPoint(1);
    testing::internal::CaptureStdout();
    d.mode->mouseDown(*d.camera, p.x, p.y, 1280, 720);
    d.mode->mouseUp(*d.camera, p.x, p.y);
    ASSERT_TRUE(d.mode->shownLot());
    EXPECT_EQ(d.mode->shownLot()->id, 1u);
    // The button exists only to be looked up once the panel is open, so this comes after the first
    // press. Kind 2 is the enter button.
    const auto enter = d.button(2);
    ASSERT_TRUE(enter);
    // The point lies 2 pixels inside the button's corner. The press alone acts; no release is
    // needed before the output is read.
    d.mode->mouseDown(*d.camera, enter->x0 + 2, enter->y0 + 2, 1280, 720);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: lot 1 \"Casa Demo\" (Lima)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: entering lot 1 ("), std::string::npos) << out;
    EXPECT_EQ(entered, std::vector<uint32_t>{1});
    // The mode stays usable: Escape closes the panel.
    d.mode->cancel();
    EXPECT_FALSE(d.mode->shownLot());
}

TEST(HoodMode, EscapeClosesTheStoryFirstThenTheToolThenTheLotPanel) {
    DemoHood d;
    // This is a copy that lives until the end of the test, so the pointer given to showLot stays
    // valid throughout.
    const HoodLot lot = *d.mode->view->lotById(2);
    d.mode->ui->showLot(&lot);
    d.mode->ui->showStory(true, false);
    // Choosing a lot size makes placeEmptyLot the current tool. With the story and the panel open
    // too, three things are open, and each cancel may close just one.
    d.mode->ui->bins->selectLotSize(2);
    d.mode->cancel();
    EXPECT_FALSE(d.mode->ui->storyIsOpen());
    EXPECT_EQ(d.mode->tool(), HoodBins::placeEmptyLot);
    d.mode->cancel();
    EXPECT_EQ(d.mode->tool(), HoodBins::noTool);
    EXPECT_TRUE(d.mode->shownLot());
    d.mode->cancel();
    EXPECT_FALSE(d.mode->shownLot());
}

TEST(HoodMode, HoveringALotHighlightsItAndTheStatusSaysSo) {
    DemoHood d;
    const simd_float2 p = d.lotPoint(2);
    // One move must set both the UI's hovered lot and the view's highlighted lot, and they have to
    // name the same lot.
    d.mode->mouseMoved(*d.camera, p.x, p.y, 1280, 720);
    ASSERT_TRUE(d.mode->ui->hoverLotRecord());
    EXPECT_EQ(d.mode->ui->hoverLotRecord()->id, 2u);
    ASSERT_TRUE(d.mode->view->highlightedLot);
    EXPECT_EQ(d.mode->view->highlightedLot->id, 2u);
    const HoodStatus status = d.mode->status(*d.camera, p.x, p.y, 1280, 720);
    EXPECT_EQ(status.mode, 4);
    EXPECT_TRUE(status.overLot);
    EXPECT_FALSE(status.overUi);
    // Over the bins bar the pointer is on the UI.
    EXPECT_TRUE(d.mode->status(*d.camera, 20, 700, 1280, 720).overUi);
    // No view size, no lot.
    EXPECT_FALSE(d.mode->lotAt(*d.camera, p.x, p.y, 0, 720));
}

TEST(HoodMode, SelectingFamilyZeroRefreshesAndLeavesTheBins) {
    DemoHood d;
    // Family 0 stands for no family: nothing is selected and no panel opens.
    d.mode->selectFamily(0);
    EXPECT_EQ(d.mode->ui->bins->openPanel(), HoodBins::none);
    // A real family opens its bin and also makes moveIn the tool, so the next press on a lot is
    // about moving that family in.
    d.mode->selectFamily(demo::kFamilyId);
    EXPECT_EQ(d.mode->ui->bins->openPanel(), HoodBins::familyBin);
    EXPECT_EQ(d.mode->ui->bins->selectedFamily(), demo::kFamilyId);
    EXPECT_EQ(d.mode->tool(), HoodBins::moveIn);
}

}  // namespace
}  // namespace qvt
