// Animation: an ANIM resource, read once and shared, immutable, by everything that plays
// it. A channel animates the bone of its name: curves 0 to 2 are its translation x, y, z,
// curves 3 to 6 its rotation quaternion x, y, z, w. Times are in milliseconds.
//
// The layout is the engine's own, the record's fields in order:
//   u32 version (1); varstring resource name; f32 length; u8 flag; f32 move speed;
//   u8 track; f32 offset; u8 event-only flag;
//   u32 count of further header values, an f32 each (the first: the walk phase, 0 to 1, at
//     the clip's end; a record without it reads as 0);
//   u32 channel count, each: varstring name, u32 curve count, each: u32 key count, each:
//     f32 time, f32 value (times never decreasing);
//   u32 event count, each: f32 time, u32 type, varstring text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

class ResourceIndex;

struct CurveKey {
    float time = 0;  // ms
    float value = 0;
    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

struct Curve {
    std::vector<CurveKey> keys = {};  // by time

    // Piecewise linear through the keys, held at the first and last outside them; 0 for a
    // curve without keys.
    float valueAt(float time) const;

    friend bool operator==(const Curve&, const Curve&) = default;
};

struct AnimationChannel {
    std::string name = {};  // the bone it moves
    std::vector<Curve> curves = {};
    friend bool operator==(const AnimationChannel&, const AnimationChannel&) = default;
};

struct AnimationEvent {
    float time = 0;  // ms
    uint32_t type = 0;  // 1005, 1014 (text) or 8 (effect)
    std::string text = {};
    friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
};

struct Animation {
    std::string name = {};
    float length = 0;  // ms
    uint8_t flag = 0;
    float moveSpeed = 0;  // locomotion reads it times 1000
    uint8_t track = 0;    // the body track it asks for
    float offset = 0;     // added to a track's start offset
    bool eventOnly = false;
    std::vector<float> values = {};  // the header's further values, carried as they are
    std::vector<AnimationChannel> channels = {};
    std::vector<AnimationEvent> events = {};

    // The channel of that name, or null.
    const AnimationChannel* channel(std::string_view name) const;
    // The first further header value: where a walk cycle stands when the clip ends.
    float walkPhase() const { return values.empty() ? 0.0f : values[kWalkPhaseValue]; }
    void setWalkPhase(float phase) {
        if (values.empty()) values.resize(1);
        values[kWalkPhaseValue] = phase;
    }
    static constexpr size_t kWalkPhaseValue = 0;

    friend bool operator==(const Animation&, const Animation&) = default;
};

inline constexpr uint32_t kAnimationVersion = 1;

// Thrown when no package holds the animation asked for.
class AnimationNotFound : public FormatError {
public:
    using FormatError::FormatError;
};

// Throws FormatError "ANIM: ...": another version, a length that is negative or not
// finite, a count past the data, keys out of time order, or trailing bytes.
Animation parseAnimation(std::span<const uint8_t> bytes);
std::vector<uint8_t> writeAnimation(const Animation& animation);

// The resource name of an animation: the name with "_anim" appended unless it ends so.
std::string animationResourceName(std::string_view name);

// The ANIM resource of that name, found by name; AnimationNotFound "ANIM: <resource
// name> not found" when absent, FormatError when malformed.
std::shared_ptr<const Animation> findAnimation(const ResourceIndex& index, std::string_view name);

// A cache of animations by name, so each is read once. For one thread at a time; failures
// are not kept, so a later call tries again.
class AnimationLoader {
public:
    size_t size() const { return cache_.size(); }

private:
    friend std::shared_ptr<const Animation> findAnimation(AnimationLoader&, const ResourceIndex&, std::string_view);
    std::unordered_map<std::string, std::shared_ptr<const Animation>> cache_;  // by lower-case resource name
};

// findAnimation through the loader's cache.
std::shared_ptr<const Animation> findAnimation(AnimationLoader& loader, const ResourceIndex& index, std::string_view name);

}  // namespace qvt
