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
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/mesh_data.h"
#include "scene/water_parameters.h"
#include "scene/xform.h"

namespace qvt {

class ResourceIndex;

// One wall or fence segment, an item of the wall graph with its wall-layer data. The
// segment's right side is that of the normal (y2 - y1, -(x2 - x1)), its left side the other.
struct LotWall {
    uint32_t id = 0;  // the wall-graph item id
    float x1 = 0, y1 = 0;
    int32_t level1 = 0;
    float x2 = 0, y2 = 0;
    int32_t level2 = 0;
    uint32_t type = 0;           // wall type; for a fence, the fence's GUID
    uint16_t pattern1 = 0xFFFF;  // right side's pattern id (a key of wallPatternNames)
    uint16_t pattern2 = 0xFFFF;  // left side's
    bool inLayer = true;         // the wall layer has an entry for id
    int32_t room1 = 0;           // room on the right side: the item's first value
    int32_t room2 = 0;           // room on the left side: its second value

    friend bool operator==(const LotWall&, const LotWall&) = default;
};

// The wall layer: the walls in the order they were made, as a vector holds them, with an
// index of them by segment and by end corner that the first query after a change builds
// (adding a wall extends it). A wall's ends and level1 are never changed in place: a wall
// is replaced or the list assigned. Copies and comparisons are of the walls alone. With
// QVT_CHECK_INDEXES set, every query is checked against a pass over the walls.
class LotWalls {
public:
    using value_type = LotWall;
    using iterator = std::vector<LotWall>::iterator;
    using const_iterator = std::vector<LotWall>::const_iterator;
    using size_type = std::vector<LotWall>::size_type;

    // The walls with an end at one corner, in list order, each once.
    class CornerWalls {
    public:
        class Iterator {
        public:
            const LotWall& operator*() const { return (*walls_)[static_cast<size_t>(node_) / 2]; }
            Iterator& operator++() {
                node_ = (*next_)[static_cast<size_t>(node_)];
                return *this;
            }
            bool operator==(const Iterator& other) const { return node_ == other.node_; }

        private:
            friend class CornerWalls;
            Iterator(const std::vector<LotWall>* walls, const std::vector<int32_t>* next, int32_t node)
                : walls_(walls), next_(next), node_(node) {}
            const std::vector<LotWall>* walls_;
            const std::vector<int32_t>* next_;
            int32_t node_;
        };
        Iterator begin() const { return {walls_, next_, first_}; }
        Iterator end() const { return {walls_, next_, -1}; }

    private:
        friend class LotWalls;
        CornerWalls(const std::vector<LotWall>* walls, const std::vector<int32_t>* next, int32_t first)
            : walls_(walls), next_(next), first_(first) {}
        const std::vector<LotWall>* walls_;
        const std::vector<int32_t>* next_;
        int32_t first_;
    };

    LotWalls() = default;
    LotWalls(std::initializer_list<LotWall> walls) : walls_(walls) {}
    LotWalls(const LotWalls& other) : walls_(other.walls_) {}
    LotWalls(LotWalls&& other) noexcept : walls_(std::move(other.walls_)) { other.clear(); }
    LotWalls& operator=(const LotWalls& other) {
        if (this != &other) *this = other.walls_;
        return *this;
    }
    LotWalls& operator=(LotWalls&& other) noexcept {
        if (this != &other) {
            walls_ = std::move(other.walls_);
            dropIndex();
            other.clear();
        }
        return *this;
    }
    LotWalls& operator=(std::vector<LotWall> walls) {
        walls_ = std::move(walls);
        dropIndex();
        return *this;
    }
    LotWalls& operator=(std::initializer_list<LotWall> walls) { return *this = std::vector<LotWall>(walls); }
    operator const std::vector<LotWall>&() const { return walls_; }

