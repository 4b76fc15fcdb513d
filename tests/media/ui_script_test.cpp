/*
 * Checks UI scripts from text to lookup. The first tests cover the window element itself: typed
 * reads of its text attributes, attribute order, and searches by id. The next ones take whole
 * trees through writeUiScript and parseUiScript and pin the error messages with their line
 * numbers. The fixture tests write packages to a temporary folder and then build UiResources over
 * them, to show which source answers first, what is cached, and which bad data throws or is passed
 * over.
 */
#include "media/ui_script.h"

#include <gtest/gtest.h>

#include "media/ui_resources.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::uiWindow;

// The whole text has to be a hexadecimal number of at most 32 bits. Anything else gives 0, the
// same as no attribute, so an id of 0 cannot be told from a missing one. "100000000" needs 33 bits
// and "1a g" has trailing text, so both give 0.
TEST(UiScriptElement, IdIsHexadecimalWithOrWithoutPrefix) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"0x1A", 26}, {"1a", 26}, {"", 0}, {"zz", 0}, {"0X00ff", 255}, {"0x", 0}, {"1a2", 0x1A2},
        {"100000000", 0}, {"-1", 0}, {"1a g", 0},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(uiWindow("W", {{"id", text}}).id(), id) << text;
    EXPECT_EQ(uiWindow("W", {}).id(), 0u);
}

// Blanks around the numbers and brackets are accepted. One bad part spoils the whole area: the
// result is the default UiArea, not the numbers read so far. 99999999999 fails because it does not
// fit in 32 bits.
TEST(UiScriptElement, AreaHoldsFourNumbersOrNone) {
    EXPECT_EQ(uiWindow("W", {{"area", "(10,-20,300,400)"}}).area(), (UiArea{10, -20, 300, 400}));
    EXPECT_EQ(uiWindow("W", {{"area", " ( 1, 2 ,3, 4 ) "}}).area(), (UiArea{1, 2, 3, 4}));
    for (const char* bad : {"(1,2,3)", "(1,2,3,4,5)", "(1,2,x,4)", "(1,,3,4)", "(1,2,3,99999999999)", ""})
        EXPECT_EQ(uiWindow("W", {{"area", bad}}).area(), UiArea{}) << bad;
}

// Names may repeat. Reads and writes both go to the first match, so the second caption keeps its
// value and its place, and a new name goes to the end.
TEST(UiScriptElement, AttributesReplacedInPlaceOrAppended) {
    UiScriptElement w = uiWindow("W", {{"caption", "a"}, {"area", "(0,0,1,1)"}, {"caption", "second"}});
    EXPECT_EQ(*w.attribute("caption"), "a");
    EXPECT_EQ(w.attribute("missing"), nullptr);
    EXPECT_EQ(w.attributeOr("missing", "default"), "default");
    w.setAttribute("caption", "b");
    w.setAttribute("wrapped", "yes");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"caption", "b"}, {"area", "(0,0,1,1)"}, {"caption", "second"}, {"wrapped", "yes"}};
    EXPECT_EQ(w.attributes, expected);
}

// Id 5 occurs twice on purpose. The depth-first search enters A and meets A1 before it gets to B,
// while childById looks at the direct children alone and finds B. The root can find itself with
// findById but is not its own child.
TEST(UiScriptElement, FindByIdIsDepthFirstSelfFirstAndChildByIdDirectOnly) {
    UiScriptElement root = uiWindow("R", {{"id", "1"}}, {
        uiWindow("A", {{"id", "2"}}, {uiWindow("A1", {{"id", "5"}, {"caption", "deep"}})}),
        uiWindow("B", {{"id", "5"}, {"caption", "shallow"}}),
    });
    EXPECT_EQ(root.findById(1), &root);
    EXPECT_EQ(root.findById(5)->attributeOr("caption", ""), "deep");
    EXPECT_EQ(root.childById(5)->attributeOr("caption", ""), "shallow");
    EXPECT_EQ(root.childById(1), nullptr);
    EXPECT_EQ(root.findById(9), nullptr);
    // Children are held by value, so the copy has its own A1 and a change in the original does not
    // reach it. Pointers from findById lead into the tree that was searched.
    const UiScriptElement copy = root;  // deep
    root.children[0].children[0].setAttribute("caption", "changed");
    EXPECT_EQ(copy.findById(5)->attributeOr("caption", ""), "deep");
}

