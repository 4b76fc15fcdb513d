/*
 * Carries out the Dialog primitive and finds the names that dialogs show. On its first visit an
 * instruction builds a Dialog from its operands, the temps, string tables and the stack object's
 * first array, stores it in the VM's open dialogs under the thread's object id and yields. Later
 * visits find it there and keep yielding until its result is set, then apply the answer and exit
 * True for the first button, False for another. Notifications, tutorial steps and modeless dialogs
 * take other ways out. The result may come from outside, from the automatic answer setting or from
 * expireDialogs.
 */
#include "vm/animation/dialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <tuple>

#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/animation/dialog_tables.h"
#include "vm/animation/dialog_tokens.h"
#include "vm/animation/tutorial.h"
#include "vm/code_library.h"
#include "vm/string_table_lookup.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint32_t kButtonTextGroup = 0x7FA7DC7C;
constexpr uint16_t kButtonTexts = 142;
// Person data 46: the Tavi's aspiration.
constexpr int kAspiration = 46;
// OBJD words: the catalog texts' instance and the price.
constexpr size_t kCatalogStringsWord = 39;
constexpr size_t kPriceWord = 16;

// The window behind a dialog type. The kind is the number that kindData and applyAnswer switch on,
// so a new kind needs a case in both if it collects input.
struct WindowKind {
    int kind;
    const char* className;
    uint32_t layoutId;
};

// Many types share a window: 5 and 15 are both kind 1, 7 and 70 both kind 3. Types without an
// entry, negative ones included, become the plain dialog, kind 0.
WindowKind windowKind(int type) {
    switch (type) {
        case 5: case 15: return {1, "cDVWinProcPhoneBookServices", 0x8C159243};
        case 6: return {2, "cDVWinProcPhoneBookNeighbors", 0x8C159244};
        case 7: case 70: return {3, "cDVWinProcPhoneBookParty", 0x8C159242};
        case 11: case 13: case 43: case 45: return {4, "cDVWinProcSelectItemsDialog", 0};
        case 12: case 44: return {5, "cDVWinProcJewelryPurchaseDialog", 0xACDC3000};
        case 14: case 27: case 31: case 42: return {6, "cDVWinProcFillDialog", 0};
        case 16: case 46: return {7, "cDVWinProcClothingPurchaseDialog", 0x8C159251};
        case 17: case 49: return {8, "cDVWinProcClothingDialog", 0x8C159250};
        case 20: return {9, "cDVWinProcClothingTryOnDialog", 0x8C159255};
        case 21: return {10, "cDVWinProcVanityDialog", 0x8C159280};
        case 23: return {11, "cDVWinProcNameObjectDialog", 0x2D91050A};
        case 24: case 34: return {12, "cDVWinProcSetAspirationDialog", 0};
        case 26: case 29: case 30: case 32: case 33: case 47: case 48: case 71: case 72: case 73: case 74: case 76:
            return {13, "(expansion pack class)", 0};
        default: break;
    }
    // Types 42 to 49 were settled by the switch above, and 57 belongs to neither range, so it
    // falls through to the plain dialog.
    if ((type >= 35 && type <= 41) || (type >= 50 && type <= 56) || (type >= 58 && type <= 69)) {
        return {13, "(expansion pack class)", 0};
    }
    return {0, "cDVObjectDialog", 0};
}

// Turns the outfit code from temp 0 into a category with a single bit set. Codes without a case,
// such as 0, 7 and 12, give 1.
int outfitCategory(int16_t code) {
    switch (code) {
        case 1: return 128;
        case 2: return 8;
        case 3: return 512;
        case 4: return 32;
        case 5: return 16;
        case 6: return 1024;
        case 8: return 256;
        case 9: return 2;
        case 10: return 4;
        case 11: return 64;
        case 13: return 4096;
        default: return 1;
    }
}

// Types for which run() throws when the dialog is not modeless and the stack object has no array.
// The check passes if there is no stack object at all; the dialog then has an empty list.
bool needsObjectArray(int type) {
    switch (type) {
        case 5: case 6: case 7: case 11: case 13: case 14: case 15: case 16: case 17: case 19: case 41: case 51:
        case 52: case 70: return true;
        default: return false;
    }
}

