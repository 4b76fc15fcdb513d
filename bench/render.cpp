// The renderer on llvmpipe: a generated lot-sized scene (about 100k triangles in 300
// meshes, 8 shadows, a mirror, 4 censor boxes, 2000 particles, the overlay) through
// renderToImage at 1280 × 720, beside its triangles as one mesh in one draw. The variants
// add one pass at a time to the main pass, so each pass's share is the difference.
// (renderToImage leaves the overlay out, as offscreen renders do.) "Time" is the wall
// clock, "CPU" the whole process's (llvmpipe's threads too), the steadier figure on a busy
// machine; the lines after the table give each pass's share of the main pass by both, and
// the whole frame beside the main pass, and the fragments the main pass writes a pixel
// (its overdraw). The stacked variant draws four layers of tiles from the bottom up, its
// opaque meshes near first and in their order. And the particle build of 5000 draws in 500 groups
// beside a copy of its vertex bytes and a sort of 500 keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "bench/figures.h"
#include "render/effect_particles.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/render/probe_support.h"
#include "tests/support/offscreen_renderer.h"

namespace {

using namespace qvt;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kMeshes = 300;
constexpr int kGrid = 13;  // 2 × 13 × 13 = 338 triangles a mesh

ResourceIndex& emptyIndex() {
    static ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    return index;
}

// A bumpy square of kGrid × kGrid quads, one metre wide.
ObjectModel::Part tile(std::mt19937& random, std::string material, float offsetX, float offsetY) {
    std::uniform_real_distribution<float> bump(0, 0.3f);
    ObjectModel::Part p;
    p.partName = "tile";
    p.materialName = std::move(material);
    for (int y = 0; y <= kGrid; ++y)
        for (int x = 0; x <= kGrid; ++x) {
            const float fx = float(x) / kGrid, fy = float(y) / kGrid;
            p.mesh.positions.push_back({offsetX + fx, offsetY + fy, bump(random)});
            p.mesh.normals.push_back({0, 0, 1});
            p.mesh.uvs.push_back({fx, fy});
        }
    for (uint32_t y = 0; y < kGrid; ++y)
        for (uint32_t x = 0; x < kGrid; ++x) {
            const uint32_t a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
            p.mesh.indices.insert(p.mesh.indices.end(), {a, b, d, a, d, c});
        }
    return p;
}

MaterialDefinition materialOf(std::vector<std::pair<std::string, std::string>> properties,
                              std::string type = "StandardMaterial") {
    MaterialDefinition m;
    m.type = std::move(type);
    m.properties = std::move(properties);
    return m;
}

RenderCamera camera() { return test::lookAtCamera({15, -8, 18}, {15, 14, 0}, float(kWidth) / kHeight, 0.9f, 200); }
// Down onto the stacked tiles, which fill the view.
RenderCamera stackCamera() { return test::lookAtCamera({7.5f, -1, 9}, {7.5f, 2.5f, 0}, float(kWidth) / kHeight, 0.9f, 200); }

enum Passes { kMain = 0, kShadows = 1, kMirror = 2, kCensor = 4, kParticles = 8, kAll = 15 };

struct LotScene {
    std::unique_ptr<Renderer> r = test::offscreenRenderer(kWidth, kHeight);
    std::vector<int> instances;

    // 300 meshes of 338 triangles over a 30 × 30 lot; or, as one, all in a single mesh; or
    // stacked, four layers of 15 × 5 touching tiles 0.6 apart, drawn from the bottom up.
    LotScene(int passes, bool oneMesh, bool stacked = false) {
        std::mt19937 random(7);
        LightSet set;
        set.ambient = {0.3f, 0.3f, 0.35f, 0};
        DirectionalLight sun;
        sun.direction = {0.3f, -0.4f, 0.866f, 0};
        sun.color = {0.7f, 0.7f, 0.6f, 0};
        set.directionalLights = {sun, sun};
        for (int i = 0; i < 4; ++i) {
            LampLight lamp;
            lamp.position = {5.0f + 6 * i, 10, 2, 0};
            lamp.color = {1, 0.9f, 0.7f, 0};
            lamp.parameters = {0.2f, 8, 1, 0};
            set.lampLights.push_back(lamp);
        }
        r->setLightSets({set, set});
        RgbaImage texture{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)};
        r->setNamedTexture("bench_txtr", texture);

