// The want tuning document: per life stage the aspiration scores at which the seven
// aspiration levels begin, the want categories, the names of skills and careers and the
// lifetime goals. One XML resource read by the wants XML reader.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qvt::wants {

inline constexpr uint32_t kTuningGroup = 0xCDA53B6F;
inline constexpr uint32_t kTuningInstance = 0x2D7EE26B;

struct WantCategory {
    int32_t id = 0;
    std::string name;
    int32_t primaryIcon = 0;
    int32_t secondaryIcon = 0;

    bool operator==(const WantCategory&) const = default;
};

struct WantTuning {
    // Life stage -> the score of each aspiration level, "rock bottom" first.
    std::map<int32_t, std::array<int32_t, 7>> levelScores;
    std::vector<WantCategory> categories;
    std::map<int32_t, std::string> skills;
    std::map<int32_t, std::string> careers;
    std::map<std::string, std::vector<uint32_t>> lifetimeGoals;

    bool operator==(const WantTuning&) const = default;
};

// FormatError "want tuning: no <wantSimulator>" without that top-level element.
WantTuning parseWantTuning(std::span<const uint8_t> bytes);

// "Baby" 13, "Toddler" 2, "Child" 1, "Teen" 3, "Adult" 0, "Elder" 4, else -1 (exact names).
int32_t lifeStageFromName(std::string_view name);

}  // namespace qvt::wants
