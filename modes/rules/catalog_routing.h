// What routing takes from the build catalog: the routing cost of each floor pattern and
// covering, and the fences Tavis may walk over. Lot loading reads each once per process.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "res/property_set.h"

namespace qvt {

class ResourceIndex;

// The value under the key read as strtoul reads base 10, or `fallback` when the key is
// absent, the text holds no number or the number does not fit in 32 bits.
uint32_t propertyUint(const PropertySet& set, std::string_view key, uint32_t fallback);
// Lower-case hexadecimal without prefix or leading zeros ("0" for 0).
std::string guidText(uint32_t guid);

// Lower-cased floor pattern name ("floorPatterns.txt") or floor covering GUID text ->
// "routingcost". A resource whose bytes cannot be read is reported once under "build
// catalog" and skipped.
std::map<std::string, float> readFloorRoutingCosts(const ResourceIndex& index);
// The GUIDs of the fences whose "maywalkover" is set; unreadable resources skipped as above.
std::set<uint32_t> readWalkOverFences(const ResourceIndex& index);

}  // namespace qvt
