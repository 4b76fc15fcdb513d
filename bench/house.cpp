// House edits and roofs: quarterRegions on a 64 by 64 lot of 4 levels with 500 walls,
// beside a breadth-first flood fill over the same quarter adjacency (equal labels, checked
// once); and buildRoofLayers of 12 crossing roofs on two levels, sloped and mesh, beside
// the same roofs each built alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "lot/house/lot.h"
#include "lot/house/roof_mesh.h"
#include "tests/support/house_edit_lot.h"

namespace {

using namespace qvt;

constexpr uint32_t kSide = 64;
constexpr int32_t kLevels = 4;
constexpr int kWalls = 500;

// A lot with random walls, each one tile long or one tile's diagonal. The flood fill relies on
// that length, since it marks a single edge or tile for a wall.
struct WalledLot {
    Lot lot = test::editLot(kSide, kSide, kLevels);
    WallGraph graph;

    WalledLot() {
        graph.instance = 5;
        // The fixed seed gives the same walls in each run, so times can be compared between runs.
        std::mt19937 random(31);
        for (int i = 0; i < kWalls; ++i) {
            const auto x = static_cast<float>(random() % kSide), y = static_cast<float>(random() % kSide);
            const auto level = static_cast<int32_t>(random() % kLevels);
            const uint32_t shape = random() % 4;  // along x, along y, and the two diagonals
            const float x2 = shape == 1 ? x : x + 1, y2 = shape == 0 ? y : y + 1;
            // Shape 3 swaps the two y values to get the other diagonal: at (5, 7) it runs from (5,
            // 8) to (6, 7), while shape 2 runs from (5, 7) to (6, 8).
            const float y1 = shape == 3 ? y + 1 : y, y2d = shape == 3 ? y : y2;
            const uint32_t a = graph.vertexAt(x, y1, level), b = graph.vertexAt(x2, y2d, level);
            graph.items.push_back({static_cast<uint32_t>(i), a, 0, b, 0});
        }
    }
};

// The same adjacency as quarterRegions, labelled by a breadth-first fill from each
// unlabelled quarter in index order, so each label is the region's smallest index.
std::vector<uint32_t> floodFill(const Lot& lot, const WallGraph& graph) {
    const int64_t w = lot.width, h = lot.height, levels = lot.levelCount;
    const auto quarters = static_cast<size_t>(levels * w * h * 4);
    // One more row and column than tiles, because walls can also lie on the lot's far edges. An
    // entry belongs to the wall starting at that corner and running along x here, along y in
    // yEdges.
    std::vector<uint8_t> xEdges(static_cast<size_t>(levels * (w + 1) * (h + 1)));
    std::vector<uint8_t> yEdges(xEdges.size()), diagonals(quarters / 4);
    const auto edge = [&](int64_t l, int64_t x, int64_t y) { return static_cast<size_t>((l * (w + 1) + x) * (h + 1) + y); };
    for (const WallGraph::Item& item : graph.items) {
        const WallGraph::Vertex* a = graph.vertexById(item.firstVertex);
        const WallGraph::Vertex* b = graph.vertexById(item.secondVertex);
        const auto x0 = static_cast<int64_t>(a->x), y0 = static_cast<int64_t>(a->y);
        const auto x1 = static_cast<int64_t>(b->x), y1 = static_cast<int64_t>(b->y);
        const int64_t l = a->level;
        if (x0 != x1 && y0 != y1) {
            const int64_t tx = std::min(x0, x1), ty = std::min(y0, y1);
            // Bit 1 is the diagonal through the tile's low corner, bit 2 the other one; they are
            // combined with OR since a tile may hold both. The wall from (5, 8) to (6, 7) sets bit
            // 2 of tile (5, 7).
            if (tx < w && ty < h) diagonals[static_cast<size_t>(lot.tileIndex(l, tx, ty))] |= (x1 - x0) == (y1 - y0) ? 1 : 2;
        } else if (x0 != x1) {
            if (std::min(x0, x1) < w && y0 <= h) xEdges[edge(l, std::min(x0, x1), y0)] = 1;
        } else if (y0 != y1 && std::min(y0, y1) < h && x0 <= w) {
            yEdges[edge(l, x0, std::min(y0, y1))] = 1;
        }
    }
    std::vector<uint32_t> label(quarters, UINT32_MAX);
    std::vector<uint32_t> queue;
    // A quarter is labelled as it is queued, so it enters at most once and this capacity is
    // enough. Entries are read by a moving head and not removed.
    queue.reserve(quarters);
    for (uint32_t start = 0; start < quarters; ++start) {
        if (label[start] != UINT32_MAX) continue;
        queue.clear();
        queue.push_back(start);
        label[start] = start;
        for (size_t head = 0; head < queue.size(); ++head) {
            const uint32_t q = queue[head];
            const uint32_t tile = q / 4, part = q % 4;
            // Undoes lot.tileIndex, where y runs fastest, then x, then the level: with 64 by 64
            // tiles, tile 4301 is level 1, x = 3, y = 13. The two orders must agree.
            const int64_t l = tile / (w * h), x = (tile / h) % w, y = tile % h;
            const uint8_t diagonal = diagonals[tile];
            // Three are enough: two neighbours within the tile and one across the single outer
            // side a quarter has.
            uint32_t next[3];
            int n = 0;
            // Within the tile: 0-1 and 2-3 unless the diagonal (0, 1)-(1, 0); 1-2 and 3-0 unless (0, 0)-(1, 1).
            if (!(diagonal & 2)) next[n++] = tile * 4 + (part ^ 1);
            if (!(diagonal & 1)) next[n++] = tile * 4 + (part == 0 ? 3 : part == 3 ? 0 : 3 - part);
            // Quarters 0 and 2 face low and high x, 3 and 1 low and high y, and a step across
            // lands in the opposite quarter. From quarter 2 of tile (3, 13) it reaches quarter 0
            // of (4, 13) unless a wall along y starts at (4, 13). No step changes the level.
            if (part == 2 && x + 1 < w && !yEdges[edge(l, x + 1, y)]) next[n++] = static_cast<uint32_t>(lot.tileIndex(l, x + 1, y) * 4);
            if (part == 0 && x > 0 && !yEdges[edge(l, x, y)]) next[n++] = static_cast<uint32_t>(lot.tileIndex(l, x - 1, y) * 4 + 2);
            if (part == 1 && y + 1 < h && !xEdges[edge(l, x, y + 1)]) next[n++] = static_cast<uint32_t>(lot.tileIndex(l, x, y + 1) * 4 + 3);
            if (part == 3 && y > 0 && !xEdges[edge(l, x, y)]) next[n++] = static_cast<uint32_t>(lot.tileIndex(l, x, y - 1) * 4 + 1);
            for (int k = 0; k < n; ++k) {
                if (label[next[k]] != UINT32_MAX) continue;
                label[next[k]] = start;
                queue.push_back(next[k]);
            }
        }
    }
    return label;
}

const WalledLot& walledLot() {
    // The comparison runs once, before the first timed loop. The labels must be equal as numbers,
    // not just as a grouping, and a difference aborts the program so that no times are reported
    // for unequal results.
    static const WalledLot walled = [] {
        WalledLot w;
        if (w.lot.quarterRegions(w.graph) != floodFill(w.lot, w.graph)) {
            std::fprintf(stderr, "quarterRegions and the flood fill disagree\n");
            std::abort();
        }
        return w;
    }();
    return walled;
}

void BM_QuarterRegions(benchmark::State& state) {
    const WalledLot& w = walledLot();
    for (auto _ : state) benchmark::DoNotOptimize(w.lot.quarterRegions(w.graph));
}
BENCHMARK(BM_QuarterRegions)->Unit(benchmark::kMillisecond);

void BM_QuarterRegionsFloodFill(benchmark::State& state) {
    const WalledLot& w = walledLot();
    for (auto _ : state) benchmark::DoNotOptimize(floodFill(w.lot, w.graph));
}
BENCHMARK(BM_QuarterRegionsFloodFill)->Unit(benchmark::kMillisecond);

// Twelve roofs crossing on two levels: the sloped types and mesh types side by side, each
// overlapping the next.
Lot roofedLot() {
    Lot lot = test::editLot(40, 40, 2);
    const uint32_t types[12] = {1, 2, 3, 4, 5, 6, 10, 12, 13, 16, 17, 20};
    for (uint32_t i = 0; i < 12; ++i) {
        // Two rows of six, 14 apart and 10 deep, so the rows stay clear of each other. Along x the
        // step is 5 and the width 8, so a roof overlaps the next by 3: 2 to 10, then 7 to 15. The
        // last argument alternates the level between neighbours.
        const auto x = static_cast<float>(2 + 5 * (i % 6)), y = static_cast<float>(4 + 14 * (i / 6));
        lot.roofs.push_back(test::roofOver(i + 1, x, y, x + 8, y + 10, types[i], 0.5f, static_cast<int32_t>(i % 2)));
    }
    return lot;
}

void BM_RoofLayersTogether(benchmark::State& state) {
    // The mesh is built outside the loop in both roof benchmarks, so the layers alone are timed.
    const RoofMesh mesh = buildRoofMesh(roofedLot());
    for (auto _ : state) benchmark::DoNotOptimize(buildRoofLayers(mesh));
}
BENCHMARK(BM_RoofLayersTogether)->Unit(benchmark::kMillisecond);

void BM_RoofLayersEachAlone(benchmark::State& state) {
    const Lot lot = roofedLot();
    std::vector<RoofMesh> meshes;
    for (const LotRoof& roof : lot.roofs) {
        // A full copy of the lot with its roofs replaced by one, so the rest of the lot is the
        // same as in the run with all twelve.
        Lot one = lot;
        one.roofs = {roof};
        meshes.push_back(buildRoofMesh(one));
    }
    // One iteration goes through all twelve meshes, which makes its time comparable with one call
    // on the joint mesh.
    for (auto _ : state)
        for (const RoofMesh& mesh : meshes) benchmark::DoNotOptimize(buildRoofLayers(mesh));
}
BENCHMARK(BM_RoofLayersEachAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
