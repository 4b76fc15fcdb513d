/*
 * Checks how want definitions, texts, tuning and want trees are loaded from packages into one
 * Library. Test documents are turned into package resources, written to in-memory files, indexed
 * and passed to loadLibrary, and the finished library is then inspected. Want tree nodes end up in
 * one flat list and refer to each other by index, with treeRoots giving the entry points. A
 * resource that cannot be read must not stop the rest from loading, and a field with unusable text
 * must fall back to a known value.
 */
#include "vm/interaction/want_library.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/want_document_builder.h"

namespace qvt::wants {
namespace {

using test::PackageResource;
using test::WantAds;
using test::WantNodeDoc;
using test::WantProperties;
using test::WantTreeDoc;

struct Packages {
    // Shared with the index, so packages are read from memory and not from disk.
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    std::vector<std::filesystem::path> paths;

    // Stores the package and remembers its path in order of addition; load() sees no file whose
    // path was not added here.
    Packages& add(const std::filesystem::path& path, const std::vector<PackageResource>& resources) {
        test::putPackage(*files, path, resources);
        paths.push_back(path);
        return *this;
    }
    Library load() const {
        // The index is gone once load() returns, so the library has to own whatever it keeps.
        ResourceIndex index(paths, nullptr, files);
        return loadLibrary(index);
    }
};

// Leaves trees and tuning at their defaults, so a test sees only the effect of its definitions.
test::WantsData definitionsOnly(std::vector<WantProperties> definitions) {
    test::WantsData data;
    data.definitions = std::move(definitions);
    return data;
}

test::WantsData treesOnly(std::vector<WantTreeDoc> trees) {
    test::WantsData data;
    data.trees = std::move(trees);
    return data;
}

// The package has the right name but is not in a Text folder, so it suits tests that need no want
// texts.
Library libraryOf(const test::WantsData& data) { return Packages().add("/d/Wants.package", wantsResources(data)).load(); }

TEST(WantLibrary, DefinitionFieldsFollowTheTextRules) {
    test::WantsData data;
    // Names and keywords are matched without regard to case or outer blanks. The string set
    // 0x18005 is cut down to 5, and "12abc" counts as 12. With both "ID" and "id" present, the
    // later 0x101 is the id.
    data.definitions = {
        {{"ID", "0x100"}, {"stringset", "0x18005"}, {"level", "  POWER "}, {"objecttype", "GUID"},
         {"integermultiplier", "12abc"}, {"integeroperator", "LESS_THEN_OR_EQUALS"}, {"checktree", " CT - Check \n"},
         {"score", "-40"}, {"eventrequirestavi", "1"}, {"primaryicon", "0xFFFFFFFF"}},
        {{"ID", "0x999"}, {"id", "0x101"}, {"integermultiplier", "abc"}, {"level", "memorable"}, {"objecttype", "skill"}},
        {{"id", "0"}, {"folder", "dropped"}},
        {{"id", "0x102"}, {"folder", "first"}, {"score", "5"}},
        {{"id", "0x102"}, {"folder", "second"}},
    };
    const Library library = libraryOf(data);
    // Three of five remain: id 0 is dropped, and the two entries with 0x102 become one.
    ASSERT_EQ(library.definitions.size(), 3u);
    const WantDefinition& a = library.definitions.at(0x100);
    EXPECT_EQ(a.stringSet, 5);
    EXPECT_EQ(a.level, want_level::Power);
    EXPECT_EQ(a.objectType, subject_kind::Object);
    EXPECT_EQ(subjectKindName(a.objectType), "object");
    EXPECT_EQ(a.integerMultiplier, 12);
    EXPECT_EQ(a.integerOperator, integer_operator::LessOrEqual);
    // Only the outer blanks and the line break go; inner spaces and capitals stay.
    EXPECT_EQ(a.checkTree, "CT - Check");
    EXPECT_EQ(a.score, -40);
    EXPECT_TRUE(a.eventRequiresTavi);
    EXPECT_EQ(a.primaryIcon, 0xFFFFFFFFu);
    const WantDefinition& b = library.definitions.at(0x101);
    // Text without a leading number leaves the multiplier at 1, not 0, which would wipe out
    // whatever it is multiplied with.
    EXPECT_EQ(b.integerMultiplier, 1);
    EXPECT_EQ(b.level, want_level::Memorable);
    EXPECT_EQ(b.objectType, subject_kind::Skill);
    // A repeated id takes every field of the later definition.
    const WantDefinition& c = library.definitions.at(0x102);
    EXPECT_EQ(c.folder, "second");
    EXPECT_EQ(c.score, 0);
    EXPECT_TRUE(library.loadErrors.empty());
}

TEST(WantLibrary, NamesOfKindsAndStages) {
    EXPECT_EQ(subjectKindFromText(" Tavi "), subject_kind::Tavi);
    EXPECT_EQ(subjectKindFromText("career"), subject_kind::Career);
    // An unknown word gives None, and an unknown number gives "?" as its name, so neither lookup
    // fails.
    EXPECT_EQ(subjectKindFromText("person"), subject_kind::None);
    EXPECT_EQ(subjectKindName(1), "Tavi");
    EXPECT_EQ(subjectKindName(6), "?");
    EXPECT_EQ(lifeStageName(13), "baby");
    EXPECT_EQ(lifeStageName(5), "?");
    struct Case {
        int16_t age;
        int32_t stage;
    };
    // Ages between two thresholds take the stage of the lower one: 3 and 15 give 1, 16 to 18 give
    // 3, 19 and 50 give 0, and 51 upwards gives 4. Age 0 and negative ages give 2, the stage of
    // age 2, and not the 13 of age 1.
    const Case cases[] = {{1, 13}, {2, 2},  {3, 1},  {16, 3}, {19, 0}, {51, 4}, {0, 2},   {-4, 2},
                          {15, 1}, {17, 3}, {18, 3}, {20, 0}, {50, 0}, {52, 4}, {999, 4}};
    for (const Case& c : cases) EXPECT_EQ(lifeStageFromAge(c.age), c.stage) << c.age;
}

TEST(WantLibrary, TextsComeOnlyFromTheWantsPackageOfTheTextFolder) {
    const auto table = [](const char* text) {
        return test::StringTableBuilder().add(text, 1).add(text, 35).build();
    };
    Packages packages;
    // Instance 0x10005 must end up under 5, the number the definition's string set asks for.
    // Instance 7 occurs twice under different keys, and the later table replaces the earlier.
    packages.add("/d/Text/Wants.package", {{{type::STR, 0, 0x10005, 0}, table("five")},
                                           {{type::STR, 0, 7, 0}, table("seven")},
                                           {{type::STR, 0, 7, 1}, table("seven again")}});
    // This package has the right file name in the wrong folder, the next one the right folder but
    // a file name in lower case. Neither may contribute texts.
    packages.add("/d/Other/Wants.package", {{{type::STR, 0, 9, 0}, table("elsewhere")}});
    packages.add("/d/Text/wants.package", {{{type::STR, 0, 10, 0}, table("lower case")}});
    test::WantsData data;
    data.definitions = {{{"id", "1"}, {"stringset", "5"}}, {{"id", "2"}, {"stringset", "6"}}};
    // Definitions, unlike texts, are accepted from a package with another name and folder.
    packages.add("/d/Defs.package", wantsResources(data));
    const Library library = packages.load();
    // Only 5 and 7 are there; 9 and 10 came from the packages that do not qualify.
    ASSERT_EQ(library.texts.size(), 2u);
    EXPECT_EQ(library.wantText(library.definitions.at(1), 0), "five");
    EXPECT_EQ(library.texts.at(7).entries[0].text, "seven again");
    // String set 6 has no table, which yields an empty text and not an exception.
    EXPECT_EQ(library.wantText(library.definitions.at(2), 0), "");
    EXPECT_EQ(library.wantText(library.definitions.at(1), 4), "");
}

TEST(WantLibrary, BrokenResourcesAreSkippedAndRemembered) {
    // Warnings are printed once, so one already given by an earlier test would be absent from the
    // captured output.
    resetReportOnceForTesting();
    std::vector<PackageResource> resources = test::wantsResources(definitionsOnly({{{"id", "1"}}}));
    // One broken resource of each kind joins the valid definition: a tree document with the wrong
    // root element, a tuning document with the wrong root element, and a string table of 3 bytes,
    // too short for its first read.
    resources.push_back({{kWantTreeType, 0, 77, 0}, test::bytesOf("<notATree/>")});
    resources.push_back({{type::UI, kTuningGroup, kTuningInstance, 0}, test::bytesOf("<wants/>")});
    resources.push_back({{type::STR, 0, 3, 0}, {1, 2, 3}});
    Packages packages;
    // The package must be the one texts are read from, or the broken string table would not be
    // looked at.
    packages.add("/d/Text/Wants.package", resources);
    ::testing::internal::CaptureStderr();
    const Library library = packages.load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quolvet: want tree (77): want tree: no <tree>\n"
              "quolvet: want tuning: want tuning: no <wantSimulator>\n"
              "quolvet: want texts (3): read past end at offset 0\n");
    // Tree and tuning failures are recorded in the library; the broken text table shows up on
    // stderr alone.
    EXPECT_EQ(library.loadErrors,
              (std::vector<std::string>{"want tree: want tree: no <tree>", "want tuning: want tuning: no <wantSimulator>"}));
    EXPECT_EQ(library.definitions.size(), 1u);
    // The failed tuning document leaves the default tuning in place, with no half-read values.
    EXPECT_TRUE(library.tuning == WantTuning{});
    EXPECT_TRUE(library.texts.empty());
}

TEST(WantLibrary, CategoriesAreFoundInLoadOrder) {
    test::WantsData data;
    test::WantTuningDoc tuning;
    tuning.categories = {{4, "first", 1, 2}, {4, "second", 0, 0}};
    data.tuning = tuning;
    const Library library = libraryOf(data);
    ASSERT_NE(library.category(4), nullptr);
    // Both categories have id 4, and the lookup returns the one loaded first.
    EXPECT_EQ(library.category(4)->name, "first");
    EXPECT_EQ(library.category(5), nullptr);
    // Data without a tuning document gives the same default tuning.
    EXPECT_TRUE(libraryOf({}).tuning == WantTuning{});
}

// Want trees.

WantNodeDoc node(WantProperties properties, std::vector<WantNodeDoc> children = {}) {
    return WantNodeDoc{std::move(properties), {}, std::move(children)};
}

// Without a root the document has no node, and without a version the attribute is left out. The
// blanks around the folder name are there to be trimmed.
WantTreeDoc tree(int id, std::optional<WantNodeDoc> root, std::optional<int> version = 5) {
    return WantTreeDoc{version, {{"id", std::to_string(id)}, {"folder", " Fun "}}, std::move(root)};
}

TEST(WantTrees, NodesAreStoredDepthFirstWithTheirLinks) {
    test::WantsData data;
    data.definitions = {{{"id", "0x50"}, {"objecttype", "tavi"}}};
    // Node 1 has children 2 and 4, and node 2 has child 3. Depth first, ids 1, 2, 3, 4 land at
    // indexes 0, 1, 2, 3, so the children of index 0 are 1 and 3: the subtree of node 2 lies
    // between them.
    data.trees = {tree(7, node({{"id", "1"}, {"wantid", "0x50"}},
                               {node({{"id", "2"}}, {node({{"id", "3"}, {"subjecttype", "2"}})}),
                                node({{"id", "4"}, {"subjecttype", "6"}, {"wantid", "0x50"}})}))};
    const Library library = libraryOf(data);
    ASSERT_EQ(library.nodes.size(), 4u);
    ASSERT_EQ(library.trees.size(), 1u);
    // The last value is the index of the root in library.nodes, not the node's id.
    EXPECT_EQ(library.trees[0], (WantTree{7, "Fun", 5, 0}));
    EXPECT_EQ(library.treeRoots, (std::vector<int32_t>{0}));
    const auto& n = library.nodes;
    EXPECT_EQ(n[0].children, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(n[1].children, (std::vector<int32_t>{2}));
    const int32_t parents[] = {-1, 0, 1, 0};
    const int32_t depths[] = {0, 1, 2, 1};
    const int32_t ids[] = {1, 2, 3, 4};
    // The definition's kind stands unless "subjecttype" names one of 0 to 5.
    const uint8_t kinds[] = {subject_kind::Tavi, 0, subject_kind::Object, subject_kind::Tavi};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(n[i].parentIndex, parents[i]);
        EXPECT_EQ(n[i].depth, depths[i]);
        EXPECT_EQ(n[i].id, ids[i]);
        EXPECT_EQ(n[i].treeId, 7);
        EXPECT_EQ(n[i].subjectType, kinds[i]) << i;
    }
    // The remaining checks fix the defaults of properties that the document leaves out.
    EXPECT_TRUE(n[0].visible);
    EXPECT_TRUE(n[0].inheritSubject);
    EXPECT_FALSE(n[0].regeneration);
    EXPECT_EQ(n[0].maxScore, 100);
    EXPECT_EQ(n[0].minScore, 0);
    EXPECT_FALSE(n[0].hasScoreOverride);
}

TEST(WantTrees, NodeProperties) {
    struct Case {
        WantProperties properties;
        int32_t lifetime;
        int32_t adFrequency;
        bool regeneration;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Both times are given in hours and stored in seconds, so 2 becomes 7200. A regenerating node
    // without "adfrequency" uses its lifetime as the frequency and has its lifetime set to 0; an
    // explicit "0" counts as given and prevents that. 596523 hours are 2147482800 seconds and
    // still fit, while one hour more does not.
    const Case cases[] = {
        {{{"lifetime", "2"}, {"regeneration", "true"}}, 0, 7200, true},
        {{{"lifetime", "2"}, {"regeneration", "true"}, {"adfrequency", "0"}}, 7200, 0, true},
        {{{"lifetime", "2"}, {"adfrequency", "3"}}, 7200, 10800, false},
        // Hours whose product leaves the 32-bit range are clamped to it.
        {{{"lifetime", "596523"}, {"adfrequency", "596524"}}, 596523 * 3600, kMax, false},
        {{{"lifetime", "-600000"}, {"adfrequency", "99999999999"}}, kMin, kMax, false},
    };
    for (const Case& c : cases) {
        const Library library = libraryOf(treesOnly({tree(1, node(c.properties))}));
        ASSERT_EQ(library.nodes.size(), 1u);
        EXPECT_EQ(library.nodes[0].lifetime, c.lifetime);
        EXPECT_EQ(library.nodes[0].adFrequency, c.adFrequency);
        EXPECT_EQ(library.nodes[0].regeneration, c.regeneration);
    }
    const Library library = libraryOf(treesOnly({tree(1, node({{"visible", "no"},
                                                                {"inheritsubject", "0"},
                                                                {"scoreoverride", "abc"},
                                                                {"objectfield", "0x20"},
                                                                {"integerfield", "-3"},
                                                                {"minscore", "10"},
                                                                {"maxscore", "90"},
                                                                {"relationshipmin", "-50"},
                                                                {"relationshipmax", "50"}}))}));
    const WantTreeNode& n = library.nodes.at(0);
    EXPECT_FALSE(n.visible);
    EXPECT_FALSE(n.inheritSubject);
    // The presence of the property turns the override on, even though "abc" holds no number and
    // the score becomes 0.
    EXPECT_TRUE(n.hasScoreOverride);
    EXPECT_EQ(n.scoreOverride, 0);
    EXPECT_EQ(n.objectField, 32);
    EXPECT_EQ(n.integerField, -3);
    EXPECT_EQ(n.minScore, 10);
    EXPECT_EQ(n.maxScore, 90);
    EXPECT_EQ(n.relationshipMin, -50);
    EXPECT_EQ(n.relationshipMax, 50);
}

TEST(WantTrees, Advertisements) {
    WantNodeDoc n = node({});
    const auto ads = [](const char* kind, int weight, bool superZero, std::vector<std::string> flags,
                        std::optional<std::pair<int, int>> range = std::nullopt, std::optional<int> index = std::nullopt) {
        return WantAds{kind, weight, superZero, std::move(flags), range, index};
    };
    // Kinds and flag names are matched exactly, unlike the definition keywords: "Mood" and
    // "wealth" are skipped, as is the unknown "Martian".
    n.ads = {
        ads("age", 2, true, {"Adult", "Baby", "Martian"}),
        ads("aspiration", 3, false, {"Wealth", "Fortune", "GrilledCheese", "wealth"}),
        ads("personality", 0, false, {"Shy", "Sloppy", "Grumpy"}),
        ads("Mood", 9, false, {}, std::pair{1, 2}),  // unknown kind: skipped
        ads("mood", 4, false, {}, std::pair{-10, 10}),
        ads("relationship", 0, false, {}, std::pair{20, 80}),
        ads("aspirationScore", 1, false, {}, std::pair{0, 100}, 3),
        ads("personData", 5, true, {}, std::pair{-1, 1}, 42),
    };
    const Library library = libraryOf(treesOnly({tree(1, n)}));
    const WantTreeNode& r = library.nodes.at(0);
    // Each kind has a fixed slot, whatever the order in the document. The 9 of the skipped "Mood"
    // appears nowhere, and the two zeros belong to personality and relationship, which were given
    // weight 0.
    EXPECT_EQ(r.weight, (std::array<int32_t, 7>{2, 3, 4, 0, 0, 1, 5}));
    EXPECT_EQ(r.superZero, (std::array<bool, 7>{true, false, false, false, false, false, true}));
    EXPECT_EQ(r.ageValues, (std::vector<int32_t>{0, 13}));
    // "Wealth" and "Fortune" both give 4, and the duplicate is kept.
    EXPECT_EQ(r.aspirationValues, (std::vector<int32_t>{4, 4, 256}));
    EXPECT_EQ(r.personalityValues, (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(std::pair(r.moodMin, r.moodMax), std::pair(-10, 10));
    EXPECT_EQ(std::pair(r.relationshipMin, r.relationshipMax), std::pair(20, 80));
    EXPECT_EQ(std::pair(r.aspirationScoreMin, r.aspirationScoreMax), std::pair(0, 100));
    EXPECT_EQ(std::pair(r.personDataMin, r.personDataMax), std::pair(-1, 1));
    EXPECT_EQ(r.personDataIndex, 42);
    // A "bool" whose value is false stores nothing.
    const std::string xml =
        "<tree version=\"5\"><wantNode><ads key=\"aspiration\"><bool key=\"Wealth\" value=\"false\"/>"
        "<bool key=\"Romance\" value=\" 1 \"/></ads></wantNode></tree>";
    // loadTree works directly on an empty Library, without a package or an index.
    Library direct;
    direct.loadTree(test::bytesOf(xml));
    // " 1 " counts as true after trimming, so Romance is stored as 1.
    EXPECT_EQ(direct.nodes.at(0).aspirationValues, (std::vector<int32_t>{1}));
}

TEST(WantTrees, VersionsRootsAndMissingTrees) {
    test::WantsData data;
    // Covers a repeated id 5, an id of -1 with version 9, and a tree 8 that has neither version
    // nor root.
    data.trees = {tree(5, node({{"id", "50"}})), tree(-1, node({{"id", "60"}}), 9), tree(3, node({{"id", "30"}})),
                  tree(5, node({{"id", "51"}})), tree(8, std::nullopt, std::nullopt)};
    const Library library = libraryOf(data);
    // Every document keeps its entry here, including the second tree 5 and the one without a root;
    // duplicates are removed from treeRoots alone.
    ASSERT_EQ(library.trees.size(), 5u);
    // Sorted by unsigned tree id, the first root of an id kept.
    std::vector<int32_t> rootIds;
    for (const int32_t root : library.treeRoots) rootIds.push_back(library.nodes[static_cast<size_t>(root)].id);
    // As an unsigned number -1 is the largest id, so its node 60 comes last; a signed sort would
    // put it first. Node 51 is missing because tree 5 already has a root.
    EXPECT_EQ(rootIds, (std::vector<int32_t>{30, 50, 60}));
    EXPECT_EQ(library.trees[4].root, -1);
    // An unexpected version is noted but does not discard the tree, as node 60 above shows. A
    // missing version reads as 0.
    EXPECT_EQ(library.loadErrors, (std::vector<std::string>{"want tree -1: version 9", "want tree 8: version 0"}));
    Library direct;
    direct.loadTree(test::bytesOf("<tree version=\"3\"/>"));
    // An empty tree element is accepted, with id 0, no folder name and -1 for the missing root.
    EXPECT_EQ(direct.trees.at(0), (WantTree{0, "", 3, -1}));
}

}  // namespace
}  // namespace qvt::wants
