// The Lots & Houses bin edits: a built lot, with the family living on it, moved out of the
// neighborhood into the bin, and a bin lot placed back with its family.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/neighborhood.h"
#include "modes/hood_world/edit_result.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/site_rules.h"

namespace qvt::hood {

// "no Lots & Houses bin for this neighborhood", "no lot <id>", "empty lot", and the file
// system's errors. The bin package, the neighborhood, the family thumbnails and the lot
// file's removal are one change (FileTransaction): the lot is in the bin or in the
// neighborhood, never in both or neither. The bin package takes the next free number when
// another program took this one meanwhile.
EditResult moveLotToBin(const std::filesystem::path& folder, uint32_t lotId, const std::filesystem::path& binFolder,
                        const std::filesystem::path& gameFolder);
// "cannot place the lot here: <reason>", "the bin lot <file> is no longer in the bin", and
// the file system's errors; the lot file, the neighborhood, the thumbnails and the bin
// package's removal are one change.
EditResult placeLotFromBin(const std::filesystem::path& folder, const SiteContext& context, const BinLot& bin,
                           int32_t x, int32_t y, int facing, const std::filesystem::path& gameFolder);
// Writes the bin lot's family into the neighborhood, living on the new lot (renumbered
// when its id is taken), under the neighborhood's lock; the note says what happened.
std::string bringFamilyBack(const Neighborhood& hood, const BinLot& bin, uint32_t newLotId);

}  // namespace qvt::hood
