/*
 * Checks the slot table reader on buffers from test::buildSlot, varying the version, the header
 * form and single bytes. An entry is a 16-bit type followed by 4-byte members numbered from 1 to
 * 23. The version decides how many are stored; the reader fills in the others with defaults or
 * derives them from the flags. Some tests also look at raw offsets, because builder and reader
 * could agree on a wrong layout.
 */
#include "res/slot_table.h"

#include <gtest/gtest.h>

#include <bit>

#include "res/byte_reader.h"
#include "tests/support/slot_table_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

// Every member set to a value of its own, floats exact in sixteenths.
SlotEntry distinctEntry() {
    SlotEntry e;
    e.type = 3;
    // Gives member m the bits 0x100 + m, so flags, member 7, holds 0x107. The assignments below
    // must follow this loop, which would overwrite them.
    for (int m = 1; m <= kSlotMemberCount; ++m) setSlotMemberBits(e, m, 0x100u + static_cast<uint32_t>(m));
    e.x = 1.5f;
    e.y = -0.25f;
    e.float14 = 100.0f;
    e.minProximity = 0.0625f;
    e.maxProximity = 3.0f;
    e.optimalProximity = 1.0f;
    e.proximityStep = 0.25f;
    e.facing = 4;
    return e;
}

SlotTable slotTableOf(uint32_t version, std::vector<SlotEntry> entries, bool tagged = true) {
    SlotTable t;
    t.name = "slots";
    t.headerWord = 0x10;
    t.tagged = tagged;
    t.version = version;
    t.entries = std::move(entries);
    return t;
}

TEST(Slot, LatestEntryLayout) {
    const SlotEntry e = distinctEntry();
    const std::vector<uint8_t> bytes = test::buildSlot(slotTableOf(10, {e, e}));
    // A full entry is 2 + 23 * 4 = 94 bytes behind an 80-byte header.
    ASSERT_EQ(bytes.size(), 80u + 2 * 94);
    const uint8_t* entry = bytes.data() + 80;
    // Member m starts at 2 + 4 * (m - 1) within the entry: flags, member 7, at 26 and placement,
    // member 13, at 50.
    EXPECT_EQ(loadU16(entry), 3);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 2)), 1.5f);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 6)), -0.25f);
    EXPECT_EQ(loadU32(entry + 26), e.flags);
    EXPECT_EQ(loadU32(entry + 30), static_cast<uint32_t>(e.nameIndex));
    EXPECT_EQ(loadU32(entry + 50), e.placement);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 54)), 100.0f);
    EXPECT_EQ(loadU32(entry + 62), 4u);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 78)), 0.0625f);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 82)), 3.0f);
    EXPECT_EQ(std::bit_cast<float>(loadU32(entry + 90)), 0.25f);

    const SlotTable read = parseSlot(bytes);
    EXPECT_EQ(read.name, "slots");
    EXPECT_EQ(read.headerWord, 0x10u);
    EXPECT_TRUE(read.tagged);
    EXPECT_EQ(read.version, 10u);
    ASSERT_EQ(read.entries.size(), 2u);
    // Comparing the second entry also checks the step between entries; a wrong size could leave
    // the first one intact.
    EXPECT_EQ(read.entries[1], e);
}

TEST(Slot, HeaderWithoutTag) {
    const std::vector<uint8_t> bytes = test::buildSlot(slotTableOf(71, {distinctEntry()}, false));
    ASSERT_EQ(bytes.size(), 76u + 94);
    // The reader isn't told which header form it gets and has to work it out from the bytes.
    const SlotTable read = parseSlot(bytes);
    EXPECT_FALSE(read.tagged);
    EXPECT_EQ(read.entries.at(0), distinctEntry());
}

