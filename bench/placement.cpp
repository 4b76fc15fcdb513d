// The placement test of a two-tile object at 500 tiles of a 64 by 64 lot with 300 objects,
// beside the visits of the 5 by 5 tiles around each of those tiles alone (objectsOnTile of
// each, as a plain walk of the exclusive test would make them), in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/figures.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
#include "tests/support/test_lot.h"

namespace {

using namespace qvt;

// Times the placement test against bare tile visits on one shared lot. makeLot fills the lot from
// a fixed seed and picks the tiles to test, and both benchmarks walk that same list. Neither loop
// moves an object itself, so each round meets the same lot. main then prints the ratio and the
// number of placements that passed.
constexpr uint16_t kCrate = 0x80, kSofaMaster = 0x81, kSofaLeft = 0x82, kSofaRight = 0x83;
constexpr int kSide = 64, kObjects = 300, kTiles = 500;

struct Lot {
    test::LotVm l;
    int16_t sofa = 0;
    std::vector<vm::TilePos> tiles;
};

Lot makeLot() {
    test::TestLot lot;
    const auto type = [&](uint16_t instance, test::ObjdBuilder objd) {
        // Adding the instance gives each type its own guid: the crate's is 0xBE000080.
        lot.objd(test::kLotGroup, instance, objd.wordCount(80).guid(0xBE000000u + instance));
    };
    type(kCrate, test::ObjdBuilder().name("Crate"));
    // The three sofa definitions share the 7 in word 8 and differ in word 9: 0xFFFF for the
    // master, 0 and 1 for the two parts.
    type(kSofaMaster, test::ObjdBuilder().name("Sofa").word(8, 7).word(9, 0xFFFF));
    type(kSofaLeft, test::ObjdBuilder().name("Sofa L").word(8, 7).word(9, 0x0000));
    type(kSofaRight, test::ObjdBuilder().name("Sofa R").word(8, 7).word(9, 0x0001));
    Lot out{lot.open(), 0, {}};
    vm::VM& vm = *out.l.vm;
    vm.walkMap.emplace(kSide, kSide, 1, 1);
    std::mt19937 random(11);
    // Both ends are included, so tiles run from 0 to 63. Crates may land on the same tile, as
    // nothing rejects a repeat.
    std::uniform_int_distribution<int> tile(0, kSide - 1);
    for (int i = 0; i < kObjects; ++i) {
        vm::Object& crate = vm.createObject(test::kLotGroup, kCrate);
        // The half puts the crate at the middle of its tile: tile 10 gives 10.5.
        crate.x = static_cast<float>(tile(random)) + 0.5f;
        crate.y = static_cast<float>(tile(random)) + 0.5f;
        crate.level = 1;
        crate.data[4] = 1;
        crate.data[42] = 0x3;
    }
    vm::Object& left = vm.createObject(test::kLotGroup, kSofaLeft);
    vm::Object& right = vm.createObject(test::kLotGroup, kSofaRight);
    // Ties the right half to the left one, whose id is what testPlacement is later given.
    right.data[vm::data::MultiTileLead] = left.id;
    for (vm::Object* part : {&left, &right}) {
        // Outside the 0 to 63 grid, so the sofa starts off the lot.
        part->x = part->y = -1;
        part->data[4] = 1;
        part->data[42] = 0x3;
    }
    out.sofa = left.id;
    // A braced list is evaluated from left to right, so x is drawn before y and the pairs stay the
    // same from run to run.
    for (int i = 0; i < kTiles; ++i) out.tiles.push_back({tile(random), tile(random), 1});
    return out;
}

Lot& lot() {
    static Lot shared = makeLot();
    return shared;
}

void BM_TestPlacement(benchmark::State& state) {
    Lot& l = lot();
    int passed = 0;
    for (auto _ : state) {
        // Restarted each round, so the counter tells the passes among 500 tiles and not a total
        // over all rounds.
        passed = 0;
        for (const vm::TilePos& tile : l.tiles) {
            passed += placement::testPlacement(*l.l.vm, l.sofa, tile, 0, false, std::nullopt).ok;
        }
    }
    state.counters["passed"] = passed;
}

void BM_VisitAround(benchmark::State& state) {
    Lot& l = lot();
    size_t seen = 0;
    for (auto _ : state) {
        seen = 0;
        for (const vm::TilePos& tile : l.tiles) {
            for (int dx = -2; dx <= 2; ++dx) {
                // 25 visits a tile, 12500 a round. The offsets are not clipped, so a tile at x = 1
                // also asks for x = -1. A crate near several tested tiles is counted once for each
                // visit that meets it.
                for (int dy = -2; dy <= 2; ++dy) seen += l.l.vm->objectsOnTile({tile.x + dx, tile.y + dy, 1}).size();
            }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["objects_seen"] = static_cast<double>(seen);
}

BENCHMARK(BM_TestPlacement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisitAround)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double test = figures("BM_TestPlacement", "seconds"), visits = figures("BM_VisitAround", "seconds");
    // Skips the report unless both benchmarks have a time, so the division has a positive divisor.
    if (test > 0 && visits > 0) {
        std::printf("testPlacement of a two-tile object at %d tiles, %d objects: %.0f us; the 5 by 5 objectsOnTile "
                    "visits alone %.0f us; test/visits %.2f (goal: within 4) (%s); %.0f of %d placements passed\n",
                    kTiles, kObjects, test * 1e6, visits * 1e6, test / visits, figures.basis("BM_TestPlacement").c_str(),
                    figures("BM_TestPlacement", "passed"), kTiles);
    }
    return 0;
}
