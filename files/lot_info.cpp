/*
 * Reads and writes lot descriptions and resolves the small values around them: bin entries,
 * catalog strings, numeric properties and lot ids in file names. Both lot readers go through
 * readLotInfoBase and differ in their string format and in what surrounds the base fields.
 * writeDescription and serialize repeat the readers' field order and version tests, so a layout
 * change belongs on both sides. loadBinObjects relies on propertyUint, which turns missing or
 * unreadable numbers into a fallback.
 */
#include "files/lot_info.h"

#include <limits>

#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "res/warn_once.h"

namespace qvt::hood {
namespace {

constexpr uint16_t kFirstLotInfoVersion = 12;
constexpr uint16_t kApartmentBaseVersion = 11;
constexpr size_t kCatalogHeaderSize = 64;

void appendLengthString(std::vector<uint8_t>& out, std::string_view text) {
    appendU32(out, static_cast<uint32_t>(text.size()));
    appendBytes(out, text);
}

// The range from tab to carriage return covers codes 9 to 13, so with the space these are the
// blanks of the C locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 99 is above every base in use, so the test against the base also ends the number at a character
// that is no digit.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// What strtoul with base 0 reads at the start of text, on a 32-bit unsigned long.
struct UlongParse {
    enum class Status { ok, noDigits, outOfRange } status = Status::ok;
    uint32_t value = 0;
};

// "0x1F" gives 31, "017" gives 15, and text after the number is ignored, so "12abc" gives 12.
UlongParse parseUlong(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '0') {
        base = 8;
        // The prefix counts only with a hex digit behind it. In "0xg" the base stays 8, the zero
        // is read as the number and parsing stops at the x.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    const size_t first = i;
    for (; i < text.size() && digitValue(text[i]) < base; ++i) {
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(text[i]));
        if (magnitude > std::numeric_limits<uint32_t>::max()) {
            // Clamping keeps the next multiplication within 64 bits however long the text is; the
            // flag remembers that the value was too large.
            overflow = true;
            magnitude = std::numeric_limits<uint32_t>::max();
        }
    }
    // An octal number's leading zero is itself a digit, so "0" passes here, while "" and "-" do
    // not.
    if (i == first) return {UlongParse::Status::noDigits, 0};
    if (overflow) return {UlongParse::Status::outOfRange, 0};
    const auto value = static_cast<uint32_t>(magnitude);
    // A minus sign wraps modulo 2^32, as in strtoul: "-1" gives 0xFFFFFFFF.
    return {UlongParse::Status::ok, negative ? 0u - value : value};
}

}  // namespace

// Fields follow the byte order, not the version that brought them: the heights, present from
// version 4, come after the strings, present from version 6. Fields the version lacks keep their
// defaults.
void readLotInfoBase(ByteReader& reader, LotInfo& info, bool varintStrings) {
    info.baseVersion = reader.readU16();
    info.width = reader.readU32();
    info.depth = reader.readU32();
    info.kind = reader.readU8();
    info.roadEdges = reader.readU8();
    info.orientation = reader.readU8();
    if (info.baseVersion > 4) info.word1 = reader.readU32();
    if (info.baseVersion > 5) {
        info.name = varintStrings ? reader.readVarString() : reader.readLengthString();
        info.description = varintStrings ? reader.readVarString() : reader.readLengthString();
    }
    if (info.baseVersion > 3) {
        info.heights.resize(reader.readCount(4, "lot heights"));
        for (uint32_t& height : info.heights) height = reader.readU32();
    }
    if (info.baseVersion > 6) info.floatValue = reader.readF32();
    if (info.baseVersion > 7) info.word2 = reader.readU32();
    // Tested after the shared fields, so a body of this version that is cut short reports the read
    // error instead.
    if (info.baseVersion == kApartmentBaseVersion) throw FormatError("lot info: apartment base version not supported");
}

LotInfo readLotInfo(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    LotInfo info;
    info.version = reader.readU16();
    if (info.version < kFirstLotInfoVersion) throw FormatError("lot info: unsupported version " + std::to_string(info.version));
    readLotInfoBase(reader, info, false);
    info.x = reader.readU32();
    info.y = reader.readU32();
    info.word3 = reader.readU32();
    info.lotId = reader.readU32();
    info.facing = reader.readU8();
    info.texture = reader.readLengthString();
    // Everything after the texture is kept uninterpreted, so that serialize can put it back
    // unchanged.
    const std::span<const uint8_t> tail = reader.slice(reader.offset);
    info.tail.assign(tail.begin(), tail.end());
    return info;
}

