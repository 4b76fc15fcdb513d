#include "vm/removal.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "vm/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The objects whose container is `id`, in table order.
std::vector<int16_t> contentsOf(const VM& vm, int16_t id) {
    std::vector<int16_t> inner;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        if (object && object->id != id && object->data[data::Container] == id) inner.push_back(object->id);
    }
    return inner;
}

// The object and everything in it at any depth, containers first.
std::vector<int16_t> withContents(const VM& vm, int16_t id) {
    std::vector<int16_t> all = {id};
    std::set<int16_t> seen = {id};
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

bool VM::scheduleRemoval(int16_t id) {
    const Object* object = objectById(id);
    if (!object || isPendingRemoval(id)) return false;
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

Exit removeObjectInstance(Context& context) {
    const uint16_t target = context.operandU16(0);
    if (target > 2) throw VMError(9, "Remove Object Instance target " + std::to_string(target));
    const int16_t id = target == 0 ? context.thread.objectId : target == 1 ? context.frame.stackObject : 0;
    const Object* object = context.vm.objectById(id);
    if (!object || isProtectedFromRemoval(*object)) return Exit::False;
    context.vm.scheduleRemoval(id);
    if (id == context.thread.objectId && !(context.operandByte(2) & 0x01)) return Exit::Yield;
    return Exit::True;
}

void VM::sweepObjects() {
    if (pendingRemoval.empty() && removalList.empty()) return;
    // In the order asked for, each container before what it holds; then anything left.
    std::vector<int16_t> order;
    std::set<int16_t> queued;
    for (int16_t id : removalList) {
        for (int16_t member : withContents(*this, id)) {
            if (pendingRemoval.count(member) && queued.insert(member).second) order.push_back(member);
        }
    }
    for (int16_t id : pendingRemoval) {
        if (queued.insert(id).second) order.push_back(id);
    }
    removalList.clear();
    pendingRemoval.clear();
    for (int16_t id : order) removeObject(id);
}

void VM::forgetUsesOf(int16_t id) {
    for (size_t i = 0; i < objectTable.size(); ++i) {
        Object* person = objectTable[i];
        if (!person || !person->person || person->id == id) continue;
        std::erase_if(person->person->useLinks, [id](const ObjectUseLink& link) { return link.object == id; });
    }
}

void VM::markDestination(Object& object) {
    if (object.destinationFlag || object.secondTemporaryFlag) destinationObjects.insert(object.id);
}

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

std::optional<std::pair<float, float>> VM::destinationSpot(int16_t nearId, float x, float y, int level) {
    if (!walkMap || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const TilePos tile{static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)), level};
    if (!walkMap->contains(tile)) return std::nullopt;
    const Object* near = objectById(nearId);
    const int16_t ownGroup = near ? (near->data[data::MultiTileLead] != 0 ? near->data[data::MultiTileLead] : near->id) : 0;
    // The planner's cell test until routing provides it: a walkable tile and no obstacle's
    // footprint on the person's square there.
    auto free = [&](float px, float py) {
        const TilePos at{static_cast<int32_t>(std::floor(px)), static_cast<int32_t>(std::floor(py)), level};
        if (!walkMap->isWalkable(at)) return false;
        const FootprintRect box = personBox(nullptr, px, py);
        for (const std::vector<int16_t>& ids : objectsAroundTile(at, 1)) {
            for (int16_t id : ids) {
                const Object* object = objectById(id);
                if (!object || !object->plannerBlocking()) continue;
                const int16_t group = object->data[data::MultiTileLead] != 0 ? object->data[data::MultiTileLead] : id;
                if (ownGroup != 0 && group == ownGroup) continue;
                for (const FootprintRect& rect : objectFootprint(*object)) {
                    if (overlaps(box, rect)) return false;
                }
            }
        }
        return true;
    };
    if (free(x, y)) return std::pair{x, y};
    // The nearest cell centre within 0.45 that is free.
    constexpr float kRadius = 0.45f;
    std::optional<std::pair<float, float>> best;
    float bestDistance = kRadius;
    const int cx = static_cast<int>(std::floor(x * 8));
    const int cy = static_cast<int>(std::floor(y * 8));
    for (int i = cx - 4; i <= cx + 4; ++i) {
        for (int j = cy - 4; j <= cy + 4; ++j) {
            const float px = (static_cast<float>(i) + 0.5f) / 8;
            const float py = (static_cast<float>(j) + 0.5f) / 8;
            const float distance = std::hypot(px - x, py - y);
            if (distance > bestDistance || px < 0 || py < 0) continue;
            const TilePos at{static_cast<int32_t>(std::floor(px)), static_cast<int32_t>(std::floor(py)), level};
            if (!walkMap->contains(at) || !free(px, py)) continue;
            best = std::pair{px, py};
            bestDistance = distance;
        }
    }
    return best;
}

int16_t VM::createObjectAt(int16_t nearId, float x, float y, int level) {
    const std::optional<std::pair<float, float>> spot = destinationSpot(nearId, x, y, level);
    if (!spot) return 0;
    // The special-tile set is empty until routing fills it: always ordinary ground.
    std::vector<int16_t> before;
    for (const auto& [id, object] : objects) before.push_back(id);
    Object* object = instantiateByGuid(kDestinationGuid);
    if (!object) return 0;
    const int16_t id = object->id;
    object->destinationFlag = true;
    placeObjectAt(*object, spot->first, spot->second, level);
    if ((object = objectById(id))) markDestination(*object);
    runInits(id, before);
    object = objectById(id);
    if (!object) return 0;
    placeObjectAt(*object, spot->first, spot->second, level);
    if ((object = objectById(id))) markDestination(*object);
    return objectById(id) ? id : 0;
}

}  // namespace qvt::vm
