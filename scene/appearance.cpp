#include "scene/appearance.h"

#include <cctype>
#include <cstdio>

namespace qvt {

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

constexpr std::string_view kGuidTail = "-0000-0000-0000-000000000000";

}  // namespace

std::string guidText(uint32_t id) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x", id);
    return std::string(text) + std::string(kGuidTail);
}

uint32_t parseGuidId(std::string_view text) {
    if (text.size() != 36 || text.substr(8) != kGuidTail) return 0;
    uint32_t id = 0;
    for (const char c : text.substr(0, 8)) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0) break;
        id = id << 4 | static_cast<uint32_t>(digit);
    }
    return id;
}

PartCatalog loadPartCatalog(const ResourceIndex&) { return {}; }

std::shared_ptr<const FaceStructure> buildFaceStructure(FaceLibrary&, const std::string&, uint32_t) {
    return std::make_shared<const FaceStructure>();
}

FaceStructure applyFaceMorphs(FaceLibrary&, const FaceStructure& first, const FaceStructure& second,
                              const std::vector<std::pair<std::string, int32_t>>& regions) {
    // Without face data there is nothing to blend region by region: the face of the
    // parent most regions come from stands for the child's.
    size_t fromSecond = 0;
    for (const auto& [region, parent] : regions) fromSecond += parent != 0;
    return 2 * fromSecond > regions.size() ? second : first;
}

void chooseDefaultParts(const PartCatalog&, Appearance&, uint32_t) {}

std::vector<const CatalogPart*> partsForAgeGender(const PartCatalog&, uint32_t, uint32_t, uint32_t) { return {}; }

std::vector<const CatalogPart*> partsOfSubtype(const PartCatalog&, uint32_t, uint32_t, uint32_t) { return {}; }

std::string partFamily(const CatalogPart& part) {
    const auto it = part.find("family");
    std::string family = it == part.end() ? std::string() : it->second;
    for (char& c : family) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return family;
}

}  // namespace qvt::morv
