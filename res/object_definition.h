// Object definitions (OBJD) and object function tables (OBJf).
// parseObjd and parseObjf throw FormatError (with the ByteReader's messages or their own)
// on malformed data; neither interprets the field words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

// An OBJD: the name, a version and the field words that the VM reads by index.
//
// Field words are numbered from 0, the u16 at resource offset 68. Other numberings of the
// same fields convert to that index at their call sites:
//   definition field n       -> word n - 2 (fields 0 and 1 are the halves of `version`)
//   resource byte offset o   -> word (o - 68) / 2
//   byte b of the word block -> word b / 2 (the block is "the OBJD data")
struct Objd {
    std::string name;
    uint32_t version = 0;
    std::vector<uint16_t> words;
    std::string title;

    // Word `index`, or 0 past the end of the record.
    uint16_t word(size_t index) const { return index < words.size() ? words[index] : 0; }
};

// Word indices of fields with a fixed meaning.
namespace objd_word {
inline constexpr size_t InteractionTable = 5;  // TTAB instance; 0xFFFF: the master's
inline constexpr size_t MultiTilePart = 6;     // signed
inline constexpr size_t Type = 7;              // 2 person, 7 catalog object, 8 door, 10/11 stairs
inline constexpr size_t MasterId = 8;          // multi-tile master id, 0 when single
inline constexpr size_t SubIndex = 9;          // multi-tile sub-index, 0xFFFF on the master
inline constexpr size_t GuidLow = 12;
inline constexpr size_t GuidHigh = 13;
inline constexpr size_t SlotTable = 18;        // SLOT instance of the same group
inline constexpr size_t CatalogFlag = 24;
inline constexpr size_t CategoryMask = 40;
inline constexpr size_t AttributeCount = 56;
inline constexpr size_t ArrayCount = 57;
inline constexpr size_t LeadPart = 61;
inline constexpr size_t FootprintSize = 65;    // sixteenths of a tile
inline constexpr size_t ModelName = 70;        // index into STR# 0x85 of the group
inline constexpr size_t FootprintInsets = 75;  // four nibbles, sixteenths of a tile
}  // namespace objd_word

// One OBJf slot: the check tree and the function tree of one event.
struct ObjfEntry {
    uint16_t checkTree = 0;
    uint16_t functionTree = 0;
};

struct Objf {
    std::string name;
    uint32_t headerWord1 = 0;
    uint32_t headerWord2 = 0;
    std::vector<ObjfEntry> entries;
};

// Indices of the OBJf function slots.
namespace objf_slot {
inline constexpr size_t Init = 0;
inline constexpr size_t Main = 1;
inline constexpr size_t Load = 2;
inline constexpr size_t Cleanup = 3;
inline constexpr size_t QueueSkipped = 4;
inline constexpr size_t AllowIntersect = 5;
inline constexpr size_t WallAdjacency = 6;
inline constexpr size_t RoomChanged = 7;
inline constexpr size_t DynMultiTile = 8;
inline constexpr size_t Placement = 9;
inline constexpr size_t Pickup = 10;
inline constexpr size_t UserPlacement = 11;
inline constexpr size_t UserPickup = 12;
inline constexpr size_t LevelInfo = 13;
inline constexpr size_t ServingSurface = 14;
inline constexpr size_t Portal = 15;
inline constexpr size_t Gardening = 16;
inline constexpr size_t WashHands = 17;
inline constexpr size_t PrepareFood = 18;
inline constexpr size_t CookFood = 19;
inline constexpr size_t PlaceOnSurface = 20;
inline constexpr size_t Dispose = 21;
inline constexpr size_t Eat = 22;
inline constexpr size_t PickupFromSlot = 23;
inline constexpr size_t WashDish = 24;
inline constexpr size_t EatingSurface = 25;
inline constexpr size_t Sit = 26;
inline constexpr size_t Stand = 27;
}  // namespace objf_slot

// The title is found from the end: "OBJD: cannot locate the title" when no length fits.
Objd parseObjd(std::span<const uint8_t> bytes);
// "OBJf: missing 'fJBO'", "bad OBJf function count", "OBJf: N trailing bytes".
Objf parseObjf(std::span<const uint8_t> bytes);
// The slot name ("init", "main", ...), empty above 27.
std::string_view objfFunctionName(size_t index);

}  // namespace qvt
