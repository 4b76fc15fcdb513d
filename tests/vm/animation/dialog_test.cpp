/*
 * Drives the dialog primitive through a small lot and checks what it leaves in the VM. A run with
 * a blocking type files a Dialog under the person's id and yields; the test then writes an answer
 * into that record and runs the same instruction again, which turns the answer into an exit and
 * temps, neighbour or array values and removes the record. Modeless dialogs, notifications and
 * tutorial steps take other paths and are checked in vm.dialogs and vm.tutorial instead. The order
 * matters throughout: a dialog has to be answered and run once more before the next one can open
 * for the same person.
 */
#include "tests/vm/animation_rig.h"
#include "vm/animation/dialog.h"
#include "vm/animation/dialog_tokens.h"
#include "vm/animation/tutorial.h"
#include "vm/string_table_lookup.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kDialog = 36;
constexpr uint16_t kListType = 0x83;  // an object type with one object array

// The dialog strings of the lot's group: 1 title, 2 a message with tokens, 3 a button, 4
// empty, 5 ten two-byte characters, 6 an icon text, 7 a third button.
TestLot dialogLot() {
    // Two locals hold the pair that $cash:0 reads; the six arguments make room for the params of
    // the fill dialog, whose four values start at param 2.
    TestLot lot = lotWithMain(BhavAssembler("Main").locals(2).arguments(6).instruction(2, {}, Target::returnTrue(),
                                                                                       Target::returnTrue()));
    // Strings count from 1, so the last two, $object and $fullname, are messages 8 and 9; the icon
    // test uses them to make a text name an object or a Tavi. String 4 is empty on purpose: it
    // tests the fallbacks for a button and for a message.
    lot.strings(kLotGroup, kDialogStrings,
                test::StringTableBuilder()
                    .add("Pergunta")
                    .add("Ol\xC3\xA1 $me, voc\xC3\xAA tem $cash:0")
                    .add("Claro")
                    .add("")
                    .add("\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7")
                    .add("VX 0x1234")
                    .add("Cancelar tudo")
                    .add("$object")
                    .add("$fullname"));
    // Word 57 gives the type its array, which tests fill through arrays[0]; the word count must
    // reach past 57 for that word to exist.
    lot.objd(kLotGroup, kListType, test::ObjdBuilder().name("list").wordCount(64).word(57, 1));
    lot.functions(kLotGroup, kListType, {0, kMainTree});
    return lot;
}

// Callers chain further bytes: 0 is the string of the extra button, 1 the icon text, 6 the title,
// 9 and 10 a step's number and count (10 is also a notification's seconds), 11 the first param.
// Byte 7 is packed: bit 0 modeless, the icon kind from bit 1, the temp number from bit 4, and 0x80
// lets the clock run. So 3 << 4 means temp 3 and 4 << 1 icon kind 4.
Operands dialog(int8_t type, uint8_t message, uint8_t yes = 0, uint8_t no = 0) {
    return Operands().byte(2, message).byte(3, yes).byte(4, no).byte(5, static_cast<uint8_t>(type));
}

// A rig with one person, "Ana", as neighbour 5, standing at the instruction under test. A test
// that needs fresh dialog ids or settings makes a new one, since counter, open dialogs and
// settings live in the VM.
struct DialogRig {
    DialogRig() : rig(dialogLot()) {
        // The string lookup is shared by the whole process and other tests replace it, so it goes
        // back to its default before the fallback texts such as "OK" are compared.
        resetStringTableLookup();
        resetCatalogStringsForTesting();
        Object& tavi = rig.person();
        tavi.person->data[person::NeighborId] = 5;
        rig.vm().neighborhood.neighbors[5].firstName = "Ana";
        me = &tavi;
        rig.on(tavi);
        // $cash:0 joins two locals as low + high * 10000: 4567 + 123 * 10000 = 1234567, shown as
        // 1.234.567.
        frame().locals = {4567, 123};
    }
    Frame& frame() { return rig.thread.frames.back(); }
    Exit run(const Operands& op, uint8_t version = 0) { return rig.call(kDialog, op, version); }
    // Finds the dialog that waits for this person. at() throws when there is none, so a test can't
    // go on with an empty record. The reference ends with the run that takes the answer.
    Dialog& open() { return rig.vm().dialogs.open.at(me->id); }
    AnimationRig rig;
    // Points into the rig's VM. Tests go on using it after creating more objects, so it relies on
    // an object keeping its address.
    Object* me = nullptr;
};

