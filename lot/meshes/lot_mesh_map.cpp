/*
 * Checks house items against usableCoordinate and counts the failures with the same tests the
 * builders can call, so that one rule decides both. It also wraps the name lookup for names read
 * from data, where a malformed one must not end a build.
 */
#include "lot/meshes/lot_mesh_map.h"

#include <stdexcept>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {

using house_geometry::usableCoordinate;

bool usableWall(const LotWall& wall) {
    return usableCoordinate(wall.x1) && usableCoordinate(wall.y1) && usableCoordinate(wall.x2) &&
           usableCoordinate(wall.y2);
}

bool usablePost(const FencePost& post) { return usableCoordinate(post.x) && usableCoordinate(post.y); }

bool usablePool(const LotPool& pool) { return usableCoordinate(pool.x) && usableCoordinate(pool.y); }

bool usableMaskObject(const LotObject& object) {
    return usableCoordinate(object.position.x) && usableCoordinate(object.position.y) &&
           usableCoordinate(object.position.z);
}

std::optional<ResourceRef> findNamed(const ResourceIndex& resources, const std::string& name, uint32_t type) {
    try {
        return resources.findByName(name, type);
    } catch (const std::logic_error&) {
        // Only a logic_error counts as not found; a runtime_error, such as a failed read might
        // raise, still reaches the caller.
        return std::nullopt;
    }
}

size_t unusableHouseItems(const Lot& lot) {
    size_t count = 0;
    // The negated test adds 1 for an unusable wall and 0 for a usable one.
    for (const LotWall& wall : lot.walls) count += !usableWall(wall);
    for (const FencePost& post : lot.fencePosts) count += !usablePost(post);
    for (const LotPool& pool : lot.pools) count += !usablePool(pool);
    // Only the objects that could cut a hole are read for their position.
    for (const LotObject& object : lot.objects)
        if (!object.headerText.empty() && !object.isPerson && !(object.position.x == 0 && object.position.y == 0))
            count += !usableMaskObject(object);
    return count;
}

}  // namespace qvt
