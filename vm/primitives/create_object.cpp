// Create New Object Instance (opcode 42): creates every part of an object from the
// definition of a GUID, runs its Inits, places it in front of, at or in a slot of another
// object, or leaves it out of the world, and makes it the frame's stack object. Whatever
// keeps the object from being made or kept takes the second branch; only operands that
// cannot be obeyed are errors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/environment.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/primitives/snap.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Bits of operand byte 5. When several GUID sources are set, the neighbor wins over the stored
// GUID, that over the temps, and those over the operand. The two pass flags exclude each other.
constexpr uint8_t kSameGuidBlocks = 0x01, kPassStackObject = 0x02, kFromNeighbor = 0x04, kAnyObjectBlocks = 0x08,
                  kPassTempZero = 0x10, kFaceLikeStackObject = 0x20, kStoredGuid = 0x40, kGuidFromTemps = 0x80;
constexpr uint8_t kCopyMaterials = 0x02;  // byte 10

// Negative coordinates mark an object that stands out of the world.
bool inWorld(const Object& object) { return object.x >= 0 && object.y >= 0; }

TilePos tileOf(const ObjectPosition& position) {
    return tileAt(position.x, position.y, position.level);
}

// Where the new object goes: a position whose tile is the target, a container slot, or
// neither (out of the world).
struct Target {
    // targetOf fills either the position or the container. Both stay empty for mode 6, and also
    // when the source object of a position is out of the world; the caller tells the two cases
    // apart by the mode.
    std::optional<ObjectPosition> position;
    Object* container = nullptr;
    int slot = 0;
};

// The object's position moved one tile in the direction, when it is in the world.
std::optional<ObjectPosition> stepFrom(const Object& object, int direction) {
    if (!inWorld(object)) return std::nullopt;
    const auto [dx, dy] = dirOffset(direction);
    // The fraction within the tile is kept: (3.5, 4.5) with an offset of (1, 0) becomes (4.5,
    // 4.5).
    return ObjectPosition{object.x + static_cast<float>(dx), object.y + static_cast<float>(dy), object.level};
}

// An id that names no object is an operand that cannot be obeyed, so it throws instead of taking
// the second branch.
Object& sourceObject(Context& context, int16_t id) {
    Object* object = context.vm.objectById(id);
    if (!object) throw VMError(50, "");
    return *object;
}

int16_t localValue(Context& context, uint8_t local) {
    if (local >= context.frame.locals.size()) throw VMError(8, "local " + std::to_string(local));
    return context.frame.locals[local];
}

// Turns the placement mode into a target without changing anything in the world. Modes 1, 2, 4 and
// 10 choose a container, 6 chooses nothing, and the others a position. There is no default case,
// so the caller has to reject modes above 10 first.
Target targetOf(Context& context, uint8_t mode) {
    Target target;
    switch (mode) {
        case 0: {
            const Object& me = context.threadObject();
            target.position = stepFrom(me, me.data[data::Facing]);
            break;
        }
        case 1:
        case 2:
            target.container = &context.threadObject();
            break;
        case 3: {
            const Object& stack = context.stackObject();
            target.position = stepFrom(stack, stack.data[data::Facing]);
            break;
        }
        case 4:
            target.container = &context.stackObject();
            target.slot = context.operandByte(9);
            break;
        case 5: {
            const Object& me = context.threadObject();
            if (inWorld(me)) target.position = ObjectPosition{me.x, me.y, me.level};
            break;
        }
        case 6:
            break;
        case 7: {
            if (context.frame.params.empty()) throw VMError(8, "no parameter 0");
            const Object& source = sourceObject(context, context.frame.params[0]);
            if (inWorld(source)) target.position = ObjectPosition{source.x, source.y, source.level};
            break;
        }
        case 8: {
            const Object& source = sourceObject(context, localValue(context, context.operandByte(6)));
            if (inWorld(source)) target.position = ObjectPosition{source.x, source.y, source.level};
            break;
        }
        case 9: {
            const Object& me = context.threadObject();
            // The mask wraps the sum into 0 to 7. Facing 6 with a local of 2 gives 0, which is
            // even and steps one tile; with a local of 3 it gives 1, which is odd and stays on the
            // object's own position.
            const int direction = (me.data[data::Facing] + localValue(context, context.operandByte(6))) & 7;
            // Has to come before the stepFrom result is dereferenced, which is empty for an object
            // out of the world.
            if (!inWorld(me)) break;
            target.position = direction % 2 == 0 ? *stepFrom(me, direction) : ObjectPosition{me.x, me.y, me.level};
            break;
        }
        case 10:
            target.container = &sourceObject(context, context.thread.temps[0]);
            target.slot = context.operandByte(9);
            break;
    }
    return target;
}

