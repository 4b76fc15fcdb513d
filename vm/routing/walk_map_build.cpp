/*
 * Derives the walk map from a lot in one pass over its tiles, then adds the walls and the stair
 * ramps found among its objects. Floor costs come from catalog tables that catalogRoutingTables
 * keeps for the process, and each tile quarter is priced by floorRoutingCost. Walk levels are
 * numbered one above house levels throughout, so the ground, house level 0, is walk level 1. The
 * per-tile grids share one order: level, then x, then y, with four quarters to a tile where a grid
 * has quarters.
 */
#include "vm/routing/walk_map_build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "lot/house/lot.h"
#include "res/byte_reader.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace {

// Stands for bare ground, an unknown pattern, a NaN in the table and a lot without floor quarters.
constexpr float kDefaultSideCost = 2.0f;

// The cast to unsigned char is needed because std::tolower is undefined for negative char values,
// which bytes above 127 may be.
std::string lowerWithoutQuotes(const std::string& name) {
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c != '"') key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return key;
}

// The sum is taken in 64 bits so that a large first level plus the count cannot overflow.
bool lotHasLevel(const Lot& lot, int64_t level) {
    return level >= lot.firstLevel && level < int64_t(lot.firstLevel) + lot.levelCount;
}

// The tile entry of a lot tile grid, or -1 outside.
int64_t lotTileEntry(const Lot& lot, int64_t level, uint32_t x, uint32_t y) {
    if (!lotHasLevel(lot, level) || x >= lot.width || y >= lot.height) return -1;
    // With first level -1, width 10 and height 20, tile (2, 3) of level 0 gives (1 * 10 + 2) * 20
    // + 3 = 243.
    return ((level - lot.firstLevel) * int64_t(lot.width) + x) * int64_t(lot.height) + y;
}

// A wall's corner coordinate, rounded half away from zero; far-off values are held just
// beyond any map (which never reaches 2^18 tiles), and NaN has none.
std::optional<int> wallCoordinate(float v) {
    if (std::isnan(v)) return std::nullopt;
    // The clamp has to come before the cast, since converting an out-of-range double to int is
    // undefined.
    return static_cast<int>(std::clamp(std::round(double(v)), -double(1 << 22), double(1 << 22)));
}

std::optional<int32_t> rampTileCoordinate(float v) {
    const double f = std::floor(double(v));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(f >= -double(1 << 30) && f <= double(1 << 30))) return std::nullopt;
    return static_cast<int32_t>(f);
}

std::optional<CatalogRoutingTables>& catalogTables() {
    static std::optional<CatalogRoutingTables> tables;
    return tables;
}

}  // namespace

// Without an index the empty result is not stored, so a later call that has one still reads the
// tables. A missing service leaves its table empty, and that is stored like any other result.
const CatalogRoutingTables& catalogRoutingTables(VM& vm) {
    std::optional<CatalogRoutingTables>& tables = catalogTables();
    if (tables) return *tables;
    const ResourceIndex* index = vm.library.index();
    if (!index) {
        static const CatalogRoutingTables none;
        return none;
    }
    CatalogRoutingTables read;
    if (vm.services.readFloorRoutingCosts) read.floorRoutingCosts = vm.services.readFloorRoutingCosts(*index);
    if (vm.services.readWalkOverFences) read.walkOverGuids = vm.services.readWalkOverFences(*index);
    tables = std::move(read);
    return *tables;
}

// References handed out earlier by catalogRoutingTables dangle after this.
void resetCatalogRoutingTablesForTesting() { catalogTables().reset(); }

