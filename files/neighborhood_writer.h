// Writing a played lot's neighborhood back: the source package with what play changed
// (funds and membership, emptied and new families, lots left, the Tavis' person data, new
// Tavis with their genetics and family ties, relationships between neighbors, the NGBH
// shorts and slots, want records, bought clothing) replaced in place, and new resources
// after the source's entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "files/neighborhood_state.h"

namespace qvt {
class TemporaryFile;
}

namespace qvt::hood {

inline constexpr uint32_t kWantRecordType = 0xCD95548E;

struct NeighborhoodWriteSummary {
    uint64_t families = 0;  // FAMI bodies for funds, lot or flag changes, and new families
    uint64_t descriptions = 0;
    uint64_t relationshipsChanged = 0;
    uint64_t relationshipsNew = 0;
    bool slotsChanged = false;
    uint64_t wantRecords = 0;
    uint64_t born = 0;      // new Tavis with a first parent
    uint64_t npcsMade = 0;  // new Tavis without one
    uint64_t clothesBought = 0;
    std::vector<std::string> warnings;
};

// Writes target from source. Throws std::runtime_error "refusing to write a neighborhood
// over its source package" when target is the source file, and the package's, the family
// ties reader's and the writer's errors; target is written last, in one piece.
NeighborhoodWriteSummary writeNeighborhood(const NeighborhoodState& state, const Neighborhood& hood,
                                           const std::filesystem::path& source, const std::filesystem::path& target);
// The same into a save's temporary, written through the file it made (so never the source);
// the temporary's write errors in place of the path's.
NeighborhoodWriteSummary writeNeighborhood(const NeighborhoodState& state, const Neighborhood& hood,
                                           const std::filesystem::path& source, TemporaryFile& target);

// For each VM value, the stored value when its low 16 bits equal it, else the VM value
// sign-extended; then, when the VM holds 32 values or more, the stored values beyond.
std::vector<int32_t> mergeRelationshipValues(std::span<const int16_t> vmValues, std::span<const int32_t> stored);

}  // namespace qvt::hood