TEST(Slot, OlderVersionsStoreFewerMembers) {
    struct Case {
        uint32_t version;
        size_t entryBytes;
        int stored;
    };
    // entryBytes is 2 + 4 * stored, for example 2 + 4 * 13 = 54 for version 5.
    const Case cases[] = {{1, 50, 12}, {3, 50, 12}, {4, 50, 12}, {5, 54, 13},
                          {6, 66, 16}, {7, 78, 19}, {8, 94, 23}, {71, 94, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(slotEntrySize(c.version), c.entryBytes);
        const std::vector<uint8_t> bytes = test::buildSlot(slotTableOf(c.version, {distinctEntry()}));
        ASSERT_EQ(bytes.size(), 80 + c.entryBytes);
        const SlotEntry read = parseSlot(bytes).entries.at(0);
        const SlotEntry full = distinctEntry();
        EXPECT_EQ(read.type, 3);
        EXPECT_EQ(read.x, 1.5f);
        EXPECT_EQ(read.y, -0.25f);
        for (int m = 3; m <= c.stored; ++m) EXPECT_EQ(slotMemberBits(read, m), slotMemberBits(full, m)) << m;
        // These blocks check the defaults of members that aren't stored. They overlap: version 4
        // runs through all four, version 7 only through the last. Member 18 isn't among them
        // because it comes from the flags.
        if (c.stored < 13) {
            EXPECT_EQ(read.placement, 0u);
        }
        if (c.stored < 16) {
            EXPECT_EQ(read.float14, 0.0f);
            EXPECT_EQ(read.word15, 0);
            EXPECT_EQ(read.facing, -3);
        }
        if (c.stored < 19) {
            EXPECT_EQ(read.word17, 0);
            EXPECT_EQ(read.word19, -1);
        }
        if (c.stored < 23) {
            EXPECT_EQ(read.minProximity, 1.0f);
            EXPECT_EQ(read.maxProximity, 1.0f);
            EXPECT_EQ(read.optimalProximity, 1.0f);
            EXPECT_EQ(read.proximityStep, 0.0f);
        }
    }
}

TEST(Slot, EarlyVersionsScalePositionsBySixteen) {
    const std::vector<uint8_t> bytes = test::buildSlot(slotTableOf(2, {distinctEntry()}));
    // The entry's x lies after the 80-byte header and the 2-byte type. It's stored as an integer
    // in sixteenths: 1.5 * 16 = 24.
    EXPECT_EQ(static_cast<int32_t>(loadU32(bytes.data() + 82)), 24);
    EXPECT_EQ(static_cast<int32_t>(loadU32(bytes.data() + 86)), -4);
    const std::vector<uint8_t> floats = test::buildSlot(slotTableOf(4, {distinctEntry()}));
    EXPECT_EQ(std::bit_cast<float>(loadU32(floats.data() + 82)), 1.5f);
}

TEST(Slot, MemberEighteenOfOlderVersionsComesFromTheFlags) {
    struct Case {
        uint32_t flags;
        int32_t expected;
    };
    // 0x400 gives -1 and wins over 0x200, 0x200 alone gives 0, and neither gives -2.
    for (const Case& c : {Case{0x1, -2}, Case{0x200, 0}, Case{0x400, -1}, Case{0x600, -1}}) {
        SlotEntry e;
        e.flags = c.flags;
        // Version 6 ends at member 16, so this value isn't stored and must not come back.
        e.word18 = 77;
        EXPECT_EQ(parseSlot(test::buildSlot(slotTableOf(6, {e}))).entries.at(0).word18, c.expected) << c.flags;
    }
    SlotEntry stored;
    // Version 7 stores member 18, so 77 is kept although this flag would give -1.
    stored.flags = 0x400;
    stored.word18 = 77;
    EXPECT_EQ(parseSlot(test::buildSlot(slotTableOf(7, {stored}))).entries.at(0).word18, 77);
}

TEST(Slot, Errors) {
    EXPECT_EQ(test::errorText([] { parseSlot(test::buildSlot(slotTableOf(0, {}))); }), "SLOT: version 0 not supported");
    EXPECT_EQ(test::errorText([] { parseSlot(test::buildSlot(slotTableOf(72, {}))); }), "SLOT: version 72 not supported");

    std::vector<uint8_t> hugeCount = test::buildSlot(slotTableOf(8, {}));
    // The count is a little-endian word at offset 76, so these two bytes make it 0x10001. It's
    // refused before any missing entry causes a read error.
    hugeCount[76] = 0x01;
    hugeCount[78] = 0x01;
    EXPECT_EQ(test::errorText([&] { parseSlot(hugeCount); }), "bad slot count");

    std::vector<uint8_t> cut = test::buildSlot(slotTableOf(8, {SlotEntry{}}));
    // Only the last byte is missing, yet the error names offset 80, the entry's start, not the
    // member that was cut.
    cut.pop_back();
    EXPECT_EQ(test::errorText([&] { parseSlot(cut); }), "read past end at offset 80");

    std::vector<uint8_t> padded = test::buildSlot(slotTableOf(8, {SlotEntry{}}));
    // Two bytes of any leftover are accepted here, even nonzero ones. With a third the table is
    // refused, and the message counts the whole tail.
    padded.insert(padded.end(), {0xFF, 0xFF});
    EXPECT_EQ(parseSlot(padded).entries.size(), 1u);
    padded.push_back(0);
    EXPECT_EQ(test::errorText([&] { parseSlot(padded); }), "SLOT: 3 trailing bytes");

    EXPECT_EQ(test::errorText([] { parseSlot(std::vector<uint8_t>(70, 0)); }), "read past end at offset 68");
}

TEST(Slot, MemberBitsCoverEveryMemberOnce) {
    SlotEntry e;
    // Everything is set before anything is read, so two numbers that share a field would show up
    // as a wrong value.
    for (int m = 1; m <= kSlotMemberCount; ++m) setSlotMemberBits(e, m, 0xA000u + static_cast<uint32_t>(m));
    for (int m = 1; m <= kSlotMemberCount; ++m) EXPECT_EQ(slotMemberBits(e, m), 0xA000u + static_cast<uint32_t>(m));
    EXPECT_EQ(slotMemberBits(e, 0), 0u);
    EXPECT_EQ(slotMemberBits(e, 24), 0u);
    // Ties numbers to named fields, which the loops can't do: 0x0D is member 13, 0x10 member 16
    // and 0x15 member 21.
    EXPECT_EQ(e.flags, 0xA007u);
    EXPECT_EQ(e.placement, 0xA00Du);
    EXPECT_EQ(e.facing, 0xA010);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.maxProximity), 0xA015u);
}

}  // namespace
}  // namespace qvt
