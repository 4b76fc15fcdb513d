// End to end on the demo's lot booted in a LotSimulation, a LotBuilder over its VM and a
// copy of its lot: a deck, then a 4-step flight of the demo's stair set from it down to the
// ground, which the rebuilt walk map climbs; a hill raised, lowered, flattened and
// smoothed, a paint stroke, a water stroke of 45 applications that leaves a pond; railings
// put on and taken off; the flight sold and the sale undone. Undo, newest first, gives back
// each step's architecture and funds; redo takes them again; then the scene build draws the
// lot.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/sim/lot_simulation.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "modes/build/tools/terrain_tool.h"
#include "modes/rules/catalog_script.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/vm_services.h"
#include "render/lightmap/light_map_layout.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/modes/build/tools/demo_lot_fixture.h"
#include "tests/render/probe_support.h"
#include "tests/support/house_scene.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tools/demo/demo.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kBrush(1024, 255);

class TerrainStairs : public test::DemoLotTest {
protected:
};

TEST_F(TerrainStairs, BuiltShapedUndoneRedoneAndDrawn) {
    vm::VM& vm = simulation_->vm();
    Lot lot = simulation_->lot();
    BuildModeCatalog catalog;
    catalog.railingStepPrice = readRailingToolPrice(*index_);
    catalog.modularStairs = {test::demoStairSet()};
    LotBuilder builder(vm, lot, &catalog);
    placement::moveOffLot(vm, demo::kChairId);  // out of the deck's way
    auto stroke = [&](TerrainMode mode, float x, float y, int repeat, const std::string& paint = "") {
        return runTerrainStroke(builder, mode, x, y, repeat, 0, kBrush, paint);
    };
    int16_t topStep = 0;

    struct Step {
        const char* what;
        std::function<BuildEditResult()> run;
    };
    const std::vector<Step> steps = {
        {"the deck", [&] { return builder.buildFoundation(4, 1, 5, 2, Deck); }},
        {"the flight", [&] {
             const BuildEditResult r = builder.placeStairs(catalog.modularStairs[0], {5, 2, 2}, 2,
                                                           std::pair{5.5f, 4.0f}, false);
             if (r.ok) topStep = builder.undoStack.back().added[1].id;
             return r;
         }},
        {"the hill", [&] { return stroke(TerrainMode::Raise, 4.0f, 8.0f, 6); }},
        {"lowered", [&] { return stroke(TerrainMode::Lower, 4.0f, 8.0f, 2); }},
        {"flattened", [&] { return stroke(TerrainMode::Flatten, 3.0f, 7.0f, 1); }},
        {"smoothed", [&] { return stroke(TerrainMode::Smooth, 4.0f, 7.0f, 2); }},
        {"painted", [&] { return stroke(TerrainMode::Paint, 2.5f, 3.5f, 3, test::kHouseTerrainPaint); }},
        {"the pond", [&] { return stroke(TerrainMode::Water, 8.5f, 4.5f, 45); }},
        {"railings on", [&] { return builder.setRailing(topStep, 0, false); }},
        {"railings off", [&] { return builder.setRailing(topStep, 0, true); }},
        {"sold", [&] { return builder.sellModularStairs(topStep); }},
    };
    std::vector<LotArchitecture> before;
    std::vector<int32_t> fundsBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        before.push_back(builder.snapshot());
        fundsBefore.push_back(vm.householdFunds());
        const BuildEditResult r = step.run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(vm.householdFunds(), fundsBefore.back() - r.cost);
        EXPECT_EQ(builder.undoCount(), before.size());
        if (std::string(step.what) == "the flight") {
            EXPECT_EQ(r.message.substr(0, 19), "4 steps of Escada D");
            ASSERT_EQ(vm.walkMap->ramps().size(), 1u);
            const vm::WalkMap::Ramp& ramp = vm.walkMap->ramps()[0];
            EXPECT_EQ((std::array{ramp.bottomX, ramp.bottomY, ramp.bottomLevel, ramp.topX, ramp.topY,
                                  ramp.topLevel}),
                      (std::array{5, 4, 1, 5, 2, 2}));
            EXPECT_FALSE(vm.walkMap->stairLinks().empty());
        }
    }
    EXPECT_GT(lot.waterLevel(9, 5), lot.elevation(0, 9, 5)) << "the pond holds water";
    EXPECT_GT(lot.elevation(0, 4, 8), 0.0f) << "the hill stands";
    EXPECT_TRUE(vm.walkMap->ramps().empty()) << "the flight is sold";

    ASSERT_TRUE(builder.undo());  // the sale
    EXPECT_EQ(vm.walkMap->ramps().size(), 1u);
    ASSERT_TRUE(builder.redo());
    const LotArchitecture shaped = builder.snapshot();
    const int32_t fundsShaped = vm.householdFunds();
    for (size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE(steps[i].what);
        ASSERT_TRUE(builder.undo());
        EXPECT_TRUE(builder.snapshot() == before[i]);
        EXPECT_EQ(vm.householdFunds(), fundsBefore[i]);
    }
    while (builder.redo()) {
    }
    EXPECT_TRUE(builder.snapshot() == shaped);
    EXPECT_EQ(vm.householdFunds(), fundsShaped);
    ASSERT_TRUE(builder.undo());  // the flight stands again for the picture

    const Picture picture = drawLot(lot, {-3.5f, -5.0f, 8.5f}, {4.0f, 4.0f, 0}, 0.8f, 60);
    const RgbaImage& image = picture.image;
    for (const std::string& fault : test::compareWithExpected(image, test::sourceFolder("tests/modes/build/tools/expected"),
                                                              "terrain_stairs.png", "qvt-terrain-stairs"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