        ObjectModel all;
        all.name = "lot";
        all.materials = {{"lit", materialOf({{"stdMatDiffCoef", "0.7,0.6,0.5"}})},
                         {"textured", materialOf({{"stdMatBaseTextureName", "bench"}})},
                         {"glass", materialOf({{"stdMatAlphaBlendMode", "blend"}, {"stdMatAlphaMultiplier", "0.5"}})},
                         {"mirror", materialOf({}, "SimpleMirrorReflection")}};
        for (int i = 0; i < kMeshes; ++i) {
            const char* material = i % 10 == 0 ? "glass" : i % 10 == 1 ? "textured" : "lit";
            ObjectModel::Part part = tile(random, material, oneMesh ? float(i % 20) * 1.5f : 0,
                                          oneMesh ? float(i / 20) * 1.5f : 0);
            if (oneMesh) {
                part.materialName = "lit";
                if (all.parts.empty()) {
                    all.parts.push_back(std::move(part));
                    continue;
                }
                MeshData& into = all.parts[0].mesh;
                const uint32_t base = static_cast<uint32_t>(into.positions.size());
                into.positions.insert(into.positions.end(), part.mesh.positions.begin(), part.mesh.positions.end());
                into.normals.insert(into.normals.end(), part.mesh.normals.begin(), part.mesh.normals.end());
                into.uvs.insert(into.uvs.end(), part.mesh.uvs.begin(), part.mesh.uvs.end());
                for (const uint32_t index : part.mesh.indices) into.indices.push_back(base + index);
                continue;
            }
            ObjectModel model;
            model.name = "tile";
            model.materials = all.materials;
            model.parts = {std::move(part)};
            simd_float4x4 at;
            at.columns[3] = stacked ? simd_float4{float(i % 15), float(i / 15 % 5), 0.6f * float(i / 75), 1}
                                    : simd_float4{float(i % 20) * 1.5f, float(i / 20) * 1.5f, 0, 1};
            instances.push_back(r->addInstance(r->addModel(model, emptyIndex(), false), at));
        }
        if (oneMesh) {
            r->addInstance(r->addModel(all, emptyIndex(), false), {});
            return;
        }
        if (passes & kMirror) {
            ObjectModel mirror;
            mirror.name = "mirror";
            mirror.materials = all.materials;
            ObjectModel::Part glass = tile(random, "mirror", 0, 0);
            for (simd_float3& p : glass.mesh.positions) p = {12 + p.x * 4, 22, p.y * 3};
            for (simd_float3& n : glass.mesh.normals) n = {0, -1, 0};
            mirror.parts = {glass};
            r->addInstance(r->addModel(mirror, emptyIndex(), false), {});
        }
        if (passes & kShadows) {
            std::vector<ShadowDraw> shadows;
            for (int i = 0; i < 8; ++i) {
                ShadowDraw s;
                s.instance = instances[static_cast<size_t>(i * 30)];
                s.position = {float(i * 30 % 20) * 1.5f, float(i * 30 / 20) * 1.5f, 0};
                s.lightDirection = {-0.3f, 0.4f, -0.866f};
                s.outside = true;
                s.colour = {0.5f, 0.5f, 0.6f};
                shadows.push_back(s);
            }
            r->setShadows(shadows);
        }
        if (passes & kCensor) {
            std::vector<CensorBox> boxes;
            for (int i = 0; i < 4; ++i) boxes.push_back({{6.0f * i + 3, 8, 0, 0}, {6.0f * i + 4, 9, 1.8f, 0}});
            r->setCensorBoxes(boxes);
        }
        if (passes & kParticles) {
            r->addEffectIcon("spark", RgbaImage{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)});
            static const char* const kSpark = "spark";
            std::vector<fx::EffectDraw> draws;
            for (int i = 0; i < 2000; ++i) {
                fx::EffectDraw d;
                d.position = {float(i % 40) * 0.7f, float(i / 40) * 0.5f, 1 + float(i % 7) * 0.2f};
                d.size = d.height = 0.3f;
                d.shape = kSpark;
                d.drawType = static_cast<uint8_t>(i % 3 == 0 ? 4 : 0);
                d.group = i / 10;
                d.groupCentre = d.position;
                draws.push_back(d);
            }
            r->setEffectDraws(draws, &emptyIndex());
        }
        RgbaImage overlay{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 0)};
        r->setOverlayImage(overlay, 0, 0, kWidth, kHeight);
        const RenderCamera c = camera();
        r->setViewMatrix(c.view);
        r->setCameraPosition({15, -8, 18, 1});
    }
};

