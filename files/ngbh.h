// The two neighborhood-wide records of a neighborhood package: NGBH, with the terrain type
// and the slots of tokens (the global slot, one slot per lot, family and Tavi), and NID,
// the neighborhood's identity. Readers throw FormatError and keep nothing of a failed read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt::hood {

inline constexpr uint32_t kNgbhType = 0x4E474248;
inline constexpr uint32_t kNidType = 0xAC8A7A2E;
inline constexpr uint32_t kNgbhVersion = 0x6F;

struct NgbhToken {
    uint32_t guid = 0;
    uint16_t flags = 0;
    std::vector<uint16_t> data;

    bool operator==(const NgbhToken&) const = default;
};

struct NgbhSlot {
    uint32_t id = 0;
    std::vector<NgbhToken> tokens1;
    std::vector<NgbhToken> tokens2;

    bool operator==(const NgbhSlot&) const = default;
};

struct NgbhRecord {
    uint32_t version = 0;  // kNgbhVersion once read; 0 when the package has no NGBH
    uint32_t wordA = 0;
    uint32_t wordB = 128;
    uint32_t wordC = 128;
    std::string terrainType = "Temperate";  // names the neighborhood view's paint maps
    std::array<int16_t, 16> shorts{};
    uint32_t globalSlotId = 0;  // the global slot has no id on disk
    std::vector<NgbhToken> globalTokens1;
    std::vector<NgbhToken> globalTokens2;
    std::vector<NgbhSlot> lotSlots;     // id = lot id
    std::vector<NgbhSlot> familySlots;  // id = family id
    std::vector<NgbhSlot> taviSlots;    // id = neighbor id
    bool flag = false;

    bool operator==(const NgbhRecord&) const = default;

    // The NGBH body: what readNgbh reads back to this record.
    std::vector<uint8_t> serialize() const;
    // Each slot list becomes one slot per distinct id of its list, ascending as signed
    // 32-bit values: a slot keeps the tokens of the slot it had with that id (the later
    // one of several), a new id gets empty lists, and slots of other ids are dropped.
    void reconcileSlots(std::span<const uint32_t> lotIds, std::span<const uint32_t> familyIds,
                        std::span<const uint32_t> neighborIds);
};

// The first slot of the list with the id, or null.
const NgbhSlot* findSlot(const std::vector<NgbhSlot>& slots, uint32_t id);
NgbhSlot* findSlot(std::vector<NgbhSlot>& slots, uint32_t id);

struct NidRecord {
    uint32_t version = 0;
    std::string name;
    uint32_t number = 0;  // the VM takes its low 16 bits when a lot loads
    uint32_t secondNumber = 0;  // on disk above version 4 only
    std::string secondString;   // on disk above version 4 only

    bool operator==(const NidRecord&) const = default;
};

// "read past end at offset N", "NGBH: bad magic", "NGBH: unsupported version 0x70",
// "NGBH tokens: bad count N", "NGBH token data: bad count N", "NGBH slots: bad count N",
// "bad string length N", "NGBH: N trailing bytes".
NgbhRecord readNgbh(std::span<const uint8_t> bytes);
// "read past end at offset N", "bad string length N", "NID: N trailing bytes".
NidRecord readNid(std::span<const uint8_t> bytes);

// The parts of the NGBH body, from the reader's offset.
std::vector<NgbhToken> readNgbhTokens(ByteReader& reader);
NgbhSlot readNgbhSlot(ByteReader& reader, uint32_t id);
std::vector<NgbhSlot> readNgbhSlots(ByteReader& reader);

}  // namespace qvt::hood
