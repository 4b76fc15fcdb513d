// The lot site rules as the neighborhood mode's cursor runs them: checkNewLotSite for one
// facing and for all four on a 128 by 128 cell terrain with 1500 flora and props, 400 road
// pieces and 30 lots, beside one pass over the occupants' tile rectangles (what any rule
// over the occupants must at least do), in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "bench/figures.h"
#include "files/neighborhood.h"
#include "modes/hood_world/site_rules.h"
#include "tests/support/hood_world_builder.h"

namespace {

using namespace qvt;

constexpr uint32_t kCells = 128;
constexpr float kGround = 5.25f;

// Road rows along x at y = 8k + 4, 25 pieces each; 30 lots facing the first five rows;
// flora and props in the strips between the rows east of the lots; the site checked on
// row 5, clear of them all.
struct World {
    hood::Neighborhood neighborhood;
    hood::Terrain terrain = test::flatTerrain(kCells, kCells, kGround, 0);
    hood::Occupants occupants;
    hood::SiteContext context;
    static constexpr int32_t siteX = 20, siteY = 8 * 5 + 4 + 1;

    World() {
        test::OccupantsBuilder builder;
        for (int32_t row = 0; row < 16; ++row) builder.roadAlongX(0, 25, 8 * row + 4, kGround + 0.4f);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(300.0f, 1270.0f);
        std::uniform_int_distribution<int> strip(0, 15);
        for (int i = 0; i < 1500; ++i) {
            const float y = static_cast<float>(8 * strip(random) + 10) * 10 + 5;
            const hood::DecorPlacement at = test::placementAt(x(random), y, kGround, 2);
            if (i % 2) {
                builder.flora(at, 0x100 + static_cast<uint32_t>(i % 7));
            } else {
                builder.prop(at, 0x200 + static_cast<uint32_t>(i % 5));
            }
        }
        occupants = hood::readOccupants(builder.bytes());
        for (uint32_t id = 1; id <= 30; ++id) {
            hood::Lot& lot = neighborhood.lots.emplace_back();
            lot.id = id;
            lot.info.x = 4 * ((id - 1) % 6);
            lot.info.y = 8 * ((id - 1) / 6) + 4;
            lot.info.width = lot.info.depth = 3;
            lot.info.orientation = lot.info.facing = 3;
            lot.info.roadEdges = 0x8;
        }
        context.neighborhood = &neighborhood;
        context.terrain = &terrain;
        context.occupants = &occupants;
        for (uint32_t g = 0x100; g < 0x107; ++g) context.allowedInLot[g] = false;
    }
};

World& world() {
    static World w;
    return w;
}

void BM_CheckNewLotSite(benchmark::State& state) {
    World& w = world();
    const hood::SiteCheck check = hood::checkNewLotSite(w.context, {3, 3}, w.siteX, w.siteY, 3);
    if (!check.fits) state.SkipWithError(("the site does not fit: " + check.reason).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(hood::checkNewLotSite(w.context, {3, 3}, w.siteX, w.siteY, 3));
}
BENCHMARK(BM_CheckNewLotSite);

void BM_FourFacings(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        for (int facing = 0; facing < 4; ++facing) {
            benchmark::DoNotOptimize(hood::checkNewLotSite(w.context, {3, 3}, w.siteX, w.siteY, facing));
        }
    }
}
BENCHMARK(BM_FourFacings);

// The baseline: every occupant's tile rectangle, once, against the site.
void BM_OccupantTilePass(benchmark::State& state) {
    World& w = world();
    const hood::TileRect site = hood::lotRectWithRoad({3, 3}, w.siteX, w.siteY, 3);
    for (auto _ : state) {
        int hits = 0;
        for (const hood::Decoration& d : w.occupants.flora) hits += hood::overlaps(d.placement.tiles(), site);
        for (const hood::Decoration& d : w.occupants.props) hits += hood::overlaps(d.placement.tiles(), site);
        for (const hood::Road& r : w.occupants.roads) hits += hood::overlaps(r.placement.tiles(), site);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_OccupantTilePass);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double check = figures("BM_CheckNewLotSite", "seconds");
    const double four = figures("BM_FourFacings", "seconds");
    const double pass = figures("BM_OccupantTilePass", "seconds");
    if (check <= 0 || pass <= 0 || four <= 0) return 0;
    std::printf("checkNewLotSite %.1f us, one pass over the occupants' tiles %.1f us: %.1fx (goal within 4x); "
                "four facings %.3f ms (goal under 1 ms) (%s)\n",
                check * 1e6, pass * 1e6, check / pass, four * 1e3, figures.basis("BM_CheckNewLotSite").c_str());
    return 0;
}
