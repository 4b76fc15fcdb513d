// Building the game's ResourceIndex over 500 synthetic packages of 2000 small entries each,
// with parallel opening and with serial opening forced, in one run; prints the ratio, and
// the time that tearing the index down takes beside the time that building it takes.
// Nearly all of the teardown is the C library handing the memory back to the system: with
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=4000000000
// it falls below a millisecond (and the builds lose their page faults too).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/figures.h"
#include "res/dbpf_writer.h"
#include "res/resource_index.h"
#include "tests/support/package_builder.h"

namespace {

namespace fs = std::filesystem;
using qvt::ResourceIndex;

constexpr int kPackages = 500;
constexpr uint32_t kEntries = 2000;
constexpr uint32_t kShared = 100;  // keys every package holds, so shadowing is exercised

// The packages, written once into a temporary folder that is removed at exit.
const qvt::test::TempDir& corpus() {
    static const auto dir = [] {
        auto made = std::make_unique<qvt::test::TempDir>("qvt-bench-index");
        for (int p = 0; p < kPackages; ++p) {
            qvt::DbpfWriter writer;
            for (uint32_t i = 0; i < kEntries; ++i) {
                const uint32_t group = i < kShared ? 0x7FD46CD0 : 0x10000000u + static_cast<uint32_t>(p);
                std::vector<uint8_t> body(8 + i % 24, static_cast<uint8_t>(i));
                writer.add({i % 2 ? qvt::type::BHAV : qvt::type::STR, group, i, 0}, std::move(body), false);
            }
            char name[48];
            std::snprintf(name, sizeof name, "%s/pack%03d.package", p % 5 ? "objects" : "Locale/English", p);
            fs::create_directories((made->path() / name).parent_path());
            writer.writeTo(made->path() / name);
        }
        return made;
    }();
    return *dir;
}

void buildIndex(benchmark::State& state, bool serial) {
    const fs::path root = corpus().path();
    qvt::index_internal::setForceSerialOpening(serial);
    using Ms = std::chrono::duration<double, std::milli>;
    Ms building{0};
    Ms tearing{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto index = std::make_unique<ResourceIndex>(root, "English");
        building += std::chrono::steady_clock::now() - start;
        if (index->packageCount() != kPackages) state.SkipWithError("wrong package count");
        benchmark::DoNotOptimize(index->shadowedCount());
        // Tearing the index down is timed apart from building it.
        state.PauseTiming();
        const auto teardown = std::chrono::steady_clock::now();
        index.reset();
        tearing += std::chrono::steady_clock::now() - teardown;
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["build_ms"] = building.count() / iterations;
    qvt::index_internal::setForceSerialOpening(false);
    state.counters["entries"] = kPackages * kEntries;
    state.counters["teardown_ms"] = tearing.count() / iterations;
}

void BM_IndexSerial(benchmark::State& state) { buildIndex(state, true); }
void BM_IndexParallel(benchmark::State& state) { buildIndex(state, false); }

BENCHMARK(BM_IndexSerial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    corpus();  // generated before timing
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const std::string serial = "BM_IndexSerial/real_time", parallel = "BM_IndexParallel/real_time";
    const double serialMs = figures(serial, "build_ms"), parallelMs = figures(parallel, "build_ms");
    if (serialMs > 0 && parallelMs > 0) {
        std::printf("resource index over %d packages of %u entries: serial %.1f ms, parallel %.1f ms, speed-up %.2fx "
                    "(%s)\n",
                    kPackages, kEntries, serialMs, parallelMs, serialMs / parallelMs, figures.basis(parallel).c_str());
        const double serialTeardown = figures(serial, "teardown_ms"), parallelTeardown = figures(parallel, "teardown_ms");
        std::printf("teardown: %.1f ms (%.2f of the parallel build, %.2f of the serial one)\n", parallelTeardown,
                    parallelTeardown / parallelMs, serialTeardown / serialMs);
    }
    return 0;
}
