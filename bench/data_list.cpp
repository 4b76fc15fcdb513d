// Reading a 4 MB data list whose every level, 31 deep, declares as many items as the bytes
// left could hold and then ends: the time, and the growth of the process's peak memory,
// stay near what the bytes read need rather than growing with the depth.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "scene/data_list_extension.h"
#include "scene/sg_resource.h"

namespace {

using namespace qvt;

std::vector<uint8_t> nestedCounts(size_t total) {
    std::vector<uint8_t> body;
    appendU32(body, 1);
    writeSgResourceHeader(body, {0, 0, "footprint"});
    for (int depth = 1; depth < kDataListMaxDepth; ++depth) {
        appendU32(body, static_cast<uint32_t>((total - body.size()) / 10 - 1));
        appendU8(body, DataListItem::array);
        writeVarString(body, "");
    }
    body.resize(total, 0);  // items of ten zero bytes each, too few for the counts
    return body;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_DataListNestedCounts(benchmark::State& state) {
    const std::vector<uint8_t> body = nestedCounts(4 << 20);
    const long before = peakRssKb();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(parseDataListExtensionBlock(body));
        } catch (const FormatError&) {
        }
    }
    state.counters["peak_growth_mb"] = static_cast<double>(peakRssKb() - before) / 1024;
}
BENCHMARK(BM_DataListNestedCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