    const_iterator begin() const { return walls_.begin(); }
    const_iterator end() const { return walls_.end(); }
    // For changes of patterns, rooms and the other values that the index does not hold.
    iterator begin() { return walls_.begin(); }
    iterator end() { return walls_.end(); }
    size_t size() const { return walls_.size(); }
    bool empty() const { return walls_.empty(); }
    const LotWall& operator[](size_t i) const { return walls_[i]; }
    LotWall& operator[](size_t i) { return walls_[i]; }
    const LotWall& front() const { return walls_.front(); }
    const LotWall& back() const { return walls_.back(); }
    LotWall& front() { return walls_.front(); }
    LotWall& back() { return walls_.back(); }
    void reserve(size_t n) { walls_.reserve(n); }

    void push_back(const LotWall& wall);
    iterator erase(const_iterator at);
    void clear() {
        walls_.clear();
        dropIndex();
    }

    // The first wall on the segment, either way round, whose first end is on the level; each
    // end within 0.001 of its corner.
    const LotWall* findSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The walls an end of which rounds to the corner: halves away from zero, NaN and
    // magnitudes of 2e9 and more to INT32_MIN, or INT32_MAX when positive.
    CornerWalls atCorner(int32_t x, int32_t y) const;

    friend bool operator==(const LotWalls& a, const LotWalls& b) { return a.walls_ == b.walls_; }

private:
    struct Slot {
        std::array<int32_t, 5> key{};
        int32_t first = -1, last = -1;
    };
    void dropIndex() { indexed_ = false; }
    void buildIndex() const;
    void indexWall(size_t i) const;

    std::vector<LotWall> walls_;
    // Open addressing over both tables, a power of two long each: segments keyed by level1
    // and the rounded ends in order, corners by the rounded corner; the lists run through
    // the next arrays, a segment's node the wall's index, a corner's twice it plus the end.
    mutable bool indexed_ = false;
    mutable std::vector<Slot> segments_, corners_;
    mutable size_t segmentsUsed_ = 0, cornersUsed_ = 0;
    mutable std::vector<int32_t> segmentNext_, cornerNext_;
};

struct WallLayerEntry {
    uint32_t type = 0;
    uint16_t pattern1 = 0;
    uint16_t pattern2 = 0;

    friend bool operator==(const WallLayerEntry&, const WallLayerEntry&) = default;
};

// A corner of the integer grid.
struct WallCorner {
    int32_t x = 0, y = 0;
    friend auto operator<=>(const WallCorner&, const WallCorner&) = default;
};

// One cWallGraph block.
struct WallGraph {
    struct Vertex {
        uint32_t id = 0;
        float x = 0, y = 0;
        int32_t level = 0;
        friend bool operator==(const Vertex&, const Vertex&) = default;
    };
    // One segment between two vertices, with the rooms on its right and left side (as seen
    // from the first vertex towards the second).
    struct Item {
        uint32_t id = 0;
        uint32_t firstVertex = 0;
        int32_t firstValue = 0;  // the room on the right
        uint32_t secondVertex = 0;
        int32_t secondValue = 0;  // the room on the left
        friend bool operator==(const Item&, const Item&) = default;
    };

    // The words of header: two of unknown meaning, copies of the lot's extent, and the
    // counters that number new vertices and new items.
    enum Slot : size_t {
        kHeaderWord1 = 0,
        kHeaderWord2 = 1,
        kFirstLevel = 2,  // the level the reader takes as the lot's firstLevel
        kWidth = 3,
        kHeight = 4,
        kLevelCount = 5,
        kNextVertexId = 6,
        kNextEdgeId = 7,  // of graphs whose items take their own ids (see sharesWallIds)
    };

    // The resource instance, which is the graph's kind: the walls come from whichever graph
    // has the most items; kind 19 holds the lot's arches (a fence itself is a wall whose
    // type is its fence GUID), kept like every other graph.
    uint32_t instance = 0;
    uint32_t version = 0;
    std::array<int32_t, 8> header{};
    std::vector<Vertex> vertices;
    std::vector<int32_t> values;  // room ids in use in the graph's room grid, ascending
    std::vector<Item> items;

