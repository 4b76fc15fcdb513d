// ActiveEffect: one entry of an object's list of running visual effects, which the effects
// of the lot draw, time and sound. Effect Stop/Start adds, stops and changes entries; a
// saved lot's restore adds the effects it saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvt::vm {

// The list holds at most this many entries, oldest first; a new entry past it is dropped.
inline constexpr size_t kMaxActiveEffects = 64;

struct ActiveEffect {
    int16_t effectId = 0;  // index into the effects table (STR# 0x8F), -1 when none matched
    std::string effectName;
    uint8_t byte6 = 0;
    uint8_t byte9 = 0;
    uint16_t flags = 0;
    std::string secondName;
    int16_t valueA = 0;
    int16_t valueB = 0;
    int32_t valueC = 0;
    int16_t valueD = 0;
    int16_t valueE = 0;
    int16_t valueF = 0;
    uint8_t valueFSet = 0;
    int16_t valueG = 0;
    std::string thirdText;
    int32_t serial = 0;  // from VM::effectSerial, the first entry 1
    uint8_t oneShot = 0;
    uint8_t modeOneMark = 0;
    uint8_t state = 0;  // 0 to 3
};

}  // namespace qvt::vm
