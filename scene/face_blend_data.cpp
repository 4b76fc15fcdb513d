/*
 * Decodes the face blend resource in one forward pass and answers range lookups on the result.
 * Strings vary in length, so a field's place is known only after the fields before it are read.
 * rangeFor scans the finished list and changes nothing.
 */
#include "scene/face_blend_data.h"

#include "res/byte_reader.h"
#include "res/text_config.h"

namespace qvt::morv {
namespace {

std::string readString(ByteReader& reader) {
    const uint32_t count = reader.readU32();
    // The length is checked before the bytes are touched, so a count larger than what remains
    // throws; a count of 0 gives an empty string.
    const uint64_t at = reader.require(count);
    reader.offset += count;
    return std::string(reinterpret_cast<const char*>(reader.data + at), count);
}

}  // namespace

FaceBlendData parseFaceBlendData(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    FaceBlendData data;
    reader.readU32();
    // Every record reads at least a count, so a large count ends at the data's end.
    const uint32_t pairs = reader.readU32();
    for (uint32_t i = 0; i < pairs; ++i) {
        FaceBlendPair pair;
        pair.first = readString(reader);
        pair.second = readString(reader);
        pair.above = readString(reader);
        pair.below = readString(reader);
        data.pairs.push_back(std::move(pair));
    }
    const uint32_t ranges = reader.readU32();
    for (uint32_t i = 0; i < ranges; ++i) {
        FaceBlendRange range;
        range.ageCode = reader.readU32();
        range.genderBit = reader.readU32();
        range.first = readString(reader);
        range.second = readString(reader);
        range.minimum = reader.readF32();
        range.maximum = reader.readF32();
        data.ranges.push_back(std::move(range));
    }
    return data;
}

std::pair<float, float> FaceBlendData::rangeFor(uint32_t ageCode, uint32_t genderBit, std::string_view first,
                                                std::string_view second) const {
    std::pair<float, float> result{-9999.0f, 9999.0f};
    const std::string a = toLower(first), b = toLower(second);
    for (const FaceBlendRange& range : ranges) {
        // Only the query's gender is masked to its lowest bit; a record stored with a genderBit of
        // 2 matches no query.
        if (range.ageCode == ageCode && range.genderBit == (genderBit & 1) && toLower(range.first) == a &&
            toLower(range.second) == b) {
            // The scan goes on after a match: of two matching records (0, 1) and (2, 3), the
            // result is (2, 3).
            result = {range.minimum, range.maximum};
        }
    }
    return result;
}

}  // namespace qvt::morv
