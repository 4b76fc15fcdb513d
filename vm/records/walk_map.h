// WalkMap: the tile-level picture of a lot that routing and the standing tests read:
// floor, walls on tile edges, diagonal walls and doorways, stair ramps, rooms and a
// routing cost for each side of every tile. Filled through its mutators (by the builder
// from the house model, or by tests), then held by value in the VM and only read.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace qvt::vm {

// A tile: x, y and a walk-map level (the house model's level + 1).
struct TilePos {
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    friend bool operator==(const TilePos&, const TilePos&) = default;
};

// The tile that holds coordinate v: its floor, limited to +-2^30 (far beyond any map, with
// room for neighbour arithmetic); NaN gives -2^30. Positions come from files and trees, and
// a plain conversion of a far or non-finite one is undefined.
inline constexpr int32_t kTileCoordinateLimit = 1 << 30;
inline int32_t tileCoordinate(float v) {
    constexpr double limit = double(kTileCoordinateLimit);
    if (std::isnan(v)) return -kTileCoordinateLimit;
    return static_cast<int32_t>(std::clamp(std::floor(double(v)), -limit, limit));
}
inline TilePos tileAt(float x, float y, int32_t level) { return {tileCoordinate(x), tileCoordinate(y), level}; }

// The difference of two levels, exact for any two: a level may come from a damaged save.
constexpr int64_t levelDifference(int32_t a, int32_t b) { return int64_t{a} - b; }
// The house model's level of a walk-map level, one below; int's least stays itself.
constexpr int32_t houseLevelOf(int32_t level) { return level == INT32_MIN ? level : level - 1; }

// The tile step of direction d, taken modulo 8: 0 (-1,0), 1 (-1,1), 2 (0,1), 3 (1,1),
// 4 (1,0), 5 (1,-1), 6 (0,-1), 7 (-1,-1).
std::pair<int, int> dirOffset(int direction);
// The direction nearest to the vector, -1 for (0, 0).
int dirOfVector(float x, float y);

class WalkMap {
public:
    struct Ramp {
        int bottomX = 0, bottomY = 0, bottomLevel = 0;
        int topX = 0, topY = 0, topLevel = 0;
        float startX = 0, startY = 0;
        float dirX = 0, dirY = 0;
        int steps = 0;
        float bottomHeight = 0;
        float topHeight = 0;
        int facing = 0;
    };
    struct Doorway {
        int x = 0, y = 0, level = 0;
        int direction = 0;
        uint8_t onDiagonal = 0;
        friend bool operator==(const Doorway&, const Doorway&) = default;
    };
    struct DiagonalWall {
        int level = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // A portal object pair: the slots of two objects that a person passes between.
    struct StairLink {
        int32_t levelA = 0, levelB = 0;
        float ax = 0, ay = 0;
        float bx = 0, by = 0;
        int16_t objectA = 0, objectB = 0;
        int16_t slotA = 0, slotB = 0;
        uint8_t oneWay = 0;      // passed only from A to B
        int32_t rampIndex = -1;  // the ramp the link follows
        friend bool operator==(const StairLink&, const StairLink&) = default;
    };
    // A rectangle of raised walking cost in front of a stair.
    struct CostRect {
        int32_t level = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float cost = 0;
        friend bool operator==(const CostRect&, const CostRect&) = default;
    };
    // An edge a door closes for placement: from its tile toward the offset of direction + 4,
    // where the rest of the door stands. Routing passes it; only placement reads it.
    struct BlockedEdge {
        int x = 0, y = 0, level = 0;
        int direction = 0;
        int kind = 0;
        friend bool operator==(const BlockedEdge&, const BlockedEdge&) = default;
    };
    // Edge values.
    static constexpr uint8_t kOpen = 0, kWall = 1, kBarrier = 2;
    // `diagonal` values.
    static constexpr uint8_t kNoDiagonal = 0, kDiagonal = 1, kDiagonalDoorway = 2;

    WalkMap() = default;
    WalkMap(uint32_t width, uint32_t height, int baseLevel, int levelCount);
    WalkMap(WalkMap&& other) noexcept;
    WalkMap& operator=(WalkMap&& other) noexcept;
    WalkMap(const WalkMap&) = delete;
    WalkMap& operator=(const WalkMap&) = delete;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    int baseLevel() const { return baseLevel_; }
    int levelCount() const { return levelCount_; }
    int changeCount() const { return changeCount_; }
    // Tells maps apart: every map made gets its own, and a move carries it along.
    uint64_t serial() const { return serial_; }
    const std::vector<Ramp>& ramps() const { return ramps_; }
    const std::vector<Doorway>& doorways() const { return doorways_; }
    const std::vector<DiagonalWall>& diagonalWalls() const { return diagonalWalls_; }
    const std::set<int64_t>& poolTiles() const { return poolTiles_; }
    const std::vector<StairLink>& stairLinks() const { return stairLinks_; }
    const std::vector<CostRect>& costRects() const { return costRects_; }
    const std::vector<BlockedEdge>& blockedEdges() const { return blockedEdges_; }
    std::vector<uint8_t>& lockedTiles() { return lockedTiles_; }
    const std::vector<uint8_t>& lockedTiles() const { return lockedTiles_; }

