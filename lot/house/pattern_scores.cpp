/*
 * Fills two maps, one for floors and one for walls, from two sources in a fixed order: the
 * catalog's text scripts, keyed by pattern name, and then the property sets, keyed by hexadecimal
 * GUID. Because the property sets come second, one whose key equals a script's name replaces that
 * entry whole. Both kinds of key are stored in lower case, which the lookups depend on.
 * patternScoresFor wraps the load in a lock and a cache that goes by the index's serial and
 * resource count.
 */
#include "lot/house/pattern_scores.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <sstream>

#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

const PatternScore* lookup(const PatternScoreMap& map, std::string_view name) {
    const auto it = map.find(lowerCase(name));
    return it == map.end() ? nullptr : &it->second;
}

// What identifies the index's contents: it changes when packages or entries are added.
size_t resourceCount(const ResourceIndex& index) {
    // Packages are counted along with their entries, so adding an empty package changes the sum
    // too: two packages of 10 and 5 entries give 17.
    size_t count = index.packageCount();
    for (const auto& package : index.packages()) count += package->entries().size();
    return count;
}

// Base-10 texts as the C library reads them: junk gives 0, overflow saturates.
int32_t integerOf(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Clamped before narrowing, so "3000000000" becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

uint32_t unsignedOf(const std::string& text) {
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

struct CacheEntry {
    uint64_t indexSerial;  // not its address: an index built where a freed one was is another
    size_t resources;
    PatternScores scores;
};

}  // namespace

const PatternScore* PatternScores::floorScore(std::string_view name) const { return lookup(floors, name); }
const PatternScore* PatternScores::wallScore(std::string_view name) const { return lookup(walls, name); }

void readPatternScript(const std::filesystem::path& path, std::string_view keyword, PatternScoreMap& map) {
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const std::exception&) {
        return;
    }
    readPatternScriptText(text, keyword, map);
}

void readPatternScriptText(std::string_view text, std::string_view keyword, PatternScoreMap& map) {
    std::istringstream lines{std::string(text)};
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        // The cut comes before the words are split, so a # inside a quoted name ends the line as
        // well.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        std::string rest;
        std::getline(words, rest);
        if (equalsIgnoringCase(word, keyword)) {
            const size_t first = rest.find('"');
            const size_t last = rest.rfind('"');
            // The name is what lies between the first and last quote, inner quotes included. With
            // fewer than two quotes it becomes empty, and score lines are then ignored until the
            // next usable name.
            current = first != std::string::npos && last != first ? rest.substr(first + 1, last - first - 1) : "";
            // A name met again starts over from the default score.
            if (!current.empty()) map[lowerCase(current)] = PatternScore{};
        } else if (!current.empty() && equalsIgnoringCase(word, "crapscore")) {
            char* end = nullptr;
            const float value = std::strtof(rest.c_str(), &end);
            // When strtof consumes nothing, end still equals the start and the earlier value
            // stays.
            if (end != rest.c_str()) map[lowerCase(current)].crapScore = value;
        }
    }
}

std::filesystem::path findResFolder(const ResourceIndex& index) {
    for (const ResourceRef& ref : index.entriesOfType(kPatternPropertySetType)) {
        for (std::filesystem::path folder = ref.package->path().parent_path(); !folder.empty();
             folder = folder.parent_path()) {
            if (folder.filename() == "Res") return folder;
            // A root folder is its own parent, so an absolute path would never become empty.
            if (folder == folder.parent_path()) break;
        }
    }
    return {};
}

PatternScores loadPatternScores(const ResourceIndex& index) {
    PatternScores scores;
    if (const std::filesystem::path res = findResFolder(index); !res.empty()) {
        const std::filesystem::path scripts = res / "Catalog" / "Scripts";
        readPatternScript(scripts / "floorPatterns.txt", "floorPattern", scores.floors);
        readPatternScript(scripts / "wallPatterns.txt", "wallPattern", scores.walls);
    }
    for (const ResourceRef& ref : index.entriesOfType(kPatternPropertySetType)) {
        // The try stands inside the loop so that one unreadable set is reported and the rest still
        // load.
        try {
            const std::vector<uint8_t> bytes = index.readEntry(ref);
            const PropertySet set =
                readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            const auto type = set.find("type");
            const auto guid = set.find("guid");
            if (type == set.end() || guid == set.end()) continue;
            PatternScoreMap* map = type->second == "floor" ? &scores.floors
                                   : type->second == "wall" ? &scores.walls
                                                            : nullptr;
            if (!map) continue;
            PatternScore score;
            if (const auto cost = set.find("cost"); cost != set.end()) score.cost = integerOf(cost->second);
            if (const auto niceness = set.find("nicenessmultiplier"); niceness != set.end()) {
                score.nicenessMultiplier = std::strtof(niceness->second.c_str(), nullptr);
            }
            if (const auto crap = set.find("crapscore"); crap != set.end()) {
                score.crapScore = std::strtof(crap->second.c_str(), nullptr);
            }
            char key[16];
            // A guid of "255" gives the key "ff". The value is capped at 32 bits, so eight digits
            // and the terminator fit the 16 bytes.
            std::snprintf(key, sizeof key, "%lx", static_cast<unsigned long>(unsignedOf(guid->second)));
            (*map)[key] = score;
        } catch (const std::exception& e) {
            reportOnce("pattern scores", "catalog pattern", e.what());
        }
    }
    return scores;
}

const PatternScores& patternScoresFor(const ResourceIndex& index) {
    static std::mutex lock;
    static std::list<CacheEntry> cache;  // a list: references to its entries stay valid
    // Held through the load as well, so two threads asking for the same index do not both load it.
    const std::lock_guard<std::mutex> guard(lock);
    const size_t resources = resourceCount(index);
    for (const CacheEntry& entry : cache) {
        if (entry.indexSerial == index.serial() && entry.resources == resources) return entry.scores;
    }
    // A changed index gets a new entry beside the old one, as callers may still hold references to
    // the earlier scores.
    cache.push_back({index.serial(), resources, loadPatternScores(index)});
    return cache.back().scores;
}

}  // namespace qvt
