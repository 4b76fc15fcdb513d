/*
 * Selects catalogue parts by testing their property sets against age, gender, slot, category and
 * hair tone. The list filters collect pointers in catalogue order and pass them through sorted,
 * while the single-part lookups return the first match in catalogue order. hairStyles builds on
 * partsOfCategory: it keeps one candidate a name stem and swaps it for its variant in the wanted
 * tone through hairStyleInTone. Nothing is copied or changed in the catalogue, so results are
 * valid only while its lists stay as they are.
 */
#include "scene/part_filters.h"

#include <algorithm>

#include "res/text_config.h"

namespace qvt::morv {
namespace {

using property_set::field;
using property_set::uintField;

std::string lowerName(const BodyPart& part) { return toLower(property_set::name(part.properties)); }

// Expects a name already lower-cased. rfind with position 0 tests only the start of the text and
// does not search the rest.
bool startsWithMorvie(const std::string& lowered) { return lowered.rfind("morvie_", 0) == 0; }

// The stable sort keeps parts of equal lower-cased name in catalogue order, so the result is the
// same from run to run for one catalogue.
PartList sorted(PartList parts) {
    std::stable_sort(parts.begin(), parts.end(), partNameOrder);
    return parts;
}

}  // namespace

bool partNameOrder(const BodyPart* a, const BodyPart* b) { return lowerName(*a) < lowerName(*b); }

// "AFHair_Long" gives "afhair". A name without '_' is its own stem, because find then returns npos
// and substr takes the whole text.
std::string partNameStem(const BodyPart& part) {
    const std::string name = lowerName(part);
    return name.substr(0, name.find('_'));
}

// Both values are bit masks, and one shared bit is enough: age 0x08 fits a part of ages 0x48, but
// age 0x04 does not. A mask of 0 from the caller matches no part.
bool partMatchesAgeGender(const BodyPart& part, uint32_t age, uint32_t gender) {
    if ((age & uintField(part.properties, "age")) == 0) return false;
    return (gender & uintField(part.properties, "gender")) != 0;
}

// The result points into the vector passed in, so a temporary must not be given here.
PartList filterAgeGender(const std::vector<BodyPart>& parts, uint32_t age, uint32_t gender) {
    PartList out;
    for (const BodyPart& part : parts)
        if (partMatchesAgeGender(part, age, gender)) out.push_back(&part);
    return sorted(std::move(out));
}

PartList partsForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender, uint32_t excludedFlags) {
    PartList out = filterAgeGender(catalog.list(part_list::FaceArchetypes), age, gender);
    if (excludedFlags != 0) {
        // erase_if keeps the order of what remains, so the list needs no second sort.
        std::erase_if(out, [&](const BodyPart* p) { return (uintField(p->properties, "flags") & excludedFlags) != 0; });
    }
    return out;
}

PartList group3PartsForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender) {
    return filterAgeGender(catalog.list(part_list::FaceModifiers), age, gender);
}

PartList partsForAgeGenderIn(const PartCatalog& catalog, uint32_t age, uint32_t gender) {
    return filterAgeGender(catalog.list(part_list::MeshOverlays), age, gender);
}

PartList partsOfSubtype(const PartCatalog& catalog, uint32_t subtype, uint32_t age, uint32_t gender) {
    PartList out;
    // The subtype is compared as a number, unlike age and gender, which are masks: subtype 3 does
    // not take in parts of subtype 1 or 2.
    for (const BodyPart& part : catalog.list(part_list::TextureOverlays))
        if (uintField(part.properties, "subtype") == subtype && partMatchesAgeGender(part, age, gender))
            out.push_back(&part);
    return sorted(std::move(out));
}

const BodyPart* firstGroup5PartForAgeGender(const PartCatalog& catalog, uint32_t age, uint32_t gender) {
    for (const BodyPart& part : catalog.list(part_list::NeutralFaces))
        if (partMatchesAgeGender(part, age, gender)) return &part;
    return nullptr;
}

