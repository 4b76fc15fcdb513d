// The emission clock that particle and meta-particle emitters share: a start delay, then
// continuous emission, bursts at cycle boundaries or filling up to a count. Internal to
// lot/effects.
#pragma once

#include <algorithm>
#include <cmath>

#include "lot/effects/effect_runtime.h"

namespace qvt::fx {

// The particles a step may bear: never more than an emitter can hold.
inline int32_t birthCount(float count) {
    return saturatingInt(std::clamp(count, 0.0f, static_cast<float>(kEmitterParticles)));
}

// `births` is called as born(advance, back): a new particle advanced by `advance` seconds
// and moved back along the emitter's movement by the share `back`; false once the emitter
// holds all it may. clear() removes every particle.
template <typename Births>
void emitFor(EffectSystem& s, EmitterState& e, const EmitterDesc& d, uint64_t flags, float countFactor,
             float leadLimit, float rateFactor, float lifeMax, float t, Births& births) {
    if (e.finished) return;
    if (e.delay > 0) {
        e.delay -= t;
        if (e.delay > 0) return;
        t = -e.delay;
        e.delay = 0;
    }
    if (leadLimit > 0 && leadLimit < t) t = leadLimit - 0.01f;
    const float cycleLength = d.emitterValue1 >= 1e-6f ? d.emitterValue1 : 1e-6f;
    const bool pauses = d.startRange2.first >= 0;

    if (flags & 0x2) {  // fill
        e.phase += t / cycleLength;
        if (e.phase < static_cast<double>(e.cycle)) return;
        const auto target = static_cast<size_t>(birthCount(std::ceil(sampleCurve(d.emitterCurve, 0, 0))));
        while (births.count() < target)
            if (!births.born(t, 0.0f, true)) break;
        return;
    }

    if (flags & 0x1) {  // bursts
        e.phase += t / cycleLength;
        if (e.phase < static_cast<double>(e.cycle)) return;
        const float first = sampleCurve(d.emitterCurve, 0, 0);
        const int32_t size = birthCount(std::ceil(first * (first > 20 ? countFactor : 1.0f)));
        for (int round = 0; round < 1000 && e.phase >= static_cast<double>(e.cycle); ++round) {
            if (flags & 0x40000000) births.clear();
            const auto into = static_cast<float>((e.phase - static_cast<double>(e.cycle)) * cycleLength);
            if (into < lifeMax)
                for (int32_t k = 0; k < size; ++k)
                    if (!births.born(into, 0.0f, false)) break;
            ++e.cycle;
            if (d.emitterValue2 != 0 && e.cycle >= static_cast<int64_t>(d.emitterValue2)) {
                e.finished = true;
                return;
            }
            if (pauses) {
                e.phase -= s.random(d.startRange2.first, d.startRange2.second) / cycleLength;
                if (e.phase < static_cast<double>(e.cycle)) {
                    e.delay = static_cast<float>((static_cast<double>(e.cycle) - e.phase) * cycleLength);
                    e.phase = static_cast<double>(e.cycle);
                    return;
                }
            }
        }
        return;
    }

    if (!(t > 0)) return;  // continuous
    float left = t;
    float done = 0;  // seconds of the step behind
    for (int round = 0; round < 10000 && left > 0; ++round) {
        float l = std::min(kEmissionStep, left);
        const double before = e.phase;
        e.phase += l / cycleLength;
        bool pause = false;
        if (e.phase >= static_cast<double>(e.cycle + 1)) {
            ++e.cycle;
            if (flags & 0x40000000) births.clear();
            if (d.emitterValue2 != 0 && e.cycle >= static_cast<int64_t>(d.emitterValue2)) {
                if (!(flags & 0x4)) {
                    e.finished = true;
                    return;
                }
                e.cycle = static_cast<int64_t>(d.emitterValue2) - 1;
                e.phase = static_cast<double>(d.emitterValue2) - 1e-6;
            } else if (pauses) {
                pause = true;
                l = static_cast<float>((static_cast<double>(e.cycle) - before) * cycleLength);
                e.phase = static_cast<double>(e.cycle);
            }
        }
        const float count =
            l * rateFactor * sampleCurve(d.emitterCurve, static_cast<float>(e.phase - static_cast<double>(e.cycle)), 0) +
            e.carry;
        const int32_t n = count >= 0 ? birthCount(std::floor(count)) : 0;
        e.carry = count >= 0 && std::isfinite(count) ? count - std::floor(count) : 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            // Spread over the round: the earlier born are older and lie further back.
            const float at = done + l * (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
            const float advance = std::max(t - at, 0.0f);
            if (!births.born(advance, advance / t, false)) break;
        }
        done += l;
        left -= l;
        if (pause) {
            const float rest = s.random(d.startRange2.first, d.startRange2.second);
            left -= rest;
            done += rest;
            if (left < 0) {
                e.delay = -left;
                return;
            }
        }
    }
}

constexpr uint64_t kOffsetInSphere = 0x100;
constexpr uint64_t kDirectionFromOffset = 0x40;

// Where a new particle starts in its emitter's frame, and the velocity it leaves with.
struct Launch {
    Float3 offset;
    Float3 velocity;
};

// In the emitter's second box (or the sphere inside it), moving along the offset or toward
// a point of the first box, at a speed of the third range; the draws in that order.
inline Launch launch(EffectSystem& s, const EmitterDesc& em, uint64_t flags) {
    Launch l;
    if (flags & kOffsetInSphere) {
        Float3 v;
        for (int tries = 0; tries < 100; ++tries) {
            for (float& c : v) c = s.random(-1, 1);
            if (dot(v, v) <= 1) break;
        }
        for (int i = 0; i < 3; ++i) {
            const float centre = (em.box2.min[i] + em.box2.max[i]) / 2, half = (em.box2.max[i] - em.box2.min[i]) / 2;
            l.offset[i] = centre + half * v[i];
        }
    } else {
        for (int i = 0; i < 3; ++i) l.offset[i] = s.random(em.box2.min[i], em.box2.max[i]);
    }
    Float3 direction = l.offset;
    if (!(flags & kDirectionFromOffset))
        for (int i = 0; i < 3; ++i) direction[i] = s.random(em.box1.min[i], em.box1.max[i]);
    const float speed = s.random(em.range3.first, em.range3.second);
    const float directionLength = length(direction);
    l.velocity = directionLength < 1e-6f ? Float3{0, 0, 0} : mul(direction, speed / directionLength);
    return l;
}

}  // namespace qvt::fx