void renderFrames(benchmark::State& state, LotScene& scene, const RenderCamera& c = camera()) {
    for (auto _ : state) {
        const RgbaImage image = scene.r->renderToImage(kWidth, kHeight, c, {0.5f, 0.6f, 0.7f, 1});
        if (image.pixels.empty()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // The fragments the main pass writes a pixel, from one frame more with the count on.
    if (scene.r->countFragments(true)) {
        scene.r->renderToImage(kWidth, kHeight, c, {0.5f, 0.6f, 0.7f, 1});
        const std::vector<uint64_t> counts = scene.r->countedFragments();
        if (!counts.empty()) state.counters["overdraw"] = static_cast<double>(counts.back()) / (kWidth * kHeight);
        scene.r->countFragments(false);
    }
}

void BM_LotFrame(benchmark::State& state) {
    LotScene scene(static_cast<int>(state.range(0)), false);
    renderFrames(state, scene);
}
// The main pass alone, then with each other pass, then the whole frame.
BENCHMARK(BM_LotFrame)
    ->Arg(kMain)
    ->Arg(kShadows)
    ->Arg(kMirror)
    ->Arg(kCensor)
    ->Arg(kParticles)
    ->Arg(kAll)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

// The stacked tiles, with the main pass drawing its opaque meshes near first (1) or in
// their order (0).
void BM_StackedFrame(benchmark::State& state) {
    LotScene scene(kMain, false, true);
    const RenderCamera c = stackCamera();
    scene.r->setViewMatrix(c.view);
    scene.r->setCameraPosition({7.5f, -1, 9, 1});
    scene.r->setNearFirst(state.range(0) != 0);
    renderFrames(state, scene, c);
}
BENCHMARK(BM_StackedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2);

void BM_OneMeshOneDraw(benchmark::State& state) {
    LotScene scene(kMain, true);
    renderFrames(state, scene);
}
BENCHMARK(BM_OneMeshOneDraw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2);

std::vector<HeldEffectDraw> effectDraws() {
    std::vector<HeldEffectDraw> draws(5000);
    for (size_t i = 0; i < draws.size(); ++i) {
        fx::EffectDraw& d = draws[i].draw;
        d.position = {float(i % 50), float(i / 50), 1};
        d.size = d.height = 0.2f;
        d.rotation = float(i % 13) * 0.1f;
        d.group = static_cast<int>(i / 10);
        d.layer = static_cast<int>(i % 3);
        d.groupCentre = {float(i / 10 % 20), float(i / 200), 0.5f};
        d.drawType = static_cast<uint8_t>(i / 1000);
        draws[i].name = "spark";
        draws[i].named = true;
    }
    return draws;
}

void BM_BuildEffectVertices(benchmark::State& state) {
    const std::vector<HeldEffectDraw> draws = effectDraws();
    const RenderCamera c = camera();
    const simd_float4x4 vp = m4::multiply(c.projection, c.view);
    ParticleLookup lookup;
    lookup.texture = [](const HeldEffectDraw&) -> const platform::gpu::Texture* { return nullptr; };
    std::vector<ParticleVertex> vertices;
    std::vector<ParticleBatch> batches;
    for (auto _ : state) {
        buildParticleVertices(draws, c.view, vp, lookup, vertices, batches);
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_BuildEffectVertices)->Unit(benchmark::kMicrosecond);

// The baseline: the same vertex bytes copied, and 500 keys sorted.
void BM_CopyVerticesAndSortKeys(benchmark::State& state) {
    const std::vector<ParticleVertex> source(5000 * 6, ParticleVertex{{1, 2, 3}, {0, 1}, {1, 1, 1, 1}});
    std::vector<ParticleVertex> copy;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> depth(0, 1);
    std::vector<std::pair<int, float>> keys(500);
    for (auto& k : keys) k = {static_cast<int>(random() % 3), depth(random)};
    for (auto _ : state) {
        copy.resize(source.size());
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(ParticleVertex));
        std::vector<std::pair<int, float>> sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_CopyVerticesAndSortKeys)->Unit(benchmark::kMicrosecond);

// The frame's figures of one clock: the main pass, each pass's share of it, the whole
// frame beside it.
void printPassShares(const bench::Figures& figures, const char* clock, const char* figure) {
    const auto of = [&](int passes) {
        return figures("BM_LotFrame/" + std::to_string(passes) + "/min_time:2.000/process_time/real_time", figure);
    };
    const double main = of(kMain), all = of(kAll);
    if (main <= 0 || all <= 0) return;
    std::printf("lot frame by %s: main pass %.1f ms", clock, main * 1e3);
    for (const auto& [passes, name] :
         {std::pair{kShadows, "shadows"}, {kMirror, "mirror"}, {kCensor, "censor"}, {kParticles, "particles"}}) {
        if (const double with = of(passes); with > 0) std::printf(", %s %+.0f %%", name, (with - main) / main * 100);
    }
    std::printf("; whole frame %.2fx the main pass (goal: within 1.6x)\n", all / main);
}

// The stacked tiles' main pass near first and in order, and the fragments it writes a pixel.
void printNearFirst(const bench::Figures& figures) {
    const auto of = [&](int on, const char* figure) {
        return figures("BM_StackedFrame/" + std::to_string(on) + "/min_time:2.000/process_time/real_time", figure);
    };
    if (of(0, "cpu seconds") <= 0 || of(1, "cpu seconds") <= 0) return;
    std::printf("stacked tiles by CPU time: near first %.1f ms (%.2f fragments written a pixel), in order %.1f ms (%.2f): %.2fx\n",
                of(1, "cpu seconds") * 1e3, of(1, "overdraw"), of(0, "cpu seconds") * 1e3, of(0, "overdraw"),
                of(1, "cpu seconds") / of(0, "cpu seconds"));
    const double lot = figures("BM_LotFrame/0/min_time:2.000/process_time/real_time", "overdraw");
    if (lot > 0) std::printf("lot frame's main pass: %.2f fragments written a pixel\n", lot);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Figures figures;
    if (!bench::runBenchmarks(argc, argv, figures)) return 1;
    printPassShares(figures, "CPU time", "cpu seconds");
    printPassShares(figures, "wall clock", "seconds");
    printNearFirst(figures);
    return 0;
}
