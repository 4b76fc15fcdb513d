/*
 * Checks the resource writers in two ways: against bytes or text spelled out here, and by reading
 * the output back. The spelled-out results pin the layouts, since a writer and a reader with the
 * same mistake would still agree. The material test builds its expected bytes with writeVarString,
 * so it relies on the length test further down. The zero-byte test also depends on report-once
 * state, which it resets first.
 */
#include "res/resource_writers.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "tests/support/error_text.h"
#include "tests/support/files.h"

namespace qvt {
namespace {

using test::textOf;

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cVXPropertySetString>\n";
constexpr std::string_view kFooter = "</cVXPropertySetString>";

TEST(WritePropertySetXml, ExactText) {
    // 39 characters for the declaration line and 23 for the root line, line breaks included.
    EXPECT_EQ(kHeader.size(), 62u);
    EXPECT_EQ(textOf(writePropertySetXml(PropertyValueMap{})), std::string(kHeader) + std::string(kFooter));

    // The kind picks both the element name and the type attribute. The first entry has markup in
    // key and value: a raw quote would end the key attribute early, and a raw < would open an
    // element.
    const PropertyValueMap values{
        {"a\"b", {PropertyValue::Kind::String, "<x>"}},
        {"age", {PropertyValue::Kind::Uint32, "30"}},
        {"weight", {PropertyValue::Kind::Float32, "0.5"}},
    };
    EXPECT_EQ(textOf(writePropertySetXml(values)),
              std::string(kHeader) +
                  "  <AnyString key=\"a&quot;b\" type=\"0x0b8bea18\">&lt;x&gt;</AnyString>\n"
                  "  <AnyUint32 key=\"age\" type=\"0xeb61e4f7\">30</AnyUint32>\n"
                  "  <AnyFloat32 key=\"weight\" type=\"0xabc78708\">0.5</AnyFloat32>\n" +
                  std::string(kFooter));
    EXPECT_EQ(xmlEscape("it's \"a\" & <b>"), "it's &quot;a&quot; &amp; &lt;b&gt;");
}

TEST(WritePropertySetXml, ReadsBackKeyForKey) {
    // The entity value must come back with its &amp; intact, so the writer has to escape the
    // ampersand itself and the reader has to undo exactly one level.
    const PropertySet texts{{"", "empty key"},
                            {"plain", "value"},
                            {"quote\"amp&lt<gt>", "x < y & \"z\" > 'w'"},
                            {"key=\"inner\"", "</not a close"},
                            {"utf8 \xC3\xA9", "\xE2\x82\xAC 5"},
                            {"empty", ""},
                            {"lines", "one\ntwo"},
                            {"entity", "&amp; stays &amp;"}};
    EXPECT_EQ(readPropertySet(writePropertySetXml(texts)), texts);

    PropertyValueMap typed;
    // None of these texts is a number: the writer doesn't check text against kind, and the reader
    // returns it as it stands.
    for (const auto& [key, text] : texts) typed[key] = {PropertyValue::Kind::Uint32, text};
    EXPECT_EQ(readPropertySet(writePropertySetXml(typed)), texts);
}

TEST(WriteMaterialDefinition, TexturesOnlyAboveVersionEight) {
    MaterialDefinition material;
    material.description = "desc";
    material.type = "StandardMaterial";
    material.properties = {{"stdMatBaseTextureName", "wood"}};
    material.textures = {"wood"};

    std::vector<uint8_t> expected;
    appendU32(expected, 0xFFFF0001);
    appendU32(expected, 0);
    appendU32(expected, 1);
    appendU32(expected, 0x49596978);
    writeVarString(expected, "cMaterialDefinition");
    appendU32(expected, 0x49596978);
    appendU32(expected, 8);
    writeVarString(expected, "cSGResource");
    appendU32(expected, 7);
    appendU32(expected, 2);
    writeVarString(expected, "chair_txmt");
    writeVarString(expected, "desc");
    writeVarString(expected, "StandardMaterial");
    appendU32(expected, 1);
    writeVarString(expected, "stdMatBaseTextureName");
    writeVarString(expected, "wood");

    // The material has a texture here, yet version 8 leaves it out without an error.
    material.version = 8;
    EXPECT_EQ(writeMaterialDefinition(material, 7, 2, "chair_txmt"), expected);

    material.version = 9;
    expected[40] = 9;  // the material version, after the 4 words and the block name
    // Offset 40 is 16 bytes of words, 1 length byte, 19 characters of block name and the repeated
    // 0x49596978. The assert stops the test if a change above moves the field, because the patch
    // would then have hit another byte.
    ASSERT_EQ(loadU32(expected.data() + 40), 9u);
    std::vector<uint8_t> withTextures = expected;
    appendU32(withTextures, 1);
    writeVarString(withTextures, "wood");
    EXPECT_EQ(writeMaterialDefinition(material, 7, 2, "chair_txmt"), withTextures);

    // An empty list still writes its zero count above version 8.
    material.textures.clear();
    std::vector<uint8_t> noTextures = expected;
    appendU32(noTextures, 0);
    EXPECT_EQ(writeMaterialDefinition(material, 7, 2, "chair_txmt"), noTextures);
}

TEST(MaterialDefinition, PropertyLookupAndSet) {
    MaterialDefinition material;
    // The properties are an ordered list that may repeat a key. Lookup returns the first match, so
    // a gives 1 and not 3.
    material.properties = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    EXPECT_EQ(material.property("a"), "1");
    EXPECT_EQ(material.property("missing"), "");
    // An existing key is replaced in place and a new one goes to the end; the second a stays
    // untouched.
    material.setProperty("b", "20");
    material.setProperty("c", "30");
    EXPECT_EQ(material.properties, (std::vector<std::pair<std::string, std::string>>{
                                       {"a", "1"}, {"b", "20"}, {"a", "3"}, {"c", "30"}}));
}

TEST(WriteVarString, LengthGroups) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // Lengths go out seven bits at a time, lowest group first, with the top bit set while more
    // follow. 300 is 2 * 128 + 44, so it becomes 44 | 0x80 = 0xAC, then 0x02. 127 is the last
    // length to fit one byte.
    const Case cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}}};
    for (const Case& c : cases) {
        // The leading byte shows that the writer appends to the buffer instead of replacing its
        // content.
        std::vector<uint8_t> out{0xEE};
        writeVarString(out, std::string(c.length, 'x'));
        ASSERT_EQ(out.size(), 1 + c.prefix.size() + c.length);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.begin() + 1 + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;
        ByteReader reader(out);
        reader.skip(1);
        EXPECT_EQ(reader.readVarString().size(), c.length);
    }
}