// The two masks treat 0 differently: slots of 0 select nothing, while categories of 0 switch the
// category test off.
PartList partsOfCategory(const PartCatalog& catalog, uint32_t slots, uint32_t age, uint32_t gender,
                         uint32_t categories, bool excludeFlagged) {
    PartList out;
    for (const BodyPart& p : catalog.bodyParts()) {
        const PropertySet& set = p.properties;
        if (field(set, "type") != "skin") continue;
        if ((slots & uintField(set, "outfit")) == 0) continue;
        if (!partMatchesAgeGender(p, age, gender)) continue;
        if (categories != 0 && (categories & uintField(set, "category")) == 0) continue;
        if (uintField(set, "fitness") != 0) continue;
        if (excludeFlagged && (uintField(set, "flags") & 1) != 0) continue;
        const std::string name = lowerName(p);
        // The name is already lower-cased, so the search for "null" finds it in any case and at
        // any place in the name.
        if (name.empty() || startsWithMorvie(name) || name.find("null") != std::string::npos) continue;
        // loadPartModel throws for a part without this key, so such parts are not offered.
        if (!p.keyField("resourcekeyidx")) continue;
        out.push_back(&p);
    }
    return sorted(std::move(out));
}

PartList hairStyles(const PartCatalog& catalog, uint32_t age, uint32_t gender, std::string_view hairTone) {
    PartList out;
    std::vector<std::string> stems;
    // Slot mask 1 is the bit that hairStyleInTone also tests, and flagged parts are left out.
    // Candidates come sorted, so the first of a stem by name stands for it.
    for (const BodyPart* candidate : partsOfCategory(catalog, 1, age, gender, 0, true)) {
        std::string stem = partNameStem(*candidate);
        if (std::find(stems.begin(), stems.end(), stem) != stems.end()) continue;
        stems.push_back(std::move(stem));
        // The variant takes its candidate's place and the list is not sorted again. Without a
        // variant in the tone the candidate itself goes in, so the number of styles does not
        // depend on the tone.
        out.push_back(hairStyleInTone(catalog, candidate, hairTone));
    }
    return out;
}

// The tone must come lower-cased, since only the stored one is lowered here. The part must not be
// null, and then neither is the result.
const BodyPart* hairStyleInTone(const PartCatalog& catalog, const BodyPart* part, std::string_view hairTone) {
    const std::string stem = partNameStem(*part);
    const uint32_t age = uintField(part->properties, "age");
    // A variant must agree with the part on bit 0 of "flags", so an unflagged part is never
    // swapped for a flagged one or the reverse.
    const uint32_t flag = uintField(part->properties, "flags") & 1;
    for (const BodyPart& p : catalog.bodyParts()) {
        const PropertySet& set = p.properties;
        if (field(set, "type") != "skin" || (uintField(set, "outfit") & 1) == 0) continue;
        if (partNameStem(p) != stem) continue;
        if (toLower(field(set, "hairtone")) != hairTone) continue;
        if ((uintField(set, "age") & age) == 0) continue;
        if ((uintField(set, "flags") & 1) != flag) continue;
        if (startsWithMorvie(lowerName(p))) continue;
        return &p;
    }
    return part;
}

const BodyPart* partInHairtone(const PartCatalog& catalog, const BodyPart* part, std::string_view hairTone) {
    const std::vector<BodyPart>& list =
        catalog.list(partType(*part) == "meshoverlay" ? part_list::MeshOverlays : part_list::TextureOverlays);
    // The masks are the part's own, not those of a Tavi: a part of ages 0x18 accepts a variant
    // that covers only 0x08.
    const uint32_t age = uintField(part->properties, "age");
    const uint32_t gender = uintField(part->properties, "gender");
    const std::string family = partFamily(*part);
    for (const BodyPart& p : list) {
        if (partFamily(p) != family || toLower(field(p.properties, "hairtone")) != hairTone) continue;
        if ((uintField(p.properties, "age") & age) == 0 || (uintField(p.properties, "gender") & gender) == 0) continue;
        return &p;
    }
    return part;
}

float partGenetic(const BodyPart& part) { return property_set::floatField(part.properties, "genetic", 0); }

}  // namespace qvt::morv
