/*
 * Builds lot records, property texts, file stems and small in-memory packages, hands them to the
 * readers and compares values, bytes and exact error messages. The lot info tests go from a round
 * trip, through a byte-for-byte layout, to cut or altered records, so the offsets in the error
 * cases follow from the layout spelled out before them. Several other tests are tables of cases
 * run in one loop. The message reporter keeps state between calls, so the test that reads its
 * output resets it before and after.
 */
#include "files/lot_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "res/warn_once.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"

namespace qvt::hood {
namespace {

TEST(LotInfo, WriterAndReaderAgreeAtEveryBaseVersion) {
    // Base version 11 is absent because readLotInfo refuses it, as the Errors test shows.
    for (const uint16_t base : {0, 3, 4, 5, 6, 7, 8, 9, 12}) {
        const LotInfo info = test::sampleLotInfo(7, base);
        const std::vector<uint8_t> bytes = info.serialize();
        EXPECT_EQ(readLotInfo(bytes), info) << base;
        // A round trip cannot notice a mistake that writer and reader share; the literal bytes in
        // the next test pin the layout down.
        EXPECT_EQ(readLotInfo(bytes).serialize(), bytes) << base;
    }
}

TEST(LotInfo, BaseVersionDecidesTheFields) {
    // Base version 3: sizes and the three bytes, then x at once.
    const LotInfo three = test::sampleLotInfo(7, 3);
    std::vector<uint8_t> expected;
    appendU16(expected, 13);
    appendU16(expected, 3);
    for (const uint32_t w : {2u, 3u}) appendU32(expected, w);
    expected.insert(expected.end(), {0x81, 0x5, 1});
    for (const uint32_t w : {47u, 60u, 0x0303u, 7u}) appendU32(expected, w);
    expected.push_back(2);
    // The string is stored as a four-byte length and its 18 characters without a terminator, so
    // 0xDE follows the last character directly.
    appendU32(expected, 18);
    appendBytes(expected, "lottexture-test-01");
    expected.insert(expected.end(), {0xDE, 0xAD, 0x00});
    EXPECT_EQ(three.serialize(), expected);

    // Base version 4 adds the heights but not word 1 or the strings.
    const LotInfo four = readLotInfo(test::sampleLotInfo(7, 4).serialize());
    EXPECT_EQ(four.heights.size(), 12u);
    EXPECT_EQ(four.word1, 0u);
    EXPECT_EQ(four.name, "");
}

TEST(LotInfo, ShortStringsInTheDescription) {
    LotInfo info = test::sampleLotInfo(7, 6);
    info.name = std::string(200, 'n');
    info.description = "d";
    std::vector<uint8_t> out;
    info.writeDescription(out, true);
    // base version, sizes, three bytes and word 1 come first.
    ASSERT_GT(out.size(), 19u);
    // The name's length starts at 17 = 2 + 8 + 3 + 4. 200 needs more than seven bits: its low
    // seven bits, 72, with the high bit set give 0xC8, and 200 >> 7 gives 0x01.
    EXPECT_EQ(out[17], 0xC8);
    EXPECT_EQ(out[18], 0x01);
    EXPECT_EQ(out[19], 'n');

    // writeDescription appends, so the 64 filler bytes stay in front and readCatalogLotInfo must
    // skip exactly that many to reach the base version.
    std::vector<uint8_t> summary(64, 0xEE);
    info.writeDescription(summary, true);
    const LotInfo read = readCatalogLotInfo(summary);
    EXPECT_EQ(read.name, info.name);
    EXPECT_EQ(read.description, "d");
    EXPECT_EQ(read.heights, info.heights);
    // The description carries neither the record version nor the lot id, so both keep their zero
    // defaults.
    EXPECT_EQ(read.version, 0);
    EXPECT_EQ(read.lotId, 0u);
}

TEST(LotInfo, Errors) {
    const std::vector<uint8_t> apartment = test::sampleLotInfo(7, 11).serialize();
    std::vector<uint8_t> cutAtFacing = test::sampleLotInfo(7, 3).serialize();
    // Keeps the record version (2 bytes), the base part (2 + 8 + 3 = 13) and the four words (16).
    // The next byte, at offset 31, is the first one missing.
    cutAtFacing.resize(2 + 13 + 16);
    std::vector<uint8_t> version11 = test::sampleLotInfo(7).serialize();
    version11[0] = 11;
    std::vector<uint8_t> manyHeights;
    appendU16(manyHeights, 12);
    appendU16(manyHeights, 4);
    for (const uint32_t w : {1u, 1u}) appendU32(manyHeights, w);
    manyHeights.insert(manyHeights.end(), {0, 0, 0});
    // No heights follow the count, so the expected message also shows that the count is refused
    // before any height is read; otherwise the error would be a read past the end.
    appendU32(manyHeights, 100);
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {{12}, "read past end at offset 0"},
        {version11, "lot info: unsupported version 11"},
        {apartment, "lot info: apartment base version not supported"},
        // The base part is read whole before its version is refused.
        {std::vector<uint8_t>(apartment.begin(), apartment.begin() + 26), "bad string length 5"},
        {manyHeights, "lot heights: bad count 100"},
        {cutAtFacing, "read past end at offset 31"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readLotInfo(c.bytes); }), c.error);
    // One byte short of the 64 that are skipped, so the skip itself fails at offset 0.
    EXPECT_EQ(test::errorText<FormatError>([] { readCatalogLotInfo(std::vector<uint8_t>(63, 0)); }),
              "read past end at offset 0");
}

