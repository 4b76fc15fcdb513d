// Tavi bodies: TaviBody::build of a generated character (body, hair, a face its character
// material reloads, two overlays; about 3,000 vertices a mesh) beside loadObjectModel of
// the same models; the frame update of 8 Tavi actors (pose, skin, censor boxes 0x80)
// beside moving their vertices by one matrix each; loadBodyParts of 20,000 parts on 8
// threads beside 1. Each pair runs in the same process and the ratios are printed last.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/figures.h"
#include "res/resource_index.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"
#include "scene/tavi_actor.h"
#include "scene/tavi_body.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qvt;

constexpr size_t kVertices = 3000;
constexpr int kActors = 8;
constexpr uint32_t kParts = 20000;

// Shared by the benchmarks here: each records its durations under a name, and main reads them by
// the same names after the runs. A name changed in one place must be changed in the other.
bench::Timings timings;

// The game's parts, with two face overlays of their own models, and the character package.
struct Character {
    // Members are initialised in the order they are declared: the directory has to exist before
    // the package is written into it, and game before parts, which is loaded from its index. The
    // directory is also destroyed last.
    test::TempDir dir{"qvt-bench-body"};
    test::MemoryIndex game;
    std::vector<BodyPart> parts;
    std::filesystem::path file;

    // Static because the constructor calls it in its initialiser list, before the members it fills
    // exist.
    static std::vector<test::PackageResource> gameResources() {
        std::vector<test::PackageResource> out = test::taviPartResources(kVertices);
        for (const char* name : {"afoverlay1_demo", "afoverlay2_demo"}) {
            for (test::PackageResource& r : test::skinnedModelResources(
                     name, {test::bandedMesh("overlay", kVertices, 1.5f, 1.75f, {6})}, {"afoverlay_s1"}, test::taviBones()))
                out.push_back(std::move(r));
        }
        // Both overlay models name this one material, so it is added once, after the loop.
        out.push_back(test::taviMaterial("afoverlay_s1", "TaviSkin", "afface-s1",
                                         {{"numTexturesToComposite", "2"}, {"baseTexture1", "brow"}}));
        return out;
    }

    Character() : game(gameResources()), parts(loadBodyParts(*game.index)) {
        // Instances 10 and 11 must match the ones handed out by the loop below, which counts up
        // from 10 in the order of the model names.
        const ResourceKey overlay1{body_type::VXPS, 0xFFFFFFFF, 10, 0}, overlay2{body_type::VXPS, 0xFFFFFFFF, 11, 0};
        // Three lists, whose keys are 1 << 16 with 8, 1 or 2 in the low bits, so lk0 is 65544. The
        // le values 0 to 4 line up with the five keys that follow: body, hair, face and the two
        // overlays. The third list has three elements, as ls2 says, and holds the face with its
        // overlays. Reordering the keys means renumbering the le values.
        std::vector<test::PackageResource> own = test::agedResources(
            {{"age", "8"}, {"gender", "1"}, {"skincolor", "00000001-0000-0000-0000-000000000000"}, {"listcnt", "3"},
             {"lk0", std::to_string(1u << 16 | 8)}, {"le0_0", "0"}, {"lk1", std::to_string(1u << 16 | 1)},
             {"le1_0", "1"}, {"lk2", std::to_string(1u << 16 | 2)}, {"ls2", "3"}, {"le2_0", "2"}, {"le2_1", "3"},
             {"le2_2", "4"}},
            {test::taviPartKey(test::kTaviBodyPart), test::taviPartKey(test::kTaviHairPart),
             test::taviPartKey(test::kTaviFacePart), overlay1, overlay2});
        uint32_t instance = 10;
        for (const char* model : {"afoverlay1_demo", "afoverlay2_demo"}) {
            for (test::PackageResource& r : test::bodyPartResources(0xFFFFFFFF, instance++,
                                                                     {{"name", model}, {"resourcekeyidx", "0"}},
                                                                     {test::namedKey(type::CRES, std::string(model) + "_cres")}))
                own.push_back(std::move(r));
        }
        // The character's own face material: the face is loaded again with it.
        own.push_back(test::taviMaterial("afface_s1", "TaviSkin", "afface-s1"));
        file = test::writePackage(dir / "N001_User00001.package", own);
    }
};

