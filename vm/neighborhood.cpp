/*
 * Reads and writes family funds, which for the lot's own family live in two 16-bit globals that
 * take precedence over the family table.
 */
#include "vm/neighborhood.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {

int32_t VM::familyFunds(int16_t familyId) const {
    if (familyId != 0 && familyId == globals[global::LotFamily]) {
        return globals[global::FundsHigh] * 10000 + globals[global::FundsLow];
    }
    const auto it = families.find(familyId);
    return it == families.end() ? 0 : it->second.funds;
}

void VM::setFamilyFunds(int16_t familyId, int32_t funds) {
    const bool lotFamily = familyId != 0 && familyId == globals[global::LotFamily];
    // Above the globals' range the high half would wrap.
    if (lotFamily) funds = std::clamp(funds, -kMaxLotFunds, kMaxLotFunds);
    const auto it = families.find(familyId);
    if (it != families.end()) it->second.funds = funds;
    if (lotFamily) {
        // 123456 is stored as 12 and 3456, and -25000 as -2 and -5000; both halves carry the sign,
        // so familyFunds adds them back exactly.
        globals[global::FundsHigh] = static_cast<int16_t>(funds / 10000);
        globals[global::FundsLow] = static_cast<int16_t>(funds % 10000);
    }
}

}  // namespace qvt::vm
