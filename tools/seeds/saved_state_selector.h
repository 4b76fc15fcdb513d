// The first byte of a saved_state fuzz input: which reader takes the rest.
//   ObjectState: a version byte (148 + byte % 72), a kind byte (byte % 3), the body
//   PersonBlock: the object block
//   Srel: the instance (u32, little-endian), the SREL body
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class SavedStateSelector : uint8_t {
    ObjectState,
    PersonBlock,
    Srel,
};

inline constexpr uint8_t kSavedStateSelectorCount = 3;
inline constexpr uint32_t kFirstFuzzedStateVersion = 148;
inline constexpr uint32_t kFuzzedStateVersions = 72;

}  // namespace qvt::seeds
