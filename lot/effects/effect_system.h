// EffectSystem: the running effects of one scene over an EffectLibrary. Effects start by
// name at a placement, move, stop, advance once a frame and hand out what is drawn, heard
// and shown. A started effect is a tree of EffectNodes: its components (particle emitters,
// meta-particle emitters, decals, sequences, sounds, models) hang below it, and sequences
// and meta-particles own nodes of their own. Every random value comes from the system's
// one generator, in the order the components ask, so the same seed and the same calls
// give the same effects. Main thread only; nothing here throws but allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lot/effects/collider_world.h"
#include "lot/effects/effect_draw.h"
#include "lot/effects/effect_library.h"
#include "lot/effects/effect_transform.h"

namespace qvt::fx {

struct EffectNode;

// The components from the top effect down to one component, and the factors at its top.
struct LodPath {
    std::vector<const EffectComponent*> components;
    std::array<float, 3> base = {1, 1, 1};  // count, size, alpha
};

struct LodFactors {
    float count = 1;
    float size = 1;
    float alpha = 1;
};

struct Particle {
    Float3 position = {0, 0, 0};
    Float3 velocity = {0, 0, 0};
    float age = 0;
    float life = 0;
    float size = 1;
    float aspect = 1;
    Float3 tint = {1, 1, 1};
    float alpha = 1;
    float spin = 1;    // drawn from spread1
    float spread = 1;  // drawn from spread2
    int32_t startTile = 0;
};

// An emitter's particles, one array a field; removal keeps the order of the rest.
struct ParticleArrays {
    std::vector<Float3> position;
    std::vector<Float3> velocity;
    std::vector<float> age;
    std::vector<float> life;
    std::vector<float> size;
    std::vector<float> aspect;
    std::vector<Float3> tint;
    std::vector<float> alpha;
    std::vector<float> spin;
    std::vector<float> spread;
    std::vector<int32_t> startTile;

    size_t count() const { return age.size(); }
    void push(const Particle& p);
    Particle at(size_t i) const;
    void clear();
    // Removes every particle whose flag is set; the number removed.
    size_t removeFlagged(const std::vector<uint8_t>& dead);
};

// A collider of the description made ready in the emitter's frame.
struct PreparedCollider {
    enum class Shape : uint8_t { none, plane, floors, walls, wallsAndFloors };
    const ColliderDesc* desc = nullptr;
    Shape shape = Shape::none;
    Float3 corner = {0, 0, 0};
    Float3 edge1 = {0, 0, 0};
    Float3 edge2 = {0, 0, 0};
    Float3 normal = {0, 0, 0};  // unit
};

// What particle and meta-particle emitters share: their placement, level of detail and
// emission clock.
struct EmitterState {
    EffectTransform local;
    LodPath path;
    bool attached = false;
    bool active = true;
    bool held = false;  // stopped by a deactivation, to start again
    LodFactors factors;
    float rate = 1;
    bool started = false;
    bool finished = false;
    bool warmPending = false;
    float age = 0;
    float startTime = 0;
    float stopTime = -1;
    double phase = 0;  // cycles
    int64_t cycle = 0;
    float carry = 0;
    float delay = 0;
    int number = 0;
};

struct ParticleEmitter : EmitterState {
    const ParticleDesc* desc = nullptr;
    Float3 lastPosition = {0, 0, 0};
    Float3 force = {0, 0, 0};
    float wanderTimer = 0;
    std::array<float, 2> wanderAngles = {0, 0};  // turns
    Float3 wander = {0, 0, 0};
    bool showsIcon = false;
    bool attractorOn = false;
    Float3 attractor = {0, 0, 0};
    bool planesReady = false;
    std::vector<PreparedCollider> planes;
    ParticleArrays particles;
};

struct MetaParticle {
    Float3 position = {0, 0, 0};
    Float3 velocity = {0, 0, 0};
    float age = 0;
    float life = 0;
    size_t desc = 0;  // within the emitter's descs
    std::unique_ptr<EffectNode> node;
};

struct MetaParticleEmitter : EmitterState {
    std::vector<const MetaParticleDesc*> descs;
    std::vector<int32_t> effects;  // the effect index of each desc's child effect, or -1
    std::vector<std::string> deathEffects;  // each desc's death effect, empty when unknown
    bool multi = false;
    bool takesFollowers = false;
    int depth = 0;  // of the build that made it
    std::vector<std::vector<PreparedCollider>> planes;  // each desc's
    bool planesReady = false;
    std::vector<MetaParticle> metaParticles;
    std::vector<std::unique_ptr<EffectNode>> runningOut;
};

struct DecalComponent {
    const DecalDesc* desc = nullptr;
    EffectTransform local;
    float sizeFactor = 1;
    float alphaFactor = 1;
    float start = 0;
    float age = 0;
    LodPath path;
    bool active = true;
};

struct SoundComponent {
    const SoundDesc* desc = nullptr;
    EffectTransform local;
    float start = 0;
    float stop = -1;  // below 0: until the node ends
    float age = 0;
    LodPath path;
    bool active = true;
};

struct ModelComponent {
    const ModelDesc* desc = nullptr;
    EffectTransform local;
    float sizeFactor = 1;
    float alphaFactor = 1;
    float start = 0;
    float stop = -1;
    float age = 0;
    LodPath path;
    bool active = true;
};

struct SequenceComponent {
    const SequenceDesc* desc = nullptr;
    EffectTransform local;
    LodPath path;
    bool active = true;
    bool attached = false;
    float rate = 1;
    int depth = 0;
    bool playing = false;
    bool waiting = false;
    float elapsed = 0;
    float stepEnd = 0;
    size_t step = 0;
    std::unique_ptr<EffectNode> current;
    std::vector<std::unique_ptr<EffectNode>> finishing;
    std::vector<int32_t> stepEffects;  // each step's effect index, or -1
};

// How much one system holds: nodes, components, and particles with meta-particles.
struct EffectBudget {
    size_t nodes = 0;
    size_t components = 0;
    size_t particles = 0;
};
inline constexpr size_t kNodeLimit = 4096;
inline constexpr size_t kComponentLimit = 16384;
inline constexpr size_t kParticleLimit = 131072;
inline constexpr size_t kEmitterParticles = 512;
inline constexpr size_t kRunningOutLimit = 64;
inline constexpr size_t kPendingEffectLimit = 256;
inline constexpr size_t kBirthLimit = 131072;  // an update, with the starts before it
inline constexpr size_t kMoveStepLimit = size_t{1} << 18;  // an update; past it moves take one step

// One running effect, top-level or nested. It counts itself and what it holds in its
// system's budget, so it never moves.
struct EffectNode {
    EffectTransform world;
    EffectTransform placement;
    uint32_t flags = 0;
    EffectTransform origin;
    bool stopsAtOnce = false;
    std::vector<ParticleEmitter> particleEmitters;
    std::vector<DecalComponent> decals;
    std::vector<ModelComponent> models;
    std::vector<SoundComponent> sounds;
    std::vector<MetaParticleEmitter> metaEmitters;
    std::vector<SequenceComponent> sequences;
    bool ending = false;
    std::string iconName;
    int iconFrame = -1;
    bool iconsHidden = false;
    int variant = 0;
    float alpha = 1;
    int emitterNumber = 0;
    uint32_t serial = 0;