// Numbers start at 1, table entries at 0. The built-in labels serve when the table is missing or
// has no text for the current language; a number outside 1 to 4 then gives an empty label.
std::string defaultButton(int n) {
    if (const std::shared_ptr<const StringTable> table = lookupStringTable(kButtonTexts, kButtonTextGroup)) {
        std::string text = table->get(static_cast<size_t>(n - 1), uiLanguageCode());
        if (!text.empty()) return text;
    }
    static const char* const kBuiltIn[] = {"OK", "Cancelar", "Sim", "N\xC3\xA3o"};
    return n >= 1 && n <= 4 ? kBuiltIn[n - 1] : "";
}

// UTF-8 characters: every byte but continuation bytes.
size_t characterCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// Folds ASCII letters only and compares bytes as unsigned, so names that start with an accented
// UTF-8 letter sort after those starting with a to z. "ana" and "Ana" count as equal, which leaves
// their order to the stable sort.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
        return static_cast<uint8_t>(fold(x)) < static_cast<uint8_t>(fold(y));
    });
}

// A Tavi's own name: the part of its definition's name after " - ".
std::string definitionPersonName(const std::string& name) {
    // Cuts at the first separator: "Adult - Ana - Lee" gives "Ana - Lee". A name without one is
    // returned whole.
    const size_t dash = name.find(" - ");
    return dash == std::string::npos ? name : name.substr(dash + 3);
}

// What one Dialog instruction reads and builds.
class DialogBuilder {
public:
    // Chooses the group whose string table supplies the texts: the owner's semi-global group if
    // bit 0x01 is set, else the global group for bit 0x40, else the owner's own. The thread's
    // object stands in for a code owner that is gone. If both are missing the group stays 0 and
    // the instruction's texts come out empty.
    explicit DialogBuilder(Context& context)
        : c_(context), vm_(context.vm), stack_(context.vm.objectById(context.frame.stackObject)) {
        const Object* owner = vm_.objectById(c_.frame.codeOwner);
        if (!owner) owner = vm_.objectById(c_.thread.objectId);
        const uint8_t flags = c_.operandByte(8);
        if (owner) group_ = (flags & 0x01) ? owner->semiGlobalGroup : (flags & 0x40) ? kGlobalGroup : owner->group;
        codeOwner_ = owner ? owner->id : 0;
    }

    Exit run();

private:
    // A string number comes from an operand byte unless its flag in operand 8 is set; then it is
    // the value of the given temp.
    int stringNumber(size_t operand, uint8_t flag, int temp) const {
        return (c_.operandByte(8) & flag) ? c_.thread.temps[static_cast<size_t>(temp)] : c_.operandByte(operand);
    }
    // String numbers start at 1, so 0 or a negative temp means no text; number 3 reads entry 2.
    std::string text(int number) {
        if (number < 1 || group_ == 0) return {};
        const StringTable* table = vm_.library.stringTable(group_, kDialogStrings);
        return table ? table->get(static_cast<size_t>(number - 1), uiLanguageCode()) : std::string();
    }
    std::string expanded(int number) { return expandDialogTokens(c_, text(number)); }
    // The fallback is a defaultButton number, used when the expanded text is empty.
    std::string button(int number, int fallback) {
        std::string label = expanded(number);
        return label.empty() ? defaultButton(fallback) : label;
    }
    int16_t temp(int i) const { return c_.thread.temps[static_cast<size_t>(i)]; }
    int16_t familyOfPerson(int16_t objectId) const;
    int fundsOf(int16_t objectId) const;
    int16_t taviOrMe() const { return stack_ && stack_->isPerson() ? stack_->id : c_.thread.objectId; }
    void setIcon();
    void neighborRow(DialogEntry& row, int16_t neighborId) const;
    void kindData();

    Context& c_;
    VM& vm_;
    // Null when the id in the frame names no object. Some dialog kinds put a neighbour id there
    // instead, so such code reads the frame directly.
    Object* stack_;
    uint32_t group_ = 0;
    int16_t codeOwner_ = 0;
    // Filled step by step and moved out at the end of run(), so a builder serves one instruction
    // visit.
    Dialog d_;
};

