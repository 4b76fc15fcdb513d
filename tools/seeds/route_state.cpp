// Seeds of fuzz_route_state: the routing globals and the route state of a walking Tavi, at
// the start of its walk and half-way, and locomotion list texts.
#include <string_view>

#include "tests/support/walking_tavi.h"
#include "tools/seeds/seeds.h"
#include "vm/routing/route_state.h"
#include "vm/vm.h"

QVT_FUZZ_SEEDS(route_state) {
    using namespace qvt;
    seeds::Seeds out;
    for (int ticks : {0, 1, 30}) {
        test::WalkingTavi w = test::walkingTavi(ticks);
        out.push_back(seeds::selectedSeed(0, vm::encodeRoutingGlobals(*w.l.vm)));
        vm::Object& tavi = *w.l.vm->objectById(w.tavi);
        tavi.walker.pendingUse = 1;
        SlotEntry slot;
        slot.type = 3;
        slot.flags = 0x48202;
        tavi.walker.slotOverride = slot;
        if (auto blob = vm::encodeRouteState(*w.l.vm, tavi)) out.push_back(seeds::selectedSeed(1, *blob));
    }
    for (std::string_view text : {std::string_view("\x01" "a-turnAndGo-alt@1.5, a-step (stepInPlace) @2,,"),
                                  std::string_view("\x00" "walk-alt0, walk-alt03Blend, walkShort-alt1@0", 44)}) {
        out.push_back(seeds::selectedSeed(2, std::vector<uint8_t>(text.begin(), text.end())));
    }
    return out;
}
