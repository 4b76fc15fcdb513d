// Particle emitters: their start, their advance each frame, the birth and the move of a
// particle, the wander and the collisions with planes and with the lot.
#include <algorithm>
#include <cmath>

#include "lot/effects/effect_runtime.h"
#include "lot/effects/emission.h"

namespace qvt::fx {
namespace {

constexpr uint64_t kFill = 0x2;
constexpr uint64_t kKeepLastCycle = 0x4;
constexpr uint64_t kCollides = 0x8 | 0x10;
// One of these bits is enough to send a particle through steppedMove instead of the single-step
// formula.
constexpr uint64_t kSteppedMove = kCollides | 0x20000 | 0x4000000;
constexpr uint64_t kScaleRate = 0x800, kScaleRateSquared = 0x1000, kScaleRateCubed = 0x2000;
constexpr uint64_t kWander = 0x100000;
// Both bits are required: advanceEmitter compares the masked flags with the whole mask.
constexpr uint64_t kAttractor = 0x4000000 | 0x8000000;
constexpr uint64_t kUnscaledSize = 0x10000000;
// Moves longer than this many steps of 1/15 s take longer steps.
constexpr int kMoveSteps = 16;

float draw(EffectSystem& s, const Range& r) { return s.random(r.first, r.second); }

// Written so that a NaN value fails the test and gives least.
float atLeast(float value, float least) { return value >= least ? value : least; }

// Counts the timer down and draws a new wander force when it runs out. Several periods may pass in
// one long step; the last draw is the one that stays.
void updateWander(EffectSystem& s, ParticleEmitter& e, float t) {
    const ParticleDesc& d = *e.desc;
    e.wanderTimer -= t;
    // The limit of 64 ends the loop even if range2 keeps giving zero or negative periods.
    for (int i = 0; i < 64 && !(e.wanderTimer > 0); ++i) {
        e.wanderTimer += draw(s, d.range2);
        for (float& angle : e.wanderAngles) {
            const float turn = s.random(-d.value15, d.value15);
            // Angles are fractions of a turn. value16 pushes the turn further in its own
            // direction, so it is never smaller than that for a positive value16: a turn of -0.1
            // with value16 0.2 changes the angle by -0.3.
            angle = std::fmod(angle + turn + (turn >= 0 ? d.value16 : -d.value16), 1.0f);
        }
        const float strength = draw(s, d.range3);
        const float a0 = kTwoPi * e.wanderAngles[0], a1 = kTwoPi * e.wanderAngles[1];
        // The three factors form a unit vector, so the force has the magnitude of strength
        // whatever the angles are.
        e.wander = {strength * std::cos(a0) * std::cos(a1), strength * std::sin(a0) * std::cos(a1),
                    strength * std::sin(a1)};
    }
}

// Makes a particle at the emitter's current frame. The caller then shifts it back along the
// emitter's track and gives it its head start. The order of the random draws matters: changing it
// changes what a given random sequence produces.
Particle birth(EffectSystem& s, const ParticleEmitter& e, const EffectTransform& frame) {
    const ParticleDesc& d = *e.desc;
    Particle p;
    p.life = atLeast(draw(s, d.range1), 0.001f);
    const auto [offset, launched] = launch(s, d.emitter, d.flags);
    Float3 velocity = launched;
    // Adds value9 as speed directly away from vector4, or toward it when negative. This happens
    // before the rotation, so both are in the emitter's own axes. A particle born on that point
    // has no direction and gets no push.
    if (d.value9 != 0 && offset != d.vector4) {
        const Float3 away = sub(offset, d.vector4);
        const float awayLength = length(away);
        if (awayLength > 0) velocity = add(velocity, mul(away, d.value9 / awayLength));
    }
    p.position = transformPoint(frame, offset);
    p.velocity = rotate(frame.rotation, velocity);
    // The spread is relative: value3 of 0.2 gives a factor from 0.8 to 1.2. kUnscaledSize leaves
    // out only the emitter's size factor.
    p.size = s.random(1 - d.value3, 1 + d.value3) * ((d.flags & kUnscaledSize) ? 1.0f : e.factors.size);
    p.aspect = s.random(1 - d.value4, 1 + d.value4);
    p.alpha = s.random(1 - d.value7, 1 + d.value7);
    for (int i = 0; i < 3; ++i) p.tint[i] = s.random(1 - d.vector2[i], 1 + d.vector2[i]);
    p.spin = draw(s, d.spread1);
    p.spread = draw(s, d.spread2);
    return p;
}

// The move of one particle by t in steps, with the attractor and the colliders; true when
// the particle dies.
bool steppedMove(EffectSystem& s, const EffectNode& node, const ParticleEmitter& e, Float3& position, Float3& velocity,
                 float age, float life, float size, float t) {
    const ParticleDesc& d = *e.desc;
    // The system has a say in how many steps are used, and h is derived from its answer so that
    // the steps still add up to t. At 1/15 s, a t of 0.25 asks for 4 steps of 0.0625.
    const int steps =
        EffectRuntime::takeMoveSteps(s, std::clamp(static_cast<int>(std::ceil(t / kEmissionStep)), 1, kMoveSteps));
    const float h = t / static_cast<float>(steps);
    const bool collides = (d.flags & kCollides) && !e.planes.empty();
    // The radius is sampled once, at the age reached at the end of the move, and stays the same
    // for all the steps.
    const float radius = collides ? size * sampleCurve(d.curve1, age / life, 1) : 0.0f;
    for (int i = 0; i < steps; ++i) {
        const Float3 from = position;
        // The position uses the velocity from before this step's force, pull and drag; the
        // collision then sees the finished position and may change both.
        position = add(position, mul(velocity, h));
        velocity = add(velocity, mul(e.force, h));
        if (e.attractorOn) {
            const Float3 toward = sub(e.attractor, position);
            const float u = length(toward);
            if (u > 0) {
                // The curve is read at the distance as a share of value17, held at 1 beyond it.
                // The floor of 1e-6 avoids a division by zero. Dividing by u below makes the
                // direction a unit vector, so pull acts as an acceleration.
                const float pull = sampleCurve(d.curve5, std::min(1.0f, u / std::max(d.value17, 1e-6f)), 0);
                velocity = add(velocity, mul(toward, pull * h / u));
            }
        }
        velocity = mul(velocity, 1 - h * d.value10);
        if (collides &&
            EffectRuntime::collide(s, e.planes, EffectRuntime::drawFrame(node, e), from, position, velocity, radius))
            return true;
    }
    return false;
}

// Advances one particle by t; true when it dies.
bool moveParticle(EffectSystem& s, const EffectNode& node, const ParticleEmitter& e, Float3& position,
                  Float3& velocity, float& age, float life, float size, float t) {
    age += t;
    if (age >= life) return true;
    const ParticleDesc& d = *e.desc;
    // Without stepped bits and with little drag, one step is enough: the particle moves by the
    // mean of the old and new velocity. Velocity 2, force 4, t 0.5 and no drag give a new velocity
    // of 4 and a move of 1.5. advanceEmitter has the same test and formula for whole arrays, so
    // the two must change together.
    if (!(d.flags & kSteppedMove) && t * d.value10 <= 0.05f) {
        const Float3 next = mul(add(velocity, mul(e.force, t)), 1 - t * d.value10);
        position = add(position, mul(add(velocity, next), t / 2));
        velocity = next;
        return false;
    }
    return steppedMove(s, node, e, position, velocity, age, life, size, t);
}

// The birth side that emitFor calls for plain particles, alive for one advance only.
struct ParticleBirths {
    EffectSystem& s;
    EffectNode& node;
    ParticleEmitter& e;
    const EffectTransform& frame;
    Float3 moved;  // since the last advance

