// Look At (opcode 110): records on the thread's person which object its head turns to, at
// which rates and for how long; the view follows the request.
#include "vm/records/look_at.h"

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint8_t kStop = 0x01, kNoEarlyExit = 0x02, kSpine = 0x04, kTargetRateFromTemp = 0x08, kHoldFromTemp = 0x10,
                  kAnyRoom = 0x20, kRateOnly = 0x80;

Exit lookAt(Context& context) {
    VM& vm = context.vm;
    Object& me = context.threadObject();
    if (!me.isPerson()) throw VMError(66, "Look At");
    LookAtState& state = me.person->lookAt;
    // The count restarts with the first call in a new tick, so the limit holds per person and per
    // tick.
    if (state.tick != vm.clock.tickCount) {
        state.tick = vm.clock.tickCount;
        state.count = 0;
    }
    if (++state.count > kLookAtsPerTick) throw VMError(149, "Look At");

    const uint8_t flags = context.operandByte(0);
    Object* target = nullptr;
    // Stopping or changing only the rate needs no target; it stays null then, and both cases
    // return before it is dereferenced.
    if (!(flags & (kStop | kRateOnly))) {
        const auto id = static_cast<int16_t>(context.evaluate(context.operandByte(1), context.operandU16(2)));
        target = vm.objectById(id);
        if (!target) throw VMError(23, "Look At: object " + std::to_string(id));
    }

    int a;
    int b;
    uint8_t rateFlags = context.operandByte(15);
    if (context.instruction.nodeVersion != 0) {
        a = context.operandByte(4);
        b = context.operandByte(5);
    } else {
        // Version 0 nodes give one rate for both: a word of 90 is halved to 45 and doubled again
        // below. The temp flag likewise covers both rates.
        a = b = (context.operandI16(4) / 2) & 0xFF;
        if (flags & kTargetRateFromTemp) rateFlags |= 0x2;
    }
    const auto& temps = context.thread.temps;
    const int targetTurnRate = flags & kTargetRateFromTemp ? temps[1] : a * 2;
    const int turnRate = rateFlags & 0x2 ? temps[1] : rateFlags & 0x1 ? temps[2] : b * 2;
    // Checked ahead of the stop branch, so even a stop with a rate of zero throws.
    if (targetTurnRate <= 0 || turnRate <= 0) {
        throw VMError(81, "Look At: " + std::to_string(targetTurnRate) + ", " + std::to_string(turnRate) +
                              " degrees a second");
    }
    state.turnRate = static_cast<uint16_t>(turnRate);
    if (flags & kStop) {
        state.request.reset();
        return Exit::True;
    }
    if (flags & kRateOnly) return Exit::True;
    // A target with a negative position and no container drops the current request; one in another
    // room, tested next, leaves it as it was.
    if ((target->x < 0 || target->y < 0) && target->data[data::Container] == 0) {
        state.request.reset();
        return Exit::False;
    }
    if (!(flags & kAnyRoom) && target->data[data::RoomNumber] != me.data[data::RoomNumber]) return Exit::False;

    const int32_t hold = flags & kHoldFromTemp ? temps[0] : context.operandI16(6);
    LookAtRequest request;
    request.targetId = target->id;
    request.startTick = vm.clock.tickCount;
    // 30 ticks make a second: 2500 ms become 75 ticks. A negative hold is stored as 0 ticks with
    // holdMs at -1.
    request.holdTicks = hold < 0 ? 0 : hold * 30 / 1000;
    request.targetTurnRate = static_cast<uint16_t>(targetTurnRate);
    request.turnRate = static_cast<uint16_t>(turnRate);
    request.holdMs = hold < 0 ? -1 : hold;
    request.spine = flags & kSpine ? 1 : 0;
    request.noEarlyExit = flags & kNoEarlyExit ? 1 : 0;
    // Counts up for each accepted request, so a repeat for the same target can still be told
    // apart.
    request.serial = ++state.serial;
    state.request = request;
    return Exit::True;
}

}  // namespace

void installLookAtPrimitive(VM& vm) { vm.registerPrimitive(110, lookAt); }

}  // namespace qvt::vm
