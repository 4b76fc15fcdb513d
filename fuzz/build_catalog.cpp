// Reads arbitrary bytes as one of the build catalog's inputs, as the first byte chooses: a
// pattern, fence-arch or fence script, Terrain.ini, or a property set of each kind in a
// package of its own. The tokenizer's "config: ..." errors are the scripts' own; anything
// else escaping, or a crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "lot/house/build_catalog.h"
#include "platform/file_access.h"
#include "res/dbpf_writer.h"
#include "res/resource_index.h"
#include "tools/seeds/build_catalog_selector.h"

namespace {

using qvt::seeds::CatalogSelector;

// Traps instead of throwing, so no catch block can swallow a failed expectation.
void expect(bool condition) {
    if (!condition) __builtin_trap();
}

void readScript(CatalogSelector selector, std::string_view text) {
    switch (selector) {
        case CatalogSelector::FloorPatterns:
        case CatalogSelector::WallPatterns: {
            qvt::PatternMaterials patterns;
            try {
                qvt::readPatternScript(text, selector == CatalogSelector::FloorPatterns ? "floorPattern" : "wallPattern",
                                       patterns);
            } catch (const std::runtime_error&) {
                // Refused text ends the run quietly; the checks below see only what parsed.
                return;
            }
            qvt::BuildCatalog catalog;
            // Wall patterns are put in floorPatterns too, so the one lookup, floorMaterial, is
            // tried with names of both kinds.
            catalog.floorPatterns = patterns;
            for (const auto& [name, material] : patterns) expect(catalog.floorMaterial(name) == material);
            break;
        }
        case CatalogSelector::FenceArches:
            // No quote mark may be left inside a parsed model name.
            for (const qvt::FenceArch& arch : qvt::readFenceArches(text)) expect(arch.center.find('"') == std::string::npos);
            break;
        case CatalogSelector::Fences:
            // Text without a default fence passes; one that is found must not be a half wall.
            if (const auto fence = qvt::readDefaultFence(text)) expect(!fence->halfWall);
            break;
        default: (void)qvt::readWaterRenderParameters(text); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size test comes first, as it guards the read of data[0]; the range test makes the cast
    // below yield a known selector.
    if (size < 1 || data[0] >= qvt::seeds::kCatalogSelectorCount) return 0;
    const auto selector = static_cast<CatalogSelector>(data[0]);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Relies on the enumerators' order: the script kinds come before RoofPattern, the property set
    // kinds from it onwards.
    if (selector < CatalogSelector::RoofPattern) {
        readScript(selector, rest);
        return 0;
    }
    // Indexed by the distance from RoofPattern, so the order here must follow the enumerators:
    // RoofPattern itself picks entry 0.
    static const uint32_t kTypes[] = {qvt::kRoofPatternType, qvt::kFenceType, qvt::kPatternMaterialType};
    qvt::DbpfWriter writer;
    writer.add({kTypes[static_cast<size_t>(selector) - static_cast<size_t>(CatalogSelector::RoofPattern)], 0x7F000000, 1, 0},
               std::vector<uint8_t>(data + 1, data + size), false);
    // The package lives in memory, so a run writes no file for it.
    const auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("catalog.package", writer.serialize());
    const qvt::ResourceIndex index(std::vector<std::filesystem::path>{"catalog.package"}, nullptr, files);
    const qvt::BuildCatalog catalog = qvt::readBuildCatalog(index, "/nonexistent/qvt-fuzz/Res");
    // One resource went in, so the three lists together may hold one entry at most; bytes that are
    // not a usable property set may give none.
    expect(catalog.roofPatterns.size() + catalog.fences.size() + catalog.materialsByGuid.size() <= 1);
    return 0;
}
