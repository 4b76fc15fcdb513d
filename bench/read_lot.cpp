// readLot over a lot whose terrain paint resource names n paints, each with its 1 by 1
// mask: the time grows with n, not with n squared.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lot/house/read_lot.h"
#include "tests/support/house_block_builder.h"

namespace {

using namespace qvt;

// Builds a lot in memory with the given number of paints and times readLot on it at several sizes.
// Paint i is the i-th name in the single terrain paint resource, and its mask is stored under
// kPaintMaskBase + i. The elevation array is a flat 2 by 2, so the paints make up nearly all the
// work.
DbpfPackage paintedLot(uint32_t paints) {
    std::vector<test::PackageResource> resources;
    resources.push_back(test::houseResource(house::kArray3Type, house::kElevationArray,
                                            test::array3Block(2, 2, 1, test::elementBytes(std::vector<float>(4, 0.0f)))));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < paints; ++i) {
        names.push_back("paint" + std::to_string(i));
        resources.push_back(test::houseResource(house::kArray2Type, house::kPaintMaskBase + i,
                                                test::array2Block(1, 1, {static_cast<uint8_t>(i)})));
    }
    resources.push_back(test::houseResource(house::kTerrainPaintType, 0, test::terrainPaintBlock("lawn", names)));
    return test::memoryPackage(resources);
}

void BM_ReadLotPaints(benchmark::State& state) {
    const auto paints = static_cast<uint32_t>(state.range(0));
    // Built outside the loop, so only the reading is timed.
    DbpfPackage package = paintedLot(paints);
    for (auto _ : state) benchmark::DoNotOptimize(readLot(package));
    state.SetComplexityN(state.range(0));
}
// Runs with 256, 1024, 4096 and 16384 paints and fits a growth curve. Linear time grows fourfold
// at each step, quadratic time sixteenfold.
BENCHMARK(BM_ReadLotPaints)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
