/*
 * Fills the gaps in a Tavi from the catalogue, step by step: hair, everyday clothes, eyes, brows,
 * then the other outfits. Everyday is outfit 1 and is completed first because category 1024 is a
 * copy of it. One engine serves the random choices, so the order of the steps decides what a given
 * seed produces.
 */
#include "scene/default_parts.h"

#include <algorithm>
#include <random>
#include <string>

#include "res/text_config.h"
#include "scene/part_filters.h"
#include "scene/part_selection.h"

namespace qvt::morv {

// An adult of gender kFemale gets 1, 8, 16, 32, 64, 128, 256, 512 and 1024; a toddler gets neither
// 256 nor 512.
std::vector<uint32_t> outfitCategories(uint32_t age, uint32_t gender) {
    std::vector<uint32_t> out = {1};
    if (age == kBabyAge) return out;
    out.insert(out.end(), {8, 16, 32, 64, 128});
    if (age == kAdultAge && gender == kFemale) out.push_back(256);
    if (age != kToddlerAge) out.push_back(512);
    out.push_back(1024);
    return out;
}

const BodyPart* bodyPartByName(const PartCatalog& catalog, std::string_view name) {
    return findPartByName(catalog.bodyParts(), name);
}

void chooseDefaultParts(const PartCatalog& catalog, Character& tavi, uint32_t seed) {
    std::mt19937 engine(seed);
    const bool randomize = seed != 0;
    const auto pick = [&](const PartList& parts) { return firstOrRandomPick(parts, randomize, engine); };
    const auto nameOf = [](const BodyPart* part) { return property_set::name(part->properties); };
    // Elders are matched with hair tone 5 whatever tone they hold; the Tavi's own hairToneId is
    // not changed.
    const std::string hairTone = guidText(tavi.age == kElderAge ? 5 : tavi.hairToneId);
    Outfit& everyday = tavi.outfits[1];

    // Hair, bald heads and hats only when nothing else is there.
    if (!everyday.count(1)) {
        const PartList styles = hairStyles(catalog, tavi.age, tavi.gender, hairTone);
        PartList plain;
        for (const BodyPart* part : styles) {
            const std::string name = toLower(nameOf(part));
            if (name.find("bald") == std::string::npos && name.find("hat") == std::string::npos) plain.push_back(part);
        }
        if (const BodyPart* part = pick(plain.empty() ? styles : plain)) everyday[1] = nameOf(part);
    }

    // Everyday clothes: a top and a bottom, or a full body.
    if (!everyday.count(8) && !everyday.count(4)) {
        const PartList tops = partsOfCategory(catalog, 4, tavi.age, tavi.gender, 1, true);
        const PartList bottoms = partsOfCategory(catalog, 16, tavi.age, tavi.gender, 1, true);
        const PartList fullBodies = partsOfCategory(catalog, 8, tavi.age, tavi.gender, 1, true);
        // A full body is forced when tops or bottoms are lacking. Otherwise only a seeded run may
        // choose one, on an even draw. The draw comes before the test for full bodies, so it is
        // used up even when there are none, and later picks depend on that.
        bool full = tops.empty() || bottoms.empty();
        if (!full && randomize) full = engine() % 2 == 0 && !fullBodies.empty();
        if (full) {
            if (const BodyPart* part = pick(fullBodies)) everyday[8] = nameOf(part);
        } else {
            if (const BodyPart* part = pick(tops)) everyday[4] = nameOf(part);
            if (const BodyPart* part = pick(bottoms)) everyday[16] = nameOf(part);
        }
    }

    const std::vector<BodyPart>& overlays = catalog.list(part_list::TextureOverlays);
    if (tavi.eyeColor.empty()) {
        if (const BodyPart* eyes = findPartByName(overlays, "uuface_eye_dkbrown")) tavi.eyeColor = partFamily(*eyes);
    }

    // Overlays are stored as families, so each is looked up again to read its subtype; 1 marks
    // brows. A family the catalogue does not know does not count as brows.
    const bool hasBrows = std::any_of(tavi.skinOverlays.begin(), tavi.skinOverlays.end(), [&](const std::string& f) {
        const BodyPart* part = findPartByFamily(overlays, f);
        return part && property_set::uintField(part->properties, "subtype") == 1;
    });
    if (!hasBrows && tavi.age != kBabyAge) {
        if (const BodyPart* brows = pick(partsOfSubtype(catalog, 1, tavi.age, tavi.gender)))
            tavi.skinOverlays.push_back(partFamily(*brows));
    }

    for (const uint32_t category : outfitCategories(tavi.age, tavi.gender)) {
        if (category == 1) continue;
        // The lookup creates the outfit, so a category for which no part is found still ends up
        // present, but empty.
        Outfit& outfit = tavi.outfits[category];
        if (!outfit.empty()) continue;
        if (category == 1024) {
            outfit = everyday;
        } else if (category == 128) {
            // Category 128 is put together by name instead of picked. The code of the own gender
            // is tried before the unisex one, for top and bottom separately, and the name carries
            // the skin tone: tone 2 ends in "_s2". A piece found under neither code leaves its
            // slot unset.
            const std::string own = ageGenderCode(tavi.age, tavi.gender, false);
            const std::string unisex = ageGenderCode(tavi.age, tavi.gender, true);
            const std::string tone = "_s" + std::to_string(tavi.skinToneId);
            for (const auto& [slot, piece] : {std::pair<uint32_t, const char*>{4, "topnaked_nude"}, {16, "bottomnaked_nude"}}) {
                for (const std::string& code : {own, unisex}) {
                    const std::string name = "MORVIE_" + code + piece + tone;
                    if (bodyPartByName(catalog, name)) {
                        outfit[slot] = name;
                        break;
                    }
                }
            }
        } else if (const BodyPart* part = pick(partsOfCategory(catalog, 8, tavi.age, tavi.gender, category, category != 256))) {
            outfit[8] = nameOf(part);
        }
    }
}

}  // namespace qvt::morv
