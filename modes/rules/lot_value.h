// The value of what stands on a lot: the recount into the VM's lot-value globals (46 to 49),
// the objects' daily loss of value, and selling a group for its value.
#pragma once

#include <cstdint>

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

// What selling the object's group gives back: its lead's value (the object's own when the
// lead is gone), 0 when negative or when there is no object.
int32_t refundValue(const vm::VM& vm, int16_t id);
// Parks the group off the lot (a one-part group's OBJf function 50 runs first) and credits
// its refund to the household; the amount credited, 0 while money is not counted.
int32_t sellObject(vm::VM& vm, int16_t id);

}  // namespace qvt::placement
