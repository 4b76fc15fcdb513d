/*
 * Builds a Character from one group of a package. The AGED property set gives the plain fields and
 * the part lists, whose entries are indices into the 3IDR keys; those keys are then matched with
 * the catalog to get part names. Overlays from the face materials, the face structure and the
 * names follow. A missing AGED ends the read with a FormatError, while an exception from parsing a
 * face material, the face structure or the names is reported and only that piece is skipped.
 */
#include "scene/appearance.h"

#include <algorithm>
#include <exception>

#include "res/resource_writers.h"
#include "res/string_table.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/aged_data.h"
#include "scene/character_reading.h"
#include "scene/lxnr.h"
#include "scene/material_block.h"
#include "scene/rcol.h"

namespace qvt::morv {
namespace {

constexpr std::string_view kFamilySkinTone = "6baf064a-85ad-4e37-8d81-a987e9f8da46";
// Bounds the loop over outfit categories: bits 0x1 to 0x800 are looked at, higher ones ignored.
constexpr uint32_t kHighestCategoryBit = 0x800;

uint32_t clampTone(uint32_t n, uint32_t highest) { return std::clamp<uint32_t>(n, 1, highest); }

// The decimal number the text starts with, 0 without one, saturated.
uint64_t leadingDecimal(std::string_view text) {
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Capped at every digit, so n * 10 stays far inside 64 bits however long the number is.
        // "12 x" gives 12.
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(c - '0'), 0xFFFFFFFFull);
    }
    return n;
}

