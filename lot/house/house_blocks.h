// writeHouseBlocks: a Lot's house blocks in the layouts readLot reads (read_lot.h), so a
// saved lot keeps what the build tools changed. Object records (cObject) are not house
// blocks here: the save writes them from the VM.
//
// What the Lot holds is written whole: every wall graph at its instance, the elevations,
// each tile array that is not empty (the deck markers with as many levels as they hold),
// room grids 10 and 11, the two pattern maps, the wall layer (the walls the layer knows,
// then the ids no wall carries, by id), the terrain paint with one mask a paint, the
// fence posts, the roofs (version 3), the pools and the water levels. readLot reads the
// blocks back as the same Lot, objects and warnings aside, as long as its wall graphs
// carry its first level.
//
// The block writers are shared with the tests' package builders, which write blocks of
// every version and with other filler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lot/house/lot.h"

namespace qvt {

struct HouseBlock {
    uint32_t type = 0;
    uint32_t instance = 0;
    std::vector<uint8_t> bytes;

    friend bool operator==(const HouseBlock&, const HouseBlock&) = default;
};

std::vector<HouseBlock> writeHouseBlocks(const Lot& lot);

// Every field readLot fills from the house blocks is equal: objects and warnings aside.
bool sameHouse(const Lot& a, const Lot& b);

namespace house {

// The 64-byte resource name, the block id, the version, the block name unless empty, then
// the data.
std::vector<uint8_t> houseBlock(uint32_t id, uint32_t version, std::string_view name, const std::vector<uint8_t>& data,
                                std::string_view resourceName = "house block");

// Little-endian element bytes for the array blocks.
std::vector<uint8_t> elementBytes(const std::vector<float>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint32_t>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint16_t>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint8_t>& values);

std::vector<uint8_t> wallGraphBlock(const WallGraph& graph);  // of the graph's version
std::vector<uint8_t> array3Block(uint32_t d0, uint32_t d1, uint32_t d2, const std::vector<uint8_t>& elements);
std::vector<uint8_t> array2Block(uint32_t d0, uint32_t d1, const std::vector<uint8_t>& elements);
// Each entry's id followed by `trailer`, a word the reader skips.
std::vector<uint8_t> stringMapBlock(const std::vector<std::pair<uint16_t, std::string>>& entries,
                                    uint32_t trailer = 0);
std::vector<uint8_t> wallLayerBlock(const std::vector<std::pair<uint32_t, WallLayerEntry>>& entries);
// `filler`: the eight bytes before the base name, which the reader skips.
std::vector<uint8_t> terrainPaintBlock(std::string_view base, const std::vector<std::string>& names,
                                       uint8_t filler = 0);
std::vector<uint8_t> fencePostBlock(const std::vector<FencePost>& posts);
std::vector<uint8_t> roofBlock(uint32_t version, const std::vector<LotRoof>& roofs);  // versions 1 to 3
std::vector<uint8_t> poolBlock(const std::vector<LotPool>& pools);

}  // namespace house
}  // namespace qvt
