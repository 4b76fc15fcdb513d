// The build catalog's plain-text script files ("Catalog/Scripts/*.txt" under the catalog
// root): their line reader, how the catalog root is found from the STR# tables of the
// "Text/Build.package" package, those text tables, and the railing tool's price.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modes/rules/build_mode_catalog.h"

namespace qvt {

class ResourceIndex;
struct ResourceRef;
struct StringTable;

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

// The first STR# of that instance in a build text package that reads and parses; a table
// that fails is reported once under "build text" and the next one tried.
std::optional<StringTable> loadBuildText(const ResourceIndex& index, uint32_t instance);
// The four record lists of the catalog, from the folder "Catalog/Scripts" under the root
// and their text tables (139, 143, 144 and 140): a record's "catalogtextindex" i names the
// entries 3i (price), 3i + 1 (name) and 3i + 2 (description). A stair set without an index
// is dropped; the others are kept with empty texts.
std::vector<ModularStairsEntry> readModularStairs(const ResourceIndex& index, const std::filesystem::path& scripts);
std::vector<FenceArchEntry> readFenceArches(const ResourceIndex& index, const std::filesystem::path& scripts);
std::vector<FireplaceEntry> readFireplaces(const ResourceIndex& index, const std::filesystem::path& scripts);
std::vector<RoofCatalogEntry> readRoofs(const ResourceIndex& index, const std::filesystem::path& scripts);
// The price of entry 3 x `textIndex` of the table, read as a decimal number in the UI
// language, else in language 1; 0 when both read 0.
int32_t catalogTextPrice(const StringTable& table, int64_t textIndex);
// The railing tool's price for one stair step, which is the VM's wall price too: the proxy
// 0x2C7BF690 of "userToolProxies.txt", its "catalogtextindex" in text table 139; 0 when none
// is found.
int32_t readRailingToolPrice(const ResourceIndex& index);

}  // namespace qvt
