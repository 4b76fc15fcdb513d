// The whole frame of each 3D scene, side by side in one run, as the program plays them in
// its 1280 by 720 offscreen window over the demo game: from one poll to the next (the
// events, the mode's update, the UI, the draw and the swap), idle, 30 frames each after
// the scene has loaded and drawn 5 (which compile the rasteriser's shaders):
// - character creation (the family view of the studio);
// - the neighborhood N001;
// - the demo lot (lot 1 of N001, the lot clock stepped 1/30 s a frame), the baseline.
// "Time" is the wall clock, "CPU" the whole process's. The ratios to the lot's frame are
// printed after the table (goal: at most 1 each).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/hood_scene.h"
#include "app/lot/frame_clock.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/morv_scene.h"
#include "app/scenes.h"
#include "bench/figures.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/play_session.h"

namespace {

using namespace qvt;

constexpr int kFrames = 30;
// Frames before the count: the first draws compile the rasteriser's shaders.
constexpr int kWarmFrames = 5;

// Whether the frame counts; false once the counted frames are done.
bool nextFrame(benchmark::State& state, int& warm) {
    if (warm < kWarmFrames) {
        ++warm;
        return true;
    }
    return state.KeepRunning();
}

// The scene's chatter kept off the table.
void quietly(const std::function<void()>& run) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    run();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(quiet);
    close(saved);
}

demo::PlaySession& session() {
    static test::TempDir dir("qvt-bench-scene-frames");
    static demo::PlaySession s(dir.path());
    return s;
}

// A scene of these arguments (after the data folder) run with the frames counted by the
// hook that its loop calls before each poll.
Scene sceneOf(std::initializer_list<const char*> switches) {
    demo::PlaySession& s = session();
    s.app.args = {"quolvet", s.data.string()};
    for (const char* word : switches) s.app.args.push_back(word);
    s.app.args.push_back("--no-audio");
    return sceneFromArguments(s.app.args);
}

void BM_MorvFrame(benchmark::State& state) {
    const Scene scene = sceneOf({"--morv"});
    int warm = 0;
    morvLoopHooks().beforePoll = [&](MorvMode&, bool& running) {
        if (!nextFrame(state, warm)) running = false;
    };
    quietly([&] { runMorv(session().app, scene); });
    morvLoopHooks() = {};
}

void BM_HoodFrame(benchmark::State& state) {
    const Scene scene = sceneOf({"--hood", "N001"});
    int warm = 0;
    hoodLoopHooks().beforePoll = [&](HoodMode&, bool& running) {
        if (!nextFrame(state, warm)) running = false;
    };
    quietly([&] { runHood(session().app, scene); });
    hoodLoopHooks() = {};
}

void BM_LotFrame(benchmark::State& state) {
    demo::PlaySession& s = session();
    const Scene scene = sceneOf({"--hood", "N001", "--hood-lot", "1"});
    int warm = 0;
    lotFrameLoopHooks().beforePoll = [&](LotFrameLoop& loop) {
        if (!nextFrame(state, warm)) {
            *loop.running = false;
            return;
        }
        LotClock& clock = *loop.stepper->clock;
        clock.fixedTime = clock.fixedTime < 0 ? lotClockSeconds(clock) : clock.fixedTime + 1.0 / 30;
    };
    quietly([&] { runLot(s.app, s.lotPath, scene); });
    lotFrameLoopHooks() = {};
}

#define SCENE_FRAME(fn) \
    BENCHMARK(fn)->Iterations(kFrames)->Repetitions(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()

SCENE_FRAME(BM_MorvFrame);
SCENE_FRAME(BM_HoodFrame);
SCENE_FRAME(BM_LotFrame);

}  // namespace

int main(int argc, char** argv) {
    bench::Figures figures;
    if (!bench::runBenchmarks(argc, argv, figures)) return 1;
    const std::string runs = "/iterations:" + std::to_string(kFrames) + "/repeats:2/process_time/real_time";
    for (const char* clock : {"seconds", "cpu seconds"}) {
        const double lot = figures("BM_LotFrame" + runs, clock);
        const double morv = figures("BM_MorvFrame" + runs, clock), hood = figures("BM_HoodFrame" + runs, clock);
        if (lot <= 0) continue;
        std::printf("by %s: lot frame %.1f ms; character creation %.1f ms, %.2fx; neighborhood %.1f ms, %.2fx "
                    "(goal: at most 1x each; %s)\n",
                    clock[0] == 'c' ? "CPU time" : "wall clock", lot * 1e3, morv * 1e3, morv / lot, hood * 1e3,
                    hood / lot, figures.basis("BM_LotFrame" + runs).c_str());
    }
    return 0;
}
