#include <cmath>
#include <cstdio>

#include "app/scenes.h"
#include "lot/build_catalog.h"
#include "lot/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "platform/environment.h"
#include "res/dbpf_package.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr int kListedTavis = 12;
constexpr int kVmOnlyFrames = 30;
constexpr double kVmOnlyFrameSeconds = 0.042;

bool vmOnly() {
    const std::optional<std::string> value = env::value("QVT_VM_ONLY");
    return value && !value->empty() && value->front() == '1';
}

// The lot's VM alone, without a window: its boot, its Tavis and 30 frames of play.
SceneExit runVmOnly(ResourceIndex& index, const Lot& lot, DbpfPackage& package,
                    const std::filesystem::path& lotPath) {
    std::fprintf(stderr, "quolvet: VM only, starting Loomtalk\n");
    std::fflush(stderr);
    LotSimulation simulation(index, lot, package, lotPath, false);
    std::printf("quolvet: %s\n", simulation.status.c_str());

    int tavis = 0;
    for (const auto& [id, object] : simulation.vm().objects) {
        if (!object->isPerson() || !std::isfinite(object->x) || !std::isfinite(object->y)) continue;
        if (tavis++ < kListedTavis) {
            const std::string name = object->name();
            std::fprintf(stderr, "quolvet: vm tavi %d '%s' at %.2f %.2f\n", id, name.empty() ? "?" : name.c_str(),
                         object->x, object->y);
        }
    }
    std::fprintf(stderr, "quolvet: tavis in world %d\n", tavis);

    for (int k = 0; k < kVmOnlyFrames; ++k) simulation.advance(k * kVmOnlyFrameSeconds);
    std::printf("quolvet: ticks %llu\n", static_cast<unsigned long long>(simulation.vm().clock.tickCount));
    return {};
}

}  // namespace

SceneExit runLot(App& app, const std::filesystem::path& lotPath, const Scene&) {
    [[maybe_unused]] const std::filesystem::path output = app.screenshot.value_or("frame.png");
    ResourceIndex& index = app.indexFolder();
    DbpfPackage package(lotPath);
    Lot lot = readLot(package);
    lot.reconcileObjects(lotPath, &index);
    [[maybe_unused]] const BuildCatalog catalog = readBuildCatalog(index, app.dataFolder);
    std::printf("quolvet: lot %ux%u, building the house\n", lot.width, lot.height);
    std::fflush(stdout);

    if (vmOnly()) return runVmOnly(index, lot, package, lotPath);

    std::fprintf(stderr, "quolvet: only the VM-only lot run is built\n");
    SceneExit exit;
    exit.exitCode = 1;
    return exit;
}

}  // namespace qvt
