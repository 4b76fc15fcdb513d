// The effects resource (type 0xEA5118B0 of "Res/Effects/effects.package"): particle and
// meta-particle emitters, decals, sequences, sounds, models and screen effects as numbered
// blocks, and the named effects that combine them as components. readEffects turns the
// bytes into an EffectLibrary, which owns everything by value; writeEffects writes what
// the reader keeps. Every fault throws FormatError ("effects: ..." or "read past end at
// offset N"), a fault inside a block list with " (block I at OFFSET)" appended.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lot/effects/effect_transform.h"

namespace qvt::fx {

inline constexpr uint32_t kEffectsType = 0xEA5118B0;

// Values at equal steps over t from 0 to 1.
struct Curve {
    std::vector<float> values;
    friend bool operator==(const Curve&, const Curve&) = default;
};
struct VectorCurve {
    std::vector<Float3> values;
    friend bool operator==(const VectorCurve&, const VectorCurve&) = default;
};

// Two 32-bit values kept together: a float range (min, max), or (from, to).
struct Range {
    float first = 0;
    float second = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Box {
    Float3 min = {0, 0, 0};
    Float3 max = {0, 0, 0};
    friend bool operator==(const Box&, const Box&) = default;
};

struct EmitterDesc {
    Range startRange1;  // start delay
    Range startRange2;  // second delay; the pause between cycles
    Box box1;           // direction of new particles
    Range range3;       // speed of new particles
    Box box2;           // birth box
    float cutoff = -1;  // only in the later block versions
    Curve emitterCurve;        // particles per second over one cycle
    float emitterValue1 = 0;   // seconds a cycle
    uint32_t emitterValue2 = 0;  // cycles, 0 for no limit
    friend bool operator==(const EmitterDesc&, const EmitterDesc&) = default;
};

struct ColliderDesc {
    uint32_t colliderFlags = 0;
    std::string shape;  // "plane", or on a lot "floors", "walls", "wallsandfloors"
    std::array<Float3, 3> geometry = {};  // a plane's corner and two edges
    float bounce = 0;
    float friction = 0;
    float reach = 0;
    float stopChance = 0;
    std::string bounceEffect;
    std::string stopEffect;
    friend bool operator==(const ColliderDesc&, const ColliderDesc&) = default;
};

// A u32 tag (read by the runtime as a float frequency), a direction and an amplitude.
struct TaggedEntry {
    uint32_t tag = 0;
    Float3 first = {0, 0, 0};
    Float3 second = {0, 0, 0};
    friend bool operator==(const TaggedEntry&, const TaggedEntry&) = default;
};

// The fields without a stated meaning are kept as read, in their order; 32-bit values as
// floats with their bits unchanged.
struct ParticleDesc {
    uint16_t version = 0;
    uint64_t flags = 0;
    Range range1;  // particle life
    float value1 = 0;  // warm-start lead time, the longest emission step
    EmitterDesc emitter;
    float value2 = 0;  // emission grows with the emitter's speed
    Curve curve1;      // size over life
    float value3 = 0;
    Curve curve2;      // aspect over life
    float value4 = 0;
    Float3 vector1 = {0, 0, 0};
    uint8_t byte1 = 0;
    Range spread1{1, 1};  // (-s, s), or (1, 1)
    Range spread2{1, 1};
    float value5 = 0;  // rotation offset in turns
    float value6 = 0;
    Curve curve3;  // spin over life
    Curve curve4;
    Curve alphaCurve;
    float value7 = 0;
    VectorCurve vectorCurve1;  // colour over life
    Float3 vector2 = {0, 0, 0};
    std::string shapeName;
    uint8_t atlasColumns = 0;
    uint8_t atlasRows = 0;
    uint8_t drawOption = 0;
    uint8_t drawType = 0;
    float drawParam = 0;
    float frameRate = 0;
    uint8_t byte2 = 0;
    uint8_t frameCycle = 0;
    Float3 vector3 = {0, 0, 0};  // force
    float value8 = 0;
    float value9 = 0;  // push away from vector4
    Float3 vector4 = {0, 0, 0};
    float value10 = 0;  // drag per second
    float value11 = 0;
    float value12 = 0;  // twist about the vertical
    std::vector<TaggedEntry> tagged;
    std::array<uint8_t, 4> bytes = {};
    std::vector<ColliderDesc> colliders;
    std::string collideShape;  // the first collider's shape, not a file field
    float value13 = 0;
    float value14 = 0;
    Range range2;  // wander
    Range range3;
    float value15 = 0;
    float value16 = 0;
    Float3 vector5 = {0, 0, 0};  // attractor
    Curve curve5;
    float value17 = 0;
    friend bool operator==(const ParticleDesc&, const ParticleDesc&) = default;
};

struct PathPoint {
    Float3 position = {0, 0, 0};
    Float3 direction = {0, 0, 0};
    float time = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct TrackEntry {
    Range first;
    Range second;
    std::array<float, 3> values = {};
    friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
};

struct MetaParticleDesc {
    uint16_t version = 0;
    uint64_t flags = 0;  // bits 32 and 33 from the high word
    Range range1;
    float value1 = 0;
    EmitterDesc emitter;
    Curve curve1;
    float value2 = 0;
    Curve curve2;
    float value3 = 0;
    Curve curve3;
    float value4 = 0;
    float value5 = 0;
    VectorCurve vectorCurve1;
    Curve curve4;
    std::string childEffect;
    uint8_t byte1 = 0;
    Float3 vector1 = {0, 0, 0};
    float value6 = 0;
    float value7 = 0;
    Float3 vector2 = {0, 0, 0};
    float value8 = 0;
    float value9 = 0;
    std::vector<TaggedEntry> tagged;
    std::vector<ColliderDesc> colliders;
    std::string collideShape;
    TrackEntry track1;
    TrackEntry track2;
    Float3 vector3 = {0, 0, 0};
    float value10 = 0;
    float value11 = 0;
    float value12 = 0;
    Float3 vector4 = {0, 0, 0};
    Curve curve5;
    float value13 = 0;
    std::vector<PathPoint> path;
    float pathSpeed = 0;  // 0: no limit
    friend bool operator==(const MetaParticleDesc&, const MetaParticleDesc&) = default;
};

struct DecalDesc {
    std::string shapeName;
    uint8_t drawType = 0;
    uint8_t byte1 = 0;
    float life = 0;
    Curve rotationCurve;  // whole turns
    Curve sizeCurve;
    Curve alphaCurve;
    VectorCurve colorCurve;
    Curve aspectCurve;
    float value1 = 1;
    Range range1;
    friend bool operator==(const DecalDesc&, const DecalDesc&) = default;
};

struct SequenceStep {
    Range timeRange;  // a min below 0: until the step's effect has run out
    std::string effectName;
    friend bool operator==(const SequenceStep&, const SequenceStep&) = default;
};

struct SequenceDesc {
    std::vector<SequenceStep> steps;
    uint32_t flags = 0;  // 0x1 loops, 0x2 warm, 0x4 drops the last step, 0x8 keeps it running
    friend bool operator==(const SequenceDesc&, const SequenceDesc&) = default;
};

struct SoundDesc {
    std::array<uint32_t, 5> values = {};  // value1 to value5; value2 names the sound
    uint32_t sound() const { return values[1]; }
    friend bool operator==(const SoundDesc&, const SoundDesc&) = default;
};

struct ModelDesc {
    std::string modelName;
    float value1 = 1;  // size
    Float3 vector1 = {1, 1, 1};  // colour
    float value2 = 1;  // alpha
    friend bool operator==(const ModelDesc&, const ModelDesc&) = default;
};

struct ScreenDesc {
    uint8_t byte1 = 0;
    float value1 = 0;
    VectorCurve vectorCurve1;
    Curve curve1;
    float value2 = 0;
    float value3 = 0;
    std::string name;
    friend bool operator==(const ScreenDesc&, const ScreenDesc&) = default;
};

// Kinds of a component: which list its index points into.
namespace kind {
inline constexpr uint8_t Effect = 0;
inline constexpr uint8_t Particles = 1;
inline constexpr uint8_t MetaParticles = 2;
inline constexpr uint8_t Decal = 3;
inline constexpr uint8_t Sequence = 6;
inline constexpr uint8_t Sound = 7;
inline constexpr uint8_t Model = 10;
}  // namespace kind

struct EffectComponent {
    std::string name;  // kind 0: the child effect; else a label
    uint8_t kind = 0;
    uint32_t flags = 0;
    uint8_t option = 0;
    float scale = 1;
    std::array<float, 9> orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Float3 offset = {0, 0, 0};
    uint8_t lodMin = 1;
    uint8_t lodMax = 5;
    Range lodScale1{1, 1};  // count
    Range lodScale2{1, 1};  // size
    Range lodScale3{1, 1};  // alpha
    uint16_t choiceGroup = 0;
    uint16_t choiceWeight = 0;
    float rate = 1;
    int32_t index = -1;
    friend bool operator==(const EffectComponent&, const EffectComponent&) = default;
};

struct EffectDesc {
    uint32_t flags = 0;  // 0x10 stops at once, 0x20 attaches its components
    std::vector<EffectComponent> components;
    friend bool operator==(const EffectDesc&, const EffectDesc&) = default;
};

struct EffectLibrary {
    std::vector<ParticleDesc> particles;
    std::vector<MetaParticleDesc> metaParticles;
    std::vector<DecalDesc> decals;
    std::vector<SequenceDesc> sequences;
    std::vector<SoundDesc> sounds;
    uint32_t cameraCount = 0;
    uint32_t waterCount = 0;
    std::vector<ModelDesc> models;
    std::vector<ScreenDesc> screens;
    std::vector<EffectDesc> effects;
    std::unordered_map<std::string, uint32_t> names;  // lower-cased name -> effect index

