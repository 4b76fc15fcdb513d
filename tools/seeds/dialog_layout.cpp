// dialog_layout seeds: each dialog kind with a script of the windows its layout looks
// for, written by writeUiScript, a record of the fields it reads, and clicks and keys.
#include <cstdio>

#include "media/ui_script.h"
#include "media/ui_text.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/ui_package.h"
#include "tools/seeds/dialog_layout_input.h"
#include "tools/seeds/seeds.h"

namespace {

using namespace qvt;
using test::dialogWindow;

// Writes a script with two root elements: the given window first, then a constants table whose
// entries carry "name=value" in their captions. Each layout script in this file goes through here,
// so they all have the same row height and text colour.
std::string script(UiScriptElement top) {
    UiScriptElement table = test::uiWindow("LEGACY", {{"caption", "Constants Table"}},
                                           {test::uiWindow("C", {{"caption", "kListBoxRowHeight=18"}}),
                                            test::uiWindow("C", {{"caption", "kListBoxTextColorNormal=10,20,30"}})});
    return writeUiScript(UiScriptTree{{std::move(top), std::move(table)}});
}

// A button is placed by its upper left corner and always measures 40 by 24: button(0x2000, 215,
// 50) covers x 215 to 255 and y 50 to 74. Coordinates count from the parent window, so a button in
// a nested window needs small numbers.
UiScriptElement button(uint32_t id, int32_t x, int32_t y) {
    UiScriptElement b = dialogWindow("VXWinBtn", id, x, y, x + 40, y + 24);
    b.setAttribute("image", "{499db772,a9500630}");
    b.setAttribute("font", "GenButton");
    b.setAttribute("showcaption", "yes");
    return b;
}

// Fills the fields of all dialog kinds at once, whatever the kind, so that one record can go with
// any script. The type stays at its default; a caller that needs another sets it on the result.
vm::Dialog record(int kind, std::vector<std::string> buttons) {
    vm::Dialog d;
    d.kind = kind;
    d.id = static_cast<uint16_t>(kind + 1);
    // Title and message exercise text handling: a two-byte UTF-8 letter here, and below a forced
    // line break with text on both sides of it.
    d.title = "T\xC3\xADtulo";
    d.message = "Uma mensagem com algumas palavras\npara quebrar em linhas";
    d.buttons = std::move(buttons);
    // Six entries that differ in each field a row may show. Entry 2 gets flags 0x12, entry 3 gets
    // 0x81 and the others none; text3 alternates, "Souza" for odd ids and "Lima" for even ones.
    for (uint16_t i = 1; i <= 6; ++i) {
        vm::DialogEntry e;
        e.id = i;
        e.name = "nome " + std::to_string(i);
        e.text2 = "Nome " + std::to_string(i) + " Souza";
        e.text3 = i % 2 ? "Souza" : "Lima";
        e.relationshipScore = 10 * i;
        e.relationshipFlags = i == 2 ? 0x12 : i == 3 ? 0x81 : 0;
        // Prices run from 25 to 150, so each entry alone is within the funds of 200 set below, but
        // all six together, 525, are not.
        e.price = 25 * i;
        d.entries.push_back(e);
    }
    d.selection = {2};
    d.names = {{5, "Ana", true}, {6, "Bia", false}};
    d.fillParams = {10, 50, 5, 100};
    d.fillValue = 30;
    d.funds = 200;
    d.selectFlag0 = true;
    d.selectFlag1 = true;
    d.chosenAspiration = 16;
    d.itemPrice = 20;
    d.categoryFlag = true;
    d.enteredText = "Rex";
    return d;
}

// Packs the four parts of an input and leaves the byte format to writeDialogLayoutInput. The
// parameters are taken by value, so the moves here empty only the copies and the caller can pass
// the same record, script or actions again.
std::vector<uint8_t> seed(uint8_t head, std::string text, vm::Dialog d, std::vector<std::array<uint8_t, 2>> actions) {
    seeds::DialogLayoutInput input;
    input.head = head;
    input.script = std::move(text);
    input.dialog = std::move(d);
    input.actions = std::move(actions);
    return seeds::writeDialogLayoutInput(input);
}

}  // namespace

