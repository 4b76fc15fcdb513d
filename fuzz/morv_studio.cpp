// The input as character creation's studio: two little-endian 16-bit lengths, the lighting
// script ("Lights/Lighting.txt") and the studio light definitions ("Lights/MORV_lights.txt")
// of those lengths, and the rest as "GlobalLots/MORV!.package", which is the game's index
// too (the studio's models, lamps and their light resources). The studio is read without a
// renderer: marks, cameras, lamps, the house and its light map. Every fault of the data is
// the build's false; nothing may escape it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>


#include "fuzz/memory_temp.h"
#include "modes/morv/studio.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-morv-studio");
    static const bool made = fs::create_directories(dir / "Lights") && fs::create_directories(dir / "GlobalLots");
    (void)made;
    return dir.path();
}

void write(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t lighting = data[0] | size_t{data[1]} << 8, lights = data[2] | size_t{data[3]} << 8;
    if (4 + lighting + lights > size) return 0;
    const fs::path& root = folder();
    write(root / "Lights" / "Lighting.txt", data + 4, lighting);
    write(root / "Lights" / "MORV_lights.txt", data + 4 + lighting, lights);
    const fs::path package = root / "GlobalLots" / "MORV!.package";
    write(package, data + 4 + lighting + lights, size - 4 - lighting - lights);
    std::unique_ptr<qvt::ResourceIndex> index;
    try {
        index = std::make_unique<qvt::ResourceIndex>(std::vector<fs::path>{package}, nullptr);
    } catch (const std::exception&) {
        // A package that does not open is no game; the studio's own reading is what is fuzzed.
        index = std::make_unique<qvt::ResourceIndex>(std::vector<fs::path>{}, nullptr);
    }
    qvt::morv::Studio studio(nullptr, index.get(), root);
    studio.build(0.0f, -1.0f);
    return 0;
}
