/*
 * Judges whether a group may stand on a tile with a given facing, and reports the first broken
 * rule as a code and a reason. testPlacement works out a tile for each part and, for a single
 * object, may settle on a container slot instead. Otherwise footprintsAt measures the parts as if
 * they stood there, tileRefusal holds them against floor, water, slope and walls, and
 * exclusiveConflict against the objects nearby. Objects are moved just for the measuring and then
 * put back, but asking about an overlap can run their functions. bestFacing and bestFacingOfPair
 * repeat the test over quarter turns.
 */
#include "modes/rules/placement_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "lot/house/lot.h"
#include "modes/rules/placement.h"
#include "platform/environment.h"
#include "res/object_definition.h"
#include "res/slot_table.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

// Object data words the rules read.
namespace word {
// Indices into Object::data. Size is compared with the Capacity of a container, and Heights is a
// mask in which bit n stands for slot height n + 1, so bit 0 is height 1.
constexpr int Heights = 4, Flags = 8, WallPlacement = 13, Size = 27, Capacity = 28, InsideOutside = 30,
              FloorFlags = 34, MoreFlags = 40, Placement = 42, WallSharing = 63, MorePlacement = 82;
}
// OBJD words.
constexpr size_t kTypeWord = 7, kMasterWord = 8, kSubIndexWord = 9, kLevelOffsetWord = 54;

// Placement flags (object data 42).
namespace flag {
// PoolTile is a mask, not a flag of its own: 0x4000 + 0x800 + 0x200, so having any one of
// AlsoWater, PoolEdge or NoFloorNeeded lets a part onto a pool tile.
constexpr int Floor = 0x1, Terrain = 0x2, Water = 0x4, Locked = 0x40, Slope = 0x100, NoFloorNeeded = 0x200,
              NoWallCut = 0x400, PoolEdge = 0x800, SameBitOverlap = 0x1000, FencePost = 0x2000,
              AlsoWater = 0x4000, PoolTile = 0x4a00;
}

// Indexed by the side number that sideOffset takes, which is also the bit number in the low four
// bits of the wall placement word.
constexpr const char* kSideNames[4] = {"in front", "on the right", "behind", "on the left"};

// Read at each conflict, which is rare enough.
bool debugPlacement() { return env::isSet("QVT_DEBUG_PLACEMENT"); }

// Takes the result by value and hands it back, so a refusal still carries the level, facing and
// parts filled in so far.
vm::PlacementResult failed(vm::PlacementResult result, int32_t code, std::string reason) {
    result.ok = false;
    result.code = code;
    result.reason = std::move(reason);
    return result;
}

int type(const vm::Object& object) { return object.definitionWord(kTypeWord); }
// The data word is signed; going through uint16_t keeps a set bit 15 from spreading into the upper
// bits of the int.
int placementFlags(const vm::Object& object) { return static_cast<uint16_t>(object.data[word::Placement]); }

std::string label(const vm::Object& object) {
    return "\"" + (object.definition ? object.definition->name : std::string("?")) + "\"";
}

// A rectangle without width or height covers nothing. Without this test, one lying inside another
// rectangle would count as an overlap.
bool nonEmpty(const vm::FootprintRect& r) { return r.minX < r.maxX && r.minY < r.maxY; }

bool rectsOverlap(const vm::FootprintRect& a, const vm::FootprintRect& b) {
    // The comparisons are strict, so neighbours that share an edge do not overlap: a maxX of 1
    // against a minX of 1 fails the test.
    return nonEmpty(a) && nonEmpty(b) && a.maxX > b.minX && a.minX < b.maxX && a.maxY > b.minY && a.minY < b.maxY;
}

bool anyOverlap(const std::vector<vm::FootprintRect>& a, const std::vector<vm::FootprintRect>& b) {
    for (const vm::FootprintRect& r : a) {
        for (const vm::FootprintRect& s : b) {
            if (rectsOverlap(r, s)) return true;
        }
    }
    return false;
}

bool anyOverlap(const std::vector<vm::FootprintRect>& a, const std::optional<std::vector<vm::FootprintRect>>& b) {
    // A shape that is absent overlaps nothing.
    return b && anyOverlap(a, *b);
}

// Tests the four sides as bands and the corners as distances, so the rounded corner is exact. With
// radius 0.3 and a rectangle corner at (1, 1), a centre at (1.2, 1.2) is 0.283 away and hits,
// while (1.25, 1.25) is 0.354 away and misses.
bool circleHits(float cx, float cy, float radius, const vm::FootprintRect& r) {
    if (radius <= 0) return false;
    const bool insideX = cx >= r.minX && cx <= r.maxX, insideY = cy >= r.minY && cy <= r.maxY;
    if (insideX && cy > r.minY - radius && cy < r.maxY + radius) return true;
    if (insideY && cx > r.minX - radius && cx < r.maxX + radius) return true;
    for (const float x : {r.minX, r.maxX}) {
        for (const float y : {r.minY, r.maxY}) {
            if (std::hypot(cx - x, cy - y) < radius) return true;
        }
    }
    return false;
}

