// The lot simulation: its boot of a saved lot (the log, the status line, a fresh start),
// the fixed-rate clock of advance (backwards and stalled clocks, pauses, speeds, the
// catch-up limit), the floor heights and build mode's lot edits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "platform/environment.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/playable_lot.h"
#include "tests/support/temp_dir.h"
#include "vm/state/saved_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

class Simulation : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = test::writePackage(dir / "Data" / "objects.package", lot.code);
        lotPath = test::writePackage(dir / "N001" / "Lots" / "N001_Lot1.package", lot.lot);
        test::writePackage(dir / "N001" / "Characters" / lot.characterFile, lot.character);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        package.emplace(lotPath);
        house = readLot(*package);
    }

    // The simulation with its boot log.
    std::unique_ptr<LotSimulation> boot(bool restart, std::string* log = nullptr) {
        ::testing::internal::CaptureStderr();
        auto simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, restart);
        const std::string text = ::testing::internal::GetCapturedStderr();
        if (log) *log = text;
        return simulation;
    }

    test::TempDir dir;
    const PlayableLot lot = test::playableLot();
    fs::path lotPath;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot house;
};

TEST_F(Simulation, BootsTheSavedLotWhereItWasSaved) {
    std::string log;
    const auto simulation = boot(false, &log);
    EXPECT_EQ(log,
              "quolvet: vm constructed\n"
              "quolvet: loading saved objects\n"
              "quolvet: saved objects 4, arrivals\n"
              "quolvet: arrivals done, neighborhood\n"
              "quolvet: neighborhood 0, loading lot into the VM\n"
              "quolvet: lot loaded, 4 created, resuming\n"
              "quolvet: saved lot resumed\n");
    EXPECT_EQ(simulation->status, "4 of 4 saved objects in the VM, 4 resumed from their saved stacks, 0 fresh Mains, 09:41");
    const vm::VM& vm = simulation->vm();
    EXPECT_EQ(vm.lot, &simulation->lot());
    EXPECT_TRUE(vm.inLotSimulation);
    EXPECT_DOUBLE_EQ(vm.clock.tickRate, 1000.0 / 42.0);
    EXPECT_TRUE(simulation->firstDayArrivals.empty());
    EXPECT_EQ(simulation->simTime, 0.0);

    const auto fresh = boot(true);
    EXPECT_EQ(fresh->status, "4 of 4 saved objects in the VM, from their Inits, 4 Mains");
}

// Objects the game data does not define are reported under the lot's file name, and the
// boot goes on without them.
TEST_F(Simulation, ReportsTheObjectsItCouldNotCreate) {
    index = std::make_unique<ResourceIndex>(std::vector<fs::path>{}, nullptr);
    std::string log;
    const auto simulation = boot(false, &log);
    EXPECT_NE(log.find("quolvet: lot loaded, 1 created, resuming\n"), std::string::npos) << log;
    EXPECT_NE(log.find("quolvet: N001_Lot1.package: object 3 () not created: no OBJD with GUID"), std::string::npos)
        << log;
    EXPECT_EQ(simulation->status.rfind("1 of 4 saved objects in the VM", 0), 0u) << simulation->status;
}

// A lot package with its house but no saved state boots empty.
TEST_F(Simulation, ALotWithoutSavedObjectsBootsEmpty) {
    std::vector<test::PackageResource> house;
    for (const test::PackageResource& r : lot.lot) {
        const uint32_t t = r.key.type;
        if (t == saved::kObjectModuleType || t == saved::kSimulatorType || t == saved::kSaveTypeTableType) continue;
        if (t == objectRecordTag(0) || t == objectRecordTag(1) || t == objectRecordTag(2)) continue;
        house.push_back(r);
    }
    package.reset();
    test::writePackage(lotPath, house);
    package.emplace(lotPath);
    std::string log;
    const auto simulation = boot(false, &log);
    EXPECT_NE(log.find("quolvet: saved objects 0, arrivals\n"), std::string::npos) << log;
    EXPECT_NE(log.find("quolvet: lot loaded, 0 created, resuming\n"), std::string::npos) << log;
    EXPECT_TRUE(simulation->vm().objects.empty());
    simulation->advance(0.1);
    EXPECT_EQ(simulation->vm().clock.tickCount, 3u);
}

