// The terrain brush and the stair preview, each beside the plain work under it, in one run:
// applyTerrainBrush (raise, the largest brush) on a 64 by 64 lot with 300 objects and 500
// walls beside the same corner visit computing weights and heights without the rules
// (goal: within 5x); previewStairs of a 16-step flight beside copying house level 0's
// corners, which each plan starts from (goal: within 3x). Both again on lots of 100 objects
// and 170 walls, 300 and 500, 900 and 1500: the times should stay flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/figures.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_plan.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

// The counts are BrushLot's defaults and equal the middle entry of kSizes. That entry still gets a
// lot of its own, with the same layout because the seed is the same.
constexpr int kSide = 64, kObjects = 300, kWalls = 500;
// The sizes the flat cases compare: objects and walls.
constexpr std::pair<int, int> kSizes[] = {{100, 170}, {300, 500}, {900, 1500}};
constexpr float kCentre = 32.0f;
// 32 by 32 weights, row after row, all at full strength, so the plain visit skips no corner for a
// zero weight.
const std::vector<uint8_t> kBrush(1024, 255);

// A lot strewn with crates and walls, plus the builder that edits it. The machine keeps a pointer
// to the house member, so a BrushLot must stay where it was constructed; the functions below hold
// it as a static or behind a unique_ptr. The builder is declared last and is therefore destroyed
// before the lot and machine it was given.
struct BrushLot {
    Lot house = test::editLot(kSide, kSide, 2, 0);
    test::LotVm l = test::TestLot().objd(test::kLotGroup, 0x80, test::ObjdBuilder().name("Crate").wordCount(80)).open();
    std::unique_ptr<LotBuilder> builder;
    std::vector<float> flat;

    explicit BrushLot(int objects = kObjects, int walls = kWalls) {
        vm::VM& vm = *l.vm;
        vm.lot = &house;
        // A fixed seed, so repeated runs of one build meet the same layout.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> tile(0, kSide - 1);
        // Nothing on the tiles next to the pointer, so that the brush is taken, nor along the
        // stairs' way.
        auto clear = [](int x, int y) {
            // Tiles 31 to 33 both ways are kept free: (33, 33) is refused, (34, 32) is not.
            const bool pointer = std::abs(x - 32) <= 1 && std::abs(y - 32) <= 1;
            // The lane covers the preview's start tile (10, 40) and its aim at x 15, with a tile
            // to spare on the sides.
            const bool stairs = x >= 9 && x <= 16 && y >= 39 && y <= 41;
            return !pointer && !stairs;
        };
        // The count advances only when a crate is placed, so a refused tile is drawn again and the
        // lot gets exactly the number asked for. Two crates may share a tile.
        for (int i = 0; i < objects;) {
            const int x = tile(random), y = tile(random);
            if (!clear(x, y)) continue;
            vm::Object& crate = vm.createObject(test::kLotGroup, 0x80);
            crate.x = float(x) + 0.5f;
            crate.y = float(y) + 0.5f;
            crate.level = 1;
            ++i;
        }
        for (int i = 0; i < walls;) {
            const int x = tile(random), y = tile(random);
            // Testing the tile diagonally beyond as well widens the gap on the low side: from (8,
            // 39) the second test sees (9, 40), which is in the stairs' lane, and the wall is
            // dropped.
            if (!clear(x, y) || !clear(x + 1, y + 1)) continue;
            // Odd counts run along x and even ones along y, one tile long. A wall that addWall
            // refuses is not counted, and the same direction is tried elsewhere; the loop ends
            // once the full number has been accepted.
            if (house.addWall(0, x, y, (i & 1) ? x + 1 : x, (i & 1) ? y : y + 1, 1, 0).ok) ++i;
        }
        builder = std::make_unique<LotBuilder>(vm, house, nullptr);
        // The heights before any brush, which the terrain cases put back ahead of every pass.
        flat = house.elevations;
        // The stair plan's top: a floored, flat tile on the second storey.
        for (int q = 0; q < 4; ++q) house.setFloorQuarter(1, 10, 40, q, 1);
    }
};

BrushLot& brushLot() {
    static BrushLot shared;
    return shared;
}

