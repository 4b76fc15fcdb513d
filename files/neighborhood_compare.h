// Where two neighborhood states differ, as short lines: family funds, relationships between
// neighbors, NGBH slots, the neighbors (presence, names, genetics, person data), then the
// lines of the want systems' comparison. For checking a save against its reload.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/neighborhood_state.h"

namespace qvt::hood {

// At most `maximum` lines, then "... and N more" when more differed. wantLines, made by
// the caller with the same maximum, are added one by one under the same limit.
std::vector<std::string> compareNeighborhoodStates(const NeighborhoodState& first, const NeighborhoodState& second,
                                                   size_t maximum, const std::vector<std::string>& wantLines = {});

// The relationships whose two sides are neighbors, by (from, to), with their trailing
// zero values removed; those with no value left are not there.
std::map<std::pair<int16_t, int16_t>, std::vector<int16_t>> neighborRelationships(const NeighborhoodState& state);

}  // namespace qvt::hood
