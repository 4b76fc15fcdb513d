// Dialogs: the records the Dialog primitive (opcode 36) files in the VM for the dialog
// windows to draw and answer, the VM's dialog state, and the services that give dialogs
// their texts. A modal dialog holds its thread until the window (or a time-out, or the
// automatic-answer setting) writes `result`; the primitive then applies the answer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "res/resource_key.h"
#include "vm/context.h"

namespace qvt {
struct Behavior;
struct StringTable;
class ResourceIndex;
}  // namespace qvt

namespace qvt::vm {

class VM;
class Object;

inline constexpr size_t kNotificationLimit = 64;
inline constexpr uint32_t kDialogTypeNameGroup = 0x7FE59FD0;
inline constexpr uint16_t kDialogTypeNames = 217;
inline constexpr uint16_t kDialogStrings = 301;

struct DialogEntry {
    uint16_t id = 0;
    uint32_t guid = 0;
    std::string name;
    std::string text;
    uint64_t value64 = 0;
    int32_t price = 0;
    std::string text2;
    std::string text3;
};

struct DialogNameRow {
    int16_t neighborId = 0;
    std::string name;
    bool flag = false;
};

struct Dialog {
    uint16_t id = 0;  // the low and high halves of the VM's dialog counter
    uint16_t idHigh = 0;
    int16_t ownerId = 0;
    int16_t stackObjectId = 0;
    int type = 0;
    std::string typeName;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool blocking = true;
    bool keepsClockRunning = false;
    bool modeless = false;
    int iconKind = 0;
    uint16_t iconObjectId = 0;
    uint16_t iconPersonId = 0;
    uint32_t iconImageId = 0;
    int kind = 0;
    std::string className;
    uint32_t layoutId = 0;
    std::vector<DialogEntry> entries;
    std::vector<int16_t> selection;  // written by the window
    uint32_t reservedWord = 0;
    std::string text1;
    std::string text2;
    std::vector<DialogNameRow> names;
    uint64_t reservedValue = 0;
    int16_t personId = 0;
    int outfitCategory = 0;
    bool categoryFlag = false;
    int itemPrice = 0;
    std::vector<ResourceKey> purchases;  // clothing bought, written by the window
    bool vanityFlag = false;
    int16_t aspirationPersonId = 0;
    int16_t chosenAspiration = 0;  // written by the window
    std::array<int, 4> fillParams{};
    int fillValue = 0;  // written by the window
    int funds = 0;
    bool selectFlag0 = false;
    bool selectFlag1 = false;
    int duration = 0;  // seconds a notification shows, 0 until removed
    int value9 = 0;
    int timeoutMs = 0;
    double shownAt = -1.0;
    int result = -1;          // the button chosen, written by the window
    std::string enteredText;  // written by the window
    bool aspirationFlag = false;
    uint64_t depth = 0;
    const Behavior* tree = nullptr;
    uint16_t node = 0;
};

// The VM's dialogs.
struct DialogState {
    // Modal dialogs under their owner's id, modeless ones under -4096 - (id & 0x3FFF).
    std::map<int16_t, Dialog> open;
    std::deque<Dialog> notifications;  // at most kNotificationLimit
    uint32_t counter = 0;
    // Below 0: off; else modal dialogs take button min(setting, last) at once.
    int automaticAnswer = -1;
    std::string textEntry;  // the last answer of a text-entry dialog
};

// Registers opcode 36.
void installDialogPrimitive(VM& vm);
Exit dialogPrimitive(Context& context);

// The name a dialog shows for an object: a Tavi's first name, else its catalog name.
std::string dialogObjectName(VM& vm, const Object& object);
// The name of a neighbour, on the lot or not; empty when there is none.
std::string neighborName(VM& vm, int16_t neighborId);
// The object's catalog texts (CTSS of its group, instance OBJD field 39), read once per
// (index, group, instance) for the whole program; null when there are none.
std::shared_ptr<const StringTable> catalogStrings(VM& vm, const Object& object);
void resetCatalogStringsForTesting();
std::string trimBlanks(std::string_view text);

}  // namespace qvt::vm
