// The process-wide STR# provider: (instance, group) -> the text table, for code that
// needs the game's texts without a resource index at hand (dialog texts, new characters'
// names). Empty until a scene installs it; empty means no table and built-in defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "res/string_table.h"

namespace qvt::vm {

using StringTableLookup = std::function<std::shared_ptr<const StringTable>(uint32_t instance, uint32_t group)>;

// The one provider, created empty on first use. Main thread only.
StringTableLookup& stringTableLookup();
// The installed provider's table, or null when none is installed or it has none.
std::shared_ptr<const StringTable> lookupStringTable(uint32_t instance, uint32_t group);
// Empties the provider (tests).
void resetStringTableLookup();

}  // namespace qvt::vm
