/*
 * Gathers what a VM holds about its neighborhood into one NeighborhoodState, going from the
 * globals through families, neighbors, persons, relationships and slots to the want records. The
 * VM comes by non-const reference because pending want recalculations are finished on the way, so
 * the call can change it. The comparison builds such a state for both VMs and hands them, with the
 * want systems' own differences, to compareNeighborhoodStates.
 */
#include "vm/state/neighborhood_state_of.h"

#include <algorithm>

#include "files/neighborhood_compare.h"
#include "vm/interaction/swaf.h"
#include "vm/vm.h"
#include "vm/interaction/want_system.h"

namespace qvt::vm {

hood::NeighborhoodState neighborhoodStateOf(VM& vm) {
    hood::NeighborhoodState state;
    state.lotFamily = vm.globals[global::LotFamily];
    state.lotId = vm.globals[global::LotId];
    // The amount is split over two globals in base 10000: a high part of 2 and a low part of 345
    // give 20345.
    state.lotFamilyFunds = vm.globals[global::FundsHigh] * 10000 + vm.globals[global::FundsLow];
    for (const auto& [id, family] : vm.neighborhood.families) {
        hood::PlayedFamily& played = state.families[id];
        played.funds = family.funds;
        played.lotId = family.lotId;
        played.word6 = family.word6;
        played.word5 = family.word5;
        played.name = family.name;
        played.clothing = family.clothing;
    }
    for (const auto& [id, neighbor] : vm.neighborhood.neighbors) {
        hood::PlayedNeighbor& played = state.neighbors[id];
        played.guid = neighbor.guid;
        // The shorter of the two sizes limits the copy, so neither side is overrun; entries past
        // it keep what the new record started with.
        std::copy_n(neighbor.personData.begin(), std::min(neighbor.personData.size(), played.personData.size()),
                    played.personData.begin());
        played.firstName = neighbor.firstName;
        played.lastName = neighbor.lastName;
        played.dna = neighbor.genetics;
        played.firstParent = neighbor.firstParent;
        played.secondParent = neighbor.secondParent;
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
    for (const auto& [key, slot] : vm.neighborhood.slots) state.slots[key] = {slot.tokens2, slot.tokens1};
    state.shorts = vm.neighborhood.data;
    // Ahead of the loop, so that hasWantChanges and writeSwaf see finished records; a neighbor
    // without changes gets no entry.
    finishWantRecalcs(vm);
    for (const auto& [id, neighbor] : vm.neighborhood.neighbors) {
        if (hasWantChanges(vm, id)) state.changedWants[id] = wants::writeSwaf(saveRecordFor(vm, id));
    }
    state.vacatedLots = vm.neighborhood.vacatedLots;
    state.emptiedFamilies = vm.neighborhood.emptiedFamilies;
    return state;
}

}  // namespace qvt::vm

namespace qvt::hood {

std::vector<std::string> compareNeighborhoodState(vm::VM& first, vm::VM& second, size_t maximum) {
    return compareNeighborhoodStates(vm::neighborhoodStateOf(first), vm::neighborhoodStateOf(second), maximum,
                                     vm::compareWantSystems(first, second, maximum));
}

}  // namespace qvt::hood
