// The build tools' inner walks, each beside a plain walk over the same data, in one run:
// settleWater of a water stroke's corners in a 20 by 20 hollow standing in water on a 64 by
// 64 lot beside a breadth-first flood of the same corners over the wet ones (goal: within
// 3x); checkPoolRegion of a 30 by 30 drag on a lot with 300 objects beside a loop reading
// the same tiles' markers, water and objects (goal: within 3x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include "bench/figures.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/water.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

// Sides are in tiles. Elevations and water are kept per corner, one more each way, so a level has
// 65 * 65 = 4,225 of them.
constexpr int kSide = 64, kHollow = 20, kObjects = 300, kDrag = 30;

float& corner(Lot& lot, int32_t level, int32_t x, int32_t y) {
    // Within a level x is the slow index and y the fast one: on the first level, corner (22, 23)
    // is at 22 * 65 + 23 = 1,453. Water levels are laid out the other way round, y * 65 + x, which
    // puts the same corner at 1,517. The reference lets the caller write the height.
    return lot.elevations[static_cast<size_t>(((level - lot.firstLevel) * (kSide + 1) + x) * (kSide + 1) + y)];
}

// A flat lot with a hollow of corners a storey down, filled with water.
Lot pondLot() {
    Lot lot = test::editLot(kSide, kSide, 2, 0);
    lot.waterLevels.assign((kSide + 1) * (kSide + 1), -1.0f);
    // (64 - 20) / 2 = 22, and both ends of the loops are included, so corners 22 to 42 are
    // lowered: 21 by 21 = 441 corners around 20 by 20 tiles.
    const int from = (kSide - kHollow) / 2;
    for (int x = from; x <= from + kHollow; ++x)
        for (int y = from; y <= from + kHollow; ++y) {
            corner(lot, 0, x, y) = -3.0f;
            // The surface lies 2.75 above the hollow's floor at -3, which makes these corners wet
            // by the test in BM_FloodWet. Ground at 0 with the water at -1 counts as dry there.
            lot.waterLevels[static_cast<size_t>(y * (kSide + 1) + x)] = -0.25f;
        }
    return lot;
}

std::vector<std::pair<int32_t, int32_t>> stroke() {
    std::vector<std::pair<int32_t, int32_t>> corners;
    // 25 corners, all within the hollow's 22 to 42, so the flood starts from wet ones.
    for (int x = 30; x <= 34; ++x)
        for (int y = 30; y <= 34; ++y) corners.emplace_back(x, y);
    return corners;
}

void BM_SettleWater(benchmark::State& state) {
    const Lot pond = pondLot();
    Lot lot = pond;
    const auto corners = stroke();
    for (auto _ : state) {
        // settleWater works on this lot, so each pass gets the unsettled water back; otherwise
        // later passes would start from the result of the one before. The copy is inside the
        // timing, and BM_FloodWet makes the same one, so both sides carry its cost.
        lot.waterLevels = pond.waterLevels;
        settleWater(lot, corners, false, false);
        benchmark::DoNotOptimize(lot.waterLevels.data());
    }
}

// The flood alone: the wet corners eight-way connected to the stroke, each visited once.
void BM_FloodWet(benchmark::State& state) {
    const Lot pond = pondLot();
    Lot lot = pond;
    const auto corners = stroke();
    size_t reached = 0;
    for (auto _ : state) {
        lot.waterLevels = pond.waterLevels;
        std::vector<uint8_t> seen((kSide + 1) * (kSide + 1), 0);
        std::deque<std::pair<int32_t, int32_t>> open(corners.begin(), corners.end());
        // The stroke's corners are marked before the walk starts, so none is queued again by a
        // neighbour.
        for (const auto& [x, y] : corners) seen[static_cast<size_t>(y * (kSide + 1) + x)] = 1;
        reached = 0;
        while (!open.empty()) {
            const auto [x, y] = open.front();
            open.pop_front();
            ++reached;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    // Corners run from 0 to kSide inclusive, hence > and not >=.
                    if (nx < 0 || ny < 0 || nx > kSide || ny > kSide) continue;
                    const size_t i = static_cast<size_t>(ny * (kSide + 1) + nx);
                    // A corner is dry when its ground stands more than 0.25 above the water: -3 -
                    // (-0.25) = -2.75 passes as wet, 0 - (-1) = 1 does not. Corners are marked
                    // when queued, not when taken out, so each enters the queue once.
                    if (seen[i] || lot.elevation(0, nx, ny) - lot.waterLevels[i] > 0.25f) continue;
                    seen[i] = 1;
                    open.emplace_back(nx, ny);
                }
        }
        benchmark::DoNotOptimize(reached);
    }
    state.counters["corners"] = static_cast<double>(reached);
}

// The VM keeps the address of house, so a PoolLot must stay where it was built; poolLot()
// therefore hands out a reference to one static. The builder is declared last and so is destroyed
// first, while the VM and the lot still exist.
struct PoolLot {
    Lot house = test::editLot(kSide, kSide, 2, 0);
    test::LotVm l = test::TestLot().objd(test::kLotGroup, 0x80, test::ObjdBuilder().name("Crate").wordCount(80)).open();
    std::unique_ptr<LotBuilder> builder;