TEST(DialogPrimitive, AYesNoDialogWaitsForItsAnswer) {
    DialogRig d;
    VM& vm = d.rig.vm();
    EXPECT_EQ(d.run(dialog(1, 2, 3, 4).byte(6, 1)), Exit::Yield);
    Dialog& open = d.open();
    EXPECT_EQ(open.title, "Pergunta");
    EXPECT_EQ(open.message, "Ol\xC3\xA1 Ana, voc\xC3\xAA tem 1.234.567");
    // The second button's operand is string 4, which is empty, so the default text stands in for
    // it.
    EXPECT_EQ(open.buttons, (std::vector<std::string>{"Claro", "N\xC3\xA3o"}));
    EXPECT_EQ(open.id, 1);
    EXPECT_EQ(open.kind, 0);
    EXPECT_EQ(open.className, "cDVObjectDialog");
    // -1 means no answer yet; otherwise the result is the index of the chosen button, counted from
    // 0.
    EXPECT_EQ(open.result, -1);
    EXPECT_TRUE(vm.dialogHoldsClock());
    // With the result still -1 a repeated run only waits: it yields again and keeps the open
    // record.
    EXPECT_EQ(d.run(dialog(1, 2, 3, 4)), Exit::Yield);
    d.open().result = 1;
    // Index 1 is the No button and gives the false exit. This same run erases the record, which
    // also lets the clock go.
    EXPECT_EQ(d.run(dialog(1, 2, 3, 4)), Exit::False);
    EXPECT_TRUE(vm.dialogs.open.empty());
    EXPECT_FALSE(vm.dialogHoldsClock());

    // Three buttons, the third chosen: its index less one goes to the temp of operand 7.
    d.run(dialog(2, 2, 3, 0).byte(0, 7).byte(7, 3 << 4));
    // Operand 4 is 0 here, which gives the same default No as an empty string; the third button is
    // string 7, from byte 0.
    EXPECT_EQ(d.open().buttons, (std::vector<std::string>{"Claro", "N\xC3\xA3o", "Cancelar tudo"}));
    d.open().result = 2;
    EXPECT_EQ(d.run(dialog(2, 2, 3, 0).byte(0, 7).byte(7, 3 << 4)), Exit::False);
    // Choosing index 2 stores 2 - 1 = 1 in temp 3 and takes the false exit.
    EXPECT_EQ(d.rig.temp(3), 1);
    // Type 3 asks for text. Accepting it with button 0 copies the typed text to the VM's
    // textEntry, where it outlives the dialog.
    d.run(dialog(3, 2));
    EXPECT_EQ(d.open().buttons, (std::vector<std::string>{"OK"}));
    d.open().result = 0;
    d.open().enteredText = "nome";
    EXPECT_EQ(d.run(dialog(3, 2)), Exit::True);
    EXPECT_EQ(vm.dialogs.textEntry, "nome");
}

TEST(DialogPrimitive, ADialogOfAnotherInstructionIsDropped) {
    DialogRig d;
    d.run(dialog(1, 2));
    d.frame().instructionIndex = 0;
    // The record now claims node 9 while the frame stands at instruction 0. Such a leftover must
    // not be taken for this instruction's own dialog, or the new one would never be shown.
    d.open().node = 9;
    EXPECT_EQ(d.run(dialog(0, 1)), Exit::Yield);
    EXPECT_EQ(d.open().message, "Pergunta");
    // The replacement is a new dialog and draws the next id from the counter.
    EXPECT_EQ(d.open().id, 2);
}

