/*
 * Keeps the lot as flat arrays, one value a tile for most properties and two separate grids for
 * the walls on tile edges, so that a wall is stored once and seen from both of its tiles. The
 * constructor sizes the grids, the mutators fill them, and the queries answer a tile outside the
 * map with a neutral value instead of failing. Walls go in before the doorways that cut them,
 * since openDoorway and blockTile act on what the tile already holds. The serial names the map and
 * the change count its state.
 */
#include "vm/records/walk_map.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace qvt::vm {

namespace {
// Counts from 1, which leaves 0 to a default-made or moved-from map. The counter is atomic, so
// maps built on different threads still get different serials.
uint64_t nextSerial() {
    static std::atomic<uint64_t> serials{0};
    return ++serials;
}
}  // namespace

// The double modulo brings negative directions into range too: -1 gives 7, so callers may add or
// subtract turns freely.
std::pair<int, int> dirOffset(int direction) {
    static constexpr std::pair<int, int> kOffsets[8] = {{-1, 0}, {-1, 1}, {0, 1},  {1, 1},
                                                        {1, 0},  {1, -1}, {0, -1}, {-1, -1}};
    return kOffsets[((direction % 8) + 8) % 8];
}

// Measures the angle backwards from (-1, 0), which is direction 0: (0, 1) lies at 90 degrees, and
// (180 - 90) / 45 = 2.
int dirOfVector(float x, float y) {
    if (x == 0 && y == 0) return -1;
    const double degrees = std::atan2(static_cast<double>(y), static_cast<double>(x)) * (180.0 / 3.14159265358979323846);
    const long step = std::lround((180.0 - degrees) / 45.0);
    // An angle just above -180 rounds to step 8, which must wrap to 0: (-1, -0.1) gives about
    // 354.3 / 45 = 7.87.
    return static_cast<int>(((step % 8) + 8) % 8);
}

// A new map is floor everywhere, without walls, at cost 1. A negative level count becomes 0, so
// the sizes below can't wrap. foundationSides_ stays empty until a side is set.
WalkMap::WalkMap(uint32_t width, uint32_t height, int baseLevel, int levelCount)
    : width_(width), height_(height), baseLevel_(baseLevel), levelCount_(std::max(levelCount, 0)), serial_(nextSerial()) {
    const size_t levels = static_cast<size_t>(levelCount_);
    const size_t tiles = levels * width_ * height_;
    floor_.assign(tiles, 1);
    rampIndex_.assign(tiles, 0);
    occupancy_.assign(tiles, 0);
    exitDirection_.assign(tiles, -1);
    room_.assign(tiles, 0);
    diagonal_.assign(tiles, 0);
    sideCost_.assign(tiles * 4, 1.0f);
    // One line more than there are tiles across, because the map's far border has edges of its
    // own.
    edgesY_.assign(levels * width_ * (static_cast<size_t>(height_) + 1), 0);
    edgesX_.assign(levels * (static_cast<size_t>(width_) + 1) * height_, 0);
}

WalkMap::WalkMap(WalkMap&& other) noexcept { *this = std::move(other); }

