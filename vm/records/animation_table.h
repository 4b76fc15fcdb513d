// What locomotion derives from animations, cached in the VM: the root motion of each
// animation at the tick rate (AnimationTable), and the walk sets and motion animations that
// a Tavi's locomotion table gives. Keys hold everything a value depends on; all of it is
// dropped when the animation cache's contents change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vm/records/locomotion_clips.h"

namespace qvt::vm {

class AnimationCache;

class AnimationTable {
public:
    // The animation's root motion sampled tps times a second: distance and turn from the
    // first sample to the last, the header's speed, flag and walk phase at the end. Null
    // when no package holds the animation. Valid until the next call.
    const routing_internal::LocoClipInfo* indexOf(const AnimationCache& cache, std::string_view name, double tps);
    size_t size() const { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::optional<routing_internal::LocoClipInfo>, Hash, std::equal_to<>> entries_;
    uint64_t generation_ = UINT64_MAX;
    double tps_ = 0;
};

// The VM's locomotion animation caches.
struct LocoAnimations {
    // Past this many entries a cache is emptied before it takes a new one.
    static constexpr size_t kCacheLimit = 4096;

    AnimationTable clips;
    std::unordered_map<std::string, WalkAnimationSet> walkSets;
    std::unordered_map<std::string, std::optional<MotionAnimation>> motions;
    uint64_t generation = UINT64_MAX;  // of the animation cache the sets were built from
};

}  // namespace qvt::vm