// An automatic answer still costs one yield: the first run opens the dialog and the second takes
// the answer. A setting beyond the buttons is brought into range: 5 on a yes/no dialog answers No,
// and 1 on the one-button type 0 answers its single button.
TEST(DialogPrimitive, AutomaticAnswers) {
    const struct {
        int setting;
        int8_t type;
        Exit exit;
    } cases[] = {{0, 1, Exit::True}, {5, 1, Exit::False}, {1, 0, Exit::True}};
    for (const auto& c : cases) {
        DialogRig d;
        d.rig.vm().dialogs.automaticAnswer = c.setting;
        EXPECT_EQ(d.run(dialog(c.type, 1)), Exit::Yield);
        EXPECT_EQ(d.run(dialog(c.type, 1)), c.exit) << c.setting;
    }
    // A modeless dialog is filed apart and the thread goes on.
    for (int setting : {-1, 2}) {
        DialogRig d;
        d.rig.vm().dialogs.automaticAnswer = setting;
        // The counter is raised before it is used, so the dialog is number 0x12346: 0x2346 goes to
        // the id and 1 to idHigh.
        d.rig.vm().dialogs.counter = 0x12345;
        EXPECT_EQ(d.run(dialog(1, 1).byte(7, 0x01)), Exit::True);
        // The key is -4096 - 0x2346 = -13126. The mask keeps keys between -4096 and -20479, inside
        // int16_t and apart from the positive ids that blocking dialogs are filed under.
        const Dialog& modeless = d.rig.vm().dialogs.open.at(static_cast<int16_t>(-4096 - (0x2346 & 0x3FFF)));
        // Without automatic answers the result stays open; with setting 2 it is filled in at once,
        // although the thread doesn't wait for it.
        EXPECT_EQ(modeless.result, setting < 0 ? -1 : 0);
        EXPECT_EQ(modeless.idHigh, 1);
        EXPECT_TRUE(modeless.modeless);
    }
}

TEST(DialogPrimitive, TimeOutsAndNotifications) {
    DialogRig d;
    VM& vm = d.rig.vm();
    d.run(dialog(1, 5));
    EXPECT_EQ(d.open().timeoutMs, 4400);  // ten characters of two bytes
    // The first call after opening only stamps shownAt, so the time runs from when the dialog is
    // first seen, not from when it was made. It falls due at 10.0 + 4.4 = 14.4, that moment
    // included.
    EXPECT_EQ(vm.expireTimedDialogs(10.0), 0);
    EXPECT_EQ(d.open().shownAt, 10.0);
    EXPECT_EQ(vm.expireTimedDialogs(14.39), 0);
    EXPECT_EQ(vm.expireTimedDialogs(14.4), 1);
    // Running out answers a yes/no dialog with button 1, so the instruction then leaves by its
    // false exit.
    EXPECT_EQ(d.open().result, 1);
    EXPECT_EQ(d.run(dialog(1, 5)), Exit::False);

    d.run(dialog(4, 5));
    // Type 4 with the same message gets no time limit; 0 stands for none.
    EXPECT_EQ(d.open().timeoutMs, 0);
    vm.timedDialogs = false;
    EXPECT_EQ(vm.expireTimedDialogs(100.0), 0);
    vm.timedDialogs = true;
    // Answering and running again removes this record, so that the next run opens a new dialog
    // rather than finding this one.
    d.open().result = 0;
    d.run(dialog(4, 5));

    // The clock runs on beside a dialog that says so.
    d.run(dialog(1, 1).byte(7, 0x80));
    EXPECT_FALSE(vm.dialogHoldsClock());

    // Notifications: shown for their seconds, at most 64; type 8 hands back its id.
    DialogRig n;
    VM& nvm = n.rig.vm();
    // A notification doesn't hold the thread: the run returns true at once. Its id goes to temp 5,
    // picked by 5 << 4.
    EXPECT_EQ(n.run(dialog(8, 1).byte(10, 2).byte(7, 5 << 4)), Exit::True);
    EXPECT_EQ(n.rig.temp(5), 1);
    ASSERT_EQ(nvm.dialogs.notifications.size(), 1u);
    EXPECT_FALSE(nvm.dialogs.notifications[0].blocking);
    EXPECT_FALSE(nvm.dialogHoldsClock());
    // As with dialogs, the first call starts the time: two seconds from 1.0, so it is still there
    // at 2.9 and gone at 3.0.
    nvm.expireTimedDialogs(1.0);
    nvm.expireTimedDialogs(2.9);
    EXPECT_EQ(nvm.dialogs.notifications.size(), 1u);
    nvm.expireTimedDialogs(3.0);
    EXPECT_TRUE(nvm.dialogs.notifications.empty());
    for (int i = 0; i < 65; ++i) n.run(dialog(9, 1));
    ASSERT_EQ(nvm.dialogs.notifications.size(), 64u);
    // The 65 new ones have ids 2 to 66. The oldest is dropped to stay at 64, which leaves 3 at the
    // front.
    EXPECT_EQ(nvm.dialogs.notifications.front().id, 3);
}

