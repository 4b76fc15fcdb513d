/*
 * Builds the build mode catalog from a resource index and answers lookups in it. Each kind of
 * property set goes through one reader that filters hidden sets, replaces their texts with those
 * of the string table and appends an entry; scripts add the remaining lists, and sorting comes
 * last because the order depends on the final names. Lookups scan the lists from the front, so
 * that order also decides which of several matches wins. Finished catalogs are kept in a list
 * shared by the whole process behind one mutex, and callers get copies.
 */
#include "modes/rules/build_mode_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "modes/rules/catalog_routing.h"
#include "modes/rules/catalog_script.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {

// No prefix and no leading zeros: 0x0000ABCD gives "abcd". Text compared with it must be written
// the same way.
std::string BuildCatalogEntry::guidText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(guid));
    return text;
}

const BuildCatalogEntry* BuildModeCatalog::patternByGuid(uint32_t guid) const {
    for (const BuildCatalogEntry& entry : floors)
        if (entry.guid == guid) return &entry;
    for (const BuildCatalogEntry& entry : walls)
        if (entry.guid == guid) return &entry;
    return nullptr;
}

const FenceCatalogEntry* BuildModeCatalog::fenceByGuid(uint32_t guid) const {
    for (const FenceCatalogEntry& entry : fences)
        if (entry.guid == guid) return &entry;
    return nullptr;
}

const ModularStairsEntry* BuildModeCatalog::modularStairsById(int32_t id) const {
    for (const ModularStairsEntry& entry : modularStairs)
        if (entry.id == id) return &entry;
    return nullptr;
}

namespace {

constexpr uint32_t kCoveringType = 0xCCA8E925;
constexpr uint32_t kFenceType = 0x2CB230B8;
constexpr uint32_t kTerrainPaintType = 0x4DCADB7E;
constexpr uint32_t kRoofPatternType = 0xACA8EA06;
constexpr uint32_t kStringTableType = 0x53545223;
constexpr uint32_t kBrushMaskType = 0x856DDBAC;
constexpr uint32_t kBrushMaskGroup = 0x4B72DA28;
constexpr uint32_t kBrushMaskInstances[3] = {0x6B96E0A2, 0x8B96E0CF, 0x8B731811};

// Four numbers of at most 10 characters, three spaces and the closing zero need 44 of the 64
// bytes.
std::string keyText(const ResourceKey& key) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%X 0x%X 0x%X 0x%X", key.type, key.group, key.instance, key.instanceHigh);
    return text;
}

