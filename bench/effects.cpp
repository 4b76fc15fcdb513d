// The effects runtime on a swarm of 64 effects of 512 particles each (filling emitters
// under a force, so the count holds): EffectSystem::update(1/30) beside a plain loop over
// copies of the same arrays integrating position, velocity and age; collectDraws beside a
// loop writing as many draws from those arrays. Figures are particles a second.
#include <benchmark/benchmark.h>

#include "lot/effects/effect_system.h"
#include "tests/support/effect_builders.h"

namespace {

using namespace qvt;
using namespace qvt::fx;

// BM_PlainIntegration and BM_PlainDraws take their arrays from copies(), which walks the ids 1 to
// kEffects, so this count sets the work on both sides of each comparison. At 512 particles an
// effect, a full swarm holds 64 * 512 = 32,768.
constexpr int kEffects = 64;
constexpr float kStep = 1.0f / 30;

EffectLibrary swarmLibrary() {
    ParticleDesc p = test::steadyParticles(512, 1e6f);
    p.flags = 0x2;  // fill up to 512
    p.emitter.box1 = {{-1, -1, 1}, {1, 1, 2}};
    p.emitter.range3 = {0.5f, 1.5f};
    p.emitter.box2 = {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.4f}};
    // BM_PlainIntegration spells out the same numbers as its force; change both together or the
    // two loops integrate different motions.
    p.vector3 = {0, 0, -0.5f};
    p.value10 = 0.1f;
    p.curve1.values = {0.2f, 0.4f};
    p.alphaCurve.values = {1, 0.5f};
    p.shapeName = "smoke";
    EffectLibrary lib;
    lib.particles.push_back(p);
    // The 0 is the place in lib.particles of the description pushed just above.
    test::addEffect(lib, "swarm", {test::componentOf(kind::Particles, 0)});
    return lib;
}

struct Swarm {
    // Declared before system, which is constructed from it; members are initialised in the order
    // of declaration.
    EffectLibrary lib = swarmLibrary();
    EffectSystem system{lib, 1};
    Swarm() {
        for (int i = 0; i < kEffects; ++i) {
            EffectTransform at;
            // Eight effects to a row: i = 10 stands at (2, 1, 0).
            at.position = {static_cast<float>(i % 8), static_cast<float>(i / 8), 0};
            system.start("swarm", at, false);
        }
        // One step runs before anything is counted, copied or drawn, so the benchmarks start from
        // a system that has already been updated.
        system.update(kStep);
    }
    size_t particles() const { return system.budget().particles; }
};

void BM_UpdateSwarm(benchmark::State& state) {
    Swarm swarm;
    for (auto _ : state) {
        swarm.system.update(kStep);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(swarm.particles()));
}
BENCHMARK(BM_UpdateSwarm)->Unit(benchmark::kMicrosecond);

std::vector<ParticleArrays> copies(const Swarm& swarm) {
    std::vector<ParticleArrays> arrays;
    // Relies on the system numbering its effects from 1 upwards. Each effect has the one
    // component, so emitter 0 holds its particles.
    for (EffectId id = 1; id <= kEffects; ++id) arrays.push_back(swarm.system.node(id)->particleEmitters[0].particles);
    return arrays;
}

void BM_PlainIntegration(benchmark::State& state) {
    const Swarm swarm;
    std::vector<ParticleArrays> arrays = copies(swarm);
    const Float3 force{0, 0, -0.5f};
    size_t particles = 0;
    // Counted once, since the loop below neither adds nor removes particles.
    for (const ParticleArrays& a : arrays) particles += a.count();
    for (auto _ : state) {
        for (ParticleArrays& a : arrays) {
            for (size_t i = 0; i < a.count(); ++i) {
                a.age[i] += kStep;
                for (int c = 0; c < 3; ++c) {
                    // Velocity changes first and the position then uses the new value. From rest,
                    // one step gives z a velocity of -0.5 / 30 = -0.0167 and moves it by -0.00056.
                    a.velocity[i][c] += force[c] * kStep;
                    a.position[i][c] += a.velocity[i][c] * kStep;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles));
}
BENCHMARK(BM_PlainIntegration)->Unit(benchmark::kMicrosecond);

void BM_CollectDraws(benchmark::State& state) {
    const Swarm swarm;
    std::vector<EffectDraw> draws;
    for (auto _ : state) {
        draws.clear();
        swarm.system.collectDraws(draws);
        benchmark::DoNotOptimize(draws.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(draws.size()));
}
BENCHMARK(BM_CollectDraws)->Unit(benchmark::kMicrosecond);

void BM_PlainDraws(benchmark::State& state) {
    const Swarm swarm;
    const std::vector<ParticleArrays> arrays = copies(swarm);
    std::vector<EffectDraw> draws;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so passes after the first append without
        // allocating again.
        draws.clear();
        // Starts at 0 in every pass and runs on across the arrays: with 512 particles in each, the
        // second array begins at 512.
        int order = 0;
        for (const ParticleArrays& a : arrays) {
            for (size_t i = 0; i < a.count(); ++i) {
                EffectDraw d;
                d.position = a.position[i];
                d.size = d.height = a.size[i];
                d.color = a.tint[i];
                d.alpha = a.alpha[i];
                d.order = order++;
                draws.push_back(d);
            }
        }
        benchmark::DoNotOptimize(draws.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(draws.size()));
}
BENCHMARK(BM_PlainDraws)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
