/*
 * Moves groups out of play in two ways: parking leaves the objects in the VM at (-1, -1), lifting
 * removes them for good. Creation goes through parking as well, so a new group starts outside the
 * lot. In each case all parts are handled together, and the portals and the planner are refreshed
 * after existing objects have moved or gone.
 */
#include "modes/rules/off_lot.h"

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "modes/rules/lot_value.h"
#include "modes/rules/placement.h"
#include "res/object_definition.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

constexpr size_t kPriceWord = 16;
// The attributes' operand range: an index beyond it could only grow the list to gigabytes.
constexpr unsigned long kMaxAttributeIndex = 32767;

void park(vm::VM& vm, vm::Object& object) {
    // Negative coordinates are what the lot recount takes as "not standing on the lot", and the
    // container word is cleared so that no holder brings the object back into play.
    object.x = object.y = -1.0f;
    object.level = 0;
    object.altitude = -1000.0f;
    object.position5 = 0;
    object.data[vm::data::Container] = 0;
    object.data[vm::data::ContainerSlot] = -1;
    vm.containedObjects.erase(object.id);
}

void liftOne(vm::VM& vm, int16_t id, std::set<int16_t>& lifted, std::vector<int16_t>& order) {
    // Marking the id before the recursion ends circles of containers and keeps the functions from
    // running twice on a part reached by two ways.
    if (!vm.objectById(id) || !lifted.insert(id).second) return;
    // Collected first, so the object table is not being walked while the recursion runs object
    // functions.
    std::vector<int16_t> held;
    for (const vm::Object* other : vm.objectTable) {
        if (other && other->id != id && other->data[vm::data::Container] == id) held.push_back(other->id);
    }
    for (int16_t inside : held) liftOne(vm, inside, lifted, order);
    runFunction(vm, id, 49);
    runFunction(vm, id, 3);
    vm.eraseMainThread(id);
    vm.forgetUsesOf(id);
    // Appended after the contents, so a table holding a lamp gives lamp, then table.
    order.push_back(id);
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

void moveOffLot(vm::VM& vm, int16_t id) {
    for (int16_t part : groupParts(vm, id)) {
        // Parked before function 10 runs, so that function already finds its object off the lot.
        if (vm::Object* object = vm.objectById(part)) park(vm, *object);
        runFunction(vm, part, 10);
    }
    vm.rebuildObjectPortals();
    vm.routing.planner.reset();
}

int16_t createOffLot(vm::VM& vm, uint32_t group, uint16_t instance) {
    const int16_t lead = vm.instantiateObjd(group, instance).id;
    const std::vector<int16_t> parts = groupParts(vm, lead);
    // A separate pass: every part is parked before the first function 0 runs, so no part starts
    // while another is still unparked.
    for (int16_t part : parts) {
        if (vm::Object* object = vm.objectById(part)) park(vm, *object);
    }
    for (int16_t part : parts) {
        runFunction(vm, part, 0);
        // Looked up again, since function 0 may have removed the object. The value is set after it
        // and overrides what it wrote; a price word of 40000 reads as -25536 and gives 32767.
        if (vm::Object* object = vm.objectById(part)) {
            const auto price = static_cast<int16_t>(object->definitionWord(kPriceWord));
            object->data[kValueWord] = price < 0 ? int16_t{0x7FFF} : price;
        }
    }
    return lead;
}

int16_t createFromSpec(vm::VM& vm, std::string_view text) {
    const size_t colon = text.find(':');
    const std::string guidText(text.substr(0, colon));
    const unsigned long guid = std::stoul(guidText, nullptr, 0);
    // Where unsigned long has 64 bits, stoul accepts larger numbers, which the later cast would
    // silently cut.
    if (guid > std::numeric_limits<uint32_t>::max()) throw std::out_of_range("GUID " + guidText);
    std::vector<std::pair<size_t, int16_t>> pairs;
    if (colon != std::string_view::npos) {
        std::string_view rest = text.substr(colon + 1);
        // "0x10:0=5, 3=-1" gives the pairs (0, 5) and (3, -1). An empty pair, as after a trailing
        // comma or a bare colon, has no "=" and throws.
        while (true) {
            const size_t comma = rest.find(',');
            const std::string_view pair = rest.substr(0, comma);
            const size_t equals = pair.find('=');
            if (equals == std::string_view::npos) throw std::invalid_argument("attribute pair " + std::string(pair));
            const unsigned long index = std::stoul(trimmed(pair.substr(0, equals)), nullptr, 10);
            if (index > kMaxAttributeIndex) throw std::out_of_range("attribute index " + std::to_string(index));
            const int value = std::stoi(trimmed(pair.substr(equals + 1)), nullptr, 10);
            pairs.emplace_back(index, static_cast<int16_t>(value));
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
    }
    const std::optional<vm::ObjdRef> definition = vm.library.findObjdByGuid(static_cast<uint32_t>(guid));
    if (!definition) throw std::runtime_error("no OBJD with GUID " + guidText);
    const int16_t lead = createOffLot(vm, definition->group, definition->instance);
    if (vm::Object* object = vm.objectById(lead)) {
        for (const auto& [index, value] : pairs) {
            // Gaps are filled with 0. The pairs are applied after function 0 has run, so they win
            // over its settings, and for a repeated index the last pair wins.
            if (object->attributes.size() <= index) object->attributes.resize(index + 1, 0);
            object->attributes[index] = value;
        }
    }
    return lead;
}

std::optional<std::pair<uint32_t, uint16_t>> twinDefinition(vm::VM& vm, int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object) return std::nullopt;
    const Objd* definition = vm.leadDefinition(*object);
    if (!definition) return std::nullopt;
    // The first word is the low half: 0x5678 and 0x1234 make 0x12345678. The second pair is used
    // when the first is 0, not when its GUID is unknown.
    uint32_t guid = definition->word(19) | uint32_t{definition->word(20)} << 16;
    if (guid == 0) guid = definition->word(21) | uint32_t{definition->word(22)} << 16;
    if (guid == 0) return std::nullopt;
    const std::optional<vm::ObjdRef> twin = vm.library.findObjdByGuid(guid);
    if (!twin) return std::nullopt;
    return std::pair{twin->group, twin->instance};
}

int16_t makeTwin(vm::VM& vm, int16_t id) {
    const std::optional<std::pair<uint32_t, uint16_t>> twin = twinDefinition(vm, id);
    if (!twin) return 0;
    try {
        return createOffLot(vm, twin->first, twin->second);
    } catch (const std::exception& error) {
        reportOnce("the diagonal twin of a held object", std::to_string(id), error.what());
        return 0;
    }
}

void liftObject(vm::VM& vm, int16_t id) {
    // Shared by all parts, so a part held by another part is ended just once.
    std::set<int16_t> lifted;
    std::vector<int16_t> order;
    for (int16_t part : groupParts(vm, id)) liftOne(vm, part, lifted, order);
    // Removed only once every part has ended: a part's functions may still read the others.
    for (int16_t gone : order) vm.removeObject(gone);
    vm.rebuildObjectPortals();
    vm.routing.planner.reset();
    // Has to follow the removal, so the lifted objects no longer enter the sums.
    lotObjectValues(vm);
}

}  // namespace qvt::placement