// A missing object, or one that is not a person, counts as belonging to the family of the lot.
int16_t DialogBuilder::familyOfPerson(int16_t objectId) const {
    const Object* object = vm_.objectById(objectId);
    if (object && object->isPerson()) return object->person->data[person::FamilyId];
    return vm_.globals[global::LotFamily];
}

int DialogBuilder::fundsOf(int16_t objectId) const {
    const int16_t family = familyOfPerson(objectId);
    // A family without facts gets the largest int, so no price exceeds its funds.
    return familyFacts(vm_, family) ? familyFunds(vm_, family) : INT_MAX;
}

void DialogBuilder::setIcon() {
    // The shared text reference is cleared by run() before it expands the title and message, so
    // icon kind 0 depends on this being called after those expansions.
    const TextReference& named = textReference();
    switch (d_.iconKind) {
        case 0:
            // A person in the reference wins over an object; with neither, the stack object is
            // shown.
            if (named.tavi != 0) {
                d_.iconPersonId = named.tavi;
            } else {
                d_.iconObjectId = named.object != 0 ? named.object : static_cast<uint16_t>(c_.frame.stackObject);
            }
            break;
        case 2:
            // The stack object id is taken as a neighbour id here, and without a record there is
            // no icon.
            if (neighborRecord(vm_, c_.frame.stackObject)) d_.iconPersonId = static_cast<uint16_t>(c_.frame.stackObject);
            break;
        case 3: d_.iconObjectId = static_cast<uint16_t>(codeOwner_); break;
        case 4: {
            // The icon string has the form of a word, a blank and a number, as in "VX 0x10", which
            // gives image 16. The word's case does not matter. Base 0 lets the number be decimal
            // or, with 0x, hexadecimal. Another word, no blank or a number of 0 leaves the icon
            // unset.
            const std::string icon = text(c_.operandByte(1));
            const size_t blank = icon.find(' ');
            if (blank == std::string::npos) break;
            std::string word = icon.substr(0, blank);
            for (char& ch : word) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            const auto number = static_cast<uint32_t>(std::strtoull(icon.c_str() + blank + 1, nullptr, 0));
            if ((word == "vx" || word == "vxi") && number != 0) d_.iconImageId = number;
            break;
        }
        default: break;
    }
    // Drops an object icon whose id no longer names an object, whichever case set it.
    if (d_.iconObjectId != 0 && !vm_.objectById(static_cast<int16_t>(d_.iconObjectId))) d_.iconObjectId = 0;
}

// A neighbour's row of the phone books: its first and last name, its family's name and
// what the dialog's owner thinks of it (relationship value 2). No table gives the
// relationship flags, so they stay 0.
void DialogBuilder::neighborRow(DialogEntry& row, int16_t neighborId) const {
    // The caller must have set the row's name already, since the full name is built from it: "Ana"
    // with last name "Lee" gives "Ana Lee", and if one part is missing the other stands alone.
    const NeighborRecord* record = neighborRecord(vm_, neighborId);
    if (record) row.guid = record->guid;
    const std::string last = record ? record->lastName : std::string();
    row.text2 = last.empty() ? row.name : row.name.empty() ? last : row.name + " " + last;
    if (const std::optional<FamilyFacts> family = familyOfNeighbor(vm_, neighborId)) row.text3 = family->name;
    // The score needs a person as the dialog's owner; otherwise, or with fewer than three values
    // stored, it keeps its default.
    const Object* owner = vm_.objectById(c_.thread.objectId);
    if (!owner || !owner->isPerson()) return;
    const int16_t from = owner->person->data[person::NeighborId];
    if (const std::vector<int16_t>* values = vm_.relationshipValues(from, neighborId); values && values->size() > 2) {
        row.relationshipScore = (*values)[2];
    }
}

