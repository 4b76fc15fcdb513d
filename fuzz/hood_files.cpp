// The neighborhood's files as the first byte chooses, read and edited in a user folder of
// the process's own (the edit tests' neighborhood, copied afresh for each input): the
// decorations' catalog, models and flags from a decoration property set; the terrain
// configuration from a "Sys" folder; the camera's pivot text; the Lots & Houses bin with a
// lot package in it, placed back with its family; a lot template (of both a new lot's
// sizes and lot 1's), placed as a new lot and as the package of lot 1 without one; and
// lot 1's package, rewritten, moved and moved to the bin. The readers' documented errors
// may escape (FormatError, DbpfError, QfsError, the number conversions', the file
// system's and the terrain files' runtime errors); an edit answers with its result, and
// whatever it did leaves a neighborhood that loads.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/neighborhood_loader.h"
#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "modes/hood/hood_camera.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/lot_bin.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/package_rewrite.h"
#include "modes/hood_world/terrain_config.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/hood_files_selector.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;
using seeds::HoodFilesSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

struct Fixture {
    hood::testing::HoodFolder pristine;
    test::TempDir work{"qvt-fuzz-hood-files"};
    fs::path user = work / "user";
    fs::path folder = user / "Neighborhoods" / "N001";
    fs::path bin = user / "LotCatalog";
    fs::path templates = work / "LotTemplates";
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The user's folder as the edit tests made it, and no templates of the input's.
void resetFolder(Fixture& f) {
    fs::remove_all(f.user);
    fs::remove_all(f.templates);
    fs::copy(f.pristine.dir / "user", f.user, fs::copy_options::recursive);
}

// Where the edits try a lot first (the tests' free places, others, off the neighborhood);
// a refusal there tries a free place of the tests'.
struct Place {
    int32_t x, y;
    int facing;
};
constexpr Place kPlaces[] = {{9, 8, 3}, {9, 7, 3}, {8, 8, 0}, {-1, 3, 1}, {12, 2, 2}};

void expectLoads(const Fixture& f) {
    try {
        (void)hood::loadNeighborhoodPackage(f.folder, false);
    } catch (const std::exception&) {
        __builtin_trap();  // an edit left a neighborhood that does not load
    }
}

void decorations(std::string_view body) {
    auto files = std::make_shared<MemoryFiles>();
    test::DecorationSpec tree;
    tree.guid = 0x71;
    tree.name = "Ipe";
    tree.modelname = "tree_ipe";
    tree.sort = "flora";
    std::vector<test::PackageResource> resources = {test::decorationResource(tree, 1)};
    resources.push_back({{hood::kDecorationType, 0x7F000001, 2, 0}, std::vector<uint8_t>(body.begin(), body.end())});
    test::putPackage(*files, "decor.package", resources);
    const ResourceIndex index(std::vector<fs::path>{"decor.package"}, nullptr, files);
    try {
        // A GUID of "0" is a GUID; the model and the sort are never empty.
        for (const hood::DecorProduct& p : hood::readDecorCatalog(index)) expect(!p.modelname.empty() && !p.sort.empty());
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    try {
        for (const auto& [guid, model] : hood::readDecorModels(index)) expect(model.ends_with("_cres"));
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    (void)hood::readDecorFlags(index);
}

void terrainTexts(const Fixture& f, std::string_view body) {
    const fs::path sys = f.work / "Sys";
    fs::remove_all(sys);
    fs::create_directories(sys);
    const char* const names[] = {"NeighborhoodTerrain.ini", "Neighborhood.ini", "Terrain.ini"};
    size_t at = 0;
    for (const char* name : names) {
        if (at > body.size()) break;
        const size_t end = std::min(body.find('\0', at), body.size());
        if (end > at) writeFile(sys / name, body.substr(at, end - at));
        at = end + 1;
    }
    try {
        const hood::TerrainConfig config = hood::loadTerrainConfig(sys);
        for (const auto& [id, paint] : config.paints) expect(paint.variantCount >= 1);
    } catch (const std::runtime_error&) {
        // "no NeighborhoodTerrain.ini in", "cannot open", and the file system's
    }
}

void binLot(Fixture& f, std::string_view body, uint32_t choice) {
    writeFile(f.bin / "cx_00000002.package", body);
    const std::vector<hood::BinLot> lots = hood::readLotCatalog(f.bin);
    expect(lots.size() <= 1);
    for (const hood::BinLot& lot : lots) {
        const test::LoadedWorld world(f.folder, hood::testing::decorFlags());
        const Place& at = kPlaces[choice % std::size(kPlaces)];
        if (!hood::placeLotFromBin(f.folder, world.context, lot, at.x, at.y, at.facing, f.pristine.game).ok)
            (void)hood::placeLotFromBin(f.folder, world.context, lot, 9, 8, 3, f.pristine.game);
        expectLoads(f);
    }
}

void lotTemplate(Fixture& f, std::string_view body, uint32_t choice) {
    for (const char* name : {"LotTemplate30x30.package", "LotTemplate40x30.package", "LotTemplate30x40.package"})
        writeFile(f.templates / name, body);
    {
        const test::LoadedWorld world(f.folder, hood::testing::decorFlags());
        const Place& at = kPlaces[choice % std::size(kPlaces)];
        if (!hood::placeEmptyLot(f.folder, world.context, {3, 3}, at.x, at.y, at.facing, f.pristine.game, "N001", 0,
                                 f.templates)
                 .ok)
            (void)hood::placeEmptyLot(f.folder, world.context, {3, 3}, 9, 8, 3, f.pristine.game, "N001", 0, f.templates);
    }
    expectLoads(f);
    fs::remove(f.folder / "Lots" / "N001_Lot1.package");
    (void)hood::placeLotFromTemplate(f.folder, 1, f.templates, f.pristine.game);
    expectLoads(f);
}

void lotPackage(Fixture& f, std::string_view body, uint32_t choice) {
    const fs::path package = f.folder / "Lots" / "N001_Lot1.package";
    writeFile(package, body);
    const fs::path copy = f.work / "copy.package";
    writeFile(copy, body);
    try {
        hood::rewritePackage(copy, {{{hood::kLotDescriptionType, 0}, {1, 2, 3}}, {{0x53545223, 1}, {}}},
                             {{0x46414D49, 1}, {0xDEADBEEF, 0}});
        (void)hood::readResources(copy, {{hood::kLotDescriptionType, 0}, {0x53545223, 1}});
        (void)hood::readResourcesOfInstance(copy, 1);
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
    {
        const test::LoadedWorld world(f.folder, hood::testing::decorFlags());
        const Place& at = kPlaces[choice % std::size(kPlaces)];
        if (!hood::moveLot(f.folder, world.context, 1, at.x, at.y, at.facing, f.pristine.game).ok)
            (void)hood::moveLot(f.folder, world.context, 1, 9, 7, 3, f.pristine.game);
    }
    expectLoads(f);
    (void)hood::moveLotToBin(f.folder, 1, f.bin, f.pristine.game);
    expectLoads(f);
    (void)hood::readLotCatalog(f.bin);
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::preferMemoryTemporaryFolder();
    (void)fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] >= seeds::kHoodFilesSelectorCount) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const uint32_t choice = fuzz::hashOf(data, size);
    Fixture& f = fixture();
    try {
        switch (static_cast<HoodFilesSelector>(data[0])) {
            case HoodFilesSelector::Decoration: decorations(body); break;
            case HoodFilesSelector::TerrainTexts: terrainTexts(f, body); break;
            case HoodFilesSelector::Pivot: {
                const std::string text(body);
                if (const auto pivot = parsePivot(text.c_str())) (void)*pivot;
                break;
            }
            case HoodFilesSelector::BinLot: resetFolder(f); binLot(f, body, choice); break;
            case HoodFilesSelector::LotTemplate: resetFolder(f); lotTemplate(f, body, choice); break;
            case HoodFilesSelector::LotPackage: resetFolder(f); lotPackage(f, body, choice); break;
        }
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    } catch (const fs::filesystem_error&) {
    }
    return 0;
}
