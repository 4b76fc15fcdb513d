// Find Best Interaction over 300 objects of 10 advertised interactions, half of them with
// check trees of 50 instructions that it runs before ranking, beside those check trees
// run alone through runOneTickTree in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/figures.h"
#include "res/resource_key.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/test_lot.h"
#include "vm/interaction/interaction_table.h"
#include "vm/interaction/tree_side_effects.h"
#include "vm/primitives/check_trees.h"

namespace {

using namespace qvt;
using test::BhavAssembler;
using test::Operand;
using test::Target;
namespace op = test::op;

constexpr int kObjects = 300;
constexpr int kEntries = 10;
// The first 5 entries of the table get the tree, so one iteration runs 300 * 5 = 1500 check trees
// alone. Keep it at or below kEntries, or the baseline runs more trees than the table names.
constexpr int kChecked = 5;  // entries with a check tree
constexpr uint16_t kPersonType = 0x80;
constexpr uint16_t kObjectType = 0x81;
constexpr uint16_t kTable = 0x181;
constexpr uint16_t kMain = 0x1000;
constexpr uint16_t kAction = 0x1001;
constexpr uint16_t kCheck = 0x1002;

// 49 Expressions, one of which writes the check-tree advertisements (so autonomy runs the
// tree before ranking), then a test that returns true.
BhavAssembler checkTree() {
    BhavAssembler a("Check");
    // The one expression here whose target is not a temp, and so the advertisement write mentioned
    // above.
    a.expression({29, 5}, op::Assign, Operand::literal(120));
    for (int i = 0; i < 24; ++i) {
        a.expression(Operand::temp(1), op::Add, Operand::literal(3));
        a.expression(Operand::temp(2), op::Xor, Operand::temp(1));
    }
    // Temp 0 is compared with itself and both outcomes return true, so the check never rules an
    // entry out.
    a.expression(Operand::temp(0), op::Equal, Operand::temp(0), Target::returnTrue(), Target::returnTrue());
    return a;
}

// Objects are kept by id, which is the form makeThread and runOneTickTree are given below.
struct Lot {
    test::LotVm l;
    int16_t person = 0;
    std::vector<int16_t> objects;
};

Lot makeLot() {
    test::TestLot lot;
    const BhavAssembler idle = BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue());
    lot.tree(test::kLotGroup, kMain, idle).tree(test::kLotGroup, kAction, idle).tree(test::kLotGroup, kCheck, checkTree());
    lot.objectType(test::kLotGroup, kPersonType, 0x1234, kMain, 0, 2);
    lot.objd(test::kLotGroup, kObjectType,
             test::ObjdBuilder().name("thing").wordCount(64).word(objd_word::Type, 4).word(objd_word::InteractionTable, kTable)
                 .guid(0x5678));
    lot.functions(test::kLotGroup, kObjectType, {0, kMain});
    Ttab table;
    table.version = 70;
    for (int i = 0; i < kEntries; ++i) {
        TtabEntry e;
        e.actionTree = kAction;
        // 0 stands for no check tree, which leaves entries 5 to 9 without one.
        e.checkTree = i < kChecked ? kCheck : 0;
        e.a = static_cast<uint16_t>(i);
        e.d = 1;  // no attenuation
        std::vector<TtabMotive> ads(16);
        // The advertised values grow with i: 10 to 73 for motive 5 and 5 to 14 for motive 6. The
        // entries therefore rank differently. The objects share one table, so between them only
        // the position makes a difference.
        ads[5] = {static_cast<uint16_t>(10 + 7 * i), 0, 0};
        ads[6] = {static_cast<uint16_t>(5 + i), 10, 3};
        e.motives = {ads};
        table.entries.push_back(e);
    }
    lot.resource({type::TTAB, test::kLotGroup, kTable, 0}, test::buildTtab(table));
    // An adult's motive curves: flat above 50, steep below.
    test::StringTableBuilder curves;
    // One curve for each of the 16 motives that an entry's ads vector covers. Between the given
    // points the slope is 3 from -100 to 0, 2 from 0 to 50 and 0.2 above 50.
    for (int m = 0; m < 16; ++m) curves.add("(-100;-400)(0;-100)(50;0)(100;10)", 1);
    lot.strings(vm::kGlobalGroup, 651, curves);
    Lot out;
    out.l = lot.open();
    vm::VM& vm = *out.l.vm;
    vm::Object& person = vm.createObject(test::kLotGroup, kPersonType);
    person.person->data[58] = 25;
    person.x = person.y = 0.5f;
    out.person = person.id;
    for (int i = 0; i < kObjects; ++i) {
        vm::Object& o = vm.createObject(test::kLotGroup, kObjectType);
        // The objects fill a grid of 20 columns and 15 rows, beside the person at (0.5, 0.5).
        // Object 45 stands at (6, 3) and the last one, 299, at (20, 15).
        o.x = static_cast<float>(1 + i % 20);
        o.y = static_cast<float>(1 + i / 20);
        out.objects.push_back(o.id);
    }
    return out;
}

