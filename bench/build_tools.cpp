// Build tools on a 64 by 64 lot of three levels with rooms, roofs and 300 objects: a wall
// section drawn and undone (snapshot, edit, walk-map rebuild and commit, then the undo's
// restore and rebuild) beside one buildWalkMap of the lot, and the placement test of a 10
// by 10 hip roof beside one buildRoofMesh of the lot, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

#include "bench/figures.h"
#include "lot/house/roof_mesh.h"
#include "modes/build/tools/lot_builder.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr uint16_t kCrate = 0x80;
constexpr int kSide = 64, kObjects = 300;

// The lot, the machine running on it and the builder that edits both. The machine points at the
// lot member, so a Site must not move once site() has set it up.
struct Site {
    Lot lot = test::editLot(kSide, kSide, 3, 0);
    test::LotVm l;
    std::unique_ptr<LotBuilder> builder;
};

Site& site() {
    // Made once, on the first call, and kept for the life of the process: it is never deleted, so
    // no teardown runs at exit and its address stays fixed.
    static Site* shared = [] {
        auto* s = new Site;
        test::TestLot types;
        types.objd(test::kLotGroup, kCrate, test::ObjdBuilder().name("Crate").wordCount(80).guid(0xBE000001));
        s->l = types.open();
        for (int32_t i = 0; i < 6; ++i) {
            // Six rooms of 6 by 6 tiles in a row, x from 4 to 10, 14 to 20 and so on up to 54 to
            // 60, which still fits the 64 tiles. Both storeys have the same walls, with one roof
            // to a room.
            const int32_t x = 4 + 10 * i;
            test::addWallBox(s->lot, 0, x, 4, x + 6, 10);
            test::addWallBox(s->lot, 1, x, 4, x + 6, 10);
            s->lot.roofs.push_back(test::roofOver(uint32_t(i + 1), float(x), 4, float(x + 6), 10, 5, 0.5f, 2));
        }
        vm::VM& vm = *s->l.vm;
        vm.lot = &s->lot;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> tile(0, kSide - 1);
        // Crates fall on any tile, inside rooms too, and may share one.
        for (int i = 0; i < kObjects; ++i) {
            vm::Object& crate = vm.createObject(test::kLotGroup, kCrate);
            crate.x = float(tile(random)) + 0.5f;
            crate.y = float(tile(random)) + 0.5f;
            crate.level = 1;
        }
        // Comes after the rooms and crates are in place, so the machine starts with a map of the
        // finished lot. The call is the one BM_BuildWalkMap times.
        vm.setWalkMap(vm::buildWalkMap(s->lot, {}, {}));
        s->builder = std::make_unique<LotBuilder>(vm, s->lot, nullptr);
        return s;
    }();
    return *shared;
}

void BM_WallDrawnAndUndone(benchmark::State& state) {
    Site& s = site();
    for (auto _ : state) {
        // The section lies at y 40, well away from the rooms at y 4 to 10. The undo belongs to the
        // measured work and also puts the lot back, so that every pass draws on the same walls;
        // without it, the second pass would meet the wall of the first.
        const BuildEditResult r = s.builder->drawWall(1, 30, 40, 31, 40);
        if (!r.ok || !s.builder->undo()) state.SkipWithError(r.message.c_str());
    }
}

void BM_BuildWalkMap(benchmark::State& state) {
    Site& s = site();
    for (auto _ : state) benchmark::DoNotOptimize(vm::buildWalkMap(s.lot, {}, {}));
}

void BM_TestRoof(benchmark::State& state) {
    Site& s = site();
    // Covers 20 to 30 both ways, clear of the rooms, which end at y 10. Its first number, 99, is
    // none of the 1 to 6 given to the lot's own roofs.
    const LotRoof roof{99, 20, 20, 30, 30, 0, 0, 5, 0, 0.5f, 0};
    int code = 0;
    // The last pass's code is kept and printed beside the time, so a changed verdict is noticed.
    for (auto _ : state) benchmark::DoNotOptimize(code = s.builder->testRoof(roof));
    state.counters["code"] = code;
}

void BM_BuildRoofMesh(benchmark::State& state) {
    Site& s = site();
    // Meshes the whole lot with its six roofs, the yardstick for testing a single one.
    for (auto _ : state) benchmark::DoNotOptimize(buildRoofMesh(s.lot));
}

BENCHMARK(BM_WallDrawnAndUndone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWalkMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestRoof)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildRoofMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double wall = figures("BM_WallDrawnAndUndone", "seconds"), map = figures("BM_BuildWalkMap", "seconds");
    // The figures are in seconds: times 1e3 for milliseconds here, times 1e6 for microseconds
    // below. A pair without both times prints nothing.
    if (wall > 0 && map > 0) {
        std::printf("a wall section drawn and undone on a %d by %d lot of three levels, %d objects: %.2f ms; "
                    "buildWalkMap %.2f ms; drawn and undone/buildWalkMap %.2f (goal: within 2) (%s)\n",
                    kSide, kSide, kObjects, wall * 1e3, map * 1e3, wall / map,
                    figures.basis("BM_WallDrawnAndUndone").c_str());
    }
    const double test = figures("BM_TestRoof", "seconds"), mesh = figures("BM_BuildRoofMesh", "seconds");
    if (test > 0 && mesh > 0) {
        std::printf("testRoof of a 10 by 10 hip roof: %.0f us (code %.0f); buildRoofMesh %.0f us; "
                    "testRoof/buildRoofMesh %.2f (goal: within 2.5) (%s)\n",
                    test * 1e6, figures("BM_TestRoof", "code"), mesh * 1e6, test / mesh,
                    figures.basis("BM_TestRoof").c_str());
    }
    return 0;
}
