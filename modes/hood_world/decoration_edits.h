// Placing and removing a neighborhood's decorations: the occupants resource edited in
// place and the neighborhood package rewritten.
#pragma once

#include <cstdint>
#include <filesystem>

#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/edit_result.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"

namespace qvt::hood {

// The product at the placement, turned by the rotation (degrees): flora when its sort is
// exactly "flora", else a prop. A site problem is the message, its code the reason;
// "the neighborhood has no occupants resource".
EditResult placeDecoration(const std::filesystem::path& folder, const SiteContext& context, const DecorProduct& product,
                           const DecorPlacement& placement, float rotation, const std::filesystem::path& gameFolder);
// The index-th flora item or prop of the package (the folder's neighborhood package when
// empty); when `expected` is given, only while the package still holds that decoration
// there (its GUID and place): another program may have changed the list. "no such
// decoration", "the neighborhood has no occupants resource", "the decoration <index> is
// no longer the one chosen: the neighborhood was changed by another program".
EditResult removeDecoration(const std::filesystem::path& folder, const std::filesystem::path& package, bool isFlora,
                            uint32_t index, const std::filesystem::path& gameFolder,
                            const Decoration* expected = nullptr);

}  // namespace qvt::hood
