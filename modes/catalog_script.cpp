#include "modes/catalog_script.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "res/resource_index.h"

namespace qvt {

namespace {
constexpr uint32_t kStringTableType = 0x53545223;
}

std::string lowercased(std::string text) {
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

}  // namespace qvt
