/*
 * Builds the catalog from three kinds of source and answers lookups on it. Text scripts give the
 * pattern materials, fence arches and default fence, while property sets found by resource type
 * give roofs, fences and materials by guid. Pattern scripts go through the config tokenizer, but
 * the two fence scripts use a simpler split into key and value that ignores lines it doesn't know.
 * The lookups change nothing, and the pointers they return aim into the catalog, so they last only
 * as long as its containers stay unchanged.
 */
#include "lot/house/build_catalog.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Calls f with each line of the text, its line feed removed.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
    size_t start = 0;
    // The test includes start == size, so text ending in a line feed yields a last empty line and
    // empty text yields one empty line. Callers must tolerate an empty key.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

// A line of the fence scripts: the key, the first word before any '#', and the rest as
// its value, quotes removed.
struct KeyLine {
    // Both views point into the caller's text, so a KeyLine must not outlive it; value() makes a
    // copy.
    std::string_view key;
    std::string_view rest;
    std::string value() const {
        std::string v;
        for (const char c : trimmed(rest))
            if (c != '"') v.push_back(c);
        // Trimmed a second time because removing the quotes can expose blanks that stood inside
        // them.
        return std::string(trimmed(v));
    }
};

KeyLine keyLine(std::string_view line) {
    // The comment is cut before the line is split, so a '#' inside quotes ends the value too.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && !blank(line[end])) ++end;
    return {line.substr(at, end - at), line.substr(end)};
}

// Accepts a number only if it fills the whole trimmed text and fits 32 bits: "12" gives 12, while
// "12a", "-1" and "4294967296" give nothing.
std::optional<uint32_t> decimalOf(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string textOr(const PropertySet& set, const char* key) {
    const auto found = set.find(key);
    return found == set.end() ? std::string() : found->second;
}

std::string keyText(const ResourceKey& key) {
    std::ostringstream out;
    out << std::hex << std::uppercase << "0x" << key.type << " 0x" << key.group << " 0x" << key.instance << " 0x"
        << key.instanceHigh;
    return out.str();
}

// Every readable property set of the type, in package then index order.
template <typename F>
void forEachPropertySet(const ResourceIndex& index, uint32_t type, F&& f) {
    for (const ResourceRef& ref : index.entriesOfType(type)) {
        PropertySet set;
        // The try covers only reading and parsing; an exception thrown by f itself still reaches
        // the caller.
        try {
            const std::vector<uint8_t> bytes = index.readEntry(ref);
            set = readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const std::exception& error) {
            // One damaged resource costs its own entry, not the catalog.
            reportOnce("build catalog", keyText(ref.entry->key()), error.what());
            continue;
        }
        const auto guid = set.find("guid");
        if (guid == set.end()) continue;
        if (const std::optional<uint32_t> id = decimalOf(guid->second)) f(*id, set);
    }
}

// A file that can't be opened and one that fails while being read both give empty text, so callers
// can't tell either from an empty file.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return in.bad() ? std::string() : text.str();
}

fs::path parentOf(const fs::path& folder) {
    // A path ending in a separator has no filename, and its parent_path merely drops the
    // separator. Removing that first makes "game/Data/" and "game/Data" both give "game".
    const fs::path plain = folder.has_filename() ? folder : folder.parent_path();
    return plain.parent_path();
}

}  // namespace

std::string BuildCatalog::patternMaterial(const PatternMaterials& patterns, std::string_view name) const {
    // The map is asked first, so a pattern whose name happens to look like hexadecimal keeps its
    // scripted material.
    if (const auto found = patterns.find(toLower(name)); found != patterns.end()) return found->second;
    // Eight hexadecimal digits are the most that fit 32 bits. The parse must use up the name: "1f"
    // looks up guid 31, while "0x1f" stops at the 'x' and falls through to the name itself.
    if (!name.empty() && name.size() <= 8) {
        uint32_t guid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), guid, 16);
        if (error == std::errc() && end == name.data() + name.size())
            if (const auto found = materialsByGuid.find(guid); found != materialsByGuid.end()) return found->second;
    }
    return std::string(name);
}

const FenceModels* BuildCatalog::findFence(uint32_t guid) const {
    const auto found = fences.find(guid);
    return found == fences.end() ? nullptr : &found->second;
}

const FenceModels* BuildCatalog::fenceOrDefault(uint32_t guid) const {
    if (const FenceModels* models = findFence(guid)) return models;
    return defaultFence ? &*defaultFence : nullptr;
}

bool BuildCatalog::isFenceArch(uint32_t id) const {
    for (const FenceArch& arch : fenceArches)
        if (arch.id == id) return true;
    return false;
}

bool BuildCatalog::isHalfWallFence(uint32_t guid) const {
    const FenceModels* models = findFence(guid);
    return models && models->halfWall;
}

const FenceArch* BuildCatalog::firstFenceArch() const { return fenceArches.empty() ? nullptr : &fenceArches.front(); }

