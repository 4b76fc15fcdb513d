/*
 * Tries the name as a path first and as a neighborhood of the data folder second, so an existing
 * path of the same name wins.
 */
#include "modes/hood/hood_folder.h"

#include <stdexcept>
#include <system_error>

namespace qvt::hood {

namespace fs = std::filesystem;

fs::path neighborhoodFolder(const fs::path& resFolder, const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (fs::is_directory(status)) return name;
    // "N001/a.package" gives "N001"; a bare file name gives an empty path.
    if (fs::exists(status)) return fs::path(name).parent_path();
    const fs::path neighborhoods = resFolder / "UserData/Neighborhoods";
    if (fs::is_directory(neighborhoods / name, error)) return neighborhoods / name;
    throw std::runtime_error("--hood: no neighborhood \"" + name + "\" in " + neighborhoods.string());
}

}  // namespace qvt::hood
