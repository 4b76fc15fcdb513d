// The value of what stands on a lot: the recount into the VM's lot-value globals (46 to 49)
// and the objects' daily loss of value.
#pragma once

namespace qvt::vm {
class VM;
}

namespace qvt::placement {

// Object data word 41: an object's current value.
inline constexpr int kValueWord = 41;

// Sums the value of every group in play (on the lot, or held there through at most eight
// containers) as architecture or furnishings; globals 48 and 49 get the sum in thousands
// and the rest, globals 46 and 47 the value as first counted.
void lotObjectValues(vm::VM& vm);

// The new-day step: each group's lead loses its step of value (OBJD word 33, else 34) down
// to its floor (word 36), unless word 35 says it keeps its value; then the recount.
void depreciate(vm::VM& vm);

}  // namespace qvt::placement
