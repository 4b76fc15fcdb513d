#include "vm/object.h"

#include <algorithm>

#include "vm/code_library.h"
#include "vm/vm_error.h"

namespace qvt::vm {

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
    return std::clamp(static_cast<float>(person->data[static_cast<size_t>(i)]) / 100.0f, 0.0f, 1.0f);
}

std::string Object::name() const { return definition ? objdName(*definition) : std::string(); }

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
    if (n == 0) return static_cast<int16_t>(version & 0xFFFF);
    if (n == 1) return static_cast<int16_t>(version >> 16);
    return static_cast<int16_t>(objdWord(*definition, static_cast<size_t>(n - 2)));
}

bool ObjectIdSet::insert(int16_t id) {
    if (id < 0) return false;
    const auto index = static_cast<size_t>(id);
    if (index >= present_.size()) present_.resize(index + 65, 0);
    if (present_[index]) return false;
    present_[index] = 1;
    ids_.insert(std::lower_bound(ids_.begin(), ids_.end(), id), id);
    return true;
}

bool ObjectIdSet::erase(int16_t id) {
    if (!contains(id)) return false;
    present_[static_cast<size_t>(id)] = 0;
    ids_.erase(std::lower_bound(ids_.begin(), ids_.end(), id));
    return true;
}

void ObjectIdSet::clear() {
    ids_.clear();
    present_.clear();
}

}  // namespace qvt::vm
