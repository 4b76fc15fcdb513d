/*
 * Keeps the process-wide record in a function-local static, built on first use.
 */
#include "vm/services.h"

namespace qvt::vm {

Services& defaultServices() {
    static Services services;
    return services;
}

void resetDefaultServices() { defaultServices() = Services{}; }

}  // namespace qvt::vm
