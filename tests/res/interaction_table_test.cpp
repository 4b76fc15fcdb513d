/*
 * Builds TTAB tables with the test builder, parses them back, and checks which fields each version
 * carries and how damaged input fails. The tests that patch or cut bytes rely on fixed offsets: a
 * 64-byte name, the header word at 64, the version at 68, the second header word at 72, a two-byte
 * entry count at 76, and the first entry at 78. A change to that layout in the builder would make
 * those edits hit other fields.
 */
#include "res/interaction_table.h"

#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

// Gives the scalar fields distinct values, so a field read from the wrong place shows up.
// motiveTables must be at least 1, because table 0 is always filled; a seventh table gets one
// record, which makes three records instead of two.
TtabEntry fullEntry(size_t motiveTables) {
    TtabEntry e;
    e.actionTree = 0x1001;
    e.checkTree = 0x1002;
    e.a = 0xA;
    e.b = 0xB;
    e.c = 0xC;
    e.d = 0xD;
    e.e = 0xE;
    e.f = 0xF;
    e.g = 0x10;
    e.h = 0x11;
    e.i = 0x12;
    e.j = 0x13;
    e.k = 0x14;
    e.l = 0x15;
    e.motives.resize(motiveTables);
    e.motives[0] = {{1, 2, 3}, {4, 5, 6}};
    if (motiveTables > 6) e.motives[6] = {{7, 8, 9}};
    return e;
}

Ttab tableOf(uint32_t version, TtabEntry entry) {
    Ttab t;
    t.name = "interactions";
    t.headerWord = 0xFFFFFFFF;
    t.version = version;
    t.headerWord2 = 0x77;
    t.entries = {std::move(entry)};
    return t;
}

TEST(Ttab, EntryFieldsFollowTheVersion) {
    struct Case {
        uint32_t version;
        size_t motiveTables;
        size_t entryBytes;  // without the motive records
        bool h, i, j, kl;
    };
    // The versions sit on both sides of each change in layout. From 67 to 68 the entry grows by 24
    // bytes, which is six more motive tables with a four-byte count each; 69 adds two bytes for h,
    // 70 four for i, 74 four for j, and 76 eight for k and l.
    const Case cases[] = {
        {63, 1, 32, false, false, false, false},  {67, 1, 32, false, false, false, false},
        {68, 7, 56, false, false, false, false},  {69, 7, 58, true, false, false, false},
        {70, 7, 62, true, true, false, false},    {73, 7, 62, true, true, false, false},
        {74, 7, 66, true, true, true, false},     {75, 7, 66, true, true, true, false},
        {76, 7, 74, true, true, true, true},      {78, 7, 74, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = test::buildTtab(tableOf(c.version, fullEntry(c.motiveTables)));
        const size_t records = c.motiveTables > 6 ? 3 : 2;
        // 78 bytes come before the first entry and a motive record takes 6. Version 70 gives 78 +
        // 62 + 18 = 158.
        ASSERT_EQ(bytes.size(), 78 + c.entryBytes + 6 * records);
        const Ttab t = parseTtab(bytes);
        EXPECT_EQ(t.name, "interactions");
        EXPECT_EQ(t.version, c.version);
        EXPECT_EQ(t.headerWord2, 0x77u);
        ASSERT_EQ(t.entries.size(), 1u);
        const TtabEntry& e = t.entries[0];
        EXPECT_EQ(e.actionTree, 0x1001);
        EXPECT_EQ(e.checkTree, 0x1002);
        EXPECT_EQ(e.g, 0x10u);
        // The builder is given a value for h in every case, so 0 shows that the version left the
        // field out and the parser kept its default.
        EXPECT_EQ(e.h, c.h ? 0x11 : 0);
        EXPECT_EQ(e.i, c.i ? 0x12u : 0u);
        EXPECT_EQ(e.j, c.j ? 0x13u : 0u);
        EXPECT_EQ(e.k, c.kl ? 0x14u : 0u);
        EXPECT_EQ(e.l, c.kl ? 0x15u : 0u);
        ASSERT_EQ(e.motives.size(), c.motiveTables);
        ASSERT_EQ(e.motives[0].size(), 2u);
        EXPECT_EQ(e.motives[0][1].k, 6);
        if (c.motiveTables > 6) {
            EXPECT_EQ(e.motives[6][0].z, 7);
        }
    }
}

TEST(Ttab, EmptyAndShortForms) {
    // Input that ends right after the name is an empty table, and the header word keeps its
    // default.
    const Ttab empty = parseTtab(std::vector<uint8_t>(64, 0));
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.headerWord, 0xFFFFFFFFu);

    const Ttab shortForm = parseTtab(test::buildShortTtab("t", 72));
    EXPECT_EQ(shortForm.version, 72u);
    EXPECT_TRUE(shortForm.entries.empty());

    std::vector<uint8_t> oldLayout = test::buildShortTtab("t", 72);
    // Byte 64 is the first one after the name, so this changes the header word, by which the older
    // layout is recognised.
    oldLayout[64] = 1;
    EXPECT_EQ(test::errorText([&] { parseTtab(oldLayout); }), "TTAB: Tavis 1 layout tables are not supported");
}

