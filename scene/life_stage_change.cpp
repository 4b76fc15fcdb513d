/*
 * Reads a character from one package, changes its age and exports it to another. growCharacterFile
 * does the reading and exporting, and retargetAge changes the Character in place between the two.
 * retargetAge has to note the hair families before it clears the outfits, because the hair of each
 * category is chosen again from them.
 */
#include "scene/life_stage_change.h"

#include <algorithm>
#include <map>
#include <optional>

#include "res/object_definition.h"
#include "scene/appearance.h"
#include "scene/default_parts.h"
#include "scene/part_filters.h"
#include "scene/random_tavi.h"

namespace qvt::morv {

TaviExportResult growCharacterFile(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                                   const std::filesystem::path& sourcePackage, uint32_t newAge,
                                   const std::filesystem::path& targetPackage, uint32_t seed) {
    Character tavi;
    {
        // The scope destroys the package before the age change and the export, while tavi outlives
        // it.
        DbpfPackage package(sourcePackage);
        tavi = readCharacter(package, kCharacterGroup, catalog, 1);
        for (const DbpfEntry& entry : package.entries()) {
            if (entry.type != type::OBJD) continue;
            const Objd objd = parseObjd(package.read(entry));
            // Two words make one GUID: high 0x1234 and low 0xABCD give 0x1234ABCD. Without an OBJD
            // the guid stays as readCharacter left it.
            tavi.guid = static_cast<uint32_t>(objd.word(objd_word::GuidHigh)) << 16 | objd.word(objd_word::GuidLow);
            break;
        }
    }
    retargetAge(catalog, tavi, newAge, seed);
    return exportTavi(index, catalog, builder, tavi, sourcePackage.stem().string(), targetPackage, true);
}

void retargetAge(const PartCatalog& catalog, Character& tavi, uint32_t newAge, uint32_t seed) {
    std::map<uint32_t, std::string> hairFamilies;
    for (const auto& [category, outfit] : tavi.outfits) {
        const auto hair = outfit.find(1);
        if (hair == outfit.end()) continue;
        // A hair name the catalog cannot resolve is not noted, so its category counts as having no
        // hair to keep.
        if (const BodyPart* part = bodyPartByName(catalog, hair->second)) hairFamilies[category] = partFamily(*part);
    }
    tavi.age = newAge;
    if (newAge == kElderAge) tavi.hairToneId = 5;
    // Taken after the elder's tone is set, so the style search below uses tone 5.
    const std::string tone = guidText(tavi.hairToneId);
    tavi.outfits.clear();
    for (const auto& [category, family] : hairFamilies) {
        for (const BodyPart* part : hairStyles(catalog, newAge, tavi.gender, tone)) {
            // The first style of the family wins; with none at the new age, the category gets no
            // hair here.
            if (partFamily(*part) != family) continue;
            tavi.outfits[category][1] = property_set::name(part->properties);
            break;
        }
    }
    const std::vector<BodyPart>& overlays = catalog.list(part_list::TextureOverlays);
    std::erase_if(tavi.skinOverlays, [&](const std::string& family) {
        const BodyPart* part = findPartByFamily(overlays, family);
        // An overlay family the catalog does not know is kept, since only a part that was found
        // can match subtype 1.
        return part && property_set::uintField(part->properties, "subtype") == 1;
    });
    const uint32_t start = seed != 0 ? seed : 1;
    // A separate copy, so chooseDefaultParts gets the starting value whatever randomOutfits does
    // with its own.
    uint32_t state = start;
    randomOutfits(catalog, tavi, state, false);
    chooseDefaultParts(catalog, tavi, start);
    for (const uint32_t category : outfitCategories(newAge, tavi.gender)) {
        if (category == 1 || category == 128) continue;
        Outfit& outfit = tavi.outfits[category];
        // Hair chosen by the steps above stays; only a category still without any borrows that of
        // category 1.
        if (outfit.count(1)) continue;
        const Outfit& everyday = tavi.outfits[1];
        if (const auto hair = everyday.find(1); hair != everyday.end()) outfit[1] = hair->second;
    }
}

}  // namespace qvt::morv
