// End to end on the demo's lot in a LotSimulation, a LotBuilder over its VM and a copy of
// its lot with a storey added: the demo's modular stair set is placed as a flight from the
// storey down to the ground, whose ramp and stair link the walk map then holds; railings go
// on and come off through the pieces' own functions; the flight is sold and the sale
// undone; undo, newest first, gives back each step's architecture and funds.
#include <gtest/gtest.h>

#include <memory>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/catalog_script.h"
#include "modes/rules/vm_services.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/modes/build/tools/demo_lot_fixture.h"
#include "tools/demo/demo.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

class DemoStairs : public test::DemoLotTest {
protected:
    void SetUp() override {
        DemoLotTest::SetUp();
        lot_ = simulation_->lot();
        catalog_.railingStepPrice = readRailingToolPrice(*index_);
        catalog_.modularStairs = {test::demoStairSet()};
        builder_ = std::make_unique<LotBuilder>(vm(), lot_, &catalog_);
    }
    vm::VM& vm() { return simulation_->vm(); }

    Lot lot_;
    BuildModeCatalog catalog_;
    std::unique_ptr<LotBuilder> builder_;
};

TEST_F(DemoStairs, AFlightOfTheDemoSetIsBuiltClimbedRailedSoldAndUndone) {
    lot_.addTopLevel();
    for (int q = 0; q < 4; ++q) lot_.setFloorQuarter(1, 1, 2, q, 1);
    vm::VM& v = vm();
    ASSERT_EQ(catalog_.railingStepPrice, demo::kWallPrice);
    // The architecture and the funds before each step.
    std::vector<std::pair<LotArchitecture, int32_t>> before;
    auto step = [&](const BuildEditResult& r) {
        EXPECT_TRUE(r.ok) << r.message;
        return r;
    };
    auto mark = [&] { before.emplace_back(builder_->snapshot(), v.householdFunds()); };

    mark();
    const BuildEditResult flight =
        step(builder_->placeStairs(catalog_.modularStairs[0], {1, 2, 2}, 4, std::pair{6.0f, 2.5f}, false));
    EXPECT_EQ(flight.message, "16 steps of Escada Demo from (1,2) level 2 down to level 1 for \xC2\xA7" "400 (22 "
                              "objects, 0 ground points moved)");
    EXPECT_EQ(v.householdFunds(), before[0].second - 400);

    // The walk map climbs the flight: its ramp, and the stair link of its portal slots.
    ASSERT_EQ(v.walkMap->ramps().size(), 1u);
    const vm::WalkMap::Ramp& ramp = v.walkMap->ramps()[0];
    EXPECT_EQ((std::array{ramp.bottomX, ramp.bottomY, ramp.bottomLevel, ramp.topX, ramp.topY, ramp.topLevel}),
              (std::array{6, 2, 1, 1, 2, 2}));
    EXPECT_EQ(ramp.steps, 16);
    EXPECT_FALSE(v.walkMap->stairLinks().empty());
    EXPECT_EQ(v.walkMap->rampAt({3, 2, 1}), 0) << "a step tile carries the first ramp";
    EXPECT_EQ(v.walkMap->rampAt({3, 3, 1}), -1);

    const int16_t top = builder_->undoStack.back().added[1].id;  // the top step, after the landing
    mark();
    EXPECT_EQ(step(builder_->setRailing(top, 0, false)).message, "railing put on 16 steps for \xC2\xA7" "1120");
    mark();
    EXPECT_EQ(step(builder_->setRailing(top, 0, true)).cost, -1120);
    mark();
    step(builder_->setRailing(top, 1, false));
    mark();
    // Sold with one railing a step: the steps' price and the railings'.
    EXPECT_EQ(step(builder_->sellModularStairs(top)).message, "a flight of 22 objects sold for \xC2\xA7" "1520");
    EXPECT_TRUE(v.walkMap->ramps().empty());

    ASSERT_EQ(builder_->undoCount(), before.size());
    for (size_t i = before.size(); i-- > 0;) {
        ASSERT_TRUE(builder_->undo());
        EXPECT_EQ(builder_->snapshot(), before[i].first) << i;
        EXPECT_EQ(v.householdFunds(), before[i].second) << i;
    }
    EXPECT_TRUE(v.walkMap->ramps().empty());
}

}  // namespace
}  // namespace qvt
