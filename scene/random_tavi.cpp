/*
 * Dresses a Tavi at random from one generator state that the caller owns. randomizeCharacter
 * settles the face, tones, eyes and brows, hands hair and clothes to randomOutfits, and lets
 * chooseDefaultParts finish with a seed drawn last. Age and gender are read, not chosen, and must
 * be set beforehand. Draws share the state, so adding, removing or moving one changes the choices
 * after it.
 */
#include "scene/random_tavi.h"

#include <string>

#include "scene/default_parts.h"
#include "scene/part_filters.h"
#include "scene/part_selection.h"

namespace qvt::morv {
namespace {

// An elder uses tone 5 for brows and hair, whatever hairToneId holds; the stored id is left alone.
std::string hairToneText(const Character& tavi) { return guidText(tavi.age == kElderAge ? 5 : tavi.hairToneId); }

}  // namespace

void randomizeCharacter(const PartCatalog& catalog, Character& tavi, uint32_t& state) {
    // Matches outfitParts, which admits only parts of fitness 0.
    tavi.fitness = 0;
    const PartList faces = partsForAgeGender(catalog, tavi.age, tavi.gender, 9);
    // Without a face for this age and gender the old archetype stays and no number is drawn.
    if (!faces.empty()) tavi.face.archetype = partFamily(*faces[random(state, static_cast<uint32_t>(faces.size()))]);
    tavi.face.modifiers.clear();
    tavi.face.regionArchetypes.clear();
    tavi.skinToneId = random(state, 4) + 1;
    tavi.skinToneText.clear();
    // Has to come before the brows and the hair, which are both chosen by this tone. The draw of 0
    // to 3 plus 1 gives 1 to 4.
    tavi.hairToneId = random(state, 4) + 1;
    tavi.skinOverlays.clear();
    if (const BodyPart* eyes = randomPick(partFilter(partsOfSubtype(catalog, 3, tavi.age, tavi.gender)), state))
        tavi.eyeColor = partFamily(*eyes);
    if (tavi.age != kBabyAge) {
        if (const BodyPart* brows = randomPick(partFilter(partsOfSubtype(catalog, 1, tavi.age, tavi.gender)), state))
            tavi.skinOverlays.push_back(partFamily(*partInHairtone(catalog, brows, hairToneText(tavi))));
    }
    // randomOutfits writes only the slots it finds parts for, so old clothes would otherwise
    // remain in the rest.
    tavi.outfits.clear();
    randomOutfits(catalog, tavi, state, true);
    // Setting the lowest bit keeps the seed from being 0.
    chooseDefaultParts(catalog, tavi, random(state, 0xFFFFFFFF) | 1);
}

void randomOutfits(const PartCatalog& catalog, Character& tavi, uint32_t& state, bool chooseHair) {
    const std::vector<uint32_t> categories = outfitCategories(tavi.age, tavi.gender);
    const auto nameOf = [](const BodyPart* part) { return property_set::name(part->properties); };

    if (chooseHair && tavi.age != kBabyAge) {
        const std::string tone = hairToneText(tavi);
        // One hair is drawn from category 1 and then used for the other categories too, so the
        // Tavi keeps the same hair across outfits.
        const BodyPart* hair = randomPick(partFilter(hairCandidates(catalog, tavi.age, tavi.gender, tone, 1)), state);
        if (hair) {
            const bool replaced = (property_set::uintField(hair->properties, "flags") & 4) != 0;
            for (const uint32_t category : categories) {
                if (category == 128) continue;
                const BodyPart* part = hair;
                // For a hair with flag bit 2, categories 8, 16, 64, 512 and 2048 look for a part
                // of the same family without that bit; if there is none, the drawn hair serves.
                if (replaced && (categoryFlags(category) & 1)) {
                    for (const BodyPart* other : hairCandidates(catalog, tavi.age, tavi.gender, tone, category)) {
                        if (partFamily(*other) == partFamily(*hair) &&
                            (property_set::uintField(other->properties, "flags") & 4) == 0) {
                            part = other;
                            break;
                        }
                    }
                }
                tavi.outfits[category][1] = nameOf(part);
            }
        }
    }

    for (const uint32_t category : categories) {
        // 1024 and 2048 both carry bit 2 of categoryFlags, so they can receive hair above but no
        // clothes here.
        if (category == 128 || (categoryFlags(category) & 2)) continue;
        Outfit& outfit = tavi.outfits[category];
        const auto candidates = [&](uint32_t mask) {
            return outfitCandidates(catalog, tavi.age, tavi.gender, category, mask);
        };
        // Each way falls back on the other once: with neither to be had, the outfit stays.
        const auto separates = [&](bool fallBack, const auto& fullBody) -> void {
            if (const BodyPart* top = randomPick(candidates(4), state)) {
                // A separate and a full body exclude each other, so slot 8 is cleared, but only
                // once a part has been found to replace it.
                outfit.erase(8);
                outfit[4] = nameOf(top);
            }
            if (const BodyPart* bottom = randomPick(candidates(16), state)) {
                outfit.erase(8);
                outfit[16] = nameOf(bottom);
            } else if (fallBack) {
                // Only a missing bottom leads here. A top already chosen is removed again by
                // setFullBody if a full body is found, and stays otherwise.
                fullBody(false);
            }
        };
        const auto fullBody = [&](bool fallBack) -> void {
            if (const BodyPart* full = randomPick(candidates(8), state)) {
                setFullBody(outfit, *full);
            } else if (fallBack) {
                // The false and the empty function end the chain, so the two ways cannot call each
                // other endlessly.
                separates(false, [](bool) {});
            }
        };
        // Draws 0 to 50 of 0 to 99 choose separates, 51 chances in 100.
        if (random(state, 100) < 51) {
            separates(true, fullBody);
        } else {
            fullBody(true);
        }
    }
}

}  // namespace qvt::morv
