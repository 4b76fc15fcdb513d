/*
 * Creates object groups outside the lot and takes groups out of play, changing the VM's objects in
 * place. Creation parks every part before the first part's function runs, and only then prices
 * them. Lifting goes from each part down through the objects it contains; portals, route planner
 * and lot values follow once, after the last part.
 */
#include "modes/off_lot.h"

#include <set>
#include <vector>

#include "modes/lot_value.h"
#include "modes/placement.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

constexpr size_t kPriceWord = 16;

void park(vm::VM& vm, vm::Object& object) {
    object.x = object.y = -1.0f;
    object.level = 0;
    object.altitude = -1000.0f;
    object.position5 = 0;
    object.data[vm::data::Container] = 0;
    object.data[vm::data::ContainerSlot] = -1;
    vm.containedObjects.erase(object.id);
}

// The shared set keeps an object reached both as a part and as contents from being lifted twice,
// and ends a loop of containers.
void liftOne(vm::VM& vm, int16_t id, std::set<int16_t>& lifted) {
    if (!vm.objectById(id) || !lifted.insert(id).second) return;
    std::vector<int16_t> held;
    for (const vm::Object* other : vm.objectTable) {
        if (other && other->id != id && other->data[vm::data::Container] == id) held.push_back(other->id);
    }
    // The ids were collected first, so the walk over the object table is finished before any
    // function runs.
    for (int16_t inside : held) liftOne(vm, inside, lifted);
    runFunction(vm, id, 49);
    runFunction(vm, id, 3);
    vm.eraseMainThread(id);
    vm.forgetUsesOf(id);
}

}  // namespace

int16_t createOffLot(vm::VM& vm, uint32_t group, uint16_t instance) {
    const int16_t lead = vm.instantiateObjd(group, instance).id;
    const std::vector<int16_t> parts = groupParts(vm, lead);
    for (int16_t part : parts) {
        if (vm::Object* object = vm.objectById(part)) park(vm, *object);
    }
    for (int16_t part : parts) {
        runFunction(vm, part, 0);
        if (vm::Object* object = vm.objectById(part)) {
            // The word is read as signed: 0xFFFF gives -1 and so the value 32767.
            const auto price = static_cast<int16_t>(object->definitionWord(kPriceWord));
            object->data[kValueWord] = price < 0 ? int16_t{0x7FFF} : price;
        }
    }
    return lead;
}

void liftObject(vm::VM& vm, int16_t id) {
    std::set<int16_t> lifted;
    for (int16_t part : groupParts(vm, id)) liftOne(vm, part, lifted);
    vm.rebuildObjectPortals();
    vm.routing.planner.reset();
    lotObjectValues(vm);
}

}  // namespace qvt::placement
