// The per-tick animation update: 300 objects with 8 looping slots each and no event trees,
// beside a plain loop over the same records that advances their time and ends their
// cycles (what any correct update must at least do), in the same run; the ratio is
// printed from the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/figures.h"
#include "tests/support/test_lot.h"
#include "vm/animation/animation.h"

namespace {

using namespace qvt;

constexpr int kObjects = 300;
constexpr int kSlots = 8;
constexpr uint16_t kType = 0x80;

test::LotVm makeLot() {
    test::TestLot lot;
    for (int i = 0; i < kSlots; ++i) {
        Animation a;
        a.name = "loop" + std::to_string(i);
        a.length = 700.0f + 100.0f * static_cast<float>(i);
        lot.animation(a);
    }
    lot.tree(test::kLotGroup, 0x1000, test::BhavAssembler("Main").instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue()))
        .objectType(test::kLotGroup, kType, 0x1234, 0x1000);
    test::LotVm l = lot.open();
    vm::VM& vm = *l.vm;
    for (int i = 0; i < kObjects; ++i) {
        vm::Object& object = vm.createObject(test::kLotGroup, kType);
        for (int s = 0; s < kSlots; ++s) {
            vm::AnimSlot& slot = object.animation.slots.emplace_back();
            slot.name = "loop" + std::to_string(s);
            slot.duration = vm.animations.durationMs(slot.name);
            slot.loops = 32767;  // never ends within the run
            slot.msPerTick = 1000.0f / 30.0f * (1.0f + 0.05f * static_cast<float>(s));
            slot.objectId = object.id;
        }
    }
    return l;
}

void BM_UpdateAnimations(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vm.updateAnimations();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["slots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects * kSlots, benchmark::Counter::kIsRate);
    state.counters["us_per_tick"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateAnimations)->Unit(benchmark::kMicrosecond);

// The same records, walked in the table: each slot's time advanced and its cycle ended when
// the time passes its duration.
void BM_PlainTimeLoop(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    double seconds = 0;
    int64_t cycleEnds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (vm::Object* object : vm.objectTable) {
            if (!object) continue;
            for (vm::AnimSlot& slot : object->animation.slots) {
                slot.time += slot.msPerTick;
                if (slot.time >= slot.duration) {
                    slot.time -= slot.duration;
                    ++slot.cycle;
                    ++cycleEnds;
                }
            }
        }
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(cycleEnds);
    state.counters["us_per_tick"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainTimeLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double update = figures("BM_UpdateAnimations", "us_per_tick");
    const double plain = figures("BM_PlainTimeLoop", "us_per_tick");
    if (update > 0 && plain > 0) {
        std::printf("updateAnimations: %.2f us a tick, plain loop: %.2f us a tick, ratio %.2f (%s)\n", update, plain,
                    update / plain, figures.basis("BM_UpdateAnimations").c_str());
    }
    return 0;
}
