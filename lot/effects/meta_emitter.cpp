// Meta-particle emitters: each meta-particle is a moving point that carries an effect of
// its own, moves as a particle does or along its description's path, and when it dies
// starts the effect named after the carried one with "_death".
#include <algorithm>
#include <cmath>

#include "lot/effects/effect_runtime.h"
#include "lot/effects/emission.h"

namespace qvt::fx {
namespace {

constexpr uint64_t kKeepLastCycle = 0x4;
// A description needs just one of the two bits for moveMeta to test colliders.
constexpr uint64_t kCollides = 0x8 | 0x10;

// Draws a life from range1 and holds it to at least 0.001. A NaN draw fails the comparison and
// also becomes 0.001, so a life is positive.
float lifeOf(EffectSystem& s, const MetaParticleDesc& d) {
    const float life = s.random(d.range1.first, d.range1.second);
    return life >= 0.001f ? life : 0.001f;
}

// The placement of a meta-particle's node: its point in the world, upright, at the
// emitter's scale.
EffectTransform carriedPlacement(const EffectTransform& frame, const EffectTransform& toWorld,
                                 const MetaParticle& m) {
    EffectTransform t;
    // m.position has already been through the emitter frame at birth, so only toWorld applies
    // here, while the scale still needs both factors.
    t.position = transformPoint(toWorld, m.position);
    t.scale = frame.scale * toWorld.scale;
    return t;
}

// Builds the node for one carried effect and starts the emitters that are due at once. A negative
// effect index, or newNode giving nothing, yields null; the meta-particle then travels without a
// node.
std::unique_ptr<EffectNode> carriedNode(EffectSystem& s, const EffectNode& node, const MetaParticleEmitter& e,
                                        int32_t effect, const EffectTransform& placement) {
    if (effect < 0) return nullptr;
    std::unique_ptr<EffectNode> carried = EffectRuntime::newNode(s);
    if (!carried) return nullptr;
    carried->serial = EffectRuntime::takeSerial(s);
    carried->flags = s.library().effects[static_cast<size_t>(effect)].flags;
    EffectRuntime::inherit(*carried, node, placement);
    const LodPath base{{}, {e.factors.count, e.factors.size, e.factors.alpha}};
    // Passing e.depth + 1 records how deeply effects are nested, since a carried effect can hold
    // meta emitters of its own.
    EffectRuntime::buildComponents(s, *carried, effect, EffectTransform{}, base, e.rate, 0, -1, e.depth + 1, false);
    // Emitters with a positive startTime are left alone here: their own advance starts them once
    // their age reaches it.
    for (ParticleEmitter& p : carried->particleEmitters)
        if (p.startTime <= 0 && p.active) EffectRuntime::startEmitter(s, *carried, p, false);
    for (MetaParticleEmitter& m : carried->metaEmitters)
        if (m.startTime <= 0 && m.active) EffectRuntime::startMetaEmitter(s, m, false);
    return carried;
}

// The node of a meta-particle that dies or leaves it runs out, or goes when it is over.
void releaseNode(MetaParticleEmitter& e, std::unique_ptr<EffectNode> carried) {
    if (!carried) return;
    // The flag must be set before the isAlive test, because emitterAlive answers false for an
    // ending node. What is still alive moves to e.runningOut, which advanceMeta keeps advancing
    // without emission.
    carried->ending = true;
    if (EffectRuntime::isAlive(*carried)) EffectRuntime::keepRunningOut(e.runningOut, std::move(carried));
}

// The birth side handed to emitFor for one advance. It holds references to locals of advanceMeta,
// so it must not outlive that call.
struct MetaBirths {
    EffectSystem& s;
    EffectNode& node;
    MetaParticleEmitter& e;
    const EffectTransform& frame;
    const EffectTransform& toWorld;
    size_t desc;