TEST(DialogPrimitive, TypesThatShowNothing) {
    DialogRig d;
    VM& vm = d.rig.vm();
    EXPECT_EQ(d.run(dialog(18, 1)), Exit::True);
    // The counter is untouched, so a type that shows nothing doesn't use up an id.
    EXPECT_EQ(vm.dialogs.counter, 0u);
    EXPECT_TRUE(vm.dialogs.open.empty());

    // This object's type has no object array, so a list dialog on it has nothing to read its rows
    // from and raises an error instead of opening empty.
    Object& plain = d.rig.object();
    d.rig.on(*d.me, plain.id);
    EXPECT_EQ(errorOf([&] { d.run(dialog(5, 1)); }), "Bad Object Array (dialog type 5)");
}

// Types 22 and 25 are the tutorial's steps: the panel's texts, picture and counter. 22
// waits for Next with the clock held; 25 goes on at once; neither counts as a dialog.
TEST(DialogPrimitive, TutorialStepsShowInThePanel) {
    DialogRig d;
    VM& vm = d.rig.vm();
    TutorialState& state = vm.tutorial;
    const Operands step = dialog(22, 2).byte(6, 1).byte(7, 4 << 1).byte(1, 6).byte(9, 1).byte(10, 2);
    EXPECT_EQ(d.run(step), Exit::Yield);
    EXPECT_EQ(state.stepTitle, "Pergunta");
    EXPECT_EQ(state.stepText, "Ol\xC3\xA1 Ana, voc\xC3\xAA tem 1.234.567");
    EXPECT_EQ(state.stepPicture, 0x1234u);  // "VX 0x1234"
    EXPECT_EQ(state.stepNumber, 1);
    EXPECT_EQ(state.stepCount, 2);
    EXPECT_TRUE(state.panelShown);
    EXPECT_TRUE(state.nextClosesPanel);
    // The revision goes up with each change of the panel in this test: shown 1, closed 2, shown
    // again 3, replaced 4, hidden 5. A run that merely waits leaves it alone.
    EXPECT_EQ(state.revision, 1);
    EXPECT_TRUE(vm.dialogHoldsClock());
    EXPECT_EQ(vm.dialogs.counter, 0u);
    EXPECT_TRUE(vm.dialogs.open.empty());
    // Back at the instruction: it waits while the panel shows, and goes on once Next closed it.
    EXPECT_EQ(d.run(step), Exit::Yield);
    EXPECT_EQ(state.revision, 1);
    TutorialController controller;
    EXPECT_TRUE(controller.onEvent(vm, kTutorialGroupEvent, kTutorialNextEvent));
    EXPECT_FALSE(state.panelShown);
    EXPECT_EQ(state.revision, 2);
    EXPECT_FALSE(vm.dialogHoldsClock());
    // This run finishes the closed step and must not open it again; the 3 checked below shows that
    // it left the revision at 2.
    EXPECT_EQ(d.run(step), Exit::True);
    // Run again, the same instruction is a new step.
    EXPECT_EQ(d.run(step), Exit::Yield);
    EXPECT_EQ(state.revision, 3);

    // 25: no wait, Next leaves it open; a picture only from icon kind 4.
    EXPECT_EQ(d.run(dialog(25, 3).byte(1, 6).byte(9, 2).byte(10, 2)), Exit::True);
    EXPECT_EQ(state.stepText, "Claro");
    EXPECT_EQ(state.stepTitle, "");
    // Byte 1 names the icon text here too, but byte 7 is not set, so the icon kind isn't 4 and the
    // text is not read.
    EXPECT_EQ(state.stepPicture, 0u);
    EXPECT_EQ(state.stepNumber, 2);
    EXPECT_TRUE(state.panelShown);
    EXPECT_FALSE(state.nextClosesPanel);
    EXPECT_EQ(state.revision, 4);
    EXPECT_FALSE(vm.dialogHoldsClock());
    controller.onEvent(vm, kTutorialGroupEvent, kTutorialNextEvent);
    EXPECT_TRUE(state.panelShown);
    // Next changes nothing here because nextClosesPanel is false, so there is no new revision
    // either.
    EXPECT_EQ(state.revision, 4);
    // Without title and message it hides the panel.
    EXPECT_EQ(d.run(dialog(25, 4)), Exit::True);
    // String 4 is empty and no title is given, which is the request to hide.
    EXPECT_FALSE(state.panelShown);
    EXPECT_EQ(state.revision, 5);
    EXPECT_EQ(vm.dialogs.counter, 0u);
}

