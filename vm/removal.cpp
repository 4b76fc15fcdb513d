/*
 * Takes objects out of the world in two ways. A scheduled removal only marks the object and its
 * contents in pendingRemoval and notes the request in removalList; the sweep later turns both into
 * one ordered list and removes from it. Destination objects skip that schedule and go as soon as a
 * check finds no person's queue aiming at them. Both ways gather ids first and call removeObject
 * afterwards, so no collection is changed while it is being walked.
 */
#include "vm/removal.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The objects whose container is `id`, in table order.
std::vector<int16_t> contentsOf(const VM& vm, int16_t id) {
    std::vector<int16_t> inner;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        // An object that names itself as its container does not count as its own content.
        if (object && object->id != id && object->data[data::Container] == id) inner.push_back(object->id);
    }
    return inner;
}

// The object and everything in it at any depth, containers first.
std::vector<int16_t> withContents(const VM& vm, int16_t id) {
    std::vector<int16_t> all = {id};
    std::set<int16_t> seen = {id};
    // The list grows while it is walked, hence the index instead of iterators. The seen set ends
    // container loops: with A in B and B in A, starting from A gives A, B and stops.
    for (size_t i = 0; i < all.size(); ++i) {
        for (int16_t inner : contentsOf(vm, all[i])) {
            if (seen.insert(inner).second) all.push_back(inner);
        }
    }
    return all;
}

}  // namespace

bool isProtectedFromRemoval(const Object& object) {
    static constexpr uint32_t kProtected[] = {0xCC7B08F8, 0x6C7B0905, 0xCC203477, 0x865A6812,
                                              0x81E6BEF9, 0xD20C0AEE, 0x39CCF441};
    const uint32_t guid = object.guid();
    return std::find(std::begin(kProtected), std::end(kProtected), guid) != std::end(kProtected);
}

// False for an unknown id, for one already pending, and for an object inside a container that is
// pending, since that container's request covers it.
bool VM::scheduleRemoval(int16_t id) {
    const Object* object = objectById(id);
    if (!object || isPendingRemoval(id)) return false;
    // Ids met on the way outward; a repeated one means the containers form a loop, and the walk
    // ends there.
    std::set<int16_t> chain = {id};
    for (int16_t container = object->data[data::Container]; container > 0;) {
        const Object* outer = objectById(container);
        if (!outer || !chain.insert(container).second) break;
        if (isPendingRemoval(container)) return false;
        if (outer->data[data::Container] == container) break;
        container = outer->data[data::Container];
    }
    for (int16_t member : withContents(*this, id)) pendingRemoval.insert(member);
    removalList.push_back(id);
    return true;
}

void VM::sweepObjects() {
    if (pendingRemoval.empty() && removalList.empty()) return;
    // In the order asked for, each container before what it holds; then anything left.
    std::vector<int16_t> order;
    std::set<int16_t> queued;
    for (int16_t id : removalList) {
        for (int16_t member : withContents(*this, id)) {
            // Contents are gathered afresh here, so an object put into the container after the
            // request is not in pendingRemoval and is not queued.
            if (pendingRemoval.count(member) && queued.insert(member).second) order.push_back(member);
        }
    }
    for (int16_t id : pendingRemoval) {
        if (queued.insert(id).second) order.push_back(id);
    }
    // Emptied before the removals run, so a request made during them waits for the next sweep.
    removalList.clear();
    pendingRemoval.clear();
    for (int16_t id : order) removeObject(id);
}

void VM::forgetUsesOf(int16_t id) {
    Object* used = objectById(id);
    for (size_t i = 0; i < objectTable.size(); ++i) {
        Object* person = objectTable[i];
        if (!person || !person->person || person->id == id) continue;
        // The use count falls by the number of links erased: a person holding two links to the
        // object lowers it by two.
        const size_t dropped =
            std::erase_if(person->person->useLinks, [id](const ObjectUseLink& link) { return link.object == id; });
        if (used) used->data[data::InUseCount] = static_cast<int16_t>(used->data[data::InUseCount] - dropped);
    }
}

void VM::markDestination(Object& object) {
    if (object.destinationFlag || object.secondTemporaryFlag) destinationObjects.insert(object.id);
}

// Drops the hold that kept this object from being collected, then runs the collection over all
// destination objects, this one included.
void VM::settleObject(int16_t id) {
    Object* object = objectById(id);
    if (!object || !object->destinationFlag) return;
    object->holdFlag = false;
    removeDestinationObjects();
}

void VM::removeDestinationObjects() {
    checkContainment();
    std::vector<int16_t> collected;
    for (int16_t id : destinationObjects.ids()) {
        const Object* object = objectById(id);
        // The flags are tested again because an id in the set may since have gone or belong to
        // another object.
        if (!object || !(object->destinationFlag || object->secondTemporaryFlag) || object->holdFlag) continue;
        bool named = false;
        for (size_t i = 0; i < objectTable.size() && !named; ++i) {
            const Object* person = objectTable[i];
            if (!person || !person->person) continue;
            for (const InteractionEntry& entry : person->person->queue) {
                if (static_cast<int16_t>(entry.targetId) == id) {
                    named = true;
                    break;
                }
            }
        }
        if (!named) collected.push_back(id);
    }
    for (int16_t id : collected) removeObject(id);
}

int16_t VM::createObjectAt(int16_t nearId, float x, float y, int level) {
    const std::optional<std::pair<float, float>> spot =
        hooks.destinationSpot ? hooks.destinationSpot(*this, nearId, x, y, level) : std::nullopt;
    if (!spot) return 0;
    // Pool tiles take the other kind of destination, on the level below when that is a
    // pool tile too.
    const TilePos tile{tileCoordinate(spot->first), tileCoordinate(spot->second), level};
    const bool onPool = walkMap->isPoolTile(tile);
    if (onPool && walkMap->isPoolTile({tile.x, tile.y, level - 1})) --level;
    std::vector<int16_t> before;
    // Taken before the new object exists, so its own id is not in the list given to runInits.
    for (const auto& [id, object] : objects) before.push_back(id);
    Object* object = instantiateByGuid(onPool ? kSpecialDestinationGuid : kDestinationGuid);
    if (!object) return 0;
    const int16_t id = object->id;
    object->destinationFlag = true;
    placeObjectAt(*object, spot->first, spot->second, level);
    // Fetched again by id, as the pointer may not outlive the placing.
    if ((object = objectById(id))) markDestination(*object);
    runInits(id, before);
    // One its Inits scheduled for removal is not there either: it goes at the sweep, and
    // an interaction given its id would name whatever takes the id next.
    auto stillThere = [&] {
        object = objectById(id);
        return object && !isPendingRemoval(id);
    };
    if (!stillThere()) return 0;
    // Puts the object back on the chosen spot, whatever its Inits did to its position.
    placeObjectAt(*object, spot->first, spot->second, level);
    if (!stillThere()) return 0;
    markDestination(*object);
    return id;
}

}  // namespace qvt::vm
