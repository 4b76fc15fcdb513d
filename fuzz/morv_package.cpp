// A package of arbitrary bytes opened by character creation as a Tavi to edit: as a
// character file (its own group), and as a Tavi bin holding the bin's Tavis' groups. The
// mode, over parts without faces (fuzz/morv_game.h), is booted once; each opening replaces
// only the Tavi edited, whose screen and one editing step the mode then composes. A
// package that does not read leaves the mode as it was, with its message; nothing may
// escape.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "fuzz/morv_game.h"
#include "modes/morv/morv_mode.h"
#include "res/resource_index.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

struct World {
    test::TempDir dir{"qvt-fuzz-morv-package"};
    fs::path data = fuzz::writeSmallMorvGame(dir.path());
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    ResourceIndex index{std::vector<fs::path>{data / "Skins" / "MorvParts.package"}, nullptr};
    std::unique_ptr<MorvMode> mode;
    std::unique_ptr<LotCamera> camera;

    World() {
        mode = std::make_unique<MorvMode>(*renderer, index, dir.path(), std::vector<std::string>{"quolvet", "--morv", "--morv-no-studio"});
        camera = mode->makeCamera();
        mode->toggleBin();  // reads the game's bin once
        mode->toggleBin();
    }
};

World& world() {
    static World w;
    return w;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::preferMemoryTemporaryFolder();
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    const fs::path path = w.dir / "opened.package";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    MorvMode& mode = *w.mode;
    (void)mode.openTaviPackage(path, -1);
    for (const morv::TaviBinEntry& entry : mode.binEntries()) (void)mode.openTaviPackage(path, entry.key);
    mode.resize(1024, 768);
    (void)mode.screen(1024, 768);
    mode.setStep(static_cast<int>(fuzz::hashOf(data, size) % 6));
    (void)mode.screen(1024, 768);
    mode.setStep(0);
    return 0;
}
