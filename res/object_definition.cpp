/*
 * Decodes OBJD and OBJf blocks, in which a landmark must be searched for before the rest can be
 * read. parseObjd looks for a title length that fits the end of the data and takes what lies
 * before it as words; parseObjf looks for a tag and starts from the two words ahead of it. Both
 * search the raw bytes, then read with a ByteReader, and throw FormatError when the search fails.
 */
#include "res/object_definition.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "res/byte_reader.h"

namespace qvt {
namespace {

// The 64-byte name and the u32 version come first.
constexpr uint64_t kWordsStart = 68;

bool isTitleText(const uint8_t* begin, uint64_t length) {
    // Refusing control bytes, zero included, weeds out lengths that fit by chance. Bytes from 0x80
    // up pass, and so does an empty title.
    return std::all_of(begin, begin + length, [](uint8_t b) { return b >= 0x20; });
}

}  // namespace

Objd parseObjd(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Objd objd;
    objd.name = reader.readFixedString(64);
    objd.version = reader.readU32();

    // The number of words differs by version, so the title is located from the end: the
    // first length (u32 widths before u8 ones) that ends exactly at the end of the data.
    const uint64_t size = bytes.size();
    for (const uint64_t width : {uint64_t{4}, uint64_t{1}}) {
        for (uint64_t d = kWordsStart; d + width <= size; d += 2) {
            const uint64_t length = width == 4 ? loadU32(bytes.data() + d) : bytes[d];
            // The length is tested first, which keeps isTitleText inside the data. In 83 bytes, a
            // u32 of 5 at offset 74 fits (74 + 4 + 5) and leaves (74 - 68) / 2 = 3 words.
            if (d + width + length != size || !isTitleText(bytes.data() + d + width, length)) continue;
            const uint64_t count = (d - kWordsStart) / 2;
            objd.words.resize(count);
            for (uint64_t i = 0; i < count; ++i) objd.words[i] = reader.readU16();
            reader.skip(width);
            objd.title.assign(reinterpret_cast<const char*>(bytes.data() + d + width), length);
            return objd;
        }
    }
    throw FormatError("OBJD: cannot locate the title");
}

Objf parseObjf(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    Objf objf;
    objf.name = reader.readFixedString(64);

    static constexpr char kTag[] = "fJBO";
    uint64_t tag = bytes.size();
    if (bytes.size() >= 68) {
        const auto begin = bytes.begin() + 64;
        // kTag + 4 leaves out the literal's terminating zero.
        const auto found = std::search(begin, bytes.end(), kTag, kTag + 4);
        if (found != bytes.end()) tag = static_cast<uint64_t>(found - bytes.begin());
    }
    // The two header words fill the 8 bytes before the tag; with a tag below 72 they would overlap
    // the name.
    if (tag < 72 || tag == bytes.size()) throw FormatError("OBJf: missing 'fJBO'");

    reader.seek(tag - 8);
    objf.headerWord1 = reader.readU32();
    objf.headerWord2 = reader.readU32();
    reader.skip(4);
    const uint32_t count = reader.readCount("OBJf function");
    // An entry is two u16, 4 bytes; this precedes the resize so that a corrupt count can't size
    // it.
    reader.require(uint64_t{count} * 4);
    objf.entries.resize(count);
    for (ObjfEntry& entry : objf.entries) {
        entry.checkTree = reader.readU16();
        entry.functionTree = reader.readU16();
    }
    expectEnd(reader, "OBJf");
    return objf;
}

std::string_view objfFunctionName(size_t index) {
    static constexpr std::array<std::string_view, 28> kNames{
        "init",           "main",          "load",         "cleanup",        "queueSkipped",
        "allowIntersect", "wallAdjacency", "roomChanged",  "dynMultiTile",   "placement",
        "pickup",         "userPlacement", "userPickup",   "levelInfo",      "servingSurface",
        "portal",         "gardening",     "washHands",    "prepareFood",    "cookFood",
        "placeOnSurface", "dispose",       "eat",          "pickupFromSlot", "washDish",
        "eatingSurface",  "sit",           "stand"};
    // An index past the table gives an empty view.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

}  // namespace qvt
