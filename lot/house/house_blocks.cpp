/*
 * Turns a Lot into typed, numbered byte blocks. writeHouseBlocks walks the lot and hands each part
 * to a writer, which lays out its fields in a data buffer, mostly as a count followed by
 * fixed-order records, and wraps that buffer with houseBlock. Grids are first flattened by
 * elementBytes and then prefixed with their dimensions. Field order and width are the format
 * itself, so a change here needs the same change in the reader. sameHouse compares two lots
 * without the members these blocks leave out.
 */
#include "lot/house/house_blocks.h"

#include "lot/house/read_lot.h"
#include "res/byte_writer.h"

namespace qvt {
namespace house {
namespace {

// Appends the elements one by one instead of copying memory, so the byte order comes from the
// append function and not from the machine.
template <typename T, typename Append>
std::vector<uint8_t> encode(const std::vector<T>& values, Append append) {
    std::vector<uint8_t> out;
    out.reserve(values.size() * sizeof(T));
    for (const T v : values) append(out, v);
    return out;
}

// Counts are stored in 32 bits; a larger size would lose its upper part.
void appendCount(std::vector<uint8_t>& out, size_t n) { appendU32(out, static_cast<uint32_t>(n)); }

// Nothing here checks that the dimensions multiply to the number of elements; the caller has to
// pass matching ones.
std::vector<uint8_t> dimsThen(std::initializer_list<uint32_t> dims, const std::vector<uint8_t>& elements) {
    std::vector<uint8_t> data;
    data.reserve(dims.size() * 4 + elements.size());
    for (const uint32_t d : dims) appendU32(data, d);
    data.insert(data.end(), elements.begin(), elements.end());
    return data;
}

}  // namespace

std::vector<uint8_t> houseBlock(uint32_t id, uint32_t version, std::string_view name, const std::vector<uint8_t>& data,
                                std::string_view resourceName) {
    std::vector<uint8_t> out;
    // 64 bytes of resource name, 8 for id and version, then the block name with 2 bytes allowed
    // for its length. This only reserves space, so a wrong estimate costs a reallocation and not
    // correctness.
    out.reserve(64 + 8 + name.size() + 2 + data.size());
    appendFixedString(out, resourceName, 64);
    appendU32(out, id);
    appendU32(out, version);
    // An empty name writes nothing, not even a zero length. The terrain paint, roof and pool
    // blocks rely on this, as their data directly follows the version.
    if (!name.empty()) writeVarString(out, name);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> elementBytes(const std::vector<float>& v) { return encode(v, appendF32); }
std::vector<uint8_t> elementBytes(const std::vector<uint32_t>& v) { return encode(v, appendU32); }
std::vector<uint8_t> elementBytes(const std::vector<uint16_t>& v) { return encode(v, appendU16); }
// Single bytes have no byte order, so they are copied as they are.
std::vector<uint8_t> elementBytes(const std::vector<uint8_t>& v) { return v; }

std::vector<uint8_t> wallGraphBlock(const WallGraph& g) {
    std::vector<uint8_t> data;
    // The header has no count in front of it, unlike the three lists that follow. Signed numbers
    // are cast to unsigned with their bits kept, so level -1 is written as 0xFFFFFFFF.
    for (const int32_t h : g.header) appendU32(data, static_cast<uint32_t>(h));
    appendCount(data, g.vertices.size());
    for (const WallGraph::Vertex& v : g.vertices) {
        appendU32(data, v.id);
        appendF32(data, v.x);
        appendF32(data, v.y);
        appendU32(data, static_cast<uint32_t>(v.level));
    }
    appendCount(data, g.values.size());
    for (const int32_t v : g.values) appendU32(data, static_cast<uint32_t>(v));
    appendCount(data, g.items.size());
    for (const WallGraph::Item& item : g.items) {
        appendU32(data, item.id);
        appendU32(data, item.firstVertex);
        appendU32(data, static_cast<uint32_t>(item.firstValue));
        appendU32(data, item.secondVertex);
        appendU32(data, static_cast<uint32_t>(item.secondValue));
    }
    return houseBlock(kWallGraphType, g.version, "cWallGraph", data);
}

std::vector<uint8_t> array3Block(uint32_t d0, uint32_t d1, uint32_t d2, const std::vector<uint8_t>& elements) {
    return houseBlock(kArray3Type, 1, "c3DArray", dimsThen({d0, d1, d2}, elements));
}

std::vector<uint8_t> array2Block(uint32_t d0, uint32_t d1, const std::vector<uint8_t>& elements) {
    return houseBlock(kArray2Type, 1, "c2DArray", dimsThen({d0, d1}, elements));
}

std::vector<uint8_t> stringMapBlock(const std::vector<std::pair<uint16_t, std::string>>& entries, uint32_t trailer) {
    std::vector<uint8_t> data;
    appendCount(data, entries.size());
    for (const auto& [id, name] : entries) {
        // The name comes before the id here, the reverse of the pair's order.
        writeVarString(data, name);
        appendU16(data, id);
        appendU32(data, trailer);
    }
    return houseBlock(kStringMapType, 1, "cStringMap", data);
}

std::vector<uint8_t> wallLayerBlock(const std::vector<std::pair<uint32_t, WallLayerEntry>>& entries) {
    std::vector<uint8_t> data;
    appendCount(data, entries.size());
    for (const auto& [id, e] : entries) {
        appendU32(data, id);
        appendU32(data, e.type);
        appendU16(data, e.pattern1);
        appendU16(data, e.pattern2);
    }
    return houseBlock(kWallLayerType, 1, "cWallLayer", data);
}

std::vector<uint8_t> terrainPaintBlock(std::string_view base, const std::vector<std::string>& names, uint8_t filler) {
    std::vector<uint8_t> data(8, filler);
    writeVarString(data, base);
    appendCount(data, names.size());
    for (const std::string& name : names) writeVarString(data, name);
    return houseBlock(kTerrainPaintType, 1, {}, data);
}

std::vector<uint8_t> fencePostBlock(const std::vector<FencePost>& posts) {
    std::vector<uint8_t> data;
    appendCount(data, posts.size());
    for (const FencePost& p : posts) {
        appendU32(data, static_cast<uint32_t>(p.level));
        appendF32(data, p.x);
        appendF32(data, p.y);
        appendU32(data, p.fenceGuid);
    }
    return houseBlock(kFencePostType, 1, "cFencePostLayer", data);
}

std::vector<uint8_t> roofBlock(uint32_t version, const std::vector<LotRoof>& roofs) {
    std::vector<uint8_t> data;
    appendCount(data, roofs.size());
    for (const LotRoof& r : roofs) {
        appendU32(data, r.id);
        appendF32(data, r.x1);
        appendF32(data, r.y1);
        appendU32(data, static_cast<uint32_t>(r.level));
        appendF32(data, r.x2);
        appendF32(data, r.y2);
        appendU32(data, r.extra1);
        appendU32(data, r.type);
        appendU32(data, r.pattern);
        // Each version adds a field at the end of the record: 36 bytes in version 1, 40 in version
        // 2 and 44 in version 3. The same number goes into the block's header, so a reader can
        // tell the record size.
        if (version >= 2) appendF32(data, r.shapeParameter);
        if (version >= 3) appendU32(data, r.extra2);
    }
    return houseBlock(kRoofType, version, {}, data);
}

std::vector<uint8_t> poolBlock(const std::vector<LotPool>& pools) {
    std::vector<uint8_t> data;
    appendCount(data, pools.size());
    for (const LotPool& p : pools) {
        appendU32(data, p.id);
        appendF32(data, p.x);
        appendF32(data, p.y);
        appendU32(data, static_cast<uint32_t>(p.level));
        appendU32(data, static_cast<uint32_t>(p.sizeX));
        appendU32(data, static_cast<uint32_t>(p.sizeY));
        appendU32(data, static_cast<uint32_t>(p.extra1));
        appendF32(data, p.depth);
        appendU32(data, p.extra2);
    }
    return houseBlock(kPoolType, 1, {}, data);
}

}  // namespace house

std::vector<HouseBlock> writeHouseBlocks(const Lot& lot) {
    using namespace house;
    std::vector<HouseBlock> blocks;
    const auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        blocks.push_back({type, instance, std::move(bytes)});
    };