float floorRoutingCost(const Lot& lot, uint16_t patternId, const FloorRoutingCosts& costs) {
    // Tested before the empty table, so a quarter without a floor costs 2 even when every pattern
    // costs 1.
    if (patternId == 0) return kDefaultSideCost;
    if (costs.empty()) return 1.0f;
    const auto name = lot.floorPatternNames.find(patternId);
    if (name == lot.floorPatternNames.end()) return kDefaultSideCost;
    const std::string key = lowerWithoutQuotes(name->second);
    auto found = costs.find(key);
    if (found == costs.end()) {
        // A name made only of hex digits is tried again without its leading zeros: "0001a2b3"
        // looks up "1a2b3", and all zeros looks up "0". An ordinary word such as "face" passes the
        // test as well, but nothing is stripped and it misses again.
        const bool hex = key.size() > 1 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!hex) return kDefaultSideCost;
        const size_t digits = key.find_first_not_of('0');
        found = costs.find(digits == std::string::npos ? std::string("0") : key.substr(digits));
        if (found == costs.end()) return kDefaultSideCost;
    }
    // std::clamp would hand NaN straight through, so it is caught first.
    if (std::isnan(found->second)) return kDefaultSideCost;
    return std::clamp(found->second, 0.5f, 10.0f);
}

// Falls back to the whole lot when there is no ground level, no floor grid or no road pattern.
LotInterior lotInterior(const Lot& lot) {
    LotInterior interior{0, 0, lot.width, lot.height};
    if (!lotHasLevel(lot, 0) || lot.floorQuarters.empty()) return interior;
    std::set<uint16_t> roads;
    for (const auto& [id, name] : lot.floorPatternNames) {
        if (id != 0 && name.starts_with("road_")) roads.insert(id);
    }
    if (roads.empty()) return interior;
    auto isRoad = [&](uint32_t x, uint32_t y) {
        const uint16_t* quarters = lot.tileQuarters(0, x, y);
        // One road quarter is enough to make the tile count as road.
        return std::any_of(quarters, quarters + 4, [&](uint16_t q) { return roads.count(q) != 0; });
    };
    auto roadColumn = [&](uint32_t x) {
        uint64_t count = 0;
        for (uint32_t y = 0; y < lot.height; ++y) count += isRoad(x, y);
        // Strictly more than half: of 30 tiles, 15 are not enough and 16 are.
        return 2 * count > lot.height;
    };
    auto roadRow = [&](uint32_t y) {
        uint64_t count = 0;
        for (uint32_t x = 0; x < lot.width; ++x) count += isRoad(x, y);
        return 2 * count > lot.width;
    };
    // A single road line among the ten outermost on a side cuts the full 10 tiles there, wherever
    // in the margin it lies.
    for (uint32_t i = 0; i < 10; ++i) {
        // Above 20 tiles both margins can be cut and something remains: width 21 leaves column 10
        // alone. It also keeps width - 1 - i from wrapping below zero.
        if (lot.width > 20) {
            if (roadColumn(i)) interior.x0 = 10;
            if (roadColumn(lot.width - 1 - i)) interior.x1 = lot.width - 10;
        }
        if (lot.height > 20) {
            if (roadRow(i)) interior.y0 = 10;
            if (roadRow(lot.height - 1 - i)) interior.y1 = lot.height - 10;
        }
    }
    return interior;
}

bool isLockedTile(const Lot& lot, const LotInterior& interior, int32_t level, int64_t x, int64_t y) {
    if (!lot.lockedTiles.empty()) {
        if (x < 0 || y < 0 || x >= lot.width || y >= lot.height) return false;
        const int64_t l = int64_t{level} - lot.firstLevel;
        if (l < 0 || l >= lot.levelCount) return false;
        const uint64_t entry = (static_cast<uint64_t>(l) * lot.width + static_cast<uint64_t>(x)) * lot.height +
                               static_cast<uint64_t>(y);
        // A grid shorter than the lot reads as unlocked past its end, as in buildWalkMap.
        return entry < lot.lockedTiles.size() && lot.lockedTiles[entry] != 0;
    }
    return x < interior.x0 || y < interior.y0 || x >= interior.x1 || y >= interior.y1;
}

