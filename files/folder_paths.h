// Where a path lies, for the savers' refusals.
#pragma once

#include <filesystem>

namespace qvt {

// Both made absolute (std::filesystem::filesystem_error "absolute") and weakly canonical,
// so that ".." steps and links of the existing part are resolved; true when every element
// of the folder's path begins the path's, the folder itself included.
bool isWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace qvt
