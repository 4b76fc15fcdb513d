/*
 * Builds Lot values in memory and turns them into the house blocks of a package. plainLot comes
 * first, since the editors index into the arrays it sizes; walls and objects are then appended,
 * and their ids follow from how many the lot already has. gridHouse combines these steps into a
 * whole building and also lists its doors, which are not put into the lot itself.
 * lotPackageResources only reads the finished lot, so it has to run after the last edit.
 */
#include "tests/support/generated_lot.h"

#include <cmath>

#include "lot/house/read_lot.h"
#include "res/object_block.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/person_block_builder.h"

namespace qvt::test {

namespace {

using namespace house;

// Index of a tile in the per-tile arrays: levels outermost, then x, with y running fastest. On a
// 10 x 8 lot whose first level is 0, tile (2, 3) of level 1 is (1 * 10 + 2) * 8 + 3 = 99, and its
// four quarters are entries 396 to 399. Nothing is range-checked, so callers must stay inside the
// lot.
size_t tileEntry(const Lot& lot, int32_t level, uint32_t x, uint32_t y) {
    return (size_t(level - lot.firstLevel) * lot.width + x) * lot.height + y;
}

}  // namespace

Lot plainLot(uint32_t width, uint32_t height, int32_t levels, int32_t firstLevel) {
    Lot lot;
    lot.width = width;
    lot.height = height;
    lot.firstLevel = firstLevel;
    lot.levelCount = levels;
    for (int32_t l = 0; l < levels; ++l) {
        // Elevations belong to tile corners, hence one more than the tiles each way. Heights count
        // from level 0, not from the lot's lowest level: with firstLevel -1 the first two levels
        // lie at -3.0 and 0.0.
        for (uint32_t i = 0; i < (width + 1) * (height + 1); ++i) lot.elevations.push_back(3.0f * float(firstLevel + l));
    }
    // The value 1 is the key given to "tile_floor" on the next line; the two must change together.
    lot.floorQuarters.assign(size_t(width) * height * size_t(levels) * 4, 1);
    lot.floorPatternNames = {{1, "tile_floor"}};
    return lot;
}

// Writes 0 to the tile's four quarters, the value that stands for no floor.
void clearFloor(Lot& lot, int32_t level, uint32_t x, uint32_t y) {
    for (int k = 0; k < 4; ++k) lot.floorQuarters[tileEntry(lot, level, x, y) * 4 + size_t(k)] = 0;
}

// The rectangle is half-open: x1 and y1 are not included. A later call overwrites the rooms of an
// earlier one where they overlap.
void setRoom(Lot& lot, int32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint16_t room) {
    // The room array is made on first use, with 0 in every quarter, and takes its size from the
    // floor array, which must therefore be filled already.
    if (lot.rooms.empty()) lot.rooms.assign(lot.floorQuarters.size(), 0);
    for (uint32_t x = x0; x < x1; ++x) {
        for (uint32_t y = y0; y < y1; ++y) {
            for (int k = 0; k < 4; ++k) lot.rooms[tileEntry(lot, level, x, y) * 4 + size_t(k)] = room;
        }
    }
}

void addWall(Lot& lot, int32_t level, float x0, float y0, float x1, float y1, uint32_t type) {
    LotWall wall;
    // Ids start at 1 and follow the count, so they stay unique only while walls are appended and
    // none is removed.
    wall.id = uint32_t(lot.walls.size() + 1);
    wall.x1 = x0, wall.y1 = y0, wall.level1 = level;
    wall.x2 = x1, wall.y2 = y1, wall.level2 = level;
    wall.type = type;
    lot.walls.push_back(wall);
}

// Goes round the rectangle so that each wall starts at the corner where the one before it ended,
// and the last closes the loop.
void addWallBox(Lot& lot, int32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    const float a = float(x0), b = float(y0), c = float(x1), d = float(y1);
    addWall(lot, level, a, b, c, b);
    addWall(lot, level, c, b, c, d);
    addWall(lot, level, c, d, a, d);
    addWall(lot, level, a, d, a, b);
}

void addLotObject(Lot& lot, std::string name, float x, float y, float z, Quat rotation) {
    LotObject object;
    // Becomes the resource's instance in lotPackageResources, so it has to differ between objects;
    // like the wall ids, it relies on objects only being appended.
    object.instance = uint32_t(lot.objects.size() + 0x100);
    object.name = std::move(name);
    object.position = {x, y, z};
    object.rotation = rotation;
    lot.objects.push_back(object);
}

// Places the pieces on one slope of 15 steps of 0.25 along x and 16 rises of 0.1875, which make up
// the 3.0 of a storey. With footX 1 on level 0 the head is at x 4.75, height 2.8125, the bridge
// for j = 2 at x 4.0, height 2.25, and the foot at x 1, height 0. Heights come from the level
// number, not from the lot's elevations, so the lot needs plainLot's storeys.
void addModularStair(Lot& lot, int32_t level, float footX, uint32_t y) {
    // The march runs down from the head in -x: a yaw of a quarter turn halved.
    const Quat yaw{0, 0, 0.70710677f, 0.70710677f};
    const float cy = float(y) + 0.5f;
    const float bottom = 3.0f * float(level), top = bottom + 3.0f;
    const float headX = footX + 15 * 0.25f;
    addLotObject(lot, "Stair Modular - Oak - Portal - A_objt", headX, cy, top - 0.1875f, yaw);
    for (int j : {2, 5, 8, 11}) {
        addLotObject(lot, "Stair Modular - Oak - Bridge_objt", headX - 0.25f * float(j + 1), cy,
                     top - 0.1875f * float(j + 2), yaw);
    }
    addLotObject(lot, "Stair Modular - Oak - End_objt", footX, cy, bottom, yaw);
}

// room must not be 0, or the wall loops would never advance. The stairs take tiles 1 to 4 of a
// room along x and row 2 along y, so rooms need at least 5 tiles a side, and the lot must have
// room for them wherever a stair falls.
GridHouse gridHouse(uint32_t width, uint32_t height, int32_t levels, uint32_t room) {
    GridHouse house{plainLot(width, height, levels), {}};
    Lot& lot = house.lot;
    for (int32_t level = 0; level < levels; ++level) {
        // Starts at room rather than 0, so only inner walls are built and the lot's outer edge
        // stays open.
        for (uint32_t x = room; x < width; x += room) {
            addWall(lot, level, float(x), 0, float(x), float(height));
            // One door at the middle of each room's stretch of wall: with height 12 and room 6
            // they stand at y 3 and 9. A last, cut-off room whose middle would lie beyond the lot
            // gets none. The door's level is one above the lot level the wall uses.
            for (uint32_t y0 = 0; y0 + room / 2 < height; y0 += room) house.doors.push_back({x, y0 + room / 2, level + 1, 4});
        }
        for (uint32_t y = room; y < height; y += room) {
            addWall(lot, level, 0, float(y), float(width), float(y));
            for (uint32_t x0 = 0; x0 + room / 2 < width; x0 += room) house.doors.push_back({x0 + room / 2, y, level + 1, 2});
        }
    }
    // Each floor's stair in a room of its own along the diagonal, run along row 2 of it.
    for (int32_t level = 0; level + 1 < levels; ++level) {
        // The remainder brings the diagonal back into the lot when there are more floors than
        // rooms along it: with width 12 and room 6, the stairs of levels 0, 1 and 2 start at x0 0,
        // 6 and 0.
        const uint32_t x0 = uint32_t(level) * room % width, y0 = uint32_t(level) * room % height;
        addModularStair(lot, level, float(x0 + 1), y0 + 2);
        // Opens the floor above over tiles x0 + 1 to x0 + 4, which the run from x0 + 1 to x0 +
        // 4.75 passes through.
        for (uint32_t x = x0 + 1; x < x0 + 5; ++x) clearFloor(lot, level + 1, x, y0 + 2);
    }
    return house;
}

// Optional arrays are written only when filled, while the elevations, floor pattern names, wall
// graph and wall layer are written even for a bare lot.
std::vector<PackageResource> lotPackageResources(const Lot& lot) {
    std::vector<PackageResource> resources;
    auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        resources.push_back(houseResource(type, instance, std::move(bytes)));
    };
    const uint32_t w = lot.width, h = lot.height, levels = uint32_t(lot.levelCount);
    add(kArray3Type, kElevationArray, array3Block(w + 1, h + 1, levels, elementBytes(lot.elevations)));
    if (!lot.floorQuarters.empty()) add(kArray3Type, kFloorArray, array3Block(w, h, levels, elementBytes(lot.floorQuarters)));
    if (!lot.quarterVisibility.empty()) {
        add(kArray3Type, kVisibilityArray, array3Block(w, h, levels, elementBytes(lot.quarterVisibility)));
    }
    if (!lot.lockedTiles.empty()) add(kArray3Type, kLockedTileArray, array3Block(w, h, levels, elementBytes(lot.lockedTiles)));
    if (!lot.rooms.empty()) add(kArray3Type, kRoomArray, array3Block(w, h, levels, elementBytes(lot.rooms)));
    std::vector<std::pair<uint16_t, std::string>> names(lot.floorPatternNames.begin(), lot.floorPatternNames.end());
    add(kStringMapType, kFloorPatternMap, stringMapBlock(names));
    // The wall graph gives the first level even without walls.
    WallGraph graph;
    graph.instance = 1;
    graph.version = 3;
    graph.header[2] = lot.firstLevel;
    std::vector<std::pair<uint32_t, WallLayerEntry>> layer;
    for (const LotWall& wall : lot.walls) {
        // Each wall gets two vertices of its own, even where walls meet at a corner: the first
        // wall has vertices 1 and 2, the second 3 and 4.
        const uint32_t a = uint32_t(graph.vertices.size() + 1);
        graph.vertices.push_back({a, wall.x1, wall.y1, wall.level1});
        graph.vertices.push_back({a + 1, wall.x2, wall.y2, wall.level2});
        graph.items.push_back({wall.id, a, 0, a + 1, 0});
        // The layer entry carries the wall's type under the same id as the graph item; that id is
        // what joins the two blocks.
        layer.push_back({wall.id, {wall.type, 0, 0}});
    }
    // One past the last vertex id: 9 for four walls, 1 for none.
    graph.header[6] = int32_t(graph.vertices.size() + 1);
    add(kWallGraphType, 1, wallGraphBlock(graph));
    add(kWallLayerType, kWallLayerInstance, wallLayerBlock(layer));
    if (!lot.pools.empty()) add(kPoolType, 0, poolBlock(lot.pools));
    if (!lot.waterLevels.empty()) add(kArray2Type, kWaterLevelArray, array2Block(w + 1, h + 1, elementBytes(lot.waterLevels)));
    for (const LotObject& object : lot.objects) {
        ObjectBlockSpec spec;
        spec.classes = objectClasses(17);
        spec.headerText = "model";
        spec.placement = {{object.position.x, object.position.y, object.position.z},
                          {object.rotation.x, object.rotation.y, object.rotation.z, object.rotation.w}};
        spec.transforms = {{object.name, {}}};
        resources.push_back({{kObjectBlockType, 0x1D000000, object.instance, 0}, objectBlock(spec)});
    }
    return resources;
}

}  // namespace qvt::test
