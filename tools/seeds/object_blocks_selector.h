// The first byte of an object_blocks fuzz input: which operation takes the rest.
//   ObjectBlock: an object block, scanned and its placement written
//   PersonBlock: a person template, scanned and rebased
//   MaterialOverrides: an object block whose material list is rewritten
//   LotUiState: a lot UI state resource
//   RoutingAggregate: a routing aggregate
//   SaveTypes: the body of a save-type table, read from a package that holds it
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class ObjectBlocksSelector : uint8_t {
    ObjectBlock,
    PersonBlock,
    MaterialOverrides,
    LotUiState,
    RoutingAggregate,
    SaveTypes,
};

inline constexpr uint8_t kObjectBlocksSelectorCount = 6;

}  // namespace qvt::seeds