// Within 32 units in the last place: the same number but for rounding.
bool nearlyEqual(float a, float b) {
    // Has to come before the sign test, which would otherwise tell +0 and -0 apart.
    if (a == b) return true;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b)) return false;
    // For floats of the same sign the bit patterns are ordered like the magnitudes, so their
    // difference counts the representable steps between them. Around 20.5, 32 steps are about
    // 0.00006. The 64-bit type keeps the subtraction from overflowing.
    const auto ia = static_cast<int64_t>(std::bit_cast<uint32_t>(a)), ib = static_cast<int64_t>(std::bit_cast<uint32_t>(b));
    return std::llabs(ia - ib) <= 32;
}

std::pair<int, int> turned(std::pair<int, int> offset, int quarters) {
    // The same turn as in rotateOffset: (1, 0) becomes (0, -1), then (-1, 0), then (0, 1).
    for (int turn = 0; turn < quarters; ++turn) offset = {offset.second, -offset.first};
    return offset;
}

bool lockedTile(const vm::WalkMap& map, vm::TilePos tile) {
    if (!map.contains(tile)) return false;
    const size_t i = map.cellIndex(tile);
    // The index is checked too, so a list of locked tiles shorter than the map reads as unlocked.
    return i < map.lockedTiles().size() && map.lockedTiles()[i] != 0;
}

// All four quarters of the tile carry floor.
bool wholeFloor(const Lot& lot, vm::TilePos tile) {
    // Tile levels start at 1 and the lot's at 0, hence the - 1. The coordinates are cast to
    // unsigned, so they must not be negative; tileRefusal turns such tiles away before it calls
    // this.
    const uint16_t* quarters = lot.tileQuarters(tile.level - 1, static_cast<uint32_t>(tile.x), static_cast<uint32_t>(tile.y));
    return std::all_of(quarters, quarters + 4, [](uint16_t q) { return q != 0; });
}

// Not the opposite of wholeFloor: a tile with floor on one to three quarters has some floor but
// not a whole one, and tileRefusal relies on the difference.
bool anyFloor(const Lot& lot, vm::TilePos tile) {
    const uint16_t* quarters = lot.tileQuarters(tile.level - 1, static_cast<uint32_t>(tile.x), static_cast<uint32_t>(tile.y));
    return std::any_of(quarters, quarters + 4, [](uint16_t q) { return q != 0; });
}

// An object of another group on the tile hides the floor under it.
bool floorHidden(vm::VM& vm, vm::TilePos tile, const std::set<int16_t>& group) {
    for (int16_t id : vm.objectsOnTile(tile)) {
        const vm::Object* other = vm.objectById(id);
        // Parts of the moving group are left out, or the group could hide the floor from itself.
        if (!other || group.count(id)) continue;
        if ((other->data[word::Flags] & 0x4000) && !(other->data[word::FloorFlags] & (0x1 | 0x20))) return true;
    }
    return false;
}

bool onFencePost(const Lot& lot, vm::TilePos tile, const vm::ObjectPosition& at) {
    return std::any_of(lot.fencePosts.begin(), lot.fencePosts.end(), [&](const FencePost& post) {
        // Compares the part's exact position and not its tile, so a part on the right tile but
        // 0.01 or more off the post in x or y does not count.
        return post.level + 1 == tile.level && std::fabs(post.x - at.x) < 0.01f && std::fabs(post.y - at.y) < 0.01f;
    });
}

// The room of the quarter of the tile that holds the point; none without rooms there.
std::optional<uint16_t> roomUnder(const Lot& lot, vm::TilePos tile, const vm::ObjectPosition& at) {
    const int64_t levelIndex = int64_t{tile.level} - 1 - lot.firstLevel;
    if (lot.rooms.empty() || levelIndex < 0 || levelIndex >= lot.levelCount) return std::nullopt;
    // The room list holds four entries for a tile, and an entry that would run past its end counts
    // as no room data.
    const uint64_t entry = static_cast<uint64_t>(lot.tileIndex(levelIndex, tile.x, tile.y));
    if (entry * 4 + 4 > lot.rooms.size()) return std::nullopt;
    const float fx = at.x - std::floor(at.x), fy = at.y - std::floor(at.y);
    // The two diagonals cut the tile into four triangles: 0 at low x, 1 at high y, 2 at high x, 3
    // at low y. A point at (10.2, 7.5) has fx 0.2 and fy 0.5; 0.5 is not below 0.2 but is below
    // 0.8, so it lies in quarter 0. The exact centre falls to quarter 1.
    int quarter = 2;
    if (fy >= fx) {
        quarter = fy >= 1 - fx ? 1 : 0;
    } else if (fy < 1 - fx) {
        quarter = 3;
    }
    return lot.rooms[entry * 4 + static_cast<uint64_t>(quarter)];
}

bool flatTile(const Lot& lot, vm::TilePos tile) {
    const int32_t level = tile.level - 1;
    if (tile.x < 0 || tile.y < 0 || static_cast<uint32_t>(tile.x) >= lot.width || static_cast<uint32_t>(tile.y) >= lot.height) {
        // A tile outside the lot has no corners to read and passes as flat.
        return true;
    }
    // Compares the elevations of the four corners exactly, so the slightest difference makes a
    // slope.
    const float e = lot.elevation(level, tile.x, tile.y);
    return lot.elevation(level, tile.x + 1, tile.y) == e && lot.elevation(level, tile.x, tile.y + 1) == e &&
           lot.elevation(level, tile.x + 1, tile.y + 1) == e;
}

