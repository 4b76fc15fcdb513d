// Want trees: which wants a Tavi may be offered and in what order. A root node is offered
// at once, the children of a node after its want was fulfilled. Each tree is one XML
// resource; its nodes join the library's one node vector, depth first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvt::wants {

struct Library;
struct WantsXmlElement;

// The advertisement kinds that index WantTreeNode::weight and superZero.
namespace ad_kind {
inline constexpr int Age = 0;
inline constexpr int Aspiration = 1;
inline constexpr int Mood = 2;
inline constexpr int Personality = 3;
inline constexpr int Relationship = 4;
inline constexpr int AspirationScore = 5;
inline constexpr int PersonData = 6;
}  // namespace ad_kind
inline constexpr int kAdKindCount = 7;

struct WantTreeNode {
    int32_t id = 0;
    uint32_t wantId = 0;
    int32_t treeId = 0;
    int32_t parentIndex = -1;
    std::vector<int32_t> children;
    int32_t depth = 0;
    bool visible = true;
    bool inheritSubject = true;
    bool regeneration = false;
    int32_t lifetime = 0;     // personal-clock units (hours x 3600)
    int32_t adFrequency = 0;  // likewise
    int32_t scoreOverride = 0;
    bool hasScoreOverride = false;
    uint8_t subjectType = 0;
    int32_t objectField = 0;
    int32_t integerField = 0;
    int32_t minScore = 0;
    int32_t maxScore = 100;
    std::array<int32_t, kAdKindCount> weight{};
    std::array<bool, kAdKindCount> superZero{};
    std::vector<int32_t> ageValues;  // life stages
    std::vector<int32_t> aspirationValues;
    std::vector<int32_t> personalityValues;
    int32_t moodMin = 0, moodMax = 0;
    int32_t relationshipMin = 0, relationshipMax = 0;
    int32_t aspirationScoreMin = 0, aspirationScoreMax = 0;
    int32_t personDataMin = 0, personDataMax = 0;
    int32_t personDataIndex = 0;

    bool operator==(const WantTreeNode&) const = default;
};

struct WantTree {
    int32_t id = 0;
    std::string folder;
    int32_t version = 0;
    int32_t root = -1;  // index in Library::nodes

    bool operator==(const WantTree&) const = default;
};

// Appends the "wantNode" element and its subtree to library.nodes; the node's index.
int32_t readWantTreeNode(Library& library, const WantsXmlElement& element, int32_t treeId, int32_t parentIndex,
                         int32_t depth);

// Exact names: the aspiration bits ("Romance" 1 ... "GrilledCheese" 256) and the
// personality ids ("Nice" 1 ... "Sloppy" 12); -1 for any other name.
int32_t aspirationFromName(std::string_view name);
int32_t personalityFromName(std::string_view name);
// The advertisement kind of an exact name, -1 for none.
int adKindFromName(std::string_view name);

}  // namespace qvt::wants
