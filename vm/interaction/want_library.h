// The want library: everything the game's data says about wants and fears (definitions,
// want trees and their nodes, the tuning document and the want texts), loaded once from a
// resource index and then shared as a const object. Loading never fails as a whole: a
// broken resource is skipped, reported once and remembered in loadErrors.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/string_table.h"
#include "vm/interaction/want_trees.h"
#include "vm/interaction/want_tuning.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::wants {

inline constexpr uint32_t kWantDefinitionType = 0xED7D7B4D;
inline constexpr uint32_t kWantTreeType = 0x6D814AFE;

// What a want is about.
namespace subject_kind {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Tavi = 1;
inline constexpr uint8_t Object = 2;
inline constexpr uint8_t Category = 3;
inline constexpr uint8_t Skill = 4;
inline constexpr uint8_t Career = 5;
}  // namespace subject_kind

namespace want_level {
inline constexpr uint8_t Normal = 0;
inline constexpr uint8_t Power = 1;
inline constexpr uint8_t Memorable = 2;
}  // namespace want_level

// How a want's integer value is compared (value, node integer field).
namespace integer_operator {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Equals = 1;
inline constexpr uint8_t Less = 2;
inline constexpr uint8_t Greater = 3;
inline constexpr uint8_t LessOrEqual = 4;
inline constexpr uint8_t GreaterOrEqual = 5;
}  // namespace integer_operator

namespace life_stage {
inline constexpr int32_t Adult = 0;
inline constexpr int32_t Child = 1;
inline constexpr int32_t Toddler = 2;
inline constexpr int32_t Teen = 3;
inline constexpr int32_t Elder = 4;
inline constexpr int32_t Baby = 13;
}  // namespace life_stage

struct WantDefinition {
    uint32_t id = 0;
    std::string folder;
    std::string nodeText;
    uint32_t primaryIcon = 0;
    uint32_t secondaryIcon = 0;
    uint16_t stringSet = 0;
    std::string checkTree;
    std::string feedbackTree;
    std::string taviArrayTree;
    uint8_t level = want_level::Normal;
    int32_t score = 0;
    int32_t influence = 0;
    uint8_t objectType = subject_kind::None;
    std::string integerType;
    uint8_t integerOperator = integer_operator::None;
    int32_t integerMultiplier = 1;
    bool eventRequiresTavi = false;
    bool eventRequiresObject = false;
    bool deprecated = false;

    bool operator==(const WantDefinition&) const = default;
};

struct Library {
    std::map<uint32_t, WantDefinition> definitions;
    std::vector<WantTreeNode> nodes;
    std::vector<WantTree> trees;
    // One root per tree id, sorted by the tree id (unsigned) of the node each points at.
    std::vector<int32_t> treeRoots;
    WantTuning tuning;
    std::map<uint16_t, StringTable> texts;
    std::vector<std::string> loadErrors;

    // Reads one want tree into nodes, trees and treeRoots; FormatError "want tree: no
    // <tree>" for a document without one.
    void loadTree(std::span<const uint8_t> bytes);
    // Entry `index` of the definition's text table in the UI language; "" without a table.
    std::string wantText(const WantDefinition& definition, size_t index) const;
    // The first category of that id, or null.
    const WantCategory* category(int32_t id) const;
    const WantDefinition* definition(uint32_t id) const {
        const auto it = definitions.find(id);
        return it == definitions.end() ? nullptr : &it->second;
    }
    bool empty() const { return definitions.empty() && nodes.empty() && trees.empty(); }
};

// Definitions, trees, the tuning and the texts of "Text/Wants.package"; never throws for
// bad data.
Library loadLibrary(const ResourceIndex& index);

// The definition of a property set whose keys are already lower-cased.
WantDefinition definitionFromProperties(const std::map<std::string, std::string>& properties);

uint8_t subjectKindFromText(std::string_view text);
// "none", "Tavi", "object", "category", "skill", "career", "?".
std::string_view subjectKindName(uint8_t kind);
// "adult", "child", "toddler", "teen", "elder", "baby", "?".
std::string_view lifeStageName(int32_t stage);
// The life stage of an age value (person data 58).
int32_t lifeStageFromAge(int16_t age);

}  // namespace qvt::wants
