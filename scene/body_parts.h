// Body parts: every piece a Tavi can wear or be made of, described by a VXPS property set
// and the 3IDR of the same group, instance and instance-high, whose key list the set's
// "...keyidx" fields index into; the field readers all part code shares; and the parallel
// loop that reads every part of the index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/property_set.h"
#include "res/resource_key.h"

namespace qvt {

class ResourceIndex;

// Field readers over a property set. Numbers are read in the C locale and, for integers,
// in 32 bits, whatever the platform's long is.
namespace property_set {

// The value text; empty when the key is absent.
std::string field(const PropertySet& set, std::string_view key);
// The value as a C integer literal with automatic base (0x hexadecimal, leading 0 octal),
// after blanks and a sign, ignoring what follows the number; a minus gives the two's
// complement ("-1" is 4294967295). None for an absent key, a text without a number or a
// number beyond 32 bits.
std::optional<uint32_t> parseUint(std::string_view text);
// parseUint of the value, 0 when it gives none.
uint32_t uintField(const PropertySet& set, std::string_view key);
// parseUint of the value, the fallback when it gives none.
uint32_t uintFieldOr(const PropertySet& set, std::string_view key, uint32_t fallback);
// The value as strtof reads it in the C locale; the fallback for an absent or empty value,
// one without a number, or one beyond the float range.
float floatField(const PropertySet& set, std::string_view key, float fallback);
// field(set, "name").
std::string name(const PropertySet& set);

}  // namespace property_set

struct BodyPart {
    ResourceKey key;          // of the VXPS
    PropertySet properties;
    std::vector<ResourceKey> keys;  // the 3IDR's, in file order

    // Entry uintField(field) of `keys`, when the field exists and indexes inside them.
    std::optional<ResourceKey> keyField(std::string_view field) const;
};

namespace body_type {
inline constexpr uint32_t VXPS = 0xEBCF3E27;
inline constexpr uint32_t IDR3 = 0xAC506764;
}  // namespace body_type

// Every VXPS of the index that has a readable 3IDR of its group, instance and
// instance-high, in entriesOfType's order (a key in several packages once a package).
// Malformed sets and key lists are dropped silently; an entry whose bytes cannot be read
// (a damaged package) is dropped and reported once under "Tavi parts". Out of memory
// reaches the caller. Reads on up to 8 threads (at most maxThreads).
std::vector<BodyPart> loadBodyParts(const ResourceIndex& index, size_t maxThreads = 8);

// task(i) for every i in [0, n), handed out one index at a time in increasing order; on
// one thread below 64 items, else on up to 8 (the caller's among them; at most maxThreads).
// The first exception a task throws stops further tasks and is thrown again after the join.
void parallelFor(size_t n, const std::function<void(size_t)>& task, size_t maxThreads = 8);

}  // namespace qvt
