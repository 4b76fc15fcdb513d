/*
 * Reads the want tuning document into a WantTuning, one section at a time. Each section under
 * <wantSimulator> is optional and leaves its container empty when absent; only a missing
 * <wantSimulator> throws. Elements with unexpected names are skipped, and missing numbers read as
 * 0. The life-stage names translated here also serve the age advertisements of the want trees.
 */
#include "vm/interaction/want_tuning.h"

#include <string_view>

#include "res/byte_reader.h"
#include "vm/interaction/wants_xml.h"

namespace qvt::wants {
namespace {

int levelIndex(std::string_view name) {
    // The position is the slot in the score array of levelScores, so the order matters. Case is
    // ignored here, unlike in the life-stage names: "Gold" and "gold" both give 5.
    static constexpr std::string_view kLevels[] = {"rock bottom", "severe failure", "neutral", "bronze",
                                                   "silver",      "gold",           "perfect"};
    const std::string lower = lowered(name);
    for (int i = 0; i < 7; ++i) {
        if (lower == kLevels[i]) return i;
    }
    return -1;
}

int32_t integerAttribute(const WantsXmlElement& element, std::string_view name) {
    return static_cast<int32_t>(parseInteger(element.attribute(name)));
}

}  // namespace

// "Adult" is 0, so a caller has to test for a negative result, not for zero.
int32_t lifeStageFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, int32_t> kStages[] = {
        {"Baby", 13}, {"Toddler", 2}, {"Child", 1}, {"Teen", 3}, {"Adult", 0}, {"Elder", 4}};
    for (const auto& [stageName, stage] : kStages) {
        if (name == stageName) return stage;
    }
    return -1;
}

WantTuning parseWantTuning(std::span<const uint8_t> bytes) {
    const WantsXmlElement document =
        parseWantsXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const WantsXmlElement* simulator = document.child("wantSimulator");
    if (!simulator) throw FormatError("want tuning: no <wantSimulator>");
    WantTuning tuning;
    if (const WantsXmlElement* levels = simulator->child("levels")) {
        for (const WantsXmlElement& age : levels->children) {
            if (age.name != "age") continue;
            // Levels the document leaves out keep a score of 0: an age with only "gold" at 5000
            // becomes {0, 0, 0, 0, 0, 5000, 0}. An age with no recognised level adds no entry.
            std::array<int32_t, 7> scores{};
            bool matched = false;
            for (const WantsXmlElement& level : age.children) {
                const int index = levelIndex(level.attribute("name"));
                if (index < 0) continue;
                scores[static_cast<size_t>(index)] = integerAttribute(level, "score");
                matched = true;
            }
            // A second element for the same stage replaces the whole array; the two are not
            // merged.
            if (matched) tuning.levelScores.insert_or_assign(lifeStageFromName(age.attribute("name")), scores);
        }
    }
    if (const WantsXmlElement* categories = simulator->child("categories")) {
        for (const WantsXmlElement& c : categories->children) {
            if (c.name != "category") continue;
            // Categories keep document order and repeated ids, while skills and careers below are
            // maps in which the last entry of an id wins.
            tuning.categories.push_back({integerAttribute(c, "id"), c.attribute("name"),
                                         integerAttribute(c, "primaryIcon"), integerAttribute(c, "secondaryIcon")});
        }
    }
    if (const WantsXmlElement* skills = simulator->child("skills")) {
        for (const WantsXmlElement& s : skills->children) {
            if (s.name == "skill") tuning.skills.insert_or_assign(integerAttribute(s, "id"), s.attribute("name"));
        }
    }
    if (const WantsXmlElement* careers = simulator->child("careers")) {
        for (const WantsXmlElement& c : careers->children) {
            if (c.name == "career") tuning.careers.insert_or_assign(integerAttribute(c, "id"), c.attribute("name"));
        }
    }
    if (const WantsXmlElement* goals = simulator->child("lifetimeGoals")) {
        for (const WantsXmlElement& group : goals->children) {
            // The group's element name is not checked, only its "name" attribute counts. Groups of
            // the same name add to one list, and a group without wants creates no entry.
            for (const WantsXmlElement& want : group.children) {
                if (want.name != "want") continue;
                tuning.lifetimeGoals[group.attribute("name")].push_back(
                    static_cast<uint32_t>(parseInteger(want.attribute("guid"))));
            }
        }
    }
    return tuning;
}

}  // namespace qvt::wants