    explicit EffectNode(EffectBudget& budget);
    ~EffectNode();
    EffectNode(const EffectNode&) = delete;
    EffectNode& operator=(const EffectNode&) = delete;

    size_t componentCount() const;
    EffectBudget& budget() const { return *budget_; }

private:
    EffectBudget* budget_;
};

struct PendingStart {
    std::string name;
    Float3 position = {0, 0, 0};
};

// The key of a node's sound or model component: serial × 64 + the component's index
// modulo 64, in 32 bits.
int effectKey(uint32_t serial, size_t index);

struct EffectSoundCue {
    EffectId effect = kNoEffect;
    int key = 0;  // the node's serial × 64 + the component's index modulo 64, in 32 bits
    uint32_t sound = 0;
    Float3 position = {0, 0, 0};
};

struct EffectModelDraw {
    EffectId effect = kNoEffect;
    int key = 0;
    const ModelDesc* model = nullptr;
    Float3 position = {0, 0, 0};
    std::array<float, 9> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float size = 0;
    Float3 color = {1, 1, 1};
    float alpha = 1;
};

class EffectSystem {
public:
    // The library outlives the system; a seed of 0 counts as 1.
    EffectSystem(const EffectLibrary& library, uint32_t seed);
    ~EffectSystem();
    EffectSystem(const EffectSystem&) = delete;
    EffectSystem& operator=(const EffectSystem&) = delete;

    // The new effect's id, or kNoEffect for a name the library does not know (or when the
    // system holds all the nodes it may). `warm` begins it as if it had been running.
    EffectId start(std::string_view name, const EffectTransform& placement, bool warm);
    // At once when `hard` or the effect stops at once; else it runs out. Unknown ids are
    // ignored here and below.
    void stop(EffectId id, bool hard);
    void setTransform(EffectId id, const EffectTransform& placement);
    // Advances every effect by dt seconds (at most one second a call; nothing for dt not
    // above 0), then starts the pending effects.
    void update(float dt);
    // Append to `out` without clearing it.
    void collectDraws(std::vector<EffectDraw>& out) const;
    void collectSounds(std::vector<EffectSoundCue>& out) const;
    void collectModels(std::vector<EffectModelDraw>& out) const;
    bool isRunning(EffectId id) const;
    void setIcon(EffectId id, std::string name, int frame);
    void hideIcon(EffectId id);
    void setVariant(EffectId id, int variant);
    void setColliderWorld(const ColliderWorld* world) { colliders_ = world; }

    // One draw from the generator in the range (a, b).
    float random(float a, float b);
    uint32_t randomState() const { return random_; }
    float lod() const { return lod_; }
    const EffectLibrary& library() const { return *library_; }
    size_t runningCount() const { return nodes_.size(); }
    const EffectNode* node(EffectId id) const;
    const EffectBudget& budget() const { return budget_; }
    // Effects started at the end of the next update; names the library does not know are
    // not kept, nor more than can start.
    void queueStart(std::string_view name, const Float3& position);
    const std::vector<PendingStart>& pending() const { return pending_; }

private:
    friend struct EffectRuntime;

    std::vector<PendingStart> pending_;
    const EffectLibrary* library_;
    uint32_t random_;
    float lod_;
    const ColliderWorld* colliders_ = nullptr;
    EffectBudget budget_;  // before the nodes, which count themselves out of it
    std::map<EffectId, std::unique_ptr<EffectNode>> nodes_;
    EffectId nextId_ = 1;
    uint32_t nextSerial_ = 1;
    size_t births_ = 0;  // particles and meta-particles born since the last update began
    size_t moveSteps_ = 0;  // particle move steps since the last update began
    uint8_t reported_ = 0;  // the limits already reported
    std::vector<uint8_t> scratch_;
};

}  // namespace qvt::fx
