/*
 * Gathers two routing facts from a resource index: a cost per floor covering, keyed by lower-case
 * text, and the GUIDs of fences that can be walked over. Floor costs come first from the script's
 * floorPattern blocks, then from XML property sets, so a property set replaces a script cost under
 * the same key. Numbers in a set go through propertyUint, which answers a fallback for unusable
 * text.
 */
#include "modes/catalog_routing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "modes/catalog_script.h"
#include "res/resource_index.h"

namespace qvt {

namespace {

constexpr uint32_t kCoveringType = 0xCCA8E925;
constexpr uint32_t kFenceType = 0x2CB230B8;

PropertySet readSet(const ResourceIndex& index, const ResourceRef& ref) {
    const std::vector<uint8_t> bytes = index.readEntry(ref);
    return readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string withoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

// Decimal only, and parsing stops at the first other character: "12abc" gives 12 and "0x1F" gives
// 0, not the fallback.
uint32_t propertyUint(const PropertySet& set, std::string_view key, uint32_t fallback) {
    const auto it = set.find(std::string(key));
    if (it == set.end()) return fallback;
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtoul sets errno on overflow but never clears it, so an old ERANGE would turn a good value
    // into the fallback.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || errno == ERANGE || value > UINT32_MAX) return fallback;
    return static_cast<uint32_t>(value);
}

// No prefix or padding: 0x0A2F becomes "a2f".
std::string guidText(uint32_t guid) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", guid);
    return text;
}

std::map<std::string, float> readFloorRoutingCosts(const ResourceIndex& index) {
    std::map<std::string, float> costs;
    if (const std::filesystem::path root = catalogRoot(index); !root.empty()) {
        for (const CatalogBlock& block : readCatalogScript(catalogScriptPath(root, "floorPatterns.txt"), "floorPattern")) {
            if (block.front().size() < 2) continue;
            // A pattern without a routingcost line costs 1, while a property set without one costs
            // 0 below.
            float cost = 1.0f;
            for (const CatalogLine& line : block) {
                if (line.size() >= 2 && lowercased(line[0]) == "routingcost") cost = std::strtof(line[1].c_str(), nullptr);
            }
            costs[lowercased(withoutQuotes(block.front()[1]))] = cost;
        }
    }
    for (const ResourceRef& ref : index.entriesOfType(kCoveringType)) {
        const PropertySet set = readSet(index, ref);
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
        const PropertySet set = readSet(index, ref);
        if (propertyUint(set, "maywalkover", 0) != 0) fences.insert(propertyUint(set, "guid", 0));
    }
    return fences;
}

}  // namespace qvt
