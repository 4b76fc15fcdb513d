/*
 * Holds the one shared set of switches, built on first call.
 */
#include "render/graphics_switches.h"

namespace qvt {

GraphicsSwitches& graphicsSwitches() {
    static GraphicsSwitches switches;
    return switches;
}

}  // namespace qvt
