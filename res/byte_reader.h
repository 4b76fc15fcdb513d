// ByteReader: a bounds-checked little-endian cursor over one resource's bytes, and
// FormatError, the exception every resource reader throws for malformed data.
// A read never touches a byte at or past `size`; a failed read leaves `offset` unchanged.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
    explicit FormatError(const char* message) : std::runtime_error(message) {}
};

// Runs read() over the data of `file`: a FormatError whose message does not name the file
// already is thrown again as "<file>: <message>", so that an error that ends the program
// says where the bad data is.
template <typename Read>
decltype(auto) readingFile(const std::string& file, Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const FormatError& error) {
        if (std::string_view(error.what()).find(file) != std::string_view::npos) throw;
        throw FormatError(file + ": " + error.what());
    }
}

// Unchecked little-endian loads for code that has already checked the length.
inline uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t loadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct ByteReader {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;

    ByteReader() = default;
    ByteReader(const uint8_t* bytes, uint64_t count) : data(bytes), size(count) {}
    template <typename Container>
    explicit ByteReader(const Container& bytes)
        : data(reinterpret_cast<const uint8_t*>(bytes.data())), size(bytes.size()) {}

    uint64_t remaining() const { return size - offset; }
    bool atEnd() const { return offset == size; }

    // The current offset when n more bytes exist; else "read past end at offset N".
    uint64_t require(uint64_t n) const {
        if (n > size - offset) throwPastEnd();
        return offset;
    }
    // As require, for count elements of elementSize bytes each, the product taken without
    // overflow: a count from a file is checked before it sizes an allocation.
    uint64_t requireArray(uint64_t count, uint64_t elementSize) const {
        if (elementSize != 0 && count > (size - offset) / elementSize) throwPastEnd();
        return offset;
    }
    // count records of at least minSize bytes each, read by readOne(*this), with the count
    // checked against the bytes left before anything is reserved.
    template <typename ReadOne>
    auto readRecords(uint64_t count, uint64_t minSize, ReadOne&& readOne) {
        requireArray(count, minSize);
        std::vector<decltype(readOne(*this))> records;
        records.reserve(count);
        for (uint64_t i = 0; i < count; ++i) records.push_back(readOne(*this));
        return records;
    }
    void seek(uint64_t pos);
    void skip(uint64_t n);

    uint8_t readU8() {
        require(1);
        return data[offset++];
    }
    uint16_t readU16() {
        require(2);
        const uint16_t v = loadU16(data + offset);
        offset += 2;
        return v;
    }
    uint32_t readU32() {
        require(4);
        const uint32_t v = loadU32(data + offset);
        offset += 4;
        return v;
    }
    int16_t readI16() { return static_cast<int16_t>(readU16()); }
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    float readF32() {
        const uint32_t bits = readU32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    std::string readCString();
    std::string readFixedString(uint64_t n);
    // The length in 7-bit groups, lowest first (at most five bytes, gathered in 32 bits),
    // then the bytes: "bad string length", or "read past end at offset N".
    std::string readVarString();
    // A u32 byte length and the bytes: "bad string length N" when they are not all there.
    std::string readLengthString();
    // A u32 count of at most 0x10000: "bad <what> count".
    uint32_t readCount(std::string_view what);
    // A u32 count of elements of at least elementSize bytes each: "<what>: bad count N" when
    // the bytes after it cannot hold them, so no count sizes more than the data (elementSize
    // 0 checks nothing).
    uint32_t readCount(uint32_t elementSize, std::string_view what);
    // A view of the data from start (to the end, or of length bytes); the offset stays.
    // "read past end at offset <start>" when the view would leave the data.
    std::span<const uint8_t> slice(uint64_t start) const;
    std::span<const uint8_t> slice(uint64_t start, uint64_t length) const;
    void expectTag(std::string_view tag, std::string_view what);

private:
    [[noreturn]] void throwPastEnd() const;
};

// Nothing when the reader is at its end; else "<what>: N trailing bytes".
void expectEnd(const ByteReader& reader, std::string_view what);
// As expectEnd, but accepts (and consumes) remaining bytes that all equal one another.
void expectEndOrPadding(ByteReader& reader, std::string_view what);

}  // namespace qvt
