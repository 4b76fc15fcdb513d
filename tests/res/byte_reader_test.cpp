/*
 * Reads small hand-made byte arrays through ByteReader and checks the value, the cursor and the
 * exact error text. The reader keeps one moving offset. Reads, skip and seek advance or set it,
 * while slice looks at the buffer without touching it. A read that doesn't fit throws FormatError,
 * and where these tests look at the cursor afterwards it is still where the failed call began,
 * even when a length prefix had already been taken in. test::errorText turns the exception into a
 * string, with "(no error)" for a call that went through.
 */
#include "res/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>
#include "tests/support/error_text.h"

namespace qvt {
namespace {

// Asking for zero bytes passes even with a null pointer and no data; the first real byte is what
// fails.
TEST(ByteReader, EmptyReaderRequiresZeroAndFailsOnFirstByte) {
    ByteReader r(nullptr, 0);
    EXPECT_EQ(r.require(0), 0u);
    EXPECT_EQ(test::errorText<FormatError>([&] { r.readU8(); }), "read past end at offset 0");
}

TEST(ByteReader, ShortReadNamesOffsetAndLeavesCursor) {
    std::vector<uint8_t> bytes(8, 0);
    ByteReader r(bytes);
    // Two of the eight bytes remain, so a four-byte read fails. The message gives 6, where the
    // read began, and not 8, where the bytes ran out.
    r.seek(6);
    EXPECT_EQ(test::errorText<FormatError>([&] { r.readU32(); }), "read past end at offset 6");
    EXPECT_EQ(r.offset, 6u);
}

TEST(ByteReader, ReadsLittleEndianValues) {
    // The fields lie back to back and unaligned, at offsets 0, 1, 3 and 7. The last four bytes are
    // 0x3F800000, the IEEE bits of 1.0f.
    const std::vector<uint8_t> bytes{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
    ByteReader r(bytes);
    EXPECT_EQ(r.readU8(), 0x01);
    EXPECT_EQ(r.readU16(), 0x1234);
    EXPECT_EQ(r.readU32(), 0x12345678u);
    EXPECT_EQ(r.readF32(), 1.0f);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, SeekAndSkipBounds) {
    std::vector<uint8_t> bytes(8, 0);
    ByteReader r(bytes);
    // The offset equal to the size is a valid position, the end; 9 is the first one refused.
    r.seek(8);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(test::errorText<FormatError>([&] { r.seek(9); }), "seek past end");
    r.seek(4);
    EXPECT_EQ(test::errorText<FormatError>([&] { r.skip(5); }), "read past end at offset 4");
    // Reaching the end with four more bytes shows that the refused skip(5) left the cursor at 4.
    r.skip(4);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, Strings) {
    std::vector<uint8_t> fixed(64, 0);
    // The text stops at the first zero, so the 'x' at 10 is dropped, yet the cursor passes the
    // whole 64-byte field.
    fixed[0] = 'a', fixed[1] = 'b', fixed[2] = 'c', fixed[10] = 'x';
    ByteReader f(fixed);
    EXPECT_EQ(f.readFixedString(64), "abc");
    EXPECT_EQ(f.offset, 64u);

    // The terminator is consumed with its text, hence offset 3 after "hi". The "no" that follows
    // has no zero before the end, and the cursor stays in front of it.
    const std::vector<uint8_t> c{'h', 'i', 0, 'n', 'o'};
    ByteReader cr(c);
    EXPECT_EQ(cr.readCString(), "hi");
    EXPECT_EQ(cr.offset, 3u);
    EXPECT_EQ(test::errorText<FormatError>([&] { cr.readCString(); }), "unterminated string");
    EXPECT_EQ(cr.offset, 3u);
}

TEST(ByteReader, VarStringLengths) {
    // The length comes seven bits a byte, lowest first, with the high bit meaning that more
    // follow: 0x85 gives 5, 0x01 gives 1 << 7, together 133.
    std::vector<uint8_t> bytes{0x85, 0x01};
    bytes.insert(bytes.end(), 133, 'z');
    ByteReader r(bytes);
    EXPECT_EQ(r.readVarString(), std::string(133, 'z'));
    EXPECT_TRUE(r.atEnd());

    // The fifth byte still has its high bit set, which asks for a sixth; a length may take five at
    // most.
    const std::vector<uint8_t> sixBytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    ByteReader six(sixBytes);
    EXPECT_EQ(test::errorText<FormatError>([&] { six.readVarString(); }), "bad string length");

    // A five-byte length far beyond the data fails before anything is allocated.
    const std::vector<uint8_t> huge{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'};
    ByteReader h(huge);
    EXPECT_EQ(test::errorText<FormatError>([&] { h.readVarString(); }), "read past end at offset 5");
    EXPECT_EQ(h.offset, 0u);

    // Length bytes that run out name the offset of the missing one, as a byte read would.
    const std::vector<uint8_t> cut{'x', 0x85};
    ByteReader c(cut);
    // Starting at 1 keeps the two numbers apart: the string begins at 1, where the cursor returns,
    // and the absent length byte is at 2.
    c.skip(1);
    EXPECT_EQ(test::errorText<FormatError>([&] { c.readVarString(); }), "read past end at offset 2");
    EXPECT_EQ(c.offset, 1u);
}

TEST(ByteReader, VarStringPrefixes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string result;  // the text read, or the error
        uint64_t offsetAfter;
    };
    // In the fourth row the fifth byte 0x7F counts as 0x0F, so the length is 0xFFFFFFFF. Every
    // failing row expects offset 0, as the prefix is given back too.
    const Case cases[] = {
        {{0x00, 'x'}, "", 1},
        {{0x02, 'h', 'i'}, "hi", 3},
        // A fifth prefix byte keeps only its low four bits: 0x10 << 28 leaves nothing.
        {{0x80, 0x80, 0x80, 0x80, 0x10}, "", 5},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, "read past end at offset 5", 0},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, "bad string length", 0},
        {{}, "read past end at offset 0", 0},
        {{0x03, 'a', 'b'}, "read past end at offset 1", 0},
    };
    for (const Case& c : cases) {
        ByteReader r(c.bytes);
        std::string result;
        try {
            result = r.readVarString();
        } catch (const FormatError& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.offset, c.offsetAfter) << c.result;
    }
}

TEST(ByteReader, CountAgainstElementSize) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t elementSize;
        std::string error;
    };
    // Three elements of three bytes need nine: the first row has them after its count, the second
    // is one short.
    const Case cases[] = {
        {{3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, "(no error)"},
        {{3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, "things: bad count 3"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, "(no error)"},  // size 0: no check
        {{0xFF, 0xFF, 0xFF, 0xFF}, 1, "things: bad count 4294967295"},
        {{3, 0, 0}, 1, "read past end at offset 0"},
    };
    for (const Case& c : cases) {
        ByteReader r(c.bytes);
        EXPECT_EQ(test::errorText<FormatError>([&] { r.readCount(c.elementSize, "things"); }), c.error);
        EXPECT_EQ(r.offset, c.error == "(no error)" ? 4u : 0u) << c.error;
    }
}

TEST(ByteReader, LengthStrings) {
    const std::vector<uint8_t> ok{2, 0, 0, 0, 'o', 'k', 9};
    // The length is four bytes, so "ok" ends at 6 and the 9 behind it stays unread.
    ByteReader r(ok);
    EXPECT_EQ(r.readLengthString(), "ok");
    EXPECT_EQ(r.offset, 6u);
    const std::vector<uint8_t> oneShort{3, 0, 0, 0, 'n', 'o'};
    ByteReader s(oneShort);
    EXPECT_EQ(test::errorText<FormatError>([&] { s.readLengthString(); }), "bad string length 3");
    EXPECT_EQ(s.offset, 0u);
    const std::vector<uint8_t> noLength{1, 0};
    ByteReader n(noLength);
    EXPECT_EQ(test::errorText<FormatError>([&] { n.readLengthString(); }), "read past end at offset 0");
}

TEST(ByteReader, SliceIsCheckedAndLeavesTheOffset) {
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    ByteReader r(bytes);
    r.skip(1);
    // Slice offsets count from the start of the buffer, not from the cursor at 1, which is why
    // slice(0) still has all four bytes.
    EXPECT_EQ(r.slice(4).size(), 0u);
    EXPECT_EQ(r.slice(1, 2).data(), bytes.data() + 1);
    EXPECT_EQ(r.slice(1, 2).size(), 2u);
    EXPECT_EQ(r.slice(0).size(), 4u);
    EXPECT_EQ(r.offset, 1u);
    EXPECT_EQ(test::errorText<FormatError>([&] { r.slice(5); }), "read past end at offset 5");
    EXPECT_EQ(test::errorText<FormatError>([&] { r.slice(2, 3); }), "read past end at offset 2");
    // 1 + UINT64_MAX wraps to 0, so a bounds check that adds offset and size would let this
    // through.
    EXPECT_EQ(test::errorText<FormatError>([&] { r.slice(1, UINT64_MAX); }), "read past end at offset 1");
}

TEST(ByteReader, CountLimit) {
    // 65536 is the largest count accepted without an element size; 65537 below is refused.
    const std::vector<uint8_t> ok{0x00, 0x00, 0x01, 0x00};
    ByteReader r(ok);
    EXPECT_EQ(r.readCount("slot"), 65536u);
    const std::vector<uint8_t> bad{0x01, 0x00, 0x01, 0x00};
    ByteReader b(bad);
    EXPECT_EQ(test::errorText<FormatError>([&] { b.readCount("TTAB motive"); }), "bad TTAB motive count");
}

TEST(ByteReader, ExpectTagNamesWhereTheTagBegan) {
    const std::vector<uint8_t> bytes{0, 0, 'T', 'O', 'L', 'X'};
    ByteReader r(bytes);
    r.skip(2);
    // Only the fourth letter differs, but the error names offset 2, where the tag starts.
    EXPECT_EQ(test::errorText<FormatError>([&] { r.expectTag("TOLS", "SLOT"); }), "SLOT: missing 'TOLS' at offset 2");
    const std::vector<uint8_t> good{'T', 'O', 'L', 'S'};
    ByteReader g(good);
    g.expectTag("TOLS", "SLOT");
    EXPECT_TRUE(g.atEnd());
}

TEST(ByteReader, TrailingBytesAndPadding) {
    struct Case {
        std::vector<uint8_t> tail;
        std::string error;
    };
    // A tail made of only 0x00 or only 0xFF passes as padding and is consumed; one differing byte
    // makes the whole tail an error.
    const Case cases[] = {
        {{}, "(no error)"},
        {{0, 0, 0}, "(no error)"},
        {{0xFF, 0xFF, 0xFF}, "(no error)"},
        {{0x00, 0x01, 0x00}, "STR#: 3 trailing bytes"},
    };
    for (const Case& c : cases) {
        ByteReader r(c.tail);
        EXPECT_EQ(test::errorText<FormatError>([&] { expectEndOrPadding(r, "STR#"); }), c.error);
        if (c.error == "(no error)") {
            EXPECT_TRUE(r.atEnd());
        }
    }
    // expectEnd takes no padding: the same three zeros that pass above fail here.
    const std::vector<uint8_t> three{0, 0, 0};
    ByteReader strict(three);
    EXPECT_EQ(test::errorText<FormatError>([&] { expectEnd(strict, "STR#"); }), "STR#: 3 trailing bytes");
}

}  // namespace
}  // namespace qvt
