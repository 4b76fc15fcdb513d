// AnimationCache: what a VM knows of animations by name, read through the resource index
// of its code library. Each name is read at most once: a missing or broken resource is
// remembered as unknown, and only failures other than a missing one are reported (once,
// under "animation").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvt {
class ResourceIndex;
struct Animation;
}  // namespace qvt

namespace qvt::vm {

// One numbered event of an animation: its time in milliseconds and its code.
struct AnimEventKey {
    int32_t time = 0;
    int32_t code = 0;
    friend bool operator==(const AnimEventKey&, const AnimEventKey&) = default;
};

// The root's motion at one instant: position and heading (radians) on the ground.
struct RootSample {
    float x = 0;
    float y = 0;
    float yaw = 0;
};

struct RootMotion {
    float duration = 0;  // ms
    uint8_t flag = 0;
    float moveSpeed = 0;
    float walkPhase = 0;  // at the end
    std::vector<RootSample> samples;
};

// The code of an event text "event=<decimal>" up to the first "|", carriage return or line
// feed; none when the text has another form or the number does not fit 32 signed bits.
std::optional<int32_t> animationEventCode(std::string_view text);

class AnimationCache {
public:
    // Only an index set here is read; without one every animation is unknown.
    void setIndex(const ResourceIndex* index) {
        index_ = index;
        ++generation_;
    }
    bool hasIndex() const { return index_ != nullptr; }

    // The length in seconds; none when no package holds a readable animation of the name.
    std::optional<double> get(std::string_view name) const;
    bool knows(std::string_view name) const { return get(name).has_value(); }
    // The length in milliseconds, 0 when unknown.
    float durationMs(std::string_view name) const;
    // The header's flag and move speed times 1000; 0 when unknown.
    uint8_t flag(std::string_view name) const;
    float moveSpeed(std::string_view name) const;
    // The time (ms) of the first event whose text, up to its first line break, is the
    // event name.
    std::optional<double> eventTime(std::string_view animation, std::string_view event) const;
    // The "event=" events of type 1005 in time order; empty when unknown.
    const std::vector<AnimEventKey>& events(std::string_view name) const;
    // A fixed rise of that name, else the last value of root_trans's second curve minus
    // `value`; 0 below 0.5 in size or without the channel.
    float rootRise(std::string_view name, float value) const;
    void setRootRise(std::string name, float rise) { riseOverrides_[std::move(name)] = rise; }
    // The root's motion sampled `rate` times a second (at least once) over the length.
    std::optional<RootMotion> rootMotion(std::string_view name, double rate) const;

    // Makes the animation known by its name as if a package held it (fixtures without a
    // package); it replaces what was read of that name.
    void add(Animation animation);
    // Forgets every name read or added.
    void clear() {
        entries_.clear();
        ++generation_;
    }
    // Changes whenever what is known of a name may have changed, for caches of what is
    // derived from the animations.
    uint64_t generation() const { return generation_; }

    // Starts of names that no package holds.
    void noteMissingStart(std::string_view name);
    const std::map<std::string, uint64_t, std::less<>>& missingStarts() const { return missingStarts_; }
    // How many names were looked up in the packages.
    size_t loads() const { return loads_; }

private:
    struct Entry {
        std::shared_ptr<const Animation> animation;  // null: unknown
        std::optional<std::vector<AnimEventKey>> events;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    // Reads the name on first use; null without an index.
    Entry* entry(std::string_view name) const;

    const ResourceIndex* index_ = nullptr;
    // Filled on first use of a name, also by the queries.
    mutable std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
    std::unordered_map<std::string, float, Hash, std::equal_to<>> riseOverrides_;
    std::map<std::string, uint64_t, std::less<>> missingStarts_;
    mutable size_t loads_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace qvt::vm
