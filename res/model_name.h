// The model name that an object definition selects: entry (OBJD word 70) of the STR#
// table of instance 0x85 in the definition's group, in language 1.
#pragma once

#include <string>

#include "res/resource_key.h"

namespace qvt {

class ResourceIndex;

inline constexpr uint32_t kModelNameTable = 0x85;

// "" when the table or the entry is missing; FormatError "OBJD not found" when the index
// holds no OBJD of that key, and the readers' FormatErrors for a malformed OBJD or table.
std::string loadObjd(const ResourceIndex& index, const ResourceKey& objdKey);

}  // namespace qvt
