/*
 * Keeps one load's progress in process-wide atomics and derives an eased value for drawing.
 * Loading code calls begin, then milestone or raise; milestone turns a name into a fraction and
 * hands it to raise, the one place where progress goes up. raise also stamps the time, from which
 * displayValue works out how far to creep ahead.
 */
#include "res/load_progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qvt {
namespace {

struct Milestone {
    std::string_view name;
    float fraction;
};

// The leading blanks mark sub-steps and are part of the names.
constexpr Milestone kMilestones[] = {
    {"ResourceIndex", 0.30f},      {"loadObjects", 0.02f},     {"Lot::load", 0.04f},
    {"leftover cObjects", 0.05f},  {"PatternCatalog", 0.06f},  {"buildLotModel", 0.10f},
    {"lot model to the GPU", 0.13f}, {"loadLotObjects", 0.40f}, {"  loadTaviParts", 0.42f},
    {"loadLotTavis", 0.72f},       {"startAudio", 0.73f},      {"  LotSimulation", 0.83f},
    {"  LotLighting", 0.85f},      {"  live UI", 0.87f},       {"  Buy mode", 0.92f},
    {"  Build mode", 0.97f},       {"startSimulation", 0.97f}, {"fences", 0.98f},
    {"hood: terrain", 0.40f},      {"hood: lots", 0.75f},      {"hood: ui", 0.93f},
    {"hood: bins", 0.98f},         {"menu: scripts", 0.80f},   {"morv: catalog", 0.42f},
    {"morv: ui", 0.44f},           {"morv: studio", 0.72f},
};

// Kept out of the table because it has no fixed fraction: each report adds 0.06 up to 0.70, so
// from 0.42 come 0.48, 0.54, 0.60, 0.66 and 0.70.
constexpr std::string_view kTaviStage = "  Tavi to the GPU";

std::atomic<float> gProgress{0};
std::atomic<int64_t> gLastRaise{0};
std::atomic<int64_t> gLoadStart{0};
// The last value drawn; only the drawing code touches it.
float gShown = 0;

int64_t nowNs() {
    // The clock is steady, so a change of the system time can't disturb the elapsed times.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool perfLogging() {
    static std::once_flag once;
    static bool on = false;
    std::call_once(once, [] { on = std::getenv("QVT_PERF") != nullptr; });
    return on;
}

}  // namespace

void LoadProgress::begin() {
    const int64_t now = nowNs();
    gProgress.store(0);
    gLastRaise.store(now);
    gLoadStart.store(now);
    gShown = 0;
}

void LoadProgress::raise(float x) {
    if (!(x == x)) return;  // not a number
    x = std::clamp(x, 0.0f, 1.0f);
    float seen = gProgress.load();
    while (seen < x) {
        // A failed exchange reloads seen, so the loop ends without a store if another thread has
        // meanwhile reached x.
        if (gProgress.compare_exchange_weak(seen, x)) {
            gLastRaise.store(nowNs());
            return;
        }
    }
}

float LoadProgress::fractionOf(std::string_view name) {
    for (const Milestone& m : kMilestones)
        if (m.name == name) return m.fraction;
    return -1;
}

void LoadProgress::milestone(std::string_view name) {
    if (name == kTaviStage) {
        raise(std::min(0.70f, gProgress.load() + 0.06f));
        return;
    }
    const float fraction = fractionOf(name);
    if (fraction < 0) return;
    // 0 means begin hasn't run, so there is no time to measure from.
    const int64_t start = gLoadStart.load();
    if (perfLogging() && start != 0) {
        std::printf("quolvet: perf: progress %3.0f%% at %7.1f ms (%.*s)\n", fraction * 100.0,
                    static_cast<double>(nowNs() - start) / 1e6, static_cast<int>(name.size()), name.data());
    }
    raise(fraction);
}

float LoadProgress::value() { return gProgress.load(); }

float LoadProgress::displayValue() {
    return displayValueAfter(static_cast<double>(nowNs() - gLastRaise.load()) / 1e9);
}

float LoadProgress::displayValueAfter(double seconds) {
    const float p = gProgress.load();
    // After 1.5 s k is about 0.63: a progress of 0.40 with its goal of 0.50 gives about 0.463.
    const float k = static_cast<float>(1.0 - std::exp(-std::max(seconds, 0.0) / 1.5));
    const float goal = p >= 1.0f ? 1.0f : std::min(0.97f, p + 0.1f);
    // For a progress between 0.97 and 1 the goal lies below p, and the max with p keeps the result
    // at p.
    float v = std::min(1.0f, std::max(p + k * (goal - p), p));
    // A small raise restarts the easing: with 0.463 shown and the progress now 0.42, 0.463 stays.
    v = std::max(v, gShown);
    gShown = v;
    return v;
}

}  // namespace qvt
