// A lot in play at the fastest speed: LotSimulation::advance over frames of 1/30 s on a
// generated lot of 300 objects and 8 Tavis, beside VM::tick run as many times on an
// identical lot booted the same way, in one run. The advance's counters give the ticks a
// second and how many times faster than real time the lot plays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr double kFrame = 1.0 / 30.0;
constexpr int16_t kFastest = 4;

struct PlayedLot {
    test::TempDir dir{"qvt-bench-lot"};
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;

    PlayedLot() {
        demo::writeDemoGame(dir.path(), {8, 291, 40});  // 300 objects: 291 chairs, the fridge, 8 Tavis
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "English");
        const auto lotPath = demo::lotPackage(dir.path());
        package.emplace(lotPath);
        Lot house = readLot(*package);
        house.reconcileObjects(lotPath, index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        simulation->vm().globals[vm::global::GameSpeed] = kFastest;
    }
};

PlayedLot& playedLot() {
    static PlayedLot lot;
    return lot;
}

PlayedLot& tickedLot() {
    static PlayedLot lot;
    return lot;
}

void advanceAtTheFastestSpeed(benchmark::State& state) {
    LotSimulation& simulation = *playedLot().simulation;
    const uint64_t firstTick = simulation.vm().clock.tickCount;
    const double firstTime = simulation.simTime;
    double wall = 0;
    for (auto _ : state) {
        wall += kFrame;
        benchmark::DoNotOptimize(simulation.advance(wall));
    }
    const auto ticks = static_cast<double>(simulation.vm().clock.tickCount - firstTick);
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
    state.counters["x real time"] = benchmark::Counter(simulation.simTime - firstTime, benchmark::Counter::kIsRate);
    state.counters["ticks/frame"] = ticks / static_cast<double>(state.iterations());
}

// As many ticks as one advance at the fastest speed runs: 1/30 s times 21 at 1000/42 ticks a
// second, 16 or 17.
void tickAsOften(benchmark::State& state) {
    vm::VM& machine = tickedLot().simulation->vm();
    const double perFrame = kFrame * 21.0 * kLotTickRate;
    double owed = 0;
    uint64_t ticks = 0;
    for (auto _ : state) {
        owed += perFrame;
        for (; owed >= 1; owed -= 1, ++ticks) machine.tick();
    }
    state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}

BENCHMARK(advanceAtTheFastestSpeed)->Unit(benchmark::kMillisecond);
BENCHMARK(tickAsOften)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