    size_t count() const { return e.metaParticles.size(); }
    void clear() {
        // The count goes back to the system before the list is emptied, since afterwards its size
        // would be 0.
        EffectRuntime::dropParticles(s, e.metaParticles.size());
        for (MetaParticle& m : e.metaParticles) releaseNode(e, std::move(m.node));
        e.metaParticles.clear();
    }
    // Makes one meta-particle that is already advance seconds old. It returns false when the
    // emitter is full or the system grants no particle. Once takeParticle has succeeded, a path
    // must either store the particle or give it back with dropParticles.
    bool born(float advance, float, bool stopOnDeath) {
        if (e.metaParticles.size() >= kEmitterParticles || !EffectRuntime::takeParticle(s)) return false;
        const MetaParticleDesc& d = *e.descs[desc];
        MetaParticle m;
        m.desc = desc;
        m.life = lifeOf(s, d);
        const Launch l = launch(s, d.emitter, d.flags);
        m.position = transformPoint(frame, l.offset);
        m.velocity = rotate(frame.rotation, l.velocity);
        m.age = advance;
        // A head start as long as the life means the particle is never stored: with life 0.3 and
        // advance 0.5 it is given back, builds no node and queues no death effect.
        if (m.age >= m.life) {
            EffectRuntime::dropParticles(s, 1);
            return !stopOnDeath;
        }
        m.position = add(m.position, mul(m.velocity, advance));
        // The node is built after the head start has been added, so the carried effect begins
        // where the meta-particle now is.
        m.node = carriedNode(s, node, e, e.effects[desc], carriedPlacement(frame, toWorld, m));
        e.metaParticles.push_back(std::move(m));
        return true;
    }
};

// Moves a meta-particle by t: toward the first path point ahead of its age, at most at the
// path's speed, or on along its velocity; true when a collider stops it.
bool moveMeta(EffectSystem& s, const MetaParticleDesc& d, const std::vector<PreparedCollider>& planes,
              const EffectTransform& frame, const EffectTransform& toWorld, MetaParticle& m, float t) {
    const Float3 from = m.position;
    // The first point in list order whose time is later than the age is taken, so the path is
    // expected in rising time order. The strict comparison also keeps the divisor ahead->time -
    // m.age above zero.
    const auto ahead =
        std::find_if(d.path.begin(), d.path.end(), [&](const PathPoint& p) { return p.time > m.age; });
    if (ahead != d.path.end()) {
        const Float3 toGoal = sub(transformPoint(frame, ahead->position), m.position);
        const float distance = length(toGoal);
        // The speed is what reaches the point just in time. With 4 units to go and 2 s left it is
        // 2; a pathSpeed of 1 lowers it to 1, and a t of 0.5 then moves 0.5 units.
        float speed = distance / (ahead->time - m.age);
        if (d.pathSpeed > 0 && speed > d.pathSpeed) speed = d.pathSpeed;
        if (distance > 0 && std::isfinite(speed)) {
            m.velocity = mul(toGoal, speed / distance);
            // The share is capped at 1 so that a long step ends on the path point and does not
            // pass it. The velocity set above remains after the last point and carries the
            // meta-particle on.
            m.position = add(m.position, mul(toGoal, std::min(1.0f, speed * t / distance)));
        }
    } else {
        m.position = add(m.position, mul(m.velocity, t));
    }
    m.age += t;
    if (!(d.flags & kCollides) || planes.empty()) return false;
    return EffectRuntime::collide(s, planes, toWorld, from, m.position, m.velocity, 1);
}

}  // namespace

// Resets the emission state from the first description, so descs must not be empty. A warm start
// of an emitter with a nonzero emitterValue2 and no kKeepLastCycle bit returns with its state
// untouched.
void EffectRuntime::startMetaEmitter(EffectSystem& s, MetaParticleEmitter& e, bool warm) {
    const MetaParticleDesc& d = *e.descs.front();
    if (warm && d.emitter.emitterValue2 != 0 && !(d.flags & kKeepLastCycle)) return;
    e.started = true;
    e.finished = false;
    e.phase = 0;
    e.cycle = 0;
    e.carry = 0;
    const EmitterDesc& em = d.emitter;
    // A negative first value marks a range as absent: startRange1 wins, then startRange2,
    // otherwise there is no delay.
    e.delay = em.startRange1.first >= 0   ? s.random(em.startRange1.first, em.startRange1.second)
              : em.startRange2.first >= 0 ? s.random(em.startRange2.first, em.startRange2.second)
                                          : 0.0f;
    e.warmPending = warm;
}

void EffectRuntime::advanceMeta(EffectSystem& s, EffectNode& node, MetaParticleEmitter& e, float step, bool mayEmit) {
    e.age += e.rate * step;
    // This is the late start, for a positive startTime only. A negative stopTime means no stop,
    // and an emitter that has started or finished is not started again here.
    if (!e.started && !e.finished && !e.held && e.active && e.startTime > 0 && e.age >= e.startTime &&
        (e.stopTime < 0 || e.stopTime > e.age) && !node.ending)
        startMetaEmitter(s, e, false);
    const EffectTransform frame = emitterFrame(node, e);
    const EffectTransform& toWorld = drawFrame(node, e);
    const float t = componentStep(e.rate, step);
    e.warmPending = false;
    if (!e.planesReady) {
        // One collider list is stored per description, in the same order, so m.desc indexes both.
        // They are prepared once, so planes stay where the frame was at the first advance.
        for (const MetaParticleDesc* d : e.descs) e.planes.push_back(prepareColliders(d->colliders, frame));
        e.planesReady = true;
    }

    // Older nodes advance before the loop below adds newly released ones, which have already had
    // this step through their meta-particle.
    for (const std::unique_ptr<EffectNode>& r : e.runningOut) advanceNode(s, *r, step, false);
    std::erase_if(e.runningOut, [](const std::unique_ptr<EffectNode>& r) { return !isAlive(*r); });

    std::vector<MetaParticle> kept;
    kept.reserve(e.metaParticles.size());
    for (MetaParticle& m : e.metaParticles) {
        if (m.node) {
            // The node takes the placement from before moveMeta, so its births in this step happen
            // at the point where the step began.
            inherit(*m.node, node, carriedPlacement(frame, toWorld, m));
            if (!mayEmit) m.node->ending = true;
            advanceNode(s, *m.node, step, mayEmit && !m.node->ending);
            if (!isAlive(*m.node)) m.node.reset();
        }
        bool dies = moveMeta(s, *e.descs[m.desc], e.planes[m.desc], frame, toWorld, m, t);
        // A single emitter's descs follow one another as the stages of a meta-particle's life.
        while (!dies && m.age >= m.life) {
            if (e.multi || m.desc + 1 >= e.descs.size()) {
                dies = true;
                break;
            }
            const int32_t before = e.effects[m.desc];
            // The time left over goes into the next stage: age 2.5 with life 2 starts the next one
            // at 0.5. Several short stages can pass in one step.
            m.age -= m.life;
            ++m.desc;
            m.life = lifeOf(s, *e.descs[m.desc]);
            // When the next stage carries the same effect and its node is still alive, the node
            // goes on without a restart. Otherwise the old one runs out and a new one is built.
            if (!m.node || e.effects[m.desc] != before) {
                releaseNode(e, std::move(m.node));
                m.node = carriedNode(s, node, e, e.effects[m.desc], carriedPlacement(frame, toWorld, m));
            }
        }
        if (!dies) {
            kept.push_back(std::move(m));
            continue;
        }
        releaseNode(e, std::move(m.node));
        dropParticles(s, 1);
        if (!node.ending) queue(s, e.deathEffects[m.desc], transformPoint(toWorld, m.position));
    }
    e.metaParticles = std::move(kept);

    // The return comes after the loop above, so meta-particles and nodes that already exist still
    // advance.
    if (!e.started) return;
    if (mayEmit && !node.ending && (e.stopTime < 0 || e.stopTime > e.age)) {
        // With multi set, the descs are alternatives picked by the node's variant, clamped to a
        // valid index; otherwise births begin at stage 0.
        const size_t desc = e.multi ? static_cast<size_t>(std::clamp(node.variant, 0, static_cast<int>(e.descs.size()) - 1)) : 0;
        const MetaParticleDesc& d = *e.descs[desc];
        MetaBirths births{s, node, e, frame, toWorld, desc};
        emitFor(s, e, d.emitter, d.flags, e.factors.count, 0, e.factors.count, d.range1.second, t, births);
    } else {
        e.finished = true;
    }
}

}  // namespace qvt::fx