    // The effect index of the name (A to Z ignoring case), or none when the name is unknown
    // or its index is not below the number of effects.
    std::optional<uint32_t> findEffect(std::string_view name) const;
    const EffectDesc* effect(std::string_view name) const;
    friend bool operator==(const EffectLibrary&, const EffectLibrary&) = default;
};

EffectLibrary readEffects(std::span<const uint8_t> bytes);
// The bytes readEffects gives the library back from: effect blocks and components in the
// layout of `effectVersion`, ignored items zero, cameras and waters as their shortest
// blocks, the names in byte order and then "end".
std::vector<uint8_t> writeEffects(const EffectLibrary& library, uint16_t effectVersion);

// A to Z become a to z, every other byte stays.
std::string lowerName(std::string_view name);

// t from 0 to 1 over the values; an empty curve gives the fallback, or (1, 1, 1).
float sampleCurve(const Curve& curve, float t, float fallback);
Float3 sampleVectorCurve(const VectorCurve& curve, float t);

// The least bytes of each record, for the early checks of the counts.
namespace least {
inline constexpr uint64_t kParticleBlock = 355;
inline constexpr uint64_t kMetaParticleBlock = 363;
inline constexpr uint64_t kDecalBlock = 60;
inline constexpr uint64_t kSequenceBlock = 10;
inline constexpr uint64_t kSoundBlock = 22;
inline constexpr uint64_t kModelBlock = 26;
inline constexpr uint64_t kScreenBlock = 27;
inline constexpr uint64_t kEffectBlock = 28;
inline constexpr uint64_t kComponent = 100;
inline constexpr uint64_t kCameraBlock = 65;
inline constexpr uint64_t kWaterBlock = 18;
inline constexpr uint64_t kSequenceStep = 12;
inline constexpr uint64_t kTaggedEntry = 28;
inline constexpr uint64_t kCollider = 68;
inline constexpr uint64_t kPathPoint = 28;
}  // namespace least

}  // namespace qvt::fx