// Checks 1 to 15 of one part against the lot; the reason and code of the first that fails.
struct Refusal {
    int32_t code = 0;
    std::string reason;
};

// The order of the checks decides which code the player is told when several rules are broken. It
// needs vm.walkMap; vm.lot may be null, and then the walk map alone stands in with coarser tests.
// The tiles argument holds the places of the whole group, to find walls that would run between its
// parts.
std::optional<Refusal> tileRefusal(vm::VM& vm, const PartFootprint& part, vm::TilePos tile,
                                   const std::set<int16_t>& group, const std::set<std::tuple<int, int, int>>& tiles) {
    const vm::WalkMap& map = *vm.walkMap;
    const vm::Object& object = *part.object;
    const int flags = placementFlags(object);
    const int more = static_cast<uint16_t>(object.data[word::MorePlacement]);
    const int walls = static_cast<uint16_t>(object.data[word::WallPlacement]);
    const Lot* lot = vm.lot;

    // Asks about the base level on purpose: this tests x and y alone, so a bad level gets its own
    // code 3 below.
    if (tile.x < 0 || tile.y < 0 || !map.contains({tile.x, tile.y, map.baseLevel()})) return Refusal{2, "out of the lot"};
    if (!(flags & flag::Locked) && lockedTile(map, tile)) return Refusal{2, "on a locked tile (the road strip)"};
    if (!map.contains(tile)) return Refusal{3, "level out of the lot"};

    const bool noFloorNeeded = (flags & flag::NoFloorNeeded) || (more & 0x4);
    // Level 1 is exempt because bare terrain can carry an object there; the terrain check further
    // down deals with it.
    if (tile.level != 1 && tile.level > map.baseLevel() && !noFloorNeeded) {
        if (!(lot ? wholeFloor(*lot, tile) : map.isFreeFloor(tile))) return Refusal{142, "no floor"};
        // An object with 0x4000 in its own flags skips this test, so two objects of that kind do
        // not refuse each other here.
        if (!(object.data[word::Flags] & 0x4000) && floorHidden(vm, tile, group)) {
            return Refusal{142, "the floor is hidden (under a \"Hide Floor\" object)"};
        }
    }
    const bool poolBelow = overPool(vm, tile);
    if (!(flags & (flag::NoFloorNeeded | flag::PoolEdge)) && !(more & 0x4) && poolBelow) {
        return Refusal{142, "over a pool"};
    }
    // Standing on a post lifts the water, pool, floor and terrain checks below, but not the ones
    // for slope, walls or rooms.
    const bool onPost = (flags & flag::FencePost) && lot && onFencePost(*lot, tile, part.position);
    // One corner under water is enough to refuse an object without a water flag; it takes all four
    // for the tile to count as wet below.
    const int underWater = lot ? lot->waterCornerCount(tile.level - 1, tile.x, tile.y) : 0;
    if (!onPost && lot && !(flags & (flag::Water | flag::AlsoWater)) && underWater > 0) {
        return Refusal{144, "in the water"};
    }
    const bool poolCell = map.isPoolTile(tile);
    if (poolCell && !onPost && !(flags & flag::PoolTile)) return Refusal{143, "not in a pool"};
    if (lot && !(flags & flag::Slope) && !flatTile(*lot, tile)) return Refusal{18, "on a slope"};

    if (lot) {
        if (!onPost) {
            // On a wet tile neither the floor nor the terrain rule applies.
            const bool wet = underWater == 4 || poolCell || poolBelow;
            // Floor and terrain are judged by different measures: on level 1, a tile with floor on
            // two quarters is refused to an object without the Floor flag, as some floor is there,
            // and also to one without the Terrain flag, as the floor is not whole.
            if (!wet && !(flags & flag::Floor) && anyFloor(*lot, tile)) return Refusal{140, "not allowed on the floor"};
            // On level 1 a floor hidden by another group's object counts as terrain.
            const bool floorHere = wholeFloor(*lot, tile) && !(tile.level == 1 && floorHidden(vm, tile, group));
            if (!wet && !(flags & flag::Terrain) && tile.level == 1 && !floorHere) {
                return Refusal{141, "not allowed on terrain"};
            }
        }
        const int16_t side = object.data[word::InsideOutside];
        // Room 0 is the outside. Other values of the word ask for nothing, and a tile without room
        // data passes.
        if (side == 1 || side == 2) {
            if (const std::optional<uint16_t> room = roomUnder(*lot, tile, part.position)) {
                if (side == 1 && *room != 0) return Refusal{10, "must be outside"};
                if (side == 2 && *room == 0) return Refusal{11, "must be inside"};
            }
        }
        // Comes late, so a fence post object away from any post may first be refused for water,
        // floor or terrain.
        if ((flags & flag::FencePost) && !onPost) return Refusal{121, "not on a fence post"};
    } else if (flags != 0 && !(flags & (flag::NoFloorNeeded | flag::Floor | flag::Terrain))) {
        if (poolCell) {
            if (!(flags & flag::PoolEdge)) return Refusal{142, "not allowed on the floor"};
        } else {
            return Refusal{142, (flags & flag::PoolEdge) ? "only in a pool" : "not allowed on the floor"};
        }
    }

    const bool diagonalType = type(object) == 8 || type(object) == 9;
    const bool cutsFree = flags & (flag::FencePost | flag::NoWallCut);
    // Types 8 and 9 may share a tile with a diagonal wall if their wall word asks for one (0x10 or
    // 0x40).
    if (map.isOccupied(tile) && !cutsFree && !(diagonalType && (walls & 0x50))) return Refusal{8, "diagonal wall"};
    if (!cutsFree && !diagonalType) {
        for (const int direction : {0, 2, 4, 6}) {
            const auto [dx, dy] = vm::dirOffset(direction);
            // A wall matters here if the tile across the edge also belongs to the group, for then
            // it would run through the object.
            if (tiles.count({tile.x + dx, tile.y + dy, tile.level}) && wallOnEdge(map, tile, dx, dy)) {
                return Refusal{8, "a wall cuts the object"};
            }
        }
    }
    // Bits 0 to 3 ask for a wall on a side and bits 8 to 11 forbid one, counted from the part's
    // facing. A word of 0x0401 needs a wall in front (bit 0) and allows none behind (bit 10, side
    // 2).
    for (int side = 0; side < 4; ++side) {
        const auto [dx, dy] = sideOffset(part.facing, side);
        // For a PoolEdge object the border between pool and dry tile serves as a wall.
        const bool edge = wallOnEdge(map, tile, dx, dy) ||
                          ((flags & flag::PoolEdge) && poolCell != map.isPoolTile({tile.x + dx, tile.y + dy, tile.level}));
        if ((walls >> side & 1) && !edge) return Refusal{7, std::string("needs a wall ") + kSideNames[side]};
        if ((walls >> (8 + side) & 1) && edge) return Refusal{8, std::string("no wall allowed ") + kSideNames[side]};
    }
    // The allow bits work in reverse: a clear bit forbids the wall. A word of 0 would therefore
    // forbid every diagonal, so it skips the check.
    if (walls != 0) {
        const int diagonals = map.diagonalWallFlags(tile);
        for (int j = 0; j < 2; ++j) {
            // The first pass looks one step before the facing, the second one step after it.
            // Needing a wall does not imply allowing it: 0x10 alone fails with 7 when the wall is
            // missing and with 8 when it is there, so a usable word carries 0x30.
            const auto [dx, dy] = vm::dirOffset(part.facing + (j == 0 ? 7 : 1));
            const bool present = diagonals & (dx == dy ? 0x20 : 0x10);
            const int need = j == 0 ? 0x10 : 0x40, allow = j == 0 ? 0x20 : 0x80;
            if ((walls & need) && !present) return Refusal{7, "needs a diagonal wall"};
            if (!(walls & allow) && present) return Refusal{8, "no diagonal wall allowed"};
        }
    }
    return std::nullopt;
}

