// The lot's value figures that placement counts into the VM's globals (46 to 49) and a
// lot save stores: the value as first counted, the architecture and furnishings sums.
#pragma once

#include <cstdint>
#include <optional>

namespace qvt::vm {

struct LotValues {
    int32_t first = 0;  // the lot value as it stood when values were first counted
    int32_t architecture = 0;
    int32_t furnishings = 0;
    // Set by the first count, or by a restored save: later counts keep `first`.
    bool counted = false;
    std::optional<int32_t> wallPrice;  // the build catalog's, fetched on first use
};

}  // namespace qvt::vm
