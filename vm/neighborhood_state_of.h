// The neighborhood-wide state of a lot's VM, as the neighborhood writer and comparison read
// it (files/neighborhood_state.h).
#pragma once

#include "files/neighborhood_state.h"

namespace qvt::vm {

class VM;

hood::NeighborhoodState neighborhoodStateOf(VM& vm);

}  // namespace qvt::vm