// "brow, " becomes "brow"; text made only of separators becomes empty, which readCharacter skips.
std::string trimmedOverlay(std::string text) {
    while (!text.empty() && (text.back() == ',' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// The "cafOverlay<k>" indices below n the material holds, ascending: a count from the file
// reaches no further than its properties.
std::vector<uint32_t> overlayIndices(const MaterialDefinition& material, uint64_t n) {
    std::vector<uint32_t> out;
    for (const auto& [key, value] : material.properties) {
        if (!key.starts_with("cafOverlay")) continue;
        // 10 is the length of "cafOverlay". plainDecimal refuses forms such as "01", so the key
        // the caller rebuilds from the number is the one found here.
        const std::optional<uint32_t> k = plainDecimal(std::string_view(key).substr(10));
        if (k && *k < n) out.push_back(*k);
    }
    // Sorted as numbers, because in text order "10" would come before "2".
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

Character readCharacter(DbpfPackage& package, uint32_t group, const PartCatalog& catalog, uint32_t instance) {
    const CharacterReadContext context{package, group, catalog};
    const std::optional<std::vector<uint8_t>> agedBytes = groupResource(context, kAgedType, instance);
    if (!agedBytes) throw FormatError("no AGED");
    const PropertySet aged = readPropertySet(*agedBytes);
    std::vector<ResourceKey> keys;
    // Without a 3IDR the keys stay empty; every index then fails its range check and no part or
    // mesh overlay is read, but the rest of the character still is.
    if (const auto list = groupResource(context, type::IDR3, instance)) keys = read3idr(*list);

    Character tavi;
    tavi.age = property_set::uintFieldOr(aged, "age", 8);
    tavi.gender = property_set::uintFieldOr(aged, "gender", 1);
    tavi.fitness = property_set::uintFieldOr(aged, "fitness", 0);
    const std::string skin = lowerTextOr(aged, "skincolor");
    // A skin given as a numeric id is clamped to 1 to 4, so 7 becomes 4. Other text is kept as it
    // is, and one known value also sets id 5. With no text the defaults stand.
    if (const uint32_t n = parseGuidId(skin); n != 0) {
        tavi.skinToneId = clampTone(n, 4);
    } else if (!skin.empty()) {
        tavi.skinToneText = skin;
        if (skin == kFamilySkinTone) tavi.skinToneId = 5;
    }
    if (const uint32_t n = parseGuidId(lowerTextOr(aged, "haircolor")); n != 0) tavi.hairToneId = clampTone(n, 5);
    tavi.eyeColor = lowerTextOr(aged, "eyecolor");

    // Part lists. Only the lists and entries the set holds keys of are visited, whatever
    // the counts say: an absent key would give its default and be skipped anyway.
    const std::vector<BodyPart>& meshOverlays = catalog.list(part_list::MeshOverlays);
    const uint32_t count = property_set::uintFieldOr(aged, "listcnt", 0);
    for (const uint32_t i : indexedKeys(aged, "lk", "", count)) {
        const std::string n = std::to_string(i);
        const uint32_t kind = property_set::uintFieldOr(aged, "lk" + n, 0);
        // The default lies past any real key count, so a list without a first entry is dropped by
        // the range check below.
        const uint32_t first = property_set::uintFieldOr(aged, "le" + n + "_0", 0xFFFFFFFF);
        // A kind of 0x00180003 is slot 3 in categories 0x8 and 0x10.
        const uint32_t slot = kind & 0xFFFF, categories = kind >> 16;
        // Slot 2 holds mesh overlays, which are collected for the whole character whatever the
        // category bits say.
        if (slot == 2) {
            // Defaults to 1, which admits only entry 0, and that one is skipped: without an "ls"
            // field the list adds no overlays.
            const uint32_t parts = property_set::uintFieldOr(aged, "ls" + n, 1);
            for (const uint32_t j : indexedKeys(aged, "le" + n + "_", "", parts)) {
                if (j == 0) continue;
                const uint32_t index = property_set::uintFieldOr(aged, "le" + n + "_" + std::to_string(j), 0xFFFFFFFF);
                if (index >= keys.size() || keys[index].type != type::VXPS) continue;
                const auto partSet = groupResource(context, type::VXPS, keys[index].instance);
                if (!partSet) continue;
                std::string family = lowerTextOr(readPropertySet(*partSet), "family");
                // A family the catalog does not list as a mesh overlay is replaced by the one
                // meshOverlayFamily finds for the same key; an empty answer is dropped.
                if (!findPartByFamily(meshOverlays, family)) family = meshOverlayFamily(context, keys[index].instance);
                if (!family.empty() &&
                    std::find(tavi.meshOverlays.begin(), tavi.meshOverlays.end(), family) == tavi.meshOverlays.end())
                    tavi.meshOverlays.push_back(std::move(family));
            }
            continue;
        }
        if (first >= keys.size() || categories == 0) continue;
        const ResourceKey& key = keys[first];
        // Matched on type, group and instance together; a key with no such catalog part is left
        // out of the outfits.
        const auto part = std::find_if(catalog.bodyParts().begin(), catalog.bodyParts().end(), [&](const BodyPart& p) {
            return p.key.type == key.type && p.key.group == key.group && p.key.instance == key.instance;
        });
        if (part == catalog.bodyParts().end()) continue;
        // One list may dress several categories, so the part is entered under each set bit. A
        // later list with the same category and slot overwrites an earlier one.
        for (uint32_t bit = 1; bit <= kHighestCategoryBit; bit <<= 1)
            if (categories & bit) tavi.outfits[bit][slot] = property_set::name(part->properties);
    }

    // Face overlays, from the face materials.
    const std::vector<BodyPart>& textureOverlays = catalog.list(part_list::TextureOverlays);
    // Face materials are recognised by their content, not by an instance number, so every TXMT of
    // the group is opened and those without "cafNumOverlays" are passed over.
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != type::TXMT || entry.group != group) continue;
        // Inside the loop, so a malformed material costs only its own overlays and the next
        // entries are still read.
        try {
            const std::vector<uint8_t> bytes = package.read(entry);
            const Rcol rcol = parseRcol(bytes);
            const RcolBlock* block = rcol.findBlock("cMaterialDefinition");
            if (!block) continue;
            const MaterialDefinition material = loadMaterialDefinition(block->body);
            const std::string number = material.property("cafNumOverlays");
            if (number.empty()) continue;
            for (const uint32_t k : overlayIndices(material, leadingDecimal(number))) {
                const std::string overlay = trimmedOverlay(toLower(material.property("cafOverlay" + std::to_string(k))));
                // The eye colour has its own field and is not repeated as a skin overlay, so
                // tavi.eyeColor must be set before this loop. Materials can share an overlay,
                // hence the duplicate test.
                if (overlay.empty() || overlay == tavi.eyeColor ||
                    std::find(tavi.skinOverlays.begin(), tavi.skinOverlays.end(), overlay) != tavi.skinOverlays.end())
                    continue;
                if (findPartByFamily(textureOverlays, overlay)) tavi.skinOverlays.push_back(overlay);
            }
        } catch (const std::exception& e) {
            reportOnce("character face overlays", std::to_string(entry.instance), e.what());
        }
    }

    // Face data.
    if (const auto lxnr = groupResource(context, kLxnrType, 1)) {
        try {
            tavi.face.faceStructure = std::make_shared<const FaceStructure>(readLxnr(*lxnr));
        } catch (const std::exception& e) {
            reportOnce("character face structure (LxNR)", "", e.what());
        }
    }

    // Names.
    if (const auto names = groupResource(context, type::CTSS, kCharacterNamesInstance)) {
        try {
            const StringTable table = parseStringTable(*names);
            const uint8_t language = uiLanguageCode();
            // String 1 is the description, between the first name at 0 and the family name at 2.
            tavi.firstName = table.get(0, language);
            tavi.familyName = table.get(2, language);
            tavi.description = table.get(1, language);
        } catch (const std::exception& e) {
            reportOnce("character names (CTSS)", "", e.what());
        }
    }
    return tavi;
}

}  // namespace qvt::morv