void readPatternScript(std::string_view text, std::string_view header, PatternMaterials& patterns,
                       const fs::path& file) {
    // Holds the lower-cased name from the last header line; material lines apply to it until the
    // next header. Those before the first header are ignored, and a repeated one replaces the
    // earlier.
    std::string current;
    parseConfigLines(file, text, [&](std::string_view line) {
        const std::vector<ConfigToken> tokens = tokenizeConfig(line);
        if (tokens.size() < 2 || tokens[0].kind != ConfigToken::Kind::Text || tokens[1].kind != ConfigToken::Kind::Text)
            return;
        if (tokens[0].text == header) {
            current = toLower(tokens[1].text);
        } else if (tokens[0].text == "material" && !current.empty()) {
            patterns[current] = tokens[1].text;
        }
    });
}

std::vector<FenceArch> readFenceArches(std::string_view text) {
    std::vector<FenceArch> arches;
    forEachLine(text, [&](std::string_view line) {
        const KeyLine k = keyLine(line);
        if (k.key == "fenceArch") {
            FenceArch arch;
            std::string_view rest = trimmed(k.rest);
            // Only the leading digits form the id, so "12 x" gives 12. Without digits, or with a
            // number too large for 32 bits, the arch is still added with id 0.
            size_t digits = 0;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
            if (const std::optional<uint32_t> id = decimalOf(rest.substr(0, digits))) arch.id = *id;
            arches.push_back(arch);
            return;
        }
        // Model lines belong to the latest arch, so those before the first one have nowhere to go.
        if (arches.empty()) return;
        FenceArch& arch = arches.back();
        if (k.key == "archCenterModel") arch.center = k.value();
        else if (k.key == "archEastModel") arch.east = k.value();
        else if (k.key == "archWestModel") arch.west = k.value();
        else if (k.key == "archPostModel") arch.post = k.value();
    });
    return arches;
}

std::optional<FenceModels> readDefaultFence(std::string_view text) {
    std::optional<FenceModels> fallback;
    FenceModels open;
    bool isOpen = false, markedDefault = false;
    // Ends the current fence. The decision waits until here so that the "default" line may stand
    // before or after the model lines; with several marked fences the last one wins.
    const auto close = [&] {
        if (isOpen && markedDefault) fallback = open;
        open = {};
        isOpen = markedDefault = false;
    };
    forEachLine(text, [&](std::string_view line) {
        const KeyLine k = keyLine(line);
        if (k.key == "fence") {
            close();
            isOpen = true;
            return;
        }
        if (!isOpen) return;
        if (k.key == "railModel") open.rail = k.value();
        else if (k.key == "diagRailModel") open.diagRail = k.value();
        else if (k.key == "postModel") open.post = k.value();
        else if (k.key == "default") markedDefault = true;
    });
    // No header follows the last fence, so it has to be closed here or its default mark would be
    // lost.
    close();
    return fallback;
}

BuildCatalog readBuildCatalog(const ResourceIndex& index, const fs::path& dataFolder) {
    BuildCatalog catalog;
    catalog.waterParameters = readWaterRenderParameters(fileText(parentOf(dataFolder) / "Sys" / "Terrain.ini"));

    const fs::path scripts = dataFolder / "Catalog" / "Scripts";
    const auto patterns = [&](const char* file, const char* header, PatternMaterials& map) {
        const fs::path path = scripts / file;
        // Checked first because a missing script is allowed, while a failed read of an existing
        // one should surface as an error.
        if (fs::exists(path)) readPatternScript(readTextFile(path), header, map, path);
    };
    patterns("floorPatterns.txt", "floorPattern", catalog.floorPatterns);
    patterns("wallPatterns.txt", "wallPattern", catalog.wallPatterns);
    catalog.fenceArches = readFenceArches(fileText(scripts / "fencearches.txt"));
    catalog.defaultFence = readDefaultFence(fileText(scripts / "fences.txt"));

    forEachPropertySet(index, kRoofPatternType, [&](uint32_t guid, const PropertySet& set) {
        // A property the set lacks becomes an empty string; the entry is made regardless.
        catalog.roofPatterns[guid] = {textOr(set, "texturetop"), textOr(set, "texturetopbump"),
                                      textOr(set, "textureedges"), textOr(set, "texturetrim"),
                                      textOr(set, "textureunder")};
    });
    forEachPropertySet(index, kFenceType, [&](uint32_t guid, const PropertySet& set) {
        // "true" in any letter case and "1" mean yes; any other text, or no property, means no.
        const std::string half = toLower(textOr(set, "ishalfwall"));
        catalog.fences[guid] = {textOr(set, "rail"), textOr(set, "diagrail"), textOr(set, "post"),
                                half == "true" || half == "1"};
    });
    forEachPropertySet(index, kPatternMaterialType, [&](uint32_t guid, const PropertySet& set) {
        // A set without a material adds no entry, so patternMaterial can fall back to the name
        // rather than return an empty string.
        if (const auto material = set.find("material"); material != set.end())
            catalog.materialsByGuid[guid] = material->second;
    });
    return catalog;
}

}  // namespace qvt
