// The dialogs the Dialog primitive files in the VM, as the dialog windows read and answer
// them. The primitive is in vm/animation/dialog.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "res/resource_key.h"

namespace qvt {
struct Behavior;
}

namespace qvt::vm {

inline constexpr size_t kNotificationLimit = 64;
inline constexpr uint32_t kDialogTypeNameGroup = 0x7FE59FD0;
inline constexpr uint16_t kDialogTypeNames = 217;
inline constexpr uint16_t kDialogStrings = 301;

struct DialogEntry {
    uint16_t id = 0;
    uint32_t guid = 0;
    std::string name;
    std::string text;  // a second line (a description)
    // The phone books' rows: the owner's relationship score toward the row's neighbour and
    // its flags (bit 0 crush, 1 love, 4 and 5 friend, 7 enemy).
    int32_t relationshipScore = 0;
    int32_t relationshipFlags = 0;
    int32_t price = 0;
    std::string text2;  // display name (may be empty)
    std::string text3;  // family name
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
    bool hideFirstButton = false;  // button 0 is neither drawn nor clicked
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
    int32_t maxSelection = 0;  // 0 or less: no limit
    std::string text1;
    std::string text2;
    std::vector<DialogNameRow> names;
    int32_t windowId = 0;      // the naming dialog's window in its UI script
    int32_t focusedField = 0;  // the naming field that has the keyboard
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

    // The dialog's 32-bit id, the one the windows key their state by.
    uint32_t serial() const { return static_cast<uint32_t>(idHigh) << 16 | id; }
    // Whether button 0 (accept) may be chosen: a fill amount above the minimum, clothing
    // chosen and paid for, every name filled in, an aspiration chosen.
    bool canAccept() const;
    // Whether typed text goes to the dialog: a naming dialog with fields, a kind 0 dialog of
    // type 3.
    bool hasEntriesOrType3() const;
    // The text being typed: the focused naming field (clamped to the fields), else the
    // typed answer.
    std::string& textField();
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

}  // namespace qvt::vm
