#include <cstdio>

#include "app/scenes.h"
#include "lot/build_catalog.h"
#include "lot/read_lot.h"
#include "res/dbpf_package.h"

namespace qvt {

SceneExit runLot(App& app, const std::filesystem::path& lotPath, const Scene&) {
    [[maybe_unused]] const std::filesystem::path output = app.screenshot.value_or("frame.png");
    ResourceIndex& index = app.indexFolder();
    DbpfPackage package(lotPath);
    const Lot lot = readLot(package);
    [[maybe_unused]] const BuildCatalog catalog = readBuildCatalog(index, app.dataFolder);
    std::printf("quolvet: lot %ux%u, building the house\n", lot.width, lot.height);
    std::fflush(stdout);

    std::fprintf(stderr, "quolvet: only the VM-only lot run is built\n");
    SceneExit exit;
    exit.exitCode = 1;
    return exit;
}

}  // namespace qvt
