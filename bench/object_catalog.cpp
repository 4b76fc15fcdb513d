// The object catalogs of 5000 definitions in 1000 groups, each with its catalog texts and
// each group with its model names: gathering both (buildObjectCatalogs) beside reading and
// parsing the same 5000 definitions alone, and a catalog the run's cache serves beside a
// plain copy of its entries, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "modes/buy/object_catalog.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"

namespace {

using namespace qvt;

// Builds one package in memory, times four loops over it and prints two ratios. The loops share a
// single ResourceIndex, made on first use, so both sides of a ratio work on the same resources.
// main runs the benchmarks first and then asks Figures for their times by name, so a renamed
// benchmark function must be renamed in main too.
constexpr int kGroups = 1000, kPerGroup = 5;

// Each group gets eleven resources: five OBJDs, the five CTSS tables they point to, and one STR
// table with the group's five model names. Groups count up from 0x7F100000, so the same instance
// numbers can be used again in each group.
std::unique_ptr<ResourceIndex> makeIndex() {
    std::vector<test::PackageResource> resources;
    for (int g = 0; g < kGroups; ++g) {
        const uint32_t group = 0x7F100000u + static_cast<uint32_t>(g);
        std::vector<std::string> models;
        for (int i = 0; i < kPerGroup; ++i) {
            const auto instance = static_cast<uint16_t>(0x80 + i);
            // Word 39 of the definition carries this number and the CTSS below is stored under it,
            // which is how the two are paired. For i = 3 both use 0x2003.
            const auto strings = static_cast<uint16_t>(0x2000 + i);
            const std::string name = "Object " + std::to_string(g) + "-" + std::to_string(i);
            models.push_back("model_" + std::to_string(g) + "_" + std::to_string(i));
            // The values vary with g and i so that the definitions differ. For g = 2 and i = 3 the
            // guid is 2 * 5 + 3 + 1 = 14 and word 16 is 74 + 33 = 107. The + 1 keeps the first
            // guid from being 0. Words 37 and 67 alternate: odd i sets the first, even i the
            // second.
            resources.push_back({{type::OBJD, group, instance, 0},
                                 test::ObjdBuilder()
                                     .name(name)
                                     .wordCount(110)
                                     .guid(static_cast<uint32_t>(g * kPerGroup + i + 1))
                                     .word(16, static_cast<uint16_t>((g * 37 + i * 11) % 5000))
                                     .word(37, i % 2 ? 0x1 : 0)
                                     .word(67, i % 2 ? 0 : 0x2)
                                     .word(38, static_cast<uint16_t>(1 << (i % 9)))
                                     .word(39, strings)
                                     .word(70, static_cast<uint16_t>(i))
                                     .title("Title " + name)
                                     .build()});
            resources.push_back({{type::CTSS, group, strings, 0},
                                 test::StringTableBuilder()
                                     .add("Nome " + std::to_string(g * kPerGroup + i), 35)
                                     .add("Uma descrição do objeto, de tamanho comum.", 35)
                                     .add("Name", 1)
                                     .add("A description of the object.", 1)
                                     .build()});
        }
        // Written after the inner loop, since one table holds the model names of the whole group.
        resources.push_back({{type::STR, group, 0x85, 0}, writeStringTable(models)});
    }
    auto files = std::make_shared<MemoryFiles>();
    test::putPackage(*files, "objects.package", resources);
    // The path must equal the name given to putPackage, because the index looks it up in these
    // memory files.
    return std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{"objects.package"}, nullptr, files);
}

// The static is built by the first call and lives until the program ends, so later calls cost next
// to nothing.
ResourceIndex& index() {
    static const std::unique_ptr<ResourceIndex> shared = makeIndex();
    return *shared;
}

void BM_GatherCatalogs(benchmark::State& state) {
    size_t listed = 0;
    for (auto _ : state) {
        const ObjectCatalogs catalogs = buildObjectCatalogs(index());
        // Both catalogs count, and the sum is kept outside the loop for the counter.
        listed = catalogs.buy.entries.size() + catalogs.build.entries.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
}

void BM_ParseObjds(benchmark::State& state) {
    size_t words = 0;
    for (auto _ : state) {
        // Reset in each round, so that the sum covers one pass over the definitions.
        words = 0;
        for (const ResourceRef& ref : index().entriesOfType(type::OBJD)) words += parseObjd(index().readEntry(ref)).words.size();
        benchmark::DoNotOptimize(words);
    }
}

void BM_CachedCatalog(benchmark::State& state) {
    // Stays alive through the whole loop, and also supplies the entry count reported at the end.
    ObjectCatalog warm(index(), false);  // the cache holds it from here on
    for (auto _ : state) {
        ObjectCatalog catalog(index(), false);
        benchmark::DoNotOptimize(catalog.entries().data());
    }
    state.counters["entries"] = static_cast<double>(warm.entries().size());
}

void BM_CopyEntries(benchmark::State& state) {
    const ObjectCatalog source(index(), false);
    for (auto _ : state) {
        // A deep copy of the vector with its entries, the baseline for the cached catalog.
        std::vector<ObjectCatalogEntry> copy = source.entries();
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(BM_GatherCatalogs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseObjds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedCatalog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double gather = figures("BM_GatherCatalogs", "seconds"), parse = figures("BM_ParseObjds", "seconds");
    // Both times must be positive, which also keeps the division below from having a zero divisor.
    // Figures are in seconds, hence the factor 1e3 for milliseconds.
    if (gather > 0 && parse > 0) {
        std::printf("buildObjectCatalogs over %d OBJDs with their CTSS and model names: %.1f ms; parseObjd of the "
                    "same alone %.1f ms; gather/parse %.2f (goal: within 3) (%s)\n",
                    kGroups * kPerGroup, gather * 1e3, parse * 1e3, gather / parse, figures.basis("BM_GatherCatalogs").c_str());
    }
    const double cached = figures("BM_CachedCatalog", "seconds"), copy = figures("BM_CopyEntries", "seconds");
    if (cached > 0 && copy > 0) {
        std::printf("a cached ObjectCatalog of %.0f entries: %.0f us; a copy of its entries %.0f us; cached/copy %.2f "
                    "(goal: within 1.5) (%s)\n",
                    figures("BM_CachedCatalog", "entries"), cached * 1e6, copy * 1e6, cached / copy,
                    figures.basis("BM_CachedCatalog").c_str());
    }
    return 0;
}
