// Choosing parts for a Tavi: the small linear congruential generator of random looks, two
// ways of picking one part of a list, the clothes and hair of an outfit category, the
// filter on the parts' "flags", the full-body rule, the flags of an outfit category and
// the clothes keys a Tavi wears.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "res/resource_key.h"
#include "scene/character.h"
#include "scene/part_filters.h"

namespace qvt::morv {

// A number in [0, n) from the caller's state, advanced by one step; 0 for n = 0, which
// leaves the state.
uint32_t random(uint32_t& state, uint32_t n);
// None for an empty list (no draw), else the part at random(state, count).
const BodyPart* randomPick(const PartList& parts, uint32_t& state);
// None for an empty list; the first without randomizing, else the part at the engine's
// next output modulo the count.
const BodyPart* firstOrRandomPick(const PartList& parts, bool randomize, std::mt19937& engine);

// Body parts (list 8, catalogue order) of "type" "skin", an "outfit" of the mask, the age
// and gender, a "category" of the mask, fitness 0 and a "resourcekeyidx" key.
PartList outfitParts(const PartCatalog& catalog, uint32_t outfitMask, uint32_t age, uint32_t gender,
                     uint32_t categoryMask);
// The hair (outfit 1) of the category mask in the tone (lower-cased "hairtone").
PartList hairCandidates(const PartCatalog& catalog, uint32_t age, uint32_t gender, std::string_view hairTone,
                        uint32_t categoryMask);
// partFilter of the clothes of the outfit mask in the category mask.
PartList outfitCandidates(const PartCatalog& catalog, uint32_t age, uint32_t gender, uint32_t categoryMask,
                          uint32_t outfitMask);
// The parts whose "flags" have neither bit 0 nor bit 3; without any, those with bit 2.
PartList partFilter(const PartList& parts);
// Slots 4 and 16 removed, slot 8 the part's "name".
void setFullBody(Outfit& outfit, const BodyPart& part);
// 1 for 8, 16, 64, 128 and 512; 2 for 1024; 3 for 2048; else 0.
uint32_t categoryFlags(uint32_t category);
// The keys of the parts worn in slots 4, 8 and 16 of every outfit category but 2, 4, 128,
// 1024 and 2048, each once, in category and slot order.
std::vector<ResourceKey> outfitPartKeys(const PartCatalog& catalog, const Character& tavi);

}  // namespace qvt::morv
