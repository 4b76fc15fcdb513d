// A random look for a Tavi (face archetype, tones, eyes, brows, hair and clothes per
// outfit category, then the default parts for the rest) and random outfits alone, drawn
// from the caller's generator state (random of part_selection.h).
#pragma once

#include <cstdint>

#include "scene/character.h"
#include "scene/part_catalog.h"

namespace qvt::morv {

void randomizeCharacter(const PartCatalog& catalog, Character& tavi, uint32_t& state);
// Hair (when asked, never for a baby) and clothes for every category but 128; none for
// 1024. A category whose separates cannot be had tries a full body, and the other way
// round, once.
void randomOutfits(const PartCatalog& catalog, Character& tavi, uint32_t& state, bool chooseHair);

}  // namespace qvt::morv
