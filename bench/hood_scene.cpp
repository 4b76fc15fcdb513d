// The neighborhood's meshes as the view builds them: buildTerrainModel of a 128 by 128 cell
// terrain (hills, a lake, eight paints, two variants, 400 road pieces) beside writing as
// many vertices and triangles with MeshData::addVertex and addTriangle; computeLightMap of
// it beside one pass writing its texels, also with the terrain's normals kept from the call
// before as the view makes it; in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench/figures.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/terrain_model.h"
#include "tests/support/hood_world_builder.h"

namespace {

using namespace qvt;

constexpr uint32_t kCells = 128;

struct Scene {
    hood::Terrain terrain = test::flatTerrain(kCells, kCells, 5.25f, 3, "Temperate");
    hood::Occupants occupants;
    hood::TerrainConfig config;
    LightingState lighting;
    RgbaImage directions{16, 16, std::vector<uint8_t>(16 * 16 * 4, 200)};
    hood::LightMapShadows shadows;
    size_t vertices = 0, triangles = 0;

    Scene() {
        // Rolling hills up to 80 above the water, steep enough in places for cliffs, and a
        // lake in the south-west.
        for (uint32_t j = 0; j <= kCells; ++j)
            for (uint32_t i = 0; i <= kCells; ++i) {
                const float x = static_cast<float>(i), y = static_cast<float>(j);
                float h = 40 + 40 * std::sin(x * 0.09f) * std::cos(y * 0.07f);
                if (x < 30 && y < 30) h = -5;
                test::setVertex(terrain, i, j, h);
            }
        test::OccupantsBuilder builder;
        for (int32_t row = 0; row < 16; ++row) builder.roadAlongX(40, 65, 8 * row + 4, 45);
        occupants = hood::readOccupants(builder.bytes());
        // Eight paints: seven in the paint map by height band and road proximity, and the beach.
        std::vector<std::vector<uint32_t>> rows(32);
        for (uint32_t band = 0; band < 32; ++band) rows[band] = {2 + band % 3, 3 + band % 4, 1};
        config.paintMapTables["Temperate"] = rows;
        config.terrainTypes["Temperate"] = {8, 9};
        for (uint32_t p = 1; p <= 9; ++p) {
            config.paints[p].textureBase = "paint" + std::to_string(p);
            config.paints[p].variantCount = 2;
            config.paints[p].pairs = {{0, 1}, {25, 0}};
        }
        lighting.lights.push_back({"sun", {0.6f, -0.5f, 0.6f}, {1, 1, 1}, 1});
        for (int k = 0; k < 30; ++k) shadows.blobs.push_back({100 + 40 * k, 300, 120 + 40 * k, 320, 8});
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_BuildTerrainModel(benchmark::State& state) {
    Scene& s = scene();
    const hood::VariantMap variants(s.terrain, s.config, 7);
    for (auto _ : state) {
        const ObjectModel model = hood::buildTerrainModel(s.terrain, s.occupants, s.config, variants, nullptr, nullptr);
        size_t v = 0, t = 0;
        for (const ObjectModel::Part& p : model.parts) v += p.mesh.positions.size(), t += p.mesh.indices.size() / 3;
        s.vertices = v, s.triangles = t;
        benchmark::DoNotOptimize(model.parts.data());
    }
    state.counters["parts"] = static_cast<double>(
        hood::buildTerrainModel(s.terrain, s.occupants, s.config, variants, nullptr, nullptr).parts.size());
}
BENCHMARK(BM_BuildTerrainModel)->Unit(benchmark::kMillisecond);

// The baseline: as many vertices and triangles as the model holds, written one by one.
void BM_WriteVerticesAndTriangles(benchmark::State& state) {
    Scene& s = scene();
    if (s.vertices == 0) {
        state.SkipWithError("the terrain model ran first");
        return;
    }
    for (auto _ : state) {
        MeshData mesh;
        for (size_t i = 0; i < s.vertices; ++i)
            mesh.addVertex({static_cast<float>(i), 0, 1}, {0, 0, 1}, static_cast<float>(i), 0);
        for (size_t t = 0; t < s.triangles; ++t) {
            const auto v = static_cast<uint32_t>(t % s.vertices);
            mesh.addTriangle(v, v, v);
        }
        benchmark::DoNotOptimize(mesh.indices.data());
    }
}
BENCHMARK(BM_WriteVerticesAndTriangles)->Unit(benchmark::kMillisecond);

void BM_ComputeLightMap(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        const RgbaImage map = hood::computeLightMap(s.terrain, s.lighting, s.directions, {}, s.shadows);
        benchmark::DoNotOptimize(map.pixels.data());
    }
}
BENCHMARK(BM_ComputeLightMap)->Unit(benchmark::kMillisecond);

// As the view makes it again: the terrain's normals kept from the call before.
void BM_ComputeLightMapCached(benchmark::State& state) {
    Scene& s = scene();
    hood::LightMapCache cache;
    for (auto _ : state) {
        const RgbaImage map = hood::computeLightMap(s.terrain, s.lighting, s.directions, {}, s.shadows, &cache);
        benchmark::DoNotOptimize(map.pixels.data());
    }
}
BENCHMARK(BM_ComputeLightMapCached)->Unit(benchmark::kMillisecond);

// The baseline: one pass writing the light map's texels from the heights.
void BM_WriteLightMapTexels(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        RgbaImage map{128, 128, std::vector<uint8_t>(128 * 128 * 4)};
        for (uint32_t i = 0; i < 128; ++i)
            for (uint32_t j = 0; j < 128; ++j) {
                uint8_t* p = &map.pixels[(size_t{i} * 128 + j) * 4];
                const float h = s.terrain.heights[size_t{i} * (kCells + 1) + j];
                p[0] = p[1] = p[2] = static_cast<uint8_t>(static_cast<int>(h) & 0xFF);
                p[3] = 255;
            }
        benchmark::DoNotOptimize(map.pixels.data());
    }
}
BENCHMARK(BM_WriteLightMapTexels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double model = figures("BM_BuildTerrainModel", "seconds");
    const double writes = figures("BM_WriteVerticesAndTriangles", "seconds");
    const double map = figures("BM_ComputeLightMap", "seconds");
    const double texels = figures("BM_WriteLightMapTexels", "seconds");
    const double cached = figures("BM_ComputeLightMapCached", "seconds");
    if (model <= 0 || writes <= 0 || map <= 0 || texels <= 0) return 0;
    std::printf("buildTerrainModel %.2f ms, writing its %zu vertices and %zu triangles %.2f ms: %.1fx (goal within 8x); "
                "computeLightMap %.2f ms, one pass writing its texels %.3f ms: %.1fx (goal within 5x) (%s)\n",
                model * 1e3, scene().vertices, scene().triangles, writes * 1e3, model / writes, map * 1e3, texels * 1e3,
                map / texels, figures.basis("BM_BuildTerrainModel").c_str());
    if (cached > 0)
        std::printf("computeLightMap with its normals kept %.3f ms: %.1fx one pass writing its texels (goal within 5x)\n",
                    cached * 1e3, cached / texels);
    return 0;
}
