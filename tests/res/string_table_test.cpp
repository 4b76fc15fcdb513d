/*
 * Checks string table parsing, lookup by language, the locale taken from QVT_LOCALE and the choice
 * between a localized file and the base one. StringTableBuilder supplies both the bytes and the
 * table expected from them, and one buffer written by hand checks builder and reader from outside.
 * Lookup tries the requested language, its paired language, English and then the plain table
 * position. The locale tests change the environment through scoped overrides, and the path tests
 * work in a temporary folder.
 */
#include "res/string_table.h"

#include "platform/environment.h"
#include "res/byte_reader.h"
#include "res/warn_once.h"
#include "tests/support/string_table_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <unistd.h>
#include "tests/support/temp_dir.h"

namespace qvt {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// StringTable; in the unnamed namespace below it wouldn't be found.
static void PrintTo(const StringTable& t, std::ostream* os) {
    *os << "{name \"" << t.name << "\", format " << t.format << ", entries [";
    for (const auto& e : t.entries) {
        *os << " (" << int(e.language) << ", \"" << e.text << "\", \"" << e.description << "\", " << e.group << ")";
    }
    *os << " ]}";
}

namespace {

namespace fs = std::filesystem;
using test::StringTableBuilder;

// Returns a marker text when parsing succeeds, so a missing error shows up as a mismatch.
// Exceptions other than FormatError pass through and fail the test.
std::string parseError(const std::vector<uint8_t>& bytes) {
    try {
        parseStringTable(bytes);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(StringTable, ReadsEveryLayout) {
    // Fills the name field completely, so the reader has to stop at its end without a terminator.
    const std::string name64(64, 'n');
    const std::string long200(200, 'x');
    struct Case {
        const char* what;
        StringTableBuilder table;
    };
    // Some tails count as padding: a run of zero bytes, a run of 0xFF or a single odd byte. The
    // 0xFFF6 case puts an empty group between two filled ones, which must not shift the group
    // codes of later entries.
    const Case cases[] = {
        {"name alone", StringTableBuilder::nameOnly().name("strings")},
        {"64-byte name without NUL", StringTableBuilder::nameOnly().name(name64)},
        {"name cut at NUL", StringTableBuilder::nameOnly().name(std::string_view("ab\0cd", 5))},
        {"byte count, empty", StringTableBuilder::byteCount()},
        {"byte count",
         StringTableBuilder::byteCount().name("t").add("one").add("").add(std::string_view("x\0y", 3)).add(
             std::string(255, 'z'))},
        {"0xFFFF", StringTableBuilder(0xFFFF).add("first").add("").add("third")},
        {"0xFFFF, no entries", StringTableBuilder(0xFFFF)},
        {"0xFFFE", StringTableBuilder(0xFFFE).add("text", 1, "desc").add("", 1, "only desc")},
        {"0xFFFD", StringTableBuilder(0xFFFD).add("en").add("br", 35, "d").add("odd", 200).add("zero", 0)},
        {"0xFFF6 groups",
         StringTableBuilder(0xFFF6)
             .group(3)
             .add("a", 1, "da")
             .add("b", 35)
             .group(7)
             .group(255)
             .add(long200, 14, std::string_view("n\0ul", 4))
             .unusedByte(0xAB)},
        {"0xFFF6 five-byte lengths", StringTableBuilder(0xFFF6).group(1).add("t", 1, "d").lengthWidth(5)},
        {"0xFFFD, zero padding", StringTableBuilder(0xFFFD).add("x", 5).padding(4)},
        {"0xFFFF, 0xFF padding", StringTableBuilder(0xFFFF).add("x").padding(3, 0xFF)},
        {"0xFFF6, one odd trailing byte", StringTableBuilder(0xFFF6).group(0).add("x").padding(1, 0x41)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseStringTable(c.table.build()), c.table.expected()) << c.what;
    }
}

TEST(StringTable, FixedLayoutBytes) {
    // Pins the builder and reader to the same bytes, independent of both.
    std::vector<uint8_t> bytes(64, 0);
    // Format 0xFFF6, one group, group code 9, one string, language 0x23 = 35, an unused byte, then
    // the lengths. Length 2 is written as 0x82 0x00 and the empty description as 0x80 0x00: the
    // top bit says that another byte follows, even if it adds nothing.
    const uint8_t body[] = {0xF6, 0xFF, 0x01, 0x00, 0x09, 0x01, 0x00, 0x23, 0x00, 0x82, 0x00, 'h', 'i', 0x80, 0x00};
    bytes.insert(bytes.end(), std::begin(body), std::end(body));
    const auto builder = StringTableBuilder(0xFFF6).group(9).add("hi", 35).lengthWidth(2);
    EXPECT_EQ(builder.build(), bytes);
    const StringTable t = parseStringTable(bytes);
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.format, 0xFFF6);
    EXPECT_EQ(t.entries[0], (StringTable::Entry{35, "hi", "", 9}));
}

TEST(StringTable, MalformedTablesGiveTheirMessages) {
    // 0xFFF6 bodies after the group count: group code, u16 strings, language, unused, length.
    const uint8_t sixByteLength[] = {0, 1, 0, 1, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    // Decodes to 0xFFFFFFFF. The length itself is well formed, so the error comes from reading the
    // text at 64 + 2 + 2 + 10 = 78.
    const uint8_t hugeLength[] = {0, 1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    // Neither a uniform run nor a single byte, so this doesn't pass as padding.
    const uint8_t zeroThenA[] = {0x00, 0x41};
    std::vector<uint8_t> formatOnly(64, 0);
    formatOnly.insert(formatOnly.end(), {0xFF, 0xFF});
    std::vector<uint8_t> oneZeroByte(65, 0);
    auto missingDescription = StringTableBuilder(0xFFFF).add("text").build();
    // Turns format 0xFFFF into 0xFFFE, whose entries have a description after the text, so the
    // reader looks for one that isn't there.
    missingDescription[64] = 0xFE;
    auto lengthPastEnd = StringTableBuilder::byteCount().add("abc").build();
    // Raises the length of abc from 3 to 4. The text starts at offset 67, which is the place the
    // error names.
    lengthPastEnd[66] = 4;
    struct Case {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // The byte-count layout allows no padding: one byte left over is already an error. Unknown
    // formats are printed without leading zeros, so 0x00AB appears as 0xAB.
    const Case cases[] = {
        {std::vector<uint8_t>(63, 0), "read past end at offset 0"},
        {oneZeroByte, "read past end at offset 64"},  // too short for the one-byte-count layout
        {formatOnly, "read past end at offset 66"},
        {StringTableBuilder(0xFFFF).add("only").count(2).build(), "unterminated string"},
        {missingDescription, "unterminated string"},
        {StringTableBuilder(0x1234).build(), "STR#: unknown format 0x1234"},
        {StringTableBuilder(0xABCD).build(), "STR#: unknown format 0xABCD"},
        {StringTableBuilder(0x00AB).build(), "STR#: unknown format 0xAB"},
        {StringTableBuilder(0xFFFD).add("x", 35).trailing(zeroThenA).build(), "STR#: 2 trailing bytes"},
        {StringTableBuilder::byteCount().add("x").padding(1).build(), "STR#: 1 trailing bytes"},
        {StringTableBuilder::byteCount().add("x").count(2).build(), "read past end at offset 68"},
        {lengthPastEnd, "read past end at offset 67"},
        {StringTableBuilder(0xFFF6).count(1).trailing(sixByteLength).build(), "bad string length"},
        {StringTableBuilder(0xFFF6).count(1).trailing(hugeLength).build(), "read past end at offset 78"},
        {StringTableBuilder(0xFFF6).group(2).add("x").count(2).build(), "read past end at offset 76"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseError(c.bytes), c.message);
    }
}

TEST(StringTable, BuilderRefusesWhatItsLayoutCannotHold) {
    // The builder throws on content its layout can't store. Otherwise expected() could describe a
    // table that the built bytes don't hold.
    EXPECT_THROW(StringTableBuilder(0xFFFF).add("x", 35), std::invalid_argument);
    EXPECT_THROW(StringTableBuilder(0xFFFF).add("x", 1, "d"), std::invalid_argument);
    EXPECT_THROW(StringTableBuilder(0xFFFD).add(std::string_view("a\0b", 3)), std::invalid_argument);
    // 0xFFF6 needs an open group before its first string, while 0xFFFD has no groups at all.
    EXPECT_THROW(StringTableBuilder(0xFFF6).add("x"), std::invalid_argument);
    EXPECT_THROW(StringTableBuilder(0xFFFD).group(1), std::invalid_argument);
    EXPECT_THROW(StringTableBuilder::byteCount().add(std::string(256, 'x')), std::invalid_argument);
    // An unknown format takes no entries, though it can be built empty, as the malformed cases do.
    EXPECT_THROW(StringTableBuilder(0x1234).add("x"), std::invalid_argument);
    EXPECT_THROW(StringTableBuilder::nameOnly().name(std::string(65, 'n')), std::invalid_argument);
}

TEST(StringTable, GetFallsBackThroughPairAndEnglish) {
    // An index counts within one language: the English texts are a and c, so English index 1 is c,
    // at table position 2.
    const StringTable t = parseStringTable(StringTableBuilder(0xFFFD).add("a", 1).add("b", 35).add("c", 1).build());
    struct Case {
        size_t index;
        uint8_t language;
        const char* text;
    };
    // Each step tries the same index again. For {1, 14} there is no Portuguese text and only one
    // Brazilian one, so English index 1 gives c. {5, 1} is past the end in every step and gives an
    // empty text.
    const Case cases[] = {
        {0, 35, "b"},  // the language itself
        {1, 35, "c"},  // only one Brazilian text: the second English one
        {0, 14, "b"},  // Portuguese falls back to Brazilian Portuguese
        {1, 14, "c"},
        {0, 1, "a"},
        {1, 1, "c"},
        {2, 7, "c"},  // no such English text: the third entry of the table
        {5, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.get(c.index, c.language), c.text) << c.index << ", " << int(c.language);
    }
    // Counting uses no fallback: Portuguese has 0 here although get finds texts for it.
    EXPECT_EQ(t.countForLanguage(1), 2u);
    EXPECT_EQ(t.countForLanguage(35), 1u);
    EXPECT_EQ(t.countForLanguage(14), 0u);

    // The Portuguese pair also works in the other direction.
    const StringTable pt = parseStringTable(StringTableBuilder(0xFFFD).add("en").add("pt", 14).build());
    EXPECT_EQ(pt.get(0, 35), "pt");
    EXPECT_EQ(StringTable{}.get(0, 1), "");
}

TEST(Locale, LanguageCodes) {
    const std::pair<const char*, uint8_t> table[] = {
        {"English", 1},     {"UK English", 2},          {"French", 3},
        {"German", 4},      {"Italian", 5},             {"Spanish", 6},
        {"Dutch", 7},       {"Danish", 8},              {"Swedish", 9},
        {"Norwegian", 10},  {"Finnish", 11},            {"Portuguese", 14},
        {"Japanese", 15},   {"Polish", 16},             {"Simplified Chinese", 17},
        {"Thai", 19},       {"Traditional Chinese", 18}, {"Korean", 20},
        {"Czech", 26},      {"Brazilian Portuguese", 35},
    };
    for (const auto& [name, code] : table) {
        EXPECT_EQ(languageCodeOf(name), code) << name;
        EXPECT_EQ(uiLanguageCodeFor(name), code) << name;
        env::ScopedOverride locale("QVT_LOCALE", name);
        EXPECT_EQ(localeName(), name);  // every real locale is a plain folder name
    }
    // Names must match in case, and 0 means unknown. For the interface an unknown name gives 35
    // instead, the code of the default locale.
    EXPECT_EQ(languageCodeOf("english"), 0);
    EXPECT_EQ(languageCodeOf("Klingon"), 0);
    EXPECT_EQ(uiLanguageCodeFor("Klingon"), 35);
}

TEST(Locale, DefaultsWhenUnsetOrEmpty) {
    {
        env::ScopedOverride unset("QVT_LOCALE", std::nullopt);
        EXPECT_EQ(localeName(), "Brazilian Portuguese");
    }
    // An empty value counts as unset.
    env::ScopedOverride empty("QVT_LOCALE", "");
    EXPECT_EQ(localeName(), "Brazilian Portuguese");
}

TEST(Locale, RejectsAnythingButOneFolderNameAndWarnsOnce) {
    resetReportOnceForTesting();
    // Separators of either style, a colon or a dot name would make the locale more than one folder
    // below Locale. A valid last part, as in ../English, doesn't help.
    const char* bad[] = {"..", ".", "../English", "a/b", "a\\b", "C:x", "/abs"};
    for (const char* value : bad) {
        env::ScopedOverride locale("QVT_LOCALE", value);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(localeName(), "Brazilian Portuguese") << value;
        // The second call falls back again but prints nothing more. The next value is reported
        // without a reset in between, so the limit applies to each value, not to the whole run.
        EXPECT_EQ(localeName(), "Brazilian Portuguese") << value;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("quolvet: locale (") + value +
                      "): QVT_LOCALE is not a single folder name; using the default locale "
                      "\"Brazilian Portuguese\"\n");
    }
    resetReportOnceForTesting();
}

TEST(Locale, UiLanguageCodeIsKeptForTheRun) {
    // The only case that calls uiLanguageCode, and each case runs in a process of its own.
    env::ScopedOverride french("QVT_LOCALE", "French");
    // The first call fixes the code at 3 for French. The later switch to German, code 4, has no
    // effect, so the locale must be set before this call.
    EXPECT_EQ(uiLanguageCode(), 3);
    env::ScopedOverride german("QVT_LOCALE", "German");
    EXPECT_EQ(uiLanguageCode(), 3);
}

class LocalizedPath : public ::testing::Test {
protected:
    // Creates the folder but no package file; each test adds the files it needs.
    void SetUp() override { fs::create_directories(root / "Locale" / "English" / "ui"); }

    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // Must stay declared before root: members are initialized in this order, and root takes its
    // path from dir.
    test::TempDir dir{"qvt-localized"};
    fs::path root = dir.path();
};

TEST_F(LocalizedPath, PrefersTheLocaleFolder) {
    touch(root / "Locale" / "English" / "ui" / "ui.package");
    EXPECT_EQ(localizedPath(root, "ui/ui.package", "English"), root / "Locale" / "English" / "ui" / "ui.package");
    // The base path is returned although no such file was created, so a result doesn't prove that
    // the file exists.
    EXPECT_EQ(localizedPath(root, "ui/ui.package", "French"), root / "ui/ui.package");
    EXPECT_EQ(localizedPath(root, "ui/other.package", "English"), root / "ui/other.package");
}

TEST_F(LocalizedPath, NotADirectoryCountsAsMissing) {
    // With a plain file in place of the folder, the check fails with "not a directory" instead of
    // "not found". Both have to lead to the base path.
    touch(root / "Locale" / "German");
    EXPECT_EQ(localizedPath(root, "ui.package", "German"), root / "ui.package");
}

TEST_F(LocalizedPath, OtherFailuresThrowTheExistsError) {
    // Longer than the 255 bytes that common file systems allow for a name, so the check itself
    // fails. Treating that as a missing file would hide the error behind the base path.
    const std::string tooLong(300, 'a');
    try {
        localizedPath(root, "ui.package", tooLong);
        FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::filename_too_long);
        EXPECT_EQ(e.path1(), root / "Locale" / tooLong / "ui.package");
        EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qvt
