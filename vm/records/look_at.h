// Look At: the head look-at request a person carries for the view to follow, and the
// bookkeeping of the primitive that makes it.
#pragma once

#include <cstdint>
#include <optional>

namespace qvt::vm {

struct LookAtRequest {
    int16_t targetId = 0;
    uint64_t startTick = 0;
    int32_t holdTicks = 0;  // holdMs * 30 / 1000, 0 without a limit
    uint16_t targetTurnRate = 0;  // degrees a second
    uint16_t turnRate = 0;
    int32_t holdMs = -1;  // -1: no limit
    uint8_t spine = 0;
    uint8_t noEarlyExit = 0;
    int32_t serial = 0;
    int16_t limit = 0;  // the turn limit, degrees; 0 until a primitive sets one
    friend bool operator==(const LookAtRequest&, const LookAtRequest&) = default;
};

struct LookAtState {
    std::optional<LookAtRequest> request;
    int32_t serial = 0;
    uint16_t turnRate = 0;  // the last turn rate given, kept when the request is cleared
    uint64_t tick = 0;      // of the last Look At, and how many ran in it
    int32_t count = 0;
};

inline constexpr int kLookAtsPerTick = 25;

}  // namespace qvt::vm
