// Fitting the neighborhood to a placed lot: the roads that abut the lot levelled to its
// road height, the road runs that lead away eased into the ground round them, trees and
// props inside it removed, the ground round an empty lot smoothed, each step reported as
// a line; and the package rewritten with it all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/lot_info.h"
#include "platform/file_journal.h"
#include "modes/hood_world/site_rules.h"

namespace qvt::hood {

struct ConformPlan {
    std::set<uint32_t> changedRoads;  // into the occupants' roads
    std::map<Vertex, float> heights;  // the terrain vertices' new heights
    std::vector<std::string> lines;
};

struct LotTerrainChange {
    std::optional<std::map<Vertex, float>> heights;
    TileRect rect;       // the lot's rectangle with its road row
    bool smooth = false;  // an empty lot: its ground smoothed round it
    std::optional<std::set<uint32_t>> changedRoads;
};

// Nothing when the context lacks its terrain, occupants or neighborhood. frontHeight is 0
// when the front edge had no road.
ConformPlan conformToLot(const SiteContext& context, const TileRect& rect, int frontEdge, float frontHeight);

// Rewrites the neighborhood package with the lot record under lotId, its trees and props
// removed (those the context marks removed on a lot plop), the changed roads laid on the
// new ground and the terrain changed; the STR# of the lot's names dropped when asked.
// Appends its lines. Throws the package's, the readers' and the rewrite's errors; the
// package is then as it was.
void applyLotToNeighborhood(const std::filesystem::path& neighborhoodPackage, const SiteContext& context,
                            const LotInfo& lot, uint32_t lotId, std::vector<std::string>& lines, bool dropNameStrings,
                            const LotTerrainChange& change);
// The same as a step of a change of several files.
void applyLotToNeighborhood(FileTransaction& files, const std::filesystem::path& neighborhoodPackage,
                            const SiteContext& context, const LotInfo& lot, uint32_t lotId,
                            std::vector<std::string>& lines, bool dropNameStrings, const LotTerrainChange& change);

// The flora and props (their indices) the placed lot removes: those standing in its
// rectangle that the context marks removed on a lot plop.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> decorationsRemovedBy(const SiteContext& context,
                                                                             const Occupants& occupants,
                                                                             const TileRect& rect);

}  // namespace qvt::hood