TEST_F(Simulation, AdvanceRunsTicksAtTheFixedRate) {
    const auto simulation = boot(false);
    vm::VM& vm = simulation->vm();
    const uint64_t start = vm.clock.tickCount;
    const auto ticksRun = [&] { return vm.clock.tickCount - start; };

    // The first frame counts from wall time 0, limited to a quarter second.
    EXPECT_DOUBLE_EQ(simulation->advance(100.0), 0.25);
    EXPECT_EQ(ticksRun(), 6u);  // floor(0.25 * 1000 / 42) + 1
    // A clock that goes back adds nothing; one that stalls for 10 s adds a quarter second.
    EXPECT_DOUBLE_EQ(simulation->advance(99.0), 0.25);
    EXPECT_EQ(ticksRun(), 6u);
    EXPECT_DOUBLE_EQ(simulation->advance(109.0), 0.5);
    EXPECT_EQ(ticksRun(), 12u);
    EXPECT_NEAR(simulation->advance(109.042), 0.542, 1e-9);
    EXPECT_EQ(ticksRun(), 13u);

    // Fastest speed, 500 ticks a second: slow frames keep their time, up to a frame of a
    // second, the most a frame may run; a longer stall adds a quarter second, 125 ticks.
    vm.globals[vm::global::GameSpeed] = 4;
    struct Frame {
        double at;
        uint64_t ticks;
    };
    for (const Frame frame : {Frame{109.542, 250}, Frame{110.542, kMaxCatchUpTicks}, Frame{120.542, 125}}) {
        const uint64_t before = vm.clock.tickCount;
        simulation->advance(frame.at);
        EXPECT_NEAR(static_cast<double>(vm.clock.tickCount - before), static_cast<double>(frame.ticks), 1) << frame.at;
        EXPECT_LE(vm.clock.tickCount - before, kMaxCatchUpTicks);
    }
    vm.globals[vm::global::GameSpeed] = 1;
    const uint64_t after = vm.clock.tickCount;
    simulation->advance(120.584);
    EXPECT_LE(vm.clock.tickCount - after, 2u);

    // Paused: time stands.
    vm.globals[vm::global::Paused] = 1;
    const double paused = simulation->simTime;
    const uint64_t stopped = vm.clock.tickCount;
    simulation->advance(121.0);
    EXPECT_EQ(simulation->simTime, paused);
    EXPECT_EQ(vm.clock.tickCount, stopped);
}

// Under QVT_AUTONOMY_LOG every decision of the VM's autonomy is printed with the tick.
TEST_F(Simulation, TheAutonomyLogPrintsEachDecision) {
    const env::ScopedOverride set("QVT_AUTONOMY_LOG", "1");
    const auto simulation = boot(false);
    const vm::DecisionHook& hook = simulation->vm().interactions.decisionHook;
    ASSERT_TRUE(hook);
    vm::AutonomyDecision decision;
    decision.chooser = PlayableLot::kTavi;
    ::testing::internal::CaptureStderr();
    hook(decision);
    decision.success = 1;
    decision.ranked.push_back({PlayableLot::kChair, 0, "Sit", 1.0f, 2.0f});
    hook(decision);
    const auto tick = std::to_string(simulation->vm().clock.tickCount);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "autonomy: tick " + tick + " Tavi 5: nothing\nautonomy: tick " + tick + " Tavi 5: \"Sit\" on object 3\n");

    const env::ScopedOverride unset("QVT_AUTONOMY_LOG", std::nullopt);
    EXPECT_FALSE(boot(false)->vm().interactions.decisionHook);
}

// While a dialog waits for the player no tick runs and no time builds up: once it is
// answered the lot goes on from the tick it stopped at.
TEST_F(Simulation, AWaitingDialogStopsTheClock) {
    const auto simulation = boot(false);
    vm::VM& vm = simulation->vm();
    simulation->advance(1.0);
    const uint64_t stopped = vm.clock.tickCount;
    vm.dialogs.open[1] = vm::Dialog{};
    EXPECT_EQ(simulation->speedFactor(), 0.0);
    for (double wall = 1.1; wall < 5; wall += 0.1) simulation->advance(wall);
    EXPECT_EQ(vm.clock.tickCount, stopped);
    vm.dialogs.open.clear();
    simulation->advance(5.042);
    EXPECT_LE(vm.clock.tickCount - stopped, 2u);
}

