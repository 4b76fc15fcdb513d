// The animation state each object carries and the VM's playback counters: what the animation
// primitives start and the playback advances (vm/animation/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vm/records/animation_cache.h"

namespace qvt {
struct Behavior;
}

namespace qvt::vm {

// Event codes the playback sends by itself.
inline constexpr int32_t kBlendOutEvent = 9997;
inline constexpr int32_t kCycleEndEvent = 9998;
inline constexpr int32_t kAnimationEndEvent = 9999;

// An instant that is not set.
inline constexpr double kNoSyncInstant = 2147483392.0;
inline constexpr float kDefaultBlendMs = 233.33333f;
inline constexpr size_t kSlotLimit = 8;
inline constexpr size_t kSlotsPerName = 2;
inline constexpr size_t kStoppedSlotLimit = 32;

// One layered animation of an object. What the per-tick update reads of every slot comes
// first, in the slot's first cache line: a lot's slots are walked every tick.
struct alignas(64) AnimSlot {
    int32_t loops = 0;
    float time = 0;  // ms
    float msPerTick = 0;
    float duration = 0;  // ms
    // The cycle its time was last seen in; the playback keeps it so that a tick without a
    // cycle end needs no division.
    int64_t cycle = 0;
    std::vector<AnimEventKey> events;  // pending, in time order
    float blendOut = kDefaultBlendMs;
    uint16_t eventTree = 0;
    uint8_t loopForever = 0;
    uint8_t blendOutNoticeSent = 0;
    std::string name;
    uint32_t serial = 0;
    uint8_t kind = 2;
    uint8_t track = 5;
    int16_t repeat = 1;
    uint8_t flag = 0;
    float speedFactor = 1.0f;  // 0: not adjustable
    float blendIn = kDefaultBlendMs;
    int16_t extra = 0;
    float facing = 0;  // radians
    int16_t objectId = 0;
    int16_t codeOwner = 0;
    int16_t stackObject = 0;
    // The animation's events as the cache holds them, found by name once and kept while
    // the cache's generation stands, for the cycle ends to take again without a lookup.
    const std::vector<AnimEventKey>* eventSource = nullptr;
    uint64_t eventSourceGeneration = 0;
    // The saved animation request it was restored from; 0 for one a primitive started.
    uint32_t requestId = 0;
    // Carried into the saved request as they stand; nothing here sets them yet.
    int16_t partnerFlag = 0;  // not 0: objectId is a partner the slot plays with
    uint16_t slotWord = 0;
    uint32_t slotFloat = 0;
    uint8_t hold = 0;
};

// An animation whose events go to a tree as its time passes: who gets them, and where
// its time stands.
struct AnimEventSource {
    std::string name;
    int16_t objectId = 0;
    int16_t codeOwner = 0;
    int16_t stackObject = 0;
    int16_t eventTree = 0;
    std::vector<AnimEventKey> events;
    float time = 0;
    float msPerTick = 0;
    float duration = 0;
    float speedFactor = 1.0f;
};

// The events of an Animate Object animation.
struct AnimEventWatcher : AnimEventSource {
    int16_t repeat = 1;
    uint16_t slotWord = 0;  // carried into the saved request
};

// The rest of a main animation whose Animate Tavi already returned.
struct FinishingAnimation : AnimEventSource {
    float speed = 1.0f;
    int32_t ticksLeft = 0;
    int64_t handedOverTick = 0;
};

// The one animation Animate Tavi plays on the thread object, holding its thread.
struct MainAnimation {
    std::string name;
    uint8_t mirror = 0;
    uint8_t priority = 0;
    float weight = 1.0f;
    int32_t ticksLeft = 0;
    int32_t ticksToReturn = 0;
    // The instruction that started it: thread depth, tree and node.
    size_t frameDepth = 0;
    const Behavior* tree = nullptr;
    uint16_t node = 0;
    std::vector<AnimEventKey> events;
    int16_t eventTree = 0;
    int16_t extraId = 0;
    int16_t stackObject = 0;
    float duration = 0;
    float blendIn = 0;
    float blendOut = 0;
    uint8_t blendOutNoticeSent = 0;
    float speedFactor = 1.0f;
    float facing = 0;
    float time = 0;
    float msPerTick = 0;
    float speed = 1.0f;
    int32_t token = 0;
    // Carried into the saved request as they stand; nothing here sets them yet.
    uint16_t slotWord = 0;
    uint16_t slotValue = 0;
    uint32_t slotFloat = 0;
    uint8_t hold = 0;
    // Simulated milliseconds at which the last one ended, and began to blend out.
    double syncFirst = kNoSyncInstant;
    double syncSecond = kNoSyncInstant;

    bool playing() const { return tree != nullptr; }
};

// A slot Animate Stop removed, for the drawing to fade out.
struct StoppedSlot {
    uint32_t serial = 0;
    float fadeSeconds = 0;
    friend bool operator==(const StoppedSlot&, const StoppedSlot&) = default;
};

// The animation state of one object.
struct ObjectAnimation {
    MainAnimation main;
    std::vector<FinishingAnimation> finishing;
    std::vector<AnimSlot> slots;  // oldest first
    std::vector<AnimEventWatcher> watchers;
    std::vector<StoppedSlot> stoppedSlots;  // newest last
    // The names of the reach animations the reach primitive played on the person.
    std::vector<std::string> reachAnimationNames;
    uint32_t slotCounter = 0;
    // Rises with every start and every stop; the drawing watches it.
    int32_t startCount = 0;

    bool advancing() const { return !slots.empty() || !watchers.empty() || !finishing.empty(); }
};

// An event that fell due during an update, to be sent once the object's update is done.
struct AnimEvent {
    int16_t objectId = 0;
    int16_t codeOwner = 0;
    int16_t stackObject = 0;
    int16_t eventTree = 0;
    int32_t code = 0;
    float progress = 0;
    int16_t repeat = 1;
    int16_t extra = 0;
};

// The VM's counters of the animation primitives, and room the update reuses.
struct AnimationPlayback {
    uint32_t counter = 0;       // Animate Tavi starts
    std::vector<int16_t> updateIds;
    std::vector<AnimEvent> updateEvents;
};

}  // namespace qvt::vm
