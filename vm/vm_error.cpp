/*
 * Builds the messages of VM failures and guards access to int16_t elements. A numbered failure
 * goes through errorText, which looks the number up in a fixed table, and withDetail adds the
 * specifics before the exception takes the finished string. The accessors share one range test and
 * differ in what they throw: checkedVectorElement a plain message, the other three a numbered one.
 * On success they return a reference into the caller's container, so the caller can write through
 * it.
 */
#include "vm/vm_error.h"

namespace qvt::vm {
namespace {

// The result points to a string literal, so it stays valid for the whole run and needs no freeing.
// Null means the code has no text here and must be tested for before a std::string is made from
// it.
const char* knownText(uint16_t code) {
    switch (code) {
        case 1: return "Bad operator.";
        case 2: return "Temporary reference out of range.";
        case 3: return "Bad parameter to update primitive.";
        case 4: return "Random number range evaluated to zero.";
        case 5: return "Primitive not supported for this type of object.";
        case 6: return "Attribute number out of range.";
        case 7: return "Data number out of range.";
        case 8: return "Stack number out of range.";
        case 9: return "Illegal owner field in data reference.";
        case 10: return "Reference to tree tree parameter when no parameter exists.";
        case 13: return "Flag reference is out of range.";
        case 17: return "Bad gosub tree number.";
        case 19: return "Expression attempting to write in a read-only area.";
        case 20: return "Data value out of range.";
        case 21: return "No stack object present when required.";
        case 22: return "Reference to tree table entry that does not exist.";
        case 23: return "Could not find object reference.";
        case 26: return "Motive number out of range or not an acceptable value.";
        case 27: return "Slot number out of range.";
        case 28: return "Object referred to must be a person.";
        case 30: return "Search type is invalid. Types are 0: all motive, 1:mental motives, 2:physical motives.";
        case 31: return "Tree table not found";
        case 35: return "Index into object definition out of range.";
        case 41: return "Bad room value requested.";
        case 42: return "Invalid global tavi call.";
        case 46: return "Invalid constant.";
        case 50: return "Invalid object id.";
        case 51: return "Local out of range.";
        case 54: return "More than one passing value specified.";
        case 55: return "Missing neighbor for data access.";
        case 58: return "Job data not found.";
        case 60: return "Neighborhood data index out of range.";
        case 61: return "Start object required.";
        case 66: return "3D object is not a person.";
        case 70: return "Missing Material / Mesh Group Name.";
        case 81: return "Turn rate must be positive";
        case 87: return "Inventory doesn't exist for ID passed to Manage Inventory.";
        case 89: return "Bad parameter value set in Manage Inventory Primitive.";
        case 90: return "Trying to perform an animation from the Social Interaction list against a non person.";
        case 104: return "The relationship matrix requested could not be found.";
        case 105: return "Cant run Reach/Drop on non Tavi object.";
        case 106: return "No Object for Reach to work on.";
        case 108: return "Bad Object Array";
        case 109: return "Trying to access array element via iterator that does not exist.";
        case 110: return "Reach animation does not contain event 0.";
        case 111: return "Trying to push nested interaction on someone not in an 'allow nested' interaction";
        case 112: return "Invalid number of loops";
        case 113: return "Missing reach animation.";
        case 115: return "Invalid animation type specified in animation string";
        case 116: return "Inventory token index out of range.";
        case 118: return "Request for babies count out of range.";
        case 144: return "Trying to create instance of Template Object";
        case 148:
            return "Attempting to create object type that's been unlinked (ie is dead, and has had data removed "
                   "from it's .package file).";
        case 149: return "Attempted too many look_at requests in one simulator turn on this Tavi";
        case 1000: return "Stack overflow.";
        default: return nullptr;
    }
}

// For example, code 2 with the detail "Temp 9" gives "Temporary reference out of range. (Temp 9)".
std::string withDetail(uint16_t code, std::string_view detail) {
    std::string message = errorText(code);
    if (!detail.empty()) {
        message += " (";
        message += detail;
        message += ')';
    }
    return message;
}

}  // namespace

// The code only selects the text and is not stored, so a handler can tell one numbered error from
// another only by what().
VMError::VMError(uint16_t code, std::string_view detail) : std::runtime_error(withDetail(code, detail)) {}

std::string errorText(uint16_t code) {
    // A number without a case, such as the 64 that checkedTypeAttribute passes, still yields a
    // message that names it.
    if (const char* text = knownText(code)) return text;
    return "Unrecognized error condition : " + std::to_string(code);
}

// Must leave by the exception: the accessors index their container right after this call, with no
// second check. Label "Local", index 8 and size 8 give "Local 8 out of range (8)".
void throwOutOfRange(std::string_view label, int index, size_t size) {
    throw VMError(std::string(label) + " " + std::to_string(index) + " out of range (" + std::to_string(size) + ")");
}

namespace {

// A null size leaves out the " of N" part. Label "Attr", index 12 and size 10 give the detail
// "Attr 12 of 10".
[[noreturn]] void throwCoded(uint16_t code, std::string_view label, int index, const size_t* size) {
    std::string detail = std::string(label) + " " + std::to_string(index);
    if (size) detail += " of " + std::to_string(*size);
    throw VMError(code, detail);
}

// The sign is tested first, so the cast to size_t sees no negative index. With size 8, indexes 0
// to 7 pass; with size 0 none does.
bool outside(int index, size_t size) { return index < 0 || static_cast<size_t>(index) >= size; }

}  // namespace

// The reference points into the vector's storage, so it must not be kept across a change that
// reallocates it.
int16_t& checkedVectorElement(std::vector<int16_t>& vector, int index, std::string_view label) {
    if (outside(index, vector.size())) throwOutOfRange(label, index, vector.size());
    return vector[static_cast<size_t>(index)];
}

int16_t& tempElement(std::array<int16_t, 8>& temps, int index, std::string_view label) {
    if (outside(index, temps.size())) throwCoded(2, label, index, nullptr);
    return temps[static_cast<size_t>(index)];
}

int16_t& attributeElement(std::vector<int16_t>& vector, int index, std::string_view label) {
    if (outside(index, vector.size())) {
        // throwCoded takes the size by pointer, and size() returns a temporary, so a named copy is
        // needed.
        const size_t size = vector.size();
        throwCoded(6, label, index, &size);
    }
    return vector[static_cast<size_t>(index)];
}

int16_t& checkedTypeAttribute(std::vector<int16_t>& vector, int index, std::string_view label) {
    if (outside(index, vector.size())) {
        const size_t size = vector.size();
        throwCoded(64, label, index, &size);
    }
    return vector[static_cast<size_t>(index)];
}

}  // namespace qvt::vm
