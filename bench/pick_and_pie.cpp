// Picking and the live-mode overlay, each beside a baseline of the same run:
// - PieMenu::pickRay over 300 targets of 500 triangles (a quarter of them alpha-masked) and
//   8 live models, beside a brute-force ray-triangle test of every one of those triangles
//   for the nine rays a pick casts (goal: 1/20 of its time);
// - LiveUi::screen and PieMenu::draw (8 items, 5 queued entries, real fonts) beside
//   renderUiScreen of the screen they make (goal: within 1x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>

#include "bench/figures.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "scene/matrix.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/pie_lot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/live/live_ui.h"
#include "ui/pick/pick_math.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/pie/pie_menu.h"

namespace {

using namespace qvt;

// Sets up two worlds, one for picking and one for the user interface, and times two benchmarks in
// each. PickWorld gives the same geometry to the PieMenu and to a flat triangle list, so that
// pickRay and the brute-force loop search the same scene. UiWorld writes its package and fonts to
// a temporary folder, opens a pie menu and keeps one composed screen for the render baseline. Each
// world is a static built on first use and shared by its two benchmarks. main registers the
// benchmarks by name and prints the ratios from those same names.
constexpr int kTargets = 300;
constexpr int kTriangles = 500;
constexpr int kLive = 8;

// A bumpy sheet of about n triangles over the unit square, from z 0.2 to 0.8.
MeshData sheet(int n, float phase) {
    MeshData mesh;
    mesh.name = "body";
    // Two triangles a cell, rounded up so that the grid has room for n. For n = 500, sqrt(250) is
    // 15.8, so side is 16 and the grid could hold 512.
    const int side = static_cast<int>(std::sqrt(n / 2.0)) + 1;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            const float u = static_cast<float>(x) / side, v = static_cast<float>(y) / side;
            mesh.addVertex({u, v, 0.5f + 0.3f * std::sin(6 * u + phase) * std::cos(5 * v)}, {0, 0, 1}, u, v);
        }
    // Both loops stop once 3 * n indices are stored. With n = 500 that is 1500 indices: fifteen
    // full rows of 32 triangles and ten cells of the last row.
    for (int y = 0; y < side && static_cast<int>(mesh.indices.size()) < 3 * n; ++y)
        for (int x = 0; x < side && static_cast<int>(mesh.indices.size()) < 3 * n; ++x) {
            // Vertices were added row by row with side + 1 in each row, so for side 16 the vertex
            // at (2, 1) has index 19.
            const auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (side + 1) + i); };
            mesh.addTriangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            // Checked again because an odd n ends in the middle of a cell.
            if (static_cast<int>(mesh.indices.size()) < 3 * n) mesh.addTriangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
    return mesh;
}

// The order of the members matters: menu is built on lot's VM and so is declared after it, to be
// destroyed first.
struct PickWorld {
    test::PieLot lot{{"Eat"}};
    std::unique_ptr<PieMenu> menu;
    std::vector<ObjectModel> live;
    std::vector<std::array<simd_float3, 3>> triangles;  // every target's, in world space
    simd_float3 origin{10, -6, 12};
    simd_float3 direction;

