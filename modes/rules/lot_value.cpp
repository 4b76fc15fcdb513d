/*
 * Keeps the lot's worth in step with its objects: value sits in a data word of each object, and
 * one recount turns the group leads' words into two sums and four globals. Daily depreciation and
 * selling change values or positions first and recount last, since the globals are not updated in
 * between.
 */
#include "modes/rules/lot_value.h"

#include <algorithm>
#include <cstdint>

#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "res/object_definition.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

namespace objd_value {
constexpr size_t Type = 7, Step = 33, SecondStep = 34, KeepsValue = 35, Floor = 36, Flags = 38,
                 Architecture = 67;
}
constexpr int kCountFlagsWord = 43;
constexpr uint16_t kNeverCounted = 0x400;
constexpr int16_t kArchitectureFlag = 0x10;
constexpr size_t kMaxContainerSteps = 8;

bool leadsItsGroup(const vm::Object& object) {
    // An object outside any group has 0 here. Counting just the lead keeps a multi-tile group from
    // being summed once per part.
    const int16_t lead = object.data[vm::data::MultiTileLead];
    return lead == 0 || lead == object.id;
}

bool counted(const vm::Object& object) { return object.definition && !object.isPerson() && leadsItsGroup(object); }

bool inPlay(const vm::VM& vm, const vm::Object& object) {
    const vm::Object* at = &object;
    // Step 0 tests the object itself, later steps its containers. The limit also ends the climb if
    // containers refer to each other in a circle.
    for (size_t step = 0; step <= kMaxContainerSteps; ++step) {
        if (at->x >= 0 && at->y >= 0) return true;
        at = vm.objectById(at->data[vm::data::Container]);
        if (!at) return false;
    }
    return false;
}

int16_t toWord(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

void lotObjectValues(vm::VM& vm) {
    int64_t architecture = 0, furnishings = 0;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        vm::Object* object = vm.objectTable[i];
        if (!object || !counted(*object) || !inPlay(vm, *object)) continue;
        const uint16_t type = object->definitionWord(objd_value::Type);
        if (type == 7 || (object->definitionWord(objd_value::Flags) & kNeverCounted)) continue;
        const int16_t value = object->data[kValueWord];
        const Objd* lead = vm.leadDefinition(*object);
        const bool cutsWall = type == 11 || type == 12;
        const bool architectureFlag = (object->data[kCountFlagsWord] & kArchitectureFlag) != 0;
        // Bit 0x10 of data word 43 counts as architecture just for types 11 and 12. An object of
        // another type with that bit, whose lead definition has word 67 at 0, enters neither sum.
        if ((lead && lead->word(objd_value::Architecture) != 0) || (architectureFlag && cutsWall)) {
            architecture += value;
            if (cutsWall) architecture += vm.wallCutoutValue(object->id);
        } else if (!architectureFlag) {
            furnishings += value;
        }
    }
    vm::LotValues& values = vm.lotValues;
    // Taken from the globals as they stand before the first recount: 20 and 500 give 20500. Later
    // recounts write this value back.
    if (!values.counted) values.first = vm.globals[46] * 1000 + vm.globals[47];
    values.architecture = static_cast<int32_t>(std::clamp<int64_t>(architecture, INT32_MIN, INT32_MAX));
    values.furnishings = static_cast<int32_t>(std::clamp<int64_t>(furnishings, INT32_MIN, INT32_MAX));
    values.counted = true;
    const int64_t total = architecture + furnishings;
    // Built from the 64-bit sums, not the clamped ones: 12345 becomes 12 and 345. The thousands
    // saturate at 32767.
    vm.globals[48] = toWord(total / 1000);
    vm.globals[49] = toWord(total % 1000);
    vm.globals[46] = toWord(values.first / 1000);
    vm.globals[47] = toWord(values.first % 1000);
}

void depreciate(vm::VM& vm) {
    for (vm::Object* object : vm.objectTable) {
        if (!object || !counted(*object) || object->definitionWord(objd_value::KeepsValue) != 0) continue;
        int16_t step = static_cast<int16_t>(object->definitionWord(objd_value::Step));
        if (step == 0) step = static_cast<int16_t>(object->definitionWord(objd_value::SecondStep));
        const auto floor = static_cast<int16_t>(object->definitionWord(objd_value::Floor));
        if (step == 0 && floor == 0) continue;
        int16_t& value = object->data[kValueWord];
        // With value 100, step 30 and floor 80 the result is 80, not 70. Objects off the lot lose
        // value too, as inPlay is not asked here.
        value = toWord(std::max<int64_t>(int64_t{value} - step, floor));
    }
    lotObjectValues(vm);
}

int32_t refundValue(const vm::VM& vm, int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object) return 0;
    const int16_t leadId = object->data[vm::data::MultiTileLead];
    const vm::Object* lead = leadId != 0 ? vm.objectById(leadId) : nullptr;
    return std::max<int32_t>(0, (lead ? lead : object)->data[kValueWord]);
}

int32_t sellObject(vm::VM& vm, int16_t id) {
    // Read first, because the functions run below are the object's own code and may change its
    // value.
    const int32_t refund = refundValue(vm, id);
    if (groupParts(vm, id).size() == 1) runFunction(vm, id, 50);
    moveOffLot(vm, id);
    if (vm.fundsOff()) {
        // The group must be parked by now, or it would still be counted.
        lotObjectValues(vm);
        return 0;
    }
    vm.addFunds(refund);
    lotObjectValues(vm);
    return refund;
}

}  // namespace qvt::placement
