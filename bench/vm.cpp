// The interpreter's speed: an Expression-heavy loop run by 200 objects at the tick's
// budget, beside a minimal switch-dispatched loop over the same instructions in the same
// run, and the cost of one tree call and return.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/figures.h"
#include "tests/support/test_lot.h"

namespace {

using namespace qvt;
using test::BhavAssembler;
using test::Operand;
using test::Target;
namespace op = test::op;

constexpr int kObjects = 200;
constexpr uint16_t kType = 0x80;
constexpr uint16_t kLoopTree = 0x1000;
constexpr uint16_t kCaller = 0x1001;
constexpr uint16_t kCallee = 0x1002;

// Never ends: the budget stops it.
BhavAssembler loopTree() {
    // Seven instructions a pass. From zeros, the first pass gives temp 0 = 1, temp 1 = 3, local 0
    // = -3, temp 2 = -3 and local 1 = 0. Both branches of the last comparison lead to "top", so
    // reaching 30000 does not end the loop. An operator or operand scope added here also needs a
    // case in `runMinimal` or `cell`, or the two loops stop doing the same work.
    BhavAssembler a("Loop");
    a.locals(2);
    a.label("top").expression(Operand::temp(0), op::Add, Operand::literal(1));
    a.expression(Operand::temp(1), op::Assign, Operand::temp(0));
    a.expression(Operand::temp(1), op::Multiply, Operand::literal(3));
    a.expression(Operand::local(0), op::Subtract, Operand::temp(1));
    a.expression(Operand::temp(2), op::Xor, Operand::local(0));
    a.expression(Operand::local(1), op::And, Operand::temp(2));
    a.expression(Operand::temp(0), op::Less, Operand::literal(30000), Target::label("top"), Target::label("top"));
    return a;
}

BhavAssembler callerTree() {
    // Both results of the call lead back to the call itself, so this tree too runs until its
    // budget is spent.
    BhavAssembler a("Caller");
    a.label("top").call(kCallee, {}, Target::label("top"), Target::label("top"));
    return a;
}

BhavAssembler calleeTree() {
    // A single instruction that compares temp 0 with itself, so it returns true. With the caller's
    // call that makes two instructions a round, the figure BM_TreeCallAndReturn divides by.
    BhavAssembler a("Callee");
    a.instruction(2, test::expressionOperand(Operand::temp(0), op::Equal, Operand::temp(0)), Target::returnTrue(),
                  Target::returnFalse());
    return a;
}

test::LotVm makeLot() {
    test::TestLot lot;
    lot.tree(test::kLotGroup, kLoopTree, loopTree())
        .tree(test::kLotGroup, kCaller, callerTree())
        .tree(test::kLotGroup, kCallee, calleeTree())
        .objectType(test::kLotGroup, kType, 0x1234, kLoopTree);
    test::LotVm l = lot.open();
    // BM_VmExpressionLoop makes its threads for the ids 1 to kObjects, so the number of objects
    // here and the number of threads there must change together.
    for (int i = 0; i < kObjects; ++i) l.vm->createObject(test::kLotGroup, kType);
    return l;
}

void BM_VmExpressionLoop(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    std::vector<vm::Thread> threads;
    uint64_t instructions = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A thread that has used up its budget is finished, so new ones are made for each
        // iteration, with the timer paused to leave their creation out.
        threads.clear();
        for (int id = 1; id <= kObjects; ++id) threads.push_back(vm.makeThread(static_cast<int16_t>(id), kLoopTree, {}, 0, 0));
        state.ResumeTiming();
        // A clock of its own around the runs alone: neither the pausing and resuming nor the
        // summing of the counts below enters `seconds`.
        const auto start = std::chrono::steady_clock::now();
        for (vm::Thread& t : threads) vm.runThread(t, vm::kInstructionBudget);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const vm::Thread& t : threads) instructions += t.instructionCount;
    }
    benchmark::DoNotOptimize(threads.data());
    // This counter is divided by the library's measured time, while "rate" below is already
    // divided by `seconds`; `main` reads "rate".
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
    // rfind at position 0 tests for a prefix. A tree that returned or failed early would leave
    // some other text, and its rate would mean nothing.
    if (threads.front().errorText.rfind("instruction budget exhausted", 0) != 0) state.SkipWithError("loop did not run");
    state.counters["rate"] = static_cast<double>(instructions) / seconds;
}
BENCHMARK(BM_VmExpressionLoop)->Unit(benchmark::kMillisecond);

// The same instruction array, run by a switch over the operators with the operands in plain
// arrays: what any interpreter of these instructions must at least do.
struct MinimalState {
    int16_t temps[8] = {};
    int16_t locals[2] = {};
};