void printFootprints(const char* prefix, const std::vector<vm::FootprintRect>& rects) {
    for (const vm::FootprintRect& r : rects) std::fprintf(stderr, "    %s [%.3f %.3f %.3f %.3f]\n", prefix, r.minX, r.minY, r.maxX, r.maxY);
}

}  // namespace

// Side 0 is the facing itself and each further side adds a quarter turn. If the facing's offset is
// (1, 0), sides 1, 2 and 3 are (0, -1), (-1, 0) and (0, 1).
std::pair<int, int> sideOffset(int facing, int side) { return turned(vm::dirOffset(facing), normalizeFacing(side * 2) / 2); }

bool wallOnEdge(const vm::WalkMap& map, vm::TilePos tile, int dx, int dy) {
    return map.wallBetween(tile, dx, dy, true) || map.edgeBlocked(tile, dx, dy);
}

bool overPool(const vm::VM& vm, vm::TilePos tile) {
    // Once the lot has deck markers they alone decide; the walk map is asked when there is no lot
    // or it has no markers.
    if (vm.lot && !vm.lot->deckMarkers.empty()) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            // The lot level under tile level n is n - 2: one for counting from 0, one for the
            // level below.
            if (vm.lot->deckMarker(tile.level - 2, tile.x, tile.y, quarter) == 3) return true;
        }
        return false;
    }
    return tile.level == 1 && vm.walkMap && vm.walkMap->isPoolTile(tile);
}

uint32_t masterGuid(vm::VM& vm, const vm::Object& object) {
    const Objd* definition = vm.leadDefinition(object);
    // Returns 0 when there is no lead definition; wallConflict must not take two such zeros for
    // the same object.
    return definition ? vm::objdGuid(*definition) : 0;
}

// Turns sides counted from the object into edges fixed to the lot: 0 to 3 for the straight ones, 4
// and 5 for the two diagonals. Objects with different facings can then be compared by number.
std::vector<int> wallSidesUsed(const vm::Object& object, int facing) {
    const int walls = static_cast<uint16_t>(object.data[word::WallPlacement]);
    std::vector<int> used;
    for (int side = 0; side < 4; ++side) {
        if (!(walls >> side & 1)) continue;
        const std::pair<int, int> offset = sideOffset(facing, side);
        for (int edge = 0; edge < 4; ++edge) {
            // A side whose offset matches none of the four straight directions adds nothing.
            if (vm::dirOffset(2 * edge) == offset) used.push_back(edge);
        }
    }
    for (int j = 0; j < 2; ++j) {
        if (!(walls & (j == 0 ? 0x10 : 0x40))) continue;
        const auto [dx, dy] = vm::dirOffset(facing + (j == 0 ? 7 : 1));
        // Splits the diagonals by dx == dy, as tileRefusal does when it picks between 0x20 and
        // 0x10.
        used.push_back(4 + (dx == dy ? 1 : 0));
    }
    return used;
}

