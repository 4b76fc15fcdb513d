// Pattern scores: the price and the two quality numbers of the floor and wall patterns
// that the environment score reads, gathered from the catalog's pattern scripts and from
// the pattern property sets of the game's packages, and cached per resource index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace qvt {

class ResourceIndex;

// Property sets of the catalog's patterns.
inline constexpr uint32_t kPatternPropertySetType = 0xCCA8E925;

struct PatternScore {
    int32_t cost = 0;
    float nicenessMultiplier = 1.0f;
    float crapScore = 0.0f;
    friend bool operator==(const PatternScore&, const PatternScore&) = default;
};

using PatternScoreMap = std::map<std::string, PatternScore>;

// Keys are lower-case pattern names (from the scripts) or lower-case hexadecimal GUIDs
// without leading zeros (from the property sets).
struct PatternScores {
    PatternScoreMap floors;
    PatternScoreMap walls;

    // The name is lower-cased before the lookup; null when unknown.
    const PatternScore* floorScore(std::string_view name) const;
    const PatternScore* wallScore(std::string_view name) const;
};

// The scores of the index, loaded on the first request for it and again when its
// contents change; the reference stays valid until the program ends. Thread-safe.
const PatternScores& patternScoresFor(const ResourceIndex& index);
PatternScores loadPatternScores(const ResourceIndex& index);
// One script into one map; a file that cannot be opened adds nothing.
void readPatternScript(const std::filesystem::path& path, std::string_view keyword, PatternScoreMap& map);
// The same over the script's text.
void readPatternScriptText(std::string_view text, std::string_view keyword, PatternScoreMap& map);
// The first folder named "Res" above a package that holds a pattern property set; empty
// when there is none.
std::filesystem::path findResFolder(const ResourceIndex& index);

}  // namespace qvt