TEST(UiScript, WriterOutputParsesBack) {
    // The caption holds the characters that need an escape inside quotes, and the tree mixes
    // windows with and without attributes and children, so the comparison covers each of these
    // forms.
    const UiScriptTree tree{{
        uiWindow("LEGACY", {{"clsid", "VXWinGen"}, {"caption", "quote \" back\\slash\nline\ttab"}, {"empty", ""}},
                 {uiWindow("CHILD", {{"id", "0x1A"}}, {uiWindow("LEAF", {})}), uiWindow("CHILD", {})}),
        uiWindow("SECOND", {{"caption", "Constants Table"}},
                 {uiWindow("C", {{"caption", "Speed = 3"}}), uiWindow("C", {{"caption", "plain"}}),
                  uiWindow("C", {{"caption", "Name=a=b"}})}),
    }};
    const UiScriptTree back = parseUiScript(writeUiScript(tree));
    EXPECT_EQ(back, tree);
    // The table is the window with the given caption, and its children's captions are the entries.
    // Each is split at its first '=' and trimmed, so "Name=a=b" gives "a=b" for Name. "plain" has
    // no '=' and is left out.
    EXPECT_EQ(back.constantsTable("Constants Table"), (std::map<std::string, std::string>{{"Name", "a=b"}, {"Speed", "3"}}));
    EXPECT_TRUE(back.constantsTable("Nothing").empty());
    // A name with a blank could not be read back as one name, so the writer refuses it.
    EXPECT_THROW(writeUiScript({{uiWindow("bad name", {})}}), std::invalid_argument);
}

TEST(UiScript, MalformedTextIsAFormatError) {
    const std::pair<const char*, const char*> cases[] = {
        {"<A>", "UI script: <A> is not closed at line 1"},
        {"<A>\n</B>", "UI script: </B> closes <A> at line 2"},
        {"</A>", "UI script: </A> closes no window at line 1"},
        {"<A x=1/>", "UI script: '\"' expected at line 1"},
        {"<A x=\"1/>", "UI script: unterminated value at line 1"},
        {"<A x=\"\\q\"/>", "UI script: bad escape in a value at line 1"},
        {"text", "UI script: text outside a window at line 1"},
        {"<A", "UI script: unterminated <A> at line 1"},
        {"< A/>", "UI script: window name expected at line 1"},
    };
    // The lambda captures the whole pair c; a structured binding could not be captured before
    // C++20.
    for (const auto& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { parseUiScript(c.first); }), c.second) << c.first;
    std::string deep;
    // The <= opens one window more than the limit. None of them is closed, so the message also
    // shows that the depth check comes before the check for a missing end tag.
    for (size_t i = 0; i <= kMaxUiScriptDepth; ++i) deep += "<A>";
    EXPECT_EQ(test::errorText<FormatError>([&] { parseUiScript(deep); }), "UI script: windows nested too deep at line 1");
    EXPECT_EQ(parseUiScript("# only a comment\n  \n").elements.size(), 0u);
}

TEST(UiSoundName, AttributeOrFallback) {
    const UiScriptElement w = uiWindow("W", {{"btnclicksnd", "ui_click"}, {"empty", ""}});
    EXPECT_EQ(uiSoundNameOf(w, "btnclicksnd"), "ui_click");
    // An attribute that is present but empty counts as missing and gives the fallback, which is
    // itself empty when not passed.
    EXPECT_EQ(uiSoundNameOf(w, "empty", "ui_default"), "ui_default");
    EXPECT_EQ(uiSoundNameOf(w, "missing"), "");
}

// Gives each test an empty resource folder and two writers, one for the default package and one
// for the locale's. The tests write their packages first and construct UiResources afterwards. dir
// has to stay the first member because data is built from it.
class UiResourcesTest : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-ui"};
    std::filesystem::path data = dir / "Res";
    const std::string locale = "Brazilian Portuguese";

    void writeDefault(const std::vector<test::PackageResource>& resources) {
        test::writePackage(data / "UI" / "ui.package", resources);
    }
    void writeLocale(const std::vector<test::PackageResource>& resources) {
        test::writePackage(data / "Locale" / locale / "UI" / "ui.package", resources);
    }
};

TEST_F(UiResourcesTest, TheLocalesPackageComesBeforeTheDefault) {
    const UiScriptTree mine{{uiWindow("MINE", {})}}, base{{uiWindow("BASE", {})}};
    writeLocale({test::uiScriptResource(kUiScriptGroup, 1, mine), test::uiStringsResource(0x7F000001, 2, {"ola"})});
    writeDefault({test::uiScriptResource(kUiScriptGroup, 1, base), test::uiScriptResource(kUiScriptGroup, 2, base),
                  test::uiStringsResource(0x7F000001, 2, {"hello"})});
    const UiResources ui(nullptr, data, locale);
    EXPECT_EQ(ui.packages().size(), 2u);
    EXPECT_EQ(ui.script(kUiScriptGroup, 1), mine);
    EXPECT_EQ(ui.script(kUiScriptGroup, 2), base);
    EXPECT_EQ(ui.script(kUiScriptGroup, 3), std::nullopt);
    // Script lookups fall through package by package: script 2 is absent from the locale's package
    // and comes from the default.
    EXPECT_EQ(ui.script(1, 1), std::nullopt);  // group first: (instance 1, group 1) is not there
    // A string reference names the instance first and the group second, the reverse of the
    // arguments of uiStringsResource.
    EXPECT_EQ(ui.string({2, 0x7F000001, 0}, 1), "ola");
    EXPECT_EQ(ui.string({2, 0x7F000001, 1}, 1), std::nullopt);
    EXPECT_EQ(ui.string({3, 0x7F000001, 0}, 1), std::nullopt);

    // No package was written for this locale, so the default answers alone.
    const UiResources otherLocale(nullptr, data, "English");
    EXPECT_EQ(otherLocale.script(kUiScriptGroup, 1), base);
    // A locale name with a path step in it adds no package either.
    const UiResources unsafeLocale(nullptr, data, "../" + locale);
    EXPECT_EQ(unsafeLocale.packages().size(), 1u);
}

