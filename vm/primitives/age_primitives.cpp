// Age (opcode 117) sets the life stage of the thread's person; RayTrace (opcode 120) tests
// whether a straight walkable line joins two objects on one level.
#include <cmath>

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr int kMotiveFive = 5;

// A non-person, or an operand outside the listed cases, changes nothing and still returns True.
Exit age(Context& context) {
    Object& me = context.threadObject();
    if (!me.isPerson()) return Exit::True;
    int16_t stage;
    switch (context.operandByte(0)) {
        case 0:
            stage = 19;
            break;
        case 1:
            stage = 3;
            break;
        case 2:
            stage = 2;
            break;
        case 3:
            stage = 16;
            break;
        case 4:
            stage = 51;
            break;
        case 13:
            stage = 0;
            break;
        case 14:
            stage = 19;
            break;
        default:
            return Exit::True;
    }
    PersonRecord& person = *me.person;
    // Operands 0 and 14 both give stage 19; this motive slot is what tells them apart, 1 for 14
    // and 0 for every other case.
    person.motives[kMotiveFive] = context.operandByte(0) == 14 ? 1 : 0;
    person.data[person::OutfitSourceLow] = person.data[person::OutfitSourceHigh] = 0;
    person.data[person::LifeStage] = stage;
    return Exit::True;
}

// Reads a scope byte followed by its 16-bit value, so scopeByte 8 uses operand bytes 8 to 10. An
// id without an object throws with the caller's detail text.
Object& rayObject(Context& context, size_t scopeByte, const char* detail) {
    const auto id =
        static_cast<int16_t>(context.evaluate(context.operandByte(scopeByte), context.operandU16(scopeByte + 1)));
    Object* object = context.vm.objectById(id);
    if (!object) throw VMError(23, detail);
    return *object;
}

TilePos tileOf(const Object& object) {
    return tileAt(object.x, object.y, object.level);
}

// The source is resolved before the mode is looked at, so a missing source throws in every mode.
// Mode 1 stores 0 in temp 0 and returns True without reading a target.
Exit rayTrace(Context& context) {
    const Object& source = rayObject(context, 1, "RayTrace: source object");
    switch (context.operandByte(0)) {
        case 0:
            break;
        case 1:
            context.thread.temps[0] = 0;
            return Exit::True;
        default:
            return Exit::False;
    }
    const Object& target = rayObject(context, 8, "RayTrace: target object");
    bool clear = source.level == target.level;
    const bool inWorld = source.x >= 0 && source.y >= 0 && target.x >= 0 && target.y >= 0;
    // The walk test needs both objects at non-negative coordinates and a walk map; otherwise being
    // on the same level is enough to count as clear.
    if (clear && inWorld && context.vm.walkMap) clear = context.vm.walkMap->clearLine(tileOf(source), tileOf(target));
    // Temp 0 receives the target's id on success and -1 on failure, matching the exit.
    context.thread.temps[0] = clear ? target.id : -1;
    return clear ? Exit::True : Exit::False;
}

}  // namespace

void installAgePrimitives(VM& vm) {
    vm.registerPrimitive(117, age);
    vm.registerPrimitive(120, rayTrace);
}

}  // namespace qvt::vm