    PickWorld() {
        // This menu is only used for picking, so it gets a font folder that need not exist.
        menu = std::make_unique<PieMenu>(lot.vm(), "/nonexistent");
        // A fixed seed gives the same masks in every run.
        std::mt19937 rng(5);
        // The targets and live models below take 308 ids counted up from the one after lot.other,
        // and these 400 objects are there to stand behind them.
        for (int i = 0; i < 400; ++i) lot.vm().createObject(test::kLotGroup, test::PieLot::kThing);
        const auto firstId = static_cast<int16_t>(lot.other->id + 1);
        for (int i = 0; i < kTargets; ++i) {
            ObjectModel model;
            model.parts.push_back({});
            model.parts[0].mesh = sheet(kTriangles, static_cast<float>(i));
            // Copied into a PickMesh of its own, so that a mask can be added before the menu gets
            // it.
            auto built = std::make_shared<PickMesh>(*buildPickMesh(model, nullptr));
            if (i % 4 == 0) {
                PickAlphaMask mask{16, 16, std::vector<uint8_t>(256), 128};
                for (uint8_t& t : mask.texels) t = static_cast<uint8_t>(rng() % 256);
                // The mask just added is the one that index 0 names for all triangles of this
                // mesh.
                built->masks.push_back(mask);
                for (int32_t& m : built->triangleMasks) m = 0;
                // The sheet covers the unit square in x and y, so before placement these
                // coordinates serve directly as texture coordinates.
                for (size_t k = 0; k < built->uvs.size(); ++k)
                    built->uvs[k] = {built->positions[k].x, built->positions[k].y};
            }
            // Lays the targets out in 15 rows of 20, one unit apart. Target 147 goes to x = 147 %
            // 20 = 7 and y = 147 / 20 = 7.
            const simd_float4x4 place = placementMatrix({0, 0, 0, 1}, {static_cast<float>(i % 20), static_cast<float>(i / 20), 0});
            menu->addPickTargetAt(static_cast<int16_t>(firstId + i), {0, 0, 0, 0}, {1, 1, 1, 0}, place, built);
            // A pick mesh stores three positions for each triangle, without indices. The menu gets
            // them unplaced along with the matrix, while the brute-force list gets them already
            // moved to world space.
            for (size_t k = 0; k + 2 < built->positions.size(); k += 3) {
                std::array<simd_float3, 3> t;
                for (size_t c = 0; c < 3; ++c) t[c] = m4::point(place, pick::xyz(built->positions[k + c]));
                triangles.push_back(t);
            }
        }
        // Sized once before the loop, because setPickBox is handed pointers to the elements.
        // Growing the vector later could move them and leave those pointers dangling.
        live.resize(kLive);
        for (int i = 0; i < kLive; ++i) {
            live[static_cast<size_t>(i)].parts.push_back({});
            MeshData body = sheet(kTriangles, static_cast<float>(i));
            // Live models have no placement matrix here, so their vertices go straight to world
            // space, inside the box given below. For i = 3, x runs from 6.2 to 6.8 in a box from 6
            // to 7, and z from about 0.4 to 1.6 in a box from 0 to 2.
            for (simd_float3& p : body.positions) p = {p.x * 0.6f + 2.0f * i + 0.2f, p.y * 0.6f + 7.2f, p.z * 2};
            live[static_cast<size_t>(i)].parts[0].mesh = body;
            for (size_t k = 0; k + 2 < body.indices.size(); k += 3)
                triangles.push_back({body.positions[body.indices[k]], body.positions[body.indices[k + 1]],
                                     body.positions[body.indices[k + 2]]});
            menu->setPickBox(static_cast<int16_t>(firstId + kTargets + i), {2.0f * i, 7, 0, 0}, {2.0f * i + 1, 8, 2, 0},
                             &live[static_cast<size_t>(i)]);
        }
        // Aims at the middle of the cell of target 147, between the live boxes that span x 6 to 7
        // and 8 to 9.
        direction = pick::normalise(pick::sub({7.5f, 7.5f, 0.5f}, origin));
    }

    // The nine rays of a pick: the exact one and the eight tilted by 0.0045.
    std::vector<simd_float3> rays() const {
        std::vector<simd_float3> out{direction};
        // e1 and e2 are unit vectors at right angles to the ray and to each other. This needs a
        // direction that is not vertical, as the cross product with the z axis would then be zero.
        const simd_float3 e1 = pick::normalise(pick::cross(direction, {0, 0, 1}));
        const simd_float3 e2 = pick::normalise(pick::cross(e1, direction));
        for (int k = 0; k < 8; ++k) {
            // Steps of 45 degrees around the ray: k = 0 tilts along e1, k = 2 along e2.
            const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4;
            out.push_back(pick::normalise(
                pick::add(direction, pick::scale(pick::add(pick::scale(e1, std::cos(a)), pick::scale(e2, std::sin(a))), 0.0045f))));
        }
        return out;
    }
};

PickWorld& pickWorld() {
    static PickWorld world;
    return world;
}

void BM_PickRay(benchmark::State& state) {
    PickWorld& w = pickWorld();
    for (auto _ : state) {
        // A fresh box a frame, as the lot scene sets the Tavis' boxes: each pick refits.
        uint16_t id = w.menu->pickRay(w.origin, w.direction);
        benchmark::DoNotOptimize(id);
    }
}

