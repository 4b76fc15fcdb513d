// Object blocks (type 0xFA1C39F7, one per placed object of a lot package): the chain of
// class headers and the cObject body, which the house reader and the saved-state readers
// read alike. Readers throw FormatError with the ByteReader's messages.
//
// From byte 64, class headers {u32 class id, u32 version, varstring name}, most derived
// first, at most eight, the last named "cObject" (a Tavi's chain has "cPerson", class id
// 0x7D4F2BB8, before it). Then the class bodies, base first. The cObject body of version c:
//   1. the header text: c < 13 a varstring and a u32; c = 13 nothing; c > 13 a varstring
//   2. u32 group count; groups {varstring name; u32 when c > 16; u32 pair count;
//      pairs {varstring value, varstring key}}
//   3. the placement, a T28, when c > 14
//   4. u32 transform count; transforms {varstring name; T28; u32 when c <= 14}
//   5. when c >= 16: u32 count; entries {varstring; varstring; u32}
// A T28 is seven f32: translation x, y, z, then the rotation quaternion x, y, z, w.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

inline constexpr uint32_t kObjectBlockType = 0xFA1C39F7;
inline constexpr uint32_t kPersonClassId = 0x7D4F2BB8;
inline constexpr size_t kMaxClassHeaders = 8;

struct ClassHeader {
    uint32_t id = 0;
    uint32_t version = 0;
    std::string name;
};

struct ClassChain {
    std::vector<ClassHeader> headers;  // in file order
    bool complete = false;             // the last header is "cObject"
};

// Reads headers from the reader's offset until the one named "cObject", at most eight.
ClassChain readClassChain(ByteReader& reader);

struct Transform28 {
    std::array<float, 3> translation{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};

Transform28 readTransform28(ByteReader& reader);

struct ObjectProperty {
    std::string value;  // the pair's first string
    std::string key;    // its second
};

struct NamedTransform {
    std::string name;
    Transform28 transform;
};

// Parts 1 to 4 of a cObject body.
struct ObjectBody {
    std::string headerText;
    std::vector<ObjectProperty> properties;  // every pair of every group, in file order
    std::optional<Transform28> placement;
    std::vector<NamedTransform> transforms;
};

ObjectBody readObjectBody(ByteReader& reader, uint32_t version);
// Part 5, which follows the transforms.
void skipObjectBodyEntries(ByteReader& reader, uint32_t version);

}  // namespace qvt
