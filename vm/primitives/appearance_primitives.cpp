// Change Light and Change Outfit: named light levels that fade over ticks and a person's
// outfit kind and source. Want Satisfy (124) is the want system's (vm/interaction).
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

#include "res/string_table.h"
#include "vm/code_library.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kLightNames = 0x8E;
// As a name index this selects every light, so entry 255 of the name table cannot be addressed.
constexpr uint8_t kAllLights = 255;

// The current level is sampled before the other fields are overwritten, so a light caught in
// mid-fade starts the new fade from where it stands.
void startFade(LightFade& fade, int32_t level, int32_t duration, uint64_t now) {
    fade.from = fade.levelAt(now);
    fade.to = level;
    fade.startTick = now;
    fade.durationTicks = duration;
}

Exit changeLight(Context& context) {
    VM& vm = context.vm;
    const uint8_t flags = context.operandByte(1);
    const auto id = static_cast<int16_t>(context.evaluate(context.operandByte(2), context.operandU16(3)));
    Object* object = vm.objectById(id);
    if (!object) throw VMError("Could not find object reference");

    int32_t level = flags & 0x2 ? context.thread.temps[0] : context.operandByte(7);
    // A level above 100 becomes 50, not 100, while a negative one becomes 0: 120 gives 50 and -3
    // gives 0.
    if (level > 100) level = 50;
    if (level < 0) level = 0;
    int32_t duration = flags & 0x1 ? context.thread.temps[1] : context.operandU16(5);
    if (duration < 0) duration = 0;
    const uint64_t now = vm.clock.tickCount;

    const uint8_t nameIndex = context.operandByte(8);
    if (nameIndex != kAllLights) {
        // The name comes from the stack object's group, although the light that changes belongs to
        // the object evaluated above. A missing table and an empty entry both end in the same
        // error.
        const Object& stack = context.stackObject();
        const StringTable* table = vm.library.stringTable(stack.group, kLightNames);
        std::string name = table ? table->get(nameIndex, 1) : std::string();
        if (name.empty()) {
            throw VMError("Change Light: no light name " + std::to_string(nameIndex) + " in STR# 0x8E");
        }
        startFade(object->lights[std::move(name)], level, duration, now);
        return Exit::True;
    }
    for (auto& [name, fade] : object->lights) startFade(fade, level, duration, now);
    // Runs only when the loop did not already meet this entry, and creates it.
    if (!object->lights.count("")) startFade(object->lights[""], level, duration, now);
    return Exit::True;
}

// Updates the outfit source and the outfit kind separately, each under its own flags. The target
// is checked before any write, so a failed check leaves the person unchanged.
Exit changeOutfit(Context& context) {
    VM& vm = context.vm;
    const uint8_t flags = context.operandByte(0);
    const auto id = static_cast<int16_t>(context.evaluate(context.operandByte(9), context.operandU16(10)));
    Object* object = vm.objectById(id);
    if (!object) throw VMError("Change Outfit: the Tavi does not exist");
    if (!object->isPerson()) throw VMError("Change Outfit: not a person");

    std::optional<uint32_t> source;
    if (flags & 0x01) {
        // Flag 0x01 takes precedence: if the stack object is gone, source stays unset and the
        // other two flags are not tried.
        if (const Object* stack = vm.objectById(context.frame.stackObject)) source = stack->guid();
    } else if (flags & 0x02) {
        source = context.operandU32(4);
    } else if (flags & 0x40) {
        // The two temps are the halves of one unsigned value, low half in temp 0.
        source = static_cast<uint32_t>(static_cast<uint16_t>(context.thread.temps[1])) << 16 |
                 static_cast<uint16_t>(context.thread.temps[0]);
    }
    auto& data = object->person->data;
    // Clearing comes before the write below, so a source given together with 0x20 survives; with
    // no source, 0x20 leaves both halves at zero.
    if (flags & 0x20) data[person::OutfitSourceLow] = data[person::OutfitSourceHigh] = 0;
    if (source) {
        data[person::OutfitSourceLow] = static_cast<int16_t>(*source & 0xFFFF);
        data[person::OutfitSourceHigh] = static_cast<int16_t>(*source >> 16);
    }
    // With 0x10 the outfit kind stays as it was, but the source changes above have already been
    // made.
    if (flags & 0x10) return Exit::True;
    const int16_t kind = flags & 0x04 ? static_cast<int16_t>(context.evaluate(context.operandByte(1), context.operandU16(2)))
                                      : static_cast<int16_t>(context.operandByte(8));
    object->personData().data[person::OutfitKind] = kind;
    return Exit::True;
}

}  // namespace

void installAppearancePrimitives(VM& vm) {
    vm.registerPrimitive(111, changeLight);
    vm.registerPrimitive(121, changeOutfit);
}

// A named light without an entry takes the level of the overall one; -1 means that neither exists.
int VM::lightLevel(const Object& object, std::string_view name) const {
    const auto& lights = object.lights;
    if (!name.empty()) {
        const auto it = lights.find(std::string(name));
        if (it != lights.end()) return it->second.levelAt(clock.tickCount);
    }
    const auto overall = lights.find(std::string());
    return overall == lights.end() ? -1 : overall->second.levelAt(clock.tickCount);
}

}  // namespace qvt::vm
