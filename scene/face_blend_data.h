// Face blend data: pairs of face regions and, per life stage and gender, the range the
// difference of their mean heights may take in a blended child's face, with the region
// moved to correct it when it leaves the range. One resource of the face package (type
// 0x46414345, group 0xFFFFFFFF, instance 1):
//   u32 unused; u32 pair count, each four strings (first, second, the region corrected
//   above the range, the one corrected below); u32 range count, each u32 age code, u32
//   gender bit, string first, string second, f32 minimum, f32 maximum.
// A string is a u32 byte count and the bytes. Bytes after the last range are not read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/resource_key.h"

namespace qvt::morv {

inline constexpr ResourceKey kFaceBlendDataKey = {0x46414345, 0xFFFFFFFF, 1, 0};

struct FaceBlendPair {
    std::string first, second;
    std::string above;  // corrected when the difference is above the range
    std::string below;
};

struct FaceBlendRange {
    uint32_t ageCode = 0;    // as in the face key
    uint32_t genderBit = 0;  // 0 gender 1, 1 gender 2
    std::string first, second;
    float minimum = 0, maximum = 0;
};

struct FaceBlendData {
    std::vector<FaceBlendPair> pairs;
    std::vector<FaceBlendRange> ranges;

    // (minimum, maximum) of the last range of the age code, the gender bit's lowest bit and
    // the two regions (compared lower-cased); (-9999, 9999) without one.
    std::pair<float, float> rangeFor(uint32_t ageCode, uint32_t genderBit, std::string_view first,
                                     std::string_view second) const;
};

// FormatError "read past end at offset N" for a field that runs past the end.
FaceBlendData parseFaceBlendData(std::span<const uint8_t> bytes);

}  // namespace qvt::morv