// Takes b at the position and facing being tested and m as it stands now. Returns 0 for no
// conflict, 23 for two wall pieces on the same wall and 12 otherwise.
int wallConflict(vm::VM& vm, const vm::Object& b, const vm::ObjectPosition& position, int facing, const vm::Object& m) {
    const int wb = static_cast<uint16_t>(b.data[word::WallSharing]), wm = static_cast<uint16_t>(m.data[word::WallSharing]);
    // Both objects must carry the same bit: 0x1 on one and 0x8 on the other do not clash.
    if (wb & wm & 0x9) return 12;
    // One object with 0x4 is enough to refuse a second object of the same master GUID on exactly
    // the same spot; the position test allows for rounding.
    if (((wb | wm) & 0x4) && m.level == position.level && nearlyEqual(m.x, position.x) && nearlyEqual(m.y, position.y) &&
        std::bit_cast<float>(m.position5) == std::bit_cast<float>(position.fifth)) {
        const uint32_t guid = masterGuid(vm, b);
        if (guid != 0 && guid == masterGuid(vm, m)) return 12;
    }
    const std::vector<int> mine = wallSidesUsed(b, facing), theirs = wallSidesUsed(m, m.data[vm::data::Facing]);
    const bool shared = std::any_of(mine.begin(), mine.end(), [&](int edge) {
        return std::find(theirs.begin(), theirs.end(), edge) != theirs.end();
    });
    if (!shared) return 0;
    // Two objects of type 8 or 9 clash on a shared edge whatever their sharing bits say; other
    // pairs clash if both have 0x2.
    const bool wallPieces = (type(b) == 8 || type(b) == 9) && (type(m) == 8 || type(m) == 9);
    if (wallPieces) return 23;
    return (wb & 0x2) && (wm & 0x2) ? 12 : 0;
}

bool allowsOverlap(vm::VM& vm, const vm::Object& a, const vm::Object& b) {
    try {
        // Asks object a, with b as its stack object, by running its function 5. Consent needs a
        // finished thread with a non-zero result, so a missing function, a thread still running
        // after the rounds or an error all mean no.
        const std::optional<vm::Thread> run = vm.runFunctionNow(a.id, 5, 1000, {}, b.id);
        return run && run->state == vm::ThreadState::Finished && run->finalResult != 0;
    } catch (const vm::VMError&) {
        return false;
    }
}

