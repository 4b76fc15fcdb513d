/*
 * Builds flat Lots in memory, changes them and turns them into the package resources readLot
 * reads. editLot sizes the corner heights and the room grid; another grid must be sized before
 * quarterOf or fillQuarters touches it, as both reach cells through quarterIndex, which throws off
 * the grid. addWallBox leaves the wall records to lot.addWall. housePackageResources only reads
 * the Lot, so edits made after it need another call.
 */
#include "tests/support/house_edit_lot.h"

#include <algorithm>
#include <stdexcept>

#include "lot/house/read_lot.h"
#include "res/object_block.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/person_block_builder.h"

namespace qvt::test {

Lot editLot(uint32_t width, uint32_t height, int32_t levels, int32_t firstLevel) {
    Lot lot;
    lot.width = width;
    lot.height = height;
    lot.firstLevel = firstLevel;
    lot.levelCount = levels;
    // Heights follow the level number, not its place in the vector: three levels from -1 get
    // corners at -3, 0 and 3. A side of n tiles has n + 1 corners, and the 64-bit factor keeps the
    // count from wrapping.
    for (int32_t l = 0; l < levels; ++l)
        lot.elevations.insert(lot.elevations.end(), (uint64_t{width} + 1) * (height + 1),
                              3.0f * static_cast<float>(firstLevel + l));
    lot.rooms.assign(uint64_t{width} * height * 4 * static_cast<uint64_t>(levels), 0);
    return lot;
}

static size_t quarterIndex(const Lot& lot, const std::vector<uint16_t>& grid, int32_t level, int64_t x, int64_t y,
                           int q) {
    const auto index = static_cast<size_t>(lot.tileIndex(level - lot.firstLevel, x, y) * 4 + q);
    // x and y are tested apart from the index, because a tile off one edge can still give an index
    // inside the grid. The level is tested only through the index against the grid's size, which
    // also refuses an empty grid; q is taken to be 0 to 3.
    if (x < 0 || y < 0 || x >= lot.width || y >= lot.height || index >= grid.size())
        throw std::out_of_range("quarter off the grid");
    return index;
}

uint16_t quarterOf(const Lot& lot, const std::vector<uint16_t>& grid, int32_t level, int64_t x, int64_t y, int q) {
    return grid[quarterIndex(lot, grid, level, x, y, q)];
}

// An empty range writes nothing. A range that leaves the lot throws at its first bad quarter, with
// the quarters before it already set.
void fillQuarters(const Lot& lot, std::vector<uint16_t>& grid, int32_t level, int64_t x0, int64_t y0, int64_t x1,
                  int64_t y1, uint16_t value) {
    for (int64_t x = x0; x < x1; ++x)
        for (int64_t y = y0; y < y1; ++y)
            for (int q = 0; q < 4; ++q) grid[quarterIndex(lot, grid, level, x, y, q)] = value;
}

// The four sides run in one turning direction, so the box lies on the same side of each wall seen
// from start to end: for (6, 6) to (9, 9) the low-y side begins (6, 6) to (7, 6), the high-y side
// (7, 9) to (6, 9), 12 walls in all. A refused wall clears ok but does not stop the walk, and an
// empty box returns true.
bool addWallBox(Lot& lot, int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t type) {
    bool ok = true;
    for (int32_t x = x0; x < x1; ++x) {
        ok &= lot.addWall(level, x, y0, x + 1, y0, type, 0).ok;
        ok &= lot.addWall(level, x + 1, y1, x, y1, type, 0).ok;
    }
    for (int32_t y = y0; y < y1; ++y) {
        ok &= lot.addWall(level, x1, y, x1, y + 1, type, 0).ok;
        ok &= lot.addWall(level, x0, y + 1, x0, y, type, 0).ok;
    }
    return ok;
}

// The pointer leads into lot.wallGraphs, so it holds only until that vector changes or the lot
// goes.
const WallGraph* graphOfKind(const Lot& lot, uint32_t kind) {
    const auto found = std::find_if(lot.wallGraphs.begin(), lot.wallGraphs.end(),
                                    [kind](const WallGraph& g) { return g.instance == kind; });
    return found == lot.wallGraphs.end() ? nullptr : &*found;
}

LotRoof roofOver(uint32_t id, float x0, float y0, float x1, float y1, uint32_t type, float slope, int32_t level,
                 uint32_t pattern) {
    LotRoof roof;
    roof.id = id;
    // The corner names shift by one: parameters x0, y0 fill the record's x1, y1, and x1, y1 its
    // x2, y2.
    roof.x1 = x0;
    roof.y1 = y0;
    roof.x2 = x1;
    roof.y2 = y1;
    roof.level = level;
    roof.type = type;
    roof.pattern = pattern;
    roof.shapeParameter = slope;
    return roof;
}

std::vector<PackageResource> housePackageResources(const Lot& lot) {
    using namespace house;
    std::vector<PackageResource> resources;
    const auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        resources.push_back(houseResource(type, instance, std::move(bytes)));
    };
    const uint32_t w = lot.width, h = lot.height, levels = static_cast<uint32_t>(lot.levelCount);
    const auto grid = [&](uint32_t instance, const auto& values) {
        if (!values.empty()) add(kArray3Type, instance, array3Block(w, h, levels, elementBytes(values)));
    };
    add(kArray3Type, kElevationArray, array3Block(w + 1, h + 1, levels, elementBytes(lot.elevations)));
    grid(kFloorArray, lot.floorQuarters);
    grid(kVisibilityArray, lot.quarterVisibility);
    grid(kRotationArray, lot.quarterRotations);
    grid(kLockedTileArray, lot.lockedTiles);
    grid(kRoomArray, lot.rooms);
    for (const auto& [key, values] : lot.roomGrids) grid(static_cast<uint32_t>(key), values);
    const auto names = [](const LotStringMap& map) {
        return std::vector<std::pair<uint16_t, std::string>>(map.begin(), map.end());
    };
    add(kStringMapType, kFloorPatternMap, stringMapBlock(names(lot.floorPatternNames)));
    add(kStringMapType, kWallPatternMap, stringMapBlock(names(lot.wallPatternNames)));
    for (const WallGraph& graph : lot.wallGraphs) add(kWallGraphType, graph.instance, wallGraphBlock(graph));
    std::vector<std::pair<uint32_t, WallLayerEntry>> layer;
    for (const LotWall& wall : lot.walls)
        if (wall.inLayer) layer.push_back({wall.id, {wall.type, wall.pattern1, wall.pattern2}});
    for (const auto& [id, entry] : lot.extraWallLayerEntries) layer.push_back({id, entry});
    add(kWallLayerType, kWallLayerInstance, wallLayerBlock(layer));
    if (!lot.roofs.empty()) add(kRoofType, 0, roofBlock(3, lot.roofs));
    // The markers bring their own level count, taken from their number: 800 on 10 × 10 tiles of
    // four quarters make 2 levels. The zero test guards that division.
    if (!lot.deckMarkers.empty() && w * h != 0)
        add(kArray3Type, kDeckMarkerArray,
            array3Block(w, h, static_cast<uint32_t>(lot.deckMarkers.size() / (uint64_t{w} * h * 4)),
                        elementBytes(lot.deckMarkers)));
    if (!lot.fencePosts.empty()) add(kFencePostType, kFencePostInstance, fencePostBlock(lot.fencePosts));
    if (!lot.pools.empty()) add(kPoolType, 0, poolBlock(lot.pools));
    if (!lot.waterLevels.empty()) add(kArray2Type, kWaterLevelArray, array2Block(w + 1, h + 1, elementBytes(lot.waterLevels)));
    // Mask i goes under kPaintMaskBase + i while its name is entry i of the paint block, so both
    // loops must keep the order of lot.paintMasks.
    if (!lot.terrainPaintBase.empty() || !lot.paintMasks.empty()) {
        std::vector<std::string> paints;
        for (const PaintMask& mask : lot.paintMasks) paints.push_back(mask.name);
        add(kTerrainPaintType, 0, terrainPaintBlock(lot.terrainPaintBase, paints));
        for (uint32_t i = 0; i < lot.paintMasks.size(); ++i)
            add(kArray2Type, kPaintMaskBase + i, array2Block(lot.paintMaskWidth, lot.paintMaskHeight, lot.paintMasks[i].cells));
    }
    for (const LotObject& object : lot.objects) {
        ObjectBlockSpec spec;
        spec.classes = objectClasses(17, object.isPerson ? 16 : 0);
        spec.headerText = object.headerText;
        spec.placement = {{object.position.x, object.position.y, object.position.z},
                          {object.rotation.x, object.rotation.y, object.rotation.z, object.rotation.w}};
        spec.transforms = {{object.name, {}}};
        resources.push_back(houseResource(kObjectBlockType, object.instance, objectBlock(spec)));
    }
    return resources;
}

}  // namespace qvt::test