BrushLot& brushLotOfSize(int objects, int walls) {
    static std::map<std::pair<int, int>, std::unique_ptr<BrushLot>> lots;
    // The first request for a size inserts an empty pointer, which the next line fills. Map
    // entries keep their place when others are added, so the reference holds.
    std::unique_ptr<BrushLot>& lot = lots[{objects, walls}];
    if (!lot) lot = std::make_unique<BrushLot>(objects, walls);
    return *lot;
}

// Times one brush application per pass within a single stroke, begun outside the loop. The lot is
// shared with other cases, so the stroke and the heights are both reset at the end.
void raiseBrush(benchmark::State& state, BrushLot& b) {
    b.builder->beginTerrainStroke(TerrainMode::Raise, kCentre, kCentre);
    int32_t moved = 0;
    for (auto _ : state) {
        // Without this, each pass would start from ground the last one had raised. The copy is
        // timed, but BM_RaiseVisit makes the same one, so the two stay comparable.
        b.house.elevations = b.flat;
        const BuildEditResult r = b.builder->applyTerrainBrush(kCentre, kCentre, 2, kBrush, "");
        moved = r.count;
        benchmark::DoNotOptimize(r.count);
    }
    // Drops the open stroke, so that a later case on this lot does not find it.
    b.builder->terrainEdit.reset();
    b.house.elevations = b.flat;
    state.counters["corners"] = moved;
}

void BM_RaiseBrush(benchmark::State& state) { raiseBrush(state, brushLot()); }

void BM_RaiseBrushAtSize(benchmark::State& state) {
    raiseBrush(state, brushLotOfSize(int(state.range(0)), int(state.range(1))));
}

// The same corners, their weights and raised heights written, no rules asked.
void BM_RaiseVisit(benchmark::State& state) {
    // Works on the same lot as BM_RaiseBrush and restores the heights in the same way, so the
    // difference between the two is the builder's own work.
    BrushLot& b = brushLot();
    const float side = 10.0f;
    for (auto _ : state) {
        b.house.elevations = b.flat;
        for (int cx = 0; cx <= kSide; ++cx)
            for (int cy = 0; cy <= kSide; ++cy) {
                // Maps a corner into the brush's square, 0 to 1 across ten tiles. Corner 27 gives
                // 0 and is in, 36 gives 0.9 and is in, 37 gives 1 and is out: ten corners a side,
                // 100 in all.
                const float u = (float(cx) - kCentre) / side + 0.5f, v = (float(cy) - kCentre) / side + 0.5f;
                if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
                // u and v are below 1 here, so both texel numbers stop at 31 and the index at
                // 1023, the last weight.
                const int t = kBrush[size_t(int(v * 32)) * 32 + size_t(int(u * 32))];
                if (t == 0) continue;
                // Corners are stored by x first with 65 to a column, so (27, 27) is at 27 * 65 +
                // 27 = 1782. No level offset is added: this is level 0.
                float& e = b.house.elevations[size_t(cx) * (kSide + 1) + size_t(cy)];
                // Rounds up to a multiple of 0.00625. From height 0 with weight 255 the sum is
                // 0.051, or 8.16 steps, which becomes 9 steps, 0.05625. Taking off 0.0001 keeps a
                // height that is a rounding error above a step from going up another.
                e = float(std::ceil((e + t * 0.0002) / 0.00625 - 0.0001) * 0.00625);
            }
        benchmark::DoNotOptimize(b.house.elevations.data());
    }
}

