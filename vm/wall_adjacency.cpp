#include "vm/records/wall_code.h"
#include "vm/vm.h"

namespace qvt::vm {

void VM::refreshWallAdjacency(const WalkMap& before) {
    if (!walkMap || !services.updateWallAdjacency) return;
    std::vector<int16_t> changed;
    for (const Object* object : objectTable) {
        if (!object || object->x < 0 || object->y < 0 || object->data[data::Container] != 0) continue;
        const TilePos tile = tileAt(object->x, object->y, object->level);
        if (wallCode(before, tile) != wallCode(*walkMap, tile)) changed.push_back(object->id);
    }
    // Its function may add or remove objects: the list is made first.
    for (int16_t id : changed) services.updateWallAdjacency(*this, id, false);
}

}  // namespace qvt::vm
