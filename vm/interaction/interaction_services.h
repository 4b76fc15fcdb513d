// What the interaction system offers the general primitives: the Generic Tavis Call codes
// it answers (43 and 52). VM::dropInteractionsWith, its drop of every queued interaction
// with an object, is declared with the VM.
#pragma once

#include <cstdint>
#include <optional>

#include "vm/context.h"

namespace qvt::vm {

// 43 does nothing; 52 asks whether the tile in the direction of temp 0 is blocked for the
// thread's object, and when it is puts the first object standing there into temp 1. None
// for any other code.
std::optional<Exit> genericTaviCallExtra(Context& context, uint16_t code);

// Every person's queued interactions with the object (VM::dropInteractionsWith).
void dropInteractionsWithObject(VM& vm, int16_t objectId);

}  // namespace qvt::vm
