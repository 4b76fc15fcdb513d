// The scripted walk: the program's own shell makes a person walk to a target, and play an
// animation there when asked, without a tree of the game's data. A tree of one or two
// instructions (Go To Relative Position, then Animate Tavi) is made at run time and run as
// the person's main thread.
#pragma once

#include <cstdint>

namespace qvt::vm {

class VM;

inline constexpr uint16_t kScriptedWalkTree = 0x1FF0;

// The request's bytes, lowest first: the place around the target (Go To Relative
// Position's location, -2 to 7), the entry of list 0x80 to play, a non-zero byte to play
// it, and the direction to face (-2 to 7). The target is the thread's stack object.
// VMError "startScriptedWalk: no object N".
void startScriptedWalk(VM& vm, int16_t objectId, int16_t target, uint32_t request);

}  // namespace qvt::vm
