// The locomotion stack of an object: the walk-animation sets (STR# 0x84 of a group, and an
// index in it) that Assign Locomotion Animations (opcode 114) pushes and pops around the
// parts of an interaction that walk in another style. Locomotion reads the top.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvt::vm {

inline constexpr size_t kLocomotionStackLimit = 8;
inline constexpr uint16_t kLocomotionSets = 0x84;

struct LocomotionEntry {
    int32_t group = 0;
    int32_t index = 0;
    friend bool operator==(const LocomotionEntry&, const LocomotionEntry&) = default;
};

}  // namespace qvt::vm
