/*
 * The lookup and the reset reach one function-local provider through the same accessor, so a reset
 * takes effect at the next lookup.
 */
#include "vm/string_table_lookup.h"

namespace qvt::vm {

StringTableLookup& stringTableLookup() {
    static StringTableLookup lookup;
    return lookup;
}

std::shared_ptr<const StringTable> lookupStringTable(uint32_t instance, uint32_t group) {
    const StringTableLookup& lookup = stringTableLookup();
    return lookup ? lookup(instance, group) : nullptr;
}

void resetStringTableLookup() { stringTableLookup() = nullptr; }

}  // namespace qvt::vm
