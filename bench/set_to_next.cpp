// Set to Next's full loops over a lot of 2000 objects (1000 persons, 1000 objects of one
// GUID) for search types 0 (every object), 1 (persons) and 4 (a GUID), beside a plain walk
// of the object table, in the same run. Each iteration is one whole loop, from 0 to the
// second branch, through the primitive's handler as a tree would call it.
#include <benchmark/benchmark.h>

#include "tests/support/test_lot.h"
#include "vm/primitives/primitives.h"

namespace {

using namespace qvt;
using test::BhavAssembler;
using test::Target;

constexpr int kObjects = 2000;
constexpr uint16_t kThing = 0x80, kTavi = 0x81, kMain = 0x1000;
constexpr uint32_t kThingGuid = 0x51E70001;

struct Lot {
    test::LotVm lot;
    vm::Thread thread;
    Behavior::Instruction instruction;

    Lot() {
        test::TestLot fixture;
        fixture.tree(test::kLotGroup, kMain,
                     BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        fixture.objectType(test::kLotGroup, kThing, kThingGuid, kMain);
        fixture.objectType(test::kLotGroup, kTavi, 0x51E70002, kMain, 0, 2);
        lot = fixture.open();
        for (int i = 0; i < kObjects; ++i) lot.vm->createObject(test::kLotGroup, i % 2 ? kTavi : kThing);
        thread = lot.vm->makeThread(1, kMain, {}, 0, 0);
        instruction.opcode = 31;
        instruction.nodeVersion = 1;
    }

    // One loop of the search type; how many objects it found.
    int loop(uint8_t type, uint32_t guid = 0) {
        instruction.operand = {uint8_t(guid), uint8_t(guid >> 8), uint8_t(guid >> 16), uint8_t(guid >> 24), type};
        vm::Frame& frame = thread.frames.back();
        vm::Context context{*lot.vm, thread, frame, instruction};
        frame.stackObject = 0;
        int found = 0;
        while (vm::setToNext(context) == vm::Exit::True) ++found;
        return found;
    }
};

Lot& lot() {
    static Lot shared;
    return shared;
}

void BM_PlainWalkOfTheObjectTable(benchmark::State& state) {
    const vm::VM& vm = *lot().lot.vm;
    for (auto _ : state) {
        int found = 0;
        for (const vm::Object* object : vm.objectTable) found += object != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainWalkOfTheObjectTable);

void BM_SetToNextLoop(benchmark::State& state) {
    const auto type = static_cast<uint8_t>(state.range(0));
    const uint32_t guid = type == 4 ? kThingGuid : 0;
    Lot& l = lot();
    const int expected = type == 0 ? kObjects : kObjects / 2;
    if (l.loop(type, guid) != expected) state.SkipWithError("the loop found the wrong number of objects");
    for (auto _ : state) benchmark::DoNotOptimize(l.loop(type, guid));
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetLabel(type == 0 ? "type 0: every object" : type == 1 ? "type 1: persons" : "type 4: one GUID");
}
BENCHMARK(BM_SetToNextLoop)->Arg(0)->Arg(1)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
