// Loading a synthetic neighborhood (1000 Tavi descriptions, 200 families, 10000
// relationships, 300 character packages) beside reading every entry of the same packages
// with DbpfPackage::read, in one run; prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "files/neighborhood_loader.h"
#include "res/dbpf_package.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qvt;

// These counts shape the corpus, are checked against what was loaded and are printed at the end.
// The Tavis' count is 16 bits wide like the ids made from it, and the relationships' ids are cast
// to int16_t, so it has to stay below 32768.
constexpr uint16_t kTavis = 1000;
constexpr uint32_t kFamilies = 200;
constexpr uint32_t kRelationships = 10000;
constexpr uint32_t kCharacters = 300;

// Ties the parts of the corpus together: a family's member list, a person and a character package
// mean the same Tavi when they carry the same value. Tavi 1 gives 0x51000001.
uint32_t guidOf(uint32_t tavi) { return 0x51000000u + tavi; }

// The folder is held by pointer, so the Corpus can be moved out of the lambda that builds it
// without moving the TempDir itself.
struct Corpus {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>("qvt-bench-hood");
    fs::path folder;
    std::vector<fs::path> packages;  // the neighborhood's and every character's
};

const Corpus& corpus() {
    static const Corpus made = [] {
        Corpus c;
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh());
        for (uint32_t f = 1; f <= kFamilies; ++f) {
            std::vector<uint32_t> members;
            // Steps by the number of families, so each family gets five members and no Tavi is
            // listed twice: family 1 has 1, 201, 401, 601 and 801.
            for (uint32_t t = f; t <= kTavis; t += kFamilies) members.push_back(guidOf(t));
            hood.family(f, test::sampleFamily(f, members, f % 10), "Family " + std::to_string(f));
        }
        for (uint16_t t = 1; t <= kTavis; ++t) hood.tavi(test::samplePerson(t, guidOf(t), static_cast<uint16_t>(t % kFamilies + 1)));
        // Every 1000 relationships go once round the Tavis, and each round aims one further on: r
        // = 0 is from 1 to 2, r = 1000 from 1 to 3, and r = 999 wraps from 1000 to 1. Over the ten
        // rounds no pair repeats and no Tavi points to itself, so all 10000 stay distinct.
        for (uint32_t r = 0; r < kRelationships; ++r) {
            const auto from = static_cast<int16_t>(r % kTavis + 1);
            const auto to = static_cast<int16_t>((r / kTavis + from) % kTavis + 1);
            hood.relationship(test::sampleRelationship(from, to, std::vector<int32_t>(32, static_cast<int32_t>(r))));
        }
        // Only the first 300 Tavis get a character package. The part keys start at n * 100 and run
        // for 24, so those of two characters never overlap: 100 to 123 for the first, 200 to 223
        // for the second. The 40 numbered properties give each package some text to read as well.
        for (uint32_t n = 1; n <= kCharacters; ++n) {
            test::CharacterSpec spec;
            spec.guid = guidOf(n);
            spec.firstName = "Tavi" + std::to_string(n);
            spec.lastName = "Family";
            for (uint32_t k = 0; k < 24; ++k) spec.partKeys.push_back({0xEBCF3E27, 0xFFFFFFFF, n * 100 + k, 0});
            spec.properties["skeletonkeyidx"] = "0";
            for (uint32_t list = 0; list < 6; ++list) spec.outfit(list, 1u << list, {1 + list * 3, 2 + list * 3, 3 + list * 3});
            for (int p = 0; p < 40; ++p) spec.properties["value" + std::to_string(p)] = std::to_string(p * n);
            hood.character(test::characterFileName("N001", n), spec);
        }
        c.folder = hood.write(c.dir->path());
        c.packages.push_back(c.folder / hood.packageFileName());
        // With the neighborhood's own package this is the full list the baseline reads. The order
        // of a directory listing is not fixed, which does not matter to a sum of bytes.
        for (const fs::directory_entry& e : fs::directory_iterator(c.folder / "Characters")) c.packages.push_back(e.path());
        return c;
    }();
    return made;
}

// Times the body with a steady clock and reports the mean of a pass as the ms counter, which the
// main function reads. The body's locals are destroyed before it returns, so freeing what it
// loaded is part of the time.
template <typename Body>
void timed(benchmark::State& state, Body&& body) {
    std::chrono::duration<double, std::milli> total{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["ms"] = total.count() / static_cast<double>(state.iterations());
}

void BM_LoadNeighborhood(benchmark::State& state) {
    const Corpus& c = corpus();
    timed(state, [&] {
        const hood::Neighborhood loaded = hood::loadNeighborhoodPackage(c.folder, true);
        // A load that dropped anything or left a note would be faster for the wrong reason, so it
        // is reported as an error and not as a time. The checks are inside the timed body but only
        // compare a few sizes.
        if (loaded.descriptions.size() != kTavis || loaded.characters.size() != kCharacters ||
            loaded.relationships.size() != kRelationships || !loaded.notes.empty()) {
            state.SkipWithError("the neighborhood did not load whole");
        }
        benchmark::DoNotOptimize(loaded.families.data());
    });
}

void BM_ReadEveryEntry(benchmark::State& state) {
    const Corpus& c = corpus();
    timed(state, [&] {
        size_t bytes = 0;
        // Each pass opens every package anew, so opening and reading the entry tables counts on
        // this side too. Summing the sizes gives the reads a result that is used.
        for (const fs::path& path : c.packages) {
            DbpfPackage package(path);
            for (const DbpfEntry& entry : package.entries()) bytes += package.read(entry).size();
        }
        benchmark::DoNotOptimize(bytes);
    });
}

BENCHMARK(BM_LoadNeighborhood)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    corpus();  // generated before timing
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // These are the ms counters set by timed, not the library's own seconds. A load of 45 ms
    // beside 30 ms of reading prints a ratio of 1.50x, and nothing is printed unless both were
    // measured.
    const double load = figures("BM_LoadNeighborhood", "ms"), read = figures("BM_ReadEveryEntry", "ms");
    if (load > 0 && read > 0) {
        std::printf("neighborhood of %u descriptions, %u families, %u relationships, %u characters: load %.2f ms, "
                    "reading every entry %.2f ms, ratio %.2fx (%s)\n",
                    static_cast<unsigned>(kTavis), kFamilies, kRelationships, kCharacters, load, read, load / read,
                    figures.basis("BM_LoadNeighborhood").c_str());
    }
    return 0;
}