// Fills in what the window of this kind shows: buttons, rows, funds, flags. It reads temps
// directly, so their meaning depends on the kind: temp 0 is a selection flag for kind 4 but an
// outfit code for kinds 7 to 9.
void DialogBuilder::kindData() {
    if (d_.kind >= 1 && d_.kind <= 10) d_.buttons = {defaultButton(1), defaultButton(2)};
    const std::vector<int16_t> none;
    // The first array of the stack object is the list to choose from; an empty one stands in when
    // there is none.
    const std::vector<int16_t>& ids = stack_ && !stack_->arrays.empty() ? stack_->arrays[0].words : none;
    switch (d_.kind) {
        case 0:
            // Type 1 gets two buttons with the default labels 3 and 4, type 2 adds a third with
            // default 2, and other types get a single one with default 1. Type 2 needs all three,
            // since dialogPrimitive writes which of the later two was chosen to a temp.
            if (d_.type == 1) {
                d_.buttons = {button(stringNumber(3, 0x04, 1), 3), button(stringNumber(4, 0x08, 2), 4)};
            } else if (d_.type == 2) {
                d_.buttons = {button(stringNumber(3, 0x04, 1), 3), button(stringNumber(4, 0x08, 2), 4),
                              button(stringNumber(0, 0x20, 4), 2)};
            } else {
                d_.buttons = {button(stringNumber(3, 0x04, 1), 1)};
            }
            setIcon();
            break;
        case 1:
        case 2:
        case 3:
            for (int16_t id : ids) {
                DialogEntry row;
                row.id = static_cast<uint16_t>(id);
                // Kind 1 lists object ids and skips those that no longer exist. Kinds 2 and 3 list
                // neighbour ids and keep each row, even if no name is found.
                if (d_.kind == 1) {
                    const Object* object = vm_.objectById(id);
                    if (!object) continue;
                    row.guid = object->guid();
                    row.name = dialogObjectName(vm_, *object);
                } else {
                    row.name = neighborName(vm_, id);
                    neighborRow(row, id);
                }
                d_.entries.push_back(std::move(row));
            }
            // Only this kind is sorted; the others keep the order of the array.
            if (d_.kind == 2) {
                std::stable_sort(d_.entries.begin(), d_.entries.end(),
                                 [](const DialogEntry& a, const DialogEntry& b) { return lessIgnoringCase(a.name, b.name); });
            }
            break;
        case 4:
            // Both flags need exactly 1 in their temp; another non-zero value does not set them.
            d_.selectFlag0 = temp(0) == 1;
            d_.selectFlag1 = temp(1) == 1;
            d_.funds = fundsOf(c_.thread.objectId);
            for (int16_t id : ids) {
                const Object* object = vm_.objectById(id);
                if (!object) continue;
                DialogEntry row;
                row.id = static_cast<uint16_t>(id);
                row.guid = object->guid();
                row.name = dialogObjectName(vm_, *object);
                row.price = object->definitionWord(kPriceWord);
                d_.entries.push_back(std::move(row));
            }
            break;
        case 5: d_.personId = taviOrMe(); break;
        case 6:
            // Operand 11 is the number of the first of four consecutive params; those past the end
            // of the frame's params read as 0. The first is also the starting value, and
            // applyAnswer reports the change from it.
            for (size_t i = 0; i < 4; ++i) {
                const size_t p = c_.operandByte(11) + i;
                d_.fillParams[i] = p < c_.frame.params.size() ? c_.frame.params[p] : 0;
            }
            d_.fillValue = d_.fillParams[0];
            d_.funds = fundsOf(c_.thread.objectId);
            break;
        case 7:
        case 9:
            d_.personId = taviOrMe();
            // Code 6 is a special case: it gets category 1 here, not the 1024 that outfitCategory
            // would give, and its flag is set for kind 7 alone. For other codes the flag is set
            // for 0, 9 and 10.
            if (temp(0) == 6) {
                d_.outfitCategory = 1;
                d_.categoryFlag = d_.kind == 7;
            } else {
                d_.outfitCategory = outfitCategory(temp(0));
                d_.categoryFlag = temp(0) == 0 || temp(0) == 9 || temp(0) == 10;
            }
            if (d_.kind == 7) {
                d_.itemPrice = temp(1);
                d_.funds = fundsOf(d_.personId);
            }
            break;
        case 8:
            d_.personId = taviOrMe();
            d_.outfitCategory = outfitCategory(temp(0));
            break;
        case 10:
            d_.personId = taviOrMe();
            d_.vanityFlag = temp(0) == 1;
            break;
        case 11:
            d_.buttons = {button(stringNumber(3, 0x04, 1), 1), button(stringNumber(4, 0x08, 2), 2)};
            // Temps 0 to 3 hold neighbour ids. Zeros, ids without a record and repeats are
            // skipped, so 7, 0, 7, 9 gives rows for 7 and 9 if both have records. If no row
            // results, the stack object is named instead, provided it is a person.
            for (int i = 0; i < 4; ++i) {
                const int16_t id = temp(i);
                if (id == 0 || !neighborRecord(vm_, id)) continue;
                if (std::any_of(d_.names.begin(), d_.names.end(), [&](const DialogNameRow& r) { return r.neighborId == id; })) continue;
                d_.names.push_back({id, neighborName(vm_, id), false});
            }
            if (d_.names.empty() && stack_ && stack_->isPerson()) {
                const int16_t id = stack_->person->data[person::NeighborId];
                d_.names.push_back({id, dialogObjectName(vm_, *stack_), false});
            }
            break;
        case 12:
            d_.buttons = {defaultButton(1)};
            // The frame's stack object is a neighbour id for this kind, not an object id.
            d_.aspirationPersonId = c_.frame.stackObject;
            d_.enteredText = neighborName(vm_, c_.frame.stackObject);
            d_.aspirationFlag = neighborLockWord(vm_, c_.frame.stackObject) == 1;
            break;
        case 13: d_.buttons = {button(stringNumber(3, 0x04, 1), 1), button(stringNumber(0, 0x20, 4), 2)}; break;
        default: break;
    }
}

