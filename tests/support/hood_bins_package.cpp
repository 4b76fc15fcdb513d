/*
 * Builds seven window trees and packs each one as a UI script. Small helpers at the top make the
 * recurring windows (groups, flat backgrounds, buttons, texts and paged grids), and one function
 * per panel nests them from the leaves up, moving each finished list of children into its parent.
 * Coordinates are relative to the parent window. Ids need to be distinct only where windows could
 * be confused within a script: 0xA000 is a button in some panels and a group in another.
 */
#include "tests/support/hood_bins_package.h"

#include <cstdio>
#include <string>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The group of all seven scripts.
constexpr uint32_t kScriptGroup = 0xA99D8A11;
constexpr uint32_t kButtons = 0x0DE20002;  // the front end's four-frame strip
constexpr const char* kPanelColour = "(28,40,110,235)";

// A window without attributes of its own, used to hold children and to show or hide them together.
// The children are moved in, so the caller's list is spent afterwards.
UiScriptElement group(uint32_t id, int x0, int y0, int x1, int y1, std::vector<UiScriptElement> children,
                      bool visible = true) {
    return uiLegacyWindow("VXWinGen", id, x0, y0, x1, y1, {}, std::move(children), visible);
}

// The panels add it as their first child, with the same size as the root, to give the plain root
// group a background.
UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour) {
    return uiLegacyWindow("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}});
}

// An empty caption also turns showcaption off, which binItem uses for a button that shows no text.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    char image[32];
    // Two eight-digit hex numbers with braces and comma take 19 characters, plus the terminator,
    // so the 32-byte buffer is large enough.
    std::snprintf(image, sizeof image, "{%08x,%08x}", kUiImageGroup, kButtons);
    return uiLegacyWindow("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", image},
                   {"caption", caption},
                   {"showcaption", caption.empty() ? "no" : "yes"},
                   {"font", "LiveModePanelPuck"},
                   {"colorfontnormal", "(255,255,255)"},
                   {"colorfonthilited", "(255,240,120)"},
                   {"colorfontdisabled", "(150,150,160)"},
                   {"btnclicksnd", "ui_button_click"}});
}

// The text is aligned to the left top and wraps at the window's width; only the font can be chosen
// by the caller.
UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption,
                     const std::string& font = "LiveModePanelPuck") {
    return uiLegacyWindow("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", font}, {"forecolor", "(255,255,255)"}, {"align", "lefttop"}, {"wrapped", "yes"}});
}

// The point a panel's 0xAAAA names: its bottom-left, which sits on the bins bar.
UiScriptElement anchor(int height) { return group(0xAAAA, 0, height, 1, height + 1, {}); }

// Wraps a single root window as a script, which is the form uiScriptResource is given.
UiScriptTree tree(UiScriptElement root) { return UiScriptTree{{std::move(root)}}; }

// A grid variant: page back (V+4), forward (V+5), the grid (V+6), expand (V+9).
UiScriptElement gridVariant(uint32_t v, int width, int gridHeight, std::vector<UiScriptElement> more = {}) {
    // The ids are offsets from v, so the two variants of a panel share this layout under different
    // ids: the grid is 0x1006 in one and 0x2006 in the other.
    std::vector<UiScriptElement> c;
    // The arrows are 32 high and centred on the grid: with a gridHeight of 100 they run from y 34
    // to 66.
    c.push_back(button(v + 4, 4, gridHeight / 2 - 16, 32, gridHeight / 2 + 16, "<"));
    c.push_back(button(v + 5, width - 32, gridHeight / 2 - 16, width - 4, gridHeight / 2 + 16, ">"));
    // Has no cells and starts invisible. The 40 left free on each side keeps it clear of the page
    // arrows.
    c.push_back(group(v + 6, 40, 0, width - 40, gridHeight, {}, false));
    // Sits in the 30-high strip below the grid. The variant at 0x1000 gets "+" to expand, any
    // other "-" to shrink back.
    c.push_back(button(v + 9, width / 2 - 20, gridHeight + 4, width / 2 + 20, gridHeight + 26, v == 0x1000 ? "+" : "-"));
    for (UiScriptElement& e : more) c.push_back(std::move(e));
    // A panel's two variants cover the same rectangle, so both start invisible and neither hides
    // the other until one is shown.
    return group(v, 0, 0, width, gridHeight + 30, std::move(c), false);
}

UiScriptTree familyBin() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 340, 200, kPanelColour));
    c.push_back(text(0, 12, 6, 200, 24, "Famílias", "NeighborhoodWelcome"));
    // The holder is 130 high, the 100 of the grid plus the 30 that gridVariant adds for the expand
    // button.
    c.push_back(group(0x000B, 0, 28, 340, 158, {gridVariant(0x1000, 340, 100), gridVariant(0x2000, 340, 100)}));
    c.push_back(button(0x000A, 12, 162, 162, 194, "Nova família"));
    c.push_back(button(0x6D13DDA1, 178, 162, 328, 194, "Mudar"));
    c.push_back(anchor(200));
    return tree(group(0x49001004, 0, 0, 340, 200, std::move(c)));
}

