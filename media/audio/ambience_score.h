// Lot ambience data: the score definitions of the audio property sets, the freshness
// tables (beat-timed tables of one-shot sounds, stored as text samples) and the context
// a score's conditions read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/property_set.h"

namespace qvt {

struct AmbienceScore {
    std::string name;
    std::vector<std::string> enabled;
    std::vector<std::string> andPartition;
    std::vector<std::string> notPartition;
    std::vector<std::string> loopVolume;
    std::vector<std::string> freshnessVolume;
    std::map<std::string, std::vector<float>> curves;  // lower-cased key
    std::string ambientLoopName;
    std::string freshnessScoreName;
};
AmbienceScore readAmbienceScore(const PropertySet& set);

struct FreshnessStep {
    float volume = 0;  // 1024 full
    bool isStart = false;
    int pan = 512;  // 0 left, 512 centre, 1024 right
    int beats = 1;
    int chance = 0;
    std::string sample;
};

struct FreshnessScore {
    float volume = 0;
    int tempo = 1;  // beats a minute
    std::vector<FreshnessStep> steps;
    std::vector<size_t> startRows;  // into steps
};
// None for a table without steps.
std::optional<FreshnessScore> parseFreshnessScore(std::string_view text);

struct AmbienceContext {
    int inLot = 1;
    float timeOfDay = 0.5f;
    float outsideness = 1.0f;
    float zoom = 0;
    uint8_t isInside = 0;
    std::map<std::string, float> flags{{"isflora", 1.0f}};
    uint8_t isPaused = 0;
};

// Points (x0, y0), (x1, y1), ...: y0 up to x0, linear between, the last y beyond; 1 for
// a curve without a whole point.
float evaluateCurve(const std::vector<float>& curve, float x);

// The text split at the separator, each piece trimmed of blanks and tabs; empty pieces
// dropped when asked.
std::vector<std::string> splitList(std::string_view text, char separator, bool dropEmpty);
// atoi's reading (blanks, a sign, digits), saturated instead of overflowing.
int textToInt(std::string_view text);

}  // namespace qvt
