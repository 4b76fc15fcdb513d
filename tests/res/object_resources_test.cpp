/*
 * Checks the readers of the BCON, GLOB, FCNS and TPRP resources by building bytes from a filled
 * struct, parsing them and comparing the fields. The error cases patch, extend or cut those bytes
 * at known offsets and expect an exact message. The resource name takes the first 64 bytes, so the
 * fields proper start at offset 64. The readers differ on bytes left at the end: BCON takes zeros
 * as padding, FCNS ignores them, GLOB and TPRP refuse them.
 */
#include "res/object_resources.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/object_resource_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

// The 16-bit word at 64 holds the flag in its top bit and the count below it, so two constants
// with the flag set give 0x8002.
TEST(Bcon, CountWordCarriesTheFlag) {
    Bcon bcon;
    bcon.name = "constants";
    bcon.flag = true;
    bcon.constants = {7, 0xFFFF};
    std::vector<uint8_t> bytes = test::buildBcon(bcon);
    EXPECT_EQ(loadU16(bytes.data() + 64), 0x8002);
    const Bcon read = parseBcon(bytes);
    EXPECT_EQ(read.name, "constants");
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.constants, (std::vector<uint16_t>{7, 0xFFFF}));

    // Zeros after the last constant pass as padding. One other byte among them makes the reader
    // refuse all three, which is why the message counts 3 and not 1.
    bytes.insert(bytes.end(), {0, 0, 0});
    EXPECT_EQ(parseBcon(bytes).constants.size(), 2u);
    bytes.back() = 1;
    EXPECT_EQ(test::errorText([&] { parseBcon(bytes); }), "BCON: 3 trailing bytes");
    // Byte 66 is half of the first constant. The message names the offset where the failed read
    // began, not the 67 where the data ends.
    bytes.resize(67);
    EXPECT_EQ(test::errorText([&] { parseBcon(bytes); }), "read past end at offset 66");
}

TEST(Glob, BothNameForms) {
    Glob glob;
    glob.name = "glob";
    glob.semiGlobalName = "Hello";
    const std::vector<uint8_t> prefixed = test::buildGlob(glob, test::GlobNameForm::LengthPrefixed);
    EXPECT_EQ(prefixed[64], 5);
    EXPECT_EQ(parseGlob(prefixed).semiGlobalName, "Hello");
    const std::vector<uint8_t> terminated = test::buildGlob(glob);
    // 64 bytes of name, five letters and a closing zero; the other form puts the length 5 in front
    // instead.
    EXPECT_EQ(terminated.size(), 70u);
    EXPECT_EQ(parseGlob(terminated).semiGlobalName, "Hello");
}

TEST(Glob, Errors) {
    // With nothing at all behind the name the error is still that of a string without its end, not
    // a read past the end.
    EXPECT_EQ(test::errorText([] { parseGlob(std::vector<uint8_t>(64, 0)); }), "unterminated string");
    std::vector<uint8_t> unterminated(64, 0);
    appendBytes(unterminated, "Hello");
    EXPECT_EQ(test::errorText([&] { parseGlob(unterminated); }), "unterminated string");
    Glob glob;
    glob.semiGlobalName = "Lib";
    std::vector<uint8_t> trailing = test::buildGlob(glob);
    trailing.insert(trailing.end(), {1, 2});
    EXPECT_EQ(test::errorText([&] { parseGlob(trailing); }), "GLOB: 2 trailing bytes");
}

// Version 75 is the first whose entries hold a description. For 74 the reader must not look for
// one, or it would take the second entry from the wrong place.
TEST(Fcns, DescriptionsFromVersion75) {
    for (const uint32_t version : {74u, 75u}) {
        SCOPED_TRACE(version);
        Fcns fcns;
        fcns.name = "fcns";
        fcns.version = version;
        fcns.entries = {{"speed", 0x3F800000, version >= 75 ? "how fast" : ""}, {"size", 2, ""}};
        const Fcns read = parseFcns(test::buildFcns(fcns));
        EXPECT_EQ(read.version, version);
        ASSERT_EQ(read.entries.size(), 2u);
        EXPECT_EQ(read.entries[0].name, "speed");
        EXPECT_EQ(read.entries[0].valueAsFloat(), 1.0f);
        EXPECT_EQ(read.entries[0].description, version >= 75 ? "how fast" : "");
        EXPECT_EQ(read.entries[1].value, 2u);
    }
}