TEST(DialogPrimitive, ListsAndTheirAnswers) {
    DialogRig d;
    VM& vm = d.rig.vm();
    Object& list = vm.createObject(kLotGroup, kListType);
    vm.neighborhood.neighbors[7].firstName = "bruno";
    vm.neighborhood.neighbors[8].firstName = "Bia";
    // The array is deliberately out of name order, to show that the rows are sorted and not taken
    // as they stand.
    list.arrays[0].words = {7, 5, 8};
    d.rig.on(*d.me, list.id);

    // Neighbours by name: the Tavi on the lot by its own name.
    d.run(dialog(6, 1));
    std::vector<std::string> names;
    for (const DialogEntry& row : d.open().entries) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Bia", "bruno"}));
    EXPECT_EQ(d.open().kind, 2);
    EXPECT_EQ(d.open().layoutId, 0x8C159244u);
    EXPECT_EQ(d.open().buttons, (std::vector<std::string>{"OK", "Cancelar"}));
    d.open().selection = {8, 7};
    d.open().result = 0;
    EXPECT_EQ(d.run(dialog(6, 1)), Exit::True);
    // Type 6 hands back one choice: of the selection {8, 7} the first is kept and the array
    // shrinks to it.
    EXPECT_EQ(list.arrays[0].words, (std::vector<int16_t>{8}));

    // Select items: objects with their GUID and price; the others are dropped.
    Object& thing = d.rig.object();
    // Id 99 belongs to no object, so it gets no row, yet it keeps its place in the array.
    list.arrays[0].words = {thing.id, 99, d.me->id};
    d.rig.temp(0) = 1;
    d.run(dialog(11, 1));
    ASSERT_EQ(d.open().entries.size(), 2u);
    EXPECT_EQ(d.open().entries[0].guid, kObjectGuid);
    EXPECT_EQ(d.open().entries[0].name, "object 128");
    EXPECT_TRUE(d.open().selectFlag0);
    EXPECT_EQ(d.open().funds, INT_MAX);  // no family
    d.open().selection = {d.me->id};
    d.open().result = 0;
    d.run(dialog(11, 1));
    // Unlike type 6, this type keeps the array's length: what wasn't selected becomes -1 in place,
    // so positions still match the list that was passed in.
    EXPECT_EQ(list.arrays[0].words, (std::vector<int16_t>{-1, -1, d.me->id}));

    // A fill dialog's value, from its params.
    d.frame().params = {0, 0, 10, 20, 30, 40};
    d.run(dialog(14, 1).byte(11, 2));
    // Byte 11 is 2, so the four values are params 2 to 5.
    EXPECT_EQ(d.open().fillParams, (std::array<int, 4>{10, 20, 30, 40}));
    d.open().fillValue = 25;
    d.open().result = 0;
    d.run(dialog(14, 1).byte(11, 2));
    // The temp receives the change and not the value itself: 25 less the first param 10 is 15.
    EXPECT_EQ(d.rig.temp(0), 15);

    // Naming: the neighbours in the temps, renamed by trimmed names.
    d.rig.temp(0) = 7;
    d.rig.temp(1) = 7;
    d.rig.temp(2) = 99;
    d.rig.temp(3) = 8;
    d.run(dialog(23, 1));
    // Temps 7, 7, 99, 8 give two fields: the second 7 is a duplicate and 99 has no neighbour
    // record.
    ASSERT_EQ(d.open().names.size(), 2u);
    d.open().names[0].name = "  Bruno ";
    d.open().names[1].name = " ";
    d.open().result = 0;
    d.run(dialog(23, 1));
    EXPECT_EQ(vm.neighborhood.neighbors[7].firstName, "Bruno");
    // A name that is blank after trimming is ignored and the old one stays.
    EXPECT_EQ(vm.neighborhood.neighbors[8].firstName, "Bia");
}

