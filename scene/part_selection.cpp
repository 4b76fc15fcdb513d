/*
 * Narrows a catalogue's body parts to lists of candidates and draws single parts from such lists.
 * outfitParts makes the broad cut; a hair tone test or partFilter then thins its result, and a
 * pick function takes one. The lists hold pointers to parts, not copies, while an outfit stores
 * part names, which outfitPartKeys looks up in the catalogue again.
 */
#include "scene/part_selection.h"

#include <algorithm>

#include "res/text_config.h"

namespace qvt::morv {

using property_set::uintField;

uint32_t random(uint32_t& state, uint32_t n) {
    if (n == 0) return 0;
    const uint64_t x = static_cast<uint64_t>(state) * 1103515245u + 12345u;
    state = static_cast<uint32_t>(x);
    // Scales bits 16 to 47 of the product by n / 2^32, which stays below n without a modulo. State
    // 0x80000000 with n = 100 gives 15.
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * ((x >> 16) & 0xFFFFFFFFu)) >> 32);
}

const BodyPart* randomPick(const PartList& parts, uint32_t& state) {
    if (parts.empty()) return nullptr;
    return parts[random(state, static_cast<uint32_t>(parts.size()))];
}

const BodyPart* firstOrRandomPick(const PartList& parts, bool randomize, std::mt19937& engine) {
    if (parts.empty()) return nullptr;
    return randomize ? parts[engine() % parts.size()] : parts.front();
}

PartList outfitParts(const PartCatalog& catalog, uint32_t outfitMask, uint32_t age, uint32_t gender,
                     uint32_t categoryMask) {
    PartList out;
    for (const BodyPart& part : catalog.bodyParts()) {
        const PropertySet& p = part.properties;
        // Outfit and category are bit sets: one bit shared with the mask is enough.
        if (partType(part) != "skin" || (uintField(p, "outfit") & outfitMask) == 0 ||
            !partMatchesAgeGender(part, age, gender) || (uintField(p, "category") & categoryMask) == 0 ||
            uintField(p, "fitness") != 0 || !part.keyField("resourcekeyidx"))
            continue;
        out.push_back(&part);
    }
    return out;
}

PartList hairCandidates(const PartCatalog& catalog, uint32_t age, uint32_t gender, std::string_view hairTone,
                        uint32_t categoryMask) {
    PartList out;
    // Only the part's tone is lower-cased here, so hairTone must arrive in lower case.
    for (const BodyPart* part : outfitParts(catalog, 1, age, gender, categoryMask))
        if (toLower(property_set::field(part->properties, "hairtone")) == hairTone) out.push_back(part);
    return out;
}

PartList outfitCandidates(const PartCatalog& catalog, uint32_t age, uint32_t gender, uint32_t categoryMask,
                          uint32_t outfitMask) {
    return partFilter(outfitParts(catalog, outfitMask, age, gender, categoryMask));
}

PartList partFilter(const PartList& parts) {
    PartList out;
    for (const BodyPart* part : parts)
        if ((uintField(part->properties, "flags") & 9) == 0) out.push_back(part);
    if (!out.empty()) return out;
    // Starts again from the full list, so a part with flags 5, refused above for bit 0, can still
    // return here through bit 2.
    for (const BodyPart* part : parts)
        if ((uintField(part->properties, "flags") & 4) != 0) out.push_back(part);
    return out;
}

void setFullBody(Outfit& outfit, const BodyPart& part) {
    outfit.erase(4);
    outfit.erase(16);
    outfit[8] = property_set::name(part.properties);
}

// Callers test the result as bits: 2048 gives 3 and so answers to both 1 and 2.
uint32_t categoryFlags(uint32_t category) {
    switch (category) {
        case 8:
        case 16:
        case 64:
        case 128:
        case 512: return 1;
        case 1024: return 2;
        case 2048: return 3;
        default: return 0;
    }
}

std::vector<ResourceKey> outfitPartKeys(const PartCatalog& catalog, const Character& tavi) {
    std::vector<ResourceKey> keys;
    for (const auto& [category, outfit] : tavi.outfits) {
        if ((category & 0xC86) != 0) continue;
        for (const uint32_t slot : {4u, 8u, 16u}) {
            const auto it = outfit.find(slot);
            if (it == outfit.end()) continue;
            const BodyPart* part = findPartByName(catalog.bodyParts(), it->second);
            // The linear search keeps the keys in the order first met; a name that finds no part
            // is passed over.
            if (part && std::find(keys.begin(), keys.end(), part->key) == keys.end()) keys.push_back(part->key);
        }
    }
    return keys;
}

}  // namespace qvt::morv