// Fills the base fields only; position, lot id, texture and tail stay at their defaults.
LotInfo readCatalogLotInfo(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    reader.skip(kCatalogHeaderSize);
    LotInfo info;
    readLotInfoBase(reader, info, true);
    return info;
}

// The tests on baseVersion must equal those of readLotInfoBase, or every later field shifts.
// shortStrings matches varintStrings there.
void LotInfo::writeDescription(std::vector<uint8_t>& out, bool shortStrings) const {
    appendU16(out, baseVersion);
    appendU32(out, width);
    appendU32(out, depth);
    appendU8(out, kind);
    appendU8(out, roadEdges);
    appendU8(out, orientation);
    if (baseVersion > 4) appendU32(out, word1);
    if (baseVersion > 5) {
        for (const std::string* text : {&name, &description}) {
            if (shortStrings) {
                writeVarString(out, *text);
            } else {
                appendLengthString(out, *text);
            }
        }
    }
    if (baseVersion > 3) {
        appendU32(out, static_cast<uint32_t>(heights.size()));
        for (const uint32_t height : heights) appendU32(out, height);
    }
    if (baseVersion > 6) appendF32(out, floatValue);
    if (baseVersion > 7) appendU32(out, word2);
}

std::vector<uint8_t> LotInfo::serialize() const {
    std::vector<uint8_t> out;
    appendU16(out, version);
    writeDescription(out, false);
    appendU32(out, x);
    appendU32(out, y);
    appendU32(out, word3);
    appendU32(out, lotId);
    appendU8(out, facing);
    appendLengthString(out, texture);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Follows one BINX to its object. With the keys {zero, collection, item}, binidx 1 and objectidx
// 2, the item is appended under the collection's instance. bins changes only in the last step, so
// an entry that throws leaves it as it was.
void loadBinObjects(DbpfPackage& package, const DbpfEntry& binx,
                    const std::unordered_map<uint32_t, DbpfEntry>& idrByInstance, BinObjects& bins) {
    const PropertySet set = readPropertySet(package.read(binx));
    const auto idr = idrByInstance.find(binx.instance);
    if (idr == idrByInstance.end()) throw FormatError("no 3IDR");
    const std::vector<ResourceKey> keys = read3idr(package.read(idr->second));
    // The fallback lies beyond the end of the key list, so a missing index ends in the error
    // below.
    const uint32_t binIndex = propertyUint(set, "binidx", 0xFFFFFFFF);
    const uint32_t objectIndex = propertyUint(set, "objectidx", 0xFFFFFFFF);
    // The range tests come first because the type test already indexes the list.
    if (binIndex >= keys.size() || objectIndex >= keys.size() || keys[binIndex].type != kCollectionType) {
        throw FormatError("bin/object index outside the 3IDR");
    }
    bins[keys[binIndex].instance].push_back(keys[objectIndex]);
}

std::string catalogString(const CatalogStrings& strings, uint32_t instance, size_t index) {
    const auto it = strings.find(instance);
    return it == strings.end() ? std::string() : it->second.get(index, uiLanguageCode());
}

// A missing or empty property gives the fallback silently, while text that is no number or too
// large is also reported.
uint32_t propertyUint(const PropertySet& set, std::string_view name, uint32_t fallback) {
    const auto it = set.find(std::string(name));
    if (it == set.end() || it->second.empty()) return fallback;
    const UlongParse parsed = parseUlong(it->second);
    if (parsed.status == UlongParse::Status::ok) return parsed.value;
    reportOnce("neighborhood property", std::string(name) + "=" + it->second,
               parsed.status == UlongParse::Status::noDigits ? "invalid stoul argument" : "stoul argument out of range");
    return fallback;
}

// "N001_Lot12" gives 12. Unlike parseUlong, the digits are decimal and must run to the end, so
// "N001_Lot12b" gives -1.
int32_t lotIdFromFileName(std::string_view stem) {
    if (stem.size() <= 3) return -1;
    const size_t marker = stem.find("_Lot");
    if (marker == std::string_view::npos) return -1;
    // 4 is the length of "_Lot"; the first occurrence in the name counts.
    const std::string_view text = stem.substr(marker + 4);
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Exactly 2^31 passes here because it is valid with a minus sign; the test after the loop
        // turns the positive one away. Leaving early also keeps long digit runs from overflowing.
        if (magnitude > int64_t{1} << 31) return -1;  // beyond a 32-bit long either way
    }
    if (i == first || i != text.size()) return -1;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace qvt::hood
