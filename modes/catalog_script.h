// The build catalog's plain-text script files ("Catalog/Scripts/*.txt" under the catalog
// root): their line reader, and how the catalog root is found from the STR# tables of the
// "Text/Build.package" package.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

class ResourceIndex;
struct ResourceRef;

// The tokens of one line.
using CatalogLine = std::vector<std::string>;
// A keyword line and every line after it up to the next keyword line.
using CatalogBlock = std::vector<CatalogLine>;

// Every byte through the standard tolower.
std::string lowercased(std::string text);
// The file's blocks; lines before the first keyword line are dropped, "#" starts a
// comment, tokens are split at white space (no quoting). Empty when the file cannot be
// opened.
std::vector<CatalogBlock> readCatalogScript(const std::filesystem::path& path, std::string_view keyword);
// The resource lies in a file named exactly "Build.package" in a folder named "Text".
bool isBuildTextPackage(const ResourceRef& ref);
// The first folder named "Res" above a build text package holding an STR# table; empty
// when there is none.
std::filesystem::path catalogRoot(const ResourceIndex& index);
// root/"Catalog"/"Scripts"/name.
std::filesystem::path catalogScriptPath(const std::filesystem::path& root, std::string_view name);

}  // namespace qvt
