// A person's motive state beside its motive words: the float shadow that lets changes
// smaller than one unit accumulate, and the changes Set Motive Change queues (vm/primitives/).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

struct MotiveChange {
    int32_t motive = 0;
    float delta = 0;  // a tick
    float limit = 0;
};

// A person's motive state beside its motive words.
struct MotiveShadow {
    std::array<float, 16> working{};
    std::array<int16_t, 16> synced{};
    bool workingValid = false;
    std::array<float, 16> settled{};
    bool settledValid = false;
    std::vector<MotiveChange> changes;
    uint64_t lastUpdateTick = 0;
};

}  // namespace qvt::vm
