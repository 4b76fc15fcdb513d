/*
 * Makes lot resources for reader tests: single blocks, deliberately damaged blocks, and a whole
 * lot paired with the result expected from reading it. Thin wrappers call the project's block
 * writers with fixed extra arguments. houseFixture fills a Lot and a resource list side by side,
 * often serializing the very vectors it expects back; where the two differ on purpose, the fixture
 * pins down a reading rule such as which duplicate wins.
 */
#include "tests/support/house_block_builder.h"

#include <algorithm>
#include <stdexcept>

#include "lot/house/read_lot.h"
#include "res/byte_writer.h"
#include "res/object_block.h"
#include "tests/support/person_block_builder.h"

namespace qvt::test {
using namespace house;

std::vector<uint8_t> houseBlock(uint32_t id, uint32_t version, std::string_view name, const std::vector<uint8_t>& data) {
    // The house:: qualifier is needed: an unqualified call would find this function first and
    // recurse without end.
    return house::houseBlock(id, version, name, data);
}

std::vector<uint8_t> stringMapBlock(const std::vector<std::pair<uint16_t, std::string>>& entries) {
    // Entries are written as given, duplicates included, which lets a caller test how repeated
    // keys are read.
    return house::stringMapBlock(entries, 0xC0FFEE);
}

std::vector<uint8_t> terrainPaintBlock(std::string_view base, const std::vector<std::string>& names) {
    return house::terrainPaintBlock(base, names, 0x5A);
}

// Works on its own copy, so one good block can be passed in repeatedly to get one fault at a time.
std::vector<uint8_t> withFault(std::vector<uint8_t> block, BlockFault fault) {
    // The id at offset 64 and the insertion point at 72 must exist before anything is changed.
    if (block.size() < 73) throw std::invalid_argument("withFault: not a house block");
    switch (fault) {
        case BlockFault::WrongId: storeU32(block, 64, loadU32At(block, 64) + 1); break;
        // Flipping bit 0x20 changes the case of an ASCII letter, so the name differs while its
        // length stays right.
        case BlockFault::WrongName: block[73] ^= 0x20; break;
        // Five extra bytes go in at offset 72, where the name's length begins, and push the rest
        // of the block back.
        case BlockFault::BadNameLength: block.insert(block.begin() + 72, 5, 0x80); break;
        // Forty bytes end well before the id at 64, let alone the name.
        case BlockFault::ShortName: block.resize(40); break;
        // Dropping a single byte leaves the header whole and makes the data one byte short.
        case BlockFault::Cut: block.pop_back(); break;
    }
    return block;
}

LotObject lotBlock(uint32_t instance, std::string name, bool person) {
    LotObject block;
    block.instance = instance;
    block.name = std::move(name);
    block.isPerson = person;
    return block;
}

PackageResource houseResource(uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
    return {{type, 0x1D000000, instance, 0}, std::move(bytes)};
}

HouseFixture houseFixture() {
    HouseFixture f;
    Lot& lot = f.lot;
    auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        f.resources.push_back(houseResource(type, instance, std::move(bytes)));
    };

