/*
 * Finds a lot's package by loading the neighborhood and, when the file is absent, has it made from
 * a template and looks again. Failures end in exceptions, so a returned path existed when it was
 * checked.
 */
#include "modes/hood/hood_lot_resolution.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "files/neighborhood_loader.h"
#include "modes/hood/hood_folder.h"
#include "modes/hood_world/lot_edits.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

}  // namespace

fs::path resolveHoodLot(const fs::path& dataFolder, const std::string& hood, uint32_t lotId) {
    const fs::path folder = hood::neighborhoodFolder(dataFolder, hood);
    const std::string id = std::to_string(lotId);
    {
        // The inner block ends this copy's life before the edit below, which makes it out of date.
        const hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(folder, false);
        const hood::Lot* lot = neighborhood.lot(lotId);
        if (!lot) throw std::runtime_error("--hood-lot: neighborhood " + neighborhood.name + " has no lot " + id);
        if (fileExists(lot->packagePath)) return lot->packagePath;
    }

    // The last argument is two levels above the data folder: root/DVData/Res gives root.
    const hood::EditResult made =
        hood::placeLotFromTemplate(folder, lotId, dataFolder / "LotTemplates", dataFolder.parent_path().parent_path());
    for (const std::string& note : made.notes) std::printf("quolvet: %s\n", note.c_str());
    std::fflush(stdout);
    if (!made.ok) throw std::runtime_error("--hood-lot: lot " + id + " has no lot file: " + made.message);

    // Loaded afresh, since the package path may only be known after the edit.
    const hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(folder, false);
    const hood::Lot* lot = neighborhood.lot(lotId);
    if (!lot || !fileExists(lot->packagePath)) throw std::runtime_error("--hood-lot: lot " + id + " has no lot file");
    return lot->packagePath;
}

}  // namespace qvt
