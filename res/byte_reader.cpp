/*
 * Implements the reads whose length comes from the data or the caller, and the checks for tags and
 * leftover bytes. Lengths are compared with size - offset before the cursor moves for good, so a
 * caller can catch a FormatError and still be where it was. The subtraction is unsigned and relies
 * on offset never passing size, which code that sets offset directly must keep true.
 */
#include "res/byte_reader.h"

#include <algorithm>

namespace qvt {

void ByteReader::throwPastEnd() const {
    throw FormatError("read past end at offset " + std::to_string(offset));
}

void ByteReader::seek(uint64_t pos) {
    // A position equal to size is allowed and leaves the reader at its end.
    if (pos > size) throw FormatError("seek past end");
    offset = pos;
}

void ByteReader::skip(uint64_t n) {
    require(n);
    offset += n;
}

std::string ByteReader::readCString() {
    const uint8_t* begin = data + offset;
    // The search is limited to the bytes left, and at the end memchr is not called at all, so an
    // empty reader with null data is never searched.
    const void* nul = offset < size ? std::memchr(begin, 0, size - offset) : nullptr;
    if (!nul) throw FormatError("unterminated string");
    const auto length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin);
    std::string text(reinterpret_cast<const char*>(begin), length);
    // The extra 1 steps over the terminating zero, which is not part of the text.
    offset += length + 1;
    return text;
}

std::string ByteReader::readFixedString(uint64_t n) {
    require(n);
    const char* begin = reinterpret_cast<const char*>(data + offset);
    // Text ends at the first zero, or fills all n bytes when there is none. The cursor moves by n
    // either way, so an 8-byte field holding "ab" and zeros gives "ab" and advances 8.
    const auto length = static_cast<size_t>(std::find(begin, begin + n, '\0') - begin);
    offset += n;
    return std::string(begin, length);
}

std::string ByteReader::readVarString() {
    // The length is checked against what remains before anything is allocated, so a
    // hostile length cannot size an allocation.
    const uint64_t start = offset;
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 cover five bytes; a fifth with its top bit set ends here.
        if (shift > 28) {
            offset = start;
            throw FormatError("bad string length");
        }
        if (offset >= size) {
            const uint64_t at = offset;
            offset = start;
            throw FormatError("read past end at offset " + std::to_string(at));
        }
        const uint8_t byte = data[offset++];
        // The bytes AC 02 give 0x2C + (2 << 7) = 300.
        length |= static_cast<uint32_t>(byte & 0x7F) << shift;  // a fifth byte keeps its low four bits
        if (!(byte & 0x80)) break;
    }
    if (length > size - offset) {
        const uint64_t at = offset;
        offset = start;
        throw FormatError("read past end at offset " + std::to_string(at));
    }
    std::string text(reinterpret_cast<const char*>(data + offset), length);
    offset += length;
    return text;
}

std::string ByteReader::readLengthString() {
    require(4);
    const uint32_t length = loadU32(data + offset);
    // Subtracting 4 cannot wrap, because require has just found those bytes.
    if (length > size - offset - 4) throw FormatError("bad string length " + std::to_string(length));
    std::string text(reinterpret_cast<const char*>(data + offset + 4), length);
    offset += 4 + static_cast<uint64_t>(length);
    return text;
}

uint32_t ByteReader::readCount(std::string_view what) {
    require(4);
    const uint32_t count = loadU32(data + offset);
    if (count > 0x10000) throw FormatError("bad " + std::string(what) + " count");
    offset += 4;
    return count;
}

uint32_t ByteReader::readCount(uint32_t elementSize, std::string_view what) {
    require(4);
    const uint32_t count = loadU32(data + offset);
    // Dividing avoids an overflowing product: with 10 bytes after the count and elements of 4, a
    // count of 2 passes and 3 throws.
    if (elementSize != 0 && count > (size - offset - 4) / elementSize) {
        throw FormatError(std::string(what) + ": bad count " + std::to_string(count));
    }
    offset += 4;
    return count;
}

// The view borrows the reader's bytes, so it must not outlive them; a start equal to size gives an
// empty view.
std::span<const uint8_t> ByteReader::slice(uint64_t start) const {
    if (start > size) throw FormatError("read past end at offset " + std::to_string(start));
    return {data + start, static_cast<size_t>(size - start)};
}

std::span<const uint8_t> ByteReader::slice(uint64_t start, uint64_t length) const {
    // Adding start and length could wrap, so the first test makes the subtraction in the second
    // valid.
    if (start > size || length > size - start) throw FormatError("read past end at offset " + std::to_string(start));
    return {data + start, static_cast<size_t>(length)};
}

void ByteReader::expectTag(std::string_view tag, std::string_view what) {
    const uint64_t at = require(4);
    // The size is tested first so that memcmp never reads beyond a shorter tag.
    if (tag.size() != 4 || std::memcmp(data + at, tag.data(), 4) != 0) {
        throw FormatError(std::string(what) + ": missing '" + std::string(tag) + "' at offset " +
                          std::to_string(at));
    }
    offset += 4;
}

void expectEnd(const ByteReader& reader, std::string_view what) {
    if (!reader.atEnd()) {
        throw FormatError(std::string(what) + ": " + std::to_string(reader.remaining()) + " trailing bytes");
    }
}

void expectEndOrPadding(ByteReader& reader, std::string_view what) {
    if (reader.atEnd()) return;
    const uint8_t* begin = reader.data + reader.offset;
    const uint8_t* end = reader.data + reader.size;
    // Three bytes 00 00 00 pass as padding, and so does any single byte; 00 00 01 is reported as 3
    // trailing bytes.
    if (std::all_of(begin, end, [first = *begin](uint8_t b) { return b == first; })) {
        reader.offset = reader.size;
        return;
    }
    expectEnd(reader, what);
}

}  // namespace qvt
