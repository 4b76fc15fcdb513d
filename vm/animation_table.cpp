// The locomotion records of animations and the motions of the locomotion tables. Neither
// is read yet: every animation is unknown here, so starts, stops and steps find no clips
// and walkers walk at the default speed.
#include "vm/loco_clips.h"
#include "vm/loco_tables.h"

namespace qvt::vm {

std::optional<MotionAnimation> motionAnimationFor(VM& /*vm*/, const Object& /*tavi*/, std::string_view /*motion*/,
                                                  int /*direction*/) {
    return std::nullopt;
}

}  // namespace qvt::vm

namespace qvt::vm::routing_internal {

std::optional<LocoClipInfo> locoClipInfo(VM& /*vm*/, std::string_view /*name*/) { return std::nullopt; }

}  // namespace qvt::vm::routing_internal