    // The id of the vertex at (x, y) on the level (within 0.001), added when there is none.
    uint32_t vertexAt(float x, float y, int32_t level);
    // The last vertex of that id, or null.
    const Vertex* vertexById(uint32_t id) const;
    // The corners around the face on the left of the directed segment, walking the
    // leftmost way at every corner from (x1, y1), (x2, y2) on; reversed tells whether the
    // walk came back along the segment the other way (the segment has one face on both
    // sides). At most 100000 corners.
    std::vector<WallCorner> traceFace(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      bool& reversed) const;

    friend bool operator==(const WallGraph&, const WallGraph&) = default;
};

// Whether a graph of the kind takes walls of the type, and whether its items take the
// wall's id (the others number their items with their kNextEdgeId).
bool wallGraphTakesType(uint32_t kind, uint32_t type);
bool sharesWallIds(uint32_t kind);

struct AddWallResult {
    uint32_t id = 0;
    bool ok = false;
};

// Two room ids that a removed wall separated in the room grid of a graph kind.
struct RoomMerge {
    int32_t graphKind = 0;
    int32_t roomA = 0;
    int32_t roomB = 0;
    friend bool operator==(const RoomMerge&, const RoomMerge&) = default;
};

// An arch: one tile edge of the arch graph, at integer corners.
struct ArchSegment {
    int32_t level = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const ArchSegment&, const ArchSegment&) = default;
};

// Pattern names by 16-bit id; 0xFFFF is a wall face's "none".
struct LotStringMap : std::map<uint16_t, std::string> {
    using std::map<uint16_t, std::string>::map;

    // The id of the name (case-sensitive), added under a new id at or above minimum when
    // the map lacks it.
    uint16_t idOf(const std::string& name, uint16_t minimum = 0);

    friend bool operator==(const LotStringMap&, const LotStringMap&) = default;
};

struct FencePost {
    int32_t level = 0;
    float x = 0, y = 0;
    uint32_t fenceGuid = 0;

    friend bool operator==(const FencePost&, const FencePost&) = default;
};

// One roof block: a sloped roof (types 1 to 6) or a mesh roof over the wall rectangle
// between its corners, whose order matters for shed roofs.
struct LotRoof {
    uint32_t id = 0;
    float x1 = 0, y1 = 0;  // one corner of the roof's rectangle
    float x2 = 0, y2 = 0;  // the opposite corner
    int32_t level = 0;
    uint32_t extra1 = 0;
    uint32_t type = 0;     // roof shape
    uint32_t pattern = 0;  // roof pattern id
    float shapeParameter = 0;  // the slope: rise per half-tile step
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

// The largest lot the program builds for, checked when a lot is read, before anything is
// built: the path planner keeps 64 cells a tile in a square grid of the longer side
// (rounded up to a power of two) on every level, and these squares over all levels hold at
// most kMaxLotTiles tiles (so the walk map's tiles do too); the light-map atlas, 8 texels
// a tile with the levels stacked along y, fits a texture of 16384 texels a side, the least
// any OpenGL 4.5 device takes.
inline constexpr uint64_t kMaxLotTiles = uint64_t{1} << 18;
inline constexpr uint64_t kMaxLotAtlasTiles = 16384 / 8;
bool lotSizeFits(uint64_t width, uint64_t height, uint64_t levelCount);
// The first level lies within +-kMaxLotFirstLevel, so that a level of the lot, and the
// difference of two, is far inside int's range.
inline constexpr int32_t kMaxLotFirstLevel = 1 << 20;

struct Lot {
    uint32_t width = 0;   // tiles along x
    uint32_t height = 0;  // tiles along y
    int32_t firstLevel = 0;
    int32_t levelCount = 0;
    std::vector<float> elevations;            // corner heights
    std::vector<uint16_t> floorQuarters;      // 4 a tile: floor pattern id, 0 none
    std::vector<uint8_t> quarterVisibility;   // 4 a tile: 0 hides; empty shows every quarter
    std::vector<uint16_t> quarterRotations;   // 1 a tile: a nibble a quarter (see floorQuarterTurn)
    std::vector<uint8_t> lockedTiles;         // 1 a tile
    std::vector<uint32_t> deckMarkers;        // 4 a tile, 0xFFFFFFFF none; levels from deckMarkerFirstLevel
    int32_t deckMarkerFirstLevel = 0;
    std::vector<uint16_t> rooms;              // 4 a tile: room id, 0 none
    LotStringMap floorPatternNames;
    LotStringMap wallPatternNames;
    LotWalls walls;                           // the wall layer, in the order walls were made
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

