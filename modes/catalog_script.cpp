/*
 * Finds and reads the build catalog's script files and the STR# tables that go with them.
 * catalogRoot climbs from a build text package to its Res folder, catalogScriptPath names a script
 * below that, and readCatalogScript splits the script into keyword blocks. The railing tool's
 * price needs both sources: its script block gives a text index, and the string table gives the
 * price stored at that index.
 */
#include "modes/catalog_script.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {

namespace {
constexpr uint32_t kStringTableType = 0x53545223;
constexpr uint32_t kRailingToolGuid = 0x2C7BF690;
constexpr uint32_t kToolTextTable = 139;
}

std::string lowercased(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<CatalogBlock> readCatalogScript(const std::filesystem::path& path, std::string_view keyword) {
    std::vector<CatalogBlock> blocks;
    std::ifstream file(path);
    if (!file) return blocks;
    const std::string key = lowercased(std::string(keyword));
    std::string line;
    while (std::getline(file, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        CatalogLine tokens;
        for (std::string token; words >> token;) tokens.push_back(std::move(token));
        if (tokens.empty()) continue;
        // The keyword line opens the block and is then stored in it, so callers can rely on
        // front() being that line with at least one token.
        if (lowercased(tokens[0]) == key) blocks.emplace_back();
        if (!blocks.empty()) blocks.back().push_back(std::move(tokens));
    }
    return blocks;
}

bool isBuildTextPackage(const ResourceRef& ref) {
    if (!ref.package) return false;
    const std::filesystem::path& path = ref.package->path();
    return path.filename() == "Build.package" && path.parent_path().filename() == "Text";
}

std::filesystem::path catalogRoot(const ResourceIndex& index) {
    for (const ResourceRef& ref : index.entriesOfType(kStringTableType)) {
        if (!isBuildTextPackage(ref)) continue;
        // The parent of a root directory is the root itself, so the climb ends on an empty
        // relative path; without that test it would never end.
        for (std::filesystem::path dir = ref.package->path().parent_path(); !dir.relative_path().empty();
             dir = dir.parent_path()) {
            if (dir.filename() == "Res") return dir;
        }
    }
    return {};
}

std::filesystem::path catalogScriptPath(const std::filesystem::path& root, std::string_view name) {
    return root / "Catalog" / "Scripts" / name;
}

std::optional<StringTable> loadBuildText(const ResourceIndex& index, uint32_t instance) {
    for (const ResourceRef& ref : index.entriesOfType(kStringTableType)) {
        if (ref.entry->instance != instance || !isBuildTextPackage(ref)) continue;
        try {
            return parseStringTable(index.readEntry(ref));
        } catch (const std::exception& error) {
            reportOnce("build text", std::to_string(instance), error.what());
        }
    }
    return std::nullopt;
}

// Each item takes three strings with the price first, so index 5 reads entry 15. A price that is 0
// or not a number in the UI language is read again in language 1. The index must not be negative,
// as the cast would wrap it.
int32_t catalogTextPrice(const StringTable& table, int textIndex) {
    const size_t entry = static_cast<size_t>(textIndex) * 3;
    const int price = std::atoi(table.get(entry, uiLanguageCode()).c_str());
    return price != 0 ? price : std::atoi(table.get(entry, 1).c_str());
}

int32_t readRailingToolPrice(const ResourceIndex& index) {
    const std::filesystem::path root = catalogRoot(index);
    if (root.empty()) return 0;
    for (const CatalogBlock& block : readCatalogScript(catalogScriptPath(root, "userToolProxies.txt"), "userToolProxy")) {
        if (block.front().size() < 2 || std::strtoul(block.front()[1].c_str(), nullptr, 16) != kRailingToolGuid) continue;
        for (const CatalogLine& line : block) {
            if (line.size() < 2 || lowercased(line[0]) != "catalogtextindex") continue;
            const std::optional<StringTable> table = loadBuildText(index, kToolTextTable);
            if (!table) continue;
            const int textIndex = std::atoi(line[1].c_str());
            return textIndex < 0 ? 0 : catalogTextPrice(*table, textIndex);
        }
    }
    return 0;
}

}  // namespace qvt
