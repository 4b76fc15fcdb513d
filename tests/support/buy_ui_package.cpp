/*
 * Builds buy mode's window trees and text tables in memory. Thin helpers turn an id, a rectangle
 * and a few attributes into one legacy window element, and the three script functions nest those
 * elements from the leaves up, moving finished child lists into their parents. buyUiResources then
 * wraps the trees and three string tables as package resources. No mutable state is shared, so the
 * functions can be called in any order. Many ids are a base plus a step times a number, so
 * changing a base or a step changes which window an id finds.
 */
#include "tests/support/buy_ui_package.h"

#include <cstdio>
#include <string>
#include <utility>

#include "media/ui_resources.h"
#include "tests/support/game_messages.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Buttons refer to these strips by id only; buyUiResources adds no picture for either.
constexpr uint32_t kButtonStrip = 0x0DE10001;
constexpr uint32_t kSmallStrip = 0x0DE10002;

// Corners are counted from the parent's top left: the 296 by 100 category list sits at 0,0 inside
// a page that is itself placed at 2,28.
UiScriptElement group(uint32_t id, int x0, int y0, int x1, int y1, std::vector<UiScriptElement> children = {},
                      bool visible = true) {
    return uiLegacyWindow("VXWinGen", id, x0, y0, x1, y1, {}, std::move(children), visible);
}

UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour,
                     std::vector<UiScriptElement> children = {}, bool visible = true) {
    return uiLegacyWindow("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}}, std::move(children), visible);
}

// An empty caption also turns showcaption off, but the button itself stays visible; a caller that
// wants it gone must hide it separately.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption, bool small = true) {
    return uiLegacyWindow("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", uiImageRef(small ? kSmallStrip : kButtonStrip)},
                   {"caption", caption},
                   {"showcaption", caption.empty() ? "no" : "yes"},
                   {"font", "LiveModePanelPuck"},
                   {"colorfontnormal", "(255,255,255)"},
                   {"colorfonthilited", "(255,240,120)"},
                   {"btnclicksnd", "ui_button_click"}});
}

UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption, bool visible = true,
                     const std::string& align = "lefttop") {
    return uiLegacyWindow("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", "LiveModePanelPuck"}, {"forecolor", "(255,255,255)"}, {"align", align}},
                  {}, visible);
}

// Nine buttons of a list in three columns: ids base + 0x100 x n for n = 1..9.
std::vector<UiScriptElement> nineButtons(uint32_t base, const char* const captions[9]) {
    // The array parameter is really a pointer, so its 9 is not checked: captions must hold nine
    // entries, none null, since each becomes a std::string.
    std::vector<UiScriptElement> out;
    for (int n = 1; n <= 9; ++n) {
        // Fills row by row. For n = 5, col and row are both 1, which gives id base + 0x500 and the
        // rectangle 100,34 to 192,60.
        const int col = (n - 1) % 3, row = (n - 1) / 3;
        out.push_back(button(base + 0x100 * static_cast<uint32_t>(n), 4 + 96 * col, 4 + 30 * row, 96 + 96 * col,
                             30 + 30 * row, captions[n - 1]));
    }
    return out;
}

}  // namespace

