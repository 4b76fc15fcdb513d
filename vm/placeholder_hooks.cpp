// Services of subsystems that are not built yet, as the VM core calls them: each does
// nothing (or answers the neutral value) until its subsystem provides it and removes its
// stand-in here.
#include "vm/animation_request.h"
#include "vm/route_state.h"
#include "vm/vm.h"

namespace qvt::vm {

// Dialogs.
int VM::expireTimedDialogs(double /*elapsedSeconds*/) { return 0; }

// Interactions, autonomy and wants.
bool VM::mayReleaseUsesAfterError(Object& /*person*/) { return true; }
void VM::refreshReleasedObject(int16_t /*objectId*/) {}
void VM::notifyUseReleased(Thread& /*thread*/) {}

// Routing.
void VM::dropRouteRequests(Object& /*object*/) {}
void VM::resetRoutingState(Object& /*person*/) {}
bool decodeRouteState(VM& /*vm*/, Object& /*object*/, std::span<const uint8_t> /*bytes*/) { return false; }
uint64_t staleRouteStep(VM& /*vm*/, Thread& /*thread*/) { return 0; }

// Animation.
void VM::animationUpdate() {}
void VM::animationPostStep() {}
void startAnimationRequest(VM& /*vm*/, Object& /*object*/, const AnimationRequest& /*request*/) {}
void attachCarriedObject(VM& /*vm*/, Object& /*object*/, const std::string& /*requestName*/, int16_t /*slot*/,
                         int16_t /*target*/, int16_t /*owner*/, int16_t /*carriedObject*/, uint32_t /*first*/,
                         uint32_t /*second*/) {}
int rebindAnimation(VM& /*vm*/, Thread& /*thread*/, const AnimationRequest& /*request*/) { return 0; }
void clearAnimationLists(VM& /*vm*/, Object& /*object*/) {}

// The release of pending uses is the destination sweep (removal.cpp) for now.
void VM::releasePendingUses() { removeDestinationObjects(); }

// Record lists: their compaction is specified nowhere; nothing to do.
void VM::compactRecordList(Object& /*person*/, bool /*daily*/) {}

}  // namespace qvt::vm
