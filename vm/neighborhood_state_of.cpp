/*
 * Copies the VM's neighborhood-wide tables into a plain state that stays valid when the VM changes
 * later. Neighbors keep their ids as keys, while people present on the lot are appended to a list
 * and identified by GUID.
 */
#include "vm/neighborhood_state_of.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {

hood::NeighborhoodState neighborhoodStateOf(VM& vm) {
    hood::NeighborhoodState state;
    state.lotFamily = vm.globals[global::LotFamily];
    state.lotId = vm.globals[global::LotId];
    // Taken from the globals, which hold the lot family's funds even if the family table has no
    // such family.
    state.lotFamilyFunds = vm.globals[global::FundsHigh] * 10000 + vm.globals[global::FundsLow];
    for (const auto& [id, neighbor] : vm.neighbors) {
        hood::PlayedNeighbor& played = state.neighbors[id];
        played.guid = neighbor.guid;
        // The two arrays may differ in length, so only the words both have are copied.
        std::copy_n(neighbor.personData.begin(), std::min(neighbor.personData.size(), played.personData.size()),
                    played.personData.begin());
        played.firstName = neighbor.firstName;
        played.lastName = neighbor.lastName;
    }
    for (const auto& [id, object] : vm.objects) {
        if (!object->person) continue;
        hood::PlayedPerson& person = state.persons.emplace_back();
        person.guid = object->guid();
        std::copy_n(object->person->data.begin(), std::min(object->person->data.size(), person.personData.size()),
                    person.personData.begin());
    }
    for (const auto& [pair, values] : vm.relationships) {
        state.relationships[{pair.first.kind, pair.first.id, pair.second.kind, pair.second.id}] = values;
    }
    state.shorts = vm.neighborhoodData;
    return state;
}

}  // namespace qvt::vm
