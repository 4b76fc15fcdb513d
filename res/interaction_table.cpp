/*
 * Decodes a TTAB block front to back into a Ttab. parseTtab tells the two short forms from the
 * full one by the bytes left after the name. Only the full form goes on to readEntry, whose fields
 * depend on the version, and then to readTrailingText. Bytes that neither consumes are left for
 * expectEnd to reject.
 */
#include "res/interaction_table.h"

#include <algorithm>

#include "res/byte_reader.h"

namespace qvt {
namespace {

// Digits come out lowest first, so each goes in at the front; the do-while gives 0 its one digit.
std::string hexUpper(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

TtabEntry readEntry(ByteReader& reader, uint32_t version) {
    TtabEntry entry;
    entry.actionTree = reader.readU16();
    entry.checkTree = reader.readU16();
    // The counts stand before the fixed fields and the records after them, so counts holds them
    // meanwhile. Version 68 already has seven tables but no h; version 70 has h and i but not j, k
    // or l.
    const int motiveTables = version < 68 ? 1 : 7;
    uint32_t counts[7] = {};
    for (int m = 0; m < motiveTables; ++m) counts[m] = reader.readCount("TTAB motive");
    entry.a = reader.readU16();
    entry.b = reader.readU16();
    entry.c = reader.readU32();
    entry.d = reader.readU32();
    entry.e = reader.readU32();
    entry.f = reader.readU32();
    entry.g = reader.readU32();
    if (version > 68) entry.h = reader.readU16();
    if (version > 69) entry.i = reader.readU32();
    if (version > 73) entry.j = reader.readU32();
    if (version > 75) {
        entry.k = reader.readU32();
        entry.l = reader.readU32();
    }
    entry.motives.resize(static_cast<size_t>(motiveTables));
    for (int m = 0; m < motiveTables; ++m) {
        // Three u16 make 6 bytes a record. This comes before the resize so that a corrupt count
        // can't size the table, and the 64-bit product can't wrap.
        reader.require(uint64_t{counts[m]} * 6);
        auto& table = entry.motives[static_cast<size_t>(m)];
        table.resize(counts[m]);
        for (TtabMotive& motive : table) {
            motive.z = reader.readU16();
            motive.w = reader.readU16();
            motive.k = reader.readU16();
        }
    }
    return entry;
}

// The optional text after the entries: a length-prefixed string that ends exactly at the
// end, tried at 6-byte steps for as long as the steps passed over are zero.
void readTrailingText(ByteReader& reader, Ttab& table) {
    for (uint64_t pos = reader.offset; pos < reader.size; pos += 6) {
        const uint64_t left = reader.size - pos;
        const uint8_t* at = reader.data + pos;
        uint64_t width = 0;
        // The length doesn't count its own byte: with 6 bytes left, a first byte of 5 announces a
        // five-byte text.
        if (uint64_t{at[0]} + 1 == left) {
            width = 1;
        } else if (left >= 4 && uint64_t{loadU32(at)} + 4 == left) {
            width = 4;
        }
        if (width != 0) {
            table.trailingText.assign(reinterpret_cast<const char*>(at + width), left - width);
            reader.offset = reader.size;
            return;
        }
        // The size test comes first because all_of reads six bytes.
        if (left < 6 || !std::all_of(at, at + 6, [](uint8_t b) { return b == 0; })) return;
    }
}

}  // namespace

Ttab parseTtab(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Ttab table;
    table.name = reader.readFixedString(64);
    if (reader.atEnd()) return table;
    // The short form: a zero u16 and a u16 version, with no entries; headerWord keeps its default.
    if (reader.remaining() == 4) {
        if (reader.readU16() != 0) throw FormatError("TTAB: Tavis 1 layout tables are not supported");
        table.version = reader.readU16();
        return table;
    }
    table.headerWord = reader.readU32();
    table.version = reader.readU32();
    if (table.version < 63 || table.version > 78) {
        throw FormatError("TTAB: unsupported version 0x" + hexUpper(table.version));
    }
    table.headerWord2 = reader.readU32();
    const uint16_t count = reader.readU16();
    // An entry takes at least 30 bytes, so a count larger than the data cannot reserve much.
    table.entries.reserve(std::min<uint64_t>(count, reader.remaining() / 30));
    for (uint16_t n = 0; n < count; ++n) table.entries.push_back(readEntry(reader, table.version));
    readTrailingText(reader, table);
    expectEnd(reader, "TTAB");
    return table;
}

}  // namespace qvt
