/*
 * Builds small window trees in code and packs them as UI resources, giving the neighborhood UI
 * panels with known ids and rectangles. Thin helpers wrap uiLegacyWindow for flat rectangles,
 * buttons, texts and pictures; the script functions gather children in vectors, move them into a
 * parent and finish with a single root. hoodUiResources then stores the five trees, using the
 * root's window id as the resource instance, next to one string table. The two picture functions
 * stand apart: one paints a figure into an image, the other encodes an image as PNG under a
 * family's id. No state is kept between calls, so their order is free.
 */
#include "tests/support/hood_ui_package.h"

#include <cstdio>
#include <string>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "res/resource_key.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The scripts and the string table live in separate groups; within the script group a resource is
// told apart by its instance id.
constexpr uint32_t kScriptGroup = 0xA99D8A11;
constexpr uint32_t kTextGroup = 0x7F3A262A;
constexpr uint32_t kButtons = 0x0DE20002;  // the front end's four-frame strip

UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour,
                     std::vector<UiScriptElement> children = {}, bool visible = true) {
    // The children arrive by value and are moved on, so a caller that passes a temporary or a
    // moved vector pays for no deep copy of the subtree here.
    return uiLegacyWindow("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}}, std::move(children), visible);
}

// The caption decides showcaption as well: "Menu" gives "yes", while an empty caption gives "no",
// as for the eight buttons beneath the family pictures. The image is the same strip for all
// buttons made here.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return uiLegacyWindow("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", uiImageRef(kButtons)},
                   {"caption", caption},
                   {"showcaption", caption.empty() ? "no" : "yes"},
                   {"font", "LiveModePanelPuck"},
                   {"colorfontnormal", "(255,255,255)"},
                   {"colorfonthilited", "(255,240,120)"},
                   {"colorfontdisabled", "(150,150,160)"},
                   {"btnclicksnd", "ui_button_click"}});
}

// With the default empty caption the window is a blank slot for the UI to fill at run time. Pass
// visible as false for a text that must stay hidden until something shows it.
UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption = "",
                     const std::string& font = "LiveModePanelPuck", bool visible = true) {
    return uiLegacyWindow("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", font}, {"forecolor", "(255,255,255)"}, {"align", "lefttop"}, {"wrapped", "yes"}},
                  {}, visible);
}

UiScriptElement picture(uint32_t id, int x0, int y0, int x1, int y1) { return uiLegacyWindow("VXWinBMP", id, x0, y0, x1, y1); }

// Wraps the root as the tree's one top-level element; whatever must be part of the script has to
// be in the root's children before this call.
UiScriptTree tree(UiScriptElement root) { return UiScriptTree{{std::move(root)}}; }

// Two sibling panels, the top panel and the bar, share the root's upper left corner here; the
// rectangles say nothing about where they end up on a larger screen.
UiScriptTree mainScript() {
    std::vector<UiScriptElement> top;
    top.push_back(flat(1, 0, 0, 420, 40, "(24,34,96,220)"));
    top.push_back(button(2, 330, 6, 412, 34, "Menu"));
    top.push_back(text(3, 12, 10, 320, 34, "", "NeighborhoodWelcome"));
    std::vector<UiScriptElement> bar;
    // Id 1 is also the id of the top panel's background. The repeat is harmless to a lookup that
    // starts from the panel, but an id search from the root would meet both.
    bar.push_back(flat(1, 0, 0, 556, 52, "(24,34,96,220)"));
    bar.push_back(button(0x2BE6F563, 6, 10, 88, 42, "Famílias"));
    bar.push_back(button(0x4BE6F571, 92, 10, 174, 42, "Lotes"));
    bar.push_back(button(0x2D51756D, 178, 10, 260, 42, "Enfeites"));
    bar.push_back(button(0x2BF08BEC, 264, 10, 346, 42, "Opções"));
    bar.push_back(button(0xACD99323, 350, 10, 432, 42, "História"));
    bar.push_back(button(0x2BE6FB48, 440, 10, 466, 42, "+"));
    bar.push_back(button(0x2BE6FB4E, 468, 10, 494, 42, "-"));
    bar.push_back(button(0x2BE6FB52, 498, 10, 524, 42, "<"));
    bar.push_back(button(0x2BE6FB57, 526, 10, 552, 42, ">"));
    // This 1 by 1 window lies wholly above the bar, from y -8 to -7, so it covers none of the
    // buttons.
    bar.push_back(uiLegacyWindow("VXWinGen", 0xAABBCCDD, 0, -8, 1, -7));
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinGen", 0x4BE6ED7E, 0, 0, 420, 40, {}, std::move(top)));
    c.push_back(uiLegacyWindow("VXWinGen", 0x4BE6ED7D, 0, 0, 556, 52, {}, std::move(bar)));
    return tree(uiLegacyWindow("VXWinGen", 0x49000000, 0, 0, 1280, 720, {}, std::move(c)));
}

