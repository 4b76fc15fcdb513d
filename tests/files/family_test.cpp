/*
 * Checks the readers of family records and family ties against bytes made by the writer or by test
 * builders. Valid input must survive the round trip unchanged, and damaged input must end in a
 * FormatError with an exact text. The error cases also fix the order of the checks: marker and
 * version come before the fields, and a count is tested against the bytes left before its items
 * are read.
 */
#include "files/family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"

namespace qvt::hood {
namespace {

using test::wordBytes;

TEST(Fami, WriterAndReaderAgree) {
    for (const FamilyRecord& record : {test::sampleFamily(3, {0xA, 0xB}, 12), test::sampleFamily(9)}) {
        const std::vector<uint8_t> bytes = record.serialize();
        // Forty bytes are fixed and each member adds four, so the record with two members takes
        // 48.
        EXPECT_EQ(bytes.size(), 40 + 4 * record.members.size());
        EXPECT_EQ(readFami(bytes), record);
        EXPECT_EQ(readFami(bytes).serialize(), bytes);
    }
}

TEST(Fami, Errors) {
    // 44 bytes: a member count of 3 leaves 8 bytes, too few; of 2 it passes the count check
    // and the trailing word is missing.
    const auto withCount = [](uint32_t count) {
        // Nine words make 36 bytes and the resize pads them to 44, which leaves room for two
        // members and nothing after them.
        std::vector<uint8_t> out = wordBytes({kFamiType, kFamiVersion, 0, 0, 0, 0, 0, 0, count});
        out.resize(44, 0);
        return out;
    };
    std::vector<uint8_t> extra = test::sampleFamily(1).serialize();
    extra.push_back(0);
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The bad marker and the bad version are reported from just two words, so both are checked
    // before the rest is read. Four words end at byte 16, where the next read fails.
    const Case cases[] = {
        {{0x49, 0x4D, 0x41}, "read past end at offset 0"},
        {wordBytes({0x4E474248, kFamiVersion}), "FAMI: bad magic"},
        {wordBytes({kFamiType, 0x4F}), "FAMI: unsupported version 0x4F"},
        {wordBytes({kFamiType, kFamiVersion, 1, 2}), "read past end at offset 16"},
        {withCount(3), "FAMI members: bad count 3"},
        {withCount(2), "read past end at offset 44"},
        {extra, "FAMI: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readFami(c.bytes); }), c.error);
}

TEST(FamilyTies, ReadsEachTaviWithItsTies) {
    // A tie is a type and the other Tavi's id; the -2 shows that the id is read as signed.
    const FamilyTies ties{1, {{5, 0x77, {{0, 6}, {4, -2}}}, {6, 1, {}}}};
    EXPECT_EQ(readFamilyTies(test::familyTiesBytes(ties)), ties);
    const FamilyTies none{1, {}};
    // With no Tavis just the version and the count remain, two words.
    EXPECT_EQ(test::familyTiesBytes(none).size(), 8u);
    EXPECT_EQ(readFamilyTies(test::familyTiesBytes(none)), none);
}

TEST(FamilyTies, Errors) {
    std::vector<uint8_t> extra = test::familyTiesBytes({1, {}});
    extra.push_back(0);
    std::vector<uint8_t> tooManyTies = test::familyTiesBytes({1, {{5, 0, {{0, 6}}}}});
    // Version and count take 8 bytes, the Tavi's id 2 and its value 4, which puts the tie count at
    // 14. One tie takes 6 bytes, so a count of 2 cannot fit.
    tooManyTies[14] = 2;  // the tie count: 2 ties in 6 bytes
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // In the third case one Tavi is announced but 4 bytes follow, fewer than the 10 its fixed part
    // needs. Types end at 4, so 5 is the first unknown one.
    const Case cases[] = {
        {{1, 0}, "read past end at offset 0"},
        {wordBytes({2, 0}), "family ties: unsupported version 2"},
        {wordBytes({1, 1, 0}), "family ties: bad count 1"},
        {tooManyTies, "family ties of a Tavi: bad count 2"},
        {test::familyTiesBytes({1, {{5, 0, {{5, 6}}}}}), "family ties: unknown type 5"},
        {test::familyTiesBytes({1, {{5, 0, {{0xFFFFFFFF, 6}}}}}), "family ties: unknown type 4294967295"},
        {extra, "family ties: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readFamilyTies(c.bytes); }), c.error);
}

TEST(FamilyTies, Names) {
    EXPECT_EQ(familyTieTypeName(0), "parent");
    // Types 0 and 1 share a name, so a name cannot be turned back into a type.
    EXPECT_EQ(familyTieTypeName(1), "parent");
    EXPECT_EQ(familyTieTypeName(4), "child");
    EXPECT_EQ(familyTieTypeName(5), "?");
    // Relation 0 is known and has an empty name, unlike 10, which is unknown and gives "?".
    EXPECT_EQ(relationKindName(0), "");
    EXPECT_EQ(relationKindName(9), "spouse");
    EXPECT_EQ(relationKindName(10), "?");
}

}  // namespace
}  // namespace qvt::hood
