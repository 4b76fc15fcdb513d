// The standing tests on a lot of 500 and 2000 objects: canStandAt and evaluateGoal as the
// VM runs them (a pass over the object table for each of the nine tiles around the
// point), beside the same tests over a per-tile bucket index that keeps table order, and
// one tick of the same lot, all in one run; the tick also from 250 to 4000 objects, whose
// cost per object should not grow with their number.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "res/object_definition.h"
#include "tests/support/test_lot.h"
#include "vm/footprint.h"

namespace {

using namespace qvt;
using test::BhavAssembler;
using test::Target;

// The object type and main tree ids that makeLot registers and then uses to create its objects.
constexpr uint16_t kType = 0x80;
constexpr uint16_t kMain = 0x1000;
// Tiles along each side of the lot. The walk map, the random coordinates and the bucket index all
// use it, so they must change together.
constexpr int kSide = 64;

// A running VM together with the 4096 points at which the standing tests are asked.
struct Lot {
    test::LotVm l;
    std::vector<std::pair<float, float>> points;
};

// The generator has a fixed seed, so two lots made with the same object count in one run get the
// same positions and the same points; that is what makes the scan and bucket figures comparable.
// The points are drawn after the objects, so another count gives other points.
Lot makeLot(int objects) {
    test::TestLot lot;
    // A main tree that sleeps a tick at a time, as most objects of a lot do.
    test::OperandBytes sleep{};
    // Both exits of the instruction lead back to the top, so the tree never ends and each object
    // still has a thread to run at every tick.
    lot.tree(test::kLotGroup, kMain,
             BhavAssembler("Main")
                 .arguments(1)
                 .label("top")
                 .expression(test::Operand::param(0), test::op::Assign, test::Operand::literal(1))
                 .instruction(0, sleep, Target::label("top"), Target::label("top")));
    lot.objectType(test::kLotGroup, kType, 0x1234, kMain);
    Lot out{lot.open(), {}};
    vm::VM& vm = *out.l.vm;
    vm.walkMap.emplace(kSide, kSide, 1, 1);
    std::mt19937 random(7);
    // Coordinates run from 0 up to 64, so their floors are tiles 0 to 63.
    std::uniform_real_distribution<float> coordinate(0.0f, static_cast<float>(kSide));
    for (int i = 0; i < objects; ++i) {
        vm::Object& object = vm.createObject(test::kLotGroup, kType);
        object.x = coordinate(random);
        object.y = coordinate(random);
        object.level = 1;
        // Most objects of a lot are small: a quarter-tile square.
        object.data[vm::data::Flags] = 0x0080;
        vm.startMainThread(object.id);
    }
    for (int i = 0; i < 4096; ++i) out.points.emplace_back(coordinate(random), coordinate(random));
    return out;
}

// The objects of each tile in table order, built once.
struct Buckets {
    // One list of object ids per tile, at index x * 64 + y: tile (2, 3) is entry 131.
    std::vector<std::vector<int16_t>> tiles;
    // A snapshot: an object that moves, or is created or removed later, does not change the lists.
    // Walking the table from front to back is what keeps table order within a tile.
    explicit Buckets(const vm::VM& vm) : tiles(kSide * kSide) {
        for (const vm::Object* object : vm.objectTable) {
            // Empty table slots and objects inside a container are left out. Negative positions go
            // too, since they would give an index before the start of the vector.
            if (!object || object->x < 0 || object->y < 0 || object->data[vm::data::Container] != 0) continue;
            const int x = static_cast<int>(std::floor(object->x));
            const int y = static_cast<int>(std::floor(object->y));
            if (x < kSide && y < kSide) tiles[static_cast<size_t>(x * kSide + y)].push_back(object->id);
        }
    }
    // Gives null outside the lot, so a caller at the edge may ask for the neighbours at -1 or 64
    // without checking first.
    const std::vector<int16_t>* at(int x, int y) const {
        return x < 0 || y < 0 || x >= kSide || y >= kSide ? nullptr : &tiles[static_cast<size_t>(x * kSide + y)];
    }
};

// canStandAt with nothing ignored, over the buckets: the same answers.
bool bucketCanStandAt(vm::VM& vm, const Buckets& buckets, float x, float y) {
    const vm::TilePos tile{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 1};
    if (!vm.world().isWalkable(tile)) return false;
    const vm::FootprintRect box = vm::personBox(nullptr, x, y);
    // An object is filed only under the tile of its own position, while its footprint may cross
    // the border. An object at x 5.05 lies in tile 5 yet may reach a point at 4.95 in tile 4, so
    // the eight neighbours are searched too.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const std::vector<int16_t>* ids = buckets.at(tile.x + dx, tile.y + dy);
            if (!ids) continue;
            for (int16_t id : *ids) {
                // The buckets hold ids rather than pointers, so each one is looked up again and an
                // id that no longer has an object is passed over.
                const vm::Object* object = vm.objectById(id);
                if (!object || !object->plannerBlocking()) continue;
                for (const vm::FootprintRect& rect : vm.objectFootprint(*object)) {
                    if (vm::overlaps(box, rect)) return false;
                }
            }
        }
    }
    return true;
}

