/*
 * Builds a character's appearance data from a package and answers which parts it wears in a given
 * outfit category. skeletonKeyFor joins two entries: a property set that refers to resources by
 * index and the key list those indexes point into. The result is lists of keys under a code with a
 * category mask in its high 16 bits and a slot in its low 16. outfitParts takes the first key of a
 * matching list, faceOverlays takes the ones after it, and dressMap fills gaps from other
 * categories.
 */
#include "scene/aged_data.h"

#include <algorithm>
#include <tuple>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/body_parts.h"
#include "scene/part_catalog.h"

namespace qvt {
namespace {

using property_set::uintFieldOr;

constexpr uint32_t kSlotHair = 1;
constexpr uint32_t kSlotFace = 2;
constexpr const char* kSkeletonNames[] = {"auskel", "cuskel", "puskel", "buskel"};

}  // namespace

// Accepts only the one usual spelling of a number, so two different keys cannot mean the same
// index: "0" and "7" pass, "07" and "+7" do not. Ten digits cannot overflow the 64-bit sum, and
// 4294967296 is then refused by the range check.
std::optional<uint32_t> plainDecimal(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::vector<uint32_t> indexedKeys(const PropertySet& set, std::string_view prefix, std::string_view suffix,
                                  uint64_t n) {
    std::vector<uint32_t> out;
    // The map is ordered by text, so keys sharing the prefix are neighbours and the scan can stop
    // at the first one without it.
    for (auto it = set.lower_bound(std::string(prefix)); it != set.end(); ++it) {
        const std::string_view key = it->first;
        if (key.substr(0, prefix.size()) != prefix) break;
        // The length test keeps prefix and suffix from overlapping in a short key, which would
        // make the middle part's length wrap around.
        if (key.size() < prefix.size() + suffix.size() || key.substr(key.size() - suffix.size()) != suffix) continue;
        const auto i = plainDecimal(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
        if (i && *i < n) out.push_back(*i);
    }
    // Text order puts "10" before "2"; the sort restores number order.
    std::sort(out.begin(), out.end());
    return out;
}

// The first entry with this type and instance wins; the group is not compared.
std::optional<std::vector<uint8_t>> findPackageEntry(DbpfPackage& package, uint32_t type, uint32_t instance) {
    for (const DbpfEntry& entry : package.entries())
        if (entry.type == type && entry.instance == instance) return package.read(entry);
    return std::nullopt;
}

// Only hair and face are redirected, from category 128 to 8; other slots of 128 keep their own
// category.
uint32_t fallbackCategory(uint32_t category, uint32_t slot) {
    return category == 128 && (slot == kSlotHair || slot == kSlotFace) ? 8 : category;
}

AgedData skeletonKeyFor(DbpfPackage& package, const ResourceIndex&) { return skeletonKeyFor(package); }

AgedData skeletonKeyFor(DbpfPackage& package) {
    AgedData data;
    data.packagePath = package.path();
    const auto aged = findPackageEntry(package, kAgedDataType, 1);
    // The key list is looked up only once the property set is found, and the two must both be
    // present.
    const auto keyList = aged ? findPackageEntry(package, body_type::IDR3, 1) : std::nullopt;
    if (!aged || !keyList) throw FormatError(package.path().filename().string() + ": no AGED/3IDR 1");
    const PropertySet set = readPropertySet(*aged);
    data.keys = read3idr(*keyList);

    data.age = uintFieldOr(set, "age", 8);
    data.gender = uintFieldOr(set, "gender", 2);
    if (const std::string skin = property_set::field(set, "skincolor"); !skin.empty()) {
        // A tone id of 0 leaves the skin tone and its flag as they were.
        if (const uint32_t tone = morv::skinToneId(skin); tone != 0) {
            data.skinTone = static_cast<int32_t>(tone);
            data.skinToneSet = true;
        }
    }
    if (set.count("skeletonkeyidx") != 0) {
        const uint32_t g = uintFieldOr(set, "skeletonkeyidx", 0);
        if (g < data.keys.size()) {
            // The key holds only an instance id, so each known name is hashed with its "_cres"
            // ending and compared. An index out of range or an unknown id leaves skeletonName
            // unchanged.
            for (const char* name : kSkeletonNames)
                if (nameInstanceId(std::string(name) + "_cres") == data.keys[g].instance) data.skeletonName = name;
        }
    }

    // Only the elements the set holds are visited: a list count from the file never drives
    // more lookups than there are keys.
    const uint32_t listCount = uintFieldOr(set, "listcnt", 0);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> elements;  // (i, j, key index)
    for (auto it = set.lower_bound("le"); it != set.end() && it->first.rfind("le", 0) == 0; ++it) {
        const std::string_view rest = std::string_view(it->first).substr(2);
        const size_t bar = rest.find('_');
        // Keys have the form le<i>_<j>, for element j of list i; one without the bar or with a
        // non-decimal part is passed over.
        if (bar == std::string_view::npos) continue;
        const auto i = plainDecimal(rest.substr(0, bar));
        const auto j = plainDecimal(rest.substr(bar + 1));
        if (!i || !j || *i >= listCount) continue;
        // A list without its "ls" size is taken to have one element, so only j = 0 is kept.
        if (*j >= uintFieldOr(set, "ls" + std::to_string(*i), 1)) continue;
        elements.emplace_back(*i, *j, uintFieldOr(set, it->first, 0));
    }
    // Text order would put le0_10 before le0_2. The order has meaning later, as the first key of a
    // list is the part and the others are overlays.
    std::sort(elements.begin(), elements.end());
    for (const auto& [i, j, x] : elements) {
        if (x >= data.keys.size()) continue;
        const uint32_t code = uintFieldOr(set, "lk" + std::to_string(i), 0);
        // Lists that share a code are joined, in order of i. A code of 0x00010002 means category
        // 1, slot 2.
        data.lists[code].push_back(data.keys[x]);
    }
    return data;
}

std::string AgedData::ageGenderCode(bool unisex) const {
    // The lowest matching bit decides, and an age with none of the tested bits keeps 'a'. The
    // defaults, age 8 and gender 2, give "am".
    char letter = 'a';
    if (age & 0x1) letter = 'p';
    else if (age & 0x2) letter = 'c';
    else if (age & 0x4) letter = 't';
    else if (age & 0x10) letter = 'e';
    else if (age & 0x20) letter = 'b';
    const bool young = letter == 'p' || letter == 'c' || letter == 'b';
    return {letter, unisex && young ? 'u' : (gender & 0x1) != 0 ? 'f' : 'm'};
}

std::map<uint32_t, ResourceKey> AgedData::outfitParts(uint32_t category) const {
    std::map<uint32_t, ResourceKey> out;
    for (const auto& [code, list] : lists)
        if (((code >> 16) & category) != 0 && !list.empty()) out.emplace(code & 0xFFFF, list.front());
    return out;
}

std::map<uint32_t, ResourceKey> AgedData::dressMap(uint32_t category) const {
    std::map<uint32_t, ResourceKey> r = outfitParts(category);
    // A category with no parts at all is replaced whole by category 1.
    if (r.empty()) return outfitParts(1);
    for (const uint32_t s : {kSlotHair, kSlotFace}) {
        const uint32_t c = fallbackCategory(category, s);
        if (c == category) continue;
        std::map<uint32_t, ResourceKey> p = outfitParts(c);
        // The redirected category is tried first, then category 1. If neither has the slot, the
        // part the category itself supplied stays.
        if (p.count(s) == 0) p = outfitParts(1);
        if (const auto it = p.find(s); it != p.end()) r[s] = it->second;
    }
    if (category != 1) {
        // Only hair and face are borrowed here, and only when still absent; another missing slot
        // stays missing.
        for (const auto& [s, key] : outfitParts(1))
            if ((s == kSlotHair || s == kSlotFace) && r.count(s) == 0) r[s] = key;
    }
    return r;
}

std::vector<ResourceKey> AgedData::faceOverlays(uint32_t category) const {
    // The face's own category goes first, redirected from 128 to 8 as in dressMap, then category
    // 1. A list with a single key has no overlays and does not end the search.
    for (const uint32_t b : {fallbackCategory(category, kSlotFace), 1u}) {
        for (const auto& [code, list] : lists) {
            if (((code >> 16) & b) != 0 && (code & 0xFFFF) == kSlotFace && list.size() >= 2)
                return {list.begin() + 1, list.end()};
        }
    }
    return {};
}

}  // namespace qvt
