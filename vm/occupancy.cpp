// Tile occupancy: which objects stand on a tile, from the tile index, in table (ascending
// id) order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "platform/environment.h"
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

bool tileChecks() {
    // The variable is read once, at the first call, so changing the environment later has no
    // effect.
    static const bool enabled = env::isSet("QVT_CHECK_INDEXES");
    return enabled;
}

// The pass over the table that the index stands in for.
std::vector<int16_t> scanTile(std::span<Object* const> table, TilePos tile, bool contained) {
    std::vector<int16_t> ids;
    for (const Object* object : table) {
        // Position is tested before tileOf, so objects outside the world are never turned into a
        // tile. With contained set, objects inside containers are listed as well.
        if (!object || !(object->x >= 0 && object->y >= 0) || tileOf(*object) != tile) continue;
        if (contained || object->data[data::Container] == 0) ids.push_back(object->id);
    }
    return ids;
}

[[noreturn]] void tileIndexWrong(TilePos tile, const char* query) {
    std::fprintf(stderr, "quolvet: the tile index's %s of tile (%d, %d, %d) differs from the object table\n", query,
                 tile.x, tile.y, tile.level);
    std::abort();
}

}  // namespace

std::vector<int16_t> VM::objectsOnTile(TilePos tile) const {
    // The index is brought up to date before it is read. The ids it gives are used directly as
    // positions in objectTable, which a stale id could break.
    tileIndex_.refresh(objectTable, objectTableChanges);
    std::vector<int16_t> ids;
    // The index files contained objects too, so they are filtered out here.
    for (const int16_t id : tileIndex_.at(tile))
        if (objectTable[static_cast<size_t>(id)]->data[data::Container] == 0) ids.push_back(id);
    if (tileChecks() && ids != scanTile(objectTable, tile, false)) tileIndexWrong(tile, "objects");
    return ids;
}

std::vector<int16_t> VM::objectsOverTile(TilePos tile) const {
    // Copies the ids, so the caller's list does not change when the index is refreshed later.
    const std::span<const int16_t> filed = filedOverTile(tile);
    return {filed.begin(), filed.end()};
}

// Hands out a view instead of a copy, contents of containers included. Use it before the object
// table changes and the index is refreshed again; objectsOverTile gives a list to keep.
std::span<const int16_t> VM::filedOverTile(TilePos tile) const {
    tileIndex_.refresh(objectTable, objectTableChanges);
    const std::span<const int16_t> filed = tileIndex_.at(tile);
    if (tileChecks()) {
        const std::vector<int16_t> scanned = scanTile(objectTable, tile, true);
        if (!std::equal(filed.begin(), filed.end(), scanned.begin(), scanned.end()))
            tileIndexWrong(tile, "objects and contents");
    }
    return filed;
}

void VM::checkTileIndex() const {
    if (!tileChecks()) return;
    tileIndex_.refresh(objectTable, objectTableChanges);
    size_t filed = 0;
    tileIndex_.forEachTile([&](TilePos tile, std::span<const int16_t> ids) {
        const std::vector<int16_t> scanned = scanTile(objectTable, tile, true);
        if (!std::equal(ids.begin(), ids.end(), scanned.begin(), scanned.end()))
            tileIndexWrong(tile, "objects and contents");
        filed += ids.size();
    });
    // The tile by tile comparison cannot notice an object whose tile is absent from the index.
    // Comparing the totals catches that: 10 objects over tiles against 9 filed is an error.
    size_t over = 0;
    for (const Object* object : objectTable) over += object && object->x >= 0 && object->y >= 0;
    if (filed != over) {
        std::fprintf(stderr, "quolvet: the tile index files %zu objects, %zu stand over tiles\n", filed, over);
        std::abort();
    }
}