// Every property set of the type in index order; one whose bytes cannot be read costs its
// own entry, reported once, not the whole catalog.
template <typename F>
void forEachSet(const ResourceIndex& index, uint32_t type, F&& f) {
    for (const ResourceRef& ref : index.entriesOfType(type)) {
        std::vector<uint8_t> bytes;
        try {
            bytes = index.readEntry(ref);
        } catch (const DbpfError& error) {
            reportOnce("build catalog", keyText(ref.entry->key()), error.what());
            continue;
        } catch (const QfsError& error) {
            reportOnce("build catalog", keyText(ref.entry->key()), error.what());
            continue;
        }
        // Parsing and the callback run outside the try, so an exception from them is not reported
        // here but passes to the caller. The view points into bytes, which must outlive the call.
        f(readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
}

bool shown(const PropertySet& set) {
    // A set with neither field is shown: a missing "showincatalog" counts as 1 and a missing
    // "deprecated" as 0. An unreadable number falls back the same way.
    return propertyUint(set, "showincatalog", 1) != 0 && propertyUint(set, "deprecated", 0) == 0;
}

// The name and description of the STR# the set names, where they are not empty.
void localise(const ResourceIndex& index, const PropertySet& set, std::string& name, std::string& description) {
    const ResourceKey key{kStringTableType, propertyUint(set, "stringsetgroupid", 0), propertyUint(set, "stringsetid", 0), 0};
    try {
        const std::optional<std::vector<uint8_t>> bytes = index.load(key);
        // Without a string table the name and description the caller took from the property set
        // stay as they are.
        if (!bytes) return;
        const StringTable table = parseStringTable(*bytes);
        // String 0 is the name and string 1 the description. Each is replaced on its own, so a
        // table with only a name leaves the description alone.
        if (std::string text = table.get(0, uiLanguageCode()); !text.empty()) name = std::move(text);
        if (std::string text = table.get(1, uiLanguageCode()); !text.empty()) description = std::move(text);
    } catch (const std::exception& error) {
        reportOnce("build catalog strings", name, error.what());
    }
}

// The 1024 weights of an uncompressed 8-bit grey 32 by 32 TGA; empty for anything else.
std::vector<uint8_t> brushMask(const ResourceIndex& index, uint32_t instance) {
    const ResourceKey key{kBrushMaskType, kBrushMaskGroup, instance, 0};
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = index.load(key);
    } catch (const DbpfError& error) {
        reportOnce("build catalog", keyText(key), error.what());
    } catch (const QfsError& error) {
        reportOnce("build catalog", keyText(key), error.what());
    }
    if (!bytes) return {};
    const std::vector<uint8_t>& b = *bytes;
    const size_t size = b.size();
    // A TGA header has 18 bytes, and 18 + 1024 weights make 1042, the least size accepted. The
    // size is tested first, so the header bytes read after it are there. Byte 2 is the image type,
    // where 3 is uncompressed grey, and byte 16 the bits per pixel.
    if (size <= 1041 || b[2] != 3 || b[16] != 8) return {};
    // Width and height are stored low byte first: 32 is the bytes 0x20 0x00.
    if ((b[12] | b[13] << 8) != 32 || (b[14] | b[15] << 8) != 32) return {};
    // Byte 0 is the length of an optional text between header and pixels. With 10 there, the file
    // needs 1052 bytes and the weights start at offset 28.
    if (size < size_t{b[0]} + 1042) return {};
    const auto first = b.begin() + 18 + b[0];
    return {first, first + 1024};
}

// Gives a strict order, as the standard sorts require: two entries equal in cost and name are less
// in neither direction.
bool byCostThenName(const auto& a, const auto& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    return a.name < b.name;
}

struct CacheRecord {
    uint64_t indexSerial = 0;
    size_t coveringCount = 0;
    size_t packageCount = 0;  // packages are only ever added: the same count, the same coverings
    BuildModeCatalog catalog;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold cacheMutex() while using the list: push_back may move the records while another thread
// reads them.
std::vector<CacheRecord>& cache() {
    static std::vector<CacheRecord> records;
    return records;
}

// "0x" and at least one more character.
bool guidForm(const std::string& text) { return text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// Base 16 accepts the "0x" prefix and stops at the first character that is no digit: "0x1aF" gives
// 431, and "0xzz" gives 0.
uint32_t guidOf(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

// Only the field is lowered here, so the key must come in lower case. An empty key is found in
// every field.
bool holds(const std::string& field, const std::string& key) { return lowercased(field).find(key) != std::string::npos; }

}  // namespace

std::string propertyText(const PropertySet& set, std::string_view key) {
    const auto it = set.find(std::string(key));
    return it == set.end() ? std::string() : it->second;
}

const RoofCatalogEntry* BuildModeCatalog::roofById(int32_t id) const {
    for (const RoofCatalogEntry& entry : roofs)
        if (entry.id == id) return &entry;
    return nullptr;
}

const BuildCatalogEntry* BuildModeCatalog::findPattern(const std::string& text, bool floorList) const {
    const std::vector<BuildCatalogEntry>& list = floorList ? floors : walls;
    // Text in GUID form is settled here: an unknown GUID gives null and is not tried as a name.
    if (guidForm(text)) {
        const uint32_t guid = guidOf(text);
        for (const BuildCatalogEntry& entry : list)
            if (entry.guid == guid) return &entry;
        return nullptr;
    }
    const std::string key = lowercased(text);
    // The exact pass covers the whole list before any partial match counts. With "Red Brick" ahead
    // of "Brick", the text "brick" finds "Brick"; the text "red" matches nothing exactly and finds
    // "Red Brick" in the second pass.
    for (const BuildCatalogEntry& entry : list)
        if (lowercased(entry.material) == key || lowercased(entry.name) == key || entry.guidText() == key) return &entry;
    for (const BuildCatalogEntry& entry : list)
        if (holds(entry.material, key) || holds(entry.name, key)) return &entry;
    return nullptr;
}

const FenceCatalogEntry* BuildModeCatalog::findFence(const std::string& text) const {
    if (guidForm(text)) return fenceByGuid(guidOf(text));
    const std::string key = lowercased(text);
    for (const FenceCatalogEntry& entry : fences)
        if (lowercased(entry.name) == key || lowercased(entry.rail) == key) return &entry;
    for (const FenceCatalogEntry& entry : fences)
        if (holds(entry.name, key) || holds(entry.rail, key)) return &entry;
    return nullptr;
}

const TextureCatalogEntry* BuildModeCatalog::findRoofPattern(const std::string& text) const {
    if (guidForm(text)) {
        const uint32_t guid = guidOf(text);
        for (const TextureCatalogEntry& entry : roofPatterns)
            if (entry.guid == guid) return &entry;
        return nullptr;
    }
    const std::string key = lowercased(text);
    // With a single pass, an earlier entry that merely contains the text wins over a later one
    // that equals it.
    for (const TextureCatalogEntry& entry : roofPatterns)
        if (holds(entry.texture, key) || holds(entry.name, key)) return &entry;
    return nullptr;
}

const TextureCatalogEntry* BuildModeCatalog::findTerrainPaint(const std::string& text) const {
    // There is no GUID form here: "0x12" is looked up as a texture or name like other text.
    const std::string key = lowercased(text);
    for (const TextureCatalogEntry& entry : terrainPaints)
        if (lowercased(entry.texture) == key || lowercased(entry.name) == key) return &entry;
    for (const TextureCatalogEntry& entry : terrainPaints)
        if (holds(entry.texture, key) || holds(entry.name, key)) return &entry;
    return nullptr;
}

// The pointers lead into this catalog's own lists, so they end with the catalog and with any
// change to those lists. Subsorts are stored in lower case, so "Brick" finds nothing where "brick"
// does.
std::vector<const BuildCatalogEntry*> BuildModeCatalog::patternsOfSubsort(bool floorList, const std::string& subsort) const {
    std::vector<const BuildCatalogEntry*> out;
    for (const BuildCatalogEntry& entry : floorList ? floors : walls)
        if (subsort.empty() || entry.subsort == subsort) out.push_back(&entry);
    return out;
}

BuildModeCatalog readBuildModeCatalog(const ResourceIndex& index) {
    BuildModeCatalog catalog;
    forEachSet(index, kCoveringType, [&](const PropertySet& set) {
        const std::string type = propertyText(set, "type");
        // Returning leaves only this set out; forEachSet goes on with the next.
        if ((type != "floor" && type != "wall") || !shown(set)) return;
        BuildCatalogEntry entry;
        entry.guid = propertyUint(set, "guid", 0);
        entry.isFloor = type == "floor";
        entry.material = propertyText(set, "material");
        entry.subsort = lowercased(propertyText(set, "subsort"));
        entry.cost = static_cast<int32_t>(propertyUint(set, "cost", 0));
        entry.name = propertyText(set, "name");
        entry.description = propertyText(set, "description");
        localise(index, set, entry.name, entry.description);
        // An entry needs both a GUID, by which lookups find it, and a material. A missing or
        // unreadable GUID reads as 0 and drops the set.
        if (entry.guid == 0 || entry.material.empty()) return;
        (entry.isFloor ? catalog.floors : catalog.walls).push_back(std::move(entry));
    });
    forEachSet(index, kFenceType, [&](const PropertySet& set) {
        if (!shown(set)) return;
        FenceCatalogEntry entry;
        entry.guid = propertyUint(set, "guid", 0);
        entry.cost = static_cast<int32_t>(propertyUint(set, "cost", 0));
        entry.name = propertyText(set, "name");
        entry.description = propertyText(set, "description");
        entry.rail = propertyText(set, "rail");
        entry.diagRail = propertyText(set, "diagrail");
        entry.post = propertyText(set, "post");
        entry.mayWalkOver = propertyUint(set, "maywalkover", 0) != 0;
        localise(index, set, entry.name, entry.description);
        if (entry.guid != 0 && !entry.rail.empty()) catalog.fences.push_back(std::move(entry));
    });
    // One reader serves both texture lists; needGuid chooses the field an entry cannot do without.
    // Terrain paints need a texture and may have GUID 0, roof patterns need a GUID and may have an
    // empty texture.
    const auto textures = [&](uint32_t type, const char* textureKey, std::vector<TextureCatalogEntry>& out, bool needGuid) {
        forEachSet(index, type, [&](const PropertySet& set) {
            if (!shown(set)) return;
            TextureCatalogEntry entry;
            entry.guid = propertyUint(set, "guid", 0);
            entry.texture = propertyText(set, textureKey);
            entry.name = propertyText(set, "name");
            entry.description = propertyText(set, "description");
            localise(index, set, entry.name, entry.description);
            if (needGuid ? entry.guid != 0 : !entry.texture.empty()) out.push_back(std::move(entry));
        });
    };
    textures(kTerrainPaintType, "texturetname", catalog.terrainPaints, false);
    textures(kRoofPatternType, "texturetop", catalog.roofPatterns, true);
    // Names compare byte by byte, so "Zinc" comes before "adobe".
    const auto byName = [](const TextureCatalogEntry& a, const TextureCatalogEntry& b) { return a.name < b.name; };
    std::sort(catalog.roofPatterns.begin(), catalog.roofPatterns.end(), byName);
    std::sort(catalog.terrainPaints.begin(), catalog.terrainPaints.end(), byName);
    catalog.brushMask1 = brushMask(index, kBrushMaskInstances[0]);
    catalog.brushMask2 = brushMask(index, kBrushMaskInstances[1]);
    catalog.brushMask3 = brushMask(index, kBrushMaskInstances[2]);
    // Without a catalog root the script lists stay empty and the railing price stays 0; the lists
    // read above are kept.
    if (const std::filesystem::path root = catalogRoot(index); !root.empty()) {
        const std::filesystem::path scripts = root / "Catalog" / "Scripts";
        catalog.modularStairs = readModularStairs(index, scripts);
        catalog.railingStepPrice = readRailingToolPrice(index);
        catalog.fenceArches = readFenceArches(index, scripts);
        catalog.fireplaces = readFireplaces(index, scripts);
        catalog.roofs = readRoofs(index, scripts);
    }
    const auto ordered = [](auto& list) {
        // Stable, so entries with equal cost and name keep the order in which the index gave them.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return byCostThenName(a, b); });
    };
    ordered(catalog.fences);
    ordered(catalog.floors);
    ordered(catalog.walls);
    return catalog;
}

// Looks in the cache twice, cheapest test first. Say a catalog was read at 10 packages with 500
// coverings: at 10 packages the first search returns it without counting, at 12 packages with
// still 500 coverings the second one does, and at 501 the catalog is read anew.
BuildModeCatalog loadBuildModeCatalog(const ResourceIndex& index) {
    const size_t packages = index.packageCount();
    {
        const std::lock_guard lock(cacheMutex());
        // The returned copy is made before the lock is released, since a return value is built
        // before local objects are destroyed.
        for (const CacheRecord& record : cache())
            if (record.indexSerial == index.serial() && record.packageCount == packages) return record.catalog;
    }
    // Packages came in since (or none was read): the coverings decide.
    const size_t count = index.entriesOfType(kCoveringType).size();
    {
        const std::lock_guard lock(cacheMutex());
        for (const CacheRecord& record : cache())
            if (record.indexSerial == index.serial() && record.coveringCount == count) return record.catalog;
    }
    BuildModeCatalog catalog = readBuildModeCatalog(index);
    // The lock is not held during the long read, so two threads may both read and append a record
    // for the same index. Later searches take the first that fits.
    const std::lock_guard lock(cacheMutex());
    cache().push_back({index.serial(), count, packages, catalog});
    return catalog;
}

}  // namespace qvt
