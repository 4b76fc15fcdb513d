// Lot: the house model of one lot as its package stores it: terrain and floor heights of
// every level, floor coverings, rooms, walls and fences, roofs, pools, water, terrain paint
// and the placed objects' records. A plain value: copying copies everything, nothing in it
// points elsewhere. readLot (lot/house/read_lot.h) fills it.
//
// x runs along the width, y along the height; tile (x, y) spans [x, x+1) by [y, y+1);
// corners are 0..width by 0..height; a storey is 3.0 high and a missing level stands at
// level × 3.0. The lot stores levelCount levels from firstLevel on (below 0: basements).
//
// Grids: corner (x, y) of level L is elevations[((L - firstLevel) × (width+1) + x) ×
// (height+1) + y]; tile (x, y) of level L is entry ((L - firstLevel) × width + x) × height
// + y of a tile grid (deckMarkers count levels from deckMarkerFirstLevel), and quarter q of
// it element 4 × entry + q of a four-a-tile grid. A tile grid is empty or holds exactly
// width × height × its level count entries. Quarters of a tile, cut along its diagonals:
// 0 borders the low-x edge, 1 the high-y edge, 2 the high-x edge, 3 the low-y edge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/xform.h"

namespace qvt {

class ResourceIndex;

// One wall or fence segment, an item of the wall graph with its wall-layer data.
struct LotWall {
    uint32_t id = 0;  // the wall-graph item id
    float x1 = 0, y1 = 0;
    int32_t level1 = 0;
    float x2 = 0, y2 = 0;
    int32_t level2 = 0;
    uint32_t type = 0;           // wall type; for a fence, the fence's GUID
    uint16_t pattern1 = 0xFFFF;  // first side's pattern id (a key of wallPatternNames)
    uint16_t pattern2 = 0xFFFF;  // second side's
    bool inLayer = true;         // the wall layer has an entry for id
    int32_t room1 = 0;           // room on the first side: the item's first value
    int32_t room2 = 0;           // room on the second side: its second value

    friend bool operator==(const LotWall&, const LotWall&) = default;
};

struct WallLayerEntry {
    uint32_t type = 0;
    uint16_t pattern1 = 0;
    uint16_t pattern2 = 0;

    friend bool operator==(const WallLayerEntry&, const WallLayerEntry&) = default;
};

// One cWallGraph block.
struct WallGraph {
    struct Vertex {
        uint32_t id = 0;
        float x = 0, y = 0;
        int32_t level = 0;
        friend bool operator==(const Vertex&, const Vertex&) = default;
    };
    // One segment between two vertices.
    struct Item {
        uint32_t id = 0;
        uint32_t firstVertex = 0;
        int32_t firstValue = 0;
        uint32_t secondVertex = 0;
        int32_t secondValue = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // The resource instance. The walls come from whichever graph has the most items; the
    // graph of instance 19 holds the lot's fence arches (a fence itself is a wall whose
    // type is its fence GUID), kept like every other graph.
    uint32_t instance = 0;
    uint32_t version = 0;
    // [2] the level the reader takes as the lot's firstLevel, [6] the next free vertex id.
    std::array<int32_t, 8> header{};
    std::vector<Vertex> vertices;
    std::vector<int32_t> values;
    std::vector<Item> items;

    friend bool operator==(const WallGraph&, const WallGraph&) = default;
};

struct FencePost {
    int32_t level = 0;
    float x = 0, y = 0;
    uint32_t fenceGuid = 0;

    friend bool operator==(const FencePost&, const FencePost&) = default;
};

struct LotRoof {
    uint32_t id = 0;
    float x1 = 0, y1 = 0;  // one corner of the roof's rectangle
    float x2 = 0, y2 = 0;  // the opposite corner
    int32_t level = 0;
    uint32_t extra1 = 0;
    uint32_t type = 0;     // roof shape
    uint32_t pattern = 0;  // roof pattern id
    float shapeParameter = 0;
    uint32_t extra2 = 0;

    friend bool operator==(const LotRoof&, const LotRoof&) = default;
};

struct LotPool {
    uint32_t id = 0;
    float x = 0, y = 0;  // the low corner
    int32_t level = 0;   // the level whose floor holds the pool
    int32_t sizeX = 0, sizeY = 0;
    float depth = 0;     // of the water floor below the level's floor
    int32_t extra1 = 0;
    uint32_t extra2 = 0;

