// The neighborhood-wide state of a lot's VM, as the neighborhood writer and comparison read
// it (files/neighborhood_state.h), with the want records that changed since the lot loaded
// (their recalculations run to their end first).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/neighborhood_state.h"

namespace qvt::vm {

class VM;

hood::NeighborhoodState neighborhoodStateOf(VM& vm);

}  // namespace qvt::vm

namespace qvt::hood {

// The neighborhood comparison of two VMs, their want systems' lines last.
std::vector<std::string> compareNeighborhoodState(vm::VM& first, vm::VM& second, size_t maximum);

}  // namespace qvt::hood
