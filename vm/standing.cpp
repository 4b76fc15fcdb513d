// Standing and blocking tests: whether a person may stand at a point or on a tile,
// whether an object is an obstacle for people, whether two objects may overlap, and how
// good a candidate route goal is.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "platform/environment.h"
#include "res/object_definition.h"
#include "vm/code_library.h"
#include "vm/footprint.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The parts of a multi-tile object share their lead's id, so comparing these ids treats the whole
// object as one. A lead word of 0 means the object stands alone and is its own group.
int16_t groupIdOf(const Object& object) {
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

bool between(int value, int a, int b) { return value >= std::min(a, b) && value <= std::max(a, b); }

// The stair runs: a point on a run's tiles may always be stood on.
bool onStairSpan(const WalkMap& map, TilePos tile) {
    // A run covers the box between its two ends on both its bottom and its top level. The ends may
    // come in either order: with bottomX 5 and topX 2, a tile at x 3 lies on the run.
    if (!map.contains(tile)) return false;
    for (const WalkMap::Ramp& ramp : map.ramps()) {
        if (tile.level != ramp.bottomLevel && tile.level != ramp.topLevel) continue;
        if (between(tile.x, ramp.bottomX, ramp.topX) && between(tile.y, ramp.bottomY, ramp.topY)) return true;
    }
    return false;
}

// Projects the point onto the line and clamps the position t to the segment, so beyond an end the
// distance is to that end. `length` is the squared length; a segment of zero length keeps t at 0
// and measures to its first point.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

namespace {

// Empty until the first question, then holds the answer, so a later change of the environment
// variable goes unnoticed until the reset.
std::optional<bool> stairSwitch;

}  // namespace

bool stairsOutOfPlanner() {
    if (!stairSwitch) stairSwitch = env::isSet("QVT_STAIRS_OUT_OF_PLANNER");
    return *stairSwitch;
}

void resetStairSwitchForTesting() { stairSwitch.reset(); }

// People, objects in a container and objects at a negative coordinate never block. The
// definition's type word can exempt an object next, and the flag words decide the rest. An object
// without a definition, or with one under eight words, goes straight to the flags.
bool Object::plannerBlocking() const {
    if (x < 0 || y < 0 || person || data[data::Container] != 0) return false;
    if (definition && objdWordCount(*definition) >= 8) {
        const bool stairsAreObstacles = stairsOutOfPlanner();
        const uint16_t type = definitionWord(objd_word::Type);
        if (type == 8 || type == 9 || type == 12) {
            // Word 73 exists only in a definition of at least 74 words, so the count is tested
            // before the read.
            if (!(objdWordCount(*definition) >= 74 && definitionWord(73) == 147)) return false;
        } else if ((type == 10 || type == 11) && !stairsAreObstacles) {
            return false;
        }
    }
    return (data[42] & 0x1000) == 0 && (data[data::Flags] & (0x04 | 0x10)) == 0;
}

// Throws without a walk map, which ends canStandAt and tileCanStand; clearance and evaluateGoal
// test the map themselves and return a value instead.
const WalkMap& VM::world() const {
    if (!walkMap) throw VMError("no world (positions need a lot)");
    return *walkMap;
}

// The result is sorted because the callers look groups up by binary search. Ids without an object
// are dropped, and naming one part of a multi-tile object ignores all its parts.
std::vector<int16_t> VM::ignoredGroups(std::span<const int16_t> ignored) const {
    std::vector<int16_t> groups;
    for (int16_t id : ignored) {
        if (const Object* object = objectById(id)) groups.push_back(groupIdOf(*object));
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

bool VM::canStandAt(float x, float y, int level, std::span<const int16_t> ignored) {
    const WalkMap& map = world();
    const TilePos tile = tileAt(x, y, level);
    // This comes before the walkable test, so a stair tile is accepted even if the map calls it
    // unwalkable or an object covers it.
    if (onStairSpan(map, tile)) return true;
    if (!map.isWalkable(tile)) return false;
    const std::vector<int16_t> groups = ignoredGroups(ignored);
    const FootprintRect box = personBox(nullptr, x, y);
    // One pass over the table for the nine tiles, in the order of nine single-tile queries.
    for (const std::vector<int16_t>& ids : objectsAroundTile(tile, 1)) {
        for (int16_t id : ids) {
            const Object* object = objectById(id);
            if (!object || !object->plannerBlocking() ||
                std::binary_search(groups.begin(), groups.end(), groupIdOf(*object))) {
                continue;
            }
            for (const FootprintRect& rect : objectFootprint(*object)) {
                if (overlaps(box, rect)) return false;
            }
        }
    }
    return true;
}

// Coarser than canStandAt: an object counts by the tile its position falls in, not by its
// footprint, so one placed on the next tile does not block this one.
bool VM::tileCanStand(TilePos tile, std::span<const int16_t> ignored) {
    const WalkMap& map = world();
    if (onStairSpan(map, tile)) return true;
    if (!map.isWalkable(tile)) return false;
    const std::vector<int16_t> groups = ignoredGroups(ignored);
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || object->level != tile.level || !object->plannerBlocking()) continue;
        if (std::floor(object->x) != tile.x || std::floor(object->y) != tile.y) continue;
        if (!std::binary_search(groups.begin(), groups.end(), groupIdOf(*object))) return false;
    }
    return true;
}

// A yes needs a run that finished with a non-zero result; no run, or one that ended in another
// state, is a no.
bool VM::runIntersectionTest(const Object& object, int16_t otherId) {
    const int16_t args[] = {otherId};
    const std::optional<Thread> run = runFunctionNow(object.id, 5, 4, args);
    return run && run->state == ThreadState::Finished && run->finalResult != 0;
}

bool VM::mayIntersect(const Object& a, const Object& b) {
    // The ids are copied first and both objects looked up again before the second test, because
    // the first one runs object code that may remove either of them.
    const int16_t bId = b.id;
    const int16_t aId = a.id;
    if (runIntersectionTest(a, bId)) return true;
    const Object* other = objectById(bId);
    return other && objectById(aId) && runIntersectionTest(*other, aId);
}

// Looks at the nine tiles around the point and gives 1e9 when they hold no wall. At (2.25, 3.5) a
// wall on the low-x edge of tile 2 gives 0.25, which evaluateGoal refuses as below 0.3.
float VM::clearance(float x, float y, int level) const {
    double best = 1e9;
    if (!walkMap) return static_cast<float>(best);
    const int fx = tileCoordinate(x);
    const int fy = tileCoordinate(y);
    for (int i = fx - 1; i <= fx + 1; ++i) {
        for (int j = fy - 1; j <= fy + 1; ++j) {
            const TilePos tile{i, j, level};
            if (!walkMap->contains(tile)) continue;
            // A diagonal wall is measured as a point at the tile's centre. For straight walls two
            // edges per tile are enough, as the other two belong to the neighbours visited in the
            // same loop.
            if (walkMap->hasDiagonalWall(tile)) best = std::min(best, std::hypot(x - (i + 0.5), y - (j + 0.5)));
            if (walkMap->wallBetween(tile, -1, 0)) best = std::min(best, segmentDistance(x, y, i, j, i, j + 1));
            if (walkMap->wallBetween(tile, 0, -1)) best = std::min(best, segmentDistance(x, y, i, j, i + 1, j));
        }
    }
    return static_cast<float>(best);
}

// The first test that fails gives the result: 0 off the map, 2 another room, 3 no clear line, 4
// too near a wall, 5 not walkable, 1 an object, 6 a person; 7 is a usable goal. The penalty adds
// up on the way: another room, a clearance of 0.35 and one doorway make 10 + 10 + 5 = 25.
int VM::evaluateGoal(const Object* target, TilePos origin, float x, float y, int level, bool allowOtherRoom,
                     int16_t personId, float& penalty) {
    penalty = 0;
    const TilePos tile = tileAt(x, y, level);
    if (!walkMap || !walkMap->contains(tile)) return 0;
    const WalkMap& map = *walkMap;
    if (map.roomAt(tile) != map.roomAt(origin)) {
        if (!allowOtherRoom) return 2;
        penalty += 10;
    }
    if (!(tile == origin) && !map.clearLine(origin, tile)) return 3;
    const float room = clearance(x, y, level);
    if (room < 0.3f) return 4;
    if (room < 0.4f) penalty += 10;
    if (!map.isWalkable(tile)) return 5;

    const int16_t targetGroup = target ? groupIdOf(*target) : 0;
    const int16_t targetId = target ? target->id : 0;
    const FootprintRect box = personBox(objectById(personId), x, y);
    for (const std::vector<int16_t>& ids : objectsAroundTile(tile, 1)) {
        for (int16_t id : ids) {
            const Object* object = objectById(id);
            if (!object || (target && groupIdOf(*object) == targetGroup) || !object->plannerBlocking()) continue;
            for (const FootprintRect& rect : objectFootprint(*object)) {
                if (!overlaps(box, rect)) continue;
                // The person is looked up afresh for each overlap, since the intersection test
                // runs object code. Without a person an overlap is a refusal.
                const Object* person = objectById(personId);
                if (!person || !mayIntersect(*object, *person)) return 1;
                // The test's answer holds for the whole object, so its other rectangles need no
                // look.
                break;
            }
        }
    }
    for (int16_t id : persons()) {
        if (id == personId || id == targetId) continue;
        const Object* other = objectById(id);
        if (!other || other->x < 0 || other->y < 0 || other->level != level || other->data[data::Container] != 0) {
            continue;
        }
        const Object* person = objectById(personId);
        if (std::hypot(other->x - x, other->y - y) < 0.283f && !(person && mayPass(*person, *other))) return 6;
    }
    for (const WalkMap::Doorway& doorway : map.doorways()) {
        if (doorway.x == tile.x && doorway.y == tile.y && doorway.level == tile.level) penalty += 5;
    }
    return 7;
}

// The flags of either side settle it without running code; only then is the intersection test
// asked, b's first.
bool VM::mayPass(const Object& a, const Object& b) {
    auto passesThrough = [](const Object& o) {
        return (o.data[data::Flags] & 0x14) != 0 || (o.person && (o.person->data[person::Flags] & 8) != 0);
    };
    return passesThrough(a) || passesThrough(b) || mayIntersect(b, a);
}

}  // namespace qvt::vm