// Built on the first call and shared from then on. The benchmarks call it ahead of their loops, so
// generating the resources is not part of the recorded times.
Character& character() {
    static Character c;
    return c;
}

void BM_BuildBody(benchmark::State& state) {
    Character& c = character();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TaviBody body = TaviBody::build(*c.game.index, c.parts, c.file, 1);
        benchmark::DoNotOptimize(body.model.parts.data());
        // Recorded while body is still alive, so tearing it down is not in the figure.
        timings.record("build", start);
        // A body that had to warn may have skipped work, so its time must not pass as a valid
        // result.
        if (!body.model.warnings.empty()) state.SkipWithError(body.model.warnings.front().c_str());
    }
}
BENCHMARK(BM_BuildBody)->Unit(benchmark::kMillisecond);

void BM_LoadTheSameModels(benchmark::State& state) {
    Character& c = character();
    // The face is listed twice because the build loads it a second time for the character's own
    // material, which makes six loads in all.
    const char* models[] = {"afhair_demo", "afface_demo", "afface_demo", "afbody_demo", "afoverlay1_demo",
                            "afoverlay2_demo"};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const char* name : models) {
            ObjectModel model = loadObjectModel(*c.game.index, name);
            benchmark::DoNotOptimize(model.parts.data());
        }
        timings.record("models", start);
    }
}
BENCHMARK(BM_LoadTheSameModels)->Unit(benchmark::kMillisecond);

// Builds a separate body for each actor and moves it in, so that the actors share no mesh they
// write to. The two benchmarks that use this call it anew and so start from the same state.
std::vector<TaviActor> actors() {
    Character& c = character();
    std::vector<TaviActor> out;
    for (int i = 0; i < kActors; ++i) {
        TaviBody body = TaviBody::build(*c.game.index, c.parts, c.file, 1);
        body.x = static_cast<float>(i);
        TrackRequest idle;
        // Looping keeps the pose changing however many iterations the benchmark runs; an animation
        // that ended would leave less to do.
        idle.loop = true;
        body.queueTimedEvent(0, body.animation(*c.game.index, test::kAdultIdle), idle);
        out.emplace_back(std::move(body));
    }
    return out;
}

void BM_UpdateActors(benchmark::State& state) {
    std::vector<TaviActor> tavis = actors();
    double t = 0;
    size_t boxes = 0;
    for (auto _ : state) {
        // Time moves by a fixed thirtieth of a second per iteration instead of following the
        // clock, so a slow machine animates through the same poses as a fast one.
        t += 1.0 / 30;
        const auto start = std::chrono::steady_clock::now();
        for (TaviActor& actor : tavis) {
            actor.update(t);
            // The sizes are added up and handed to DoNotOptimize after the loop, so the censor box
            // work has a result that is used.
            boxes += actor.censorBoxes(0x80, true).size();
        }
        timings.record("update", start);
    }
    benchmark::DoNotOptimize(boxes);
}
BENCHMARK(BM_UpdateActors)->Unit(benchmark::kMicrosecond);

// The same copies, every vertex moved by one matrix of its actor.
void BM_MoveByOneMatrix(benchmark::State& state) {
    std::vector<TaviActor> tavis = actors();
    float angle = 0;
    for (auto _ : state) {
        angle += 0.01f;
        // Worked out before the clock starts, so the figure holds the vertex loops and not the
        // trigonometry.
        const float c = std::cos(angle), s = std::sin(angle);
        const auto start = std::chrono::steady_clock::now();
        for (TaviActor& actor : tavis) {
            for (size_t p = 0; p < actor.body.model.parts.size(); ++p) {
                // Reads the body's own mesh and writes the posed copy, so the rotation never
                // builds up on itself and angle is the full turn from the start. The posed copy
                // must have the same parts and vertex counts as the model, since its vectors are
                // written by index without being resized.
                const MeshData& from = actor.body.model.parts[p].mesh;
                MeshData& to = actor.posed.parts[p].mesh;
                for (size_t v = 0; v < from.positions.size(); ++v) {
                    const simd_float3 a = from.positions[v];
                    // A turn about z, then a shift of 0.1 along x: at angle 0, (1, 2, 3) becomes
                    // (1.1, 2, 3). Normals below get the turn without the shift, because they are
                    // directions.
                    to.positions[v] = {c * a.x - s * a.y + 0.1f, s * a.x + c * a.y, a.z};
                }
                for (size_t v = 0; v < from.normals.size(); ++v) {
                    const simd_float3 n = from.normals[v];
                    to.normals[v] = {c * n.x - s * n.y, s * n.x + c * n.y, n.z};
                }
            }
        }
        // Nothing reads the moved vertices, so this keeps the compiler from dropping the writes.
        benchmark::ClobberMemory();
        timings.record("matrix", start);
    }
}
BENCHMARK(BM_MoveByOneMatrix)->Unit(benchmark::kMicrosecond);