    for (const WallGraph& graph : lot.wallGraphs) add(kWallGraphType, graph.instance, wallGraphBlock(graph));
    // Elevations belong to tile corners, hence one more than the tiles each way: a 20 by 30 lot
    // has 21 by 31, or 651, a level. This block is written even when the array is empty.
    add(kArray3Type, kElevationArray,
        array3Block(lot.width + 1, lot.height + 1, static_cast<uint32_t>(lot.levelCount), elementBytes(lot.elevations)));

    const uint64_t tiles = uint64_t{lot.width} * lot.height;
    // Takes the number of levels from the grid's own size, so a grid may hold fewer levels than
    // the lot. On a 20 by 30 lot, 4800 quarters at 4 a tile make 4800 / 2400 = 2 levels.
    const auto tileArray = [&](uint32_t instance, const auto& grid, uint64_t perTile) {
        // Also keeps a lot of zero width or height from causing a division by zero below.
        if (grid.empty() || tiles == 0) return;
        add(kArray3Type, instance,
            array3Block(lot.width, lot.height, static_cast<uint32_t>(grid.size() / (tiles * perTile)),
                        elementBytes(grid)));
    };
    tileArray(kFloorArray, lot.floorQuarters, 4);
    tileArray(kVisibilityArray, lot.quarterVisibility, 4);
    // One element a tile, since all four quarter turns are packed into a single 16-bit word.
    tileArray(kRotationArray, lot.quarterRotations, 1);
    tileArray(kLockedTileArray, lot.lockedTiles, 1);
    tileArray(kDeckMarkerArray, lot.deckMarkers, 4);
    tileArray(kRoomArray, lot.rooms, 4);
    // Only grids 10 and 11 have a block instance here; a grid under another number is not written.
    if (const auto grid = lot.roomGrids.find(10); grid != lot.roomGrids.end())
        tileArray(kRoomGridArray10, grid->second, 4);
    if (const auto grid = lot.roomGrids.find(11); grid != lot.roomGrids.end())
        tileArray(kRoomGridArray11, grid->second, 4);

