/*
 * Finds a lot's neighboring files from the lot's path alone: both lookups first climb to the
 * neighborhood folder through one helper, then ask the disk whether their target exists.
 */
#include "vm/lot_paths.h"

#include <system_error>

namespace qvt::vm {
namespace {

namespace fs = std::filesystem;

// The neighborhood folder above the lot's "Lots" folder, or empty.
fs::path hoodFolderOf(const fs::path& lot) {
    std::error_code error;
    // Made absolute first, because a bare file name has no parent folder to test.
    const fs::path absolute = fs::absolute(lot, error);
    if (error) throw fs::filesystem_error("absolute", lot, error);
    const fs::path lots = absolute.parent_path();
    if (lots.filename() != "Lots") return {};
    return lots.parent_path();
}

}  // namespace

fs::path lotAndCharacterDirs(const fs::path& lot) {
    const fs::path hood = hoodFolderOf(lot);
    if (hood.empty()) return {};
    const fs::path characters = hood / "Characters";
    std::error_code error;
    const fs::file_status status = fs::status(characters, error);
    // Absence is an ordinary answer and ends in the empty path below; other failures, such as
    // denied access, must not pass for a missing folder.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        throw fs::filesystem_error("status", characters, error);
    return fs::is_directory(status) ? characters : fs::path();
}

fs::path neighborhoodPackageOfLot(const fs::path& lot) {
    const fs::path hood = hoodFolderOf(lot);
    if (hood.empty()) return {};
    const fs::path package = hood / (hood.filename().string() + "_Neighborhood.package");
    std::error_code error;
    const bool exists = fs::exists(package, error);
    if (error) throw fs::filesystem_error("exists", package, error);
    return exists ? package : fs::path();
}

}  // namespace qvt::vm
