// The item lists of the editing steps' grids: heads and region archetypes, hair, eye
// colours, cosmetics, accessories and clothes for the edited member, what each click
// changes, and which cosmetic and clothes tabs have anything to offer.
#include <algorithm>
#include <cctype>
#include <set>

#include "modes/morv/morv_mode.h"
#include "scene/part_filters.h"
#include "scene/part_thumbnails.h"

namespace qvt {
namespace {

// Builds the cells of the editing grids from the catalog, filtered by the edited member's age and
// gender. A click calls pushUndo first, then changes edited_.character, then calls memberChanged.
// The handlers hold copies of family or part names and the MorvMode pointer, so they do not depend
// on the lists they were built from but must not outlive the mode. Cosmetics and accessories
// replace what is worn in the same subtype and bin, while hair and clothes write to numbered slots
// of an outfit. The tab checks use the same filters as the grids.
constexpr const char* kNone = "(nenhum)";

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool worn(const std::vector<std::string>& list, const std::string& family) {
    return std::find(list.begin(), list.end(), family) != list.end();
}

uint32_t subtypeOf(const BodyPart& part) { return property_set::uintField(part.properties, "subtype"); }
uint32_t binOf(const BodyPart& part) { return property_set::uintField(part.properties, "bin"); }

// A negative bin accepts every bin of the subtype.
bool inBin(const BodyPart& part, uint32_t subtype, int bin) {
    return subtypeOf(part) == subtype && (bin < 0 || binOf(part) == static_cast<uint32_t>(bin));
}

}  // namespace

namespace morv {

// Strips a face prefix in any case, then two lowercase letters followed by a known word, and turns
// underscores into spaces. "UUFace_afhairLong_wave" becomes "afhairLong_wave" and then "Long
// wave". A name made only of these pieces, such as "afhair", comes back empty.
std::string displayName(const std::string& name) {
    std::string out = name;
    for (const char* prefix : {"uuface_", "uuface-"}) {
        if (lower(out).rfind(prefix, 0) == 0) out.erase(0, std::char_traits<char>::length(prefix));
    }
    if (out.size() > 2 && std::islower(static_cast<unsigned char>(out[0])) &&
        std::islower(static_cast<unsigned char>(out[1]))) {
        const std::string rest = lower(out.substr(2));
        // Stops at the first word that matches, so "afbodytop" loses "afbody" and keeps "top".
        for (const char* word : {"hair", "body", "top", "bottom", "arch"}) {
            if (rest.rfind(word, 0) == 0) {
                out.erase(0, 2 + std::char_traits<char>::length(word));
                break;
            }
        }
    }
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

}  // namespace morv

// An elder counts as tone 5 whatever hairToneId holds; the stored tone is not changed. Hair,
// cosmetics and accessories are filtered by this text.
std::string MorvMode::toneText() const {
    const Character& c = edited_.character;
    return morv::guidText(c.age == morv::kElderAge ? 5 : c.hairToneId);
}

// Gives null both without a cache and when reading fails, so callers need one check. Eyes,
// cosmetics and accessories then try renderedThumbnail; hair and clothes go without an image.
std::shared_ptr<const RgbaImage> MorvMode::partThumbnail(const BodyPart& part) {
    if (!thumbnailCache_) return nullptr;
    try {
        return thumbnailCache_->image(morv::partThumbnailId(part, edited_.character.age, edited_.character.gender));
    } catch (const std::exception&) {
        // A thumbnail package that cannot give its bytes leaves the cell a text.
        return nullptr;
    }
}

// Only looks up images already in thumbnails_; a miss gives null and starts no rendering.
std::shared_ptr<const RgbaImage> MorvMode::renderedThumbnail(const std::string& key) const {
    const auto it = thumbnails_.find(key);
    return it == thumbnails_.end() ? nullptr : it->second;
}

// Age and gender are part of the key, so one family can have a separate image for each. Eye
// colours and accessories use this key too.
std::string MorvMode::cosmeticThumbnailKey(const std::string& family) const {
    return "cosmetic|" + morv::lifeStageGenderName(edited_.character.age, edited_.character.gender) + "|" + family;
}

// An empty regionKey lists whole heads; otherwise the same heads are offered as the source of that
// one region. The suffix affects only which packaged thumbnail is asked for.
std::vector<MorvMode::GridItem> MorvMode::headItems(const std::string& regionKey, const std::string& suffix) {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    for (const BodyPart* part : morv::partsForAgeGender(catalog_, c.age, c.gender, 0)) {
        const std::string family = morv::partFamily(*part);
        GridItem item;
        if (regionKey.empty()) {
            item.selected = c.face.archetype == family;
        } else {
            const auto it = c.face.regionArchetypes.find(regionKey);
            item.selected = it != c.face.regionArchetypes.end() && it->second == family;
        }
        if (thumbnailCache_) {
            try {
                item.image = thumbnailCache_->image(morv::thumbnailKey(c.age, c.gender, family, suffix));
            } catch (const std::exception&) {
            }
        }
        // The fallback key leaves out the suffix, so the whole-head grid and the region grids
        // share one rendered image per head.
        if (!item.image) item.image = renderedThumbnail(morv::lifeStageGenderName(c.age, c.gender) + "|" + family + "|2");
        const std::string name = property_set::name(part->properties);
        // Keeps the part before the first underscore: "Abc_12" is labelled from "Abc". Without an
        // underscore, find gives npos and substr keeps the whole name.
        item.label = morv::displayName(name.substr(0, name.find('_')));
        item.onClick = [this, regionKey, family] {
            pushUndo();
            Character::Face& face = edited_.character.face;
            if (!regionKey.empty()) {
                face.regionArchetypes[regionKey] = family;
            } else {
                // A new whole head drops the stored face structure, such as one blended for a
                // child, and the region picks, so neither carries over from the previous face.
                // Picking a region leaves both the structure and the other regions in place.
                face.archetype = family;
                face.faceStructure.reset();
                face.regionArchetypes.clear();
            }
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<MorvMode::GridItem> MorvMode::hairItems() {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    // The mark is read from slot 1 of outfit category 1 and compared without regard to case. With
    // no hair there, current stays empty and no cell is selected.
    std::string current;
    if (const auto everyday = c.outfits.find(1); everyday != c.outfits.end())
        if (const auto hair = everyday->second.find(1); hair != everyday->second.end()) current = lower(hair->second);
    for (const BodyPart* part : morv::hairStyles(catalog_, c.age, c.gender, toneText())) {
        const std::string name = property_set::name(part->properties);
        GridItem item;
        item.selected = !current.empty() && lower(name) == current;
        item.label = morv::displayName(name);
        item.image = partThumbnail(*part);
        item.onClick = [this, name] {
            pushUndo();
            auto& outfits = edited_.character.outfits;
            // The new hair goes into each outfit that already has a slot 1 entry; others do not
            // gain one. Category 1 is then written regardless, creating it if needed, because the
            // selected mark is read from there.
            for (auto& [category, outfit] : outfits)
                if (outfit.count(1)) outfit[1] = name;
            outfits[1][1] = name;
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<MorvMode::GridItem> MorvMode::eyeItems() {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    for (const BodyPart* part : morv::partsOfSubtype(catalog_, 3, c.age, c.gender)) {
        const std::string family = morv::partFamily(*part);
        GridItem item;
        const std::string label = morv::displayName(property_set::name(part->properties));
        // Drops the first four characters of the display name: "abcdBlue" shows as "Blue". Names
        // of four characters or fewer get an empty label, which also keeps substr within range.
        item.label = label.size() > 4 ? label.substr(4) : std::string();
        item.selected = c.eyeColor == family;
        item.image = partThumbnail(*part);
        if (!item.image) item.image = renderedThumbnail(cosmeticThumbnailKey(family));
        item.onClick = [this, family] {
            pushUndo();
            edited_.character.eyeColor = family;
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<const BodyPart*> MorvMode::cosmeticParts(uint32_t subtype, int bin) const {
    std::vector<const BodyPart*> out;
    const Character& c = edited_.character;
    const std::string tone = lower(toneText());
    std::set<std::string> families;
    for (const BodyPart* part : morv::partsOfSubtype(catalog_, subtype, c.age, c.gender)) {
        if (bin >= 0 && binOf(*part) != static_cast<uint32_t>(bin)) continue;
        // Subtypes 0 and 1 must match the member's hair tone exactly, whereas accessoryParts also
        // lets parts with an empty tone through.
        if ((subtype == 0 || subtype == 1) && lower(property_set::field(part->properties, "hairtone")) != tone) continue;
        // One part stands for each family, the first that passes. This test has to come last: a
        // part rejected for its bin or tone would otherwise use up the family and hide a later one
        // that fits.
        if (!families.insert(morv::partFamily(*part)).second) continue;
        out.push_back(part);
    }
    return out;
}

std::vector<const BodyPart*> MorvMode::accessoryParts(uint32_t subtype, int bin) const {
    std::vector<const BodyPart*> out;
    const Character& c = edited_.character;
    const std::string tone = lower(toneText());
    std::set<std::string> families;
    for (const BodyPart* part : morv::partsForAgeGenderIn(catalog_, c.age, c.gender)) {
        // Parts with the lowest flag bit set are left out: flags of 3 exclude a part, flags of 2
        // do not.
        if (!inBin(*part, subtype, bin) || (property_set::uintField(part->properties, "flags") & 1) != 0) continue;
        const std::string partTone = lower(property_set::field(part->properties, "hairtone"));
        // An empty tone or kZeroFamily fits any hair; another value has to equal the member's
        // tone.
        if (!partTone.empty() && partTone != morv::kZeroFamily && partTone != tone) continue;
        if (!families.insert(morv::partFamily(*part)).second) continue;
        out.push_back(part);
    }
    return out;
}

// Edits the caller's list, not the mode, which is why it can be const. A family that is not found
// in the given catalog list stays, since its subtype and bin cannot be checked. catalogList must
// therefore be the list that the worn families come from.
void MorvMode::removeWorn(std::vector<std::string>& list, size_t catalogList, uint32_t subtype, int bin) const {
    const std::vector<BodyPart>& parts = catalog_.list(catalogList);
    std::erase_if(list, [&](const std::string& family) {
        const BodyPart* part = morv::findPartByFamily(parts, family);
        return part && inBin(*part, subtype, bin);
    });
}

std::vector<MorvMode::GridItem> MorvMode::cosmeticItems(uint32_t subtype, int bin, bool none) {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    const std::vector<BodyPart>& overlays = catalog_.list(morv::part_list::TextureOverlays);
    std::string wornFamily;
    // If several worn overlays match, the last one in the list is marked, so at most one part's
    // family shows as selected.
    for (const std::string& family : c.skinOverlays) {
        const BodyPart* part = morv::findPartByFamily(overlays, family);
        if (part && inBin(*part, subtype, bin)) wornFamily = family;
    }
    // Captures subtype and bin by value, because copies of this lambda live on in the click
    // handlers after the function has returned.
    const auto remove = [this, subtype, bin] {
        removeWorn(edited_.character.skinOverlays, morv::part_list::TextureOverlays, subtype, bin);
    };
    if (none) {
        GridItem item;
        item.label = kNone;
        item.selected = wornFamily.empty();
        item.onClick = [this, remove] {
            pushUndo();
            remove();
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    for (const BodyPart* part : cosmeticParts(subtype, bin)) {
        const std::string family = morv::partFamily(*part);
        GridItem item;
        item.label = morv::displayName(property_set::name(part->properties));
        item.selected = !wornFamily.empty() && family == wornFamily;
        item.image = partThumbnail(*part);
        if (!item.image) item.image = renderedThumbnail(cosmeticThumbnailKey(family));
        // Removal comes before the push_back, since the new overlay matches the same subtype and
        // bin and would otherwise be taken off again. It also means that clicking the worn item
        // does not add it twice.
        item.onClick = [this, remove, family] {
            pushUndo();
            remove();
            edited_.character.skinOverlays.push_back(family);
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

// Works like cosmeticItems but on the mesh overlays, and each cell checks the worn list for
// itself. Several cells can thus be selected at once, if the member already wears several matching
// accessories; a click leaves just the chosen one.
std::vector<MorvMode::GridItem> MorvMode::accessoryItems(uint32_t subtype, int bin, bool none) {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    const std::vector<BodyPart>& overlays = catalog_.list(morv::part_list::MeshOverlays);
    bool anyWorn = false;
    for (const std::string& family : c.meshOverlays) {
        const BodyPart* part = morv::findPartByFamily(overlays, family);
        anyWorn = anyWorn || (part && inBin(*part, subtype, bin));
    }
    const auto remove = [this, subtype, bin] {
        removeWorn(edited_.character.meshOverlays, morv::part_list::MeshOverlays, subtype, bin);
    };
    if (none) {
        GridItem item;
        item.label = kNone;
        item.selected = !anyWorn;
        item.onClick = [this, remove] {
            pushUndo();
            remove();
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    for (const BodyPart* part : accessoryParts(subtype, bin)) {
        const std::string family = morv::partFamily(*part);
        GridItem item;
        item.label = morv::displayName(property_set::name(part->properties));
        item.selected = worn(c.meshOverlays, family);
        item.image = partThumbnail(*part);
        if (!item.image) item.image = renderedThumbnail(cosmeticThumbnailKey(family));
        item.onClick = [this, remove, family] {
            pushUndo();
            remove();
            edited_.character.meshOverlays.push_back(family);
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<MorvMode::GridItem> MorvMode::clothesItems(uint32_t category, uint32_t piece) {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    std::string current;
    if (const auto outfit = c.outfits.find(category); outfit != c.outfits.end())
        if (const auto entry = outfit->second.find(piece); entry != outfit->second.end()) current = lower(entry->second);
    for (const BodyPart* part : morv::partsOfCategory(catalog_, piece, c.age, c.gender, category, true)) {
        const std::string name = property_set::name(part->properties);
        GridItem item;
        item.label = morv::displayName(name);
        item.selected = !current.empty() && lower(name) == current;
        item.image = partThumbnail(*part);
        // The handler leaves pushUndo to chooseClothes, so one click makes one undo step. Note the
        // argument order: chooseClothes takes piece before category, the reverse of clothesItems,
        // and as both are uint32_t the compiler would not catch a swap.
        item.onClick = [this, piece, category, name] { chooseClothes(piece, category, name); };
        out.push_back(std::move(item));
    }
    return out;
}

// Keeps piece 8 apart from the pair 4 and 16. Choosing 8 erases both of the pair; choosing one of
// the pair erases 8 and sees to the other. Other pieces change only their own slot.
void MorvMode::chooseClothes(uint32_t piece, uint32_t category, const std::string& name) {
    pushUndo();
    Character& c = edited_.character;
    Outfit& outfit = c.outfits[category];
    if (piece == 8) {
        outfit.erase(4);
        outfit.erase(16);
    } else if (piece == 4 || piece == 16) {
        outfit.erase(8);
        const uint32_t other = piece == 4 ? 16 : 4;
        // A counterpart already worn is kept. Going from an outfit with only 8 to a piece 4, slot
        // 16 is empty and takes the first part the catalog offers for the category; if it offers
        // none, the slot stays empty.
        if (!outfit.count(other)) {
            const morv::PartList parts = morv::partsOfCategory(catalog_, other, c.age, c.gender, category, true);
            if (!parts.empty()) outfit[other] = property_set::name(parts.front()->properties);
        }
    }
    outfit[piece] = name;
    memberChanged();
}

// The lists are filtered anew on each call, because the answer changes with the edited member's
// age, gender and hair tone. Tab 0 needs just one of its four lists to have something, and unknown
// tabs count as unavailable.
bool MorvMode::cosmeticTabAvailable(int tab) const {
    switch (tab) {
        case 0:
            return !cosmeticParts(6, -1).empty() || !cosmeticParts(7, 6).empty() || !cosmeticParts(7, 7).empty() ||
                   !cosmeticParts(2, -1).empty();
        case 1: return !cosmeticParts(4, -1).empty();
        case 2: return !accessoryParts(5, 15).empty();
        case 3: return !cosmeticParts(1, -1).empty();
        case 4: return !cosmeticParts(0, 1).empty();
        // This tab draws on both kinds of item, so either a cosmetic or an accessory of subtype 0
        // and bin 2 is enough.
        case 5: return !cosmeticParts(0, 2).empty() || !accessoryParts(0, 2).empty();
        default: return false;
    }
}

// Category 1 is offered if any of pieces 4, 16 or 8 exists for the member. The other categories
// depend on piece 8 alone, so parts for 4 and 16 do not make them available.
bool MorvMode::clothesTabAvailable(uint32_t category) const {
    const Character& c = edited_.character;
    const auto has = [&](uint32_t piece) {
        return !morv::partsOfCategory(catalog_, piece, c.age, c.gender, category, true).empty();
    };
    return category == 1 ? has(4) || has(16) || has(8) : has(8);
}

}  // namespace qvt