    // --- Queries ------------------------------------------------------------------------
    // Whether the level is one of the map's.
    bool levelInRange(int level) const {
        const int64_t index = levelDifference(level, baseLevel_);
        return index >= 0 && index < levelCount_;
    }
    bool contains(TilePos tile) const {
        return tile.x >= 0 && static_cast<uint32_t>(tile.x) < width_ && tile.y >= 0 &&
               static_cast<uint32_t>(tile.y) < height_ && levelInRange(tile.level);
    }
    // No range check.
    size_t cellIndex(TilePos tile) const {
        return (static_cast<size_t>(tile.level - baseLevel_) * width_ + static_cast<size_t>(tile.x)) * height_ +
               static_cast<size_t>(tile.y);
    }
    bool isWalkable(TilePos tile) const;
    bool isFreeFloor(TilePos tile) const;
    bool hasDiagonalWall(TilePos tile) const;
    uint8_t diagonalAt(TilePos tile) const { return contains(tile) ? diagonal_[cellIndex(tile)] : 0; }
    uint8_t floorAt(TilePos tile) const { return contains(tile) ? floor_[cellIndex(tile)] : 0; }
    int diagonalWallFlags(TilePos tile) const;
    // A wall on the edge toward the neighbour one step in x or in y; barriersToo also
    // counts walk-over barriers.
    bool wallBetween(TilePos tile, int dx, int dy, bool barriersToo = false) const;
    int rampAt(TilePos tile) const;
    // A tile's occupancy is 0 (free), 1 (blocked) or 2 (blocked with an exit direction, a
    // door's tile); outside the map it is free.
    bool isOccupied(TilePos tile) const { return contains(tile) && occupancy_[cellIndex(tile)] != 0; }
    // The exit direction of a tile blocked by a door, -1 for any other.
    int exitDirection(TilePos tile) const;
    // A blocked-edge record of kind 0 on the edge between the tile and its neighbour one
    // step in x or in y, recorded from either side.
    bool edgeBlocked(TilePos tile, int dx, int dy) const;
    uint16_t roomAt(TilePos tile) const { return contains(tile) ? room_[cellIndex(tile)] : 0; }
    bool isPoolTile(TilePos tile) const {
        return contains(tile) && poolTiles_.count(static_cast<int64_t>(cellIndex(tile))) != 0;
    }
    float sideCostNear(TilePos tile, float px, float py) const;
    bool foundationSideNear(TilePos tile, float px, float py) const;
    // A straight walk between two tiles of one level meets no wall and no tile crossed by
    // a diagonal wall without a doorway.
    bool clearLine(TilePos from, TilePos to) const;

    // --- Mutators: each counts a change first, and ignores a tile out of the map -------
    void setFloor(TilePos tile, uint8_t value);
    void setRoom(TilePos tile, uint16_t value);
    void setSideCosts(TilePos tile, const float (&costs)[4]);
    void setTileCost(TilePos tile, float cost);
    void setFoundationSides(TilePos tile, uint8_t mask);
    void addPoolTile(TilePos tile);
    void setEdgeWall(int level, int x0, int y0, int x1, int y1, uint8_t value);
    void addWall(int level, int x0, int y0, int x1, int y1, bool walkOver);
    void openDoorway(TilePos tile, int direction);
    void addRamp(const Ramp& ramp);
    // A door's tile: one already blocked, or crossed by a diagonal wall, takes the exit
    // direction; any other keeps its floor free and records the edge behind the door.
    void blockTile(TilePos tile, int direction);
    // Replace the list and count a change, only when it differs field by field; true then.
    bool setStairLinks(std::vector<StairLink> links);
    bool setCostRects(std::vector<CostRect> rects);

private:
    uint8_t edgeX(int level, int line, int y) const;  // edge along y at x = line
    uint8_t edgeY(int level, int x, int line) const;  // edge along x at y = line
    static int nearestSide(TilePos tile, float px, float py);

    std::vector<uint8_t> lockedTiles_;
    std::vector<uint8_t> occupancy_;
    std::vector<int8_t> exitDirection_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int baseLevel_ = 0;
    int levelCount_ = 0;
    int changeCount_ = 0;
    uint64_t serial_ = 0;
    std::vector<uint8_t> floor_;
    std::vector<uint16_t> rampIndex_;
    std::set<int64_t> poolTiles_;
    std::vector<uint16_t> room_;
    std::vector<uint8_t> edgesY_;
    std::vector<uint8_t> edgesX_;
    std::vector<Ramp> ramps_;
    std::vector<uint8_t> diagonal_;
    std::vector<float> sideCost_;  // four a tile
    std::vector<uint8_t> foundationSides_;
    std::vector<Doorway> doorways_;
    std::vector<DiagonalWall> diagonalWalls_;
    std::vector<StairLink> stairLinks_;
    std::vector<CostRect> costRects_;
    std::vector<BlockedEdge> blockedEdges_;
};

}  // namespace qvt::vm