// The source's sizes drop to 0 along with its grids, so contains() refuses every tile there and no
// query indexes an emptied vector. The self check matters: without it the map would clear itself.
WalkMap& WalkMap::operator=(WalkMap&& other) noexcept {
    if (this == &other) return *this;
    lockedTiles_ = std::move(other.lockedTiles_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    baseLevel_ = std::exchange(other.baseLevel_, 0);
    levelCount_ = std::exchange(other.levelCount_, 0);
    changeCount_ = std::exchange(other.changeCount_, 0);
    serial_ = std::exchange(other.serial_, 0);
    floor_ = std::move(other.floor_);
    rampIndex_ = std::move(other.rampIndex_);
    occupancy_ = std::move(other.occupancy_);
    exitDirection_ = std::move(other.exitDirection_);
    poolTiles_ = std::move(other.poolTiles_);
    room_ = std::move(other.room_);
    edgesY_ = std::move(other.edgesY_);
    edgesX_ = std::move(other.edgesX_);
    ramps_ = std::move(other.ramps_);
    diagonal_ = std::move(other.diagonal_);
    sideCost_ = std::move(other.sideCost_);
    foundationSides_ = std::move(other.foundationSides_);
    doorways_ = std::move(other.doorways_);
    diagonalWalls_ = std::move(other.diagonalWalls_);
    stairLinks_ = std::move(other.stairLinks_);
    costRects_ = std::move(other.costRects_);
    blockedEdges_ = std::move(other.blockedEdges_);
    // A moved-from vector is valid but unspecified; leave the source plainly empty.
    other.exitDirection_.clear();
    for (auto* grid : {&other.lockedTiles_, &other.occupancy_, &other.floor_, &other.diagonal_, &other.edgesX_,
                       &other.edgesY_, &other.foundationSides_}) {
        grid->clear();
    }
    other.rampIndex_.clear();
    other.room_.clear();
    other.sideCost_.clear();
    other.poolTiles_.clear();
    other.ramps_.clear();
    other.doorways_.clear();
    other.diagonalWalls_.clear();
    other.stairLinks_.clear();
    other.costRects_.clear();
    other.blockedEdges_.clear();
    return *this;
}

// --- Queries --------------------------------------------------------------------------

bool WalkMap::isWalkable(TilePos tile) const {
    if (!contains(tile)) return false;
    const size_t i = cellIndex(tile);
    return floor_[i] != 0 && rampIndex_[i] == 0 && diagonal_[i] != kDiagonal;
}

bool WalkMap::isFreeFloor(TilePos tile) const {
    if (!contains(tile)) return false;
    const size_t i = cellIndex(tile);
    return floor_[i] != 0 && rampIndex_[i] == 0;
}

bool WalkMap::hasDiagonalWall(TilePos tile) const { return contains(tile) && diagonal_[cellIndex(tile)] != 0; }

// Tells which way the diagonal walls through the tile run; both bits are set where two cross. The
// x range is half open, as the wall's ends are grid corners.
int WalkMap::diagonalWallFlags(TilePos tile) const {
    int flags = 0;
    for (const DiagonalWall& wall : diagonalWalls_) {
        if (wall.level != tile.level || wall.x0 == wall.x1) continue;
        if (tile.x < std::min(wall.x0, wall.x1) || tile.x >= std::max(wall.x0, wall.x1)) continue;
        // Same signs: x and y grow together, and y - x is constant along the tiles. The wall
        // (2,3)-(5,6) holds tile (3,4), as 4 - 3 = 3 - 2. Otherwise the sum is constant, less one
        // since the tile lies below the corner in y: (2,6)-(5,3) holds (2,5), as 2 + 6 = 2 + 5 +
        // 1.
        if ((wall.y1 - wall.y0) * (wall.x1 - wall.x0) > 0) {
            if (tile.y - tile.x == wall.y0 - wall.x0) flags |= 0x20;
        } else if (wall.x0 + wall.y0 == tile.x + tile.y + 1) {
            flags |= 0x10;
        }
    }
    return flags;
}

// No range check: the level must be the map's, `line` may run from 0 to the width inclusive, and y
// stays below the height.
uint8_t WalkMap::edgeX(int level, int line, int y) const {
    const size_t l = static_cast<size_t>(level - baseLevel_);
    return edgesX_[height_ * (l * (width_ + 1) + static_cast<size_t>(line)) + static_cast<size_t>(y)];
}

uint8_t WalkMap::edgeY(int level, int x, int line) const {
    const size_t l = static_cast<size_t>(level - baseLevel_);
    return edgesY_[(l * width_ + static_cast<size_t>(x)) * (height_ + 1) + static_cast<size_t>(line)];
}

bool WalkMap::wallBetween(TilePos tile, int dx, int dy, bool barriersToo) const {
    if ((dx != 0) == (dy != 0) || !levelInRange(tile.level)) return false;
    uint8_t value = 0;
    if (dx != 0) {
        const int line = tile.x + (dx > 0 ? 1 : 0);
        if (line < 0 || line > static_cast<int64_t>(width_) || tile.y < 0 || tile.y >= static_cast<int64_t>(height_)) {
            return false;
        }
        value = edgeX(tile.level, line, tile.y);
    } else {
        const int line = tile.y + (dy > 0 ? 1 : 0);
        if (line < 0 || line > static_cast<int64_t>(height_) || tile.x < 0 || tile.x >= static_cast<int64_t>(width_)) {
            return false;
        }
        value = edgeY(tile.level, tile.x, line);
    }
    return value == kWall || (barriersToo && value != kOpen);
}

// Tiles store the ramp's number from 1, so taking one off gives an index into ramps(), or -1 for
// none. A tile without floor reports no ramp.
int WalkMap::rampAt(TilePos tile) const {
    if (!contains(tile)) return -1;
    const size_t i = cellIndex(tile);
    if (floor_[i] == 0) return -1;
    return static_cast<int>(rampIndex_[i]) - 1;
}

// Sides are 0 low x, 1 high y, 2 high x, 3 low y: half the number of the matching straight
// direction. In tile (3,3) the point (3.9, 3.5) has distances 0.9, 0.5, 0.1, 0.5, so side 2. A tie
// goes to the lower number.
int WalkMap::nearestSide(TilePos tile, float px, float py) {
    const float fx = px - static_cast<float>(tile.x);
    const float fy = py - static_cast<float>(tile.y);
    const float distances[4] = {fx, 1 - fy, 1 - fx, fy};
    int best = 0;
    for (int side = 1; side < 4; ++side) {
        if (distances[side] < distances[best]) best = side;
    }
    return best;
}

float WalkMap::sideCostNear(TilePos tile, float px, float py) const {
    if (!contains(tile)) return 1.0f;
    return sideCost_[cellIndex(tile) * 4 + static_cast<size_t>(nearestSide(tile, px, py))];
}

bool WalkMap::foundationSideNear(TilePos tile, float px, float py) const {
    if (!contains(tile) || foundationSides_.empty()) return false;
    const uint8_t mask = foundationSides_[cellIndex(tile)];
    return mask != 0 && (mask >> nearestSide(tile, px, py) & 1) != 0;
}

// Follows the line from tile centre to tile centre in whole numbers, so no rounding can make it
// slip past a corner.
bool WalkMap::clearLine(TilePos from, TilePos to) const {
    if (from.level != to.level) return false;
    const int64_t nx = std::abs(static_cast<int64_t>(to.x) - from.x);
    const int64_t ny = std::abs(static_cast<int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    // The two end tiles are exempt: a walk may start or finish on a tile with a diagonal wall.
    auto crossesDiagonal = [&](TilePos tile) {
        return !(tile == from) && !(tile == to) && contains(tile) && diagonal_[cellIndex(tile)] == kDiagonal;
    };
    TilePos current = from;
    int64_t i = 0;
    int64_t j = 0;
    while (i < nx || j < ny) {
        // Compares how far along the line the next x and the next y crossing lie, both scaled by 2
        // * nx * ny. From (0,0) to (2,1) the pairs are 1 < 2, 3 > 2, 3 < 6: x, y, x, through (1,0)
        // and (1,1). A finished axis can't win again, so neither count overshoots.
        const int64_t a = ny * (2 * i + 1);
        const int64_t b = nx * (2 * j + 1);
        if (a < b) {
            if (wallBetween(current, sx, 0)) return false;
            current.x += sx;
            if (crossesDiagonal(current)) return false;
            ++i;
        } else if (a > b) {
            if (wallBetween(current, 0, sy)) return false;
            current.y += sy;
            if (crossesDiagonal(current)) return false;
            ++j;
        } else {
            // The line passes exactly through a grid corner. One open way round it is enough,
            // either x then y or y then x.
            const bool xFirst = !wallBetween(current, sx, 0) && !wallBetween({current.x + sx, current.y, current.level}, 0, sy);
            const bool yFirst = !wallBetween(current, 0, sy) && !wallBetween({current.x, current.y + sy, current.level}, sx, 0);
            if (!xFirst && !yFirst) return false;
            current.x += sx;
            current.y += sy;
            if (crossesDiagonal(current)) return false;
            ++i;
            ++j;
        }
    }
    return true;
}

// --- Mutators -------------------------------------------------------------------------

void WalkMap::setFloor(TilePos tile, uint8_t value) {
    ++changeCount_;
    if (contains(tile)) floor_[cellIndex(tile)] = value;
}

void WalkMap::setRoom(TilePos tile, uint16_t value) {
    ++changeCount_;
    if (contains(tile)) room_[cellIndex(tile)] = value;
}

// The costs come in the side order of nearestSide, which sideCostNear uses to pick one.
void WalkMap::setSideCosts(TilePos tile, const float (&costs)[4]) {
    ++changeCount_;
    if (!contains(tile)) return;
    std::copy(costs, costs + 4, sideCost_.begin() + static_cast<std::ptrdiff_t>(cellIndex(tile) * 4));
}

void WalkMap::setTileCost(TilePos tile, float cost) {
    const float costs[4] = {cost, cost, cost, cost};
    setSideCosts(tile, costs);
}

// Bit n stands for side n of nearestSide. The grid is made at the first call; until then
// foundationSideNear answers false for all tiles.
void WalkMap::setFoundationSides(TilePos tile, uint8_t mask) {
    if (!contains(tile)) return;
    ++changeCount_;
    if (foundationSides_.empty()) foundationSides_.assign(floor_.size(), 0);
    foundationSides_[cellIndex(tile)] = mask & 0xF;
}

void WalkMap::addPoolTile(TilePos tile) {
    if (contains(tile)) poolTiles_.insert(static_cast<int64_t>(cellIndex(tile)));
}

void WalkMap::setEdgeWall(int level, int x0, int y0, int x1, int y1, uint8_t value) {
    ++changeCount_;
    if (!levelInRange(level)) return;
    const size_t l = static_cast<size_t>(level - baseLevel_);
    // A barrier never weakens a wall already there, whichever comes first; a wall or an opening
    // replaces any value.
    auto store = [value](uint8_t& edge) {
        if (!(value == kBarrier && edge == kWall)) edge = value;
    };
    if (y0 == y1 && x0 != x1 && y0 >= 0) {
        if (y0 > static_cast<int64_t>(height_)) return;
        for (int i = std::max(std::min(x0, x1), 0); i < std::max(x0, x1) && i < static_cast<int64_t>(width_); ++i) {
            store(edgesY_[(l * width_ + static_cast<size_t>(i)) * (height_ + 1) + static_cast<size_t>(y0)]);
        }
    } else if (x0 == x1 && y0 != y1 && x0 >= 0) {
        if (x0 > static_cast<int64_t>(width_)) return;
        for (int j = std::max(std::min(y0, y1), 0); j < std::max(y0, y1) && j < static_cast<int64_t>(height_); ++j) {
            store(edgesX_[height_ * (l * (width_ + 1) + static_cast<size_t>(x0)) + static_cast<size_t>(j)]);
        }
    }
}

// A wall at 45 degrees marks the tiles it crosses instead of edges. A walk-over one leaves no
// mark, only the counted change.
void WalkMap::addWall(int level, int x0, int y0, int x1, int y1, bool walkOver) {
    if (x0 != x1 && std::abs(x1 - x0) == std::abs(y1 - y0)) {
        ++changeCount_;
        if (walkOver || !levelInRange(level)) return;
        diagonalWalls_.push_back({level, x0, y0, x1, y1});
        const int n = std::abs(x1 - x0);
        for (int i = 0; i < n; ++i) {
            // Going down an axis, the first tile lies before the corner, hence the extra -1: (2,6)
            // to (5,3) crosses (2,5), (3,4), (4,3). The test for kNoDiagonal keeps a doorway
            // already cut.
            const TilePos tile{x1 > x0 ? x0 + i : x0 - 1 - i, y1 > y0 ? y0 + i : y0 - 1 - i, level};
            if (contains(tile) && diagonal_[cellIndex(tile)] == kNoDiagonal) diagonal_[cellIndex(tile)] = kDiagonal;
        }
        return;
    }
    setEdgeWall(level, x0, y0, x1, y1, walkOver ? kBarrier : kWall);
}

// Needs the walls in place: a straight wall added later would close the edge again, and a diagonal
// one not yet marked would send the tile down the edge branch.
void WalkMap::openDoorway(TilePos tile, int direction) {
    ++changeCount_;
    const int d = ((direction % 8) + 8) % 8;
    if (contains(tile) && diagonal_[cellIndex(tile)] != kNoDiagonal) {
        diagonal_[cellIndex(tile)] = kDiagonalDoorway;
        doorways_.push_back({tile.x, tile.y, tile.level, d, 1});
        return;
    }
    // The opening is on the side opposite the direction: direction 0 opens the edge toward (1, 0),
    // at line x + 1. Odd directions point at a corner, so without a diagonal wall they open and
    // record nothing.
    const auto [dx, dy] = dirOffset(direction + 4);
    if (std::abs(dx) + std::abs(dy) != 1) return;
    if (contains(tile)) doorways_.push_back({tile.x, tile.y, tile.level, d, 0});
    if (dx != 0) {
        const int line = tile.x + (dx > 0 ? 1 : 0);
        setEdgeWall(tile.level, line, tile.y, line, tile.y + 1, kOpen);
    } else {
        const int line = tile.y + (dy > 0 ? 1 : 0);
        setEdgeWall(tile.level, tile.x, line, tile.x + 1, line, kOpen);
    }
}

// The number is the place the ramp is about to take in ramps_, counted from 1, so it is read
// before the push.
void WalkMap::addRamp(const Ramp& ramp) {
    ++changeCount_;
    const auto number = static_cast<uint16_t>(ramps_.size() + 1);
    for (int i = 0; i < ramp.steps; ++i) {
        // Samples the middle of each quarter unit, which keeps points off tile borders when the
        // start lies on one. With startX 3, dirX 1 and 8 steps, x runs from 3.125 to 4.875 and
        // marks tiles 3 and 4. Where ramps overlap, the first keeps the tile.
        const float t = static_cast<float>(i) * 0.25f + 0.125f;
        const float px = std::floor(t * ramp.dirX + ramp.startX);
        const float py = std::floor(t * ramp.dirY + ramp.startY);
        // A point off any tile the map could have (or NaN) marks nothing.
        if (!(px >= 0 && px < 1e9f && py >= 0 && py < 1e9f)) continue;
        const TilePos tile{static_cast<int>(px), static_cast<int>(py), ramp.bottomLevel};
        if (contains(tile) && rampIndex_[cellIndex(tile)] == 0) rampIndex_[cellIndex(tile)] = number;
    }
    ramps_.push_back(ramp);
}

int WalkMap::exitDirection(TilePos tile) const {
    return contains(tile) && occupancy_[cellIndex(tile)] == 2 ? exitDirection_[cellIndex(tile)] : -1;
}

// A record lies on one tile but closes the edge for both: one on (4,4) with direction 0 answers
// for (4,4) toward +x and for (5,4) toward -x.
bool WalkMap::edgeBlocked(TilePos tile, int dx, int dy) const {
    if (std::abs(dx) + std::abs(dy) != 1) return false;
    return std::any_of(blockedEdges_.begin(), blockedEdges_.end(), [&](const BlockedEdge& e) {
        if (e.kind != 0 || e.level != tile.level) return false;
        const auto [ex, ey] = dirOffset(e.direction + 4);
        if (e.x == tile.x && e.y == tile.y) return ex == dx && ey == dy;
        return e.x == tile.x + dx && e.y == tile.y + dy && ex == -dx && ey == -dy;
    });
}

// Call it after addWall, or a diagonal tile would still look plain and get an edge record. A
// second door on an occupied tile replaces its exit direction.
void WalkMap::blockTile(TilePos tile, int direction) {
    ++changeCount_;
    if (!contains(tile)) return;
    const int d = ((direction % 8) + 8) % 8;
    const size_t i = cellIndex(tile);
    if (occupancy_[i] != 0 || diagonal_[i] != kNoDiagonal) {
        occupancy_[i] = 2;
        exitDirection_[i] = static_cast<int8_t>(d);
        return;
    }
    blockedEdges_.push_back({tile.x, tile.y, tile.level, d, 0});
}

// An equal list, in the same order, leaves changeCount_ alone, so setting the same links again
// doesn't pass for a changed map.
bool WalkMap::setStairLinks(std::vector<StairLink> links) {
    if (links == stairLinks_) return false;
    stairLinks_ = std::move(links);
    ++changeCount_;
    return true;
}

bool WalkMap::setCostRects(std::vector<CostRect> rects) {
    if (rects == costRects_) return false;
    costRects_ = std::move(rects);
    ++changeCount_;
    return true;
}

}  // namespace qvt::vm