// The function page 0xA00 and the room page 0xC00 fill the same rectangle, and only the first
// starts visible, so the script opens on the function tab. Inside each page the top list is
// visible and the panels beneath it start hidden in the same way.
UiScriptTree buyCatalogScript() {
    static const char* const kFunctions[9] = {"Assentos", "Superfícies", "Eletro",   "Eletrônicos", "Canos",
                                              "Decoração", "Diversos",   "Luzes",    "Hobbies"};
    static const char* const kRooms[9] = {"Cozinha", "Banheiro", "Quarto", "Sala", "Estar",
                                          "Jardim",  "Jantar",   "Escritório", "Crianças"};
    std::vector<UiScriptElement> c;
    c.push_back(group(0xAAAA, 0, 130, 8, 138));
    c.push_back(button(0x2C584E6C, 4, 4, 84, 26, "Função", false));
    c.push_back(button(0x4C578F23, 88, 4, 168, 26, "Cômodo", false));
    // The three headings share one rectangle and all start visible; the script itself does not
    // choose between them.
    c.push_back(text(0x4CC48AA1, 176, 8, 300, 26, "Por função"));
    c.push_back(text(0x4CC48AA2, 176, 8, 300, 26, "Por cômodo"));
    c.push_back(text(0x4CC48AA3, 176, 8, 300, 26, "Busca"));
    c.push_back(group(0xE00, 0, 0, 10, 10));
    c.push_back(flat(0x2CACE0CD, 0, 0, 10, 10, "(255,0,0)"));
    c.push_back(flat(0x4CC48AA6, 0, 28, 100, 130, "(24,36,96)"));
    c.push_back(flat(0x4CC48AA4, 0, 0, 20, 20, "(255,0,255)"));

    // By function: the category list, and one panel a category with its back button
    // (number 1) and its subsort buttons 2 to 8, named for the subsort bit each stands for
    // in its category; a category with no subsort at a number has no button there.
    std::vector<UiScriptElement> function;
    function.push_back(group(0xA000, 0, 0, 296, 100, nineButtons(0xA000, kFunctions)));
    // Column i holds the caption of button i + 2, as number 1 is the back button; nullptr marks a
    // number without a button. Keep the nulls in place, or the later captions move to the wrong
    // number.
    static const char* const kSubsorts[9][7] = {
        {"Jantar", "Poltronas", "Sofás", "Camas", "Diversos", "Todos", "Reclinar"},
        {"Balcões", "Mesas", "Mesinhas", "Estudo", "Diversos", "Todos", "Centro"},
        {"Fogões", "Geladeiras", "Pequenos", "Grandes", "Diversos", "Todos", "Limpeza"},
        {"Diversão", "TV e vídeo", "Som", "Pequenos", "Diversos", "Todos", "Telefones"},
        {"Vasos", "Chuveiros", "Pias", "Banheiras", "Diversos", "Todos", "Hidros"},
        {"Quadros", "Esculturas", "Cortinas", "Plantas", "Diversos", "Todos", "Espelhos"},
        {nullptr, nullptr, "Crianças", "Festas", "Carros", "Diversos", "Todos"},
        {"Mesa", "Chão", "Parede", "Teto", "Diversos", "Todos", "Externas"},
        {"Criação", nullptr, "Estudo", "Exercício", "Diversos", "Todos", "Diversão"},
    };
    for (uint32_t category = 0; category < 9; ++category) {
        // 177 is 0xB1, so the panels run from 0xB100 for category 0 to 0xB900 for category 8.
        // Their buttons add 0x10 x n, at most 0x80, and so never reach the next panel's id.
        const uint32_t panelId = (category + 177) * 256;
        std::vector<UiScriptElement> buttons;
        for (uint32_t n = 1; n <= 8; ++n) {
            const char* caption = n == 1 ? "Voltar" : kSubsorts[category][n - 2];
            // Skipping must come before button(), which would build a string from the null.
            // Position and id come from n and not from the number of buttons so far, so a gap
            // stays open: category 6 has 0xB710, then 0xB740 in the fourth column.
            if (!caption) continue;
            const int col = static_cast<int>((n - 1) % 4), row = static_cast<int>((n - 1) / 4);
            buttons.push_back(button(panelId + 0x10 * n, 4 + 72 * col, 4 + 30 * row, 72 + 72 * col, 30 + 30 * row,
                                     caption));
        }
        function.push_back(group(panelId, 0, 0, 296, 100, std::move(buttons), false));
    }
    c.push_back(group(0xA00, 2, 28, 300, 130, std::move(function)));

    // By room: the rooms, and their subsorts with a header for each room.
    std::vector<UiScriptElement> room;
    room.push_back(group(0xC000, 0, 0, 296, 100, nineButtons(0xC000, kRooms)));
    static const char* const kRoomSubsorts[9] = {"Assentos", "Superf.", "Eletro", "Eletrôn.", "Canos",
                                                 "Decor.",   "Diversos", "Luzes", "Hobbies"};
    std::vector<UiScriptElement> subsorts;
    // Nine headers, 0xE100 to 0xE900, lie on top of each other and all start hidden, so that one
    // can be shown for the chosen room.
    for (uint32_t n = 1; n <= 9; ++n) subsorts.push_back(text(0xE000 + 0x100 * n, 4, 2, 200, 18, kRooms[n - 1], false));
    for (int n = 1; n <= 9; ++n) {
        // Four to a row, so n = 9 stands alone at the left of the third row. The back button
        // 0xDA00 takes that row's right end, where a tenth subsort would not collide but a twelfth
        // would.
        const int col = (n - 1) % 4, row = (n - 1) / 4;
        subsorts.push_back(button(0xD000 + 0x100 * static_cast<uint32_t>(n), 4 + 72 * col, 20 + 26 * row, 72 + 72 * col,
                                  44 + 26 * row, kRoomSubsorts[n - 1]));
    }
    subsorts.push_back(button(0xDA00, 220, 72, 292, 98, "Voltar"));
    room.push_back(group(0xD000, 0, 0, 296, 100, std::move(subsorts), false));
    c.push_back(group(0xC00, 2, 28, 300, 130, std::move(room), false));

    // The item grid, collapsed (two rows) and expanded (four rows, reaching upwards).
    const auto grid = [](uint32_t id, int y0, int y1, bool visible) {
        // Light, so that the prices (dark blue, red when too dear) read.
        return flat(id, 0, y0, 240, y1, "(205,210,228)",
                    {button(id + 4, 4, 8, 44, 34, "<"), button(id + 5, 4, 38, 44, 64, ">"),
                     button(id + 9, 4, y1 - y0 - 30, 44, y1 - y0 - 4, "^")},
                    visible);
    };
    // Button ids are offsets from the grid's own id, such as 0x1004 and 0x2004 for "<". The
    // negative top makes the second grid reach above the panel while both end at 126. As "^" is
    // placed from the bottom edge, it lands at 96 to 122 of the parent in both sizes: 4 + 92 and
    // -96 + 192.
    c.push_back(group(0x898F42CD, 300, 0, 540, 130, {grid(0x1000, 4, 126, true), grid(0x2000, -96, 126, true)}));

    // The tools, undo and redo, and the two buttons of the owner's hooks, which the lot scene
    // does not install: hidden rather than shown doing nothing.
    const std::pair<uint32_t, const char*> tools[] = {{0xCC607031, "Mão"},    {0xCC607032, "Conta-gotas"},
                                                      {0xCC607030, "Design"}, {0xCC607033, "Desfazer"},
                                                      {0xCC607034, "Refazer"}, {0xCC607035, ""},
                                                      {0xCC607036, ""}};
    for (int i = 0; i < 7; ++i) {
        // Fills column by column, unlike the lists above: i = 5 gives col 1, row 1 and the
        // rectangle 652,36 to 752,62. The loop's 7 must match the length of tools.
        const int col = i / 4, row = i % 4;
        c.push_back(button(tools[i].first, 548 + 104 * col, 6 + 30 * row, 648 + 104 * col, 32 + 30 * row, tools[i].second));
        // The empty caption doubles as the mark of a hidden tool. button() has no visibility
        // parameter, so the attribute is set afterwards, while back() is still the button just
        // added.
        if (*tools[i].second == '\0') c.back().setAttribute("winflag_visible", "no");
    }
    return UiScriptTree{{flat(0x49060004, 0, 0, 760, 130, "(30,44,110)", std::move(c))}};
}

