#include "vm/interaction/interaction_services.h"

#include <algorithm>
#include <cmath>

#include "vm/vm.h"

namespace qvt::vm {

void dropInteractionsWithObject(VM& vm, int16_t objectId) {
    const auto target = static_cast<uint16_t>(objectId);
    for (const auto& [id, object] : vm.objects) {
        if (!object->person) continue;
        PersonRecord& person = *object->person;
        if (person.queue.empty() && person.nested.empty()) continue;
        // The running entry and those before it finish by their trees; the waiting go.
        for (size_t i = person.queue.size(); i-- > 0;) {
            InteractionEntry& entry = person.queue[i];
            if (entry.targetId != target) continue;
            if (static_cast<int>(i) <= person.activeIndex) {
                entry.cancelled = 1;
            } else {
                person.queue.erase(person.queue.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        std::erase_if(person.nested, [&](const InteractionEntry& entry) { return entry.targetId == target; });
        object->refreshCurrentInteraction();
        object->refreshActiveInteractionId();
    }
}

namespace {

// Whether the tile one step in direction temp 0 is cut off from the thread's object's tile;
// temp 1 then names the first object standing there (0 for none).
Exit tileInFrontBlocked(Context& context) {
    const VM& vm = context.vm;
    const Object& me = context.threadObject();
    if (!vm.walkMap || me.x < 0 || me.y < 0) return Exit::False;
    const TilePos tile = tileAt(me.x, me.y, me.level);
    const auto [dx, dy] = dirOffset(context.thread.temps[0]);
    const TilePos next{tile.x + dx, tile.y + dy, tile.level};
    if (!vm.walkMap->contains(next)) return Exit::False;
    if (vm.walkMap->clearLine(tile, next) && !vm.walkMap->hasDiagonalWall(next)) return Exit::False;
    const std::vector<int16_t> standing = vm.objectsOnTile(next);
    context.thread.temps[1] = standing.empty() ? 0 : standing.front();
    return Exit::True;
}

}  // namespace

std::optional<Exit> genericTaviCallExtra(Context& context, uint16_t code) {
    switch (code) {
        case 43: return Exit::True;
        case 52: return tileInFrontBlocked(context);
        default: return std::nullopt;
    }
}

}  // namespace qvt::vm
