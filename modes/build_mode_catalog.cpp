/*
 * Finds catalog entries by linear search and returns pointers into its vectors, which stay valid
 * only while those vectors are unchanged.
 */
#include "modes/build_mode_catalog.h"

#include <cstdio>

namespace qvt {

std::string BuildCatalogEntry::guidText() const {
    char text[16];
    // Eight digits and the terminator fit in the buffer. Leading zeros are not written, so 0x0A1
    // gives "a1".
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(guid));
    return text;
}

const BuildCatalogEntry* BuildModeCatalog::patternByGuid(uint32_t guid) const {
    for (const BuildCatalogEntry& entry : floors)
        if (entry.guid == guid) return &entry;
    for (const BuildCatalogEntry& entry : walls)
        if (entry.guid == guid) return &entry;
    return nullptr;
}

const FenceCatalogEntry* BuildModeCatalog::fenceByGuid(uint32_t guid) const {
    for (const FenceCatalogEntry& entry : fences)
        if (entry.guid == guid) return &entry;
    return nullptr;
}

const ModularStairsEntry* BuildModeCatalog::modularStairsById(int32_t id) const {
    for (const ModularStairsEntry& entry : modularStairs)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace qvt
