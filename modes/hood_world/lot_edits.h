// Edits of a neighborhood's lots, each run on the neighborhood's package in the user
// folder and answered with an EditResult: an empty lot placed beside a road, a lot moved,
// and a lot without a package given one made from the lot template of its size. Each holds
// the neighborhood's lock and checks the lots as they are on disk under it; a lot's record
// and its new package are one change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/lot_info.h"
#include "files/neighborhood.h"
#include "modes/hood_world/edit_result.h"
#include "modes/hood_world/site_rules.h"

namespace qvt::hood {

inline constexpr const char* kNewLotTexture = "lottexture-test-01";

// One more than the largest lot id (1 without lots), raised while
// "<folder>/Lots/<name>_Lot<id>.package" exists.
uint32_t newLotId(const Neighborhood& hood, const std::filesystem::path& folder);
// "<folder>/Lots/<name>_Lot<id>.package".
std::filesystem::path lotPackagePath(const std::filesystem::path& folder, const std::string& name, uint32_t lotId);

// A copy of the info as a placed lot's record: format version 13, base version at least 7
// (the first that keeps the ground height), at (x, y) with that front edge and facing,
// the ground height, the new lots' terrain texture.
LotInfo makeLotInfo(const LotInfo& info, uint32_t lotId, int32_t x, int32_t y, int frontEdge, float groundHeight,
                    int facing);

// A new lot of the size (tiles, without its road row) with its front on the facing, of
// the community flag's kind, its package from the template when a templates folder is
// given. "cannot place the lot here: <reason>".
EditResult placeEmptyLot(const std::filesystem::path& folder, const SiteContext& context, LotSize size, int32_t x,
                         int32_t y, int facing, const std::filesystem::path& gameFolder, const std::string& name,
                         uint8_t community, const std::filesystem::path& templatesFolder);
// "no lot <id>", "cannot move the lot here: <reason>".
EditResult moveLot(const std::filesystem::path& folder, const SiteContext& context, uint32_t lotId, int32_t x,
                   int32_t y, int facing, const std::filesystem::path& gameFolder);
// Makes the missing package of a lot from the template of its size and records its path;
// ok with nothing done when the lot has its package. "no lot <id>", "no lot template for
// lot <id> (<w>x<d>, front <facing>) in <folder>".
EditResult placeLotFromTemplate(const std::filesystem::path& neighborhoodFolder, uint32_t lotId,
                                const std::filesystem::path& templatesFolder, const std::filesystem::path& gameFolder);

}  // namespace qvt::hood