// Each script is built once and then paired with the dialog kinds that share it. A window removed
// from a script therefore affects the seeds of several kinds: phone serves kinds 1 to 3, items 4
// and 6, aspiration 12 and 13, clothing 7 to 10.
QVT_FUZZ_SEEDS(dialog_layout) {
    constexpr uint8_t all = seeds::kDialogWithFonts | seeds::kDialogWithHooks;
    // Clicks on areas 0 to 3, a hover, Return, Escape, Backspace, Tab and typed text.
    const std::vector<std::array<uint8_t, 2>> actions = {{0, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {2, 0}, {2, 6}, {2, 14},
                                                         {2, 3}, {2, 4}, {3, 40}, {0, 5}, {2, 2}};
    vm::Dialog text = record(0, {"Sim", "N\xC3\xA3o", "Cancelar"});
    text.type = 3;
    text.iconImageId = test::kDialogBackground;

    const std::string naming = script(dialogWindow(
        "VXWinGen", 1, 0, 0, 640, 480,
        {dialogWindow("VXWinGen", 0xCDC2CAA4, 20, 20, 420, 320,
                      {dialogWindow("VXWinTextEdit", 1, 10, 40, 200, 60), dialogWindow("VXWinTextEdit", 2, 10, 70, 200, 90),
                       dialogWindow("VXWinBMP", 26, 0, 0, 5, 5), dialogWindow("VXWinBMP", 43, 0, 0, 5, 5), button(0xA000, 10, 250),
                       button(0xA001, 100, 250)})}));
    // Ids 0x1000 and 0x4000 each occur twice here, on a button and on a window of another class,
    // so an id alone does not tell which window is meant.
    const std::string phone = script(dialogWindow(
        "VXWinGen", 1, 0, 0, 500, 400,
        {dialogWindow("VXWinBMP", 7, 0, 0, 500, 400), dialogWindow("VXWinText", 0x1000, 10, 10, 200, 30),
         dialogWindow("VXWinGen", 0x4000, 10, 40, 210, 140), dialogWindow("VXWinGen", 0x5000, 10, 40, 210, 140),
         dialogWindow("VXWinGen", 0x6000, 250, 40, 450, 140), button(0x2000, 215, 50), button(0x1000, 215, 90),
         button(0x3000, 10, 200), button(0x4000, 60, 200), dialogWindow("VXWinGen", 0x8000, 10, 30, 300, 330,
                                                                        {dialogWindow("VXWinGen", 0x8001, 0, 0, 290, 300)}),
         dialogWindow("VXWinGen", 0x9000, 10, 30, 400, 330,
                      {dialogWindow("VXWinGen", 0x1006, 5, 5, 369, 213), button(0x1004, 0, 250), button(0x1005, 50, 250)}),
         dialogWindow("VXWinText", 0xC000, 10, 300, 200, 320), button(0xAAAA, 300, 350), button(0xBBBB, 350, 350)}));
    // Ids 1, 2 and 3 appear under 0x1006 and again under 0xCCB5FD79, and 1 is the root's id as
    // well; they are distinct only within their parent.
    const std::string items = script(dialogWindow(
        "VXWinGen", 1, 0, 0, 400, 150,
        {dialogWindow("VXWinGen", 0x1006, 50, 40, 250, 84, {dialogWindow("VXWinBMP", 1, 0, 0, 44, 44),
                                                           dialogWindow("VXWinBMP", 2, 2, 2, 42, 42),
                                                           dialogWindow("VXWinBtn", 3, 0, 0, 44, 44)}),
         button(0x1004, 10, 40), button(0x1005, 300, 40), button(0xA000, 100, 100), button(0xA001, 160, 100),
         dialogWindow("VXWinGen", 0xCCB5FD79, 20, 20, 120, 140,
                      {button(1, 0, 0), button(2, 50, 0), dialogWindow("VXWinGen", 3, 30, 40, 70, 120)}),
         button(0xACB50208, 150, 110), button(0xACB50200, 210, 110)}));
    // The deepest tree of the set: 0x1006 lies four levels below the root. The inner windows are
    // 180 wide to match 0x0DA39A45, which spans x 20 to 200, and the picture 1 fills it whole at
    // 180 by 250.
    const std::string aspiration = script(dialogWindow(
        "VXWinGen", 1, 0, 0, 600, 400,
        {dialogWindow("VXWinGen", 0x2000, 300, 50, 580, 350,
                      {dialogWindow("VXWinGen", 0x0DA39A45, 20, 0, 200, 250,
                                    {dialogWindow("VXWinText", 0x4D9B8E8F, 0, 0, 180, 30),
                                     dialogWindow("VXWinText", 0xCDA394CA, 0, 40, 180, 60),
                                     dialogWindow("VXWinGen", 0xCDA395BB, 0, 70, 180, 150,
                                                  {dialogWindow("VXWinGen", 0x1006, 0, 10, 180, 80)}),
                                     dialogWindow("VXWinBMP", 1, 0, 0, 180, 250)})}),
         button(0x0CDC0001, 10, 10), button(0x0CDC0005, 60, 10), dialogWindow("VXWinText", 0x2D9B8E78, 10, 360, 300, 380),
         dialogWindow("VXWinGen", 0x2D9C8C9E, 10, 100, 30, 120, {dialogWindow("VXWinBMP", 1, 0, 0, 20, 20)}),
         button(0xA000, 500, 360)}));
    std::vector<UiScriptElement> catalogue = {dialogWindow("VXWinGen", 0x1006, 10, 50, 330, 290), button(0x1004, 0, 300),
                                              button(0x1005, 40, 300), button(0xECCDF663, 100, 300)};
    // Ids 0xECC70000 to 0xECC70002 at x 0, 60 and 120, which leaves gaps of 20 between the
    // buttons.
    for (uint32_t t = 0; t < 3; ++t) catalogue.push_back(button(0xECC70000 + t, 60 * static_cast<int32_t>(t), 0));
    // These stand only 20 apart, so neighbours overlap by half: 0x200 covers x 200 to 240 and
    // 0x201 covers 220 to 260.
    for (uint32_t k = 0; k < 5; ++k) catalogue.push_back(button(0x200 + k, 200 + 20 * static_cast<int32_t>(k), 30));
    // The windows 0xECCDF759 and 0x2CCDF792 take up the same rectangle, and each has its own
    // 0x1006 child, so that id too has to be looked up below its parent.
    const std::string clothing = script(dialogWindow(
        "VXWinGen", 1, 0, 0, 600, 500,
        {dialogWindow("VXWinGen", 0xECCDF759, 10, 10, 400, 400, catalogue),
         dialogWindow("VXWinGen", 0x2CCDF792, 10, 10, 400, 400,
                      {dialogWindow("VXWinGen", 0x1006, 0, 0, 303, 220), button(0x6CCDF7D7, 100, 300)}),
         button(0x8CCD0000, 420, 300), button(0x8CCD0001, 480, 300), dialogWindow("VXWinGen", 0x2CC7315A, 420, 10, 590, 200),
         button(0x8CC731A0, 420, 250), button(0x8CC731A1, 470, 250), button(0x6CC7318B, 420, 450), button(0x6CC73195, 510, 450),
         dialogWindow("VXWinGen", 0x2CEDF326, 10, 30, 300, 300,
                      {dialogWindow("VXWinGen", 0x2CED6A8D, 0, 0, 290, 260,
                                    {dialogWindow("VXWinGen", 0x8CB8C2B9, 0, 0, 150, 200), button(0x8800, 60, 210),
                                     button(0x8804, 140, 210)})}),
         button(0x4CEDF125, 0, 0), button(0x4CEDF126, 30, 0), button(0xA000, 300, 350)}));

    // The type is set after record() because the kind does not determine it.
    vm::Dialog fill = record(6, {"OK", "Cancelar"});
    fill.type = 14;
    vm::Dialog tall = record(12, {"OK"});
    tall.type = 24;
    // The first two seeds differ only in the head byte, with all options and with none. The last
    // two vary it as well: kind 3 again with kDialogWithoutResources added, and kind 13 with hooks
    // but no fonts.
    return {
        seed(all, "", text, actions),
        seed(0, "", text, actions),
        seed(all, naming, record(11, {"OK", "Cancelar"}), actions),
        seed(all, phone, record(1, {"OK", "Cancelar"}), actions),
        seed(all, phone, record(2, {"OK", "Cancelar"}), actions),
        seed(all, phone, record(3, {"OK", "Cancelar"}), actions),
        seed(all, items, record(4, {"OK", "Cancelar"}), actions),
        seed(all, items, fill, actions),
        seed(all, aspiration, tall, actions),
        seed(all, clothing, record(7, {"OK", "Cancelar"}), actions),
        seed(all, clothing, record(8, {"OK", "Cancelar"}), actions),
        seed(all | 1, clothing, record(9, {"OK", "Cancelar"}), actions),
        seed(all, clothing, record(10, {"OK", "Cancelar"}), actions),
        seed(all | seeds::kDialogWithoutResources, phone, record(3, {"OK", "Cancelar"}), actions),
        seed(seeds::kDialogWithHooks, aspiration, record(13, {"OK", "Cancelar"}), actions),
    };
}