Exit DialogBuilder::run() {
    DialogState& dialogs = vm_.dialogs;
    const uint8_t op7 = c_.operandByte(7);
    const uint8_t op8 = c_.operandByte(8);
    d_.type = static_cast<int8_t>(c_.operandByte(5));
    // Version 0 nodes have one byte for the message number, later ones a 16-bit operand at 13.
    int messageNumber = c_.instruction.nodeVersion == 0 ? c_.operandByte(2) : c_.operandU16(13);
    // Types 8, 10 and 28 count from 0 in the temp: a temp 0 of 4 means string 5 for them and
    // string 4 for other types.
    if (op8 & 0x02) messageNumber = temp(0) + (d_.type == 8 || d_.type == 10 || d_.type == 28 ? 1 : 0);

    // Each dialog takes the next number, split into two 16-bit halves: 0x10002 gives id 2 and high
    // part 1. Paths below that create no dialog give the number back.
    const uint32_t counter = ++dialogs.counter;
    d_.id = static_cast<uint16_t>(counter);
    d_.idHigh = static_cast<uint16_t>(counter >> 16);
    d_.ownerId = c_.thread.objectId;
    d_.stackObjectId = c_.frame.stackObject;
    if (d_.type >= 0) {
        if (const std::shared_ptr<const StringTable> names = lookupStringTable(kDialogTypeNames, kDialogTypeNameGroup)) {
            d_.typeName = names->get(static_cast<size_t>(d_.type), 1);
        }
    }
    const WindowKind kind = windowKind(d_.type);
    std::tie(d_.kind, d_.className, d_.layoutId) = std::tuple(kind.kind, kind.className, kind.layoutId);
    // Must come before the expansions below, or an icon could show whom an earlier dialog's text
    // named.
    textReference() = {};
    d_.title = expanded(stringNumber(6, 0x10, 3));
    d_.message = expanded(messageNumber);
    // Operand 7 packs several values: bit 0 modeless, bits 1 to 3 the icon kind, bits 4 to 6 the
    // result temp, bit 7 whether the clock keeps running. 0x35 means modeless, icon kind 2 and
    // result temp 3.
    d_.iconKind = (op7 >> 1) & 0x07;
    d_.duration = c_.operandByte(10);
    d_.value9 = c_.operandByte(9);
    d_.keepsClockRunning = (op7 & 0x80) != 0;
    d_.modeless = (op7 & 0x01) != 0;
    // Depth, tree and node identify this instruction, so that dialogPrimitive can tell on a later
    // visit that the open dialog is its own.
    d_.depth = c_.thread.frames.size();
    d_.tree = c_.frame.tree;
    d_.node = c_.frame.instructionIndex;
    const size_t resultTemp = (op7 >> 4) & 0x07;

    switch (d_.type) {
        case 8:
        case 9:
        case 10:
        case 28:
            // Notifications never wait for an answer: they skip kindData, join a bounded queue
            // that drops its oldest entry when full, and let the thread go on.
            d_.blocking = false;
            d_.modeless = false;
            setIcon();
            // Masked to 15 bits so the id is not negative in the signed temp.
            if (d_.type == 8 || d_.type == 28) c_.thread.temps[resultTemp] = static_cast<int16_t>(d_.id & 0x7FFF);
            while (dialogs.notifications.size() >= kNotificationLimit) dialogs.notifications.pop_front();
            dialogs.notifications.push_back(std::move(d_));
            return Exit::True;
        case 22:
        case 25: {
            // A tutorial step is no dialog of its own, so the number is returned. The operands
            // read into value9 and duration serve as the step's number and count here.
            --dialogs.counter;
            TutorialStep step;
            step.title = std::move(d_.title);
            step.text = std::move(d_.message);
            if (d_.iconKind == 4) {
                setIcon();
                step.picture = d_.iconImageId;
            }
            step.number = d_.value9;
            step.count = d_.duration;
            return tutorialStep(c_, d_.type, std::move(step));
        }
        default: break;
    }
    if (!d_.modeless) {
        // Type 18 shows nothing when it is not modeless and succeeds at once.
        if (d_.type == 18) {
            --dialogs.counter;
            return Exit::True;
        }
        if (needsObjectArray(d_.type) && stack_ && stack_->arrays.empty()) {
            throw VMError("Bad Object Array (dialog type " + std::to_string(d_.type) + ")");
        }
    }
    kindData();
    // Four seconds plus 40 ms per character: a message of 100 characters gives 8000 ms. Other
    // kinds, and type 4, get no time here.
    if (d_.kind == 0 && d_.type != 4) d_.timeoutMs = 4000 + 40 * static_cast<int>(characterCount(d_.message));

    const int setting = dialogs.automaticAnswer;
    const int last = static_cast<int>(d_.buttons.size()) - 1;
    if (d_.modeless) {
        // Nobody waits for a modeless dialog, so an automatic answer simply marks it as answered
        // with the first button. Its key is built from its id, 5 giving -4101, and lies between
        // -20479 and -4096, apart from the object ids used for waiting dialogs.
        d_.result = setting < 0 ? -1 : 0;
        dialogs.open.insert_or_assign(static_cast<int16_t>(-4096 - (d_.id & 0x3FFF)), std::move(d_));
        return Exit::True;
    }
    // An automatic answer beyond the last button picks the last: 5 with two buttons gives 1. The
    // result is only stored; the exit follows on the thread's next visit.
    if (setting >= 0) d_.result = std::min(last, setting);
    dialogs.open.insert_or_assign(c_.thread.objectId, std::move(d_));
    return Exit::Yield;
}