// One variant of the tooltip: its name, value, size and picture under base + 1 to 4.
UiScriptElement tooltipVariant(uint32_t base, const std::string& colour) {
    // Children are numbered from the base, so base 0xB000 yields 0xB001 to 0xB004. The background
    // has id 0 because it is not meant to be looked up by number.
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 240, 120, colour));
    c.push_back(text(base + 1, 8, 6, 232, 24));
    c.push_back(text(base + 2, 8, 28, 150, 46));
    c.push_back(text(base + 3, 8, 50, 150, 68));
    c.push_back(picture(base + 4, 160, 30, 232, 84));
    // The 0xC000 variant alone has a fifth field, placed under the other texts from y 72 to 114
    // and spanning the full inner width.
    if (base == 0xC000) c.push_back(text(0xC005, 8, 72, 232, 114));
    // The variant starts hidden, as do the other two in the tooltip. All three cover the same 240
    // by 120 rectangle, so the UI has to show the one that applies.
    return uiLegacyWindow("VXWinGen", base, 0, 0, 240, 120, {}, std::move(c), false);
}

UiScriptTree tooltipScript() {
    std::vector<UiScriptElement> family;
    family.push_back(flat(0, 0, 0, 240, 120, "(30,70,40,230)"));
    family.push_back(text(0xA001, 8, 6, 232, 24));   // the family
    family.push_back(text(0xA002, 8, 26, 232, 44));  // the lot
    family.push_back(text(0xA003, 8, 48, 150, 66));
    family.push_back(text(0xA005, 8, 68, 150, 86));
    family.push_back(text(0xA006, 8, 88, 232, 116));
    family.push_back(picture(0xA007, 160, 46, 232, 100));
    std::vector<UiScriptElement> c;
    // The family variant is built by hand rather than through tooltipVariant because its fields
    // differ: it has no 0xA004, and its picture is 0xA007 instead of base + 4.
    c.push_back(uiLegacyWindow("VXWinGen", 0xA000, 0, 0, 240, 120, {}, std::move(family), false));
    c.push_back(tooltipVariant(0xB000, "(60,60,80,230)"));
    c.push_back(tooltipVariant(0xC000, "(70,50,30,230)"));
    return tree(uiLegacyWindow("VXWinGen", 0x49001011, 0, 0, 240, 120, {}, std::move(c)));
}

UiScriptElement panelFrame(const std::string& title) {
    // The title is a child of the background rectangle, so it moves and hides together with it.
    // Both have id 0.
    return flat(0, 0, 0, 520, 320, "(28,40,110,240)", {text(0, 16, 10, 400, 34, title, "NeighborhoodWelcome")});
}

