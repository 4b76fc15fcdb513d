// The per-tick animation update: 300 objects with 8 looping slots each and no event trees,
// beside a plain loop that advances the same time fields, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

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

double updateSeconds = 0;
double plainSeconds = 0;
uint64_t updateTicks = 0;
uint64_t plainTicks = 0;

void BM_UpdateAnimations(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vm.updateAnimations();
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++updateTicks;
    }
    state.counters["slots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects * kSlots, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateAnimations)->Unit(benchmark::kMicrosecond);

// The same records, only their time advanced.
void BM_PlainTimeLoop(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [id, object] : vm.objects) {
            for (vm::AnimSlot& slot : object->animation.slots) slot.time += slot.msPerTick;
        }
        benchmark::ClobberMemory();
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++plainTicks;
    }
}
BENCHMARK(BM_PlainTimeLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (updateTicks > 0 && plainTicks > 0) {
        const double update = updateSeconds / static_cast<double>(updateTicks);
        const double plain = plainSeconds / static_cast<double>(plainTicks);
        std::printf("updateAnimations: %.2f us a tick, plain loop: %.2f us a tick, ratio %.2f\n", update * 1e6,
                    plain * 1e6, update / plain);
    }
    return 0;
}
