// LxNR: a Tavi's face data as its character package stores it (type 0xCCCEF852, group
// 0xFFFFFFFF, instance 1). Little-endian:
//   u32 version (3, 4 or 5); u32 key count K (at most 4096); K u32 face keys;
//   tag 'keye'; u16 pool size P; P vectors of three f32; tag 'mstr';
//   per key: u16 index count n, then n u16 pool indices, taken in pairs (offset, texture
//   coordinate), an odd last one read and dropped; tag 'data'.
// The tags are the four characters as a u32, first character highest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene/face_structure.h"

namespace qvt::morv {

inline constexpr uint32_t kLxnrType = 0xCCCEF852;

// FormatError "LxNR version N not supported", "LxNR: too many keys", "LxNR: no 'keye'",
// "LxNR: no 'mstr'", "LxNR: index out of the pool", "LxNR: no 'data'", or "read past end at
// offset N" of the field that does not fit.
FaceStructure readLxnr(std::span<const uint8_t> bytes);
// Every vector pooled once within 0.00001 (by a spatial hash, so nearly constant time a
// vector). std::runtime_error "LxNR: key with too many vertices" or "LxNR: more than 65535
// distinct vectors".
std::vector<uint8_t> writeLxnr(const FaceStructure& structure);

}  // namespace qvt::morv