// The first button of an answered dialog: what the window chose goes where it belongs.
void applyAnswer(Context& c, const Dialog& d) {
    VM& vm = c.vm;
    // The stack object is looked up afresh, since it may have gone while the dialog was open.
    // Without it, or without an array, a selection has nowhere to go and is dropped.
    Object* stack = vm.objectById(c.frame.stackObject);
    std::vector<int16_t>* list = stack && !stack->arrays.empty() ? &stack->arrays[0].words : nullptr;
    switch (d.kind) {
        case 0:
            if (d.type == 3) vm.dialogs.textEntry = d.enteredText;
            break;
        case 1:
        case 2:
            // The whole array is replaced by the one chosen id, or by a single 0 if nothing was
            // chosen.
            if (list) *list = {d.selection.empty() ? int16_t{0} : d.selection.front()};
            break;
        case 3:
            if (list) *list = d.selection;
            break;
        case 4:
            if (list) {
                // Items not selected become -1 in place, so the array keeps its length and
                // positions: 12, 15, 20 with 15 selected becomes -1, 15, -1.
                for (int16_t& id : *list) {
                    if (std::find(d.selection.begin(), d.selection.end(), id) == d.selection.end()) id = -1;
                }
            }
            break;
        // Returns the change, not the new value: a start of 20 and an entry of 35 put 15 in temp
        // 0.
        case 6: c.thread.temps[0] = static_cast<int16_t>(d.fillValue - d.fillParams[0]); break;
        case 7: {
            const Object* person = vm.objectById(d.personId);
            const int16_t family = person && person->isPerson() ? person->person->data[person::FamilyId]
                                                                 : vm.globals[global::LotFamily];
            buyClothing(vm, family, d.purchases, d.itemPrice);
            break;
        }
        case 11:
            for (const DialogNameRow& row : d.names) {
                // A name that is blank after trimming leaves the record's first name as it was.
                const std::string name = trimBlanks(row.name);
                auto record = vm.neighborhood.neighbors.find(row.neighborId);
                if (!name.empty() && record != vm.neighborhood.neighbors.end()) record->second.firstName = name;
            }
            break;
        case 12:
            // 0 means nothing was chosen. A neighbour that also has a person object gets the value
            // in that person's data too, so the two agree.
            if (d.chosenAspiration != 0) {
                setNeighborAspiration(vm, d.aspirationPersonId, d.chosenAspiration);
                if (Object* tavi = vm.personByNeighborId(d.aspirationPersonId)) tavi->person->data[kAspiration] = d.chosenAspiration;
            }
            break;
        default: break;
    }
}