    // Entry ((levelIndex × width) + x) × height + y of a tile grid, unchecked.
    int64_t tileIndex(int64_t levelIndex, int64_t x, int64_t y) const;
    // The elevations hold every corner of every level. A package whose elevations hold no
    // level may claim any width and height: edits make a missing grid only when this holds.
    bool holdsEveryCorner() const;

    // Floor quarters (floor_edits.cpp). The setters take an absolute level, a tile and a
    // quarter 0..3, and refuse (false, nothing changed) off the lot. setFloorQuarter makes
    // the floor and shown-flag grids when missing (and the lot holds every corner); clearing a quarter (pattern 0) above or
    // below ground also takes it out of every room grid.
    bool setFloorQuarter(int32_t level, int32_t x, int32_t y, int quarter, uint16_t pattern);
    // The low four bits of code: 1, 2, 4, 8 turn the pattern by 0 to 3 quarter turns.
    bool setFloorQuarterTurn(int32_t level, int32_t x, int32_t y, int quarter, uint16_t code);
    // The quarter's shown flag: 0 cuts it out.
    bool setTileQuarterValue(int32_t level, int32_t x, int32_t y, int quarter, uint8_t shown);
    // The quarter's turn code; 1 (no turn) for 0, without the grid or off the lot.
    uint8_t floorQuarterTurn(int32_t level, int32_t x, int32_t y, int quarter) const;
    // True without the grid or off the lot.
    bool floorQuarterShown(int32_t level, int32_t x, int32_t y, int quarter) const;

    // Quarter regions and rooms (quarter_regions.cpp). The room grid of a graph kind: 5
    // rooms, 6 roomGrids[10], 7 roomGrids[11], each only when not empty; null otherwise.
    const std::vector<uint16_t>* roomArrayForGraph(uint32_t kind) const;
    std::vector<uint16_t>* roomArrayForGraph(uint32_t kind);
    // For every quarter of the lot the smallest quarter index it is joined to once the
    // graph's walls stand (quarters of one level join across every edge and diagonal no
    // wall is on).
    std::vector<uint32_t> quarterRegions(const WallGraph& graph) const;
    // The room of rooms on the side (nx, ny) of the segment; 0 off the lot.
    int roomAt(const std::vector<uint16_t>& rooms, int32_t level, float x1, float y1, float x2, float y2, float nx,
               float ny) const;
    // The room on the wall's right (or left) side in the grid of the instance: 9 rooms,
    // else roomGrids[instance].
    int roomBesideWall(const LotWall& wall, bool left, uint32_t instance) const;