// Ids are unique only within one script: 0xA000 here is also the category list of the catalog, so
// a lookup has to start from the right root. The bitmap 0x8001 keeps a margin of 4 on all sides of
// its 142 by 92 frame.
UiScriptTree buyTooltipScript() {
    std::vector<UiScriptElement> c;
    c.push_back(text(0x3000, 158, 8, 456, 30, ""));
    c.push_back(text(0x4000, 158, 36, 300, 60, ""));
    c.push_back(text(0x5000, 0, 0, 10, 10, "x"));
    c.push_back(text(0x6000, 158, 104, 456, 124, ""));
    c.push_back(flat(0x8000, 8, 8, 150, 100, "(20,20,40)", {uiLegacyWindow("VXWinBMP", 0x8001, 4, 4, 138, 88)}));
    c.push_back(group(0x9000, 0, 0, 10, 10));
    c.push_back(group(0xA000, 0, 0, 10, 10));
    c.push_back(flat(2, 8, 104, 150, 124, "(205,210,228)"));
    return UiScriptTree{{flat(0x49063004, 0, 0, 460, 130, "(20,30,80)", std::move(c))}};
}

UiScriptTree designPanelScript() {
    // Both rows get the same child ids, so a child such as 0x1004 must be looked up under its row,
    // 0xA4000 or 0xA5000, and not from the panel's root.
    const auto row = [](uint32_t id, int y) {
        return group(id, 8, y, 365, y + 60,
                     {flat(0x1006, 40, 4, 300, 56, "(20,24,60)"), button(0x1004, 4, 16, 34, 44, "<"),
                      button(0x1005, 310, 16, 340, 44, ">"), text(10, 0, 0, 30, 14, "x")});
    };
    std::vector<UiScriptElement> c;
    c.push_back(flat(0xA1000, 0, 0, 373, 240, "(30,44,110)"));
    c.push_back(flat(0xA2000, 0, 0, 373, 170, "(30,44,110)"));
    c.push_back(text(0xA3000, 12, 8, 360, 28, ""));
    c.push_back(row(0xA4000, 36));
    c.push_back(row(0xA5000, 104));
    c.push_back(flat(0xA6000, 0, 180, 373, 240, "(24,36,96)",
                     {text(0xA6001, 10, 6, 220, 26, ""), button(0xA6002, 230, 6, 296, 52, "Comprar"),
                      button(0xA6003, 300, 6, 366, 52, "Cancelar")}));
    return UiScriptTree{{group(0x3C605F85, 0, 0, 373, 240, std::move(c))}};
}

std::vector<PackageResource> buyUiResources() {
    // A text's position is its index in the table, so empty strings fill the places before it: 21
    // entries are needed to reach index 20. The text there keeps a %s placeholder for the cost.
    std::vector<std::string> design(21, "");
    design[20] = "Custo da mudança: %s";
    std::vector<std::string> messages(16, "");
    messages[14] = "Fundos insuficientes!";
    messages[15] = "Este objeto não pode ser redesenhado.";
    // Each script is stored under the id of its own root window, so the two must change together.
    return {
        uiScriptResource(kUiScriptGroup, 0x49060004, buyCatalogScript()),
        uiScriptResource(kUiScriptGroup, 0x49063004, buyTooltipScript()),
        uiScriptResource(kUiScriptGroup, 0x3C605F85, designPanelScript()),
        uiStringsResource(0x7FA7DC7C, 137, placementErrorTexts()),
        uiStringsResource(0x7FA7DC7C, 147, design),
        uiStringsResource(0x7FA7DC7C, 141, messages),
    };
}

}  // namespace qvt::test
