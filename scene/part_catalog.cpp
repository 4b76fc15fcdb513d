/*
 * Builds the part catalogue from a resource index and answers lookups in it by family or name.
 * loadPartCatalog first gathers the 3IDR key lists by group and instance, then reads the parts of
 * the eight fixed types and joins them to those lists, and last takes the body parts from
 * loadBodyParts. Numbered families rest on one text form: guidText writes it, parseGuidId reads it
 * back, and the lookups by id compare it with the lower-cased family. Lookups return pointers into
 * the catalogue's vectors, so they hold only while those vectors live unchanged.
 */
#include "scene/part_catalog.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/hex_string.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {

// Matches the whole value, not single bits, so a mask of two stages such as 0x0C (teen and adult)
// gives "?".
std::string_view lifeStageName(uint32_t bits) {
    switch (bits) {
        case 0x01: return "toddler";
        case 0x02: return "child";
        case 0x04: return "teen";
        case 0x08: return "adult";
        case 0x10: return "elder";
        case 0x20: return "baby";
        case 0x40: return "young adult";
        default: return "?";
    }
}

}  // namespace qvt

namespace qvt::morv {
namespace {

// These 28 characters follow the 8 hex digits of an id and make up the 36 that parseGuidId asks
// for.
constexpr std::string_view kGuidTail = "-0000-0000-0000-000000000000";
constexpr std::string_view kSkinTone5 = "6baf064a-85ad-4e37-8d81-a987e9f8da46";

// The entry's bytes, or none when its package cannot give them (reported once).
std::optional<std::vector<uint8_t>> readEntryOrReport(const ResourceIndex& index, const ResourceRef& ref) {
    // Only DbpfError and QfsError become an empty result, which lets the load go on with the next
    // entry. Other exceptions, std::bad_alloc among them, pass through.
    try {
        return index.readEntry(ref);
    } catch (const DbpfError& e) {
        reportOnce("Tavi parts", ref.package->path().string() + ":" + hexString(ref.entry->instance), e.what());
    } catch (const QfsError& e) {
        reportOnce("Tavi parts", ref.package->path().string() + ":" + hexString(ref.entry->instance), e.what());
    }
    return std::nullopt;
}

}  // namespace

std::string guidText(uint32_t id) {
    char text[40];
    // %08x pads with zeros and writes lower-case digits: 0x1F becomes "0000001f". The lookups by
    // id depend on that case, because partFamily lowers the stored text before the comparison.
    std::snprintf(text, sizeof text, "%08x", id);
    return std::string(text) + std::string(kGuidTail);
}

uint32_t parseGuidId(std::string_view text) {
    // The size is tested first because substr(8) throws std::out_of_range on a text shorter than 8
    // characters.
    if (text.size() != 36 || text.substr(8) != kGuidTail) return 0;
    uint32_t id = 0;
    for (const char c : text.substr(0, 8)) {
        // The casts to unsigned char are needed because the cctype functions are undefined for
        // negative char values other than EOF.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0) break;
        // Each digit moves the earlier ones up four bits, so "0000001f" runs through 0 and 1 to
        // 0x1F. Eight digits fill the 32 bits exactly and none is shifted out.
        id = id << 4 | static_cast<uint32_t>(digit);
    }
    return id;
}

uint32_t skinToneId(std::string_view text) {
    // An id of 0 counts as no id here, so the all-zero family falls through to the next test and
    // also ends as 0.
    if (const uint32_t id = parseGuidId(text); id != 0) return id;
    return text.size() == kSkinTone5.size() && toLower(text) == kSkinTone5 ? 5 : 0;
}

std::string partFamily(const BodyPart& part) { return toLower(property_set::field(part.properties, "family")); }

std::string partType(const BodyPart& part) { return property_set::field(part.properties, "type"); }

const BodyPart* findPartByFamily(const std::vector<BodyPart>& parts, std::string_view family) {
    for (const BodyPart& part : parts)
        if (partFamily(part) == family) return &part;
    return nullptr;
}

const BodyPart* findPartByName(const std::vector<BodyPart>& parts, std::string_view name) {
    const std::string wanted = toLower(name);
    for (const BodyPart& part : parts)
        if (toLower(property_set::name(part.properties)) == wanted) return &part;
    return nullptr;
}

const BodyPart* findGroup0PartById(const PartCatalog& catalog, uint32_t id) {
    return findPartByFamily(catalog.list(part_list::Group0), guidText(id));
}

const BodyPart* findGroup1PartById(const PartCatalog& catalog, uint32_t id) {
    return findPartByFamily(catalog.list(part_list::Group1), guidText(id));
}

// Adult, young adult and masks of several stages keep the starting letter 'a'. For example, (0x02,
// 1, true) gives "cu", while (0x04, 1, true) gives "tf", since unisex counts only for the three
// youngest letters.
std::string ageGenderCode(uint32_t age, uint32_t gender, bool unisex) {
    char letter = 'a';
    switch (age) {
        case kToddlerAge: letter = 'p'; break;
        case kChildAge: letter = 'c'; break;
        case kTeenAge: letter = 't'; break;
        case kElderAge: letter = 'e'; break;
        case kBabyAge: letter = 'b'; break;
        default: break;
    }
    const bool young = letter == 'p' || letter == 'c' || letter == 'b';
    const char second = unisex && young ? 'u' : gender == kFemale ? 'f' : 'm';
    return {letter, second};
}

PartCatalog loadPartCatalog(const ResourceIndex& index) {
    PartCatalog catalog;
    // Group and instance -> the first key list of theirs that parses.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<ResourceKey>> keyLists;
    for (const ResourceRef& ref : index.entriesOfType(body_type::IDR3)) {
        const std::pair<uint32_t, uint32_t> pairing{ref.entry->group, ref.entry->instance};
        // The first list that parses holds its pair, and later ones are skipped before their bytes
        // are read. An entry that failed stored nothing, so a later entry of the same pair still
        // gets its turn.
        if (keyLists.count(pairing) != 0) continue;
        const std::optional<std::vector<uint8_t>> bytes = readEntryOrReport(index, ref);
        if (!bytes) continue;
        try {
            keyLists.emplace(pairing, read3idr(*bytes));
        } catch (const FormatError&) {
        }
    }
    // The position in kPartListTypes is also the list's position in the catalogue, so the two
    // orders must stay in step. The eight types fill lists 0 to 7 and leave the last one for
    // loadBodyParts.
    for (size_t list = 0; list < kPartListTypes.size(); ++list) {
        for (const ResourceRef& ref : index.entriesOfType(kPartListTypes[list])) {
            const std::optional<std::vector<uint8_t>> bytes = readEntryOrReport(index, ref);
            if (!bytes) continue;
            BodyPart part;
            part.key = ref.entry->key();
            try {
                part.properties = readPropertySet(*bytes);
            } catch (const FormatError&) {
                continue;
            }
            // The key list is copied, not moved, because parts of different types can share one
            // group and instance and each needs it.
            if (const auto it = keyLists.find({ref.entry->group, ref.entry->instance}); it != keyLists.end())
                part.keys = it->second;
            catalog.lists[list].push_back(std::move(part));
        }
    }
    catalog.lists[part_list::BodyParts] = loadBodyParts(index);
    return catalog;
}

}  // namespace qvt::morv