TEST(PropertyUint, ReadsLikeStrtoulWithBaseZero) {
    resetReportOnceForTesting();
    struct Case {
        const char* text;
        uint32_t expected;
        const char* report;  // the message reported, or null
    };
    // The prefix picks the base and parsing stops at the first character that does not fit: "09"
    // is octal and yields 0 before the 9, "0x" yields its 0. A minus sign wraps, so "-1" is
    // accepted as 0xFFFFFFFF while 4294967296, one past the largest value, falls back to 99.
    const Case cases[] = {
        {"0x10", 16, nullptr},      {"010", 8, nullptr},          {"42", 42, nullptr},
        {"  +7", 7, nullptr},       {"-1", 0xFFFFFFFF, nullptr},  {"12abc", 12, nullptr},
        {"0x", 0, nullptr},         {"09", 0, nullptr},           {"4294967295", 0xFFFFFFFF, nullptr},
        {"abc", 99, "invalid stoul argument"},  {"-", 99, "invalid stoul argument"},
        {"4294967296", 99, "stoul argument out of range"},
        {"0x1FFFFFFFF", 99, "stoul argument out of range"},
        {"", 99, nullptr},  // empty: the default, unreported
    };
    for (const Case& c : cases) {
        const PropertySet set{{"n", c.text}};
        testing::internal::CaptureStderr();
        EXPECT_EQ(propertyUint(set, "n", 99), c.expected) << c.text;
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report, c.report ? "quolvet: neighborhood property (n=" + std::string(c.text) + "): " + c.report + "\n"
                                   : std::string())
            << c.text;
    }
    EXPECT_EQ(propertyUint({}, "missing", 5), 5u);
    resetReportOnceForTesting();
}

TEST(LotIdFromFileName, Stems) {
    struct Case {
        const char* stem;
        int32_t id;
    };
    // What follows the first "_Lot" must be a number to its very end: "12_Lot3" fails on the
    // leftover text. Leading blanks and signs pass, trailing blanks do not, and values beyond
    // int32_t give -1 instead of wrapping.
    const Case cases[] = {
        {"N001_Lot12", 12},       {"N001_Lot12b", -1},   {"N001_Lot", -1},      {"_Lo", -1},
        {"_Lot", -1},             {"_Lot7", 7},          {"N001_Lot 5", 5},     {"N001_Lot+5", 5},
        {"N001_Lot-5", -5},       {"N001_Lot5 ", -1},    {"N001_Lotx", -1},     {"N001_Lot12_Lot3", -1},
        {"N001_Lot2147483647", 2147483647},              {"N001_Lot2147483648", -1},
        {"N001_Lot99999999999999999999", -1},            {"N001", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(lotIdFromFileName(c.stem), c.id) << c.stem;
}

TEST(BinObjects, AddsTheItemToItsCollection) {
    const ResourceKey coll{kCollectionType, 0xFFFFFFFF, 4, 0};
    const ResourceKey shirt{0xEBCF3E27, 0x1, 0x2, 0x3};
    const ResourceKey other{0x12345678, 0xFFFFFFFF, 4, 0};
    struct Case {
        std::vector<uint8_t> binx;
        std::vector<ResourceKey> keys;  // none: no 3IDR
        std::string error;
    };
    // The two texts are indexes into the 3IDR's keys, first the collection, then the item. With
    // two keys, "2" is out of range; an empty text and a key 0 of another type than the
    // collection's end in the same error.
    const Case cases[] = {
        {test::binxBytes("0", "1"), {coll, shirt}, "(no error)"},
        {test::binxBytes("0x0", "01"), {coll, shirt}, "(no error)"},
        {test::binxBytes("0", "1"), {}, "no 3IDR"},
        {test::binxBytes("", "1"), {coll, shirt}, "bin/object index outside the 3IDR"},
        {test::binxBytes("0", "2"), {coll, shirt}, "bin/object index outside the 3IDR"},
        {test::binxBytes("0", "1"), {other, shirt}, "bin/object index outside the 3IDR"},
    };
    const auto files = std::make_shared<MemoryFiles>();
    for (const Case& c : cases) {
        std::vector<test::PackageResource> resources{{{type::BINX, 0xFFFFFFFF, 9, 0}, c.binx}};
        if (!c.keys.empty()) resources.push_back({{type::IDR3, 0xFFFFFFFF, 9, 0}, writeResourceKeyList(c.keys)});
        test::putPackage(*files, "/mem/bins.package", resources);
        DbpfPackage package("/mem/bins.package", files);
        std::unordered_map<uint32_t, DbpfEntry> idrs;
        // The 3IDR is pushed second, so it is entry 1; the map finds it by instance 9, which it
        // shares with the BINX.
        if (!c.keys.empty()) idrs.emplace(9, package.entries()[1]);
        BinObjects bins;
        EXPECT_EQ(test::errorText<FormatError>([&] { loadBinObjects(package, package.entries()[0], idrs, bins); }),
                  c.error);
        if (c.error == "(no error)") {
            // The result is keyed by the collection's instance, 4, and not by the BINX's own
            // instance 9.
            EXPECT_EQ(bins, (BinObjects{{4, {shirt}}}));
        } else {
            EXPECT_TRUE(bins.empty());
        }
    }
}

TEST(CatalogStrings, EntryOfTheInstanceOrEmpty) {
    CatalogStrings strings;
    strings.emplace(0x8005, parseStringTable(writeStringTable({"", "about"})));
    EXPECT_EQ(catalogString(strings, 0x8005, 1), "about");
    EXPECT_EQ(catalogString(strings, 0x8005, 0), "");
    // An unknown instance and an empty entry both give "", so a caller cannot tell them apart.
    EXPECT_EQ(catalogString(strings, 0x8006, 0), "");
}

}  // namespace
}  // namespace qvt::hood