TEST(Fcns, ValueByName) {
    Fcns fcns;
    fcns.version = 75;
    // The values are the bits of floats: 0x41100000 is 9.0, and the two "size" entries are 2.0 and
    // 3.0, so the result tells which of them was taken.
    fcns.entries = {{"new family start hour", 0x41100000, ""}, {"size", 0x40000000, ""}, {"size", 0x40400000, ""}};
    const Fcns read = parseFcns(test::buildFcns(fcns));
    EXPECT_EQ(read.value("new family start hour", 7.0f), 9.0f);
    EXPECT_EQ(read.value("size", 0.0f), 2.0f);  // the first of two
    // Names match by exact case, so "Size" gets the fallback just as an absent name does.
    EXPECT_EQ(read.value("Size", 7.0f), 7.0f);
    EXPECT_EQ(read.value("missing", 7.0f), 7.0f);
}

TEST(Fcns, CountLimitIsARuntimeError) {
    Fcns fcns;
    std::vector<uint8_t> bytes = test::buildFcns(fcns);
    EXPECT_TRUE(parseFcns(bytes).entries.empty());
    bytes.insert(bytes.end(), {9, 9, 9});  // not checked after the last entry
    EXPECT_TRUE(parseFcns(bytes).entries.empty());
    // The count is stored low byte first at 76..79. Setting bytes 76 and 78 to 1 makes it
    // 0x00010001, or 65537.
    bytes[76] = 0x01;
    bytes[78] = 0x01;
    // Handlers are tried in order, so the one for FormatError stands first; behind a handler for a
    // base class it would not be reached.
    try {
        parseFcns(bytes);
        FAIL() << "no error";
    } catch (const FormatError&) {
        FAIL() << "a FormatError";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "FCNS: bad count");
    }
}

// The lists hold different names and the four words differ, so fields read in the wrong order show
// up. There is one flag for each of the two parameters.
Tprp sampleTprp() {
    Tprp t;
    t.name = "labels";
    t.wordA = 1;
    t.wordB = 2;
    t.paramNames = {"object", "count"};
    t.localNames = {"i"};
    t.wordC = 3;
    t.paramFlags = {0, 1};
    t.wordD = 4;
    return t;
}

TEST(Tprp, ReadsNamesFlagsAndWords) {
    const Tprp read = parseTprp(test::buildTprp(sampleTprp()));
    EXPECT_EQ(read.name, "labels");
    EXPECT_EQ(read.wordA, 1u);
    EXPECT_EQ(read.wordB, 2u);
    EXPECT_EQ(read.paramNames, (std::vector<std::string>{"object", "count"}));
    EXPECT_EQ(read.localNames, (std::vector<std::string>{"i"}));
    EXPECT_EQ(read.wordC, 3u);
    EXPECT_EQ(read.paramFlags, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(read.wordD, 4u);
}

TEST(Tprp, Errors) {
    std::vector<uint8_t> tag = test::buildTprp(sampleTprp());
    // The tag fills bytes 64..67, so this spoils its last letter, and the message still gives the
    // start of the tag.
    tag[67] = 'X';
    EXPECT_EQ(test::errorText([&] { parseTprp(tag); }), "TPRP: missing 'PRPT' at offset 64");

    std::vector<uint8_t> params = test::buildTprp(sampleTprp());
    // The parameter count is at 76 and the local count at 80. As both are below 256, setting their
    // first and third bytes to 1 turns either into 65537.
    params[76] = 0x01;
    params[78] = 0x01;
    EXPECT_EQ(test::errorText([&] { parseTprp(params); }), "bad TPRP param count");

    std::vector<uint8_t> locals = test::buildTprp(sampleTprp());
    locals[80] = 0x01;
    locals[82] = 0x01;
    EXPECT_EQ(test::errorText([&] { parseTprp(locals); }), "bad TPRP local count");

    std::vector<uint8_t> trailing = test::buildTprp(sampleTprp());
    trailing.push_back(0);
    EXPECT_EQ(test::errorText([&] { parseTprp(trailing); }), "TPRP: 1 trailing bytes");

    std::vector<uint8_t> cut = test::buildTprp(sampleTprp());
    cut.resize(cut.size() - 1);
    // The last field is a four-byte word. One byte was cut, so the word starts three bytes before
    // the new end.
    EXPECT_EQ(test::errorText([&] { parseTprp(cut); }), "read past end at offset " + std::to_string(cut.size() - 3));
}

}  // namespace
}  // namespace qvt
