// Where a neighborhood named on the command line lives.
#pragma once

#include <filesystem>
#include <string>

namespace qvt::hood {

// An existing folder as given; an existing file's folder; else the folder of that name in
// "UserData/Neighborhoods" of the data folder. Throws std::runtime_error "--hood: no
// neighborhood \"<name>\" in <data folder>/UserData/Neighborhoods".
std::filesystem::path neighborhoodFolder(const std::filesystem::path& resFolder, const std::string& name);

}  // namespace qvt::hood
