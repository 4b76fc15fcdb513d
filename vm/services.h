// Services: what the VM asks of the subsystems above it (placement and the modes, the lot's
// simulation and view, the UI), which vm/ may not include. Each service is one function
// object, empty until its owning layer installs it; an empty entry answers as a VM without
// that subsystem would (each entry says how). Every VM copies the process-wide record
// defaultServices() into VM::services when it is built. The program fills that record at
// start-up, each layer through an installer of its own (placement::installVmServices and
// the like); a test fills one VM's record, or the process-wide one and then calls
// resetDefaultServices(). The record is not locked: fill it on the thread that builds VMs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vm/records/placement_result.h"
#include "vm/records/walk_map.h"

#include "vm/context.h"

namespace qvt {
class ResourceIndex;
namespace hood {
struct Lot;
}
}  // namespace qvt

namespace qvt::hood {
struct Lot;
}

namespace qvt::vm {

class VM;
class Object;

// What a neighborhood lot is worth to the family that leaves it.
struct LotAppraisal {
    int64_t price = 0;
    int64_t worth = 0;
};

struct Services {
    // Placement's new-day step (the objects' values depreciate), called by the tick at
    // midnight after the day counters move. Empty: nothing depreciates.
    std::function<void(VM&)> depreciate;
    // The lot renderer's light level, 0 to 1, at (level, x, y); none where it knows none.
    // Set by the lot renderer on the VM it draws. Empty: there is no light term.
    std::function<std::optional<float>(int32_t level, float x, float y)> lightQuery;
    // The object view's refresh of an animated object's bones from its skeleton and pose.
    // Empty: nothing is refreshed.
    std::function<void(VM&, Object&)> updateObjectBones;
    // The neighborhood world's appraisal of one of the neighborhood's lots. Empty: every
    // lot is worth nothing.
    std::function<LotAppraisal(const hood::Lot&)> appraiseLot;
    // The lot scene's welcome of a Tavi on the lot who has just joined the lot's family
    // (its person object's id): its character file, portrait and wants. Empty: the family
    // tables change and nothing more happens.
    std::function<void(VM&, int16_t id)> moveInTavi;

    // Placement's rules, for objects the VM creates. Empty: the VM places without them, as
    // a VM without the modes would. testPlacement: whether the group of the object may
    // stand at the tile with the facing (empty: it may, at the tile, one part);
    // applyPlacement moves the group there (empty: the object alone takes the tile centre).
    std::function<PlacementResult(VM&, int16_t id, TilePos tile, int facing, bool allowSurface,
                                  const std::optional<ObjectPosition>& precise)>
        testPlacement;
    std::function<void(VM&, int16_t id, const PlacementResult&)> applyPlacement;
    // 0 when the object may go into the container's slot, else the placement error (empty:
    // 0); putInSlot puts it there and returns its new facing (empty: the VM's own
    // putIntoContainer).
    std::function<int(VM&, Object& object, Object& container, int slot)> checkSlot;
    std::function<int(VM&, Object& object, Object& container, int slot)> putInSlot;
    // Every part of the object's multi-tile group, in table order (empty: the objects whose
    // word 19 names it, itself among them).
    std::function<std::vector<int16_t>(VM&, int16_t id)> groupParts;

    // Placement's creation off the lot: the definition's object and every part of it, parked
    // off the lot with their Inits run and their values set; the lead's id. Empty: nothing
    // is created (0).
    std::function<int16_t(VM&, uint32_t group, uint16_t instance)> createOffLot;
    // Placement's lift: the object's group and its contents leave play (their threads end,
    // their uses are released). Empty: nothing happens.
    std::function<void(VM&, int16_t id)> liftObject;
    // Placement's recount of the lot value globals. Empty: the values stay as they are.
    std::function<void(VM&)> lotObjectValues;
    // Placement's wall adjacency of the object (its object data 5 and OBJf function 6) after
    // the walls around it changed; `force` also for an object without that function. Empty:
    // nothing changes.
    std::function<void(VM&, int16_t id, bool force)> updateWallAdjacency;

    // The build catalog's price of a wall piece, for the doors and windows cut into walls.
    // Empty: 0.
    std::function<int32_t(const ResourceIndex&)> buildCatalogWallCost;
    // The build catalog's routing cost of each floor pattern and covering, and the GUIDs of
    // the fences Tavis may walk over; lot loading asks once a process (catalogRoutingTables).
    // Empty: no costs (every floor costs 1) and no fence is walked over.
    std::function<std::map<std::string, float>(const ResourceIndex&)> readFloorRoutingCosts;
    std::function<std::set<uint32_t>(const ResourceIndex&)> readWalkOverFences;
};

// The record that every VM built from now on copies.
Services& defaultServices();
// Empties the process-wide record again.
void resetDefaultServices();

}  // namespace qvt::vm