// Reads b's place from the part and not from the object, which footprintsAt has already put back
// where it was. The reason is written when a conflict is returned.
int exclusiveConflict(vm::VM& vm, const PartFootprint& part, const std::set<int16_t>& group, std::string& reason) {
    if (!vm.walkMap) return 0;
    const vm::Object& b = *part.object;
    const bool bTavi = b.isPerson();
    if (bTavi && (b.personData().data[vm::person::Flags] & 0x2)) return 0;
    const vm::TilePos centre = vm::tileAt(part.position.x, part.position.y, part.position.level);
    const int bFlags = b.data[word::Flags];
    const bool bDiagonal = isDiagonalWallObject(b);
    // Either 0 or 0x1000. Two objects can overlap-conflict when both have the bit or both lack it;
    // a mixed pair is passed over.
    const int bSameBit = placementFlags(b) & flag::SameBitOverlap;
    // One walk of the object table for the 5 by 5 tiles around.
    const std::vector<std::vector<int16_t>> around = vm.objectsAroundTile(centre, 2);
    // The list runs over dy fastest: (-2, -2) is entry 0, the centre 12 and (2, 2) entry 24.
    const auto onTile = [&](int dx, int dy) -> const std::vector<int16_t>& { return around[static_cast<size_t>((dx + 2) * 5 + dy + 2)]; };
    const auto inMap = [&](int dx, int dy) { return vm.walkMap->contains({centre.x + dx, centre.y + dy, centre.level}); };

    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!inMap(dx, dy)) continue;
            for (int16_t id : onTile(dx, dy)) {
                const vm::Object* found = vm.objectById(id);
                if (!found || group.count(id)) continue;
                const vm::Object& m = *found;
                // Wall sharing concerns objects on the very same tile, and is tested before the
                // flags below can excuse the pair.
                if (dx == 0 && dy == 0) {
                    if (const int code = wallConflict(vm, b, part.position, part.facing, m)) {
                        reason = label(m) + (code == 23 ? " uses that wall" : " is in the way (exclusive placement)");
                        return code;
                    }
                }
                const bool mTavi = m.isPerson();
                const int mFlags = m.data[word::Flags];
                // When a person is placed, 0x10 or 0x4 on either side lifts the conflict. When the
                // person is the one standing there, the placed object's flags alone count. Between
                // two objects the bits are 0x4 and 0x2.
                const bool exclusive = bTavi   ? !(bFlags & 0x14) && !(mFlags & 0x14)
                                       : mTavi ? !(bFlags & 0x14)
                                               : !(bFlags & 0x6) && !(mFlags & 0x6);
                if (!exclusive || bSameBit != (placementFlags(m) & flag::SameBitOverlap)) continue;
                bool overlap = false;
                if (bTavi && mTavi) {
                    // Two people are compared by the distance of their centres: 0.2 apart in both
                    // x and y is 0.2828, still too close.
                    overlap = std::hypot(m.x - part.position.x, m.y - part.position.y) < 0.283f;
                } else if (bDiagonal) {
                    // A diagonal wall object is measured by its shapes 0 and 2 in place of its
                    // ordinary rectangles.
                    const std::vector<vm::FootprintRect> theirs = vm.objectFootprint(m);
                    overlap = anyOverlap(theirs, part.shape0) || anyOverlap(theirs, part.shape2);
                } else if (mTavi && !(b.data[word::MoreFlags] & 0x4000)) {
                    overlap = std::any_of(part.rects.begin(), part.rects.end(),
                                          [&](const vm::FootprintRect& r) { return circleHits(m.x, m.y, 0.3f, r); });
                } else if (!bTavi && isDiagonalWallObject(m)) {
                    overlap = anyOverlap(part.rects, vm.objectFootprintShape(m, 0)) ||
                              anyOverlap(part.rects, vm.objectFootprintShape(m, 2));
                } else {
                    overlap = anyOverlap(part.rects, vm.objectFootprint(m));
                }
                // The overlap test comes first: it runs no trees.
                if (!overlap || allowsOverlap(vm, b, m) || allowsOverlap(vm, m, b)) continue;
                if (debugPlacement()) {
                    std::fprintf(stderr, "  %s at (%.3f,%.3f) dir %d vs %s at (%.3f,%.3f) dir %d\n", label(b).c_str(),
                                 part.position.x, part.position.y, part.facing, label(m).c_str(), double(m.x),
                                 double(m.y), m.data[vm::data::Facing]);
                    printFootprints("me", part.rects);
                    printFootprints("it", vm.objectFootprint(m));
                }
                reason = mTavi ? "a Tavi is in the way" : label(m) + " is in the way";
                return 12;
            }
        }
    }
    // The outer ring is looked at for diagonal wall objects, so a person being placed is done
    // here.
    if (bTavi) return 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // Keeps the 16 tiles at distance 2; the inner nine have been dealt with above.
            if (std::max(std::abs(dx), std::abs(dy)) != 2 || !inMap(dx, dy)) continue;
            for (int16_t id : onTile(dx, dy)) {
                const vm::Object* found = vm.objectById(id);
                if (!found || group.count(id)) continue;
                const vm::Object& m = *found;
                const bool mDiagonal = isDiagonalWallObject(m);
                // At this distance a pair counts if at least one of them is a diagonal wall
                // object, neither has 0x6 in its flags and their 0x1000 bits agree.
                if (!(bDiagonal || mDiagonal) || (bFlags & 0x6) || (m.data[word::Flags] & 0x6) ||
                    bSameBit != (placementFlags(m) & flag::SameBitOverlap)) {
                    continue;
                }
                bool overlap = false;
                if (mDiagonal) {
                    overlap = anyOverlap(part.rects, vm.objectFootprintShape(m, 0)) ||
                              anyOverlap(part.rects, vm.objectFootprintShape(m, 2));
                } else {
                    const std::vector<vm::FootprintRect> theirs = vm.objectFootprint(m);
                    overlap = anyOverlap(theirs, part.shape0) || anyOverlap(theirs, part.shape2);
                }
                if (!overlap || allowsOverlap(vm, b, m) || allowsOverlap(vm, m, b)) continue;
                reason = label(m) + " is in the way";
                return 12;
            }
        }
    }
    return 0;
}

