// The animation primitives: Animate Object (105), Animate Tavi (106), Animate Overlay
// (107), Animate Stop (108), Effect Stop/Start (112) and Assign Locomotion Animations
// (114). They record what an object is to play; the playback (animation.h) advances it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vm/context.h"

namespace qvt::vm {

class Object;
struct AnimSlot;

// Registers 105, 106, 107, 108, 112 and 114, in that order.
void installAnimationPrimitives(VM& vm);

Exit animateObject(Context& context);
Exit animateTavi(Context& context);
Exit animateOverlay(Context& context);
Exit animateStop(Context& context);
Exit effectStopStart(Context& context);
Exit assignLocomotionAnimations(Context& context);

// A new slot on the target playing the entry, or null when two slots of that name play
// already. The slot has the defaults of a new one but its serial, kind, flag and object.
AnimSlot* startAnimationSlot(Context& context, Object& target, std::string_view entry, uint8_t flag,
                             bool taviToTavi);
// Its slot step for a name already resolved: a new slot of that name, kind and flag (the
// oldest slot dropped past kSlotLimit), or null when two of that name play already.
AnimSlot* addAnimationSlot(Object& target, std::string name, uint8_t kind, uint8_t flag);

// The animation index of operands 0-1 (a param number when bit 2 of operand 2 is set).
int animationIndexOperand(Context& context);
// The object named by the scope and index operands; VMError "Invalid object id.".
Object& animationTarget(Context& context, uint8_t scope, uint16_t index);

}  // namespace qvt::vm
