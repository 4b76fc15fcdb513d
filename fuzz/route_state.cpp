// Fuzzed saved route state: the first byte picks the reader. 0: a routing globals blob; 1: a
// route state blob decoded into a VM with a walking Tavi, which then walks a few ticks and
// is encoded again; 2: a locomotion list text (the next byte: a turn list when odd).
// FormatError never escapes the decoders; a crash, a hang or a broken promise is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tests/support/walking_tavi.h"
#include "vm/routing/loco_tables.h"
#include "vm/routing/route_state.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> body(data + 1, size - 1);
    switch (data[0]) {
        case 0: {
            test::WalkingTavi w = test::walkingTavi(0);
            const uint64_t before = w.l.vm->clock.tickCount;
            vm::decodeRoutingGlobals(*w.l.vm, body);
            expect(w.l.vm->clock.tickCount >= before);
            break;
        }
        case 1: {
            // What a blob leaves behind encodes to a blob that comes back the same.
            test::WalkingTavi w = test::walkingTavi(3);
            vm::Object& tavi = *w.l.vm->objectById(w.tavi);
            if (vm::decodeRouteState(*w.l.vm, tavi, body)) {
                const auto first = vm::encodeRouteState(*w.l.vm, tavi);
                expect(first.has_value());
                test::WalkingTavi fresh = test::walkingTavi(3);
                vm::Object& other = *fresh.l.vm->objectById(fresh.tavi);
                expect(vm::decodeRouteState(*fresh.l.vm, other, *first));
                expect(vm::encodeRouteState(*fresh.l.vm, other) == first);
            }
            for (int i = 0; i < 4; ++i) test::walkOneTick(w);
            w.l.vm->tick();
            if (vm::Object* again = w.l.vm->objectById(w.tavi)) (void)vm::encodeRouteState(*w.l.vm, *again);
            break;
        }
        case 2: {
            if (body.empty()) return 0;
            const std::string_view text(reinterpret_cast<const char*>(body.data() + 1), body.size() - 1);
            for (const vm::LocoTableEntry& entry : vm::parseLocoList(text, (body[0] & 1) != 0)) {
                expect(entry.rate >= 0.01f);
                expect(entry.animation.find(',') == std::string::npos);
            }
            break;
        }
        default: break;
    }
    return 0;
}