TEST(WriteResourceKeyList, Layout) {
    EXPECT_EQ(writeResourceKeyList({}),
              (std::vector<uint8_t>{0xEF, 0xBE, 0xAD, 0xDE, 2, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<uint8_t> one = writeResourceKeyList({{0x11223344, 0xFFFFFFFF, 5, 6}});
    // A 12-byte header of magic, version and count, plus four 4-byte words for the key.
    ASSERT_EQ(one.size(), 28u);
    EXPECT_EQ(loadU32(one.data() + 8), 1u);
    EXPECT_EQ(loadU32(one.data() + 12), 0x11223344u);
    EXPECT_EQ(loadU32(one.data() + 16), 0xFFFFFFFFu);
    EXPECT_EQ(loadU32(one.data() + 20), 5u);
    EXPECT_EQ(loadU32(one.data() + 24), 6u);
}

TEST(Read3idr, ReadsWhatTheWriterWrites) {
    const std::vector<ResourceKey> keys{{0x6C4F359D, 0xFFFFFFFF, 7, 0}, {1, 2, 3, 4}};
    EXPECT_EQ(read3idr(writeResourceKeyList(keys)), keys);
    EXPECT_EQ(read3idr(writeResourceKeyList({})), std::vector<ResourceKey>{});
}

TEST(Read3idr, VersionOneHasNoInstanceHigh) {
    std::vector<uint8_t> bytes;
    // After the three header words comes a key of only three words. The reader has to step 12
    // bytes per key, not 16, and set the fourth member to zero itself.
    for (const uint32_t word : {0xDEADBEEFu, 1u, 1u, 5u, 6u, 7u}) appendU32(bytes, word);
    EXPECT_EQ(read3idr(bytes), (std::vector<ResourceKey>{{5, 6, 7, 0}}));
}

TEST(Read3idr, Errors) {
    const auto words = [](std::initializer_list<uint32_t> values, size_t extra = 0) {
        std::vector<uint8_t> out;
        for (const uint32_t v : values) appendU32(out, v);
        out.resize(out.size() + extra, 0);
        return out;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // A count of 0x10000 is still allowed, and 0x10001 is refused before any key is read. With
    // count 1, version 2 needs 28 bytes and fails at offset 24 on the fourth key word; version 1
    // ends there and leaves the 2 extra bytes to report.
    const Case cases[] = {
        {{0xEF, 0xBE}, "read past end at offset 0"},
        {words({0xDEADBEEE, 2, 0}), "3IDR: bad magic"},
        {words({0xDEADBEEF, 3, 0}), "3IDR: unsupported version 3"},
        {words({0xDEADBEEF, 0, 0}), "3IDR: unsupported version 0"},
        {words({0xDEADBEEF, 2}), "read past end at offset 8"},
        {words({0xDEADBEEF, 2, 0x10001}), "3IDR: bad count"},
        // A count the data cannot hold fails in the reads, not in an allocation.
        {words({0xDEADBEEF, 2, 0x10000}), "read past end at offset 12"},
        {words({0xDEADBEEF, 2, 1, 1, 2, 3}), "read past end at offset 24"},
        {words({0xDEADBEEF, 1, 1, 1, 2, 3}, 2), "3IDR: 2 trailing bytes"},
        {words({0xDEADBEEF, 2, 0}, 1), "3IDR: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { read3idr(c.bytes); }), c.error);
}

TEST(WriteStringTable, ExactBytes) {
    std::vector<uint8_t> expected(64, 0);
    // Behind the 64-byte name come format and count as 16-bit little-endian values. Each text then
    // has a language byte, its characters, a zero byte and an empty description, which is one more
    // zero byte.
    expected.insert(expected.end(), {0xFD, 0xFF, 0x02, 0x00, 0x01, 'h', 'i', 0, 0, 0x01, 'y', 'o', 'u', 0, 0});
    EXPECT_EQ(writeStringTable({"hi", "you"}), expected);
}

TEST(WriteStringTable, ReadsBackThroughTheReader) {
    const std::vector<std::string> texts{"", "Sentar", "Comer \xC3\xA0 mesa", std::string(300, 'z')};
    const StringTable table = parseStringTable(writeStringTable(texts));
    EXPECT_EQ(table.format, 0xFFFD);
    ASSERT_EQ(table.entries.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(table.entries[i].language, 1);
        EXPECT_EQ(table.entries[i].text, texts[i]);
        EXPECT_EQ(table.entries[i].description, "");
        // No entry has language 35, so this goes through the fallback to language 1.
        EXPECT_EQ(table.get(i, 35), texts[i]);
    }
}

TEST(WriteStringTable, RefusesMoreTextsThanTheCountHolds) {
    // The count has 16 bits: 65535 fills it exactly, and one more would wrap to 0.
    const std::vector<std::string> most(65535, "a");
    EXPECT_EQ(parseStringTable(writeStringTable(most)).entries.size(), 65535u);
    const std::vector<std::string> tooMany(65536, "a");
    try {
        writeStringTable(tooMany);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "STR#: 65536 texts, at most 65535 fit");
    }
}

TEST(WriteStringTable, TextWithAZeroByteIsCutAndReportedOnce) {
    resetReportOnceForTesting();
    // The explicit length keeps the zero byte; the literal alone would end at ab.
    const std::string cut("ab\0cd", 5);
    ::testing::internal::CaptureStderr();
    const std::vector<uint8_t> bytes = writeStringTable({cut, "ok", cut});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The same text is passed again at position 2 and adds no second line.
    EXPECT_EQ(errors, "quolvet: STR# writer (ab): text 0 holds a zero byte; written up to it\n");
    const StringTable table = parseStringTable(bytes);
    // Had cd been written too, it would be read as the description and put the entries after it
    // out of step.
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries[0].text, "ab");
    EXPECT_EQ(table.entries[0].description, "");
    EXPECT_EQ(table.entries[1].text, "ok");
    EXPECT_EQ(table.entries[2].text, "ab");
}

}  // namespace
}  // namespace qvt