UiScriptTree lotPanelScript() {
    std::vector<UiScriptElement> lot;  // a lot with a family: its lot page
    lot.push_back(panelFrame("Lote"));
    lot.push_back(text(0xB006, 16, 44, 300, 64));
    lot.push_back(text(0xB007, 16, 70, 300, 90));
    lot.push_back(text(0xB008, 16, 96, 300, 116));
    lot.push_back(picture(0xB005, 330, 44, 500, 172));
    lot.push_back(button(0xB002, 16, 260, 136, 300, "Entrar"));
    lot.push_back(button(0xB004, 146, 260, 266, 300, "Família"));
    lot.push_back(button(0xB003, 276, 260, 396, 300, "Amigos"));
    lot.push_back(button(0xB00A, 470, 8, 510, 40, "X"));

    std::vector<UiScriptElement> family;  // its family page
    family.push_back(panelFrame("Família"));
    family.push_back(text(0xC006, 16, 44, 300, 64));
    family.push_back(text(0xC007, 16, 70, 300, 90));
    family.push_back(text(0xC008, 16, 96, 300, 116));
    family.push_back(uiLegacyWindow("VXWinTextEdit", 0xC009, 16, 122, 300, 150,
                                    {{"fillcolor", "(16,22,60)"}, {"font", "LiveModePanelPuck"}, {"forecolor", "(230,230,255)"}}));
    // The children's coordinates count from their parent's corner: the holder spans 320 to 500, so
    // its texts run from 0 to 180.
    std::vector<UiScriptElement> member;
    member.push_back(text(0xC110, 0, 0, 180, 20));
    member.push_back(text(0xC120, 0, 22, 180, 42));
    // The six texts 0xC201 to 0xC206 occupy one rectangle and all start hidden; they read "fase 1"
    // to "fase 6", and showing more than one at a time would overprint them.
    for (uint32_t i = 0; i < 6; ++i)
        member.push_back(text(0xC201 + i, 0, 44, 180, 64, std::string("fase ") + std::to_string(i + 1), "LiveModePanelPuck", false));
    family.push_back(uiLegacyWindow("VXWinGen", 0xC100, 320, 44, 500, 110, {}, std::move(member)));
    // Eight columns, 60 apart and 52 wide: column 0 starts at x 16 and column 7 at 436, ending at
    // 488 within the 520 wide panel.
    for (uint32_t i = 0; i < 8; ++i) {
        const int x = 16 + static_cast<int>(i) * 60;
        // The holders take 0xC111 to 0xC118, directly after the text 0xC110. The picture inside
        // has id 1 in all eight, so it must be looked up through its holder.
        family.push_back(uiLegacyWindow("VXWinGen", 0xC111 + i, x, 160, x + 52, 212, {}, {picture(1, 0, 0, 52, 52)}));
        // The captionless button 0xC101 + i sits two units under holder i, which keeps the picture
        // and its button paired by index.
        family.push_back(button(0xC101 + i, x, 214, x + 52, 232, ""));
    }
    family.push_back(button(0xC002, 16, 260, 136, 300, "Entrar"));
    family.push_back(button(0xC004, 146, 260, 266, 300, "Lote"));
    family.push_back(button(0xC003, 276, 260, 396, 300, "Amigos"));
    family.push_back(button(0xC00B, 406, 260, 506, 300, "Pacote"));
    family.push_back(button(0xC00A, 470, 8, 510, 40, "X"));

    std::vector<UiScriptElement> empty;
    empty.push_back(panelFrame("Lote vazio"));
    empty.push_back(text(0xD003, 16, 44, 300, 64));
    empty.push_back(text(0xD004, 16, 70, 300, 90));
    empty.push_back(button(0xD005, 16, 260, 136, 300, "Entrar"));
    empty.push_back(button(0xD006, 146, 260, 266, 300, "Pacote"));
    empty.push_back(button(0xD007, 470, 8, 510, 40, "X"));

    std::vector<UiScriptElement> community;
    community.push_back(panelFrame("Lote comunitário"));
    community.push_back(text(0xE003, 16, 44, 300, 64));
    community.push_back(text(0xE004, 16, 70, 500, 130));
    community.push_back(button(0xE005, 16, 260, 136, 300, "Entrar"));
    community.push_back(button(0xE006, 146, 260, 266, 300, "Pacote"));
    community.push_back(button(0xE007, 470, 8, 510, 40, "X"));

    std::vector<UiScriptElement> c;
    // The four pages fill the same rectangle and start hidden, so a freshly loaded panel shows no
    // page until the UI picks one.
    c.push_back(uiLegacyWindow("VXWinGen", 0xB000, 0, 0, 520, 320, {}, std::move(lot), false));
    c.push_back(uiLegacyWindow("VXWinGen", 0xC000, 0, 0, 520, 320, {}, std::move(family), false));
    c.push_back(uiLegacyWindow("VXWinGen", 0xD000, 0, 0, 520, 320, {}, std::move(empty), false));
    c.push_back(uiLegacyWindow("VXWinGen", 0xE000, 0, 0, 520, 320, {}, std::move(community), false));
    return tree(uiLegacyWindow("VXWinGen", 0x49001000, 0, 0, 520, 320, {}, std::move(c)));
}

