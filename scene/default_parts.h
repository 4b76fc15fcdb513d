// Default parts: completing a Tavi so it can be dressed and exported (hair, everyday
// clothes, eyes, brows and one outfit for each outfit category of its life stage), leaving
// every choice it already holds; and the outfit categories of a life stage.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/character.h"
#include "scene/part_catalog.h"

namespace qvt::morv {

// 1; a baby nothing more; then 8, 16, 32, 64, 128; 256 for an adult of gender 1; 512 but
// for a toddler; 1024.
std::vector<uint32_t> outfitCategories(uint32_t age, uint32_t gender);
// The first body part whose lower-cased "name" is the name lower-cased, or null.
const BodyPart* bodyPartByName(const PartCatalog& catalog, std::string_view name);
// Seed 0 takes the first candidate of every choice; any other seeds an MT19937 that picks.
void chooseDefaultParts(const PartCatalog& catalog, Character& tavi, uint32_t seed);

}  // namespace qvt::morv
