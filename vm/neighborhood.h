// The neighborhood tables a lot's VM keeps: families with their funds, and the funds
// rules of the lot's own family, whose funds the globals 13 and 14 hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/resource_key.h"

namespace qvt::vm {

struct Family {
    int32_t funds = 0;
    int16_t lotId = 0;  // 0: the family lives on no lot
    uint32_t word6 = 0;  // the family record's further words, as loaded
    uint32_t word5 = 0;
    std::string name;
    std::vector<int16_t> members;  // neighbor ids
    std::vector<ResourceKey> clothing;
    friend bool operator==(const Family&, const Family&) = default;
};

// The most that globals 13 and 14 hold: 32767 * 10000 + 9999.
inline constexpr int32_t kMaxLotFunds = 327679999;

}  // namespace qvt::vm
