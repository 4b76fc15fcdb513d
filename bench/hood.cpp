// The neighborhood mode over the demo's N001 with 40 lots of 600-triangle imposters added,
// each beside a baseline of the same run:
// - HoodMode::mouseMoved across the view beside a brute-force ray test of every lot
//   triangle for the same rays (goal: at most 1/10 of its time);
// - a frame's UI (HoodUi::screen with the tooltip following the pointer, then
//   renderUiScreen) beside renderUiScreen alone of the same screen (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/figures.h"
#include "media/ui_screen.h"
#include "modes/hood/hood_mode.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

constexpr int kLots = 40;
constexpr int kTriangles = 600;
constexpr int kPointers = 16;

struct World {
    test::TempDir dir{"qvt-bench-hood"};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<HoodMode> mode;
    std::unique_ptr<LotCamera> camera;
    std::vector<simd_float2> pointers;

    World() {
        const fs::path root = fs::canonical(dir.path());
        demo::writeDemoGame(root);
        index = std::make_unique<ResourceIndex>(demo::dataFolder(root), "Brazilian Portuguese");
        mode = std::make_unique<HoodMode>(*renderer, *index, root, "N001", std::vector<std::string>{"quolvet"});
        camera = mode->makeCamera();
        // 40 lots in an 8 by 5 grid over the neighborhood, each a bumpy box of triangles.
        std::vector<HoodLot>& lots = mode->view->lots;
        lots.clear();
        for (int n = 0; n < kLots; ++n) {
            HoodLot lot;
            lot.id = static_cast<uint32_t>(n + 1);
            const float x0 = 4 + 19.0f * static_cast<float>(n % 8), y0 = 4 + 30.0f * static_cast<float>(n / 8);
            lot.rect = {x0, y0, x0 + 15, y0 + 25};
            lot.groundHeight = 5.25f;
            const int side = static_cast<int>(std::sqrt(kTriangles / 2.0));
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < kTriangles / 2 / side; ++i) {
                    const auto p = [&](int a, int b) {
                        const float u = static_cast<float>(a) / side, v = static_cast<float>(b) / side;
                        return simd_float3{x0 + 15 * u, y0 + 25 * v, 5.25f + 4 * std::sin(3 * u) * std::cos(2 * v)};
                    };
                    for (const simd_float3 q : {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j), p(i + 1, j + 1), p(i, j + 1)})
                        lot.pickTriangles.push_back(q);
                }
            lot.boundsMin = {x0, y0, 1, 0};
            lot.boundsMax = {x0 + 15, y0 + 25, 10, 0};
            lots.push_back(std::move(lot));
        }
        for (int k = 0; k < kPointers; ++k)
            pointers.push_back({80 + 70.0f * static_cast<float>(k % 8), 200 + 300.0f * static_cast<float>(k / 8)});
    }
};

World& world() {
    static World w;
    return w;
}

void BM_MouseMoved(benchmark::State& state) {
    World& w = world();
    for (auto _ : state)
        for (const simd_float2 p : w.pointers) w.mode->mouseMoved(*w.camera, p.x, p.y, 1280, 720);
}

void BM_BruteForce(benchmark::State& state) {
    World& w = world();
    std::vector<PointerRay> rays;
    for (const simd_float2 p : w.pointers) rays.push_back(*pointerRay(*w.camera, p.x, p.y, 1280, 720));
    for (auto _ : state) {
        int hits = 0;
        for (const PointerRay& ray : rays)
            for (const HoodLot& lot : w.mode->view->lots)
                for (size_t i = 0; i + 2 < lot.pickTriangles.size(); i += 3) {
                    const simd_float3 a = lot.pickTriangles[i];
                    const simd_float3 e1 = m4::sub(lot.pickTriangles[i + 1], a), e2 = m4::sub(lot.pickTriangles[i + 2], a);
                    const simd_float3 p = m4::cross(ray.direction, e2);
                    const float det = m4::dot(e1, p);
                    if (std::fabs(det) < 1e-9f) continue;
                    const simd_float3 s = m4::sub(ray.eye, a);
                    const float u = m4::dot(s, p) / det;
                    const simd_float3 q = m4::cross(s, e1);
                    const float v = m4::dot(ray.direction, q) / det;
                    hits += u >= 0 && u <= 1 && v >= 0 && u + v <= 1 && m4::dot(e2, q) / det > 0;
                }
        benchmark::DoNotOptimize(hits);
    }
}

void BM_UiFrame(benchmark::State& state) {
    World& w = world();
    const HoodLot& lot = w.mode->view->lots.front();
    float x = 400;
    for (auto _ : state) {
        x = x > 800 ? 400 : x + 3;
        w.mode->ui->setHover(&lot, x, 300);
        const UiScreen screen = w.mode->ui->screen(1280, 720);
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_RenderOnly(benchmark::State& state) {
    World& w = world();
    const HoodLot& lot = w.mode->view->lots.front();
    w.mode->ui->setHover(&lot, 500, 300);
    const UiScreen screen = w.mode->ui->screen(1280, 720);
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("hood/mouseMoved", BM_MouseMoved)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/bruteForce", BM_BruteForce)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/uiFrame", BM_UiFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/renderUiScreen", BM_RenderOnly)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const auto ratio = [&](const char* a, const char* b) {
        const double x = figures(a, "seconds"), y = figures(b, "seconds");
        return y == 0 ? 0.0 : x / y;
    };
    std::printf("\nmouseMoved / brute force of the same rays: %.4f (goal: at most 0.1; %s)\n",
                ratio("hood/mouseMoved", "hood/bruteForce"), figures.basis("hood/mouseMoved").c_str());
    std::printf("HoodUi::screen + renderUiScreen / renderUiScreen: %.2f (goal: within 1.5; %s)\n",
                ratio("hood/uiFrame", "hood/renderUiScreen"), figures.basis("hood/uiFrame").c_str());
    return 0;
}
