#include "app/lot/save_check.h"

#include <cmath>
#include <map>
#include <stdexcept>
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

// The save check's own folders hold nothing but its copies: a link at one of their names
// (to a folder of the user's, say) is removed, never followed, and a real folder made in its
// place; anything else that is not a folder is refused.
void makeOwnFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error && error != std::errc::no_such_file_or_directory) throw fs::filesystem_error("status", folder, error);
    if (fs::is_symlink(status)) {
        fs::remove(folder);
    } else if (fs::exists(status) && !fs::is_directory(status)) {
        throw std::runtime_error(folder.string() + ": not a folder");
    }
    fs::create_directory(folder);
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
        fs::create_directories(folder);
        for (const fs::path& own : {folder / "save-test", lots.parent_path(), lots}) makeOwnFolder(own);
        // The save writes characters only into a real Characters folder of the copy.
        if (const fs::path characters = lots.parent_path() / "Characters"; fs::is_symlink(fs::symlink_status(characters)))
            fs::remove(characters);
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
