/*
 * Builds effect descriptions in memory, from single emitters up to one library that fills every
 * block list. Components point at blocks by their position in the library's lists, and effects are
 * found by lower-cased name, so the order in which blocks and effects are appended is part of the
 * result.
 */
#include "tests/support/effect_builders.h"

#include <utility>

namespace qvt::test {

// Both ends of the life range are the same, so every particle lives equally long. The emission
// curve has a single value, the rate.
fx::ParticleDesc steadyParticles(float perSecond, float life) {
    fx::ParticleDesc p;
    p.range1 = {life, life};
    p.emitter.startRange1 = {-1, -1};
    p.emitter.startRange2 = {-1, -1};
    p.emitter.emitterCurve.values = {perSecond};
    p.emitter.emitterValue1 = 1;
    return p;
}

// Reuses the steady emitter with `count` in the curve where the rate was; the flag and the two
// emitter values turn it into cycles. With count 8, cycle 0.5 and cycles 3, it describes three
// bursts of 8.
fx::ParticleDesc burstParticles(float count, float life, float cycle, uint32_t cycles) {
    fx::ParticleDesc p = steadyParticles(count, life);
    p.flags = 0x1;
    p.emitter.emitterValue1 = cycle;
    p.emitter.emitterValue2 = cycles;
    return p;
}

fx::DecalDesc decalOf(float life) {
    fx::DecalDesc d;
    d.life = life;
    return d;
}

fx::EffectComponent componentOf(uint8_t kind, int32_t index, std::string name) {
    fx::EffectComponent c;
    c.kind = kind;
    c.index = index;
    c.name = std::move(name);
    return c;
}

// The index is the list's size before the append, so the first effect gets 0. A name used twice,
// in whatever case, ends up at the later effect, while the earlier one stays reachable by index
// alone.
uint32_t addEffect(fx::EffectLibrary& library, const std::string& name, std::vector<fx::EffectComponent> components,
                   uint32_t flags) {
    const auto index = static_cast<uint32_t>(library.effects.size());
    library.effects.push_back({flags, std::move(components)});
    library.names[fx::lowerName(name)] = index;
    return index;
}

// The fields are given distinct, non-default values so that one lost or swapped in writing and
// reading shows up. Components below use fixed indices (particles 0 and 1, meta particles 0 and 1,
// the rest 0), so inserting a block ahead of another means renumbering them.
fx::EffectLibrary everyBlockKind() {
    using namespace fx;
    EffectLibrary lib;
    ParticleDesc p = steadyParticles(20, 1.5f);
    p.version = 4;
    p.flags = 0x8 | 0x100000;
    p.emitter.cutoff = 3;
    p.emitter.box1 = {{-0.2f, -0.2f, 1}, {0.2f, 0.2f, 2}};
    p.emitter.range3 = {0.5f, 1};
    p.curve1.values = {0.2f, 0.6f};
    p.alphaCurve.values = {1, 0};
    p.vectorCurve1.values = {{1, 0.9f, 0.8f}, {0.5f, 0.5f, 0.5f}};
    p.shapeName = "smoke";
    p.atlasColumns = 2;
    p.atlasRows = 2;
    p.frameRate = 4;
    p.tagged = {{0x40000000, {1, 0, 0}, {0, 0.05f, 0}}};
    ColliderDesc plane;
    plane.shape = "plane";
    plane.geometry = {Float3{-5, -5, 0}, Float3{10, 0, 0}, Float3{0, 10, 0}};
    plane.bounce = 0.4f;
    plane.reach = 0.1f;
    plane.bounceEffect = "puff";
    ColliderDesc floors;
    floors.shape = "WallsAndFloors";
    floors.stopChance = 0.5f;
    floors.stopEffect = "puff";
    p.colliders = {plane, floors};
    p.collideShape = "plane";
    p.range2 = {0.5f, 1};
    p.range3 = {0.1f, 0.2f};
    p.value15 = 0.1f;
    lib.particles.push_back(p);
    ParticleDesc burst = burstParticles(8, 0.5f, 0.5f, 3);
    burst.version = 2;
    burst.drawType = 4;
    lib.particles.push_back(burst);

    MetaParticleDesc m;
    m.version = 2;
    m.flags = 0x300000001;
    m.range1 = {0.4f, 0.6f};
    // Takes over the burst's curve and its 0.5 cycle; the cycle count of 3 is then replaced by 0,
    // which means without end.
    m.emitter = burst.emitter;
    m.emitter.cutoff = 1;
    m.emitter.emitterValue2 = 0;
    m.emitter.box1 = {{0, 0, 1}, {0, 0, 1}};
    m.emitter.range3 = {1, 1};
    m.childEffect = "puff";
    m.path = {{{0, 0, 1}, {0, 0, 1}, 0.3f}};
    m.pathSpeed = 2;
    lib.metaParticles.push_back(m);
    // The list holds its own copy of the first block, so `m` can be altered here and appended
    // again as the other version, with a negative cutoff and no path.
    m.version = 1;
    m.emitter.cutoff = -1;
    m.path.clear();
    lib.metaParticles.push_back(m);

    DecalDesc d = decalOf(2);
    d.shapeName = "scorch";
    d.sizeCurve.values = {1, 2};
    d.colorCurve.values = {{0.3f, 0.3f, 0.3f}};
    lib.decals.push_back(d);
    // Effects are referred to by name here, so "puff" and "burst" can be added further down.
    lib.sequences.push_back({{{{0.5f, 0.5f}, "puff"}, {{-1, 0}, "burst"}}, 0x1});
    lib.sounds.push_back({{{1, 0xABCD1234, 0, 0, 0}}});
    lib.cameraCount = 1;
    lib.waterCount = 1;
    lib.models.push_back({"fx_model", 1, {1, 1, 1}, 1});
    lib.screens.push_back({1, 0.5f, {{{1, 1, 1}}}, {{0, 1}}, 0, 0, "flash"});

    addEffect(lib, "puff", {componentOf(kind::Particles, 0)});
    addEffect(lib, "burst", {componentOf(kind::Particles, 1), componentOf(kind::Decal, 0)});
    EffectComponent meta = componentOf(kind::MetaParticles, 0);
    meta.flags = 0x8;
    EffectComponent follower = componentOf(kind::MetaParticles, 1);
    follower.flags = 0x8 | 0x10;
    // The two choices share group 1 and have equal weights, 32768 each, so neither is favoured.
    EffectComponent choiceA = componentOf(kind::Sound, 0);
    choiceA.choiceGroup = 1;
    choiceA.choiceWeight = 32768;
    EffectComponent choiceB = componentOf(kind::Model, 0);
    choiceB.choiceGroup = 1;
    choiceB.choiceWeight = 32768;
    addEffect(lib, "everything",
              {componentOf(kind::Effect, 0, "puff"), meta, follower, componentOf(kind::Sequence, 0), choiceA, choiceB,
               componentOf(4, 0)},
              0x20);
    addEffect(lib, "puff_death", {componentOf(kind::Decal, 0)}, 0x10);
    return lib;
}

}  // namespace qvt::test