std::vector<std::vector<int16_t>> VM::objectsAroundTile(TilePos tile, int r) const {
    if (r < 0) return {};
    // Computed in 64 bits, so neither the side nor its square overflows for the largest int
    // radius. The size is then checked before memory is asked for.
    const uint64_t side = 2 * static_cast<uint64_t>(r) + 1;
    std::vector<std::vector<int16_t>> around;
    if (side * side > around.max_size()) throw std::length_error("objectsAroundTile");
    around.resize(static_cast<size_t>(side * side));
    auto list = [&](int64_t dx, int64_t dy) -> std::vector<int16_t>& {
        // Lists are stored row by row with dx as the row. For r = 1 the side is 3, so dx = -1, dy
        // = 0 is entry 1 and the centre tile is entry 4.
        return around[static_cast<size_t>((dx + r) * static_cast<int64_t>(side) + (dy + r))];
    };
    // Looked up tile by tile while a look-up costs less than the objects a pass would test;
    // no object is filed beyond the tile coordinates' limit.
    if (2 * side * side <= uint64_t{objectCount}) {
        tileIndex_.refresh(objectTable, objectTableChanges);
        auto within = [](int64_t v) { return v >= -kTileCoordinateLimit && v <= kTileCoordinateLimit; };
        for (int64_t dx = -r; dx <= r; ++dx)
            for (int64_t dy = -r; dy <= r; ++dy) {
                const int64_t x = tile.x + dx, y = tile.y + dy;
                if (!within(x) || !within(y)) continue;
                const TilePos at{static_cast<int32_t>(x), static_cast<int32_t>(y), tile.level};
                for (const int16_t id : tileIndex_.at(at))
                    if (objectTable[static_cast<size_t>(id)]->data[data::Container] == 0) list(dx, dy).push_back(id);
                if (tileChecks() && list(dx, dy) != scanTile(objectTable, at, false))
                    tileIndexWrong(at, "objects around");
            }
        return around;
    }
    // With few objects compared to tiles, one pass over the table is cheaper: for r = 1 it runs
    // when there are fewer than 18 objects. Both ways leave out contained objects.
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || !standsOnTiles(*object) || object->level != tile.level) continue;
        const TilePos at = tileOf(*object);
        const int64_t dx = static_cast<int64_t>(at.x) - tile.x;
        const int64_t dy = static_cast<int64_t>(at.y) - tile.y;
        if (std::abs(dx) > r || std::abs(dy) > r) continue;
        list(dx, dy).push_back(object->id);
    }
    return around;
}

// Lists an object before its contents and goes depth first, so a plate on a table is followed by
// what lies on the plate before the table's next slot.
std::vector<int16_t> VM::objectsOnTileWithContents(TilePos tile) const {
    std::vector<int16_t> result;
    std::set<int16_t> visited;
    auto visit = [&](auto& self, int16_t id) -> void {
        // An id already seen ends the descent, so containers that name each other cannot recurse
        // forever and no id is listed twice.
        if (!visited.insert(id).second) return;
        result.push_back(id);
        std::vector<std::pair<int16_t, int16_t>> contents;  // (slot, id)
        for (int16_t inner : containedObjects.ids()) {
            const Object* object = objectById(inner);
            // Membership in containedObjects is just a hint; the container word decides. Contents
            // waiting for removal are skipped along with whatever they hold.
            if (!object || inner == id || object->data[data::Container] != id || isPendingRemoval(inner)) continue;
            contents.emplace_back(object->data[data::ContainerSlot], inner);
        }
        // Orders by slot, then by id: (2, 40), (0, 55), (0, 12) are visited as 12, 55, 40.
        std::sort(contents.begin(), contents.end());
        for (const auto& [slot, inner] : contents) self(self, inner);
    };
    for (int16_t id : objectsOnTile(tile)) visit(visit, id);
    return result;
}

const std::vector<int16_t>& VM::persons() {
    // The list is rebuilt when the change counter or the object count differs from the cached one.
    // The returned reference is to the cache itself, so a later call can alter a list the caller
    // still holds.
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
