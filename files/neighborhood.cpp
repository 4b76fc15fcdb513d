/*
 * Looks up a neighborhood's entries by id and builds a Tavi's full name. Except for the GUID
 * lookup, the searches are binary and need their lists sorted, so changing an id or inserting out
 * of order calls for sorting again. Each const and non-const pair of methods shares one template,
 * whose Self type decides whether the returned pointer is const. The pointers lead into vectors
 * and become invalid when these reallocate.
 */
#include "files/neighborhood.h"

#include <algorithm>

namespace qvt::hood {
namespace {

// The element of a list sorted by key whose key equals value, or null.
template <typename List, typename Key, typename Value>
auto* findSorted(List& list, Key key, Value value) {
    const auto it = std::lower_bound(list.begin(), list.end(), value,
                                     [&](const auto& element, Value v) { return key(element) < v; });
    // The lower bound is just the first element not below the value: among ids 3 and 7, a search
    // for 5 stops at 7, and the equality test turns that into null.
    return it != list.end() && key(*it) == value ? &*it : nullptr;
}

// Cutting to 16 bits comes first, or the sign bits of a negative "to" would overwrite the "from"
// half: from -1 and to 2 give 0xFFFF0002.
uint32_t relationshipKey(const Relationship& r) {
    return static_cast<uint32_t>(static_cast<uint16_t>(r.from)) << 16 | static_cast<uint16_t>(r.to);
}

template <typename Self>
auto* familyIn(Self& self, uint32_t id) {
    return findSorted(self.families, [](const Family& f) { return f.id; }, id);
}

template <typename Self>
auto* lotIn(Self& self, uint32_t id) {
    return findSorted(self.lots, [](const Lot& l) { return l.id; }, id);
}

template <typename Self>
auto* taviIn(Self& self, uint32_t neighborId) {
    return findSorted(self.descriptions, [](const TaviDescription& d) { return d.neighborId; },
                      static_cast<uint16_t>(neighborId));
}

// The list is ordered by neighbor id and not by GUID, hence the walk from the front.
template <typename Self>
auto* taviByGuidIn(Self& self, uint32_t guid) {
    const auto it = std::find_if(self.descriptions.begin(), self.descriptions.end(),
                                 [guid](const TaviDescription& d) { return d.person.characterGuid == guid; });
    return it == self.descriptions.end() ? nullptr : &*it;
}

// The list is sorted by (from, to), so the lower bound is the first match.
template <typename Self>
auto* relationshipIn(Self& self, int32_t from, int32_t to) {
    const uint32_t key = static_cast<uint32_t>(static_cast<uint16_t>(from)) << 16 | static_cast<uint16_t>(to);
    return findSorted(self.relationships, relationshipKey, key);
}

}  // namespace

std::string TaviDescription::fullName() const {
    if (firstName.empty() && lastName.empty()) return "#" + std::to_string(neighborId);
    if (firstName.empty()) return lastName;
    if (lastName.empty()) return firstName;
    return firstName + " " + lastName;
}

const Family* Neighborhood::family(uint32_t id) const { return familyIn(*this, id); }
Family* Neighborhood::family(uint32_t id) { return familyIn(*this, id); }
const Lot* Neighborhood::lot(uint32_t id) const { return lotIn(*this, id); }
Lot* Neighborhood::lot(uint32_t id) { return lotIn(*this, id); }
const TaviDescription* Neighborhood::taviDescription(uint32_t neighborId) const { return taviIn(*this, neighborId); }
TaviDescription* Neighborhood::taviDescription(uint32_t neighborId) { return taviIn(*this, neighborId); }
const TaviDescription* Neighborhood::taviDescriptionByGuid(uint32_t guid) const { return taviByGuidIn(*this, guid); }
TaviDescription* Neighborhood::taviDescriptionByGuid(uint32_t guid) { return taviByGuidIn(*this, guid); }
const Relationship* Neighborhood::relationship(int32_t from, int32_t to) const { return relationshipIn(*this, from, to); }
Relationship* Neighborhood::relationship(int32_t from, int32_t to) { return relationshipIn(*this, from, to); }

}  // namespace qvt::hood
