// Tile occupancy: which objects stand on a tile. There is no spatial index; each query is
// one pass over the object table, in table (ascending id) order.
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

// In the world and not inside a container: only such objects stand on tiles.
bool standsOnTiles(const Object& object) {
    return object.x >= 0 && object.y >= 0 && object.data[data::Container] == 0;
}

TilePos tileOf(const Object& object) {
    return {tileCoordinate(object.x), tileCoordinate(object.y), object.level};
}

}  // namespace

std::vector<int16_t> VM::objectsOnTile(TilePos tile) const {
    std::vector<int16_t> ids;
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (object && standsOnTiles(*object) && tileOf(*object) == tile) ids.push_back(object->id);
    }
    return ids;
}

std::vector<std::vector<int16_t>> VM::objectsAroundTile(TilePos tile, int r) const {
    if (r < 0) return {};
    const uint64_t side = 2 * static_cast<uint64_t>(r) + 1;
    std::vector<std::vector<int16_t>> around;
    if (side * side > around.max_size()) throw std::length_error("objectsAroundTile");
    around.resize(static_cast<size_t>(side * side));
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || !standsOnTiles(*object) || object->level != tile.level) continue;
        const TilePos at = tileOf(*object);
        const int64_t dx = static_cast<int64_t>(at.x) - tile.x;
        const int64_t dy = static_cast<int64_t>(at.y) - tile.y;
        if (std::abs(dx) > r || std::abs(dy) > r) continue;
        around[static_cast<size_t>((dx + r) * static_cast<int64_t>(side) + (dy + r))].push_back(object->id);
    }
    return around;
}

std::vector<int16_t> VM::objectsOnTileWithContents(TilePos tile) const {
    std::vector<int16_t> result;
    std::set<int16_t> visited;
    auto visit = [&](auto& self, int16_t id) -> void {
        if (!visited.insert(id).second) return;
        result.push_back(id);
        std::vector<std::pair<int16_t, int16_t>> contents;  // (slot, id)
        for (int16_t inner : containedObjects.ids()) {
            const Object* object = objectById(inner);
            if (!object || inner == id || object->data[data::Container] != id || isPendingRemoval(inner)) continue;
            contents.emplace_back(object->data[data::ContainerSlot], inner);
        }
        std::sort(contents.begin(), contents.end());
        for (const auto& [slot, inner] : contents) self(self, inner);
    };
    for (int16_t id : objectsOnTile(tile)) visit(visit, id);
    return result;
}

const std::vector<int16_t>& VM::persons() {
    if (personCache_.changes != objectTableChanges || personCache_.count != objectCount) {
        personCache_.ids.clear();
        for (size_t i = 0; i < objectTable.size(); ++i) {
            if (objectTable[i] && objectTable[i]->person) personCache_.ids.push_back(objectTable[i]->id);
        }
        personCache_.changes = objectTableChanges;
        personCache_.count = objectCount;
    }
    return personCache_.ids;
}

}  // namespace qvt::vm
