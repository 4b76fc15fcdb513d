#include "vm/records/lot_values.h"

#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {

int32_t VM::wallCutoutValue(int16_t objectId) {
    if (!lotValues.wallPrice) {
        lotValues.wallPrice = services.buildCatalogWallCost && library.index()
                                  ? services.buildCatalogWallCost(*library.index())
                                  : 0;
    }
    // OBJf entry 48 says how much wall the object cuts out: temp 0 when it returns true.
    int answer = 1;
    try {
        if (std::optional<Thread> run = runFunctionNow(objectId, 48, 1000)) {
            if (run->state == ThreadState::Finished && run->finalResult == 1) answer = run->temps[0];
        }
    } catch (const VMError&) {
    }
    if (answer == 4) return 2 * *lotValues.wallPrice;
    if (answer == 2 || answer == 3) return *lotValues.wallPrice;
    return 0;
}

}  // namespace qvt::vm
