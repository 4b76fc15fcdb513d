/*
 * Implements the object's checked access to its definition, arrays and person record, and the data
 * derived from them. The queue entries in the person record are the source, and two refresh
 * methods copy them into the person-data words that trees read, so code that changes the queue has
 * to call both. Change stamps work the other way round: a reader compares the object with what was
 * last seen, and a new number is drawn only on a difference.
 */
#include "vm/object.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "vm/code_library.h"
#include "vm/vm_error.h"

namespace qvt::vm {

// The pointer goes into the queue or the record itself, so it must not be kept across a change of
// the queue.
InteractionEntry* PersonRecord::currentInteraction() {
    if (activeIndex == -1) return &idle;
    if (activeIndex < 0 || static_cast<size_t>(activeIndex) >= queue.size()) return nullptr;
    return &queue[static_cast<size_t>(activeIndex)];
}

PersonRecord& Object::personData() {
    if (!person) throw VMError("object " + std::to_string(id) + " is not a person");
    return *person;
}

const PersonRecord& Object::personData() const {
    if (!person) throw VMError("object " + std::to_string(id) + " is not a person");
    return *person;
}

float Object::personDataFraction(int i) const {
    if (!person || i < 0 || static_cast<size_t>(i) >= person->data.size()) return 0;
    // 45 gives 0.45, 250 gives 1 and -30 gives 0.
    return std::clamp(static_cast<float>(person->data[static_cast<size_t>(i)]) / 100.0f, 0.0f, 1.0f);
}

std::string Object::name() const { return definition ? objdName(*definition) : std::string(); }

uint64_t Object::restamp() const {
    // Shared by all objects of the process, which keeps numbers unique between them. Adding 1
    // makes the first number 1, as 0 means not stamped yet.
    static std::atomic<uint64_t> lastStamp{0};
    Appearance& seen = seen_;
    // Compared as bits, so a NaN equals itself and does not force a new stamp at every call.
    seen.x = std::bit_cast<uint32_t>(float(x)), seen.y = std::bit_cast<uint32_t>(float(y));
    seen.altitude = std::bit_cast<uint32_t>(altitude), seen.level = level;
    seen.graphic = data[data::Graphic], seen.facing = data[data::Facing], seen.container = data[data::Container];
    seen.slot = data[data::ContainerSlot], seen.lead = data[data::MultiTileLead];
    seen.person = isPerson();
    seen.definition = definition;
    seen.materialCount = materialOverrides.size();
    // The map is copied only when it differs, so an object that merely moves does not pay for it.
    if (seenMaterials_ != materialOverrides) seenMaterials_ = materialOverrides;
    stamp_ = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    return stamp_;
}

uint32_t Object::guid() const { return definition ? objdGuid(*definition) : 0; }

uint16_t Object::definitionWord(size_t n) const { return definition ? objdWord(*definition, n) : 0; }

ObjectArray& Object::array(int n) {
    if (n < 0 || static_cast<size_t>(n) >= arrays.size()) {
        throw VMError(108, "array " + std::to_string(n) + " of " + std::to_string(arrays.size()));
    }
    return arrays[static_cast<size_t>(n)];
}

int16_t Object::definitionField(int n) const {
    if (!definition) throw VMError("object " + std::to_string(id) + " has no definition");
    if (n < 0) throw VMError("definition field " + std::to_string(n) + " out of range");
    const uint32_t version = objdVersion(*definition);
    // Version 0x00020001 gives 1 for field 0 and 2 for field 1; field 2 is then word 0.
    if (n == 0) return static_cast<int16_t>(version & 0xFFFF);
    if (n == 1) return static_cast<int16_t>(version >> 16);
    return static_cast<int16_t>(objdWord(*definition, static_cast<size_t>(n - 2)));
}

// Keeps two views in step: a flag per id for quick tests and a sorted list for walking in id
// order. Negative ids and duplicates are refused with false.
bool ObjectIdSet::insert(int16_t id) {
    if (id < 0) return false;
    const auto index = static_cast<size_t>(id);
    // Grows with room to spare, so that rising ids do not resize it each time.
    if (index >= present_.size()) present_.resize(index + 65, 0);
    if (present_[index]) return false;
    present_[index] = 1;
    ids_.insert(std::lower_bound(ids_.begin(), ids_.end(), id), id);
    return true;
}

bool ObjectIdSet::erase(int16_t id) {
    if (!contains(id)) return false;
    present_[static_cast<size_t>(id)] = 0;
    // The flag just tested proves the id is in the list, so lower_bound lands exactly on it.
    ids_.erase(std::lower_bound(ids_.begin(), ids_.end(), id));
    return true;
}

void ObjectIdSet::clear() {
    ids_.clear();
    present_.clear();
}

namespace {

// The queue's fields in person data follow the active, next, nested and current entries.
const InteractionEntry* activeQueueEntry(const PersonRecord& r) {
    return r.activeIndex >= 0 && static_cast<size_t>(r.activeIndex) < r.queue.size()
               ? &r.queue[static_cast<size_t>(r.activeIndex)]
               : nullptr;
}

const InteractionEntry* nextQueueEntry(const PersonRecord& r) {
    // While idle the active index is -1, so the next entry is the first in the queue.
    const size_t next = static_cast<size_t>(r.activeIndex + 1);
    return next < r.queue.size() ? &r.queue[next] : nullptr;
}

}  // namespace

void Object::refreshCurrentInteraction() {
    if (!person) return;
    PersonRecord& r = *person;
    std::array<int16_t, 170>& d = r.data;
    const InteractionEntry* active = activeQueueEntry(r);
    const InteractionEntry* next = nextQueueEntry(r);
    const InteractionEntry* nested = r.nested.empty() ? nullptr : &r.nested.front();
    // A running nested entry hides the active one in the current words only; the active words
    // still show the queue.
    const InteractionEntry* current = r.currentNested ? &*r.currentNested : active;
    const auto target = [](const InteractionEntry* e) { return e ? static_cast<int16_t>(e->targetId) : int16_t{0}; };
    const auto tta = [](const InteractionEntry* e) { return e ? static_cast<int16_t>(e->ttaIndex) : int16_t{0}; };
    d[queue_word::ActiveTta] = tta(active);
    d[queue_word::NestedCount] = static_cast<int16_t>(r.nested.size());
    d[queue_word::NextTta] = tta(next);
    d[queue_word::NextContinues] = next && (next->pushOptions & kPushContinues) ? 1 : 0;
    d[queue_word::ActiveTargetA] = target(active);
    d[queue_word::ActiveTtaA] = tta(active);
    d[queue_word::NestedTta] = tta(nested);
    d[queue_word::NestedTarget] = target(nested);
    d[queue_word::NextTarget] = target(next);
    d[queue_word::ActiveTarget] = target(active);
    d[queue_word::CurrentTta] = tta(current);
    d[queue_word::CurrentTarget] = target(current);
    d[queue_word::RunningNestedTarget] = target(r.currentNested ? &*r.currentNested : nullptr);
    d[queue_word::Mirrored] = active && (active->flags & tta_flag::Mirrored) ? 1 : 0;
    d[queue_word::Carried] = active && active->carriedFlag ? 1 : 0;
}

void Object::refreshActiveInteractionId() {
    if (!person) return;
    const InteractionEntry* active = activeQueueEntry(*person);
    // The idle record gets its id here too, so that currentInteraction and the person-data word
    // agree while nothing runs.
    person->idle.uniqueId = static_cast<uint16_t>(person->idleId);
    person->data[queue_word::InteractionId] = active ? static_cast<int16_t>(active->uniqueId) : person->idleId;
}

}  // namespace qvt::vm
