// Message (opcode 119): a six-word message to one object or to every object that passes
// a recipient set and a filter; a recipient runs its message handler (OBJf entry 36) at
// once as a one-tick tree on the sender's thread.
#pragma once

#include <array>
#include <cstdint>

#include "vm/context.h"

namespace qvt::vm {

class VM;
class Object;

using MessageWords = std::array<int16_t, 6>;

Exit message(Context& context);
// Nothing happens for a missing object or one without a handler.
void deliverMessage(Context& context, int16_t objectId, const MessageWords& words);
// Person data 32 as 0, 2, or 1 for any other value.
int personKindOf(const Object& object);
bool matchesRecipientSet(int set, int kind);
bool matchesRecipientFilter(const VM& vm, const Object& object, int filter, int16_t room, int level);

}  // namespace qvt::vm
