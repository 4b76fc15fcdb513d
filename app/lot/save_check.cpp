#include "app/lot/save_check.h"

#include <cmath>
#include <map>
#include <utility>

#include "platform/file_write.h"
#include "res/dbpf_package.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace fs = std::filesystem;
namespace {

std::optional<fs::file_time_type> modifiedTime(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return std::nullopt;
    return time;
}

std::map<int16_t, std::pair<float, float>> savedTaviPositions(const fs::path& lotFile) {
    DbpfPackage package(lotFile);
    std::map<int16_t, std::pair<float, float>> positions;
    for (const ObjectSavedState& object : readLotObjectStates(package).objects)
        if (object.isPerson) positions[object.id] = {object.x, object.y};
    return positions;
}

}  // namespace

std::string SaveCheck::text() const {
    if (!save) return "save skipped";
    if (!save->ok) return "save failed: " + save->message;
    std::string out = save->summary.empty() ? "save ok" : save->summary.front();
    out += "; tavis moved " + std::to_string(tavisMoved);
    const std::string* hood = nullptr;
    for (const std::string& line : save->summary)
        if (line.starts_with("neighborhood ")) hood = &line;
    out += hood ? "; " + *hood : "; no neighborhood";
    out += originalChanged ? "; ORIGINAL CHANGED" : "; original untouched";
    out += hoodOriginalChanged ? "; HOOD ORIGINAL CHANGED" : "; hood original untouched";
    return out;
}

int SaveCheck::exitCode() const {
    if (!save) return 0;
    return !save->ok || originalChanged || hoodOriginalChanged ? 1 : 0;
}

fs::path neighborhoodPackageOf(const fs::path& lotFile) {
    const fs::path hood = lotFile.parent_path().parent_path();
    return hood / (hood.filename().string() + "_Neighborhood.package");
}

SaveCheck runSaveCheck(const fs::path& lotFile, const fs::path& folder,
                       const std::function<LotSaveResult(const fs::path& lotCopy)>& save) {
    const fs::path hoodPackage = neighborhoodPackageOf(lotFile);
    std::error_code error;
    const bool hasHood = fs::exists(hoodPackage, error);
    const auto lotTime = modifiedTime(lotFile);
    const auto hoodTime = hasHood ? modifiedTime(hoodPackage) : std::nullopt;

    SaveCheck check;
    try {
        const fs::path hoodName = lotFile.parent_path().parent_path().filename();
        const fs::path lots = folder / "save-test" / hoodName / "Lots";
        fs::create_directories(lots);
        // Copied as a save is written: whatever stands at a copy's name is replaced, never
        // written through, and a copy is never left half written.
        const fs::path lotCopy = lots / lotFile.filename();
        copyFileAtomically(lotFile, lotCopy);
        if (hasHood) copyFileAtomically(hoodPackage, lots.parent_path() / hoodPackage.filename());

        const auto before = savedTaviPositions(lotCopy);
        check.save = save(lotCopy);
        if (check.save->ok) {
            for (const auto& [id, after] : savedTaviPositions(lotCopy)) {
                const auto was = before.find(id);
                if (was == before.end()) continue;
                if (std::fabs(after.first - was->second.first) > 0.01f ||
                    std::fabs(after.second - was->second.second) > 0.01f)
                    ++check.tavisMoved;
            }
        }
    } catch (const std::exception& failure) {
        check.save = LotSaveResult{false, failure.what(), {}};
        check.tavisMoved = 0;
    }
    check.originalChanged = modifiedTime(lotFile) != lotTime;
    check.hoodOriginalChanged = (hasHood ? modifiedTime(hoodPackage) : std::nullopt) != hoodTime;
    return check;
}

}  // namespace qvt