// Two pages share the space from y 40 down: 0xC000 with the saved lots and 0xD000 with the empty
// sizes. Both start invisible, while their tab buttons 0xC100 and 0xD100 and the actions at the
// bottom are outside them and stay visible.
UiScriptTree lotsAndHouses() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 520, 230, kPanelColour));
    c.push_back(button(0xC100, 10, 6, 170, 34, "Lotes e casas"));
    c.push_back(button(0xD100, 180, 6, 340, 34, "Lotes vazios"));
    std::vector<UiScriptElement> list;
    list.push_back(button(0xC400, 10, 0, 130, 24, "Com família"));
    list.push_back(button(0xC500, 140, 0, 260, 24, "Sem família"));
    list.push_back(button(0xC600, 270, 0, 390, 24, "Todos"));
    const auto variant = [](uint32_t v) {
        std::vector<UiScriptElement> remove;
        // The delete button has the id 0x000C in both variants; only the enclosing group, 0x100A
        // or 0x200A, tells them apart. It stands at the right end of the strip under the grid,
        // clear of the centred expand button.
        remove.push_back(group(v + 0xA, 440, 96, 510, 122, {button(0x000C, 0, 0, 70, 26, "Apagar")}));
        return gridVariant(v, 520, 96, std::move(remove));
    };
    list.push_back(group(0xC300, 0, 28, 520, 150, {variant(0x1000), variant(0x2000)}));
    c.push_back(group(0xC000, 0, 40, 520, 190, std::move(list), false));
    c.push_back(text(0xC200, 360, 10, 510, 30, "Lotes guardados"));
    std::vector<UiScriptElement> sizes;
    // The order fixes the ids, since entry i becomes button 0xD001 + i, and the loop below counts
    // on exactly ten entries.
    static const char* const kSizes[] = {"2x3", "3x3", "4x3", "3x4", "4x4", "5x3", "3x5", "5x4", "4x5", "5x5"};
    for (int i = 0; i < 10; ++i) {
        // Five buttons to a row: i = 7 ("5x4") falls in column 2 of row 1, at x 210, y 60, with id
        // 0xD008.
        const int x = 10 + (i % 5) * 100, y = 10 + (i / 5) * 50;
        sizes.push_back(button(0xD001 + static_cast<uint32_t>(i), x, y, x + 90, y + 40, kSizes[i]));
    }
    c.push_back(group(0xD000, 0, 40, 520, 150, std::move(sizes), false));
    c.push_back(text(0xD200, 360, 10, 510, 30, "Tamanhos", "LiveModePanelPuck"));
    c.push_back(button(0xB000, 10, 194, 170, 224, "Demolir"));
    c.push_back(button(0xA000, 180, 194, 340, 224, "Mover lote"));
    c.push_back(button(0xE000, 350, 194, 510, 224, "Guardar lote"));
    c.push_back(anchor(230));
    return tree(group(0x49001003, 0, 0, 520, 230, std::move(c)));
}

// The button fills the whole 94 x 94 item, the picture is inset by 7 on each side, and the text
// lies over the picture's lower edge.
UiScriptTree binItem() {
    std::vector<UiScriptElement> c;
    c.push_back(button(3, 0, 0, 94, 94, ""));
    c.push_back(uiLegacyWindow("VXWinBMP", 1, 7, 7, 87, 87));
    c.push_back(text(2, 4, 70, 90, 90, "(item)"));
    return tree(group(0x49001006, 0, 0, 94, 94, std::move(c)));
}

// The picture and the text are left empty here; only the two buttons have captions. The root is
// itself a filled, outlined rectangle, so unlike the panels it needs no flat child, and it has no
// anchor for the bins bar. The light top and left edges and dark bottom and right edges give it a
// raised look.
UiScriptTree messageDialog() {
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinBMP", 1, 12, 12, 48, 48, {{"image", ""}}));
    c.push_back(text(2, 60, 10, 222, 20, ""));
    c.push_back(uiLegacyWindow("VXWinTextEdit", 3, 60, 40, 222, 60, {{"forecolor", "(230,230,255)"}}));
    c.push_back(button(0xA000, 30, 62, 130, 92, "Aceitar"));
    c.push_back(button(0xA001, 170, 62, 270, 92, "Cancelar"));
    return tree(uiLegacyWindow("VXWinFlatRect", 0x49001035, 0, 0, 300, 100,
                       {{"fillcolor", "(20,30,80,245)"}, {"outline", "yes"}, {"colortop", "(200,210,255)"},
                        {"colorleft", "(200,210,255)"}, {"colorbottom", "(10,10,40)"}, {"colorright", "(10,10,40)"}},
                       std::move(c)));
}

