/*
 * Reads from the catalog what routing needs: the cost of walking on each floor pattern and the
 * fences that can be walked over. Both readers go through the property sets of one type and skip a
 * set whose bytes cannot be read. The floor costs also take in a catalog script, read first so
 * that a property set with the same key replaces its value. The number parser here also serves the
 * catalog reader.
 */
#include "modes/rules/catalog_routing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "modes/rules/catalog_script.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/warn_once.h"

namespace qvt {

namespace {

void reportUnreadable(const ResourceRef& ref, const char* message) {
    const ResourceKey key = ref.entry->key();
    char text[64];
    std::snprintf(text, sizeof text, "0x%X 0x%X 0x%X 0x%X", key.type, key.group, key.instance, key.instanceHigh);
    reportOnce("build catalog", text, message);
}

constexpr uint32_t kCoveringType = 0xCCA8E925;
constexpr uint32_t kFenceType = 0x2CB230B8;

// The set, or none when its bytes cannot be read: that one resource is reported once and
// skipped, so a broken package does not stop every lot load.
std::optional<PropertySet> readSet(const ResourceIndex& index, const ResourceRef& ref) {
    std::vector<uint8_t> bytes;
    try {
        bytes = index.readEntry(ref);
    } catch (const DbpfError& error) {
        reportUnreadable(ref, error.what());
        return std::nullopt;
    } catch (const QfsError& error) {
        reportUnreadable(ref, error.what());
        return std::nullopt;
    }
    return readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Removes every quote in the text, not just an outer pair.
std::string withoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

// Reads decimal digits and ignores what follows them: "12abc" gives 12 and "0x10" gives 0. Text
// without a leading number, or a value over 4294967295, gives the fallback.
uint32_t propertyUint(const PropertySet& set, std::string_view key, uint32_t fallback) {
    const auto it = set.find(std::string(key));
    if (it == set.end()) return fallback;
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an older ERANGE would
    // turn a good number into the fallback.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || errno == ERANGE || value > UINT32_MAX) return fallback;
    return static_cast<uint32_t>(value);
}

std::string guidText(uint32_t guid) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", guid);
    return text;
}

// The map mixes two kinds of key: the lower-case pattern name for script blocks and the GUID in
// hexadecimal for property sets. A lookup must use the matching form.
std::map<std::string, float> readFloorRoutingCosts(const ResourceIndex& index) {
    std::map<std::string, float> costs;
    if (const std::filesystem::path root = catalogRoot(index); !root.empty()) {
        for (const CatalogBlock& block : readCatalogScript(catalogScriptPath(root, "floorPatterns.txt"), "floorPattern")) {
            if (block.front().size() < 2) continue;
            // A script pattern without a cost line gets 1, while a floor property set without the
            // field gets 0 below.
            float cost = 1.0f;
            for (const CatalogLine& line : block) {
                // When a block has several cost lines, the last one counts.
                if (line.size() >= 2 && lowercased(line[0]) == "routingcost") cost = std::strtof(line[1].c_str(), nullptr);
            }
            costs[lowercased(withoutQuotes(block.front()[1]))] = cost;
        }
    }
    for (const ResourceRef& ref : index.entriesOfType(kCoveringType)) {
        const std::optional<PropertySet> read = readSet(index, ref);
        if (!read) continue;
        const PropertySet& set = *read;
        const auto type = set.find("type");
        if (type == set.end() || type->second != "floor") continue;
        const auto cost = set.find("routingcost");
        costs[guidText(propertyUint(set, "guid", 0))] = cost == set.end() ? 0.0f : std::strtof(cost->second.c_str(), nullptr);
    }
    return costs;
}

std::set<uint32_t> readWalkOverFences(const ResourceIndex& index) {
    std::set<uint32_t> fences;
    for (const ResourceRef& ref : index.entriesOfType(kFenceType)) {
        const std::optional<PropertySet> read = readSet(index, ref);
        if (!read) continue;
        const PropertySet& set = *read;
        // A set without the field counts as 0, so its fence is left out.
        if (propertyUint(set, "maywalkover", 0) != 0) fences.insert(propertyUint(set, "guid", 0));
    }
    return fences;
}

}  // namespace qvt