// Moves the real objects, measures them and restores them, because the VM computes a footprint
// from an object's current state. An early return between the first and the last loop would leave
// the group standing at the tested place.
std::vector<PartFootprint> footprintsAt(vm::VM& vm, const vm::PlacementResult& result, bool preciseGiven) {
    struct Saved {
        vm::Object* object;
        vm::ObjectPosition position;
        int16_t facing;
    };
    std::vector<Saved> saved;
    std::vector<std::pair<vm::Object*, vm::ObjectPosition>> placed;
    for (const vm::PartPlacement& entry : result.parts) {
        vm::Object* object = vm.objectById(entry.id);
        if (!object) continue;
        saved.push_back({object, {object->x, object->y, object->level, object->altitude, object->position5},
                         object->data[vm::data::Facing]});
        // Negative coordinates mean off the lot; an object inside a container counts as out of
        // play too, since its position is the container's.
        const bool outOfPlay = object->x < 0 || object->y < 0 || object->data[vm::data::Container] != 0;
        const vm::ObjectPosition centre{static_cast<float>(entry.x) + 0.5f, static_cast<float>(entry.y) + 0.5f,
                                        entry.level, -1000.0f, 0};
        vm::ObjectPosition at = centre;
        // An object out of play takes the precise position the caller gave; one on the lot
        // keeps its place inside the tile.
        if (entry.hasExplicitPosition || (outOfPlay && preciseGiven)) {
            at = entry.explicitPosition;
        } else if (!outOfPlay && vm::tileAt(object->x, object->y, object->level) == vm::TilePos{entry.x, entry.y, entry.level}) {
            at = saved.back().position;
        }
        object->x = at.x;
        object->y = at.y;
        object->level = at.level;
        object->altitude = at.altitude;
        object->position5 = at.fifth;
        object->data[vm::data::Facing] = static_cast<int16_t>(result.facing);
        placed.emplace_back(object, at);
    }
    std::vector<PartFootprint> footprints;
    // A second loop, so that the whole group stands in its new place before the first part is
    // measured.
    for (const auto& [object, at] : placed) {
        PartFootprint part;
        part.object = object;
        part.position = at;
        part.facing = result.facing;
        part.rects = vm.objectFootprint(*object);
        if (isDiagonalWallObject(*object)) {
            part.shape0 = vm.objectFootprintShape(*object, 0);
            part.shape2 = vm.objectFootprintShape(*object, 2);
        }
        footprints.push_back(std::move(part));
    }
    // Restores position and facing, the fields written above. The pointers in the returned
    // footprints therefore lead to objects at their old place, and callers must use the part's own
    // position and facing.
    for (const Saved& s : saved) {
        s.object->x = s.position.x;
        s.object->y = s.position.y;
        s.object->level = s.position.level;
        s.object->altitude = s.position.altitude;
        s.object->position5 = s.position.fifth;
        s.object->data[vm::data::Facing] = s.facing;
    }
    return footprints;
}

vm::PlacementResult testPlacement(vm::VM& vm, int16_t id, vm::TilePos tile, int facing, bool allowSurface,
                                  const std::optional<vm::ObjectPosition>& precise) {
    vm::PlacementResult result;
    result.level = tile.level;
    result.facing = normalizeFacing(facing);
    const vm::Object* lead = vm.objectById(id);
    if (!lead || !lead->definition) return failed(std::move(result), 14, "no such object");
    if (!vm.walkMap) return failed(std::move(result), 2, "no lot");

    const std::vector<int16_t> parts = groupParts(vm, id);
    // The group as a set of ids lets the checks skip the object's own parts, which may still stand
    // on the tested tiles.
    const std::set<int16_t> group(parts.begin(), parts.end());
    // The asked object need not be the group's lead. Its own offset is subtracted from each
    // part's, so it lands on the given tile: if it has offset (0, 1) and another part (0, 0), tile
    // (10, 7) puts the other on (10, 6).
    const auto [leadX, leadY] = rotateOffset(lead->definitionWord(kSubIndexWord), result.facing);
    const int leadLevel = lead->definitionWord(kLevelOffsetWord);
    std::set<std::tuple<int, int, int>> tiles;
    for (int16_t partId : parts) {
        const vm::Object& part = *vm.objectById(partId);
        std::pair<int, int> offset{0, 0};
        int levelOffset = 0;
        if (part.definition) {
            if (part.definitionWord(kMasterWord) != 0) offset = rotateOffset(part.definitionWord(kSubIndexWord), result.facing);
            // Levels are relative to the asked object as well: with its offset 0 and a part's
            // offset 1, tile level 1 puts that part on level 2.
            levelOffset = part.definitionWord(kLevelOffsetWord) - leadLevel;
        }
        vm::PartPlacement entry;
        entry.id = partId;
        entry.x = tile.x + offset.first - leadX;
        entry.y = tile.y + offset.second - leadY;
        entry.level = tile.level + levelOffset;
        if (precise) {
            // Shifts the precise point by whole tiles for each part, so the parts keep their
            // distances. footprintsAt uses it for parts that are out of play.
            entry.explicitPosition = {precise->x + static_cast<float>(offset.first - leadX),
                                      precise->y + static_cast<float>(offset.second - leadY),
                                      precise->level + levelOffset, -1000.0f, precise->fifth};
        }
        tiles.insert({entry.x, entry.y, entry.level});
        result.parts.push_back(entry);
    }

    // Surfaces take single-part groups. A slot that fits ends the test at once, so none of the
    // floor, wall or overlap rules below are applied.
    if (allowSurface && parts.size() == 1) {
        const auto heights = static_cast<uint16_t>(lead->data[word::Heights]);
        bool tooBig = false;
        for (int16_t containerId : vm.objectsOnTile(tile)) {
            const vm::Object* container = vm.objectById(containerId);
            if (!container || group.count(containerId) || container->isPerson()) continue;
            const std::vector<SlotEntry> slots = containerSlots(vm, *container);
            for (size_t i = 0; i < slots.size(); ++i) {
                const int32_t height = slots[i].height;
                if (height < 1 || height > 16 || !(heights >> (height - 1) & 1)) continue;
                const int16_t held = vm.objectInContainerSlot(containerId, static_cast<int16_t>(i));
                // A slot already held by the object itself counts as free.
                if (held != 0 && !group.count(held)) continue;
                if (lead->data[word::Size] < container->data[word::Capacity]) {
                    result.container = containerId;
                    result.slot = static_cast<int32_t>(i);
                    result.ok = true;
                    return result;
                }
                // Remembers that a free slot of the right height was found, and goes on looking
                // for a larger container on the tile.
                tooBig = true;
            }
        }
        // An object that may also stand at height 1 (bit 0) falls through to the floor test, and
        // the full surface is not reported.
        if (tooBig && !(heights & 1)) return failed(std::move(result), 15, "the surface cannot hold it");
    }

    const std::vector<PartFootprint> footprints = footprintsAt(vm, result, precise.has_value());
    for (const PartFootprint& part : footprints) {
        // The search finds its entry, since footprintsAt builds its list from these same parts.
        const auto entry = std::find_if(result.parts.begin(), result.parts.end(),
                                        [&](const vm::PartPlacement& p) { return p.id == part.object->id; });
        const vm::TilePos at{entry->x, entry->y, entry->level};
        if (std::optional<Refusal> refusal = tileRefusal(vm, part, at, group, tiles)) {
            return failed(std::move(result), refusal->code, std::move(refusal->reason));
        }
        std::string reason;
        // Comes after tileRefusal because it may run object functions; a place ruled out by the
        // lot itself needs none.
        if (const int code = exclusiveConflict(vm, part, group, reason)) return failed(std::move(result), code, reason);
        // Bit 0 of the heights stands for the floor. Being last, this refusal shows when the place
        // itself was fine.
        if (!(part.object->data[word::Heights] & 1)) return failed(std::move(result), 25, "needs a surface");
    }
    result.ok = true;
    return result;
}

