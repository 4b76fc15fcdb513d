/*
 * Turns one want-tree XML resource into a WantTree and a run of nodes in the library's shared node
 * vector. Library::loadTree parses the bytes, reads the tree's own properties and hands the root
 * "wantNode" to readWantTreeNode, which appends that node and then recurses into its children.
 * Nodes refer to each other by index, because the vector may move its contents while it grows.
 * Want definitions have to be in the library before a tree is read, since a node copies its
 * default subject type from them. A missing <tree> throws before the library is changed; unknown
 * names and unreadable numbers fall back to defaults.
 */
#include "vm/interaction/want_trees.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "res/byte_reader.h"
#include "vm/interaction/want_library.h"
#include "vm/interaction/wants_xml.h"

namespace qvt::wants {
namespace {

using Properties = std::map<std::string, std::string>;

// The first "cVXPropertySetString" child: each child with a "key" gives key (lower-cased)
// -> the child's text.
Properties propertiesOf(const WantsXmlElement& element) {
    Properties properties;
    const WantsXmlElement* set = element.child("cVXPropertySetString");
    if (!set) return properties;
    for (const WantsXmlElement& item : set->children) {
        const auto key = item.attributes.find("key");
        // A repeated key keeps its last value. Keys are lowered here, so lookups have to pass
        // lower-case literals: "wantid" also finds a key written "wantID".
        if (key != item.attributes.end()) properties.insert_or_assign(lowered(key->second), item.text);
    }
    return properties;
}

const std::string* find(const Properties& properties, const char* key) {
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

// The fallback covers both an absent key and text that holds no number. The number is parsed in 64
// bits and then cut to its low 32.
int32_t integerOr(const Properties& properties, const char* key, int32_t fallback) {
    const std::string* text = find(properties, key);
    return text ? static_cast<int32_t>(parseInteger(*text, fallback)) : fallback;
}

// Hours in personal-clock units, saturated at the 32-bit range.
int32_t hoursOr(const Properties& properties, const char* key) {
    const std::string* text = find(properties, key);
    if (!text) return 0;
    // The first clamp keeps the product inside 64 bits, the second brings it into 32. "24" gives
    // 86400; 600000 hours would be 2160000000 and saturates at 2147483647.
    const int64_t hours = std::clamp<int64_t>(parseInteger(*text), -1'000'000, 1'000'000);
    return static_cast<int32_t>(std::clamp<int64_t>(hours * 3600, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// An absent attribute reads as empty text and so gives 0.
int32_t integerAttribute(const WantsXmlElement& element, std::string_view name) {
    return static_cast<int32_t>(parseInteger(element.attribute(name)));
}

// The "key" attribute picks the advertisement kind, and an unknown kind drops the whole element. A
// second element of the same kind overwrites weight, superZero and range, but adds to the value
// lists.
void readAds(WantTreeNode& node, const WantsXmlElement& ads) {
    const int kind = adKindFromName(ads.attribute("key"));
    if (kind < 0) return;
    node.weight[static_cast<size_t>(kind)] = integerAttribute(ads, "weight");
    node.superZero[static_cast<size_t>(kind)] = parseBoolean(ads.attribute("superZero"));
    for (const WantsXmlElement& item : ads.children) {
        if (item.name == "bool") {
            // Only entries set to true are listed; a false one is the same as none.
            if (!parseBoolean(item.attribute("value"))) continue;
            const std::string& key = item.attribute("key");
            std::vector<int32_t>* values = nullptr;
            int32_t value = -1;
            if (kind == ad_kind::Age) {
                values = &node.ageValues;
                value = lifeStageFromName(key);
            } else if (kind == ad_kind::Aspiration) {
                values = &node.aspirationValues;
                value = aspirationFromName(key);
            } else if (kind == ad_kind::Personality) {
                values = &node.personalityValues;
                value = personalityFromName(key);
            }
            // The value is still -1 when the name is unknown, and there is no list when the kind
            // takes none. The test has to admit 0, which is the life stage "Adult".
            if (values && value >= 0) values->push_back(value);
        } else if (item.name == "range") {
            const int32_t min = integerAttribute(item, "min");
            const int32_t max = integerAttribute(item, "max");
            // Only these four kinds have a range; under any other kind the element is ignored. A
            // missing bound reads as 0.
            switch (kind) {
                case ad_kind::Mood: node.moodMin = min, node.moodMax = max; break;
                case ad_kind::Relationship: node.relationshipMin = min, node.relationshipMax = max; break;
                case ad_kind::AspirationScore: node.aspirationScoreMin = min, node.aspirationScoreMax = max; break;
                case ad_kind::PersonData:
                    node.personDataMin = min, node.personDataMax = max;
                    node.personDataIndex = integerAttribute(item, "index");
                    break;
                default: break;
            }
        }
    }
}

}  // namespace

int32_t aspirationFromName(std::string_view name) {
    // Two pairs of names share a bit: "Wealth" and "Fortune" give 4, "Reputation" and "Popularity"
    // give 16.
    static constexpr std::pair<std::string_view, int32_t> kNames[] = {
        {"Romance", 1},      {"Family", 2},     {"Wealth", 4},          {"Fortune", 4},
        {"Reputation", 16},  {"Popularity", 16}, {"Knowledge", 32},     {"GrowUp", 64},
        {"PleasureSeeker", 128}, {"GrilledCheese", 256}};
    for (const auto& [n, value] : kNames) {
        if (name == n) return value;
    }
    return -1;
}

int32_t personalityFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, int32_t> kNames[] = {
        {"Nice", 1},     {"Mean", 2},     {"Active", 3},   {"Lazy", 4}, {"Playful", 7},
        {"Serious", 8},  {"Outgoing", 9}, {"Shy", 10},     {"Neat", 11}, {"Sloppy", 12}};
    for (const auto& [n, value] : kNames) {
        if (name == n) return value;
    }
    return -1;
}

int adKindFromName(std::string_view name) {
    // The position of a name is its ad_kind constant, so this order must follow those constants:
    // "mood" at position 2 is ad_kind::Mood.
    static constexpr std::string_view kNames[kAdKindCount] = {
        "age", "aspiration", "mood", "personality", "relationship", "aspirationScore", "personData"};
    for (int i = 0; i < kAdKindCount; ++i) {
        if (name == kNames[i]) return i;
    }
    return -1;
}

int32_t readWantTreeNode(Library& library, const WantsXmlElement& element, int32_t treeId, int32_t parentIndex,
                         int32_t depth) {
    WantTreeNode node;
    node.treeId = treeId;
    node.parentIndex = parentIndex;
    node.depth = depth;
    const Properties properties = propertiesOf(element);
    node.id = integerOr(properties, "id", 0);
    // A GUID above 0x7FFFFFFF turns negative as an int32_t, and this cast restores it: 0xAD9ACD9A
    // comes back unchanged.
    node.wantId = static_cast<uint32_t>(integerOr(properties, "wantid", 0));
    // The definition's type is set first so that a valid "subjecttype" property can replace it. A
    // property of 7 is out of range and leaves the definition's type in place.
    if (const WantDefinition* definition = library.definition(node.wantId)) node.subjectType = definition->objectType;
    if (const std::string* text = find(properties, "subjecttype")) {
        // Only the kinds a stored want instance can carry; any other would make its saved
        // record unreadable.
        const int64_t kind = parseInteger(*text);
        if (kind >= 0 && kind < 6) node.subjectType = static_cast<uint8_t>(kind);
    }
    if (const std::string* text = find(properties, "visible")) node.visible = parseBoolean(*text);
    if (const std::string* text = find(properties, "inheritsubject")) node.inheritSubject = parseBoolean(*text);
    if (const std::string* text = find(properties, "regeneration")) node.regeneration = parseBoolean(*text);
    node.lifetime = hoursOr(properties, "lifetime");
    node.adFrequency = hoursOr(properties, "adfrequency");
    // A regenerating node without its own "adfrequency" uses its lifetime as the frequency and
    // then has no lifetime. With a lifetime of 24 hours, adFrequency becomes 86400 and lifetime 0.
    // An "adfrequency" that is present, even as 0, leaves both fields as read.
    if (!find(properties, "adfrequency") && node.regeneration && node.lifetime > 0) {
        node.adFrequency = node.lifetime;
        node.lifetime = 0;
    }
    if (find(properties, "scoreoverride")) {
        node.scoreOverride = integerOr(properties, "scoreoverride", 0);
        // The flag tells an override of 0 from no override at all.
        node.hasScoreOverride = true;
    }
    node.objectField = integerOr(properties, "objectfield", 0);
    node.integerField = integerOr(properties, "integerfield", 0);
    node.minScore = integerOr(properties, "minscore", 0);
    node.maxScore = integerOr(properties, "maxscore", 100);
    node.relationshipMin = integerOr(properties, "relationshipmin", 0);
    node.relationshipMax = integerOr(properties, "relationshipmax", 0);
    for (const WantsXmlElement& ads : element.children) {
        if (ads.name == "ads") readAds(node, ads);
    }
    // The index is taken before the append and names this node from here on, as `node` is moved
    // away. The parent therefore precedes its subtree: in an empty library, a root with children A
    // and C, where A has child B, gives root 0, A 1, B 2, C 3, and the root's children are {1, 3}.
    const auto index = static_cast<int32_t>(library.nodes.size());
    library.nodes.push_back(std::move(node));
    if (const WantsXmlElement* children = element.child("children")) {
        for (const WantsXmlElement& child : children->children) {
            if (child.name != "wantNode") continue;
            // The recursion appends to library.nodes and may reallocate it, so it has to finish
            // before this node is looked up again to record the child.
            const int32_t childIndex = readWantTreeNode(library, child, treeId, index, depth + 1);
            library.nodes[static_cast<size_t>(index)].children.push_back(childIndex);
        }
    }
    return index;
}

void Library::loadTree(std::span<const uint8_t> bytes) {
    const WantsXmlElement document =
        parseWantsXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const WantsXmlElement* treeElement = document.child("tree");
    if (!treeElement) throw FormatError("want tree: no <tree>");
    WantTree tree;
    tree.version = static_cast<int32_t>(parseInteger(treeElement->attribute("version")));
    const Properties properties = propertiesOf(*treeElement);
    tree.id = integerOr(properties, "id", 0);
    if (const std::string* folder = find(properties, "folder")) tree.folder = trimmed(*folder);
    // An unexpected version is only noted in loadErrors; the tree is loaded all the same.
    if (tree.version < 3 || tree.version > 8) {
        loadErrors.push_back("want tree " + std::to_string(tree.id) + ": version " + std::to_string(tree.version));
    }
    // A tree without a root node keeps root -1. It still joins `trees` but gets no entry in
    // treeRoots.
    if (const WantsXmlElement* rootElement = treeElement->child("wantNode")) {
        tree.root = readWantTreeNode(*this, *rootElement, tree.id, -1, 0);
        const auto treeIdOf = [this](int32_t nodeIndex) {
            return static_cast<uint32_t>(nodes[static_cast<size_t>(nodeIndex)].treeId);
        };
        const uint32_t id = static_cast<uint32_t>(tree.id);
        // treeRoots holds node indices ordered by the unsigned tree id of each root, and this
        // search relies on that order. Ids compare as unsigned, so -1 sorts last.
        const auto at = std::lower_bound(treeRoots.begin(), treeRoots.end(), id,
                                         [&](int32_t root, uint32_t key) { return treeIdOf(root) < key; });
        // For a repeated tree id the entry already there stays. The later tree's nodes and its
        // record in `trees` are kept, but treeRoots does not lead to them.
        if (at == treeRoots.end() || treeIdOf(*at) != id) treeRoots.insert(at, tree.root);
    }
    trees.push_back(std::move(tree));
}

}  // namespace qvt::wants
