// What a neighborhood lot is worth, as the neighborhood world appraises it from the lot's
// saved state: the price a family moving in pays, and the words it is made of.
#pragma once

#include <array>
#include <cstdint>

namespace qvt::hood {

struct LotAppraisal {
    bool fromLotFile = false;
    int64_t price = 0;
    bool hasHouse = false;      // the saved global 22 is not 0
    bool priceApplies = false;  // the saved global 21 is 0 (or the state holds fewer globals)
    std::array<int64_t, 4> worth{};
};

}  // namespace qvt::hood