// Follows each start piece downwards in steps of a quarter tile and 0.1875 in height until an end
// piece turns up. A run whose two ends do not meet adjacent floors gives no ramp.
std::vector<WalkMap::Ramp> findStairRamps(const Lot& lot) {
    struct RunPiece {
        float x, y, z;
        bool end;
    };
    std::vector<const LotObject*> starts;
    std::vector<RunPiece> runs;
    for (const LotObject& object : lot.objects) {
        if (!object.name.starts_with("Stair Modular - ")) continue;
        if (object.name.find(" - Portal - A_objt") != std::string::npos) {
            starts.push_back(&object);
        } else if (object.name.find(" - Bridge_objt") != std::string::npos ||
                   object.name.find(" - End_objt") != std::string::npos) {
            runs.push_back({object.position.x, object.position.y, object.position.z,
                            object.name.find(" - End_objt") != std::string::npos});
        }
    }
    auto axis = [](double c) { return std::fabs(c) >= 0.5 ? (c > 0 ? 1 : -1) : 0; };
    std::vector<WalkMap::Ramp> ramps;
    for (const LotObject* start : starts) {
        // For a turn about z, atan2(z, w) is half the angle, hence the doubling below. An unturned
        // stair descends towards +y, one turned by 90 degrees towards -x.
        const double yaw = std::atan2(double(start->rotation.z), double(start->rotation.w));
        const int w = axis(-std::sin(2 * yaw));
        const int v = axis(std::cos(2 * yaw));
        // Exactly one axis must be set. At 45 degrees both sine and cosine are about 0.71, so both
        // are set and the stair is skipped; a NaN rotation sets neither.
        if ((w != 0) == (v != 0)) continue;
        float x = start->position.x, y = start->position.y, z = start->position.z;
        int misses = 0;
        // Up to three missing pieces in a row are bridged; the fourth ends the search, as does the
        // 64th step.
        for (int j = 0; j < 64 && misses < 4; ++j) {
            x += 0.25f * float(w);
            y += 0.25f * float(v);
            z -= 0.1875f;
            const auto piece = std::find_if(runs.begin(), runs.end(), [&](const RunPiece& p) {
                return std::fabs(p.x - x) <= 0.03f && std::fabs(p.y - y) <= 0.03f && std::fabs(p.z - z) <= 0.03f;
            });
            if (piece == runs.end()) {
                ++misses;
                continue;
            }
            if (!piece->end) {
                misses = 0;
                continue;
            }
            WalkMap::Ramp ramp;
            // Counts the start and end pieces as well: an end found at j = 14 makes 16 steps, and
            // the rise from bottomHeight to topHeight is 16 * 0.1875 = 3.
            ramp.steps = j + 2;
            // The search ran downhill, while the ramp's direction points uphill, so the signs
            // flip.
            ramp.dirX = float(-w);
            ramp.dirY = float(-v);
            ramp.startX = x;
            ramp.startY = y;
            ramp.bottomHeight = z;
            ramp.topHeight = start->position.z + 0.1875f;
            ramp.facing = dirOfVector(ramp.dirX, ramp.dirY);
            // The floors are probed beyond the stair itself: half a tile before the end piece and,
            // for 16 steps, 4.5 tiles uphill from it.
            const float footX = x - 0.5f * ramp.dirX, footY = y - 0.5f * ramp.dirY;
            const float reach = float(ramp.steps) * 0.25f + 0.5f;
            const float headX = x + reach * ramp.dirX, headY = y + reach * ramp.dirY;
            auto levelAt = [&](float px, float py, float height) -> std::optional<int> {
                for (int32_t l = 0; l < lot.levelCount; ++l) {
                    // The lowest level within 0.1 of the height wins, returned as a walk level.
                    if (std::fabs(lot.heightAt(lot.firstLevel + l, px, py) - height) <= 0.1f) return lot.firstLevel + l + 1;
                }
                return std::nullopt;
            };
            const std::optional<int> bottom = levelAt(footX, footY, ramp.bottomHeight);
            const std::optional<int> top = levelAt(headX, headY, ramp.topHeight);
            const auto bx = rampTileCoordinate(footX), by = rampTileCoordinate(footY);
            const auto tx = rampTileCoordinate(headX), ty = rampTileCoordinate(headY);
            if (bottom && top && *top == *bottom + 1 && bx && by && tx && ty) {
                ramp.bottomX = *bx, ramp.bottomY = *by, ramp.bottomLevel = *bottom;
                ramp.topX = *tx, ramp.topY = *ty, ramp.topLevel = *top;
                // Parallel rows of pieces in one wide stair can join the same two tiles; the first
                // one found is kept.
                const bool known = std::any_of(ramps.begin(), ramps.end(), [&](const WalkMap::Ramp& r) {
                    return r.bottomX == ramp.bottomX && r.bottomY == ramp.bottomY && r.bottomLevel == ramp.bottomLevel &&
                           r.topX == ramp.topX && r.topY == ramp.topY && r.topLevel == ramp.topLevel;
                });
                if (!known) ramps.push_back(ramp);
            }
            // The first end piece settles this start, whether or not a ramp came of it.
            break;
        }
    }
    return ramps;
}

