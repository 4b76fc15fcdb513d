/*
 * Condenses an animation's root motion into the clip record that locomotion uses, and keeps the
 * result by name. A request enters through locoClipInfo, and indexOf answers from its table or
 * converts what the cache returns. The table holds for one cache generation and one tick rate; a
 * change of either empties it.
 */
#include "vm/records/animation_table.h"
#include "vm/routing/loco_clips.h"

#include <cmath>

#include "vm/records/animation_cache.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace {

using routing_internal::LocoClipInfo;

LocoClipInfo clipInfoOf(const RootMotion& motion) {
    LocoClipInfo info;
    info.duration = motion.duration;
    info.speed = motion.moveSpeed;
    info.flag = motion.flag;
    info.phaseAtEnd = motion.walkPhase;
    info.samples.reserve(motion.samples.size());
    if (motion.samples.empty()) return info;
    // The root as the animation moves it; its heading unwinds, so a half turn keeps its
    // sign and a clip may begin turned (a start that ends facing along the path).
    float heading = motion.samples.front().yaw, yaw = heading;
    for (const RootSample& sample : motion.samples) {
        // Adds the shortest turn between samples: yaws of 170 and then -170 degrees give headings
        // of 170 and 190, a turn of 20 and not -340.
        heading += routing_internal::reduceAngle(sample.yaw - yaw);
        yaw = sample.yaw;
        info.samples.push_back({sample.x, sample.y, heading});
    }
    const LocoClipInfo::Sample &first = info.samples.front(), &last = info.samples.back();
    // The straight line from first to last sample, not the length of the path between.
    info.distance = std::hypot(last.x - first.x, last.y - first.y);
    info.turn = last.heading - first.heading;
    return info;
}

}  // namespace

const routing_internal::LocoClipInfo* AnimationTable::indexOf(const AnimationCache& cache, std::string_view name,
                                                              double tps) {
    if (cache.generation() != generation_ || tps != tps_) {
        entries_.clear();
        generation_ = cache.generation();
        tps_ = tps;
    }
    auto hit = entries_.find(name);
    if (hit == entries_.end()) {
        // A name without motion is stored as an empty entry, so it is not looked up again until
        // the table is emptied.
        std::optional<LocoClipInfo> info;
        if (const std::optional<RootMotion> motion = cache.rootMotion(name, tps)) info = clipInfoOf(*motion);
        hit = entries_.emplace(std::string(name), std::move(info)).first;
    }
    return hit->second ? &*hit->second : nullptr;
}

}  // namespace qvt::vm

namespace qvt::vm::routing_internal {

std::optional<LocoClipInfo> locoClipInfo(VM& vm, std::string_view name) {
    const double tps = vm.clock.tickRate > 0 ? vm.clock.tickRate : 30.0;
    const LocoClipInfo* info = vm.locoAnimations.clips.indexOf(vm.animations, name, tps);
    if (!info) return std::nullopt;
    // Returned as a copy, because the pointer is good only until the table is next emptied.
    return *info;
}

}  // namespace qvt::vm::routing_internal
