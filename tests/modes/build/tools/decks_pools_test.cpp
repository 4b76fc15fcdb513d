// End to end on the demo's lot booted in a LotSimulation: a LotBuilder over its VM and a
// copy of its lot lays a deck (adding level 1), a column deck and a foundation beside the
// deck, extends the demo's pool along a side, digs a new pool and erases a band across it,
// places a fireplace against the room's wall and sells it again, each paid for or paid
// back; every undo gives back the architecture and the money, every redo takes them again;
// then the lot simulation takes the edited lot and the scene build draws it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/sim/lot_simulation.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/vm_services.h"
#include "render/lightmap/light_map_layout.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/modes/build/tools/builder_fixture.h"
#include "tests/modes/build/tools/demo_lot_fixture.h"
#include "tests/render/probe_support.h"
#include "tests/support/house_scene.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tools/demo/demo.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::kSign;

FireplaceEntry demoFireplace() {
    FireplaceEntry entry;
    entry.id = 1;
    entry.mantle = demo::kFireplaceMantle;
    entry.chimneyHearth = demo::kChimneyHearth;
    entry.chimneyTop = demo::kChimneyTop;
    entry.chimneyTopFp = demo::kChimneyTopFp;
    entry.chimneyFoundation = demo::kChimneyFoundation;
    entry.name = "Lareira Demo";
    entry.price = demo::kFireplacePrice;
    return entry;
}

class DecksAndPools : public test::DemoLotTest {
protected:
    DecksAndPools() : DemoLotTest(demo::DemoSize{2, 1, 16}) {}
};

TEST_F(DecksAndPools, BuiltUndoneRedoneAndDrawn) {
    vm::VM& vm = simulation_->vm();
    Lot lot = simulation_->lot();
    const BuildModeCatalog catalog;
    LotBuilder builder(vm, lot, &catalog);
    ASSERT_EQ(vm.householdFunds(), demo::kFamilyFunds);
    ASSERT_EQ(lot.levelCount, 3) << "the basement, the ground and the storey above";
    ASSERT_EQ(lot.pools.size(), 1u);

    const auto mantleKind = vm.library.findObjdByName(demo::kFireplaceMantle);
    ASSERT_TRUE(mantleKind);
    const int16_t mantle = placement::createOffLot(vm, mantleKind->group, mantleKind->instance);
    std::vector<int16_t> fireplace;

    struct Step {
        const char* what;
        std::function<BuildEditResult()> run;
        int32_t price;
        std::string message;
    };
    const std::vector<Step> steps = {
        {"the deck", [&] { return builder.buildFoundation(11, 2, 13, 3, Deck); }, 18, "6 deck tiles for " + kSign + "18"},
        {"the column deck", [&] { return builder.buildFoundation(11, 6, 11, 9, ColumnDeck); }, 8,
         "4 deck tiles for " + kSign + "8 (2 columns)"},
        {"the foundation", [&] { return builder.buildFoundation(14, 2, 14, 3, Foundation); }, 8,
         "2 foundation tiles for " + kSign + "8"},
        {"the pool's extension", [&] { return builder.digPool(9, 1, 10, 2); }, 300, "a pool of 4 tiles for " + kSign + "300"},
        {"a new pool", [&] { return builder.digPool(10, 11, 15, 13); }, 1350, "a pool of 18 tiles for " + kSign + "1350"},
        {"a band erased", [&] { return builder.erasePool(12, 11, 13, 13); }, -360,
         "6 pool tiles erased for " + kSign + "360 back"},
        {"the fireplace", [&] { return builder.placeFireplace(demoFireplace(), mantle, {6, 7, 1}, 4, &fireplace); }, 700,
         "Lareira Demo placed with 2 chimney pieces for " + kSign + "700"},
        {"the fireplace sold", [&] { return builder.sellFireplace(mantle); }, 0, ""},
    };
    std::vector<LotArchitecture> before;
    std::vector<int32_t> fundsBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        before.push_back(builder.snapshot());
        fundsBefore.push_back(vm.householdFunds());
        const BuildEditResult r = step.run();
        ASSERT_TRUE(r.ok) << r.message;
        if (!step.message.empty()) {
            EXPECT_EQ(r.message, step.message);
            EXPECT_EQ(r.cost, step.price);
        }
        EXPECT_EQ(vm.householdFunds(), fundsBefore.back() - r.cost);
    }
    EXPECT_EQ(lot.levelCount, 3) << "the deck stands on the storey the lot has";
    EXPECT_EQ(lot.pools.size(), 4u) << "the demo's, its extension and the new pool's two pieces";
    ASSERT_EQ(fireplace.size(), 3u);
    const vm::Object* hearth = vm.objectById(fireplace[2]);
    ASSERT_NE(hearth, nullptr);
    EXPECT_LT(hearth->x, 0) << "sold with the mantle";
    const LotArchitecture built = builder.snapshot();
    const int32_t fundsBuilt = vm.householdFunds();

    for (size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE(steps[i].what);
        ASSERT_TRUE(builder.undo());
        EXPECT_TRUE(builder.snapshot() == before[i]);
        EXPECT_EQ(vm.householdFunds(), fundsBefore[i]);
    }
    EXPECT_EQ(vm.householdFunds(), demo::kFamilyFunds);
    while (builder.redo()) {
    }
    EXPECT_TRUE(builder.snapshot() == built);
    EXPECT_EQ(vm.householdFunds(), fundsBuilt);
    // The fireplace stands again for the picture: the sale undone.
    ASSERT_TRUE(builder.undo());
    EXPECT_GE(vm.objectById(fireplace[2])->x, 0);

    const Picture picture = drawLot(lot, {20.0f, -8.0f, 14.0f}, {9.0f, 7.0f, 0}, 0.9f, 80);
    const std::string& missing = picture.warnings;
    for (const char* name : {"deckDarkRedwood", "floor_plywoodFoundation", "floor_poolroundedlipblue", "deckredwood",
                             "foundationbrick", "deckSkirtMinimal", "wall_poolroundedlipblue"})
        EXPECT_EQ(missing.find(name), std::string::npos) << missing;
    const RgbaImage& image = picture.image;
    for (const std::string& fault : test::compareWithExpected(image, test::sourceFolder("tests/modes/build/tools/expected"),
                                                              "decks_pools.png", "qvt-decks-pools"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