TEST(DialogPrimitive, PhoneRowsCarryFullNamesFamiliesAndTheOwnersScore) {
    DialogRig d;
    VM& vm = d.rig.vm();
    Object& list = vm.createObject(kLotGroup, kListType);
    NeighborRecord& bruno = vm.neighborhood.neighbors[7];
    bruno.firstName = "Bruno";
    bruno.lastName = "Souza";
    bruno.personData[person::FamilyId] = 4;
    vm.neighborhood.neighbors[8].firstName = "Bia";
    vm.neighborhood.families[4].name = "Souza";
    // The key runs from the person, neighbour 5, to the one in the row; the score is value 2, here
    // 42. A relationship with too few values counts as 0.
    vm.relationships[{{1, 5}, {1, 7}}] = {10, 20, 42};
    vm.relationships[{{1, 5}, {1, 8}}] = {10, 20};  // no value 2
    list.arrays[0].words = {7, 8};
    d.rig.on(*d.me, list.id);
    for (int8_t type : {6, 7}) {
        d.run(dialog(type, 1));
        const std::vector<DialogEntry>& rows = d.open().entries;
        ASSERT_EQ(rows.size(), 2u);
        // Rows are found by id because they are sorted by name, which puts Bia before Bruno
        // whatever the array's order.
        const DialogEntry& row = rows[0].id == 7 ? rows[0] : rows[1];
        EXPECT_EQ(row.text2, "Bruno Souza");
        EXPECT_EQ(row.text3, "Souza");
        EXPECT_EQ(row.relationshipScore, 42);
        EXPECT_EQ(row.relationshipFlags, 0);
        const DialogEntry& other = rows[0].id == 8 ? rows[0] : rows[1];
        EXPECT_EQ(other.text2, "Bia");
        EXPECT_EQ(other.text3, "");
        EXPECT_EQ(other.relationshipScore, 0);
        // Cancelling removes the dialog and leaves the array at {7, 8}, so the second type gets
        // the same two rows. The references into the record are dead after the next run.
        d.open().result = 1;
        d.run(dialog(type, 1));
    }
}

TEST(DialogRecord, AcceptingTakingTextAndItsId) {
    Dialog d;
    d.id = 0x0002;
    d.idHigh = 0x0001;
    // The two halves join as high * 65536 + low.
    EXPECT_EQ(d.serial(), 0x00010002u);
    EXPECT_TRUE(d.canAccept());
    EXPECT_FALSE(d.hasEntriesOrType3());
    d.type = 3;
    EXPECT_TRUE(d.hasEntriesOrType3());
    d.enteredText = "Rex";
    EXPECT_EQ(&d.textField(), &d.enteredText);

    d.kind = 6;
    // A fill dialog needs a value above the first param: 10 would change nothing, 11 can be
    // accepted.
    d.fillParams = {10, 1, 1, 100};
    d.fillValue = 10;
    EXPECT_FALSE(d.canAccept());
    d.fillValue = 11;
    EXPECT_TRUE(d.canAccept());

    d.kind = 7;
    d.itemPrice = 30;
    d.funds = 59;
    EXPECT_FALSE(d.canAccept());  // nothing chosen
    // Two purchases at 30 cost 60, so funds of 59 fall short and exactly 60 are enough.
    d.purchases = {{1, 2, 3, 4}, {1, 2, 3, 5}};
    EXPECT_FALSE(d.canAccept());  // 60 are not paid for
    d.funds = 60;
    EXPECT_TRUE(d.canAccept());

    d.kind = 11;
    EXPECT_FALSE(d.hasEntriesOrType3());  // no fields
    EXPECT_TRUE(d.canAccept());
    // One blank field is enough to refuse the whole dialog; tabs count as blank like spaces.
    d.names = {{1, "Ana", false}, {2, " \t", false}};
    EXPECT_TRUE(d.hasEntriesOrType3());
    EXPECT_FALSE(d.canAccept());
    d.names[1].name = " Bia";
    EXPECT_TRUE(d.canAccept());
    // The focused field is clamped to the list before use: 5 becomes the last index, 1, and -3
    // becomes 0.
    d.focusedField = 5;
    EXPECT_EQ(&d.textField(), &d.names[1].name);
    d.focusedField = -3;
    EXPECT_EQ(&d.textField(), &d.names[0].name);

    d.kind = 12;
    // The bits 0x40 and 0x100 don't make a choice alone, only together (0x140) or, as 0x50 shows
    // for 0x40, beside another bit.
    for (const auto& [mask, accepted] : {std::pair(0, false), std::pair(0x40, false), std::pair(0x100, false),
                                         std::pair(0x140, true), std::pair(0x10, true), std::pair(0x50, true)}) {
        d.chosenAspiration = static_cast<int16_t>(mask);
        EXPECT_EQ(d.canAccept(), accepted) << mask;
    }
}

