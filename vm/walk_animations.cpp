#include "vm/walk_animations.h"

namespace qvt::vm {

WalkAnimationSet walkAnimationsFor(VM& /*vm*/, const Object& /*person*/, bool /*shortWalk*/) { return {}; }

}  // namespace qvt::vm
