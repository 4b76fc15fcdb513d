// The lot scene's interactive frame loop on the demo lot, unpaced, beside the frame step
// alone:
// - 300 frames of runLotFrameLoop, each with a pointer motion over the live UI pushed and
//   W held, with the share of each of the frame's steps (the rest is the poll, the events
//   and the answered dialog);
// - 300 stepAndDrawLot of the same scene.
// Both step the lot clock 1/30 s a frame. The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include "app/lot/frame_clock.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/scenes.h"
#include "bench/figures.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/play_session.h"

namespace {

using namespace qvt;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 300;
constexpr double kFrame = 1.0 / 30.0;
constexpr int kScancodeW = 26;

void stepClock(LotFrameLoop& loop) {
    LotClock& clock = *loop.stepper->clock;
    clock.fixedTime = clock.fixedTime < 0 ? lotClockSeconds(clock) : clock.fixedTime + kFrame;
}

// The lot scene played with the hook before each poll; the scene's chatter kept off the
// table.
void playDemo(const std::function<void(LotFrameLoop&)>& beforePoll) {
    test::TempDir dir("qvt-bench-frame-loop");
    demo::PlaySession session(dir.path());
    lotFrameLoopHooks().beforePoll = beforePoll;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    runLot(session.app, session.lotPath, session.scene);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(quiet);
    close(saved);
}

// A step of the frame timed into its total.
template <typename Result>
std::function<Result()> timed(std::function<Result()> step, double& total) {
    return [step = std::move(step), &total] {
        const auto start = Clock::now();
        if constexpr (std::is_void_v<Result>) {
            step();
            total += std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            Result result = step();
            total += std::chrono::duration<double>(Clock::now() - start).count();
            return result;
        }
    };
}

void frameLoop(benchmark::State& state) {
    double compose = 0, step = 0, cursor = 0, all = 0;
    std::array<double, 3> shares{};
    bool wrapped = false;
    Clock::time_point last{};
    playDemo([&](LotFrameLoop& loop) {
        if (!wrapped) {
            wrapped = true;
            loop.composeUi = timed(std::move(loop.composeUi), compose);
            loop.stepAndDraw = timed(std::move(loop.stepAndDraw), step);
            auto update = std::move(loop.updateCursor);
            loop.updateCursor = [update = std::move(update), &cursor](simd_float2 point) {
                const auto start = Clock::now();
                if (update) update(point);
                cursor += std::chrono::duration<double>(Clock::now() - start).count();
            };
            platform::InputEvent key;
            key.kind = platform::InputEvent::Kind::keyDown;
            key.scancode = kScancodeW;
            platform::pushEvent(key);
        }
        const auto now = Clock::now();
        if (last != Clock::time_point{}) all += std::chrono::duration<double>(now - last).count();
        last = now;
        if (!state.KeepRunning()) {
            // The frame still to run after this is not counted.
            shares = {compose, step, cursor};
            *loop.running = false;
            return;
        }
        stepClock(loop);
        // Over the live UI's panel, a pixel further each frame.
        platform::InputEvent motion;
        motion.kind = platform::InputEvent::Kind::mouseMotion;
        motion.x = 200 + static_cast<float>(loop.frames % 40);
        motion.y = 500;
        motion.xrel = 1;
        platform::pushEvent(motion);
    });
    if (all > 0) {
        state.counters["compose %"] = 100 * shares[0] / all;
        state.counters["step %"] = 100 * shares[1] / all;
        state.counters["cursor %"] = 100 * shares[2] / all;
        state.counters["rest %"] = 100 * (all - shares[0] - shares[1] - shares[2]) / all;
    }
}

void stepAndDraw(benchmark::State& state) {
    playDemo([&](LotFrameLoop& loop) {
        while (state.KeepRunning()) {
            stepClock(loop);
            loop.stepAndDraw();
        }
        *loop.running = false;
    });
}

BENCHMARK(frameLoop)->Iterations(kFrames)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(stepAndDraw)->Iterations(kFrames)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const std::string runs = "/iterations:" + std::to_string(kFrames) + "/repeats:3";
    const double loop = figures("frameLoop" + runs, "seconds"), step = figures("stepAndDraw" + runs, "seconds");
    if (loop > 0 && step > 0)
        std::printf("frame loop: %.2fx the frame step alone (goal: within 1.25x; %s)\n", loop / step,
                    figures.basis("frameLoop" + runs).c_str());
    return 0;
}
