// The effects runtime's steps, shared by its source files: building and advancing nodes,
// the emitters, sequences and the collection of draws. Internal to lot/effects.
#pragma once

#include <cmath>
#include <memory>

#include "lot/effects/effect_system.h"

namespace qvt::fx {

inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kEmissionStep = 0.06666667f;  // 1/15 s

inline Float3 add(const Float3& a, const Float3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Float3 sub(const Float3& a, const Float3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Float3 mul(const Float3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float dot(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float length(const Float3& a) { return std::sqrt(dot(a, a)); }
inline Float3 cross(const Float3& a, const Float3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// sampleCurve and sampleVectorCurve with their short cases inline, for the loops over
// particles.
inline float sample(const Curve& curve, float t, float fallback) {
    const size_t n = curve.values.size();
    return n == 0 ? fallback : n == 1 ? curve.values[0] : sampleCurve(curve, t, fallback);
}
inline Float3 sample(const VectorCurve& curve, float t) {
    const size_t n = curve.values.size();
    return n == 0 ? Float3{1, 1, 1} : n == 1 ? curve.values[0] : sampleVectorCurve(curve, t);
}

// A float turned into an int: NaN gives 0, the rest truncated and clamped to the type.
int32_t saturatingInt(float value);

// A component's time step in one update: `rate` × step limited to one second (rates
// multiply over nine levels of effects), nothing for a step that is not a number.
inline float componentStep(float rate, float step) {
    const float t = rate * step;
    return t > 1 ? 1.0f : t > 0 ? t : 0.0f;
}
// The longest warm-start lead an emitter takes.
inline constexpr float kLeadLimit = 10;

// The inverse placement: world to the frame.
Float3 toFrame(const EffectTransform& frame, const Float3& world);
Float3 unrotate(const std::array<float, 9>& r, const Float3& v);

struct EffectRuntime {
    // Limits: what would pass them is not made, and reported once.
    static std::unique_ptr<EffectNode> newNode(EffectSystem& s);
    static bool takeComponent(EffectSystem& s);
    // One more particle or meta-particle: within the system's limit and the births of
    // one update.
    static bool takeParticle(EffectSystem& s);
    // Steps for a particle's move that wants `wanted`: one when the update's steps are spent.
    static int takeMoveSteps(EffectSystem& s, int wanted);
    // Reports a limit once for the system (and once for the program).
    static void reportLimit(EffectSystem& s, int limit, const char* key, const char* message);
    static void dropParticles(EffectSystem& s, size_t count) { s.budget_.particles -= count; }
    static void queue(EffectSystem& s, const std::string& name, const Float3& position) {
        if (!name.empty()) s.queueStart(name, position);
    }
    static uint32_t takeSerial(EffectSystem& s) { return s.nextSerial_++; }
    static std::vector<uint8_t>& scratch(EffectSystem& s) { return s.scratch_; }

    static bool lodTest(const EffectSystem& s, const LodPath& path, LodFactors& factors);
    static void buildComponents(EffectSystem& s, EffectNode& node, int32_t effectIndex, const EffectTransform& parent,
                                const LodPath& path, float rate, float start, float stop, int depth, bool attached);
    // Starts what begins at once: the emitters that start at 0 and run, the sequences.
    static void startComponents(EffectSystem& s, EffectNode& node, bool warm);
    static void advanceNode(EffectSystem& s, EffectNode& node, float step, bool mayEmit);
    static bool isAlive(const EffectNode& node);
    // A nested node takes the placement and the inherited state of the node above it.
    static void inherit(EffectNode& child, const EffectNode& parent, const EffectTransform& world);

    static void startSequence(SequenceComponent& seq);
    static void stopSequence(SequenceComponent& seq, bool dropAll);
    static void advanceSequence(EffectSystem& s, EffectNode& node, SequenceComponent& seq, float step);
    // Keeps a node that runs out, or destroys it when the list is full.
    static void keepRunningOut(std::vector<std::unique_ptr<EffectNode>>& list, std::unique_ptr<EffectNode> node);

    static void startEmitter(EffectSystem& s, const EffectNode& node, ParticleEmitter& e, bool warm);
    static void advanceEmitter(EffectSystem& s, EffectNode& node, ParticleEmitter& e, float step);
    static bool emitterAlive(const EffectNode& node, const EmitterState& e, uint64_t flags);

    static void startMetaEmitter(EffectSystem& s, MetaParticleEmitter& e, bool warm);
    static void advanceMeta(EffectSystem& s, EffectNode& node, MetaParticleEmitter& e, float step, bool mayEmit);

    // The frame particles live in, and the one that takes them to the world.
    static EffectTransform emitterFrame(const EffectNode& node, const EmitterState& e);
    static const EffectTransform& drawFrame(const EffectNode& node, const EmitterState& e) {
        return e.attached ? node.world : node.origin;
    }
    static std::vector<PreparedCollider> prepareColliders(const std::vector<ColliderDesc>& colliders,
                                                          const EffectTransform& frame);
    // Collides a move from `from` to `to` (both in the emitter's frame); true when the hit
    // stops it. `position` and `velocity` are updated by a bounce.
    static bool collide(EffectSystem& s, const std::vector<PreparedCollider>& colliders, const EffectTransform& toWorld,
                        const Float3& from, Float3& position, Float3& velocity, float radius);
    static void collectNode(const EffectSystem& s, const EffectNode& node, std::vector<EffectDraw>& out, int& order,
                            int& group);
    static void collectNodeSounds(const EffectNode& node, EffectId id, std::vector<EffectSoundCue>& out);
    static void collectNodeModels(const EffectNode& node, EffectId id, std::vector<EffectModelDraw>& out);
};

}  // namespace qvt::fx