TEST_F(UiResourcesTest, MalformedScriptThrowsAndBrokenTablesFallBack) {
    const std::string bad = "<A>";
    // Three bytes under the string table type, group 5, instance 6: the key is found but the
    // content does not parse.
    writeLocale({{{type::STR, 5, 6, 0}, {1, 2, 3}}});
    // The iterators of a std::string leave out the terminating zero, so the resource is exactly
    // the three bytes of the text.
    writeDefault({{{type::UI, kUiScriptGroup, 7, 0}, std::vector<uint8_t>(bad.begin(), bad.end())},
                  test::uiStringsResource(5, 6, {"from the default"})});
    const UiResources ui(nullptr, data, locale);
    EXPECT_EQ(test::errorText<FormatError>([&] { ui.script(kUiScriptGroup, 7); }), "UI script: <A> is not closed at line 1");
    const StringTable* table = ui.stringTable(5, 6);
    ASSERT_NE(table, nullptr);  // the locale's copy does not parse: the next one serves
    EXPECT_EQ(table->get(0, 1), "from the default");
    // The second request returns the same pointer, so the table that served is kept and not parsed
    // again.
    EXPECT_EQ(ui.stringTable(5, 6), table);
    EXPECT_EQ(ui.stringTable(5, 7), nullptr);
}

TEST_F(UiResourcesTest, ImagesDecodeOnceAndTheIndexAnswersMisses) {
    writeDefault({test::uiImageResource(kUiImageGroup, 1, test::solidImage(4, 3, {1, 2, 3, 255})),
                  {{type::IMG, kUiImageGroup, 2, 0}, {9, 9, 9, 9}}});
    // This package lies outside the resource folder, so image 3 and string table 8/9 can be
    // reached through the index alone.
    test::writePackage(dir / "Other" / "objects.package",
                       {test::uiImageResource(kUiImageGroup, 3, test::solidImage(2, 2, {9, 9, 9, 255})),
                        test::uiStringsResource(8, 9, {"from the index"})});
    const ResourceIndex index(std::vector<std::filesystem::path>{dir / "Other" / "objects.package"}, nullptr);
    const UiResources ui(index, data, locale);
    const RgbaImage* image = ui.image(type::IMG, kUiImageGroup, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->pixels[0], 1);
    EXPECT_EQ(ui.image({type::IMG, kUiImageGroup, 1, 0}), image);  // the same decoded image
    EXPECT_EQ(ui.image(type::IMG, kUiImageGroup, 2), nullptr);   // undecodable
    EXPECT_EQ(ui.image(type::IMG, kUiImageGroup, 4), nullptr);   // missing
    ASSERT_NE(ui.image(type::IMG, kUiImageGroup, 3), nullptr);
    EXPECT_EQ(ui.string({9, 8, 0}, 1), "from the index");
}

TEST_F(UiResourcesTest, CaptionPrefersItsStringReference) {
    writeDefault({test::uiStringsResource(0x7FA7DC7C, 0x85, {"zero", "one"})});
    const UiResources ui(nullptr, data, locale);
    // The second number packs two halves: 0x0085 is the instance and 0x0001 the index, which picks
    // "one". With index 9 the table has no entry, and the plain caption is used as it is for a
    // malformed reference.
    EXPECT_EQ(uiWindow("W", {{"caption", "plain"}, {"captionres", "{7fa7dc7c,00850001}"}}).caption(ui), "one");
    EXPECT_EQ(uiWindow("W", {{"caption", "plain"}, {"captionres", "{7fa7dc7c,00850009}"}}).caption(ui), "plain");
    EXPECT_EQ(uiWindow("W", {{"caption", "plain"}, {"captionres", "bad"}}).caption(ui), "plain");
    EXPECT_EQ(uiWindow("W", {}).caption(ui), "");
}

}  // namespace
}  // namespace qvt