UiScriptTree optionsMenu() {
    std::vector<UiScriptElement> pages;
    // Each named as the page it opens: 0xA242 the first, 0xA243 the second, 0xA241 the third.
    pages.push_back(button(0xA242, 0, 0, 200, 26, "Som"));
    // Rows are 26 high and start 30 apart, and the group that holds them is 146 high, just enough
    // for five; a sixth needs a taller group and the buttons below moved down.
    pages.push_back(button(0xA243, 0, 30, 200, 56, "Rolagem"));
    pages.push_back(button(0xA241, 0, 60, 200, 86, "Gráficos"));
    pages.push_back(button(0xA245, 0, 90, 200, 116, "Outras"));
    pages.push_back(button(0xA246, 0, 120, 200, 146, "Sobre"));
    std::vector<UiScriptElement> menu;
    menu.push_back(flat(0, 0, 0, 240, 250, kPanelColour));
    menu.push_back(group(0xA240, 20, 14, 220, 160, std::move(pages)));
    menu.push_back(button(0xA221, 20, 170, 220, 200, "Menu principal"));
    menu.push_back(button(0xA220, 20, 206, 220, 236, "Sair"));
    menu.push_back(text(0xA250, 20, 240, 220, 250, "(escondido)"));
    menu.push_back(anchor(250));
    // There is one more level here than in the other panels: the root holds only 0xA200, and that
    // group holds the whole menu, its anchor included.
    return tree(group(0x49001028, 0, 0, 240, 250, {group(0xA200, 0, 0, 240, 250, std::move(menu))}));
}

// Category buttons across the top, the two grid variants below them and the editing buttons at the
// bottom, all on one background.
UiScriptTree decorationsPanel() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 460, 220, kPanelColour));
    std::vector<UiScriptElement> categories;
    static const char* const kNames[] = {"Flora", "Pedras", "Marcos", "Efeitos", "Outros"};
    for (uint32_t i = 0; i < 5; ++i) {
        const int x = static_cast<int>(i) * 88;
        // The ids go up by 0x100, from 0xA100 for "Flora" to 0xA500 for "Outros". Buttons are 84
        // wide at steps of 88, so the last ends at 436, inside the 440-wide group.
        categories.push_back(button(0xA100 + i * 0x100, x, 0, x + 84, 26, kNames[i]));
    }
    c.push_back(group(0xA000, 10, 6, 450, 32, std::move(categories)));
    c.push_back(group(0x2D51756D, 0, 38, 460, 168, {gridVariant(0x1000, 460, 100), gridVariant(0x2000, 460, 100)}));
    c.push_back(button(0x00A5, 10, 184, 110, 214, "Remover"));
    c.push_back(button(0x00A4, 120, 184, 220, 214, "Copiar"));
    c.push_back(button(0x00A1, 240, 184, 340, 214, "Desfazer"));
    c.push_back(button(0x00A2, 350, 184, 450, 214, "Refazer"));
    c.push_back(text(0x00B5, 300, 6, 450, 30, "(escondido)"));
    c.push_back(anchor(220));
    return tree(group(0x4D517180, 0, 0, 460, 220, std::move(c)));
}

// Framed like the message dialog and with the same ids for its accept and cancel buttons, 0xA000
// and 0xA001. Ids 1 and 2 are the choice between residential and community here, not a picture and
// a text.
UiScriptTree lotNameDialog() {
    std::vector<UiScriptElement> c;
    c.push_back(text(4, 20, 10, 340, 34, "Nome do lote", "NeighborhoodWelcome"));
    c.push_back(uiLegacyWindow("VXWinTextEdit", 3, 20, 40, 340, 70,
                               {{"fillcolor", "(12,18,50)"}, {"font", "LiveModePanelPuck"}, {"forecolor", "(230,230,255)"}}));
    c.push_back(button(1, 20, 82, 175, 112, "Residencial"));
    c.push_back(button(2, 185, 82, 340, 112, "Comunitário"));
    c.push_back(button(0xA000, 20, 128, 175, 162, "Aceitar"));
    c.push_back(button(0xA001, 185, 128, 340, 162, "Cancelar"));
    return tree(uiLegacyWindow("VXWinFlatRect", 0x49001002, 0, 0, 360, 176,
                       {{"fillcolor", "(20,30,80,245)"}, {"outline", "yes"}, {"colortop", "(200,210,255)"},
                        {"colorleft", "(200,210,255)"}, {"colorbottom", "(10,10,40)"}, {"colorright", "(10,10,40)"}},
                       std::move(c)));
}

}  // namespace

// Each script's instance equals the id of its tree's root window, so a change to one of these
// numbers must be made in the panel's function as well.
std::vector<PackageResource> hoodBinsResources() {
    return {uiScriptResource(kScriptGroup, 0x49001004, familyBin()),
            uiScriptResource(kScriptGroup, 0x49001003, lotsAndHouses()),
            uiScriptResource(kScriptGroup, 0x49001006, binItem()),
            uiScriptResource(kScriptGroup, 0x49001035, messageDialog()),
            uiScriptResource(kScriptGroup, 0x49001028, optionsMenu()),
            uiScriptResource(kScriptGroup, 0x4D517180, decorationsPanel()),
            uiScriptResource(kScriptGroup, 0x49001002, lotNameDialog())};
}

}  // namespace qvt::test