TEST(Ttab, VersionsOutsideTheRangeFail) {
    EXPECT_EQ(test::errorText([] { parseTtab(test::buildTtab(tableOf(62, fullEntry(1)))); }),
              "TTAB: unsupported version 0x3E");
    EXPECT_EQ(test::errorText([] { parseTtab(test::buildTtab(tableOf(79, fullEntry(7)))); }),
              "TTAB: unsupported version 0x4F");
    // The version is checked before the second header word is read.
    std::vector<uint8_t> cut = test::buildTtab(tableOf(62, fullEntry(1)));
    // 72 bytes end just after the version. Reading on first would give a read error instead of the
    // version error.
    cut.resize(72);
    EXPECT_EQ(test::errorText([&] { parseTtab(cut); }), "TTAB: unsupported version 0x3E");
}

TEST(Ttab, MotiveCountAboveTheLimitFails) {
    std::vector<uint8_t> bytes = test::buildTtab(tableOf(70, fullEntry(7)));
    // The first motive count of the first entry sits after its two tree ids.
    bytes[82] = 0x01;
    // Together the four bytes make the little-endian count 0x00010001, or 65537.
    bytes[83] = 0x00;
    bytes[84] = 0x01;
    bytes[85] = 0x00;
    EXPECT_EQ(test::errorText([&] { parseTtab(bytes); }), "bad TTAB motive count");
}

TEST(Ttab, TrailingText) {
    Ttab t = tableOf(70, fullEntry(7));
    t.trailingText = "menu";
    // The same table without text marks where the entries end, so the trailing bytes can be
    // counted from there.
    const size_t entriesEnd = test::buildTtab(tableOf(70, fullEntry(7))).size();

    test::TtabLayout padded;
    padded.zeroStepsBeforeText = 2;
    EXPECT_EQ(parseTtab(test::buildTtab(t, padded)).trailingText, "menu");

    test::TtabLayout wide;
    wide.textLength = test::TtabLayout::TextLength::U32;
    EXPECT_EQ(parseTtab(test::buildTtab(t, wide)).trailingText, "menu");

    // A non-zero step before the text stops the search.
    std::vector<uint8_t> blocked = test::buildTtab(tableOf(70, fullEntry(7)));
    // The leading 1 is the non-zero step. These 6 bytes, the length byte and the 4 letters make 11
    // trailing bytes.
    blocked.insert(blocked.end(), {1, 0, 0, 0, 0, 0});
    appendU8(blocked, 4);
    appendBytes(blocked, "menu");
    EXPECT_EQ(test::errorText([&] { parseTtab(blocked); }),
              "TTAB: " + std::to_string(blocked.size() - entriesEnd) + " trailing bytes");
}

TEST(Ttab, CutEntryFails) {
    std::vector<uint8_t> bytes = test::buildTtab(tableOf(70, fullEntry(7)));
    // The motive count takes bytes 82 to 85, so one of its four is missing, and the error gives
    // the offset where that read began.
    bytes.resize(85);
    EXPECT_EQ(test::errorText([&] { parseTtab(bytes); }), "read past end at offset 82");
}

}  // namespace
}  // namespace qvt
