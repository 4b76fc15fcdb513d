// Get Distance To (opcode 11) and Get Direction To (opcode 12): the distance and the
// direction from an object to the frame's stack object, one level counting as ten tiles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/environment.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The thread's object, or with bit 0 of the flag byte the object the operand names.
Object& operandObject(Context& context, size_t flagByte, size_t operandByte) {
    if (!(context.operandByte(flagByte) & 0x1)) return context.threadObject();
    const auto id =
        static_cast<int16_t>(context.evaluate(context.operandByte(operandByte), context.operandU16(operandByte + 1)));
    Object* object = context.vm.objectById(id);
    if (!object) throw VMError("Invalid object id.");
    return *object;
}

Exit getDistanceTo(Context& context) {
    static const bool debug = env::isSet("QVT_DEBUG_DIST");
    const Object& me = operandObject(context, 2, 3);
    const Object& target = context.stackObject();
    const float dx = target.x - me.x;
    const float dy = target.y - me.y;
    const float dz = static_cast<float>(levelDifference(target.level, me.level)) * 10.0f;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (context.operandByte(6) & 0x2) d *= 100.0f;
    const uint16_t temp = context.operandU16(0);
    if (temp >= 8) throw VMError("Get Distance To: temp " + std::to_string(temp) + " out of range");
    // Limited before the conversion: far or non-finite positions stay defined.
    const auto stored = static_cast<int16_t>(d < 32767.0f ? static_cast<int32_t>(d) : 32767);
    context.thread.temps[temp] = stored;
    if (debug && me.level != target.level) {
        std::fprintf(stderr, "t%llu dist %d (%.2f,%.2f,%d) -> %d (%.2f,%.2f,%d) = %d in \"%s\" #%u\n",
                     static_cast<unsigned long long>(context.vm.clock.tickCount), me.id, double(me.x), double(me.y),
                     int(me.level), target.id, double(target.x), double(target.y), int(target.level), stored,
                     context.frame.tree ? context.frame.tree->name.c_str() : "?", context.frame.instructionIndex);
    }
    return Exit::True;
}

Exit getDirectionTo(Context& context) {
    const Object& me = operandObject(context, 4, 5);
    const Object& target = context.stackObject();
    const float dx = target.x - me.x;
    const float dy = target.y - me.y;
    int direction = 0;
    if (context.operandByte(8) & 0x2) {
        if (dx != 0 || dy != 0) {
            double degrees = std::atan2(dy, -dx) * 180.0 / std::numbers::pi;
            if (degrees < 0) degrees += 360.0;
            direction = static_cast<int>(std::round(degrees)) % 360;
        }
    } else {
        direction = std::max(dirOfVector(dx, dy), 0);
    }
    context.writeOperand(context.operandByte(2), context.operandU16(0), direction);
    return Exit::True;
}

}  // namespace

void installDistancePrimitives(VM& vm) {
    vm.registerPrimitive(11, getDistanceTo);
    vm.registerPrimitive(12, getDirectionTo);
}

}  // namespace qvt::vm
