/*
 * Checks the byte layout of the SDSC person record and its errors, and the hash order that lists
 * of ids are kept in. The error cases change bytes at fixed offsets, so they depend on the layout
 * that the size check in the first test spells out.
 */
#include "files/person.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"

namespace qvt::hood {
namespace {

TEST(Sdsc, WriterAndReaderAgree) {
    PersonBlock record = test::samplePerson(31, 0xCAFE0001, 4);
    const std::vector<uint8_t> bytes = record.serialize();
    // The count of relations stands at offset 362, then come the ids and one last byte: 362 + 4 +
    // 4n + 1 = 367 + 4n.
    EXPECT_EQ(bytes.size(), 367u + 4 * record.relationIds.size());
    EXPECT_EQ(readSdsc(bytes), record);
    EXPECT_EQ(readSdsc(bytes).serialize(), bytes);
    EXPECT_EQ(readSdsc(bytes).personData[kPersonFamilyId], 4);

    record.relationIds.clear();
    EXPECT_EQ(record.serialize().size(), 367u);
    EXPECT_EQ(readSdsc(record.serialize()), record);
}

TEST(Sdsc, Errors) {
    std::vector<uint8_t> oneShort = test::samplePerson(1, 2).serialize();
    oneShort.resize(366 + 8);  // two relation ids; the last byte missing
    std::vector<uint8_t> extra = test::samplePerson(1, 2).serialize();
    extra.push_back(0);
    std::vector<uint8_t> badVersion = test::samplePerson(1, 2).serialize();
    // The version word begins at offset 4 with its lowest byte.
    badVersion[4] = 0x1F;
    std::vector<uint8_t> manyRelations = test::samplePerson(1, 2).serialize();
    // Three ids need 12 bytes, and 8 + 1 are left after the count.
    manyRelations[362] = 3;  // three ids where two and the last byte fit
    struct Case {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The version is checked before the rest is read, so the record cut at 100 bytes still reports
    // its version and not its length.
    const Case cases[] = {
        {{0x70, 0, 0}, "read past end at offset 0"},
        {badVersion, "SDSC: unsupported version 0x1F"},
        {std::vector<uint8_t>(badVersion.begin(), badVersion.begin() + 100), "SDSC: unsupported version 0x1F"},
        {std::vector<uint8_t>(extra.begin(), extra.begin() + 352), "read past end at offset 352"},
        {manyRelations, "SDSC relations: bad count 3"},
        {oneShort, "read past end at offset 374"},
        {extra, "SDSC: 1 trailing bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { readSdsc(c.bytes); }), c.error);
}

// The bucket order tested below follows from these values. A change to the hash would reorder the
// relation lists that the neighborhood writer stores.
TEST(HashOrder, HashValues) {
    EXPECT_EQ(hashId(0), 0u);
    EXPECT_EQ(hashId(1), 0xAF227BB7u);
    EXPECT_EQ(hashId(2), 0x5E54F76Fu);
    EXPECT_EQ(hashId(0xFFFFFFFF), 0x047D84DFu);
}

TEST(HashOrder, UniqueIdsInBucketOrder) {
    std::vector<uint32_t> oneToFiftyFour;
    for (uint32_t v = 1; v <= 54; ++v) oneToFiftyFour.push_back(v);
    struct Case {
        std::vector<uint32_t> input;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{7, 7, 7}, {7}},
        // 1 and 9 share bucket 24 of 53: the one stored last comes first.
        {{5, 3, 9, 5, 1}, {1, 9, 5, 3}},
        {{5, 3, 1, 9}, {9, 1, 5, 3}},
        // The 54th value grows the set to 97 buckets.
        {oneToFiftyFour, {26, 9,  18, 33, 21, 4,  20, 1,  14, 23, 13, 6,  7,  30, 43, 37, 38, 24,
                          46, 40, 53, 29, 45, 17, 44, 11, 41, 5,  54, 47, 16, 34, 36, 28, 52, 42,
                          35, 12, 25, 22, 8,  48, 49, 31, 19, 32, 2,  10, 3,  50, 27, 15, 39, 51}},
    };
    for (const Case& c : cases) EXPECT_EQ(uniqueIdsInHashOrder(c.input), c.expected) << c.input.size();

    std::vector<uint32_t> many;
    // 7919 and 3001 have no common factor, so the first 3001 values of v give each number below
    // 3001 once, and the remaining 1999 are repeats.
    for (uint32_t v = 0; v < 5000; ++v) many.push_back(v * 7919 % 3001);
    const std::vector<uint32_t> unique = uniqueIdsInHashOrder(many);
    EXPECT_EQ(unique.size(), 3001u);
    // After every growth the values lie bucket by bucket: 3001 values end in 3079 buckets.
    for (size_t i = 1; i < unique.size(); ++i) EXPECT_LE(hashId(unique[i - 1]) % 3079, hashId(unique[i]) % 3079);
}

}  // namespace
}  // namespace qvt::hood