// The process-wide cache of catalog texts.
struct CatalogKey {
    // The index is compared by address, so tables loaded from different indexes do not mix.
    const ResourceIndex* index;
    uint32_t group;
    uint32_t instance;
    friend auto operator<=>(const CatalogKey&, const CatalogKey&) = default;
};
std::map<CatalogKey, std::shared_ptr<const StringTable>>& catalogCache() {
    static std::map<CatalogKey, std::shared_ptr<const StringTable>> cache;
    return cache;
}

}  // namespace

Exit dialogPrimitive(Context& context) {
    DialogState& dialogs = context.vm.dialogs;
    if (auto open = dialogs.open.find(context.thread.objectId); open != dialogs.open.end()) {
        Dialog& waiting = open->second;
        // The open dialog belongs to this visit only if depth, tree and node all match; otherwise
        // it is discarded below and a new one is built.
        if (waiting.depth == context.thread.frames.size() && waiting.tree == context.frame.tree &&
            waiting.node == context.frame.instructionIndex) {
            // Covers an automatic answer that was switched on while the dialog was already
            // waiting.
            if (waiting.result < 0 && dialogs.automaticAnswer >= 0) {
                waiting.result = std::min(static_cast<int>(waiting.buttons.size()) - 1, dialogs.automaticAnswer);
            }
            if (waiting.result < 0) return Exit::Yield;
            // Moved out before the erase, which destroys the stored dialog, and erased before the
            // answer is applied.
            const Dialog answered = std::move(waiting);
            dialogs.open.erase(open);
            if (answered.result == 0) applyAnswer(context, answered);
            // For three buttons, False alone would not tell the last two apart: the second stores
            // 0 and the third 1 in the result temp.
            if (answered.type == 2 && answered.result > 0) {
                context.thread.temps[(context.operandByte(7) >> 4) & 0x07] = static_cast<int16_t>(answered.result - 1);
            }
            return answered.result == 0 ? Exit::True : Exit::False;
        }
        // Its thread moved on from that instruction.
        dialogs.open.erase(open);
    }
    return DialogBuilder(context).run();
}

void installDialogPrimitive(VM& vm) { vm.registerPrimitive(36, dialogPrimitive); }

std::string dialogObjectName(VM& vm, const Object& object) {
    // For a person the neighbour record's first name comes before the definition's name. For other
    // objects the first catalog text in the current language is tried, then the object's own name.
    if (object.isPerson()) {
        if (const NeighborRecord* record = neighborRecord(vm, object.person->data[person::NeighborId]);
            record && !record->firstName.empty()) {
            return record->firstName;
        }
        return definitionPersonName(object.name());
    }
    if (const std::shared_ptr<const StringTable> catalog = catalogStrings(vm, object)) {
        std::string name = catalog->get(0, uiLanguageCode());
        if (!name.empty()) return name;
    }
    return object.name();
}