// On disk, so that the threads read through the package's own file handle.
const ResourceIndex& manyParts() {
    // Declared before index so that it is destroyed after it: the folder stays in place while the
    // index has the package open. Being static, it can also be used in the lambda without a
    // capture.
    static test::TempDir dir{"qvt-bench-parts"};
    static ResourceIndex index(std::vector<std::filesystem::path>{[] {
        std::vector<test::PackageResource> resources;
        resources.reserve(2 * kParts);
        // The loop counter is the instance of each part and of the keys it refers to, so the
        // 20,000 parts have distinct keys.
        for (uint32_t i = 0; i < kParts; ++i) {
            for (test::PackageResource& r : test::bodyPartResources(
                     0x7F000001, i, {{"name", "part" + std::to_string(i)}, {"age", "8"}, {"resourcekeyidx", "0"}},
                     {{type::CRES, 1, i, 0}, {type::TXMT, 1, i, 0}}))
                resources.push_back(std::move(r));
        }
        return test::writePackage(dir / "parts.package", resources);
    }()},
                               nullptr);
    return index;
}

void BM_LoadBodyParts(benchmark::State& state) {
    const auto threads = static_cast<size_t>(state.range(0));
    // Fetched ahead of the loop, so writing the package on first use is not timed.
    const ResourceIndex& index = manyParts();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<BodyPart> parts = loadBodyParts(index, threads);
        // Any count other than 1 is filed as parts8. A further Arg would need a name of its own,
        // or its times would mix with those of 8 threads.
        timings.record(threads == 1 ? "parts1" : "parts8", start);
        // Catches parts lost when the work is split among threads; a fast but incomplete load must
        // not count.
        if (parts.size() != kParts) state.SkipWithError("parts missing");
    }
}
BENCHMARK(BM_LoadBodyParts)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the ratios can be printed only after the
// benchmarks have filled timings.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filtered run may lack one half of a pair. Its line is then left out, which also avoids
    // dividing by zero.
    if (timings.perRun("build") > 0 && timings.perRun("models") > 0)
        std::printf("TaviBody::build: %.2f ms, loadObjectModel of its models: %.2f ms, ratio %.2f (goal 2)\n",
                    timings.perRun("build") * 1e3, timings.perRun("models") * 1e3, timings.perRun("build") / timings.perRun("models"));
    if (timings.perRun("update") > 0 && timings.perRun("matrix") > 0)
        std::printf("8 actors posed, skinned, censored: %.1f us, moved by one matrix: %.1f us, ratio %.2f (goal 4)\n",
                    timings.perRun("update") * 1e6, timings.perRun("matrix") * 1e6, timings.perRun("update") / timings.perRun("matrix"));
    // Here the single-thread time is on top, so larger is better: 80 ms on 1 thread and 20 ms on 8
    // give 4.00.
    if (timings.perRun("parts8") > 0 && timings.perRun("parts1") > 0)
        std::printf("loadBodyParts of %u parts: %.1f ms on 8 threads, %.1f ms on 1, speed-up %.2f\n", kParts,
                    timings.perRun("parts8") * 1e3, timings.perRun("parts1") * 1e3, timings.perRun("parts1") / timings.perRun("parts8"));
    return 0;
}
