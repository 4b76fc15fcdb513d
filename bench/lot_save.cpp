// Saving a synthetic lot of 500 objects and its neighborhood (200 Tavi descriptions,
// 2000 relationships) beside copying both files and moving the copies over them, in one
// run; prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "lot/save/lot_save.h"
#include "platform/file_write.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/generated_lot.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace {

namespace fs = std::filesystem;
using namespace qvt;

constexpr int kObjects = 500;
constexpr uint16_t kTavis = 200;
// Ten for each description. The pairs made in corpus stay distinct and never join a person to
// itself while this is below 199 times kTavis.
constexpr uint32_t kRelationships = 2000;
constexpr uint32_t kChairGuid = 0xA0000001;

// The saved lot in memory and its files on disk. The directory is held by pointer so that the
// struct can be returned by value while the directory, which the three paths lie under, stays in
// place.
struct Corpus {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>("qvt-bench-save");
    test::LotVm lot;
    fs::path hood;
    fs::path lotPath;
    fs::path hoodPath;
};

Corpus& corpus() {
    static Corpus made = [] {
        Corpus c;
        // One instruction that sets a temp to 1 and returns true on either outcome, which is all
        // the code the lot's object type needs.
        test::BhavAssembler idle("Main");
        idle.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(1), test::Target::returnTrue(),
                        test::Target::returnTrue());
        test::TestLot lot;
        lot.tree(test::kLotGroup, 0x1000, idle).objectType(test::kLotGroup, 0x90, kChairGuid, 0x1000);
        c.lot = lot.open();
        // Ids run from 1 to 500, and each object gets a tile of its own in rows of 20. Object 37
        // lands at 17.5, 1.5 and object 500 at 0.5, 25.5, inside the 32 by 32 lot.
        for (int i = 1; i <= kObjects; ++i) {
            vm::Object& object = c.lot.vm->createObject(test::kLotGroup, 0x90, static_cast<int16_t>(i));
            object.x = static_cast<float>(i % 20) + 0.5f;
            object.y = static_cast<float>(i / 20) + 0.5f;
            object.level = 1;
        }
        std::vector<test::PackageResource> resources = test::lotPackageResources(test::plainLot(32, 32, 1));
        for (test::PackageResource& r : test::savedLotFixture().resources) resources.push_back(std::move(r));
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh()).lotPackage(1, resources);
        for (uint16_t t = 1; t <= kTavis; ++t) hood.tavi(test::samplePerson(t, 0x51000000u + t, 1));
        for (uint32_t r = 0; r < kRelationships; ++r) {
            // Each block of 200 goes once through all the people, and each further block reaches
            // one person further on. Relationship 0 joins 1 to 2, number 200 joins 1 to 3, and
            // number 1999 wraps round to join 200 to 10.
            const auto from = static_cast<int16_t>(r % kTavis + 1);
            const auto to = static_cast<int16_t>((r / kTavis + from) % kTavis + 1);
            hood.relationship(test::sampleRelationship(from, to));
        }
        c.hood = hood.write(c.dir->path());
        // The lot number 1 and the name N001 must match those given to the builder above, or the
        // path would miss the package it wrote.
        c.lotPath = c.hood / "Lots" / test::lotFileName("N001", 1);
        c.hoodPath = c.hood / hood.packageFileName();
        // The first save brings the lot to its 500 objects; the timed ones rewrite it.
        const SaveResult first = saveLotAndNeighborhood(*c.lot.vm, c.lotPath, c.dir->path() / "game",
                                                        c.dir->path() / "chars");
        if (!first.ok) std::fprintf(stderr, "first save failed: %s\n", first.error.c_str());
        return c;
    }();
    return made;
}

// Times the body with its own clock and stores the mean in milliseconds as the counter ms, the
// figure that main asks for by that name.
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

void BM_SaveLotAndNeighborhood(benchmark::State& state) {
    Corpus& c = corpus();
    timed(state, [&] {
        const SaveResult result =
            saveLotAndNeighborhood(*c.lot.vm, c.lotPath, c.dir->path() / "game", c.dir->path() / "chars");
        if (!result.ok) state.SkipWithError(result.error.c_str());
    });
}

void BM_CopyAndRename(benchmark::State& state) {
    Corpus& c = corpus();
    timed(state, [&] {
        // Source and target are the same path, so the contents stay as they were and the save
        // benchmark can run before or after. Both files already went through the first save, so
        // the copy handles files of the saved size.
        for (const fs::path& path : {c.lotPath, c.hoodPath}) copyFileAtomically(path, path);
    });
}

BENCHMARK(BM_SaveLotAndNeighborhood)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndRename)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    corpus();  // generated before timing
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double save = figures("BM_SaveLotAndNeighborhood", "ms"), copy = figures("BM_CopyAndRename", "ms");
    // Skips the line when a filter left either benchmark out, which also keeps the divisor above
    // zero.
    if (save > 0 && copy > 0) {
        std::printf("save of a lot of %d objects and a neighborhood of %u descriptions: %.2f ms, copying both and two "
                    "renames %.2f ms, ratio %.2fx (%s)\n",
                    kObjects, static_cast<unsigned>(kTavis), save, copy, save / copy,
                    figures.basis("BM_SaveLotAndNeighborhood").c_str());
    }
    return 0;
}
