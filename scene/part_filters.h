// The part filters: the parts of the catalogue that fit a Tavi, by life stage and gender
// masks that must overlap, by slot and outfit category for body parts, by subtype for face
// overlays, and a part's variant in a hair tone. Results point into the catalogue, which
// must outlive them, and come in name order (lower-cased names, a stable sort) unless said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/part_catalog.h"

namespace qvt::morv {

using PartList = std::vector<const BodyPart*>;

// The lower-cased "name" of a before that of b.
bool partNameOrder(const BodyPart* a, const BodyPart* b);
// The lower-cased "name" up to its first '_'.
std::string partNameStem(const BodyPart& part);

// age & "age" and gender & "gender" both not 0 (gender read only when the age passes).
bool partMatchesAgeGender(const BodyPart& part, uint32_t age, uint32_t gender);
PartList filterAgeGender(const std::vector<BodyPart>& parts, uint32_t age, uint32_t gender);

// Face archetypes (list 2); with an exclusion mask, parts whose "flags" share a bit with it
// are removed after sorting.
PartList partsForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender, uint32_t excludedFlags);
// Face modifiers (list 3).
PartList group3PartsForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender);
// Mesh overlays (list 7).
PartList partsForAgeGenderIn(const PartCatalog& catalog, uint32_t age, uint32_t gender);
// Face texture overlays (list 6) whose "subtype" is exactly the given one.
PartList partsOfSubtype(const PartCatalog& catalog, uint32_t subtype, uint32_t age, uint32_t gender);
// The first neutral face (list 5) that matches, in catalogue order, or null.
const BodyPart* firstGroup5PartForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender);

// Body parts of "type" "skin" filling a slot of the mask, for the age and gender, of the
// category mask (0 any), of fitness 0, unflagged when asked, with a real name (not empty,
// no "MORVIE_" prefix, no "null" in it) and a CRES key.
PartList partsOfCategory(const PartCatalog& catalog, uint32_t slots, uint32_t age, uint32_t gender,
                         uint32_t categories, bool excludeFlagged);
// One hair part per name stem, each in the hair tone where the tone has one.
PartList hairStyles(const PartCatalog& catalog, uint32_t age, uint32_t gender, std::string_view hairTone);
// The part's hair variant in the tone, or the part itself.
const BodyPart* hairStyleInTone(const PartCatalog& catalog, const BodyPart* part, std::string_view hairTone);
// The overlay of the part's family in the tone (list 7 for a "meshoverlay", else list 6),
// or the part itself.
const BodyPart* partInHairtone(const PartCatalog& catalog, const BodyPart* part, std::string_view hairTone);

// floatField(part, "genetic", 0).
float partGenetic(const BodyPart& part);

}  // namespace qvt::morv
