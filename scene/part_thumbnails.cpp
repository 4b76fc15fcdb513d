/*
 * Builds the texts that identify part pictures and hashes them into ids with nameInstanceHighId.
 * The id depends on the exact text, so a change of case, separator, number format or field order
 * leads to a different id. Life stage and gender come first in part and archetype texts, while
 * binTaviThumbnailId uses numbers alone.
 */
#include "scene/part_thumbnails.h"

#include <cstdio>

#include "res/resource_index.h"
#include "res/text_config.h"
#include "scene/part_catalog.h"

namespace qvt::morv {

// The halves are joined directly, as in "youngadultfemale"; an unknown age or gender just leaves
// its half out.
std::string lifeStageGenderName(uint32_t age, uint32_t gender) {
    std::string name;
    switch (age) {
        case kToddlerAge: name = "toddler"; break;
        case kChildAge: name = "child"; break;
        case kTeenAge: name = "teen"; break;
        case kAdultAge: name = "adult"; break;
        case kElderAge: name = "elder"; break;
        case kYoungAdultAge: name = "youngadult"; break;
        default: break;
    }
    if (gender == kFemale) name += "female";
    else if (gender == kMale) name += "male";
    return name;
}

std::string familyOrZero(std::string_view text) { return text.empty() ? std::string(kZeroFamily) : toLower(text); }

std::string keyText(const BodyPart& part) {
    char text[48];
    // The casts make high values print as negative numbers: group 0xFFFFFFFF becomes "-1". The
    // longest text is 35 characters, and instanceHigh takes no part in it.
    std::snprintf(text, sizeof text, "%d-%d-%d", static_cast<int32_t>(part.key.group),
                  static_cast<int32_t>(part.key.type), static_cast<int32_t>(part.key.instance));
    return text;
}

std::string partThumbnailText(const BodyPart& part, uint32_t age, uint32_t gender) {
    const std::string n = lifeStageGenderName(age, gender);
    const std::string hairTone = familyOrZero(property_set::field(part.properties, "hairtone"));
    // Overlays are named by family instead of key, and keep the hair tone even when it is the zero
    // family; other parts drop it then.
    if (part.key.type == kPartListTypes[part_list::TextureOverlays] ||
        part.key.type == kPartListTypes[part_list::MeshOverlays])
        return n + "_" + familyOrZero(partFamily(part)) + "_" + hairTone;
    if (hairTone == kZeroFamily) return n + "_" + keyText(part);
    return n + "_" + keyText(part) + "_" + hairTone;
}

uint32_t partThumbnailId(const BodyPart& part, uint32_t age, uint32_t gender) {
    return nameInstanceHighId(partThumbnailText(part, age, gender));
}

uint32_t thumbnailKey(uint32_t age, uint32_t gender, std::string_view family, std::string_view suffix) {
    return nameInstanceHighId(lifeStageGenderName(age, gender) + familyOrZero(family) + std::string(suffix));
}

uint32_t binTaviThumbnailId(uint32_t type, uint32_t group, uint32_t instance, uint8_t byte) {
    char text[48];
    // Hexadecimal without padding, unlike keyText's signed decimals: 0x1F is written "1f".
    std::snprintf(text, sizeof text, "%x-%x-%x-%d", type, group, instance, static_cast<int>(byte));
    return nameInstanceHighId(text);
}

}  // namespace qvt::morv