// Gives both operands as pointers, whether they are variables or literals. A literal is put in the
// caller's slot, which must outlive the pointer; a write to it is lost with the slot. Scopes other
// than 8 and 25 are read as literals. The masks keep the index inside the arrays.
int16_t* cell(MinimalState& s, uint8_t scope, uint16_t value, int16_t& literal) {
    switch (scope) {
        case 8: return &s.temps[value & 7];
        case 25: return &s.locals[value & 1];
        default:
            literal = static_cast<int16_t>(value);
            return &literal;
    }
}

// Runs from instruction 0 until the budget is spent or a branch is not a Goto. `loopTree` has no
// such branch, so for it the result equals `budget`.
uint64_t runMinimal(const Behavior& tree, MinimalState& s, uint32_t budget) {
    uint16_t pc = 0;
    uint32_t executed = 0;
    for (; executed < budget; ++executed) {
        const Behavior::Instruction& in = tree.instructions[pc];
        const auto& o = in.operand;
        // Two slots, so that a literal on the right cannot overwrite one on the left.
        int16_t leftLiteral, rightLiteral;
        // Operand layout as read here: bytes 0-1 the left value, 2-3 the right value, 5 the
        // operator, 6 and 7 the scopes of left and right.
        int16_t* l = cell(s, o[6], loadU16(o.data()), leftLiteral);
        const int16_t r = *cell(s, o[7], loadU16(o.data() + 2), rightLiteral);
        // Assignments leave this true and so take the true branch; only the comparisons can choose
        // the false one.
        bool result = true;
        // Arithmetic is done in int and cut back to 16 bits: with temp 0 at 20000, the
        // multiplication by 3 gives 60000, stored as -5536.
        switch (o[5]) {
            case 0: result = *l > r; break;
            case 1: result = *l < r; break;
            case 2: result = *l == r; break;
            case 3: *l = static_cast<int16_t>(*l + r); break;
            case 4: *l = static_cast<int16_t>(*l - r); break;
            case 5: *l = r; break;
            case 6: *l = static_cast<int16_t>(*l * r); break;
            case 13: *l = static_cast<int16_t>(*l & r); break;
            case 19: *l = static_cast<int16_t>(*l ^ r); break;
            default: break;
        }
        const BranchTarget target = result ? in.trueTarget : in.falseTarget;
        if (target.kind() != BranchTarget::Goto) break;
        pc = target.node();
    }
    return executed;
}

void BM_MinimalSwitchLoop(benchmark::State& state) {
    // Assembled from the same `loopTree` that the VM runs, so a change to that tree reaches both
    // sides of the ratio.
    const Behavior tree = loopTree().behavior();
    std::vector<MinimalState> states(kObjects);
    uint64_t instructions = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Zeroed with the timer paused, the counterpart of the new threads in BM_VmExpressionLoop.
        states.assign(kObjects, MinimalState{});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (MinimalState& s : states) instructions += runMinimal(tree, s, vm::kInstructionBudget);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(states.data());
    }
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
    state.counters["rate"] = static_cast<double>(instructions) / seconds;
}
BENCHMARK(BM_MinimalSwitchLoop)->Unit(benchmark::kMillisecond);

// One iteration is a tree call and the callee's return: two instructions.
void BM_TreeCallAndReturn(benchmark::State& state) {
    test::LotVm l = makeLot();
    vm::VM& vm = *l.vm;
    constexpr uint32_t kPairs = 50000;
    uint64_t pairs = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vm::Thread t = vm.makeThread(1, kCaller, {}, 0, 0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // A budget of 100000 instructions covers 50000 rounds of call and return.
        vm.runThread(t, 2 * kPairs);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted from what the thread really executed, not from kPairs; the integer division
        // drops a call whose return did not fit in the budget.
        pairs += t.instructionCount / 2;
        benchmark::DoNotOptimize(t.frames.size());
    }
    state.counters["pairs_per_s"] = static_cast<double>(pairs) / seconds;
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<int64_t>(pairs));
}
BENCHMARK(BM_TreeCallAndReturn)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // Both rates come from the hand-timed "rate" counter, so they compare like with like. At 100
    // M/s for the VM and 300 M/s for the minimal loop the printed ratio is 3.00: higher means a
    // slower VM.
    const double vmRate = figures("BM_VmExpressionLoop", "rate"), minimalRate = figures("BM_MinimalSwitchLoop", "rate");
    if (vmRate > 0 && minimalRate > 0) {
        std::printf("vm: %.1f M instructions/s, minimal loop: %.1f M instructions/s, minimal/vm ratio %.2f (%s)\n",
                    vmRate / 1e6, minimalRate / 1e6, minimalRate / vmRate, figures.basis("BM_VmExpressionLoop").c_str());
    }
    if (const double pairs = figures("BM_TreeCallAndReturn", "pairs_per_s"); pairs > 0) {
        std::printf("tree call and return: %.1f M pairs/s (%s)\n", pairs / 1e6,
                    figures.basis("BM_TreeCallAndReturn").c_str());
    }
    return 0;
}