std::string neighborName(VM& vm, int16_t neighborId) {
    // A neighbour present as a person gets the same name as in dialogObjectName. Otherwise the
    // record's first name is used, then the name in the definition found by its GUID; the result
    // is empty if all of these fail.
    if (const Object* tavi = vm.personByNeighborId(neighborId)) return dialogObjectName(vm, *tavi);
    const NeighborRecord* record = neighborRecord(vm, neighborId);
    if (!record) return {};
    if (!record->firstName.empty()) return record->firstName;
    if (const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(record->guid)) {
        if (const Objd* objd = vm.library.objd(ref->group, ref->instance)) return definitionPersonName(objdName(*objd));
    }
    return {};
}

std::shared_ptr<const StringTable> catalogStrings(VM& vm, const Object& object) {
    const ResourceIndex* index = vm.library.index();
    if (!index || !object.definition) return nullptr;
    const CatalogKey key{index, object.group, object.definitionWord(kCatalogStringsWord)};
    auto& cache = catalogCache();
    // A cached null is a hit as well, so a table that is missing or failed to load is not tried
    // again until the cache is cleared.
    if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
    std::shared_ptr<const StringTable> table;
    try {
        if (const std::optional<std::vector<uint8_t>> bytes = index->load({type::CTSS, key.group, key.instance, 0})) {
            table = std::make_shared<const StringTable>(parseStringTable(*bytes));
        }
    } catch (const std::exception& error) {
        // A load or parse error is reported and treated as no table, so callers fall back to
        // another name.
        reportOnce("catalog strings", hexString(key.group) + "/" + hexString(key.instance), error.what());
    }
    cache.emplace(key, table);
    return table;
}

// Tables still held by a caller survive this, since they are shared.
void resetCatalogStringsForTesting() { catalogCache().clear(); }

std::string trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // The last position is inclusive, hence the + 1: for "  Ana " the first is 2 and the last 4, a
    // length of 3.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Takes the time in seconds and returns how many dialogs it answered; removed notifications are
// not counted. With timed dialogs off, notifications do not expire either.
int expireDialogs(VM& vm, double now) {
    if (!vm.timedDialogs) return 0;
    int answered = 0;
    for (auto& [key, dialog] : vm.dialogs.open) {
        if (!dialog.blocking || dialog.result >= 0 || dialog.timeoutMs <= 0 || dialog.buttons.empty()) continue;
        // The first call that sees a dialog only starts its time, so it is never answered in that
        // same call.
        if (dialog.shownAt < 0) {
            dialog.shownAt = now;
        } else if ((now - dialog.shownAt) * 1000.0 >= dialog.timeoutMs) {
            // Running out of time chooses the last button: the second of two, but the only one of
            // a single-button dialog, which then counts as its first. The waiting thread acts on
            // it at its next visit.
            dialog.result = static_cast<int>(dialog.buttons.size()) - 1;
            ++answered;
        }
    }
    std::erase_if(vm.dialogs.notifications, [&](Dialog& notice) {
        if (notice.shownAt < 0) {
            notice.shownAt = now;
            return false;
        }
        // A notification's duration is in seconds, unlike a dialog's timeout; with 0 it stays
        // until newer ones push it out.
        return notice.duration > 0 && now - notice.shownAt >= notice.duration;
    });
    return answered;
}

bool VM::dialogHoldsClock() const {
    // Holds the clock for a tutorial panel on screen that the next step would close, whatever
    // dialogs are open.
    if (tutorial.nextClosesPanel && tutorial.panelShown) return true;
    for (const auto& [key, dialog] : dialogs.open) {
        // One unanswered blocking dialog is enough, unless it asked for the clock to keep running.
        // An answered one stops counting as soon as its result is set, even before its thread
        // picks it up.
        if (dialog.blocking && dialog.result < 0 && !dialog.keepsClockRunning) return true;
    }
    return false;
}

}  // namespace qvt::vm
