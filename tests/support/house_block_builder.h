// House blocks of lot packages for tests and seeds, each written from the Lot records it
// reads into, and malformed variants of any of them; houseFixture is one package of every
// block with the Lot readLot makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lot/house/house_blocks.h"
#include "lot/house/lot.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The block writers the save uses (lot/house/house_blocks.h); the test builders write
// the 64-byte name "house block", 0xC0FFEE after each string-map entry and 0x5A filler
// in the terrain paint block.
using house::array2Block;
using house::array3Block;
using house::elementBytes;
using house::fencePostBlock;
using house::poolBlock;
using house::roofBlock;
using house::wallGraphBlock;
using house::wallLayerBlock;
std::vector<uint8_t> houseBlock(uint32_t id, uint32_t version, std::string_view name, const std::vector<uint8_t>& data);
std::vector<uint8_t> stringMapBlock(const std::vector<std::pair<uint16_t, std::string>>& entries);
std::vector<uint8_t> terrainPaintBlock(std::string_view base, const std::vector<std::string>& names);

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
