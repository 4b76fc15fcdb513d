// ActiveEffect: one visual effect an object shows, as Effect Stop/Start (opcode 112)
// records it; the effects runtime reads an object's list of them (at most 64).
#pragma once

#include <cstdint>
#include <string>

namespace qvt::vm {

inline constexpr size_t kActiveEffectLimit = 64;
inline constexpr size_t kBalloonLimit = 8;

struct ActiveEffect {
    int16_t effectId = 0;
    std::string name;      // STR# 0x8F entry of the effect id
    uint8_t slotIndex = 0;  // operand 6
    int8_t slotKind = 0;    // operand 9
    uint16_t flags = 0;
    std::string iconName;  // STR# 0x95 entry of operand 15 (flag 0x20)
    // The optional operand values the flags choose.
    int16_t iconFrame = 0;        // with the icon name
    int16_t thumbnailObject = 0;  // flag 0x04
    int32_t thumbnailGuid = 0;    // flags 0x04 and 0x400
    int16_t portraitTavi = 0;     // flag 0x10
    int16_t valueE = 0;           // flag 0x1000: temp 6
    int16_t valueF = 0;           // flag 0x2000: the operand value
    uint8_t valueFSet = 0;        // ... temp 4 is not 0
    int16_t valueG = 0;           // ... temp 5
    std::string boneName;
    int32_t serial = 0;  // VM-wide, the first entry made has 1
    uint8_t isBalloon = 0;  // made by mode 6: one-shot
    uint8_t warm = 0;       // made by mode 1
    uint8_t variant = 0;    // 0 to 3, modes 10 to 13
};

}  // namespace qvt::vm
