// House blocks of lot packages for tests and seeds, each written from the Lot records it
// reads into, and malformed variants of any of them; houseFixture is one package of every
// block with the Lot readLot makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lot/house/lot.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The 64-byte resource name, the block id, the version, the block name unless empty, then
// the data.
std::vector<uint8_t> houseBlock(uint32_t id, uint32_t version, std::string_view name, const std::vector<uint8_t>& data);

// Little-endian element bytes for the array blocks.
std::vector<uint8_t> elementBytes(const std::vector<float>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint32_t>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint16_t>& values);
std::vector<uint8_t> elementBytes(const std::vector<uint8_t>& values);

std::vector<uint8_t> wallGraphBlock(const WallGraph& graph);  // of the graph's version
std::vector<uint8_t> array3Block(uint32_t d0, uint32_t d1, uint32_t d2, const std::vector<uint8_t>& elements);
std::vector<uint8_t> array2Block(uint32_t d0, uint32_t d1, const std::vector<uint8_t>& elements);
std::vector<uint8_t> stringMapBlock(const std::vector<std::pair<uint16_t, std::string>>& entries);
std::vector<uint8_t> wallLayerBlock(const std::vector<std::pair<uint32_t, WallLayerEntry>>& entries);
std::vector<uint8_t> terrainPaintBlock(std::string_view base, const std::vector<std::string>& names);
std::vector<uint8_t> fencePostBlock(const std::vector<FencePost>& posts);
std::vector<uint8_t> roofBlock(uint32_t version, const std::vector<LotRoof>& roofs);  // versions 1 to 3
std::vector<uint8_t> poolBlock(const std::vector<LotPool>& pools);

enum class BlockFault {
    WrongId,        // the block id one above the type
    WrongName,      // the block name's first letter changed (named blocks)
    BadNameLength,  // six length bytes before the block name
    ShortName,      // fewer bytes than the 64-byte resource name
    Cut,            // the last byte gone
};
std::vector<uint8_t> withFault(std::vector<uint8_t> block, BlockFault fault);

// An object record of a Lot by id and name (a Tavi's when person).
LotObject lotBlock(uint32_t instance, std::string name, bool person = false);

PackageResource houseResource(uint32_t type, uint32_t instance, std::vector<uint8_t> bytes);

struct HouseFixture {
    std::vector<PackageResource> resources;
    Lot lot;
};

// Every house block type once (two wall graphs, two paint masks, three object records of
// cObject versions 15 to 17, a Tavi among them), the records out of instance order.
HouseFixture houseFixture();

}  // namespace qvt::test