// Throws before allocating when the lot is too large or its first level is extreme.
WalkMap buildWalkMap(const Lot& lot, const FloorRoutingCosts& costs, const WalkOverGuids& walkOver) {
    const uint64_t levels = uint64_t(std::max(lot.levelCount, 0));
    const uint64_t area = uint64_t(lot.width) * lot.height;  // below 2^64: both are 32-bit
    // Testing the area alone first keeps the product with the levels from overflowing 64 bits.
    if (area > kMaxWalkMapTiles || area * levels > kMaxWalkMapTiles) {
        throw FormatError("walk map: lot of " + std::to_string(lot.width) + " by " + std::to_string(lot.height) +
                          " tiles on " + std::to_string(levels) + " levels is too large");
    }
    // Keeps the level + 1 sums below well inside int range.
    if (lot.firstLevel < -(1 << 20) || lot.firstLevel > (1 << 20)) {
        throw FormatError("walk map: first level " + std::to_string(lot.firstLevel) + " out of range");
    }
    WalkMap map(lot.width, lot.height, lot.firstLevel + 1, lot.levelCount);

    // Tiles that may not be built on.
    std::vector<uint8_t>& locked = map.lockedTiles();
    locked.assign(levels * area, 0);
    const LotInterior interior = lot.lockedTiles.empty() ? lotInterior(lot) : LotInterior{};
    for (uint64_t l = 0; l < levels; ++l) {
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                const uint64_t i = (l * lot.width + x) * lot.height + y;
                if (!lot.lockedTiles.empty()) {
                    locked[i] = i < lot.lockedTiles.size() ? lot.lockedTiles[i] : 0;
                } else {
                    locked[i] = x < interior.x0 || y < interior.y0 || x >= interior.x1 || y >= interior.y1;
                }
            }
        }
    }

    const bool hasQuarters = !lot.floorQuarters.empty();
    // Markers count only when there is exactly one per floor quarter; otherwise every quarter is
    // taken as shown.
    const bool quarterMarkers = !lot.quarterVisibility.empty() && lot.quarterVisibility.size() == lot.floorQuarters.size();
    for (int32_t l = 0; l < lot.levelCount; ++l) {
        const int32_t level = lot.firstLevel + l;
        const int walkLevel = level + 1;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                const TilePos tile{int32_t(x), int32_t(y), walkLevel};
                const uint16_t* quarters = lot.tileQuarters(level, x, y);
                float side[4] = {kDefaultSideCost, kDefaultSideCost, kDefaultSideCost, kDefaultSideCost};
                if (hasQuarters) {
                    for (int k = 0; k < 4; ++k) side[k] = floorRoutingCost(lot, quarters[k], costs);
                }
                map.setSideCosts(tile, side);
                // Off the ground, one covered quarter makes a floor. The ground gets no value
                // here; it only loses its floor below when steep or sunk.
                if (level != 0) {
                    const bool floor = hasQuarters && std::any_of(quarters, quarters + 4, [](uint16_t q) { return q != 0; });
                    map.setFloor(tile, floor ? 1 : 0);
                } else if (!lot.elevations.empty()) {
                    float low = 0, high = 0;
                    bool sunk = false;
                    for (int c = 0; c < 4; ++c) {
                        // The two bits of c pick the corner: c = 2 is (x, y + 1).
                        const int32_t cx = int32_t(x) + (c & 1), cy = int32_t(y) + (c >> 1);
                        const float e = lot.elevation(0, cx, cy);
                        if (lot.waterLevel(cx, cy) > e + 0.01f) sunk = true;
                        low = c == 0 ? e : std::min(low, e);
                        high = c == 0 ? e : std::max(high, e);
                    }
                    const float spread = high - low;
                    for (const LotPool& pool : lot.pools) {
                        if (pool.level != 0) continue;
                        const double px = pool.x, py = pool.y;
                        // The 0.01 slack absorbs rounding in the pool's position: x 3 with size 2
                        // covers tiles 3 and 4, not 5.
                        if (x >= px - 0.01 && x < px + pool.sizeX - 0.01 && y >= py - 0.01 && y < py + pool.sizeY - 0.01) {
                            map.addPoolTile(tile);
                            map.addPoolTile({tile.x, tile.y, walkLevel - 1});
                            sunk = true;
                        }
                    }
                    if (spread >= 1 || sunk) map.setFloor(tile, 0);
                    if (sunk || !lotHasLevel(lot, 1) || !hasQuarters) {
                        if (spread > 0.5f) {
                            // A spread of 0.8 gives about 0.3 * 20 = 6, which replaces any lower
                            // side cost. The costs must be set again because the first call took
                            // them before this change.
                            for (float& cost : side) cost = std::max(cost, (spread - 0.5f) * 20);
                            map.setSideCosts(tile, side);
                        }
                    } else {
                        bool lowStorey = false;
                        for (int c = 0; c < 4; ++c) {
                            const int32_t cx = int32_t(x) + (c & 1), cy = int32_t(y) + (c >> 1);
                            // A ground storey under 3 high at any corner marks a foundation; the
                            // 0.001 lets a rounded 3 pass as full height.
                            if (lot.elevation(1, cx, cy) - lot.elevation(0, cx, cy) + 0.001f < 3) lowStorey = true;
                        }
                        if (lowStorey) {
                            const uint16_t* above = lot.tileQuarters(1, x, y);
                            const int64_t entry = lotTileEntry(lot, 1, x, y);
                            uint8_t mask = 0;
                            for (int k = 0; k < 4; ++k) {
                                // The entry cannot be -1 here, as level 1 was checked above and x
                                // and y are in range.
                                const bool shown = !quarterMarkers || lot.quarterVisibility[size_t(entry) * 4 + size_t(k)] != 0;
                                // Bit k stands for quarter k, so floor above quarters 0 and 2
                                // gives mask 5.
                                if (above[k] != 0 && shown) mask |= uint8_t(1 << k);
                            }
                            if (mask != 0) map.setFoundationSides(tile, mask);
                        }
                    }
                }
                if (!lot.rooms.empty()) {
                    // The first quarter with a room speaks for the whole tile; 0 means none, also
                    // past the end of a short room grid.
                    auto firstRoom = [&](int64_t onLevel) -> uint16_t {
                        const int64_t entry = lotTileEntry(lot, onLevel, x, y);
                        if (entry < 0 || size_t(entry) * 4 + 4 > lot.rooms.size()) return 0;
                        for (int k = 0; k < 4; ++k) {
                            if (lot.rooms[size_t(entry) * 4 + size_t(k)] != 0) return lot.rooms[size_t(entry) * 4 + size_t(k)];
                        }
                        return 0;
                    };
                    if (const uint16_t room = firstRoom(level); room != 0) map.setRoom(tile, room);
                    // A pool tile without a room of its own takes the one on the level beneath.
                    if (map.roomAt(tile) == 0 && map.isPoolTile(tile) && level > lot.firstLevel) {
                        if (const uint16_t room = firstRoom(level - 1); room != 0) map.setRoom(tile, room);
                    }
                }
            }
        }
    }

    for (const LotWall& wall : lot.walls) {
        const int64_t level = int64_t(wall.level1) + 1;
        const auto x0 = wallCoordinate(wall.x1), y0 = wallCoordinate(wall.y1);
        const auto x1 = wallCoordinate(wall.x2), y1 = wallCoordinate(wall.y2);
        // A wall with a NaN corner or a level that does not fit an int is dropped, and the rest
        // are still added.
        if (!x0 || !y0 || !x1 || !y1 || level < INT32_MIN || level > INT32_MAX) continue;
        const bool mayWalkOver = wall.type >= 256 && walkOver.count(wall.type) != 0;
        map.addWall(int(level), *x0, *y0, *x1, *y1, mayWalkOver);
    }
    for (const WalkMap::Ramp& ramp : findStairRamps(lot)) map.addRamp(ramp);
    return map;
}

}  // namespace qvt::vm
