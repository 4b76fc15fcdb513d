// ResourceKey: the identity of a resource in a package, and the type codes the engine names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qvt {

// Plain value with every field zero until set. All four fields together form the identity, so a
// format that lacks one must leave it at zero for its keys to match.
struct ResourceKey {
    uint32_t type = 0;
    uint32_t group = 0;
    uint32_t instance = 0;
    // Stays 0 for keys read from a version 1 list by read3idr, which stores no high half.
    uint32_t instanceHigh = 0;

    friend bool operator==(const ResourceKey&, const ResourceKey&) = default;
};

// Covers the same four fields as operator==, so equal keys hash alike; a field added to the key
// belongs in both.
struct ResourceKeyHash {
    size_t operator()(const ResourceKey& k) const noexcept {
        // Multiplying by an odd constant, modulo 2^64, spreads the joined instance halves without
        // making two different pairs collide at this step.
        uint64_t h = ((static_cast<uint64_t>(k.instanceHigh) << 32 | k.instance) * 0x9E3779B97F4A7C15ull) ^
                     (static_cast<uint64_t>(k.type) << 32) ^ k.group;
        // Folds high bits down so that the type, held in the upper half, also affects the low
        // bits. With type 1, group 2 and instance 0, h is 0x100000002, h >> 29 is 8 and the result
        // is 0x10000000A.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Resource type codes.
namespace type {
inline constexpr uint32_t UI = 0x00000000;
inline constexpr uint32_t BINX = 0x0C560F39;
inline constexpr uint32_t TXTR = 0x1C4A276C;
inline constexpr uint32_t AUDIO = 0x2026960B;
inline constexpr uint32_t BCON = 0x42434F4E;
inline constexpr uint32_t BHAV = 0x42484156;
inline constexpr uint32_t CTSS = 0x43545353;
inline constexpr uint32_t FWAV = 0x46574156;
inline constexpr uint32_t GLOB = 0x474C4F42;
// Same value as kMaterialBlockType, which writeMaterialDefinition writes; the two must stay equal.
inline constexpr uint32_t TXMT = 0x49596978;
inline constexpr uint32_t MMAT = 0x4C697E5A;
inline constexpr uint32_t CINE = 0x4D51F042;
inline constexpr uint32_t NREF = 0x4E524546;
inline constexpr uint32_t OBJD = 0x4F424A44;
inline constexpr uint32_t OBJf = 0x4F424A66;
inline constexpr uint32_t PALT = 0x50414C54;
inline constexpr uint32_t SLOT = 0x534C4F54;
inline constexpr uint32_t STR = 0x53545223;  // "STR#"
inline constexpr uint32_t TPRP = 0x54505250;
inline constexpr uint32_t TTAB = 0x54544142;
inline constexpr uint32_t TTAs = 0x54544173;
inline constexpr uint32_t GMND = 0x7BA3838C;
inline constexpr uint32_t IMG = 0x856DDBAC;
inline constexpr uint32_t GMDC = 0xAC4F8687;
inline constexpr uint32_t IDR3 = 0xAC506764;  // "3IDR"
inline constexpr uint32_t LAMB = 0xC9C81B9B;
inline constexpr uint32_t LDIR = 0xC9C81BA3;
inline constexpr uint32_t LPNT = 0xC9C81BA9;
inline constexpr uint32_t LSPT = 0xC9C81BAD;
inline constexpr uint32_t LxNR = 0xCCCEF852;
inline constexpr uint32_t CRES = 0xE519C933;
inline constexpr uint32_t DIR = 0xE86B1EEF;
inline constexpr uint32_t VXPS = 0xEBCF3E27;
inline constexpr uint32_t LIFO = 0xED534136;
inline constexpr uint32_t ANIM = 0xFB00791E;
inline constexpr uint32_t SHPE = 0xFC6EB1F7;
}  // namespace type

// The short name of a type code for diagnostics ("OBJD"), or null for an unnamed one.
const char* typeName(uint32_t type);

}  // namespace qvt
