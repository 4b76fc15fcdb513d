// A Generic Tavis Call recorded for the host (the lot scene, the tutorial) to act on after
// the tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

struct GenericCallRecord {
    uint8_t code = 0;
    int16_t threadObject = 0;
    int16_t stackObject = 0;
    std::array<int16_t, 8> temps{};  // the calling thread's, when it called
    friend bool operator==(const GenericCallRecord&, const GenericCallRecord&) = default;
};

// The queue keeps the newest records: the oldest goes first once it is full.
inline constexpr size_t kGenericCallQueueLimit = 1024;
inline constexpr uint16_t kLastGenericCall = 53;

}  // namespace qvt::vm
