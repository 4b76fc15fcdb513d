/*
 * Checks readPropertySet, which takes a binary set or XML text and gives keys with their values as
 * text in both cases. The binary form has a magic, a count and typed items, and a bad count, an
 * unknown type or a cut item throws FormatError. The XML form is lenient: it keeps the elements it
 * can read and stops quietly where the text ends. In both, a key that comes twice keeps its last
 * value.
 */
#include "res/property_set.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

using test::PropertySetBuilder;

// Passes the characters on as bytes without copying them, so the text must live until the call
// returns.
PropertySet readText(std::string_view text) {
    return readPropertySet(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(PropertySetBinary, EveryValueTypeBecomesText) {
    // -1 and 0xFFFFFFFF have the same 32 bits, so only the stored type tells their texts apart. A
    // boolean of 2 still reads as true, and 0.1f gives "0.1", not the longer digits it would show
    // as a double.
    const std::vector<uint8_t> bytes = PropertySetBuilder()
                                           .string("name", "Tavi")
                                           .int32("signed", -1)
                                           .uint32("unsigned", 0xFFFFFFFF)
                                           .float32("small", 0.1f)
                                           .float32("big", 1e10f)
                                           .boolean("yes", 2)
                                           .boolean("no", 0)
                                           .string("name", "later")
                                           .build();
    const PropertySet set = readPropertySet(bytes);
    EXPECT_EQ(set, (PropertySet{{"name", "later"},
                                {"signed", "-1"},
                                {"unsigned", "4294967295"},
                                {"small", "0.1"},
                                {"big", "1e+10"},
                                {"yes", "true"},
                                {"no", "false"}}));
}

TEST(PropertySetBinary, CountsAndEmptySets) {
    EXPECT_TRUE(readPropertySet(PropertySetBuilder().build()).empty());
    std::vector<uint8_t> trailing = PropertySetBuilder().uint32("a", 1).build();
    trailing.insert(trailing.end(), {1, 2, 3});  // bytes after the last item are ignored
    EXPECT_EQ(readPropertySet(trailing).size(), 1u);
    // 65537 is one above the limit, and the count is refused before an item is looked for.
    EXPECT_EQ(test::errorText<FormatError>([] { readPropertySet(PropertySetBuilder().count(65537).build()); }),
              "property set: bad item count");
    // 65536 passes the count check and fails only at the first missing item.
    EXPECT_EQ(test::errorText<FormatError>([] { readPropertySet(PropertySetBuilder().count(65536).build()); }),
              "read past end at offset 10");
}

TEST(PropertySetBinary, CutItemsNameTheOffsetOfWhatIsMissing) {
    const std::vector<uint8_t> full = PropertySetBuilder().string("key", "value").build();
    // Item at 10: type 10..13, key length 14..17, key 18..20, value length 21..24, value 25..
    struct Case {
        size_t size;
        const char* message;
    };
    const Case cases[] = {
        {12, "read past end at offset 10"}, {16, "read past end at offset 14"},
        {20, "read past end at offset 18"}, {23, "read past end at offset 21"},
        {27, "read past end at offset 25"},
    };
    // Each cut falls inside one field, and the message names the first byte of that field. A size
    // of 23 leaves two of the four bytes of the value length, so the offset is 21, not 23.
    for (const Case& c : cases) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(c.size));
        EXPECT_EQ(test::errorText<FormatError>([&] { readPropertySet(cut); }), c.message) << c.size;
    }
    // The header ends at 10, so that is where the promised but absent item would start.
    EXPECT_EQ(test::errorText<FormatError>([] { readPropertySet(PropertySetBuilder().count(1).build()); }), "read past end at offset 10");
    std::vector<uint8_t> noCount;
    appendU32(noCount, kPropertySetMagic);
    EXPECT_EQ(test::errorText<FormatError>([&] { readPropertySet(noCount); }), "read past end at offset 4");
}

TEST(PropertySetBinary, UnknownValueType) {
    const std::vector<uint8_t> bytes = PropertySetBuilder().raw(0x1, "odd", {0, 0, 0, 0}).build();
    EXPECT_EQ(test::errorText<FormatError>([&] { readPropertySet(bytes); }), "property set: unknown value type 0x1 for odd");
    // There are no value bytes here, yet the error is about the type: the key is read first, as
    // the message names it, and the type is refused before a value is read.
    const std::vector<uint8_t> wide = PropertySetBuilder().raw(0xDEADBEEF, "k", {}).build();
    EXPECT_EQ(test::errorText<FormatError>([&] { readPropertySet(wide); }), "property set: unknown value type 0xDEADBEEF for k");
}

TEST(PropertySetXml, ReadsKeyedElementsOnly) {
    const PropertySet set = readText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cVXPropertySetString>\n"
        "  <AnyString key=\"a&amp;b\" type=\"0x0b8bea18\">x &lt; y</AnyString>\n"
        "  <AnyUint32 key=\"n\" type=\"0xeb61e4f7\">42</AnyUint32>\n"
        "  <AnyString key=\"empty\"/>\n"
        "  <AnyString type=\"none\">no key</AnyString>\n"
        "  <AnyString key=\"nested\"><b>inner</b></AnyString>\n"
        "  <AnyString key=\"n\">43</AnyString>\n"
        "</cVXPropertySetString>");
    // Entities are decoded in keys and in text. The empty element and the one without a key leave
    // no entry. A value runs up to the next closing tag whatever its name, so "nested" keeps the
    // opening <b> but ends before </b>. The second "n" replaces 42.
    EXPECT_EQ(set, (PropertySet{{"a&b", "x < y"}, {"n", "43"}, {"nested", "<b>inner"}}));
}

TEST(PropertySetXml, StopsWhereTheTextEnds) {
    // Text too short to hold the four-byte magic is no error either; it gives an empty set.
    EXPECT_TRUE(readText("").empty());
    EXPECT_TRUE(readText("abc").empty());
    EXPECT_TRUE(readText("not xml at all").empty());
    // An element counts only once its closing tag is found. What was complete before the break is
    // kept, and nothing is thrown.
    EXPECT_EQ(readText("<a key=\"k\">v</a><b key=\"open\">never closed"), (PropertySet{{"k", "v"}}));
    EXPECT_EQ(readText("<a key=\"k\">v</a><b key=\"unclosed"), (PropertySet{{"k", "v"}}));
    EXPECT_EQ(readText("<a key=\"k\">v</a><b key=\"x\""), (PropertySet{{"k", "v"}}));
}

TEST(PropertySetXml, Unescape) {
    EXPECT_EQ(xmlUnescape("&quot;&apos;&lt;&gt;&amp;"), "\"'<>&");
    // Decoding is a single pass: the ampersand made from "&amp;" is not looked at again, or
    // "&amp;lt;" would end up as "<". Numeric and unknown entities stay as written.
    EXPECT_EQ(xmlUnescape("&amp;lt; & &#65; &unknown;"), "&lt; & &#65; &unknown;");
    EXPECT_EQ(xmlUnescape("trailing &"), "trailing &");
}

}  // namespace
}  // namespace qvt