UiScriptTree packageScript() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 360, 180, "(28,40,110,240)", {text(0, 16, 10, 340, 34, "Pacote do lote", "NeighborhoodWelcome")}));
    c.push_back(button(1, 20, 60, 170, 100, "Com a família"));
    c.push_back(button(2, 190, 60, 340, 100, "Só o lote"));
    c.push_back(button(0xA000, 20, 130, 170, 166, "Fechar"));
    c.push_back(button(0xA001, 318, 8, 352, 36, "X"));
    return tree(uiLegacyWindow("VXWinGen", 0xEFFF4500, 0, 0, 360, 180, {}, std::move(c)));
}

UiScriptTree storyScript() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 640, 420, "(28,40,110,240)"));
    c.push_back(text(0x2D0A8E57, 20, 14, 560, 42, "", "NeighborhoodWelcome"));
    // These three texts are stacked on one rectangle and start visible. Their caption is
    // Portuguese for "hidden", so it would be seen if the UI failed to hide them.
    c.push_back(text(0x2D0A8F55, 20, 50, 300, 70, "(escondido)"));
    c.push_back(text(0x2D0A8F5A, 20, 50, 300, 70, "(escondido)"));
    c.push_back(text(0x2D0E41DC, 20, 50, 300, 70, "(escondido)"));
    c.push_back(picture(0x4D0A8D83, 20, 56, 260, 236));
    // Shares its upper left corner with the story text below and starts hidden, so the notice that
    // there is no story yet does not overprint a story.
    c.push_back(text(0x4D7407B2, 280, 56, 620, 80, "Este bairro ainda não tem história.", "LiveModePanelPuck", false));
    c.push_back(text(0xCD0A8EF7, 280, 56, 620, 340));
    c.push_back(button(0xCC800571, 596, 10, 630, 40, "X"));
    c.push_back(button(0x0CB23B3C, 20, 366, 180, 404, "Escrever"));
    return tree(uiLegacyWindow("VXWinGen", 0x49001030, 0, 0, 640, 420, {}, std::move(c)));
}

}  // namespace

std::vector<PackageResource> hoodUiResources() {
    // The welcome text must be at index 14 of the table, so the 14 entries before it are left as
    // empty strings. The %s is the place for the neighborhood's name.
    std::vector<std::string> welcome(15);
    welcome[14] = "Bem-vindo a %s!";
    return {uiScriptResource(kScriptGroup, 0x49000000, mainScript()),
            uiScriptResource(kScriptGroup, 0x49001011, tooltipScript()),
            uiScriptResource(kScriptGroup, 0x49001000, lotPanelScript()),
            uiScriptResource(kScriptGroup, 0xEFFF4500, packageScript()),
            uiScriptResource(kScriptGroup, 0x49001030, storyScript()),
            uiStringsResource(kTextGroup, 132, welcome)};
}

PackageResource familyThumbnailResource(uint32_t familyId, const RgbaImage& image) {
    // The family id is the instance in the resource key, so two families in a package need
    // different ids.
    return {{0x8C3CE95A, 0, familyId, 0}, encodePng(image)};
}

RgbaImage familyPicture(std::array<uint8_t, 4> colour) {
    RgbaImage image = solidImage(64, 64, colour);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The head is a disc of radius 10 around (32, 20), tested by squared distance to stay
            // in integers. The body spans y 35 to 59 and x 19 to 45, since its bounds are
            // exclusive.
            const int dx = x - 32, head = (y - 20) * (y - 20) + dx * dx, body = y > 34 && y < 60 && dx > -14 && dx < 14;
            if (head < 100 || body) {
                // Four bytes per pixel, row by row: pixel (32, 20) starts at (20 * 64 + 32) * 4 =
                // 5248.
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
                // Three of the four bytes are overwritten; the fourth keeps the value solidImage
                // gave it from the colour.
                p[0] = 250, p[1] = 230, p[2] = 200;
            }
        }
    return image;
}

}  // namespace qvt::test
