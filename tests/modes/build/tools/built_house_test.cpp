// End to end on the demo's lot booted in a LotSimulation: a LotBuilder over its VM and a
// copy of its lot builds a room with covered walls and a floor, a fence with posts, an
// arch, a dormer (with the level above) and the automatic roof, each paid for; every undo
// gives back the architecture and the money, every redo takes them again; then the lot
// simulation takes the edited lot and the scene build draws it.
#include <gtest/gtest.h>

#include <memory>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/sim/lot_simulation.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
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
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::kSign;

// The material names given here are the ones searched for in the drawing's warnings at the end of
// the test.
BuildModeCatalog demoCatalog() {
    BuildModeCatalog catalog;
    catalog.floors.push_back({test::kHouseFloorCovering, true, "Demo tiles", "", "demo_tiles", "",
                              test::kHouseFloorCoveringCost});
    catalog.walls.push_back({test::kHouseWallCovering, false, "Demo paint", "", "demo_paint", "",
                             test::kHouseWallCoveringCost});
    catalog.fences.push_back({test::kHouseFence, "Demo fence", "", "fence_demo_rail", "fence_demo_diag",
                              "fence_demo_post", test::kHouseFenceCost, false});
    catalog.fenceArches.push_back({77, "arch_demo_center", "", "", "", "Demo arch", "", 60});
    return catalog;
}

class BuiltHouse : public test::DemoLotTest {
protected:
};

