#include "lot/sim/arrivals.h"

namespace qvt {

// Until the lot simulation's arrivals exist, nobody arrives or leaves.
LotArrivals addArrivingTavis(LotObjects& /*objects*/, const Lot& /*lot*/, const std::filesystem::path& /*lotPackage*/,
                             ResourceIndex* /*index*/, bool /*createTavis*/) {
    return {};
}

}  // namespace qvt
