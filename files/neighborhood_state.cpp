/*
 * Answers lookups on a played state by scanning its tables, and lists the person-data indices that
 * the neighborhood writer carries over from play.
 */
#include "files/neighborhood_state.h"

namespace qvt::hood {

int32_t NeighborhoodState::familyFunds(int16_t familyId) const {
    if (lotFamily != 0 && familyId == lotFamily) return lotFamilyFunds;
    const auto it = families.find(familyId);
    return it == families.end() ? 0 : it->second.funds;
}

const PlayedPerson* NeighborhoodState::firstPerson(uint32_t guid) const {
    if (guid == 0) return nullptr;
    for (const PlayedPerson& person : persons)
        if (person.guid == guid) return &person;
    return nullptr;
}

const PlayedPerson* NeighborhoodState::lastPerson(uint32_t guid) const {
    if (guid == 0) return nullptr;
    // Searching from the end means that, of two objects with one GUID, this finds the one with the
    // higher object id.
    for (auto it = persons.rbegin(); it != persons.rend(); ++it)
        if (it->guid == guid) return &*it;
    return nullptr;
}

const std::vector<size_t>& neighborhoodPersonDataIndices() {
    // Built on the first call and shared afterwards. Both ends of a range count, so {22, 23} gives
    // two indices and {63, 63} gives one.
    static const std::vector<size_t> indices = [] {
        std::vector<size_t> out;
        const std::pair<size_t, size_t> ranges[] = {{2, 7},   {9, 18},   {22, 23},   {46, 51},  {56, 58},
                                                    {60, 61}, {63, 63},  {65, 65},   {67, 70},  {74, 74},
                                                    {81, 101}, {106, 153}, {155, 156}, {159, 162}, {165, 165}};
        for (const auto& [first, last] : ranges)
            for (size_t i = first; i <= last; ++i) out.push_back(i);
        return out;
    }();
    return indices;
}

}  // namespace qvt::hood