    size_t count() const { return e.particles.count(); }
    void clear() {
        EffectRuntime::dropParticles(s, e.particles.count());
        e.particles.clear();
    }
    // Makes one particle, set back along the emitter's track and then moved by its head start.
    // Once takeParticle succeeds, the particle is either pushed or given back, so the system's
    // count matches the arrays.
    bool born(float advance, float back, bool stopOnDeath) {
        if (e.particles.count() >= kEmitterParticles || !EffectRuntime::takeParticle(s)) return false;
        Particle p = birth(s, e, frame);
        // Spreads births over the way the emitter has come: a move of 4 units with back 0.25
        // places the particle 1 unit behind the present position.
        p.position = sub(p.position, mul(moved, back));
        if (moveParticle(s, node, e, p.position, p.velocity, p.age, p.life, p.size, advance)) {
            EffectRuntime::dropParticles(s, 1);
            return !stopOnDeath;
        }
        e.particles.push(p);
        return true;
    }
};

}  // namespace

// Converts by truncation, with NaN as 0 and values out of range pinned to the ends. The checks
// come first because casting an out-of-range float to an integer is undefined in C++.
int32_t saturatingInt(float value) {
    if (std::isnan(value)) return 0;
    // This is 2^31, which a float holds exactly. INT32_MAX is not representable as a float, hence
    // the >= test against the next value up.
    constexpr float kLimit = 2147483648.0f;
    if (value >= kLimit) return INT32_MAX;
    if (value <= -kLimit) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Multiplies by the transpose, which undoes a pure rotation without computing an inverse.
Float3 unrotate(const std::array<float, 9>& r, const Float3& v) {
    return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
            r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

// Undoes a transform in reverse order: position, rotation, then scale. A scale of zero cannot be
// undone, so the result is then left undivided.
Float3 toFrame(const EffectTransform& frame, const Float3& world) {
    const Float3 local = unrotate(frame.rotation, sub(world, frame.position));
    return frame.scale != 0 ? mul(local, 1 / frame.scale) : local;
}

// An attached emitter works in its local frame alone, so moving the node does not enter its
// particle positions. Otherwise the frame is in the world, and particles already born stay behind
// when the node moves.
EffectTransform EffectRuntime::emitterFrame(const EffectNode& node, const EmitterState& e) {
    return e.attached ? e.local : compose(node.world, e.local);
}

// Resolves collider descriptions for collide, giving one entry per description in the same order.
// The entries point into the given vector, which must therefore outlive them unchanged.
std::vector<PreparedCollider> EffectRuntime::prepareColliders(const std::vector<ColliderDesc>& colliders,
                                                              const EffectTransform& frame) {
    std::vector<PreparedCollider> out;
    out.reserve(colliders.size());
    for (const ColliderDesc& c : colliders) {
        PreparedCollider p;
        p.desc = &c;
        if (c.shape == "plane") {
            p.corner = transformPoint(frame, c.geometry[0]);
            // Edges are directions, so they take rotation and scale but not the frame's position.
            p.edge1 = mul(rotate(frame.rotation, c.geometry[1]), frame.scale);
            p.edge2 = mul(rotate(frame.rotation, c.geometry[2]), frame.scale);
            const Float3 n = cross(p.edge1, p.edge2);
            const float n2 = length(n);
            // Edges that are parallel or nearly zero have no usable normal; the entry then keeps
            // its default shape.
            if (n2 >= 1e-9f) {
                p.shape = PreparedCollider::Shape::plane;
                p.normal = mul(n, 1 / n2);
            }
        } else {
            const std::string shape = lowerName(c.shape);
            if (shape == "floors") p.shape = PreparedCollider::Shape::floors;
            if (shape == "walls") p.shape = PreparedCollider::Shape::walls;
            if (shape == "wallsandfloors") p.shape = PreparedCollider::Shape::wallsAndFloors;
        }
        out.push_back(p);
    }
    return out;
}

namespace {

// Tests a move against one face of a parallelogram, for a sphere of the given radius. point is
// written only on a hit and is the sphere's centre, not the spot it touches.
bool hitPlane(const PreparedCollider& c, const Float3& from, const Float3& to, float radius, Float3& point) {
    const Float3 move = sub(to, from);
    const float approach = dot(move, c.normal);
    // Only moves against the normal count, so the plane lets things through from behind. The
    // negated comparisons here also turn NaN into a miss.
    if (!(approach < -1e-5f)) return false;
    // The share of the move at which the centre is radius away from the plane. From 2 above, with
    // radius 0.5 and a move of 3 downward, it is (0.5 - 2) / -3 = 0.5.
    const float at = (radius - dot(sub(from, c.corner), c.normal)) / approach;
    if (!(at >= 0 && at <= 1)) return false;
    const Float3 crossing = add(from, mul(move, at));
    Float3 rel = sub(crossing, c.corner);
    // The centre lies radius off the plane, so its normal part is removed before it is expressed
    // along the edges.
    rel = sub(rel, mul(c.normal, dot(rel, c.normal)));
    const float a = dot(c.edge1, c.edge1), b = dot(c.edge1, c.edge2), d = dot(c.edge2, c.edge2);
    // Solves for the coordinates u and v along the two edges, which need not be at right angles.
    // Both run from 0 to 1 inside the face.
    const float det = a * d - b * b;
    if (!(std::fabs(det) > 0)) return false;
    const float r1 = dot(rel, c.edge1), r2 = dot(rel, c.edge2);
    const float u = (r1 * d - r2 * b) / det, v = (r2 * a - r1 * b) / det;
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
    point = crossing;
    return true;
}

// The floor under the move's end and the ceiling above it, in world coordinates.
bool hitFloors(const ColliderWorld& world, const Float3& from, const Float3& to, float radius, Float3& point,
               Float3& normal) {
    // The level comes from the move's end, and the ceiling is simply the floor of the level above.
    const int level = world.levelAt(to);
    const Float3 move = sub(to, from);
    const auto at = [&](float height) {
        point = to;
        // If the move really crosses the height, x and y are taken at the crossing: from 3 to 1
        // with a floor at 2 gives a share of 0.5. A move that only comes within radius keeps the x
        // and y of its end.
        if ((from[2] - height) * (to[2] - height) <= 0 && from[2] != to[2]) {
            const float share = (from[2] - height) / (from[2] - to[2]);
            point[0] = from[0] + move[0] * share;
            point[1] = from[1] + move[1] * share;
        }
    };
    float floor = 0;
    // Only a falling move that began at or above the floor can land on it, so something rising
    // from below is not pulled up. The end has to come closer than radius.
    if (move[2] < 0 && world.floorHeightAt(level, to[0], to[1], floor) && to[2] < floor + radius && from[2] >= floor) {
        at(floor);
        point[2] = floor + radius;
        normal = {0, 0, 1};
        return true;
    }
    float ceiling = 0;
    if (move[2] > 0 && world.floorHeightAt(level + 1, to[0], to[1], ceiling) && to[2] > ceiling - radius &&
        from[2] <= ceiling) {
        at(ceiling);
        point[2] = ceiling - radius;
        normal = {0, 0, -1};
        return true;
    }
    return false;
}

}  // namespace

// Tests one move against the colliders in order and handles just the first hit, so their order
// matters. It returns true if the particle stops there; after a bounce or no hit it returns false.
// On a hit, position is set to the contact and the rest of the move is lost.
bool EffectRuntime::collide(EffectSystem& s, const std::vector<PreparedCollider>& colliders,
                            const EffectTransform& toWorld, const Float3& from, Float3& position, Float3& velocity,
                            float size) {
    const ColliderWorld* world = s.colliders_;
    for (const PreparedCollider& c : colliders) {
        const float radius = size * c.desc->reach;
        Float3 point, normal;
        bool hit = false;
        if (c.shape == PreparedCollider::Shape::plane) {
            hit = hitPlane(c, from, position, radius, point);
            normal = c.normal;
        } else if (c.shape != PreparedCollider::Shape::none && world) {
            // Planes are tested in the space of the particle positions, but the lot is in world
            // coordinates, so the move is converted and the contact brought back. Without a
            // ColliderWorld, lot shapes are skipped.
            const Float3 a = transformPoint(toWorld, from), b = transformPoint(toWorld, position);
            Float3 worldPoint, worldNormal;
            if (c.shape == PreparedCollider::Shape::floors || c.shape == PreparedCollider::Shape::wallsAndFloors)
                hit = hitFloors(*world, a, b, radius, worldPoint, worldNormal);
            // For wallsAndFloors, walls are tried only when no floor or ceiling was hit.
            if (!hit && (c.shape == PreparedCollider::Shape::walls || c.shape == PreparedCollider::Shape::wallsAndFloors))
                hit = world->hitWall(a, b, radius, worldPoint, worldNormal);
            if (hit) {
                point = toFrame(toWorld, worldPoint);
                normal = unrotate(toWorld.rotation, worldNormal);
            }
        }
        if (!hit) continue;
        position = point;
        const ColliderDesc& d = *c.desc;
        // A stopChance of 1 or 0 is settled without using up a random number; only values between
        // them draw one.
        const bool stops = d.stopChance == 1 || (d.stopChance != 0 && s.random(0, 1) <= d.stopChance);
        if (stops) {
            queue(s, d.stopEffect, transformPoint(toWorld, point));
            return true;
        }
        queue(s, d.bounceEffect, transformPoint(toWorld, point));
        const float into = dot(velocity, normal);
        // Only a velocity that points into the surface is changed.
        if (into < 0) {
            const Float3 vn = mul(normal, into);
            const Float3 vt = sub(velocity, vn);
            // The result is -bounce times the normal part plus friction times the part along the
            // surface. Velocity (3, 0, -2) on a floor with bounce 0.5 and friction 0.8 becomes
            // (2.4, 0, 1).
            velocity = sub(sub(velocity, mul(vn, 1 + d.bounce)), mul(vt, 1 - d.friction));
        }
        return false;
    }
    return false;
}

// Resets the emission state. Live particles are not touched. A warm start of an emitter with a
// nonzero emitterValue2 and no kKeepLastCycle bit returns before changing anything.
void EffectRuntime::startEmitter(EffectSystem& s, const EffectNode& node, ParticleEmitter& e, bool warm) {
    const ParticleDesc& d = *e.desc;
    if (warm && d.emitter.emitterValue2 != 0 && !(d.flags & kKeepLastCycle)) return;
    e.started = true;
    e.finished = false;
    e.phase = 0;
    e.cycle = 0;
    e.carry = 0;
    // Starting from the present position keeps the first advance from seeing a false jump, which
    // would raise the rate and smear births.
    e.lastPosition = emitterFrame(node, e).position;
    e.force = d.vector3;
    e.wander = {0, 0, 0};
    if (d.flags & kWander) {
        // A timer of 0 makes the call below draw a first wander at once, even though no time
        // passes.
        e.wanderTimer = 0;
        for (float& angle : e.wanderAngles) angle = s.random(-0.5f, 0.5f);
        updateWander(s, e, 0);
    }
    const EmitterDesc& em = d.emitter;
    e.delay = em.startRange1.first >= 0   ? draw(s, em.startRange1)
              : em.startRange2.first >= 0 ? draw(s, em.startRange2)
                                          : 0.0f;
    e.warmPending = warm;
}

// One frame of an emitter: late start, frame and colliders, move of the live particles, births,
// then the wander. Births come after the move because born gives new particles their own head
// start; the other order would advance them twice.
void EffectRuntime::advanceEmitter(EffectSystem& s, EffectNode& node, ParticleEmitter& e, float step) {
    e.age += e.rate * step;
    if (!e.started && !e.finished && !e.held && e.active && e.startTime > 0 && e.age >= e.startTime &&
        (e.stopTime < 0 || e.stopTime > e.age) && !node.ending)
        startEmitter(s, node, e, false);
    if (!e.started) return;
    const ParticleDesc& d = *e.desc;
    float t = componentStep(e.rate, step);
    if (e.warmPending) {
        e.warmPending = false;
        // A warm start adds up to kLeadLimit seconds to this one advance, so the emitter appears
        // to have been running already.
        if (d.value1 > 0) t += std::min(d.value1, kLeadLimit);
    }
    const EffectTransform frame = emitterFrame(node, e);
    const Float3 p = frame.position;
    // A move longer than 1 unit is treated as a jump: births are not strung out along it, and it
    // adds nothing to the speed-based rate.
    if (length(sub(p, e.lastPosition)) > 1) e.lastPosition = p;
    if (!e.planesReady) {
        // Prepared once, so planes keep the placement of the first advance even when the emitter
        // moves later.
        e.planes = prepareColliders(d.colliders, frame);
        e.planesReady = true;
    }
    e.attractorOn = (d.flags & kAttractor) == kAttractor && !d.curve5.values.empty();
    if (e.attractorOn) e.attractor = transformPoint(frame, d.vector5);
    // Uses the wander drawn at the end of the previous advance; the draw further down takes effect
    // in the next one.
    e.force = add(d.vector3, e.wander);

    ParticleArrays& ps = e.particles;
    const size_t n = ps.count();
    if (n > 0) {
        // A shared buffer with one byte per particle, where 1 marks a death. Removal waits until
        // after the loop so that the indices stay valid.
        std::vector<uint8_t>& dead = scratch(s);
        dead.assign(n, 0);
        size_t deaths = 0;
        if (!(d.flags & kSteppedMove) && t * d.value10 <= 0.05f) {
            const float damp = 1 - t * d.value10, half = t / 2;
            const Float3 push = mul(e.force, t);
            for (size_t i = 0; i < n; ++i) {
                ps.age[i] += t;
                if (ps.age[i] >= ps.life[i]) {
                    dead[i] = 1;
                    ++deaths;
                    continue;
                }
                Float3& v = ps.velocity[i];
                Float3& x = ps.position[i];
                for (int c = 0; c < 3; ++c) {
                    const float next = (v[c] + push[c]) * damp;
                    x[c] += (v[c] + next) * half;
                    v[c] = next;
                }
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                if (moveParticle(s, node, e, ps.position[i], ps.velocity[i], ps.age[i], ps.life[i], ps.size[i], t)) {
                    dead[i] = 1;
                    ++deaths;
                }
            }
        }
        // removeFlagged reports how many particles went, and that same number is returned to the
        // system.
        if (deaths > 0) dropParticles(s, ps.removeFlagged(dead));
    }

    if (!node.ending && (e.stopTime < 0 || e.stopTime > e.age)) {
        float rateFactor = e.factors.count;
        // The flags multiply independently, so a frame scale of 2 gives 2, 4 or 8, and flags set
        // together combine.
        if (d.flags & kScaleRate) rateFactor *= frame.scale;
        if (d.flags & kScaleRateSquared) rateFactor *= frame.scale * frame.scale;
        if (d.flags & kScaleRateCubed) rateFactor *= frame.scale * frame.scale * frame.scale;
        // Raises the rate with the emitter's speed. A move of 0.5 in 0.25 s is speed 2, so value2
        // of 0.5 doubles the rate. The t test guards the division.
        if (d.value2 > 0 && t > 0) rateFactor += length(sub(p, e.lastPosition)) / t * d.value2 * rateFactor;
        ParticleBirths births{s, node, e, frame, sub(p, e.lastPosition)};
        emitFor(s, e, d.emitter, d.flags, e.factors.count, d.value1, rateFactor, d.range1.second, t, births);
    } else {
        e.finished = true;
    }
    if (d.flags & kWander) updateWander(s, e, t);
    // Has to come last, since both the rate and the births measure the move from the old position.
    e.lastPosition = p;
}

// Tells whether the emitter itself gives reason to keep the node; live particles are not looked at
// here. An unfinished burst, a positive startTime whose stopTime has not been reached, or an
// inactive or held emitter all count as alive, unless the node is ending.
bool EffectRuntime::emitterAlive(const EffectNode& node, const EmitterState& e, uint64_t flags) {
    if (node.ending) return false;
    const bool burst = (flags & 0x1) && !(flags & kFill);
    return (burst && !e.finished) || (e.startTime > 0 && (e.stopTime < 0 || e.stopTime > e.age)) || !e.active ||
           e.held;
}

// The arrays run in parallel, with one index for one particle. A new field has to be added here
// and in at, clear and removeFlagged, or the lengths drift apart.
void ParticleArrays::push(const Particle& p) {
    position.push_back(p.position);
    velocity.push_back(p.velocity);
    age.push_back(p.age);
    life.push_back(p.life);
    size.push_back(p.size);
    aspect.push_back(p.aspect);
    tint.push_back(p.tint);
    alpha.push_back(p.alpha);
    spin.push_back(p.spin);
    spread.push_back(p.spread);
    startTile.push_back(p.startTile);
}

Particle ParticleArrays::at(size_t i) const {
    // The values are matched by position, so their order must follow the members of Particle.
    return {position[i], velocity[i], age[i], life[i], size[i], aspect[i], tint[i], alpha[i], spin[i], spread[i],
            startTile[i]};
}

void ParticleArrays::clear() {
    position.clear();
    velocity.clear();
    age.clear();
    life.clear();
    size.clear();
    aspect.clear();
    tint.clear();
    alpha.clear();
    spin.clear();
    spread.clear();
    startTile.clear();
}

namespace {

// Moves the survivors forward in place and keeps their order. kept never passes i, so no unread
// value is overwritten. Flags {0, 1, 0} on a, b, c leave a, c.
template <typename T>
void compact(std::vector<T>& values, const std::vector<uint8_t>& dead) {
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (!dead[i]) values[kept++] = values[i];
    values.resize(kept);
}

}  // namespace

// Applies the same flags to each array, which keeps the indices in step. dead needs an entry for
// every particle, and the count must be read before the first array shrinks.
size_t ParticleArrays::removeFlagged(const std::vector<uint8_t>& dead) {
    const size_t before = count();
    compact(position, dead);
    compact(velocity, dead);
    compact(age, dead);
    compact(life, dead);
    compact(size, dead);
    compact(aspect, dead);
    compact(tint, dead);
    compact(alpha, dead);
    compact(spin, dead);
    compact(spread, dead);
    compact(startTile, dead);
    return before - count();
}

}  // namespace qvt::fx