    // Walls and rooms (wall_edits.cpp). Walls span one tile edge or one tile diagonal
    // between integer corners; a new wall takes the next free wall id, joins every graph
    // that takes its type (the lot's eight graphs are made with the first wall) and splits
    // the room it closes off. patterns: the right face's pattern id, and the left face's
    // << 16.
    AddWallResult addWall(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t type,
                          uint32_t patterns);
    // The lot's eight graphs, when it has none.
    void makeWallGraphs();
    // Removes the first wall on the segment (either way round) and its graph items; the
    // room pairs it separated are appended to merges for recomputeRooms.
    std::optional<LotWall> removeWall(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      std::vector<RoomMerge>* merges = nullptr);
    LotWall* findWallSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    const LotWall* findWallSegment(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Gives the side of the graph's new item (x1, y1)-(x2, y2) that it closes off a room
    // of its own.
    void splitRoomAlongWall(WallGraph& graph, int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Renumbers every room grid after walls were removed: joined rooms take one id, rooms
    // opened to the ground outside become 0; then the items' and walls' room sides.
    void recomputeRooms(const std::vector<RoomMerge>& merges);

    // Levels and markers (level_edits.cpp). A new level copies the top (or ground) level's
    // corners 3.0 higher (or lower); a level below ground only under a ground first level.
    void addTopLevel();
    bool addBottomLevel();
    // Sets word (0..3) of the tile's deck marker: the old word, -1 for none, -2 when the
    // address is not on a level below the top one or the markers are missing on a lot that
    // does not hold every corner.
    int32_t setFoundationMarker(int32_t level, int32_t x, int32_t y, uint32_t word, int32_t value);
    // Re-bases deckMarkers on firstLevel and levelCount - 1 levels.
    void alignMarkerLevels();

    // Arches (arches.cpp): one tile edge each, in the first graph of kind 19.
    WallGraph* archGraph();
    const WallGraph* archGraph() const;
    bool addArch(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool removeArch(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    std::vector<ArchSegment> archSegments() const;
    bool hasArchAt(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    // Placement queries (placement_queries.cpp), on a level of the house model (0 the
    // ground). The tile's deck or foundation marker word (quarter 0..3), -1 for none or off
    // the stored marker layers.
    int32_t deckMarker(int32_t level, int32_t x, int32_t y, int quarter) const;
    // How many of the tile's four corners lie more than 0.0001 under the outdoor water: only
    // the ground holds it, so 0 on any other level.
    int waterCornerCount(int32_t level, int32_t x, int32_t y) const;

    // Scene queries (scene_queries.cpp).
    // The lowest height the scene reaches: 0.5 below the first level's corners when it is a
    // basement (and below 0), 1.5 below the ground's.
    float bottomElevation() const;
    // The highest level holding a wall that is not of type 3, or a floor; the first level
    // when none does.
    int32_t topLevel() const;
    // The same: the highest level, from the first up, holding a floor tile or a wall-layer
    // element other than kind 3.
    int32_t highestUsedLevel() const { return topLevel(); }
    // Every corner of the tile 3.0 ± 0.05 above the same corner of the level below; true off
    // the grid, false when the level or the one below is not the lot's.
    bool hasStandardFloorHeight(int32_t level, int32_t x, int32_t y) const;
    // Whether a point is drawn while the view shows `level` (INT_MAX: every level) and
    // `limit` below it: a point on a standard storey above the cut is hidden, as is one at
    // or above the floor of the level over the one shown.
    bool isShownAtLevel(int32_t level, float x, float y, float z, int32_t limit) const;
    // The level the view starts on: the one whose floor lies nearest the first placed
    // object off the origin; else the first level when above 0 or wholly below it, else 0.
    int32_t initialViewLevel() const;
    // The room grid the views read: roomGrids[11] when it holds as many entries as rooms,
    // else rooms.
    const std::vector<uint16_t>& viewRooms() const;
    // The room of the quarter that holds (x, y) in viewRooms; 0 off the lot.
    uint16_t roomAt(int32_t level, float x, float y) const;
    // One of the quarters meeting at the corner carries deck marker 4.
    bool cornerTouchesDeck(int32_t level, int32_t x, int32_t y) const;
    // Both end corners, rounded and each on its own end's level, touch a deck quarter.
    bool wallTouchesDeck(const LotWall& wall) const;

    // Adds the lot's outdoor water and pools to the meshes by name: "water:terrain",
    // "water:pool" and "water:poollayer1" to 3. Defined with the lot's meshes (lot/meshes,
    // qvt_lot_meshes).
    void buildWaterMeshes(const WaterRenderParameters& parameters, std::map<std::string, MeshData>& meshes) const;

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
