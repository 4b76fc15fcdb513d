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

#include "files/lot_appraisal.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::hood {
struct Lot;
}

namespace qvt::vm {

class VM;

struct Services {
    // Placement's new-day step (the objects' values depreciate), called by the tick at
    // midnight after the day counters move. Empty: nothing depreciates.
    std::function<void(VM&)> depreciate;
    // The lot renderer's light level, 0 to 1, at (level, x, y); none where it knows none.
    // Set by the lot renderer on the VM it draws. Empty: there is no light term.
    std::function<std::optional<float>(int32_t level, float x, float y)> lightQuery;
    // The build catalog's routing cost of each floor pattern and covering, and the GUIDs of
    // the fences Tavis may walk over; lot loading asks once a process (catalogRoutingTables).
    // Empty: no costs (every floor costs 1) and no fence is walked over.
    std::function<std::map<std::string, float>(const ResourceIndex&)> readFloorRoutingCosts;
    std::function<std::set<uint32_t>(const ResourceIndex&)> readWalkOverFences;
    // The neighborhood world's appraisal of a lot of the neighborhood; the arrivals charge
    // its price to a family moving in. Empty: every lot is free (price 0).
    std::function<hood::LotAppraisal(const hood::Lot&)> appraiseLot;
};

// The record that every VM built from now on copies.
Services& defaultServices();
// Empties the process-wide record again.
void resetDefaultServices();

}  // namespace qvt::vm