    const auto stringMap = [&](uint32_t instance, const LotStringMap& names) {
        if (names.empty()) return;
        add(kStringMapType, instance, stringMapBlock({names.begin(), names.end()}));
    };
    stringMap(kFloorPatternMap, lot.floorPatternNames);
    stringMap(kWallPatternMap, lot.wallPatternNames);

    std::vector<std::pair<uint32_t, WallLayerEntry>> layer;
    // A wall outside the layer gets no entry, and that absence is all the block says about it.
    // Writing one anyway would make it look like a layer wall when read back.
    for (const LotWall& wall : lot.walls)
        if (wall.inLayer) layer.emplace_back(wall.id, WallLayerEntry{wall.type, wall.pattern1, wall.pattern2});
    layer.insert(layer.end(), lot.extraWallLayerEntries.begin(), lot.extraWallLayerEntries.end());
    if (!layer.empty()) add(kWallLayerType, kWallLayerInstance, wallLayerBlock(layer));

    // Either a base or a mask is enough to write the block, so a base without paints is kept.
    if (!lot.terrainPaintBase.empty() || !lot.paintMasks.empty()) {
        std::vector<std::string> names;
        for (const PaintMask& mask : lot.paintMasks) names.push_back(mask.name);
        add(kTerrainPaintType, 0, terrainPaintBlock(lot.terrainPaintBase, names));
        for (size_t i = 0; i < lot.paintMasks.size(); ++i) {
            // The mask at position i belongs to the name at position i, tied only by the instance
            // number. Both loops must therefore run over paintMasks in the same order.
            add(kArray2Type, kPaintMaskBase + static_cast<uint32_t>(i),
                array2Block(lot.paintMaskWidth, lot.paintMaskHeight, lot.paintMasks[i].cells));
        }
    }
    if (!lot.fencePosts.empty()) add(kFencePostType, kFencePostInstance, fencePostBlock(lot.fencePosts));
    // Written as version 3 because the earlier ones would drop shapeParameter or extra2.
    if (!lot.roofs.empty()) add(kRoofType, 0, roofBlock(3, lot.roofs));
    if (!lot.pools.empty()) add(kPoolType, 0, poolBlock(lot.pools));
    // Water levels use corner dimensions like the elevations, but as a single layer without
    // levels.
    if (!lot.waterLevels.empty())
        add(kArray2Type, kWaterLevelArray, array2Block(lot.width + 1, lot.height + 1, elementBytes(lot.waterLevels)));
    return blocks;
}

bool sameHouse(const Lot& a, const Lot& b) {
    // Every member but the two the house blocks do not hold, so a member added later is
    // compared too.
    const auto strip = [](const Lot& lot) {
        // Works on full copies, so neither argument changes, at the cost of duplicating both lots
        // for each comparison.
        Lot copy = lot;
        copy.objects.clear();
        copy.warnings.clear();
        return copy;
    };
    return strip(a) == strip(b);
}

}  // namespace qvt
