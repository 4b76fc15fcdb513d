/*
 * Feeds hand-built bytes to the SWAF reader and compares the records, instances and error texts
 * that come out, then sends records through the writer and back. Two version numbers steer the
 * layout: the record's own decides which lists, counts and words are present, and the one inside
 * an instance decides that instance's fields independently. Because the format has no field names,
 * the chained byte calls must follow the stored order exactly. Values that a version does not
 * store have to come back as defaults, or the round trips would not compare equal.
 */
#include "vm/interaction/swaf.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/error_text.h"

namespace qvt::wants {
namespace {

// Raw SWAF bytes, field by field.
struct Bytes {
    std::vector<uint8_t> out;
    // Appends and returns the same object, so a chain of calls spells out the fields in stored
    // order.
    Bytes& u32(uint32_t v) { return appendU32(out, v), *this; }
    Bytes& u16(uint16_t v) { return appendU16(out, v), *this; }
    Bytes& u8(uint8_t v) { return appendU8(out, v), *this; }
    // The filler is 0xEE rather than zero, so a padding byte taken for a field, or a field taken
    // for padding, shows up in a comparison.
    Bytes& pad(size_t n) { return out.insert(out.end(), n, 0xEE), *this; }
    // version, person, want id, subject type: the head every instance has.
    Bytes& head(uint32_t version, uint8_t subjectType) { return u32(version).u16(7).u32(0xAB).u8(subjectType); }
};

std::string errorOf(const std::vector<uint8_t>& bytes) {
    return test::errorText<FormatError>([&] { readSwaf(bytes); });
}

TEST(Swaf, Errors) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The offsets tell how far reading got. In the case ending at 34, the fear list starts at 12
    // and its version 8 instance takes 22 bytes; the 2 bytes left cannot hold the next version
    // word. In the last case one history group is read from offset 24 to 32 before the data runs
    // out.
    const Case cases[] = {
        {{1, 0, 0}, "read past end at offset 0"},
        {Bytes().u32(7).out, "SWAF: version 7"},
        {Bytes().u32(1).u32(1).u32(11).out, "SWAF: want instance version 11"},
        {Bytes().u32(1).u32(1).head(8, 7).out, "SWAF: subject type 7"},
        // A count is never trusted: the list ends where the data does.
        {Bytes().u32(1).u32(0xFFFFFFFF).out, "read past end at offset 8"},
        {Bytes().u32(1).u32(0).u32(0xFFFFFFFF).head(8, 0).u32(0).u32(0).u32(0).u8(0).out,
         "read past end at offset 34"},
        {Bytes().u32(1).u32(0).u32(0).u32(2).u32(0).u32(0xFFFFFFFF).out, "read past end at offset 24"},
        {Bytes().u32(1).u32(0).u32(0).u32(2).u32(0).u32(0x7FFFFFFF).u32(1).u32(0).out,
         "read past end at offset 32"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.bytes), c.message);
}

TEST(Swaf, VersionsSelectTheRecordFields) {
    // Version 1: two counted lists, then the block of level, clock and history.
    const SwafRecord v1 = readSwaf(Bytes()
                                       .u32(1)
                                       .u32(1)
                                       .head(9, 1).u16(12).u16(3).u32(40).u32(5).u32(6).u8(1)
                                       .u32(0)
                                       .u32(9).u32(1000).u32(1).u32(0xAB).u32(0)
                                       .out);
    EXPECT_EQ(v1.version, 1u);
    EXPECT_FALSE(v1.optionalInstance);
    // Version 1 stores no slot counts, so 4 and 3 are the defaults.
    EXPECT_EQ(v1.wantSlotCount, 4u);
    EXPECT_EQ(v1.fearSlotCount, 3u);
    ASSERT_EQ(v1.wants.size(), 1u);
    EXPECT_EQ(v1.wants[0], (SwafInstance{9, 7, 0xAB, 1, 12, 3, 40, 5, 6, 1}));
    EXPECT_EQ(v1.level, 9u);
    EXPECT_EQ(v1.personalClock, 1000u);
    // A history group without instances is kept, not dropped.
    EXPECT_EQ(v1.history, (std::vector<SwafHistoryGroup>{{0xAB, {}}}));
    EXPECT_TRUE(v1.trailingBytes.empty());

    // Version 3: a presence word; any non-zero value means an instance follows.
    const auto v3 = [](uint32_t presence) {
        Bytes b;
        b.u32(3).u32(presence);
        // The instance is written only for a non-zero presence word, since the reader would
        // otherwise take its bytes for the slot counts that follow.
        if (presence) b.head(8, 0).u16(1).u32(0).u32(0).u8(0);
        return readSwaf(b.u32(4).u32(0).u32(3).u32(0).out);
    };
    EXPECT_TRUE(v3(5).optionalInstance);
    EXPECT_FALSE(v3(0).optionalInstance);

    // Version 4 adds the stored word; 11 bytes left are trailing and keep level 2.
    const SwafRecord v4 = readSwaf(Bytes().u32(4).u32(0).u32(6).u32(0).u32(5).u32(0).u32(77).pad(11).out);
    EXPECT_EQ(v4.wantSlotCount, 6u);
    EXPECT_EQ(v4.fearSlotCount, 5u);
    EXPECT_EQ(v4.storedWord, 77u);
    EXPECT_EQ(v4.level, 2u);
    EXPECT_EQ(v4.trailingBytes, std::vector<uint8_t>(11, 0xEE));
}

TEST(Swaf, InstanceVersionsSelectTheirFields) {
    struct Case {
        std::vector<uint8_t> bytes;
        SwafInstance instance;
    };
    // The subject's width depends on its type: none for 0, 16 bits for 1 and 4, 32 bits for 2, 3
    // and 5. Type 6 grows from 16 bits in version 9 to 32 in version 10. The 16-bit word after it
    // also comes at different versions: type 0 lacks it in 6 and has it in 7, type 1 still lacks
    // it in 7.
    const Case cases[] = {
        // Before version 4 the time is stored halved; no score before 6, no flags before 5.
        {Bytes().head(3, 2).u32(0x1234).u16(9).u32(50).out, {3, 7, 0xAB, 2, 0x1234, 9, 100, 0, 0, 0}},
        {Bytes().head(1, 3).u32(50).out, {1, 7, 0xAB, 3, 0, 0, 100, 0, 0, 0}},
        {Bytes().head(2, 3).u32(0x55).u32(50).out, {2, 7, 0xAB, 3, 0x55, 0, 100, 0, 0, 0}},
        {Bytes().head(9, 6).u16(0xBEEF).u16(4).u32(50).u32(1).u32(2).u8(3).out,
         {9, 7, 0xAB, 6, 0xBEEF, 4, 50, 1, 2, 3}},
        {Bytes().head(10, 6).u32(0x12345678).u16(4).u32(50).u32(1).u32(2).u8(3).out,
         {10, 7, 0xAB, 6, 0x12345678, 4, 50, 1, 2, 3}},
        {Bytes().head(6, 0).u32(50).u32(1).u8(3).out, {6, 7, 0xAB, 0, 0, 0, 50, 1, 0, 3}},
        {Bytes().head(7, 0).u16(5).u32(50).u32(1).u8(3).out, {7, 7, 0xAB, 0, 0, 5, 50, 1, 0, 3}},
        {Bytes().head(7, 1).u16(12).u32(50).u32(1).u8(3).out, {7, 7, 0xAB, 1, 12, 0, 50, 1, 0, 3}},
        {Bytes().head(5, 4).u16(12).u16(8).u32(50).u8(3).out, {5, 7, 0xAB, 4, 12, 8, 50, 0, 0, 3}},
        {Bytes().head(4, 5).u32(0xCAFE0000).u16(8).u32(50).out, {4, 7, 0xAB, 5, 0xCAFE0000, 8, 50, 0, 0, 0}},
        {Bytes().head(0, 0).u32(0x80000001).out, {0, 7, 0xAB, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ByteReader reader(c.bytes);
        const SwafInstance read = readSwafInstance(reader);
        EXPECT_EQ(read, c.instance) << c.instance.version << "/" << int(c.instance.subjectType);
        // Reaching the end proves that the field widths add up; a field read too narrow would
        // leave bytes over.
        EXPECT_TRUE(reader.atEnd());
        std::vector<uint8_t> written;
        writeSwafInstance(written, read);
        ByteReader again(written);
        EXPECT_EQ(readSwafInstance(again), read);
        // Stored 0x80000001 doubles to 2 in 32 bits, and writing 2 stores 1. The bytes differ, yet
        // the instance reads back equal.
        if (c.instance.time != 2) {
            EXPECT_EQ(written, c.bytes);  // the doubled odd time loses its low bit
        }
    }
}

TEST(Swaf, WrittenRecordsReadBackTheSame) {
    const SwafInstance a{9, 3, 0x10, 1, 44, 2, 0, 10, 20, 1};
    // Version 3 stores the time halved and has no score or flags, so an even time and zeros in
    // those fields are needed to survive the round trip.
    const SwafInstance b{3, 3, 0x11, 2, 0xDEADBEEF, -1, 1000, 0, 0, 0};
    std::vector<SwafRecord> records;
    for (uint32_t version = 0; version <= 6; ++version) {
        SwafRecord r;
        r.version = version;
        // Fields are set only from the version that stores them; otherwise the value would be lost
        // on writing and the comparison would fail.
        if (version >= 3) r.optionalInstance = a;
        if (version >= 2) r.wantSlotCount = 5, r.fearSlotCount = 2;
        r.wants = {a, b};
        r.fears = {b};
        if (version >= 4) r.storedWord = 0x99;
        r.level = 3;
        r.personalClock = 123456;
        r.history = {{0x10, {a, a}}, {0x11, {}}};
        r.trailingBytes = {1, 2, 3};
        records.push_back(r);
    }
    records.push_back(SwafRecord{});
    for (const SwafRecord& r : records) EXPECT_EQ(readSwaf(writeSwaf(r)), r) << r.version;
    // A record read without the block gets it written in front of its trailing bytes.
    const std::vector<uint8_t> bare = Bytes().u32(1).u32(0).u32(0).pad(5).out;
    const SwafRecord read = readSwaf(bare);
    // The 5 bytes were too few for a block, so the record carries the defaults: level 2, clock 0
    // and no history. Writing puts these 12 bytes in, and reading again then finds a real block
    // with the same values.
    EXPECT_EQ(writeSwaf(read), Bytes().u32(1).u32(0).u32(0).u32(2).u32(0).u32(0).pad(5).out);
    EXPECT_EQ(readSwaf(writeSwaf(read)), read);
}

}  // namespace
}  // namespace qvt::wants