    friend bool operator==(const LotPool&, const LotPool&) = default;
};

struct PaintMask {
    std::string name;            // the terrain paint
    std::vector<uint8_t> cells;  // paintMaskWidth × paintMaskHeight intensities, x fastest

    friend bool operator==(const PaintMask&, const PaintMask&) = default;
};

// One cObject record of the package.
struct LotObject {
    uint32_t instance = 0;  // the resource instance: the object's VM id in the saved state
    std::string name;       // name of the first transform entry
    std::string headerText;
    std::map<std::string, std::string> properties;  // key -> value over all property groups
    simd_float3 position;
    Quat rotation;
    bool isPerson = false;  // the record carries a "cPerson" class header
    std::vector<std::pair<std::string, Xform>> transforms;  // the second and later entries

    friend bool operator==(const LotObject&, const LotObject&) = default;
};

struct Lot {
    uint32_t width = 0;   // tiles along x
    uint32_t height = 0;  // tiles along y
    int32_t firstLevel = 0;
    int32_t levelCount = 0;
    std::vector<float> elevations;            // corner heights
    std::vector<uint16_t> floorQuarters;      // 4 a tile: floor pattern id, 0 none
    std::vector<uint8_t> quarterVisibility;   // 4 a tile: 0 hides; empty shows every quarter
    std::vector<uint16_t> quarterRotations;   // 1 a tile: a nibble a quarter (see quarterRotation)
    std::vector<uint8_t> lockedTiles;         // 1 a tile
    std::vector<uint32_t> deckMarkers;        // 4 a tile, levels from deckMarkerFirstLevel
    int32_t deckMarkerFirstLevel = 0;
    std::vector<uint16_t> rooms;              // 4 a tile: room id, 0 none
    std::map<uint16_t, std::string> floorPatternNames;
    std::map<uint16_t, std::string> wallPatternNames;
    std::vector<LotWall> walls;
    std::vector<WallGraph> wallGraphs;        // by increasing instance
    std::map<int32_t, std::vector<uint16_t>> roomGrids;  // 4 a tile; 10, and 11 the alternative
    std::map<uint32_t, WallLayerEntry> extraWallLayerEntries;  // ids no wall carries
    std::vector<FencePost> fencePosts;
    std::vector<LotRoof> roofs;
    std::vector<LotPool> pools;
    std::vector<float> waterLevels;  // corners of level 0, y × (width+1) + x; empty: no water
    std::string terrainPaintBase;
    std::vector<PaintMask> paintMasks;
    uint32_t paintMaskWidth = 0;
    uint32_t paintMaskHeight = 0;
    std::vector<LotObject> objects;  // by increasing instance
    std::vector<std::string> warnings;

    // The corner's height, clamped to the grid; level × 3.0 for a level the lot lacks.
    float elevation(int32_t level, int32_t x, int32_t y) const;
    // Bilinear height over the clamped corners.
    float heightAt(int32_t level, float x, float y) const;
    // The tile's four floor pattern ids; four zeros outside the lot or without floors.
    const uint16_t* tileQuarters(int32_t level, uint32_t x, uint32_t y) const;
    // -infinity off the corners or when waterLevels is not (width+1) × (height+1).
    float waterLevel(int32_t x, int32_t y) const;
    // The quarter's nibble of quarterRotations: 2, 4 and 8 turn its floor texture by 1, 2
    // and 3 quarter turns. 1 (no turn) for 0, without the array or out of range.
    uint16_t quarterRotation(int32_t level, int32_t x, int32_t y, int quarter) const;
    // True without the array or out of range.
    bool quarterVisible(int32_t level, int32_t x, int32_t y, int quarter) const;

    // Drops the object blocks that the lot package's saved objects (with the arrivals)
    // stand in for; how many. Defined by the lot simulation (lot/sim, qvt_lot_sim), as it
    // needs the VM's code library. Throws the package's and the saved state's errors.
    size_t reconcileObjects(const std::filesystem::path& lotPackage, ResourceIndex* index);

    friend bool operator==(const Lot&, const Lot&) = default;

private:
    // The tile grid entry of (level, x, y), or -1 when the level or tile is outside the lot.
    int64_t tileEntry(int32_t level, int64_t x, int64_t y) const;
};

}  // namespace qvt