TEST_F(Simulation, SpeedFactorFollowsTheGameSpeed) {
    const auto simulation = boot(false);
    vm::VM& vm = simulation->vm();
    const std::pair<int16_t, double> cases[] = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 3.0}, {4, 21.0}, {5, 1.0}};
    for (const auto& [speed, factor] : cases) {
        vm.globals[vm::global::GameSpeed] = speed;
        EXPECT_EQ(simulation->speedFactor(), factor) << "speed " << speed;
    }
    vm.globals[vm::global::Paused] = 1;
    EXPECT_EQ(simulation->speedFactor(), 0.0);
}

TEST_F(Simulation, FloorHeightsClampToTheLotAndItsLevels) {
    const auto simulation = boot(false);
    // Build mode's edit: two levels, the ground rising with x, the upper one at 3, a pool
    // of depth 0.5 on level 1 from (1, 1) to (3, 3).
    Lot edited = simulation->lot();
    const uint32_t w = edited.width, d = edited.height;
    ASSERT_GE(w, 4u);
    ASSERT_GE(d, 4u);
    edited.firstLevel = 0;
    edited.levelCount = 2;
    edited.elevations.clear();
    for (int level = 0; level < 2; ++level) {
        for (uint32_t x = 0; x <= w; ++x) {
            for (uint32_t y = 0; y <= d; ++y) edited.elevations.push_back(level == 0 ? static_cast<float>(x) : 3.0f);
        }
    }
    edited.pools = {LotPool{1, 1, 1, 1, 2, 2, 0.5f, 0, 0}};
    edited.objects.clear();
    edited.wallPatternNames[7] = "a1000001";
    edited.waterLevels.assign((w + 1) * (d + 1), -2.0f);
    edited.terrainPaintBase = "sand";
    simulation->replaceLot(edited);
    EXPECT_EQ(simulation->lot().pools, edited.pools);
    EXPECT_EQ(simulation->lot().wallPatternNames, edited.wallPatternNames);
    EXPECT_EQ(simulation->lot().waterLevels, edited.waterLevels);
    EXPECT_EQ(simulation->lot().terrainPaintBase, "sand");
    EXPECT_EQ(simulation->lot().elevations, edited.elevations);
    EXPECT_NE(simulation->lot().objects, edited.objects) << "objects are not build mode's";

    const auto width = static_cast<float>(w);
    const struct {
        int level;
        float x, y;
        float height;
    } cases[] = {
        {1, 0.5f, 3.5f, 0.5f},          // the ground
        {1, -5.0f, 0.5f, 0.0f},         // off the lot: its nearest edge
        {1, width + 5, 0.5f, width},
        {1, NAN, 0.5f, 0.0f},
        {0, 0.5f, 3.5f, 0.5f},          // below the first level: the first
        {-3, 0.5f, 3.5f, 0.5f},
        {2, 0.5f, 3.5f, 3.0f},          // the upper level
        {7, 0.5f, 3.5f, 3.0f},          // above the top: the top
        {1, 1.5f, 2.5f, 3.0f - 0.5f},   // in the pool: its level's floor less its depth
        {1, 3.0f, 2.5f, 3.0f},          // the pool's far edge is outside it
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(simulation->floorHeight(c.level, c.x, c.y), c.height)
            << "level " << c.level << " at " << c.x << ", " << c.y;
    }
    EXPECT_FLOAT_EQ(simulation->floorHeightFunction()(1, 0.5f, 3.5f), 0.5f);

    simulation->replaceLot(simulation->lot());
    EXPECT_EQ(simulation->lot().pools, edited.pools);
    Lot other = edited;
    other.width += 1;
    EXPECT_THROW(simulation->replaceLot(other), std::invalid_argument);
}

}  // namespace
}  // namespace qvt