    // Two tiles by three on levels 1 and 2.
    lot.width = 2;
    lot.height = 3;
    lot.firstLevel = 1;
    lot.levelCount = 2;
    // Corners outnumber tiles by one per direction: 2 by 3 tiles have 3 by 4 = 12 corners.
    const uint32_t corners = 3 * 4, tiles = 2 * 3;
    for (uint32_t i = 0; i < corners * 2; ++i) lot.elevations.push_back(3.0f + 0.25f * static_cast<float>(i));
    // Four quarters per tile on two levels make 48 entries. The pattern is 0 at every third entry
    // and otherwise 7 or 8, the two ids that the floor map names; i = 1 gives 8 and i = 2 gives 7.
    for (uint32_t i = 0; i < tiles * 2 * 4; ++i) {
        lot.floorQuarters.push_back(static_cast<uint16_t>(i % 3 == 0 ? 0 : 7 + i % 2));
        lot.quarterVisibility.push_back(static_cast<uint8_t>(i % 5 != 0));
        // Eight quarters, or two tiles, per room, which gives rooms 1 to 6.
        lot.rooms.push_back(static_cast<uint16_t>(i / 8 + 1));
    }
    for (uint32_t i = 0; i < tiles * 2; ++i) {
        // Cycles through 0x8421, 0x4210, 0x2108 and 0x1084, so neighbouring tiles differ and a
        // shifted read is noticed.
        lot.quarterRotations.push_back(static_cast<uint16_t>(0x8421 >> (i % 4)));
        lot.lockedTiles.push_back(static_cast<uint8_t>(i & 1));
    }
    for (uint32_t i = 0; i < tiles * 4; ++i) lot.deckMarkers.push_back(i % 7 == 0 ? 4 : 0);  // one level
    lot.deckMarkerFirstLevel = 1;
    lot.roomGrids[10] = std::vector<uint16_t>(tiles * 2 * 4, 3);
    lot.roomGrids[11] = std::vector<uint16_t>(tiles * 2 * 4, 4);
    // Elevations use the corner grid of 3 by 4, the arrays after it the tile grid of 2 by 3. The
    // vectors must be filled before this point, as their bytes are taken here.
    add(kArray3Type, kElevationArray, array3Block(3, 4, 2, elementBytes(lot.elevations)));
    add(kArray3Type, kFloorArray, array3Block(2, 3, 2, elementBytes(lot.floorQuarters)));
    add(kArray3Type, kVisibilityArray, array3Block(2, 3, 2, elementBytes(lot.quarterVisibility)));
    add(kArray3Type, kRotationArray, array3Block(2, 3, 2, elementBytes(lot.quarterRotations)));
    add(kArray3Type, kLockedTileArray, array3Block(2, 3, 2, elementBytes(lot.lockedTiles)));
    add(kArray3Type, kDeckMarkerArray, array3Block(2, 3, 1, elementBytes(lot.deckMarkers)));
    add(kArray3Type, kRoomArray, array3Block(2, 3, 2, elementBytes(lot.rooms)));
    add(kArray3Type, kRoomGridArray10, array3Block(2, 3, 2, elementBytes(lot.roomGrids[10])));
    add(kArray3Type, kRoomGridArray11, array3Block(2, 3, 2, elementBytes(lot.roomGrids[11])));

    lot.floorPatternNames = {{7, "tile_checker"}, {8, "wood_oak"}};
    lot.wallPatternNames = {{2, "paint_white"}, {5, "brick"}};
    // Key 7 appears twice, and the expected name is "tile_checker": the later entry wins.
    add(kStringMapType, kFloorPatternMap, stringMapBlock({{7, "tile_old"}, {8, "wood_oak"}, {7, "tile_checker"}}));
    add(kStringMapType, kWallPatternMap, stringMapBlock({{2, "paint_white"}, {5, "brick"}}));

    // The fence-arch graph comes first in the package but has fewer items.
    WallGraph arches;
    arches.instance = 19;
    arches.version = 2;
    arches.header = {0, 0, 1, 0, 0, 0, 12, 0};
    arches.vertices = {{10, 0, 0, 1}, {11, 1, 0, 1}};
    arches.items = {{90, 10, 0, 11, 0}};
    WallGraph walls;
    walls.instance = 1;
    walls.version = 3;
    walls.header = {4, 5, 1, 6, 7, 8, 4, 9};
    walls.vertices = {{1, 0, 0, 1}, {2, 2, 0, 1}, {3, 2, 3, 2}, {3, 2, 2, 1}};  // the second 3 wins
    // Items refer to vertices by id: item 101 runs from vertex 2 to vertex 3. Their third and
    // fifth numbers reappear as the last two fields of the expected walls.
    walls.values = {-1, 5, 6};
    walls.items = {{100, 1, 1, 2, 0}, {101, 2, 2, 3, 1}, {102, 3, 0, 1, 2}};
    add(kWallGraphType, 19, wallGraphBlock(arches));
    add(kWallGraphType, 1, wallGraphBlock(walls));
    // The expected order is the reverse of the package order: the graph with three items leads,
    // and the walls below come from it alone.
    lot.wallGraphs = {walls, arches};
    // Wall 100 is listed twice, and its later entry {1, 5, 5} is the expected one. Wall 101 has no
    // entry, so it expects 0, 0xFFFF, 0xFFFF and false. Entry 300 matches no wall and is kept
    // apart as an extra.
    add(kWallLayerType, kWallLayerInstance,
        wallLayerBlock({{100, {1, 2, 5}}, {102, {0xF00D, 0xFFFF, 2}}, {300, {9, 2, 2}}, {100, {1, 5, 5}}}));
    lot.walls = {
        {100, 0, 0, 1, 2, 0, 1, 1, 5, 5, true, 1, 0},
        {101, 2, 0, 1, 2, 2, 1, 0, 0xFFFF, 0xFFFF, false, 2, 1},
        {102, 2, 2, 1, 0, 0, 1, 0xF00D, 0xFFFF, 2, true, 0, 2},
    };
    lot.extraWallLayerEntries = {{300, {9, 2, 2}}};