void BM_BruteForceRays(benchmark::State& state) {
    PickWorld& w = pickWorld();
    // Made before the loop, so that only the triangle tests are timed.
    const std::vector<simd_float3> rays = w.rays();
    for (auto _ : state) {
        // One nearest distance over all nine rays. The alpha masks play no part here, as
        // rayTriangle sees only corner points.
        float best = 1e30f;
        for (const simd_float3& d : rays)
            for (const auto& t : w.triangles) {
                pick::TriangleHit hit;
                if (pick::rayTriangle(w.origin, d, t[0], t[1], t[2], hit) && hit.distance < best) best = hit.distance;
            }
        benchmark::DoNotOptimize(best);
    }
}

struct UiWorld {
    test::TempDir data{"qvt-bench-ui"};
    // Nine interactions but eight entries at the top level, since the two that begin with Cook/
    // share one.
    test::PieLot lot{{"Eat", "Cook/Quick meal", "Cook/Dinner", "Clean", "Inspect", "Stock", "Repair", "Sell", "Throw/Away"}};
    std::unique_ptr<UiResources> resources;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<LiveUi> live;
    std::unique_ptr<PieMenu> pie;
    UiScreen composed;

    UiWorld() {
        // The package and the fonts must be on disk before UiResources and FontLibrary are given
        // their folders.
        test::writePackage(data / "UI" / "ui.package", test::liveUiResources());
        test::writeFontFolder(data / "UI" / "Fonts", test::liveUiFontStyles());
        resources = std::make_unique<UiResources>(nullptr, data.path(), "English");
        fonts = std::make_unique<FontLibrary>(data / "UI" / "Fonts");
        live = std::make_unique<LiveUi>(lot.vm(), *resources, *fonts, data.path());
        pie = std::make_unique<PieMenu>(lot.vm(), data / "UI" / "Fonts");
        pie->settings.font = "piemenu";
        for (int i = 0; i < 5; ++i) {
            vm::InteractionEntry entry;
            entry.targetId = static_cast<uint16_t>(lot.thing->id);
            entry.name = "Eat";
            entry.uniqueId = static_cast<uint16_t>(i + 1);
            lot.person->person->queue.push_back(entry);
        }
        lot.person->person->activeIndex = 0;
        pie->openForClick(lot.thing->id, {800, 300}, 0);
        // Must follow the queue entries and openForClick, or the stored screen would lack them.
        composed = compose();
    }
    // Makes both screens at the same size and appends the menu's items and images to the live
    // ones, so the time of the appending counts too.
    UiScreen compose() {
        UiScreen screen = live->screen(1280, 720);
        UiScreen menu = pie->draw(1280, 720);
        screen.items.insert(screen.items.end(), menu.items.begin(), menu.items.end());
        screen.images.insert(screen.images.end(), menu.images.begin(), menu.images.end());
        return screen;
    }
};

UiWorld& uiWorld() {
    static UiWorld world;
    return world;
}

void BM_LiveScreenAndPie(benchmark::State& state) {
    UiWorld& w = uiWorld();
    for (auto _ : state) {
        UiScreen screen = w.compose();
        benchmark::DoNotOptimize(screen.items.data());
    }
    state.counters["items"] = static_cast<double>(w.composed.items.size());
}

void BM_RenderComposed(benchmark::State& state) {
    UiWorld& w = uiWorld();
    for (auto _ : state) {
        // Draws the stored screen, so composing it is not part of this time.
        RgbaImage image = renderUiScreen(w.composed);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("pick/pickRay", BM_PickRay)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pick/bruteForce", BM_BruteForceRays)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ui/liveScreenAndPie", BM_LiveScreenAndPie)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ui/renderUiScreen", BM_RenderComposed)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const auto ratio = [&](const char* a, const char* b) {
        const double x = figures(a, "seconds"), y = figures(b, "seconds");
        // A baseline without a time gives 0 instead of a division by zero, so a printed ratio of 0
        // can mean that a benchmark did not run.
        return y == 0 ? 0.0 : x / y;
    };
    std::printf("\npickRay / brute force of its nine rays: %.4f (goal: at most 0.05; %s)\n",
                ratio("pick/pickRay", "pick/bruteForce"), figures.basis("pick/pickRay").c_str());
    std::printf("LiveUi::screen + PieMenu::draw / renderUiScreen: %.2f (goal: within 1; %s)\n",
                ratio("ui/liveScreenAndPie", "ui/renderUiScreen"), figures.basis("ui/liveScreenAndPie").c_str());
    return 0;
}
