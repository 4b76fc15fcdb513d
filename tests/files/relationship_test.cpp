/*
 * Checks how a relationship's bytes split into a header word, a count, the counted values and the
 * whole words after them, and how the instance gives its two ids. Writing leaves the extra words
 * out, so a record reads back equal only without them.
 */
#include "files/relationship.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "tests/support/error_text.h"

namespace qvt::hood {
namespace {

// Lowest byte first, as the records store words. The extra zero bytes make lengths that are not
// whole words.
std::vector<uint8_t> words(const std::vector<uint32_t>& values, size_t extraBytes = 0) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    bytes.resize(bytes.size() + extraBytes, 0);
    return bytes;
}

TEST(Srel, InstanceHalvesGiveTheTwoIds) {
    const Relationship a = readSrel(words({2, 0}), 5u << 16 | 3);
    EXPECT_EQ(a.from, 5);
    EXPECT_EQ(a.to, 3);
    // Ids are signed 16-bit halves, so 0xFFFF reads as -1.
    EXPECT_EQ(readSrel(words({2, 0}), 0xFFFF0001u).from, -1);
}

TEST(Srel, CountedValuesThenWholeExtraWords) {
    const Relationship r = readSrel(words({7, 1, 40, 0xFFFFFFFF}), 0);
    EXPECT_EQ(r.header, 7u);
    EXPECT_EQ(r.values, std::vector<int32_t>({40}));
    EXPECT_EQ(r.extraValues, std::vector<int32_t>({-1}));
}

TEST(Srel, WriterAndReaderAgreeWithoutTheExtraValues) {
    const std::vector<uint8_t> stored = words({2, 2, 40, 0xFFFFFFFE, 9});
    const Relationship r = readSrel(stored, 5u << 16 | 3);
    EXPECT_EQ(r.extraValues, std::vector<int32_t>({9}));
    // The count still says 2, so the extra 9 is simply gone.
    EXPECT_EQ(r.serialize(), words({2, 2, 40, 0xFFFFFFFE}));
    Relationship plain = r;
    plain.extraValues.clear();
    EXPECT_EQ(readSrel(plain.serialize(), 5u << 16 | 3), plain);
}

TEST(Srel, Errors) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // A count of 0xFFFFFFFF must be taken as unsigned; read as -1 it would pass a simple check
    // against the length.
    const Case cases[] = {
        {{}, "read past end at offset 0"},
        {words({2}), "read past end at offset 4"},
        {words({2, 9}, 2), "SREL: 9 values in 2 bytes"},  // 10 bytes: not whole words
        {words({2, 3, 1, 2}), "SREL: 3 values in 8 bytes"},
        {words({2, 0xFFFFFFFF}), "SREL: 4294967295 values in 0 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::errorText<FormatError>([&] { readSrel(c.bytes, 0); }), c.message) << c.message;
}

}  // namespace
}  // namespace qvt::hood
