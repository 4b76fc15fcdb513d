// Reads arbitrary text as "Catalog/Scripts/floorPatterns.txt" through FloorSurfaces on a
// small lot whose patterns the text may name; no exception may escape, and every query
// answers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/memory_temp.h"
#include "lot/house/lot.h"
#include "media/audio/floor_surfaces.h"
#include "res/resource_index.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own for the run, removed when the run ends.
struct DataFolder {
    fs::path path = fs::temp_directory_path() / ("qvt-fuzz-floors-" + std::to_string(getpid()));
    DataFolder() { fs::create_directories(path / "Catalog" / "Scripts"); }
    ~DataFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& dataFolder() {
    static const DataFolder folder;
    return folder.path;
}

qvt::Lot smallLot() {
    qvt::Lot lot;
    lot.width = 2;
    lot.height = 2;
    lot.levelCount = 2;
    lot.floorQuarters.assign(2 * 4 * 4, 0);
    for (size_t i = 0; i < lot.floorQuarters.size(); ++i) lot.floorQuarters[i] = static_cast<uint16_t>(i % 4);
    lot.floorPatternNames = {{1, "wood"}, {2, "tile"}, {3, "0000ABCD"}};
    return lot;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)dataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = dataFolder() / "Catalog" / "Scripts" / "floorPatterns.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    static const qvt::ResourceIndex index(std::vector<fs::path>{}, nullptr);
    static const qvt::Lot lot = smallLot();
    const qvt::FloorSurfaces surfaces(lot, index, dataFolder());
    for (const float x : {0.1f, 0.5f, 0.9f, 1.5f})
        for (const float y : {0.1f, 0.5f, 0.9f, 1.5f}) {
            surfaces.surfaceAt(1, x, y);
            surfaces.openFraction(x, y, 1);
        }
    return 0;
}