// The rate is worked out by the benchmark library from its own timing, while ns_per_call comes
// from the seconds passed in: 1000 calls in 0.002 s give 2000 ns. main reads ns_per_call. The
// number of calls must not be zero.
void record(benchmark::State& state, uint64_t calls, double seconds) {
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["ns_per_call"] = seconds * 1e9 / static_cast<double>(calls);
}

// Times one query per iteration, going through the points in turn and starting over after the
// last. The clock is read only before and after the whole loop, so reading it adds next to nothing
// to a call.
template <typename Query>
void measure(benchmark::State& state, Lot& lot, Query query) {
    uint64_t calls = 0;
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& [x, y] = lot.points[next++ % lot.points.size()];
        // Keeps the compiler from dropping a query whose answer nobody uses.
        benchmark::DoNotOptimize(query(x, y));
        ++calls;
    }
    record(state, calls, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void BM_CanStandAtScan(benchmark::State& state) {
    Lot lot = makeLot(static_cast<int>(state.range(0)));
    measure(state, lot, [&](float x, float y) { return lot.l.vm->canStandAt(x, y, 1); });
}

void BM_CanStandAtBuckets(benchmark::State& state) {
    Lot lot = makeLot(static_cast<int>(state.range(0)));
    const Buckets buckets(*lot.l.vm);
    // Every point is compared before anything is timed, so a faster figure from a wrong index is
    // never recorded.
    for (const auto& [x, y] : lot.points) {
        if (bucketCanStandAt(*lot.l.vm, buckets, x, y) != lot.l.vm->canStandAt(x, y, 1)) {
            state.SkipWithError("the bucket index answers differently");
            return;
        }
    }
    measure(state, lot, [&](float x, float y) { return bucketCanStandAt(*lot.l.vm, buckets, x, y); });
}

// The origin is the tile of the goal point itself. The plain cast serves as floor here because the
// coordinates are not negative. Each call gets a fresh penalty, whose result is dropped.
void BM_EvaluateGoal(benchmark::State& state) {
    Lot lot = makeLot(static_cast<int>(state.range(0)));
    measure(state, lot, [&](float x, float y) {
        float penalty = 0;
        const vm::TilePos origin{static_cast<int>(x), static_cast<int>(y), 1};
        return lot.l.vm->evaluateGoal(nullptr, origin, x, y, 1, true, 0, penalty);
    });
}

// The same lot is ticked over and over, so each iteration starts from the state the last one left.
void BM_Tick(benchmark::State& state) {
    Lot lot = makeLot(static_cast<int>(state.range(0)));
    uint64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        lot.l.vm->tick();
        ++ticks;
    }
    record(state, ticks, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The argument becomes part of the benchmark's name, as in "BM_CanStandAtScan/500", and main looks
// the figures up by that name. A size changed here must be changed in main's lists too.
BENCHMARK(BM_CanStandAtScan)->Arg(500)->Arg(2000);
BENCHMARK(BM_CanStandAtBuckets)->Arg(500)->Arg(2000);
BENCHMARK(BM_EvaluateGoal)->Arg(500)->Arg(2000);
// The unit affects only the library's own time columns; ns_per_call stays in nanoseconds.
BENCHMARK(BM_Tick)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    for (const char* n : {"500", "2000"}) {
        const std::string at = std::string("/") + n;
        const double scan = figures("BM_CanStandAtScan" + at, "ns_per_call");
        const double bucket = figures("BM_CanStandAtBuckets" + at, "ns_per_call");
        const double goal = figures("BM_EvaluateGoal" + at, "ns_per_call");
        const double tick = figures("BM_Tick" + at, "ns_per_call");
        // A size that lacks a positive figure for any of the four gets no line, which also keeps
        // zero out of the divisions below.
        if (scan <= 0 || bucket <= 0 || goal <= 0 || tick <= 0) continue;
        // With a scan of 2000 ns and a tick of 400000 ns this prints a tick of 400 us and a share
        // of 0.50%.
        std::printf("%s objects: canStandAt %.0f ns (buckets %.0f ns, scan/buckets %.1f), evaluateGoal %.0f ns, "
                    "tick %.0f us: one canStandAt is %.2f%% of a tick, one evaluateGoal %.2f%% (%s)\n",
                    n, scan, bucket, scan / bucket, goal, tick / 1000, 100 * scan / tick, 100 * goal / tick,
                    figures.basis("BM_Tick" + at).c_str());
    }
    // A tick of sleeping objects costs the same per object at every size.
    const double smallest = figures("BM_Tick/250", "ns_per_call") / 250;
    // The 250-object figure is the base of every ratio. If its tick takes 50000 ns, that is 200 ns
    // per object; 880000 ns at 4000 objects is 220 ns, printed as 1.10x. The ratio is only printed
    // and does not change the exit code.
    if (smallest > 0) {
        std::printf("tick of sleeping objects, per object:");
        for (const int n : {250, 500, 1000, 2000, 4000}) {
            const double each = figures("BM_Tick/" + std::to_string(n), "ns_per_call") / n;
            if (each > 0) std::printf(" %d: %.0f ns (%.2fx)", n, each, each / smallest);
        }
        std::printf(" (goal: within 1.2x of 250's; %s)\n", figures.basis("BM_Tick/250").c_str());
    }
    return 0;
}
