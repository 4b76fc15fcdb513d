// Where a lot package's neighborhood keeps its other files: the lot lies in the
// neighborhood's "Lots" folder, beside "Characters" and the neighborhood package.
#pragma once

#include <filesystem>

namespace qvt::vm {

// The "Characters" folder beside the "Lots" folder that holds the lot (made absolute);
// empty when the lot's folder is not "Lots" or there is no such folder. A status query
// failing other than by absence throws std::filesystem::filesystem_error "status".
std::filesystem::path lotAndCharacterDirs(const std::filesystem::path& lot);
// "<hood>_Neighborhood.package" in the folder above the lot's "Lots" folder, named after
// that folder; empty when the lot's folder is not "Lots" or the file does not exist.
// std::filesystem::filesystem_error "absolute", or "exists" for a failing status query.
std::filesystem::path neighborhoodPackageOfLot(const std::filesystem::path& lot);

}  // namespace qvt::vm