// The type picks the kind, while temp 0 is translated into a category and a flag. The flag depends
// on both: 6 gives category 1 for types 16 and 20, but sets the flag only for 16.
TEST(DialogPrimitive, KindData) {
    const struct {
        int8_t type;
        int16_t temp0;
        int kind;
        int category;
        bool flag;
    } cases[] = {
        {16, 6, 7, 1, true}, {20, 6, 9, 1, false}, {16, 2, 7, 8, false}, {20, 9, 9, 2, true}, {17, 13, 8, 4096, false},
        {49, 7, 8, 1, false},
    };
    for (const auto& c : cases) {
        DialogRig d;
        Object& list = d.rig.vm().createObject(kLotGroup, kListType);
        d.rig.on(*d.me, list.id);
        d.rig.temp(0) = c.temp0;
        d.rig.temp(1) = 75;
        d.run(dialog(c.type, 1));
        const Dialog& open = d.open();
        EXPECT_EQ(open.kind, c.kind) << int(c.type);
        EXPECT_EQ(open.outfitCategory, c.category) << int(c.type) << " " << c.temp0;
        EXPECT_EQ(open.categoryFlag, c.flag) << int(c.type) << " " << c.temp0;
        EXPECT_EQ(open.personId, d.me->id);
        // Temp 1 is the price only for kind 7; the other kinds leave it at 0 although the temp
        // holds 75 here too.
        EXPECT_EQ(open.itemPrice, c.kind == 7 ? 75 : 0);
    }
    DialogRig d;
    // The 5 is a neighbour id passed as the stack object, and it finds Ana's record. Her own
    // person data then receives the chosen value.
    d.rig.on(*d.me, 5);
    d.run(dialog(24, 1));
    EXPECT_EQ(d.open().kind, 12);
    EXPECT_EQ(d.open().buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(d.open().enteredText, "Ana");
    EXPECT_EQ(d.open().aspirationPersonId, 5);
    d.open().chosenAspiration = 16;
    d.open().result = 0;
    d.run(dialog(24, 1));
    EXPECT_EQ(d.me->person->data[46], 16);

    d.run(dialog(26, 1, 3).byte(0, 7));
    EXPECT_EQ(d.open().kind, 13);
    // For type 26 the second button comes from byte 0 and not from byte 4.
    EXPECT_EQ(d.open().buttons, (std::vector<std::string>{"Claro", "Cancelar tudo"}));
}

TEST(DialogPrimitive, Icons) {
    const struct {
        uint8_t iconKind;
        uint8_t message;
        int16_t stack;  // 0: the plain object
        uint16_t object;
        uint16_t person;
        uint32_t image;
    } cases[] = {
        {0, 8, 0, 2, 0, 0},  // the object the text named
        {0, 9, 7, 0, 7, 0},  // the Tavi the text named
        {0, 1, 0, 2, 0, 0},  // else the stack object
        {0, 1, 99, 0, 0, 0},  // which does not exist
        {2, 1, 7, 0, 7, 0},
        {2, 1, 0, 0, 0, 0},
        {3, 1, 0, 1, 0, 0},   // the code owner
        {4, 1, 0, 0, 0, 0x1234},
    };
    for (const auto& c : cases) {
        DialogRig d;
        d.rig.vm().neighborhood.neighbors[7].firstName = "Bia";
        Object& plain = d.rig.object();
        // The table writes the plain object's id as 2, so the order of creation matters: the
        // person is 1 and this object must come next.
        ASSERT_EQ(plain.id, 2);
        d.rig.on(*d.me, c.stack != 0 ? c.stack : plain.id);
        d.frame().locals = {0, 0};
        // The icon text is passed in every case, which shows that kinds other than 4 leave the
        // image at 0.
        d.run(dialog(0, c.message).byte(7, static_cast<uint8_t>(c.iconKind << 1)).byte(1, 6));
        const Dialog& open = d.open();
        EXPECT_EQ(open.iconObjectId, c.object) << int(c.iconKind) << " " << int(c.message);
        EXPECT_EQ(open.iconPersonId, c.person) << int(c.iconKind) << " " << int(c.message);
        EXPECT_EQ(open.iconImageId, c.image) << int(c.iconKind);
    }
}

}  // namespace
}  // namespace qvt::vm::testing