// Plans the same flight on each pass and reports the last pass's steps and code, so a change in
// what was planned shows beside the time. The code starts at -1, which stays if the call writes
// none.
void previewStairs(benchmark::State& state, BrushLot& b) {
    int steps = 0, code = -1;
    for (auto _ : state) {
        // The aim is (15, 40.5), 4.5 tiles along x from the middle of tile (10, 40), the tile the
        // constructor floored on level 1.
        steps = b.builder->previewStairs({10, 40, 2}, 4, std::pair{10.5f + 4.5f, 40.5f}, false, &code);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = steps;
    state.counters["code"] = code;
}

void BM_PreviewStairs(benchmark::State& state) { previewStairs(state, brushLot()); }

void BM_PreviewStairsAtSize(benchmark::State& state) {
    previewStairs(state, brushLotOfSize(int(state.range(0)), int(state.range(1))));
}

// Registers one run per size; range(0) is then the objects and range(1) the walls. The library
// appends both to the name, and printSizes looks the runs up by that.
void sizes(benchmark::internal::Benchmark* b) {
    for (const auto& [objects, walls] : kSizes) b->Args({objects, walls});
}

void BM_CopyGround(benchmark::State& state) {
    BrushLot& b = brushLot();
    // 65 * 65 = 4225 corners, the first block of elevations. The timed copy includes allocating
    // and freeing its vector.
    const size_t corners = size_t(kSide + 1) * (kSide + 1);
    for (auto _ : state) {
        std::vector<float> grid(b.house.elevations.begin(), b.house.elevations.begin() + std::ptrdiff_t(corners));
        benchmark::DoNotOptimize(grid.data());
    }
}

BENCHMARK(BM_RaiseBrush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaiseVisit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewStairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaiseBrushAtSize)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewStairsAtSize)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// "a, b, c us; largest/smallest r" of the case at each size.
void printSizes(const qvt::bench::Figures& figures, const char* what, const char* name) {
    double times[std::size(kSizes)], low = 0, high = 0;
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        // Must match the registered run, such as "BM_RaiseBrushAtSize/100/170".
        const std::string run =
            std::string(name) + "/" + std::to_string(kSizes[i].first) + "/" + std::to_string(kSizes[i].second);
        times[i] = figures(run, "seconds");
        // One size without a time drops the whole line, since the ratio needs all three.
        if (times[i] <= 0) return;
        // The first time seeds low, because a starting 0 would win every min. high can start at 0,
        // as the times here are positive. Times of 40, 42 and 44 us give 1.10.
        low = i == 0 ? times[i] : std::min(low, times[i]);
        high = std::max(high, times[i]);
    }
    std::printf("%s with %d/%d, %d/%d and %d/%d objects/walls: %.2f, %.2f and %.2f us; slowest/fastest %.2f "
                "(flat: near 1) (%s)\n",
                what, kSizes[0].first, kSizes[0].second, kSizes[1].first, kSizes[1].second, kSizes[2].first,
                kSizes[2].second, times[0] * 1e6, times[1] * 1e6, times[2] * 1e6, high / low,
                figures.basis(std::string(name) + "/" + std::to_string(kSizes[0].first) + "/" +
                              std::to_string(kSizes[0].second))
                    .c_str());
}

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double raise = figures("BM_RaiseBrush", "seconds"), visit = figures("BM_RaiseVisit", "seconds");
    // Each ratio is printed only when both its times are above zero, which also keeps the division
    // sound.
    if (raise > 0 && visit > 0)
        std::printf("applyTerrainBrush raise, largest brush, %d by %d lot, %d objects, %d walls: %.1f us (%.0f corners); "
                    "the plain visit %.1f us; brush/visit %.2f (goal: within 5) (%s)\n",
                    kSide, kSide, kObjects, kWalls, raise * 1e6, figures("BM_RaiseBrush", "corners"), visit * 1e6,
                    raise / visit, figures.basis("BM_RaiseBrush").c_str());
    const double preview = figures("BM_PreviewStairs", "seconds"), copy = figures("BM_CopyGround", "seconds");
    if (preview > 0 && copy > 0)
        std::printf("previewStairs of a %.0f-step flight (code %.0f): %.2f us; copying level 0's corners %.2f us; "
                    "preview/copy %.2f (goal: within 3) (%s)\n",
                    figures("BM_PreviewStairs", "steps"), figures("BM_PreviewStairs", "code"), preview * 1e6,
                    copy * 1e6, preview / copy, figures.basis("BM_PreviewStairs").c_str());
    printSizes(figures, "applyTerrainBrush", "BM_RaiseBrushAtSize");
    printSizes(figures, "previewStairs", "BM_PreviewStairsAtSize");
    return 0;
}