TEST_F(BuiltHouse, BuiltUndoneRedoneAndDrawn) {
    vm::VM& vm = simulation_->vm();
    // A copy of the simulation's lot, and the one the builder edits, so the snapshots and the
    // picture below are all taken from it.
    Lot lot = simulation_->lot();
    const BuildModeCatalog catalog = demoCatalog();
    LotBuilder builder(vm, lot, &catalog);
    ASSERT_EQ(vm.householdFunds(), demo::kFamilyFunds);

    // The lot's chair moves to where the room will stand.
    const vm::PlacementResult into = placement::testPlacement(vm, demo::kChairId, {3, 2, 1}, 0, false, std::nullopt);
    ASSERT_TRUE(into.ok) << into.reason;
    placement::applyPlacement(vm, demo::kChairId, into);
    EXPECT_EQ(vm.objectById(demo::kChairId)->data[vm::data::RoomNumber], 0);

    // A step's price is checked against both the reported cost and the change in funds. An empty
    // message is not compared.
    struct Step {
        const char* what;
        std::function<BuildEditResult()> run;
        int32_t price;
        std::string message;
    };
    // These point into the catalog's vectors, which must not change while the steps are in use;
    // the catalog being const ensures that.
    const BuildCatalogEntry* paint = &catalog.walls[0];
    const BuildCatalogEntry* tiles = &catalog.floors[0];
    // The order matters. The room must exist before its walls are covered, and the front is
    // painted after the inner sides: side 0 means both sides, but the inner ones already have the
    // paint, so just the 3 outer sides are charged, 27 at 9 each. The room's outline is 2 x (3 +
    // 2) = 10 sections at 70, its floor 6 tiles of 4 quarters at 12 a tile, and the arch continues
    // the fence from its end at (5,2).
    const std::vector<Step> steps = {
        {"the room", [&] { return builder.buildRoom(1, 1, 1, 4, 3); }, 700, "a room of 10 wall sections for " + kSign + "700"},
        {"its walls", [&] { return builder.coverRoomWalls(1, 2, 2, paint); }, 90, ""},
        {"the front's outside", [&] { return builder.paintWallRun(1, 1, 1, 4, 1, 0, paint); }, 27,
         "3 wall sides along the run covered with Demo paint for " + kSign + "27"},
        {"its floor", [&] { return builder.paintFloor(1, 1, 1, 3, 2, tiles, 15, 1); }, 72,
         "24 quarter tiles floored with Demo tiles for " + kSign + "72"},
        {"the fence", [&] { return builder.drawFence(1, 5, 2, 5, 5, catalog.fences[0]); }, 135,
         "3 sections of Demo fence for " + kSign + "135"},
        {"the arch", [&] { return builder.placeArch(1, 5, 1, 5, 2, catalog.fenceArches[0]); }, 60,
         "Demo arch on (5,1)-(5,2) for " + kSign + "60"},
        {"the dormer", [&] { return builder.placeDormer(6, 1, 6, 3, 6); }, 560,
         "a 1-wide gable dormer at (6,3)-(9,4) for " + kSign + "560"},
        {"the roof", [&] { return builder.autoRoof(1, false); }, 0, "1 auto roofs of tool 1"},
    };
    std::vector<LotArchitecture> before;
    std::vector<int32_t> fundsBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the step runs, so that entry i is the state which undoing step i has to
        // restore.
        before.push_back(builder.snapshot());
        fundsBefore.push_back(vm.householdFunds());
        const BuildEditResult r = step.run();
        ASSERT_TRUE(r.ok) << r.message;
        if (!step.message.empty()) {
            EXPECT_EQ(r.message, step.message);
        }
        EXPECT_EQ(r.cost, step.price);
        EXPECT_EQ(vm.householdFunds(), fundsBefore.back() - step.price);
    }
    const LotArchitecture built = builder.snapshot();
    const int32_t fundsBuilt = vm.householdFunds();
    // The steps add up to 1644. The automatic roof is free and so is missing from the sum.
    EXPECT_EQ(fundsBuilt, demo::kFamilyFunds - (700 + 90 + 27 + 72 + 135 + 60 + 560));
    EXPECT_EQ(lot.levelCount, 3) << "the dormer added the level above the ground";
    EXPECT_EQ(lot.fencePosts.size(), 4u + 4u) << "the demo's four and the new fence's four";
    // The number is read from the walk map at another tile of the room, (2,2), and 0 would mean no
    // room. The chair was not moved after the walls went up, so its matching number comes from the
    // edit itself.
    const uint16_t room = vm.walkMap->roomAt({2, 2, 1});
    ASSERT_NE(room, 0);
    EXPECT_EQ(vm.objectById(demo::kChairId)->data[vm::data::RoomNumber], room) << "the chair is in the room";

    // Walks back from the last step to the first; testing i before lowering it keeps the unsigned
    // index from wrapping at 0. The free roof counts as an undo step of its own even though the
    // funds do not move.
    for (size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE(steps[i].what);
        ASSERT_TRUE(builder.undo());
        EXPECT_TRUE(builder.snapshot() == before[i]);
        EXPECT_EQ(vm.householdFunds(), fundsBefore[i]);
    }
    EXPECT_EQ(vm.objectById(demo::kChairId)->data[vm::data::RoomNumber], 0) << "no room any more";
    // Redo returns false once nothing is left to redo, which ends the loop. Only the final state
    // is compared, not each step on the way.
    while (builder.redo()) {
    }
    EXPECT_TRUE(builder.snapshot() == built);
    EXPECT_EQ(vm.householdFunds(), fundsBuilt);
    // The room has to come back under the same number as before the undos, since the chair is
    // compared with the value read then.
    EXPECT_EQ(vm.objectById(demo::kChairId)->data[vm::data::RoomNumber], room);

    // Drawn as the lot scene draws it, from the simulation's lot.
    const Picture picture = drawLot(lot, {-3.5f, -5.0f, 8.5f}, {4.0f, 3.0f, 0}, 0.8f, 60);
    // A material the drawing could not find would be named in these warnings, so this tells a
    // missing material apart from a mere difference in the picture.
    const std::string& missing = picture.warnings;
    EXPECT_EQ(missing.find("demo_tiles"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("demo_paint"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("roof_slab"), std::string::npos) << missing;
    const RgbaImage& image = picture.image;
    // The comparison returns a list of faults, empty when the picture matches, and each one is
    // reported as a failure of its own.
    for (const std::string& fault : test::compareWithExpected(image, test::sourceFolder("tests/modes/build/tools/expected"),
                                                              "built_house.png", "qvt-built-house"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