// Tries quarter turns from the asked facing, so 3 leads to 3, 5, 7 and 1. It returns the asked
// facing when none passes, so the caller must test again to know whether the object fits.
int bestFacing(vm::VM& vm, int16_t id, vm::TilePos tile, int facing) {
    for (int turn = 0; turn < 8; turn += 2) {
        if (testPlacement(vm, id, tile, facing + turn, false, std::nullopt).ok) return normalizeFacing(facing + turn);
    }
    return normalizeFacing(facing);
}

std::pair<int16_t, int> bestFacingOfPair(vm::VM& vm, int16_t first, int16_t second, vm::TilePos tile, int facing) {
    // The first object gets its four facings before the second is tried, so it wins when both fit.
    // With no fit the answer names the first, even if its id is 0.
    for (const int16_t id : {first, second}) {
        if (id == 0 || !vm.objectById(id)) continue;
        for (int turn = 0; turn < 8; turn += 2) {
            if (testPlacement(vm, id, tile, facing + turn, false, std::nullopt).ok) return {id, normalizeFacing(facing + turn)};
        }
    }
    return {first, normalizeFacing(facing)};
}

bool pointInFront(const vm::VM& vm, int16_t id, float x, float y) {
    const vm::Object* object = vm.objectById(id);
    if (!object || !object->definition) return false;
    const auto [dx, dy] = vm::dirOffset(object->data[vm::data::Facing]);
    // The sign of a cross product tells on which side of the line through the object along its
    // facing the point lies. With offset (1, 0) and the object at (5.5, 5.5), the point (5.5, 7)
    // gives 1.5 and is in front. A point on the line gives 0 and is not, except for type 10, where
    // the answer is reversed.
    const bool inFront = (y - object->y) * static_cast<float>(dx) - (x - object->x) * static_cast<float>(dy) > 0;
    return type(*object) == 10 ? !inFront : inFront;
}

bool groupNeedsWall(const vm::VM& vm, int16_t id) {
    for (int16_t part : groupParts(vm, id)) {
        // 0x5f gathers the bits that ask for a wall: 0xf for the four sides, 0x10 and 0x40 for the
        // diagonals.
        if (const vm::Object* object = vm.objectById(part); object && (object->data[word::WallPlacement] & 0x5f)) return true;
    }
    return false;
}

bool isDiagonalWallObject(const vm::Object& object) {
    // Narrower than the diagonal test in tileRefusal, which lets type 9 through as well.
    return type(object) == 8 && (object.data[word::WallPlacement] & (0x10 | 0x40));
}

bool isSpecialFootprintGuid(const vm::Object& object) {
    if (!object.definition) return false;
    static constexpr std::array<uint32_t, 6> kSpecial = {0x000007C4, 0x4C859106, 0x6CD4A8BC,
                                                         0xACC53DFF, 0xEC85F0F3, 0xECFEDB37};
    const uint32_t guid = vm::objdGuid(*object.definition);
    return std::find(kSpecial.begin(), kSpecial.end(), guid) != kSpecial.end();
}

bool needsDefaultFootprint(vm::VM& vm, const vm::Object& object) {
    // Not the exact opposite of usesModelFootprint: an object that conforms to the ceiling, is not
    // in the list and is not of type 5 gets false from both.
    return !isSpecialFootprintGuid(object) && !vm.conformsToCeiling(object);
}

bool usesModelFootprint(vm::VM& vm, const vm::Object& object) {
    // The listed GUIDs use the model whatever their type; other objects must be of type 5, conform
    // to the ceiling and not be a person.
    return isSpecialFootprintGuid(object) || (!object.isPerson() && type(object) == 5 && vm.conformsToCeiling(object));
}

}  // namespace qvt::placement