// Every object whose lead (word 19, or its own id when 0) is the given one.
std::vector<int16_t> objectsLedBy(const VM& vm, int16_t lead) {
    std::vector<int16_t> group;
    for (const auto& [id, object] : vm.objects) {
        if ((object->data[data::MultiTileLead] != 0 ? object->data[data::MultiTileLead] : id) == lead) {
            group.push_back(id);
        }
    }
    return group;
}

// The group of the new object, through the placement service when there is one.
std::vector<int16_t> groupOf(VM& vm, int16_t id) {
    if (vm.services.groupParts) return vm.services.groupParts(vm, id);
    return objectsLedBy(vm, id);
}

void removeGroup(VM& vm, int16_t id) {
    // groupOf returns its own list of ids, so removing objects does not disturb the loop.
    for (int16_t part : groupOf(vm, id)) vm.removeObject(part);
}

}  // namespace

// Works in three stages. The definition, the operands and the target are checked while nothing has
// been made yet; then the object is instantiated, given its person data and initialised; last it
// is placed, and its group is removed again if it does not fit. Inits and services can remove
// objects, so pointers are looked up again by id between the stages.
Exit createNewObjectInstance(Context& context) {
    VM& vm = context.vm;
    const uint8_t mode = context.operandByte(4);
    const uint8_t flags = context.operandByte(5);
    if (mode > 10) throw VMError("Create New Object Instance: placement " + std::to_string(mode) + " not implemented");
    if ((flags & kPassStackObject) && (flags & kPassTempZero)) throw VMError(54, "");

    uint32_t guid = context.operandU32(0);
    if (flags & kGuidFromTemps) {
        // Temp 0 is the low half and temp 1 the high half: 0x5678 and 0x1234 give 0x12345678.
        // Without the casts to uint16_t a negative temp 0 would set the whole high half through
        // sign extension.
        guid = static_cast<uint16_t>(context.thread.temps[0]) |
               static_cast<uint32_t>(static_cast<uint16_t>(context.thread.temps[1])) << 16;
    }
    if (flags & kStoredGuid) guid = context.threadObject().substituteGuid;
    const NeighborRecord* neighbor = nullptr;
    if (flags & kFromNeighbor) {
        // With this flag the frame's stack object holds a neighbor id, not the id of an object in
        // the world.
        neighbor = vm.neighbor(context.frame.stackObject);
        if (!neighbor) return Exit::False;
        guid = neighbor->guid;
    }
    const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(guid);
    if (!ref) return Exit::False;
    const Objd* objd = vm.library.objd(ref->group, ref->instance);
    if (!objd) return Exit::False;
    // Word 7 is read only when the definition is long enough to have it. The value 16 is an error,
    // while 17 just takes the second branch.
    if (objdWordCount(*objd) > 7) {
        if (objdWord(*objd, 7) == 16) throw VMError(144, hexString(guid));
        if (objdWord(*objd, 7) == 17) return Exit::False;
    }
    const bool log = env::isSet("QVT_LOG_CREATE");
    if (log) {
        std::fprintf(stderr, "t%llu %d in \"%s\" #%u creates \"%s\"\n",
                     static_cast<unsigned long long>(vm.clock.tickCount), context.thread.objectId,
                     context.frame.tree ? context.frame.tree->name.c_str() : "", context.frame.instructionIndex,
                     objdName(*objd).c_str());
    }
    const Object* materials = nullptr;
    if (context.operandByte(10) & kCopyMaterials) {
        materials = vm.objectById(context.thread.temps[5]);
        if (!materials) throw VMError(10, "object " + std::to_string(context.thread.temps[5]) + " in temp 5");
    }

    Target target = targetOf(context, mode);
    if (target.container) {
        const Object& container = *target.container;
        // A person accepts slots 0 and 1 even when its slot count is lower; any other slot must
        // lie below the count. An occupied slot refuses the object in both cases.
        const bool personHand = container.isPerson() && target.slot < 2;
        if (target.slot >= container.containerSlotCount && !personHand) return Exit::False;
        if (vm.objectInContainerSlot(container.id, static_cast<int16_t>(target.slot)) != 0) return Exit::False;
    }
    if (target.position) {
        const TilePos tile = tileOf(*target.position);
        if (flags & (kSameGuidBlocks | kAnyObjectBlocks)) {
            for (int16_t id : vm.objectsOnTile(tile)) {
                // The object running this instruction never blocks its own creation, which matters
                // for the modes that use its own tile.
                if (id == context.thread.objectId) continue;
                if (flags & kAnyObjectBlocks) return Exit::False;
                if (vm.objectById(id)->guid() == guid) return Exit::False;
            }
        }
        if (vm.walkMap) {
            const WalkMap& map = *vm.walkMap;
            if (!map.contains(tile)) return Exit::False;
            // Only mode 3 requires the tile in front of the stack object to lie in that object's
            // room.
            if (mode == 3 && map.roomAt(tile) != static_cast<uint16_t>(context.stackObject().data[data::RoomNumber])) {
                return Exit::False;
            }
            if (mode == 9) {
                const Object& me = context.threadObject();
                const auto [dx, dy] =
                    dirOffset(me.data[data::Facing] + localValue(context, context.operandByte(6)) + 4);
                if (map.wallBetween(tile, dx, dy, true)) return Exit::False;
            }
        }
    }
    // Slot containers are found again by id once objects have been made.
    const int16_t containerId = target.container ? target.container->id : 0;
    const int16_t materialsId = materials ? materials->id : 0;

    // Only the lot simulation runs the new group's Inits, past the objects there before.
    std::vector<int16_t> existing;
    if (vm.inLotSimulation) {
        existing.reserve(vm.objects.size());
        for (const auto& [id, object] : vm.objects) existing.push_back(id);
    }
    // Only the id is kept, because the object may be gone by the time it is needed again.
    const int16_t newId = vm.instantiateObjd(ref->group, ref->instance).id;

    // The object already exists at this point, so its parts have to be removed before leaving.
    // Mode 6 passes, since it asks for an object out of the world.
    if (!target.position && !target.container && mode != 6) {
        // The source object stands out of the world: nowhere to put it.
        for (int16_t id : objectsLedBy(vm, newId)) vm.removeObject(id);
        return Exit::False;
    }

    Object* created = vm.objectById(newId);
    // Room -1 also keeps the object out of the environment cells until it is given a room.
    created->data[data::RoomNumber] = -1;
    if (const Object* source = vm.objectById(materialsId); source && materialsId != newId) {
        created->materialOverrides = source->materialOverrides;
    }
    if (created->isPerson()) {
        std::array<int16_t, 170>& personData = created->person->data;
        if (neighbor) {
            // The whole array is replaced, so the neighbor id must be written after the copy or it
            // would be overwritten.
            personData = neighbor->personData;
            personData[person::NeighborId] = context.frame.stackObject;
        } else if (personData[person::NeighborId] == 0) {
            personData[person::NeighborId] = vm.neighborIdForGuid(guid);
        }
        // Comes after the neighbor's data is copied, so a record with kind 0 ends up with 1 as
        // well.
        if (personData[person::Kind] == 0) personData[person::Kind] = 1;
    }

    if (vm.inLotSimulation) vm.runInits(newId, existing);
    // Done after the Inits, which could change the facing, and before the placement test, which
    // reads it. The new object is looked up again because its Inits may have removed it.
    if (flags & kFaceLikeStackObject) {
        const Object* stack = vm.objectById(context.frame.stackObject);
        if (stack && vm.objectById(newId)) {
            for (int16_t part : groupOf(vm, newId)) {
                if (Object* object = vm.objectById(part)) object->data[data::Facing] = stack->data[data::Facing];
            }
        }
    }
    // The earlier pointer may be stale after the Inits. An object that removed itself there, or is
    // about to be removed, counts as not created.
    created = vm.objectById(newId);
    if (!created || vm.isPendingRemoval(newId)) return Exit::False;

    // Set means that the object does not fit, even if the text is empty; the text is used only for
    // the log.
    std::optional<std::string> misfit;
    if (containerId != 0) {
        Object* container = vm.objectById(containerId);
        if (!container) {
            misfit = "the container is gone";
        } else {
            // The slot is tested only with createPlacement on and a container that is not a
            // person. A nonzero code is a refusal.
            if (vm.createPlacement && !container->isPerson() && vm.services.checkSlot) {
                if (const int code = vm.services.checkSlot(vm, *created, *container, target.slot)) {
                    misfit = "error " + hexString(static_cast<uint32_t>(code)) + " in the slot";
                }
            }
            if (!misfit) {
                if (vm.services.putInSlot) {
                    vm.services.putInSlot(vm, *created, *container, target.slot);
                } else {
                    putIntoContainer(vm, *created, *container, target.slot);
                }
            }
        }
    } else if (target.position && vm.walkMap) {
        const TilePos tile = tileOf(*target.position);
        PlacementResult result;
        if (vm.services.testPlacement) {
            result = vm.services.testPlacement(vm, newId, tile, created->data[data::Facing], false, std::nullopt);
        } else {
            // Without a placement service the tile is accepted as it is, with the new object as
            // the only part.
            result.ok = true;
            result.level = tile.level;
            result.facing = created->data[data::Facing] & 7;
            result.parts = {{newId, tile.x, tile.y, tile.level, {}, false}};
        }
        // A failed test refuses the object only while createPlacement is on; otherwise the result
        // is applied all the same.
        if (!result.ok && vm.createPlacement) {
            misfit = "at (" + std::to_string(tile.x) + ", " + std::to_string(tile.y) + ", " +
                     std::to_string(tile.level) + "): " + result.reason;
        } else {
            if (vm.services.applyPlacement) {
                vm.services.applyPlacement(vm, newId, result);
            } else {
                // The half puts the object in the middle of the tile: tile (3, 4) becomes (3.5,
                // 4.5).
                vm.placeObjectAt(*created, static_cast<float>(tile.x) + 0.5f, static_cast<float>(tile.y) + 0.5f,
                                 tile.level);
            }
            if (log && (created = vm.objectById(newId))) {
                std::fprintf(stderr, "  placed at (%.3f, %.3f, %d) facing %d\n", double(created->x), double(created->y),
                             int(created->level),
                             created->data[data::Facing]);
            }
        }
    } else if (target.position) {
        // Without a walk map there is no tile to test, so the exact position is stored, fraction
        // included.
        created->x = target.position->x;
        created->y = target.position->y;
        created->level = target.position->level;
        created->altitude = -1000.0f;
        created->position5 = 0;
    }
    if (misfit) {
        if (log) {
            std::fprintf(stderr, "  \"%s\" does not fit%s%s\n", objdName(*objd).c_str(), misfit->empty() ? "" : ": ",
                         misfit->c_str());
        }
        removeGroup(vm, newId);
        return Exit::False;
    }

    // The new object's main thread gets its arguments only now, after the Inits and the placement.
    // Parameter 0 is temp 0 or, with kPassStackObject, the id of the creating thread's object.
    if ((flags & (kPassStackObject | kPassTempZero)) && vm.inLotSimulation) {
        if (Thread* main = vm.mainThread(newId); main && !main->frames.empty()) {
            Frame& first = main->frames.front();
            if (flags & kPassStackObject) first.stackObject = context.frame.stackObject;
            if (!first.params.empty()) {
                first.params[0] = flags & kPassTempZero ? context.thread.temps[0] : context.thread.objectId;
            }
        }
    }
    // Changed last and only on success: the steps above still read the old value, and the second
    // branch leaves it untouched.
    context.frame.stackObject = newId;
    return Exit::True;
}

}  // namespace qvt::vm
