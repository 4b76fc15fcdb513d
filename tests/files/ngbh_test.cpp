/*
 * Checks the byte layout of the NGBH and NID records and the errors for damaged ones. Records are
 * written and read back, then hand-built bytes with false counts, missing ends or extra bytes must
 * give an exact error text. Finding slots and bringing them in line with lists of ids are tested
 * on values in memory.
 */
#include "files/ngbh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"

namespace qvt::hood {
namespace {

using test::wordBytes;

// The bytes of an NGBH whose terrain type is "T", up to and including the three slot
// lists, each slot list and token list empty.
std::vector<uint8_t> emptyNgbhWithoutFlag() {
    std::vector<uint8_t> out = wordBytes({kNgbhType, kNgbhVersion, 0, 128, 128, 1});
    out.push_back('T');
    out.resize(out.size() + 32, 0);
    // Two global token lists and three slot lists, each just a count of 0. That makes 24 + 1 + 32
    // + 20 = 77 bytes; the flag byte is left to the caller.
    for (int list = 0; list < 5; ++list) appendU32(out, 0);
    return out;
}

TEST(Ngbh, WriterAndReaderAgree) {
    const NgbhRecord record = test::sampleNgbh();
    const std::vector<uint8_t> bytes = record.serialize();
    EXPECT_EQ(readNgbh(bytes), record);
    EXPECT_EQ(readNgbh(bytes).serialize(), bytes);

    std::vector<uint8_t> minimal = emptyNgbhWithoutFlag();
    minimal.push_back(0);
    EXPECT_EQ(readNgbh(minimal).serialize(), minimal);
    EXPECT_EQ(readNgbh(minimal).terrainType, "T");
}

TEST(Ngbh, AnyNonZeroFlagByteIsSet) {
    std::vector<uint8_t> bytes = emptyNgbhWithoutFlag();
    // The lowest bit of 0x80 is clear, so a reader that looked at that bit alone would take the
    // flag as unset.
    bytes.push_back(0x80);
    EXPECT_TRUE(readNgbh(bytes).flag);
}

TEST(Ngbh, DefaultRecord) {
    const NgbhRecord record;
    EXPECT_EQ(record.version, 0u);
    EXPECT_EQ(record.wordB, 128u);
    EXPECT_EQ(record.wordC, 128u);
    EXPECT_EQ(record.terrainType, "Temperate");
}

TEST(Ngbh, Errors) {
    const std::vector<uint8_t> noFlag = emptyNgbhWithoutFlag();
    std::vector<uint8_t> extraByte = noFlag;
    // The first zero is the flag, so only the second is left over.
    extraByte.insert(extraByte.end(), {0, 0});
    // A global token list claiming 2 tokens where 10 bytes of a token and the rest remain.
    std::vector<uint8_t> manyTokens = wordBytes({kNgbhType, kNgbhVersion, 0, 0, 0, 0});
    manyTokens.resize(manyTokens.size() + 32, 0);
    appendU32(manyTokens, 2);
    // An empty token takes 10 bytes: a word, 16 bits and a count of data words. Two need 20, so 19
    // is one byte short.
    manyTokens.resize(manyTokens.size() + 19, 0);
    std::vector<uint8_t> tokenData = wordBytes({kNgbhType, kNgbhVersion, 0, 0, 0, 0});
    tokenData.resize(tokenData.size() + 32, 0);
    for (const uint32_t w : {1u, 0x1234u}) appendU32(tokenData, w);
    appendU16(tokenData, 0);
    appendU32(tokenData, 3);  // 3 data words in 4 bytes
    tokenData.resize(tokenData.size() + 4, 0);
    std::vector<uint8_t> slots = wordBytes({kNgbhType, kNgbhVersion, 0, 0, 0, 0});
    slots.resize(slots.size() + 32, 0);
    // After two empty global lists comes the count 2. A slot takes at least 12 bytes, its id and
    // two counts, so 24 are needed where 20 follow.
    for (const uint32_t w : {0u, 0u, 2u, 1u, 0u, 0u, 0u, 0u}) appendU32(slots, w);  // 2 slots, bytes for 1 and a bit

    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // Reading goes front to back, so each case is well formed up to the fault it is meant to show.
    const Case cases[] = {
        {{0x48, 0x42, 0x47}, "read past end at offset 0"},
        {wordBytes({0x46414D49}), "NGBH: bad magic"},
        {wordBytes({kNgbhType, 0x70}), "NGBH: unsupported version 0x70"},
        {wordBytes({kNgbhType, 10}), "NGBH: unsupported version 0xA"},
        {wordBytes({kNgbhType}), "read past end at offset 4"},
        {wordBytes({kNgbhType, kNgbhVersion, 0, 0, 0, 5, 0}), "bad string length 5"},  // one byte short
        {manyTokens, "NGBH tokens: bad count 2"},
        {tokenData, "NGBH token data: bad count 3"},
        {slots, "NGBH slots: bad count 2"},
        {noFlag, "read past end at offset " + std::to_string(noFlag.size())},
        {extraByte, "NGBH: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readNgbh(c.bytes); }), c.error);
}

TEST(Ngbh, FindSlotTakesTheFirstOfAnId) {
    std::vector<NgbhSlot> slots{{3, {}, {}}, {5, {{1, 0, {}}}, {}}, {5, {}, {}}};
    // Compares addresses, because the slot after it has the same id.
    EXPECT_EQ(findSlot(slots, 5), &slots[1]);
    EXPECT_EQ(findSlot(slots, 4), nullptr);
}

TEST(Ngbh, ReconcileSlotsFollowsTheIdLists) {
    const NgbhToken a{1, 1, {}}, b{2, 2, {9}}, c{3, 3, {}};
    NgbhRecord record;
    record.lotSlots = {{7, {a}, {}}, {3, {}, {b}}, {9, {c}, {}}};
    // findSlot would have answered with the first of the two, so reconciling changes what id 4
    // leads to.
    record.familySlots = {{4, {a}, {}}, {4, {b}, {}}};  // the later slot of an id wins
    record.taviSlots = {{1, {a}, {b}}};
    // Slot 7 is not listed and goes, 3 is listed twice but gets one slot, and 12 and 0xFFFFFFFF
    // come in empty.
    const std::vector<uint32_t> lots{9, 0xFFFFFFFF, 3, 3, 12};  // signed order puts 0xFFFFFFFF first
    const std::vector<uint32_t> families{4};
    // An empty id list empties its slots too.
    record.reconcileSlots(lots, families, {});
    EXPECT_EQ(record.lotSlots, (std::vector<NgbhSlot>{{0xFFFFFFFF, {}, {}}, {3, {}, {b}}, {9, {c}, {}}, {12, {}, {}}}));
    EXPECT_EQ(record.familySlots, (std::vector<NgbhSlot>{{4, {b}, {}}}));
    EXPECT_TRUE(record.taviSlots.empty());
}

TEST(Nid, VersionDecidesTheSecondHalf) {
    // Version 4 ends after the 7. The last two fields are not stored, so they must be 0 and empty
    // for the records to compare equal.
    const NidRecord four{4, "Pleasant", 7, 0, ""};
    EXPECT_EQ(readNid(test::nidBytes(four)), four);
    const NidRecord five{5, "Pleasant", 7, 0x10, "second"};
    EXPECT_EQ(readNid(test::nidBytes(five)), five);
}

TEST(Nid, Errors) {
    // 4 bytes of version, 4 of length, 1 of name and 4 of the word make 13. Marked as version 5,
    // the record lacks its second half, and the read fails right there.
    std::vector<uint8_t> fourAsFive = test::nidBytes({4, "N", 7, 0, ""});
    fourAsFive[0] = 5;
    std::vector<uint8_t> fourWithMore = test::nidBytes({4, "N", 7, 0, ""});
    fourWithMore.push_back(0);
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {{1, 0, 0}, "read past end at offset 0"},
        {wordBytes({4, 5, 0}), "bad string length 5"},
        {fourAsFive, "read past end at offset 13"},
        {fourWithMore, "NID: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readNid(c.bytes); }), c.error);
}

}  // namespace
}  // namespace qvt::hood
