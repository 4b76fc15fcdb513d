/*
 * Walks two neighborhood states section by section and hands each difference to one shared Lines
 * collector, so an early section with many differences uses up the places of the later ones.
 * Relationships are normalized by neighborRelationships first, and person data is picked by
 * personDataOf. The states are only read, and references into them are held during the walk.
 */
#include "files/neighborhood_compare.h"

namespace qvt::hood {
namespace {

// Keeps the first maximum_ lines and only counts the rest. With a maximum of 2 and five calls of
// add, finish returns two lines and "... and 3 more".
class Lines {
public:
    explicit Lines(size_t maximum) : maximum_(maximum) {}
    void add(std::string line) {
        if (lines_.size() < maximum_) {
            lines_.push_back(std::move(line));
        } else {
            ++overflow_;
        }
    }
    std::vector<std::string> finish() {
        // The summary line comes on top of the limit, so the result can hold maximum_ + 1 lines.
        if (overflow_ > 0) lines_.push_back("... and " + std::to_string(overflow_) + " more");
        // Moves the lines out of the collector, so finish is meant to be the last call on it.
        return std::move(lines_);
    }

private:
    size_t maximum_;
    size_t overflow_ = 0;
    std::vector<std::string> lines_;
};

// The person found by GUID goes before the neighbor's own entry. The result refers into the state
// or the entry, which must outlive it.
const std::array<int16_t, kPersonDataSize>& personDataOf(const NeighborhoodState& state, const PlayedNeighbor& entry) {
    const PlayedPerson* person = state.firstPerson(entry.guid);
    return person ? person->personData : entry.personData;
}

std::string fullName(const PlayedNeighbor& n) { return n.firstName + " " + n.lastName; }

}  // namespace

std::map<std::pair<int16_t, int16_t>, std::vector<int16_t>> neighborRelationships(const NeighborhoodState& state) {
    std::map<std::pair<int16_t, int16_t>, std::vector<int16_t>> out;
    for (const auto& [ends, values] : state.relationships) {
        if (ends.firstKind != 1 || ends.secondKind != 1) continue;
        // Trimmed in a copy: {50, 0, 0} becomes {50} and {0, 30, 0} becomes {0, 30}, while {0, 0}
        // is dropped, so an all-zero relationship equals an absent one.
        std::vector<int16_t> kept = values;
        while (!kept.empty() && kept.back() == 0) kept.pop_back();
        if (!kept.empty()) out[{ends.firstId, ends.secondId}] = std::move(kept);
    }
    return out;
}

std::vector<std::string> compareNeighborhoodStates(const NeighborhoodState& first, const NeighborhoodState& second,
                                                   size_t maximum, const std::vector<std::string>& wantLines) {
    Lines lines(maximum);
    for (const auto& [id, family] : first.families) {
        const int32_t a = first.familyFunds(id), b = second.familyFunds(id);
        if (a != b) lines.add("family " + std::to_string(id) + " funds " + std::to_string(a) + " vs " + std::to_string(b));
    }

    const auto r1 = neighborRelationships(first), r2 = neighborRelationships(second);
    for (const auto& [key, values] : r1) {
        const auto other = r2.find(key);
        if (other == r2.end() || other->second != values)
            lines.add("relationship " + std::to_string(key.first) + " -> " + std::to_string(key.second));
    }
    for (const auto& [key, values] : r2)
        if (!r1.count(key))
            lines.add("relationship " + std::to_string(key.first) + " -> " + std::to_string(key.second) + " only in the second");

    for (const auto& [key, slot] : first.slots) {
        const auto other = second.slots.find(key);
        // A slot absent from the second state counts as a default PlayedSlot, so a default slot
        // that was not written back is no difference.
        if (slot != (other != second.slots.end() ? other->second : PlayedSlot{}))
            lines.add("inventory " + std::to_string(key.first) + "/" + std::to_string(key.second));
    }

    for (const auto& [id, a] : first.neighbors) {
        const std::string label = "neighbor " + std::to_string(id);
        const auto found = second.neighbors.find(id);
        if (found == second.neighbors.end()) {
            lines.add(label + " missing from the second");
            continue;
        }
        const PlayedNeighbor& b = found->second;
        if (a.firstName != b.firstName || a.lastName != b.lastName)
            lines.add(label + " name \"" + fullName(a) + "\" vs \"" + fullName(b) + "\"");
        if (a.dna != b.dna) lines.add(label + " DNA");
        const auto& da = personDataOf(first, a);
        const auto& db = personDataOf(second, b);
        for (const size_t i : neighborhoodPersonDataIndices()) {
            if (da[i] == db[i]) continue;
            lines.add(label + " person data " + std::to_string(i) + " " + std::to_string(da[i]) + " vs " +
                      std::to_string(db[i]));
            // One line per neighbor is enough: only the first differing index is named.
            break;
        }
    }
    for (const std::string& line : wantLines) lines.add(line);
    return lines.finish();
}

}  // namespace qvt::hood
