// The room-change refresh (an object whose room changed runs its OBJf entry 7, a door
// with its two side rooms), placing an object at a position, and Turn Body Towards.
#include <cmath>
#include <deque>
#include <set>

#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

// Ids are gathered before any refresh, because refreshObjectRoom may run a tree and the table
// shouldn't be walked meanwhile. Each id is looked up again there, so an object that has gone by
// then is passed over.
void refreshChangedRooms(VM& vm) {
    std::vector<int16_t> changed;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        if (object && object->data[data::RoomNumber] != object->roomMemory.lastRoom) changed.push_back(object->id);
    }
    for (int16_t id : changed) vm.refreshObjectRoom(id);
}

void VM::refreshObjectRoom(int16_t id) {
    Object* object = objectById(id);
    if (!object) return;
    const Objd* objd = object->definition;
    const int16_t lead = object->data[data::MultiTileLead];
    // A multi-tile door answers through its lead part; its other parts refresh like ordinary
    // objects.
    const bool door = objd && objdWordCount(*objd) >= 8 && objdWord(*objd, 7) == 8 && (lead == 0 || lead == id);
    const bool wide = door && (objdWord(*objd, 13) & (0x10 | 0x40)) != 0;
    RoomMemory& memory = object->roomMemory;
    const int16_t room = object->data[data::RoomNumber];
    // A wide door goes on even when its own room is unchanged, since the rooms beside it may have
    // changed; the comparison of sides below then decides.
    if (room == memory.lastRoom && !wide) return;
    // Stored before the tree runs, so a nested refresh of an object still in this room stops at
    // the test above, unless it is a wide door.
    memory.lastRoom = room;
    if (functionTree(*object, 7) == 0) return;
    std::array<int16_t, 4> args = {room, static_cast<int16_t>(0xFFFF), 0, 0};
    if (door && walkMap && object->x >= 0 && object->y >= 0) {
        const TilePos tile{tileCoordinate(object->x), tileCoordinate(object->y),
                           object->level};
        const int facing = object->data[data::Facing];
        // An ordinary door compares its own tile with the one at facing + 4, half a turn away. A
        // wide one compares two opposite neighbors, facing - 1 and facing + 3: with facing 2 these
        // are directions 1 and 5.
        const auto [ax, ay] = wide ? dirOffset(facing - 1) : std::pair{0, 0};
        const auto [bx, by] = dirOffset(wide ? facing + 3 : facing + 4);
        const TilePos a{tile.x + ax, tile.y + ay, tile.level};
        const TilePos b{tile.x + bx, tile.y + by, tile.level};
        // If either tile is off the map, the tree still runs with the door's own room and -1, and
        // the remembered sides stay as they were.
        if (walkMap->contains(a) && walkMap->contains(b)) {
            const int32_t sideA = walkMap->roomAt(a);
            const int32_t sideB = walkMap->roomAt(b);
            if (sideA == memory.sideA && sideB == memory.sideB) return;
            memory.sideA = sideA;
            memory.sideB = sideB;
            args = {static_cast<int16_t>(sideA), static_cast<int16_t>(sideB), 0, 0};
        }
    }
    // The refresh is a service of the tick: a failing tree is reported, never thrown.
    try {
        runFunctionNow(id, 7, 1000, args);
    } catch (const std::exception& e) {
        reportOnce("room change", e.what(), "object " + std::to_string(id) + ": " + e.what());
    }
}

// The walk is breadth first, so a container is refreshed before what it holds. The visited list
// keeps containers that hold one another from looping, and the walk ends after 64 objects even if
// more are queued.
void VM::refreshWithContents(int16_t id) {
    std::vector<int16_t> visited;
    std::deque<int16_t> queue = {id};
    while (!queue.empty() && visited.size() < 64) {
        const int16_t next = queue.front();
        queue.pop_front();
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) continue;
        visited.push_back(next);
        refreshObjectRoom(next);
        for (size_t i = 0; i < objectTable.size(); ++i) {
            const Object* inner = objectTable[i];
            if (inner && inner->id != id && inner->data[data::Container] == next) queue.push_back(inner->id);
        }
    }
}

void placeObject(VM& vm, Object& object, float x, float y, int level) {
    object.x = x;
    object.y = y;
    object.level = level;
    object.altitude = -1000.0f;
    if (vm.walkMap) {
        // Must precede refreshObjectRoom, which compares this value with lastRoom. Without a walk
        // map the old room number stays.
        object.data[data::RoomNumber] = static_cast<int16_t>(vm.walkMap->roomAt(
            {tileCoordinate(x), tileCoordinate(y), level}));
    }
    vm.refreshObjectRoom(object.id);
}

Exit turnBodyTowards(Context& context) {
    const uint16_t mode = context.operandU16(0);
    Object& object = context.threadObject();
    // A remainder keeps the sign of a negative number in C++, so 8 is added and the remainder
    // taken again: -3 becomes 5.
    const int d = ((object.data[data::Facing] % 8) + 8) % 8;
    auto towardStack = [&](int turn) {
        const Object& target = context.stackObject();
        const int direction = dirOfVector(target.x - object.x, target.y - object.y);
        // A negative direction leaves the facing as it was, also in the modes that turn away from
        // the target.
        return direction < 0 ? d : direction + turn;
    };
    int facing = d;
    switch (mode) {
        case 0: case 1: break;
        case 2: case 19: case 20: case 21: facing = towardStack(0); break;
        case 3: case 22: case 23: case 24: facing = towardStack(4); break;
        // Modes 12 to 14 turn down by one to three steps, modes 15 to 17 up by as many. From
        // facing 1, mode 14 gives -2, which the wrap at the end makes 6.
        case 12: case 13: case 14: facing = d - (mode - 11); break;
        case 15: case 16: case 17: facing = d + (mode - 14); break;
        case 18: facing = d + 4; break;
        case 25: facing = context.thread.temps[0]; break;
        case 26: facing = d + context.thread.temps[0]; break;
        default:
            if (mode >= 4 && mode <= 11) {
                facing = mode - 4;
                break;
            }
            throw VMError("Turn Body Towards: mode " + std::to_string(mode) + " not implemented");
    }
    object.data[data::Facing] = static_cast<int16_t>(((facing % 8) + 8) % 8);
    return Exit::True;
}

void installTurnBodyTowards(VM& vm) { vm.registerPrimitive(22, turnBodyTowards); }

}  // namespace qvt::vm