    PoolLot() {
        vm::VM& vm = *l.vm;
        vm.lot = &house;
        // The seed is fixed, so the generator gives the same sequence in each run and the figures
        // stay comparable.
        std::mt19937 random(5);
        std::uniform_int_distribution<int> tile(0, kSide - 1);
        for (int i = 0; i < kObjects; ++i) {
            vm::Object& crate = vm.createObject(test::kLotGroup, 0x80);
            // Beside the drag, so that the whole region is walked.
            int x = tile(random), y = tile(random);
            // Moves a crate out of the drag along x: 10 becomes 40, 34 wraps round to 0 and 39 to
            // 5, none of them within 10 to 39.
            if (x >= 10 && x < 10 + kDrag && y >= 10 && y < 10 + kDrag) x = (x + kDrag) % kSide;
            if (x >= 10 && x < 10 + kDrag && y >= 10 && y < 10 + kDrag) x = 2;
            // The middle of the tile, away from the edge between two tiles.
            crate.x = static_cast<float>(x) + 0.5f;
            crate.y = static_cast<float>(y) + 0.5f;
            // BM_ReadRegion picks out objects by this same level.
            crate.level = 1;
        }
        house.waterLevels.assign((kSide + 1) * (kSide + 1), -1.0f);
        builder = std::make_unique<LotBuilder>(vm, house, nullptr);
        builder->setMarkers(0, 0, 0, 0, 0, -1);
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loops, so the setup is
// not measured and both read the same lot.
PoolLot& poolLot() {
    static PoolLot shared;
    return shared;
}

void BM_CheckPoolRegion(benchmark::State& state) {
    PoolLot& p = poolLot();
    int code = -1;
    int32_t count = 0;
    for (auto _ : state) {
        // The far corner is passed as 39 so that the drag spans tiles 10 to 39 each way, the 30 by
        // 30 that BM_ReadRegion walks.
        code = p.builder->checkPoolRegion(10, 10, 10 + kDrag - 1, 10 + kDrag - 1, nullptr, &count);
        benchmark::DoNotOptimize(code);
    }
    state.counters["code"] = code;
    state.counters["tiles"] = count;
}

// The same tiles' markers, water and objects, read in a plain loop.
void BM_ReadRegion(benchmark::State& state) {
    PoolLot& p = poolLot();
    const vm::VM& vm = *p.l.vm;
    for (auto _ : state) {
        // Objects are marked on a grid of the drag's tiles in a single pass, so the tile loop
        // needs one lookup instead of a search through the objects. Tile (12, 15) is at 2 * 30 + 5
        // = 65.
        std::vector<uint8_t> objects(kDrag * kDrag, 0);
        for (const auto& [id, object] : vm.objects) {
            if (!object || object->x < 0 || object->y < 0) continue;
            const vm::TilePos at = vm::tileAt(object->x, object->y, object->level);
            if (at.level == 1 && at.x >= 10 && at.x < 10 + kDrag && at.y >= 10 && at.y < 10 + kDrag)
                objects[static_cast<size_t>((at.x - 10) * kDrag + at.y - 10)] = 1;
        }
        int64_t sum = 0;
        for (int x = 10; x < 10 + kDrag; ++x)
            for (int y = 10; y < 10 + kDrag; ++y) {
                for (int q = 0; q < 4; ++q) sum += p.house.deckMarker(0, x, y, q);
                // The two bits of c choose the tile's corner: 0 is (x, y), 1 is (x + 1, y), 2 is
                // (x, y + 1) and 3 is (x + 1, y + 1).
                for (int c = 0; c < 4; ++c) sum += p.house.waterLevel(x + (c & 1), y + (c >> 1)) > 0.0f;
                sum += objects[static_cast<size_t>((x - 10) * kDrag + y - 10)];
            }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_SettleWater)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodWet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckPoolRegion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRegion)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double settle = figures("BM_SettleWater", "seconds"), flood = figures("BM_FloodWet", "seconds");
    // A figure is 0 when the command line left its benchmark out; the line is then dropped, which
    // also keeps the ratio from dividing by 0. The names looked up must match the registered
    // functions.
    if (settle > 0 && flood > 0)
        std::printf("settleWater of a 5 by 5 stroke in a %d by %d pond of a %d by %d lot: %.1f us; the flood alone "
                    "%.1f us over %.0f corners; settle/flood %.2f (goal: within 3) (%s)\n",
                    kHollow, kHollow, kSide, kSide, settle * 1e6, flood * 1e6, figures("BM_FloodWet", "corners"),
                    settle / flood, figures.basis("BM_SettleWater").c_str());
    const double check = figures("BM_CheckPoolRegion", "seconds"), read = figures("BM_ReadRegion", "seconds");
    if (check > 0 && read > 0)
        std::printf("checkPoolRegion of a %d by %d drag, %d objects: %.1f us (code %.0f, %.0f tiles); the plain read "
                    "%.1f us; check/read %.2f (goal: within 3) (%s)\n",
                    kDrag, kDrag, kObjects, check * 1e6, figures("BM_CheckPoolRegion", "code"),
                    figures("BM_CheckPoolRegion", "tiles"), read * 1e6, check / read,
                    figures.basis("BM_CheckPoolRegion").c_str());
    return 0;
}
