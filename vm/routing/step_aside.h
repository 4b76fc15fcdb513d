// Asking a blocker to step aside, the game's way: a step-aside object is made where the
// blocker stands, given a routing slot of its own beside it, and its interaction with the
// step-aside action tree is pushed onto the blocker's queue with the asker as parameter.
#pragma once

#include <cstdint>
#include <optional>

#include "res/slot_table.h"

namespace qvt::vm {

class Object;
class VM;
struct Route;

namespace routing_internal {

inline constexpr uint32_t kStepAsideGuid = 0x000007C4;
inline constexpr uint16_t kStepAsideTree = 0x100B;

// The step-aside object's slot: mode 0 a side step away from the asker's way, mode 1 off
// the asker's target, mode 2 out of the blocker's way for the follower. `direction` is the
// facing to give the step-aside object (-1: leave it). None when mode 0's blocker is more
// than 4 from the asker.
std::optional<SlotEntry> stepAsideSlot(const Object& blocker, const Object& asker, int mode, int& direction);

// The person's queue holds a step-aside request: an entry of a step-aside object with the
// step-aside action tree.
bool hasStepAsideRequest(VM& vm, const Object& person);
// Asks the blocker to step aside for the asker walking `route`: a step-aside object where
// the blocker stands and its interaction queued on the blocker. True when it was queued; the
// route then remembers the blocker and the request's unique id.
bool askToStepAside(VM& vm, Object& asker, Route& route, Object& blocker);

}  // namespace routing_internal

}  // namespace qvt::vm
