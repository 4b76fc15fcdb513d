// The first byte of a menu_entries fuzz input: which file of the second neighborhood the
// rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class MenuEntriesSelector : uint8_t {
    Package,  // "N002_Neighborhood.package"
    Picture,  // "N002_Neighborhood.png"
};

inline constexpr uint8_t kMenuEntriesSelectorCount = 2;

}  // namespace qvt::seeds