    lot.terrainPaintBase = "lawn";
    lot.paintMaskWidth = 3;
    lot.paintMaskHeight = 2;
    lot.paintMasks = {{"sand", {0, 10, 20, 30, 40, 50}}, {"rock", {255, 0, 255, 0, 255, 0}}};
    // The order of the names ties them to the masks: "sand" is the array at kPaintMaskBase, "rock"
    // the one after it. Each mask has 3 * 2 = 6 cells.
    add(kTerrainPaintType, 0, terrainPaintBlock("lawn", {"sand", "rock"}));
    add(kArray2Type, kPaintMaskBase, array2Block(3, 2, lot.paintMasks[0].cells));
    add(kArray2Type, kPaintMaskBase + 1, array2Block(3, 2, lot.paintMasks[1].cells));

    lot.fencePosts = {{1, 0.5f, 1.0f, 0xFE11CE01}, {2, 2.0f, 3.0f, 0xFE11CE02}};
    add(kFencePostType, kFencePostInstance, fencePostBlock(lot.fencePosts));
    lot.roofs = {{1, 0, 0, 2, 3, 2, 11, 3, 0x40, 0.75f, 12}, {2, 1, 1, 2, 2, 2, 0, 5, 0x41, 0.25f, 0}};
    add(kRoofType, 0, roofBlock(3, lot.roofs));
    lot.pools = {{6, 0, 1, 1, 2, 1, 1.5f, -4, 0x99}};
    add(kPoolType, 0, poolBlock(lot.pools));
    // One level per corner, rising from 2.5 to 3.875, so every value is distinct.
    for (uint32_t i = 0; i < corners; ++i) lot.waterLevels.push_back(2.5f + 0.125f * static_cast<float>(i));
    add(kArray2Type, kWaterLevelArray, array2Block(3, 4, elementBytes(lot.waterLevels)));

    // Object records of cObject versions 17, 15 and 16, out of instance order.
    for (const uint32_t version : {17u, 15u, 16u}) {
        // Versions 17, 15 and 16 give instances 0x7F, 0x81 and 0x80, which is what puts them out
        // of order in the package.
        const uint32_t instance = 0x90 - version;
        const bool person = version == 16;
        ObjectBlockSpec spec;
        spec.classes = objectClasses(version, person ? 14 : 0);
        spec.headerText = "model_" + std::to_string(version);
        // The pairs are value first, then key. "surface" occurs in both groups, and the expected
        // properties take "oak" from the later one.
        spec.groups = {{"materials", 12, {{"wood", "surface"}, {"red", "trim"}}}, {"more", 12, {{"oak", "surface"}}}};
        spec.placement = {{1.5f, 2.5f, 3.0f}, {0, 0, 0.70710677f, 0.70710677f}};
        spec.transforms = {{"chair_objt", {}}, {"seat", {{0, 0, 0.5f}, {0, 0, 0, 1}}}};
        spec.entries = {{"x", "y", 1}};
        add(kObjectBlockType, instance, objectBlock(spec));
        LotObject object;
        object.instance = instance;
        object.name = "chair_objt";
        object.headerText = spec.headerText;
        object.properties = {{"surface", "oak"}, {"trim", "red"}};
        object.position = {1.5f, 2.5f, 3.0f};
        object.rotation = {0, 0, 0.70710677f, 0.70710677f};
        object.isPerson = person;
        // The leading "chair_objt" transform gives the object its name and is not expected in this
        // list. Xform takes the rotation first, the reverse of the spec's order.
        object.transforms = {{"seat", Xform{{0, 0, 0, 1}, {0, 0, 0.5f}}}};
        lot.objects.push_back(object);
    }
    // The expected objects are in ascending instance order, whatever their order in the package.
    std::sort(lot.objects.begin(), lot.objects.end(),
              [](const LotObject& a, const LotObject& b) { return a.instance < b.instance; });
    return f;
}

}  // namespace qvt::test
