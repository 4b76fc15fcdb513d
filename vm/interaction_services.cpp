#include "vm/interaction_services.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {

void VM::dropInteractionsWith(int16_t objectId) {
    const auto target = static_cast<uint16_t>(objectId);
    for (const auto& [id, object] : objects) {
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

std::optional<Exit> genericTaviCallExtra(Context& /*context*/, uint16_t code) {
    switch (code) {
        case 43:
            return Exit::True;
        case 52:
            return Exit::False;  // without a lot's walk map no tile is blocked
        default:
            return std::nullopt;
    }
}

}  // namespace qvt::vm
