/*
 * Money of the running lot is read and changed here: it belongs to the family when familyKnown
 * finds one, and otherwise lies split over two globals. Reading and writing use the same test, so
 * a sum is stored where it was read.
 */
#include <algorithm>
#include <cstdint>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

bool familyKnown(const VM& vm) {
    const int16_t family = vm.globals[global::LotFamily];
    return family != 0 && vm.neighborhood.families.count(family) != 0;
}

}  // namespace

int32_t VM::householdFunds() const {
    if (familyKnown(*this)) return familyFunds(globals[global::LotFamily]);
    return globals[global::FundsHigh] * 10000 + globals[global::FundsLow];
}

void VM::addFunds(int32_t amount) {
    // Saturated: the sum of two 32-bit amounts may not fit one, and the two globals hold
    // less than that.
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{householdFunds()} + amount, -kMaxLotFunds, kMaxLotFunds));
    if (familyKnown(*this)) {
        setFamilyFunds(globals[global::LotFamily], total);
        return;
    }
    // A total of -123456 is stored as -12 and -3456: division and remainder both truncate toward
    // zero, so householdFunds rebuilds it exactly.
    globals[global::FundsHigh] = static_cast<int16_t>(total / 10000);
    globals[global::FundsLow] = static_cast<int16_t>(total % 10000);
}

bool VM::fundsOff() const {
    const int16_t active = globals[global::ActiveTavi];
    return globals[global::LotFamily] == 0 && (active < 1 || !objectById(active));
}

bool VM::canAfford(int32_t cost) const { return cost < 1 || fundsOff() || householdFunds() >= cost; }

void VM::adjustFunds(int32_t amount) {
    if (amount == 0 || fundsOff()) return;
    addFunds(amount);
}

}  // namespace qvt::vm