// One iteration: a Find Best Interaction, then the same check trees alone; alternating the
// two keeps a noisy machine from favouring either.
void BM_FindBestInteractionBesideItsCheckTrees(benchmark::State& state) {
    Lot lot = makeLot();
    vm::VM& vm = *lot.l.vm;
    Behavior::Instruction in;
    in.opcode = 3;
    // The same number is used to look the primitive up in the loop; change both together.
    const int16_t args[] = {1};
    double find = 0;
    double alone = 0;
    bool found = true;
    for (auto _ : state) {
        // Each search gets a new thread, so nothing is left in it from the iteration before. It is
        // built before the clock starts and counts towards neither figure.
        vm::Thread thread = vm.makeThread(lot.person, kMain, {}, 0, 0);
        vm::Context c{vm, thread, thread.frames.back(), in};
        auto start = std::chrono::steady_clock::now();
        // After one search that finds nothing, && skips the call in the remaining iterations. The
        // times are then meaningless, which is why the run is marked as an error after the loop.
        found = found && (*vm.primitives.find(3))(c) == vm::Exit::True;
        auto middle = std::chrono::steady_clock::now();
        for (const int16_t object : lot.objects) {
            for (int i = 0; i < kChecked; ++i) {
                // Zeroed for each tree, because the tree adds to temps 1 and 2 and would otherwise
                // start from the values left by the last one.
                std::array<int16_t, 8> temps{};
                benchmark::DoNotOptimize(vm::runOneTickTree(vm, temps, lot.person, object, object, kCheck, args, 0));
            }
        }
        auto end = std::chrono::steady_clock::now();
        find += std::chrono::duration<double>(middle - start).count();
        alone += std::chrono::duration<double>(end - middle).count();
    }
    if (!found) state.SkipWithError("nothing found");
    const auto n = static_cast<double>(state.iterations());
    state.counters["find_ms"] = find / n * 1e3;
    state.counters["alone_ms"] = alone / n * 1e3;
    // Both sums cover the same iterations, so the count cancels out and the ratio needs no
    // division by n.
    state.counters["ratio"] = find / alone;
}
BENCHMARK(BM_FindBestInteractionBesideItsCheckTrees)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const std::string name = "BM_FindBestInteractionBesideItsCheckTrees";
    const double find = figures(name, "find_ms"), alone = figures(name, "alone_ms");
    // A run whose filter leaves the benchmark out has no figures to print, and the test also keeps
    // alone from being a zero divisor.
    if (find > 0 && alone > 0) {
        std::printf("find best interaction: %.2f ms, its %d check trees alone: %.2f ms, ratio %.2f (%s)\n", find,
                    kObjects * kChecked, alone, find / alone, figures.basis(name).c_str());
    }
    return 0;
}
