// Reads arbitrary bytes as one input of build mode's catalog, as the first byte chooses: a
// property set of one kind, the STR# 139 of "Text/Build.package", the first brush mask, or
// one catalog script of a data folder written for the run; then the catalog, the railing
// price, every lookup with the input as the text, and the routing costs and walk-over
// fences lot loading reads from the same catalog. No exception may escape, and the
// catalog keeps its invariants.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/memory_temp.h"
#include "modes/rules/build_mode_catalog.h"
#include "modes/rules/catalog_routing.h"
#include "modes/rules/catalog_script.h"
#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/build_mode_catalog_selector.h"

namespace {

namespace fs = std::filesystem;
using qvt::seeds::BuildModeCatalogSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// A data folder "Res" of its own for the run, removed when the run ends.
struct DataFolder {
    fs::path root = fs::temp_directory_path() / ("qvt-fuzz-build-mode-" + std::to_string(getpid()));
    fs::path res = root / "Res";
    DataFolder() { fs::create_directories(res / "Catalog" / "Scripts"); }
    ~DataFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const DataFolder& folder() {
    static const DataFolder data;
    return data;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> textOf(const std::string& s) { return {s.begin(), s.end()}; }

template <typename Entry>
bool ordered(const std::vector<Entry>& list) {
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].cost < list[i - 1].cost || (list[i].cost == list[i - 1].cost && list[i].name < list[i - 1].name))
            return false;
    return true;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    if (size < 1 || data[0] >= seeds::kBuildModeCatalogSelectorCount) return 0;
    const auto selector = static_cast<BuildModeCatalogSelector>(data[0]);
    const std::vector<uint8_t> body(data + 1, data + size);
    const DataFolder& dir = folder();

    // Every input at its default, then the chosen one replaced by the body.
    const char* const scripts[] = {"modularstairs.txt", "fencearches.txt", "fireplaces.txt", "roofs.txt",
                                   "userToolProxies.txt", "floorPatterns.txt"};
    const char* const defaults[] = {"modularStairs 1\n catalogTextIndex 0\n objectid step 0x10\n",
                                    "fenceArch 2\n catalogTextIndex 1\n archCenterModel \"c\"\n",
                                    "fireplace 3\n mantle \"Fireplace - A\"\n catalogTextIndex 0\n",
                                    "roof 7\n catalogTextIndex 1\n thumbnailResource 0 0x1\n",
                                    "userToolProxy 0x2C7BF690\n catalogTextIndex 1\n",
                                    "floorPattern \"Wood\"\n routingCost 2.5\n"};
    const auto scriptSelector = [](size_t i) {
        return i < 5 ? static_cast<size_t>(BuildModeCatalogSelector::ModularStairs) + i
                     : static_cast<size_t>(BuildModeCatalogSelector::FloorPatterns);
    };
    for (size_t i = 0; i < std::size(scripts); ++i) {
        const bool chosen = static_cast<size_t>(selector) == scriptSelector(i);
        writeFile(dir.res / "Catalog" / "Scripts" / scripts[i], chosen ? body : textOf(defaults[i]));
    }
    constexpr uint32_t kStr = 0x53545223;
    const std::vector<uint8_t> text = selector == BuildModeCatalogSelector::BuildText
                                          ? body
                                          : writeStringTable({"5", "Escada", "", "9", "Arco", "Um arco"});
    test::writePackage(dir.res / "Text" / "Build.package",
                       {{{kStr, 1, 139, 0}, text}, {{kStr, 1, 140, 0}, text}, {{kStr, 1, 143, 0}, text}});
    const uint32_t setTypes[] = {0xCCA8E925, 0x2CB230B8, 0x4DCADB7E, 0xACA8EA06};
    const PropertySet defaultSet{{"type", "floor"}, {"guid", "12"}, {"material", "m"}, {"rail", "r"},
                                 {"texturetname", "t"}, {"texturetop", "t"}, {"stringsetid", "139"},
                                 {"routingcost", "3"}, {"maywalkover", "1"},
                                 {"stringsetgroupid", "1"}};
    std::vector<test::PackageResource> sets;
    for (size_t i = 0; i < 4; ++i)
        sets.push_back({{setTypes[i], 0x7F000000, 1, 0},
                        static_cast<size_t>(selector) == i ? body : writePropertySetXml(defaultSet)});
    std::vector<uint8_t> mask = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 0, 8, 0};
    mask.resize(18 + 1024, 7);
    sets.push_back({{0x856DDBAC, 0x4B72DA28, 0x6B96E0A2, 0}, selector == BuildModeCatalogSelector::BrushMask ? body : mask});
    test::writePackage(dir.res / "sets.package", sets);

    const ResourceIndex index(std::vector<fs::path>{dir.res / "Text" / "Build.package", dir.res / "sets.package"},
                              nullptr);
    const BuildModeCatalog catalog = readBuildModeCatalog(index);
    for (const BuildCatalogEntry& e : catalog.floors) expect(e.guid != 0 && !e.material.empty() && e.isFloor);
    for (const BuildCatalogEntry& e : catalog.walls) expect(e.guid != 0 && !e.material.empty() && !e.isFloor);
    for (const FenceCatalogEntry& e : catalog.fences) expect(e.guid != 0 && !e.rail.empty());
    for (const auto* m : {&catalog.brushMask1, &catalog.brushMask2, &catalog.brushMask3})
        expect(m->empty() || m->size() == 1024);
    expect(ordered(catalog.floors) && ordered(catalog.walls) && ordered(catalog.fences));
    expect(catalog.fenceArches.size() <= 1 + body.size());
    (void)readRailingToolPrice(index);
    // What lot loading takes from the same catalog for routing: names and GUID texts lower-cased.
    for (const auto& [name, cost] : readFloorRoutingCosts(index))
        expect(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
    (void)readWalkOverFences(index);

    const std::string key(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(body.size(), 40)));
    const auto inList = [](const auto* found, const auto& list) {
        return !found || (found >= list.data() && found < list.data() + list.size());
    };
    expect(inList(catalog.findPattern(key, true), catalog.floors));
    expect(inList(catalog.findPattern(key, false), catalog.walls));
    expect(inList(catalog.findFence(key), catalog.fences));
    expect(inList(catalog.findRoofPattern(key), catalog.roofPatterns));
    expect(inList(catalog.findTerrainPaint(key), catalog.terrainPaints));
    for (const BuildCatalogEntry* e : catalog.patternsOfSubsort(true, key)) expect(e->subsort == key || key.empty());
    (void)catalog.roofById(7);
    (void)catalog.modularStairsById(1);
    return 0;
}
