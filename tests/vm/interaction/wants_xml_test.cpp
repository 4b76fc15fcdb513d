/*
 * Runs small in-memory documents through the XML reader, the integer and boolean text rules and
 * the want tuning parser, and compares whole results instead of single fields. Parsed trees are
 * flattened to a string by shape, so one table row pins structure, attributes and text together.
 * The tuning cases go one layer up: they turn XML text into bytes and check the maps and lists the
 * parser fills from it. Malformed input matters as much as good input here, since the reader is
 * expected to keep what it has read and not fail.
 */
#include "vm/interaction/wants_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "res/byte_reader.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/want_document_builder.h"
#include "vm/interaction/want_tuning.h"

namespace qvt::wants {
namespace {

// name(attributes)[text]{children} of an element, for compact comparisons.
std::string shape(const WantsXmlElement& e) {
    // The root that parseWantsXml returns has an empty name, so expected strings for whole
    // documents start with the brace of its children. Each child ends with a comma, the last one
    // included.
    std::string out = e.name;
    if (!e.attributes.empty()) {
        out += "(";
        for (const auto& [k, v] : e.attributes) out += k + "=" + v + ";";
        out += ")";
    }
    if (!e.text.empty()) out += "[" + e.text + "]";
    if (!e.children.empty()) {
        out += "{";
        for (const WantsXmlElement& c : e.children) out += shape(c) + ",";
        out += "}";
    }
    return out;
}

TEST(WantsXml, ReadsElementsAttributesAndText) {
    struct Case {
        const char* document;
        const char* shape;
    };
    // In the first row the three quote styles give the same kind of value, and the text on both
    // sides of <b/> joins into "tu" on the parent. In the second, the repeated x keeps the later
    // value, 2.
    const Case cases[] = {
        {"<a x=\"1\" y='2' z=|3|>t<b/>u</a>", "{a(x=1;y=2;z=3;)[tu]{b,},}"},
        {"<a x = \"1\" x=\"2\"  ></a>", "{a(x=2;),}"},
        // Text between elements collects untrimmed; text after the last markup is dropped.
        {"<a> one <b>in</b> two </a> tail", "{a[ one  two ]{b[in],},}"},
        // Any closing tag closes what is open; one with only the root open is ignored.
        {"</x><a><b></zz><c/></a>", "{a{b,c,},}"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x><a/><>", "{a,}"},
        {"<a><!-- <b/> --><c/></a>", "{a{c,},}"},
        // An unclosed element stays open to the end.
        {"<a><b>", "{a{b,},}"},
        // A comment without its end, or markup without '>', ends the document.
        {"<a/><!-- <b/>", "{a,}"},
        {"<a/><b x=\"1\"", "{a,}"},
        // An attribute list ends at a missing '=' or a missing closing quote.
        {"<a x=\"1\" junk><b y=\"2/></a>", "{a(x=1;){b,},}"},
        {"<a\tx=\"1\"/>", "{a(x=1;),}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shape(parseWantsXml(c.document)), c.shape)
            << c.document;
    }
}

TEST(WantsXml, EntitiesDecodeInOnePass) {
    const WantsXmlElement root = parseWantsXml("<a v=\"&amp;lt;&quot;&apos;&gt;&nbsp;\">&lt;&amp;&#65;</a>");
    ASSERT_EQ(root.children.size(), 1u);
    // "&amp;lt;" must end as "&lt;": decoding the result a second time would give "<". Names the
    // reader does not know, such as &nbsp;, and numeric references such as &#65; stay as written.
    EXPECT_EQ(root.children[0].attribute("v"), "&lt;\"'>&nbsp;");
    EXPECT_EQ(root.children[0].text, "<&&#65;");
    EXPECT_EQ(root.children[0].attribute("missing"), "");
    // Lookup by name is case-sensitive and points into the root's own children, so the root has to
    // outlive the pointer.
    EXPECT_EQ(root.child("a"), &root.children[0]);
    EXPECT_EQ(root.child("A"), nullptr);
}

TEST(WantsXml, NestingPastTheLimitEndsTheDocument) {
    std::string deep;
    for (size_t i = 0; i < kMaxXmlDepth + 10; ++i) deep += "<n>";
    // The closing tag and <after/> come past the point where reading stops. If reading went on,
    // one level of the chain would have a second child and the loop below would notice.
    const WantsXmlElement root = parseWantsXml(deep + "</n><after/>");
    size_t depth = 0;
    for (const WantsXmlElement* e = &root; !e->children.empty(); e = &e->children[0]) {
        EXPECT_EQ(e->children.size(), 1u);
        ++depth;
    }
    EXPECT_EQ(depth, kMaxXmlDepth);
    // A document deep enough to overflow a recursive reader or destructor.
    std::string huge;
    for (int i = 0; i < 1000000; ++i) huge += "<n>";
    // The temporary tree is destroyed at the end of this statement, so destruction is exercised
    // along with reading.
    EXPECT_EQ(parseWantsXml(huge).children.size(), 1u);
}

TEST(WantsText, IntegerAndBooleanRules) {
    struct IntCase {
        const char* text;
        int64_t value;
    };
    // 99 is the fallback and shows up when no number can be read. A leading 0 means octal, so
    // "010" is 8; "0x" without digits still yields its 0; trailing letters are ignored and a value
    // too large is clamped.
    const IntCase ints[] = {{"12", 12},    {" 0x1F ", 31}, {"010", 8},        {"12abc", 12}, {"-7", -7},
                            {"abc", 99},   {"", 99},       {"  \t", 99},      {"+3", 3},     {"0x", 0},
                            {"99999999999999999999", INT64_MAX}};
    for (const IntCase& c : ints) EXPECT_EQ(parseInteger(c.text, 99), c.value) << c.text;
    struct BoolCase {
        const char* text;
        bool value;
    };
    // After trimming, "true" in either case or exactly "1" counts as true. "01" is false because
    // the text is compared and not read as a number.
    const BoolCase bools[] = {{"true", true}, {" TRUE\n", true}, {"1", true},   {"01", false},
                              {"yes", false}, {"", false},       {"false", false}};
    for (const BoolCase& c : bools) EXPECT_EQ(parseBoolean(c.text), c.value) << c.text;
    EXPECT_EQ(trimmed(" \t a b \r\n"), "a b");
    EXPECT_EQ(lowered("AbC-1"), "abc-1");
}

WantTuning tuningOf(const std::string& xml) { return parseWantTuning(test::bytesOf(xml)); }

TEST(WantTuning, ReadsLevelsCategoriesNamesAndGoals) {
    test::WantTuningDoc doc;
    doc.ages = {{"Adult", {{"ROCK BOTTOM", -500}, {"neutral", 0}, {"Perfect", 9000}}},
                {"Teen", {{"gold", 5}}},
                {"Elder", {{"unknown", 1}}},  // no level named: no entry
                {"Alien", {{"bronze", 3}}},   // an unknown stage is stored under -1
                {"Teen", {{"silver", 4}}}};   // replaces the earlier Teen
    doc.categories = {{3, "Fun", 10, 11}, {3, "Again", 0, 0}};
    doc.skills = {{1, "Cooking"}, {1, "Cuisine"}, {2, "Logic"}};
    doc.careers = {{7, "Science"}};
    doc.lifetimeGoals = {{"Wealth", {0x10, 0x20}}, {"Empty", {}}};
    const WantTuning tuning = tuningOf(test::wantTuningXml(doc));
    using Scores = std::array<int32_t, 7>;
    // A score's slot follows from its level name: rock bottom is 0, bronze 3, silver 4 and perfect
    // 6. The second Teen replaces the whole array, so the earlier gold 5 is gone and not merged. A
    // level given as 0 looks the same as one left out.
    EXPECT_EQ(tuning.levelScores, (std::map<int32_t, Scores>{{-1, Scores{0, 0, 0, 3, 0, 0, 0}},
                                                             {0, Scores{-500, 0, 0, 0, 0, 0, 9000}},
                                                             {3, Scores{0, 0, 0, 0, 4, 0, 0}}}));
    // Categories form a list and keep both entries with id 3, while skills are a map in which the
    // later name for id 1 wins.
    EXPECT_EQ(tuning.categories, (std::vector<WantCategory>{{3, "Fun", 10, 11}, {3, "Again", 0, 0}}));
    EXPECT_EQ(tuning.skills, (std::map<int32_t, std::string>{{1, "Cuisine"}, {2, "Logic"}}));
    EXPECT_EQ(tuning.careers, (std::map<int32_t, std::string>{{7, "Science"}}));
    EXPECT_EQ(tuning.lifetimeGoals, (std::map<std::string, std::vector<uint32_t>>{{"Wealth", {0x10, 0x20}}}));
}

TEST(WantTuning, OnlyTheFirstSectionsCountAndTheRootIsRequired) {
    // Element names match by case, so <wantsimulator/> does not serve as the root.
    EXPECT_EQ(test::errorText<FormatError>([] { tuningOf("<other/><wantsimulator/>"); }),
              "want tuning: no <wantSimulator>");
    // The career sits inside <skills> and is therefore not picked up, and the second <skills> is
    // ignored. The id "0x10" is read as hexadecimal, giving key 16.
    const WantTuning tuning = tuningOf(
        "<wantSimulator><skills><skill id=\"0x10\" name=\"a\"/><career id=\"1\" name=\"x\"/></skills>"
        "<skills><skill id=\"2\" name=\"b\"/></skills></wantSimulator>");
    EXPECT_EQ(tuning.skills, (std::map<int32_t, std::string>{{16, "a"}}));
    EXPECT_TRUE(tuning.careers.empty());
    EXPECT_TRUE(tuningOf("<wantSimulator/>") == WantTuning{});
}

}  // namespace
}  // namespace qvt::wants
