// renderUiScreen composing a 1280 by 720 overlay of 200 quads (50 of them textured,
// some translucent) beside a plain loop that clears the same image and fills the same
// rectangles with one colour each, unblended, in the same run. The ratio is printed
// after the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "media/ui_screen.h"

namespace {

using namespace qvt;

struct Fixture {
    RgbaImage texture;
    UiScreen screen;
};

// Built at the first call, which both benchmarks make before their timed loop, so the setup is not
// measured and both work from one set of rectangles.
const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        out.texture.width = out.texture.height = 64;
        out.texture.pixels.resize(64 * 64 * 4);
        // A row is 64 * 4 = 256 bytes, so i / 256 is the row: byte 3 (row 0) gets alpha 160, byte
        // 259 (row 1) gets 255. Opaque and translucent rows alternate, and the colour bytes wrap
        // modulo 256.
        for (size_t i = 0; i < out.texture.pixels.size(); ++i)
            out.texture.pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? (i / 256 % 2 ? 255 : 160) : i * 7);
        // The fixed seed repeats the same layout from run to run; adding or reordering calls to
        // `uniform` changes every later quad.
        std::mt19937 rng(29);
        const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < 200; ++i) {
            const float w = uniform(16, 240), h = uniform(12, 120);
            // Quads may hang over the sides by 20 pixels and over the top and bottom by 10: with w
            // = 240, x runs from -20 to 1060 and the right edge reaches 1300 at most.
            const float x = uniform(-20, 1280 - w + 20), y = uniform(-10, 720 - h + 10);
            // Of the 67 quads with i % 3 == 0, 17 are textured and keep alpha 1, which leaves 50
            // plain quads at 0.6. The textured ones get their translucency from the picture's
            // rows.
            const bool textured = i % 4 == 0;
            const float alpha = i % 3 == 0 ? 0.6f : 1.0f;
            out.screen.addQuad(textured ? &out.texture : nullptr, {x, y, x + w, y + h},
                               {uniform(0, 1), uniform(0, 1), uniform(0, 1), textured ? 1.0f : alpha});
        }
        return out;
    }();
    return f;
}

void BM_RenderUiScreen(benchmark::State& state) {
    const UiScreen& screen = fixture().screen;
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen, {0, 0, 0, 0});
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The floor: the same image cleared, then each item's rectangle filled with one colour.
void BM_PlainFill(benchmark::State& state) {
    const UiScreen& screen = fixture().screen;
    for (auto _ : state) {
        RgbaImage image;
        image.width = screen.width;
        image.height = screen.height;
        // Allocated and cleared inside the timed loop, since renderUiScreen also returns a new
        // image at each iteration.
        image.pixels.assign(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 4, 0);
        for (const UiDrawItem& item : screen.items) {
            // A pixel counts when its centre lies in [x0, x1): an edge at 10.5 gives 10, one at
            // 10.6 gives 11. Clamping cuts off the overhang, which would otherwise index outside
            // the image.
            const int x0 = std::clamp(static_cast<int>(std::ceil(item.x0 - 0.5f)), 0, screen.width);
            const int x1 = std::clamp(static_cast<int>(std::ceil(item.x1 - 0.5f)), 0, screen.width);
            const int y0 = std::clamp(static_cast<int>(std::ceil(item.y0 - 0.5f)), 0, screen.height);
            const int y1 = std::clamp(static_cast<int>(std::ceil(item.y1 - 0.5f)), 0, screen.height);
            // The item's alpha is ignored and 255 written, as this loop does not blend.
            const uint8_t px[4] = {static_cast<uint8_t>(item.r * 255), static_cast<uint8_t>(item.g * 255),
                                   static_cast<uint8_t>(item.b * 255), 255};
            uint32_t word;
            std::memcpy(&word, px, 4);
            for (int y = y0; y < y1; ++y) {
                uint8_t* row = image.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x0)) * 4;
                for (int x = x0; x < x1; ++x, row += 4) std::memcpy(row, &word, 4);
            }
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("ui/renderUiScreen", BM_RenderUiScreen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ui/plainFill", BM_PlainFill)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // The names must match the registered ones exactly, or the ratio has no figures to work with.
    const double compose = figures("ui/renderUiScreen", "seconds"), fill = figures("ui/plainFill", "seconds");
    if (compose > 0 && fill > 0)
        std::printf("\nrenderUiScreen / plain fill: %.2f (goal: within 3; %s)\n", compose / fill,
                    figures.basis("ui/renderUiScreen").c_str());
    return 0;
}
