/*
 * Builds in memory the dialogs, option pages, images, texts, lights and pose of a small front end,
 * and writes the part of them that lives in files of a data folder. UI scripts are assembled from
 * the inside out: window() sets the common attributes, the control helpers wrap it, and the dialog
 * and page functions nest the results into trees. frontEndResources() then lists the trees beside
 * the images drawn here pixel by pixel. Plain numbers tie the pieces together, so an image
 * reference, a text index or a window id has to change at both of its ends.
 */
#include "tests/support/front_end_package.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "res/resource_key.h"
#include "scene/animation.h"
#include "scene/lights.h"
#include "scene/transform_node.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

namespace fs = std::filesystem;
using Attributes = std::vector<std::pair<std::string, std::string>>;

constexpr uint32_t kMenuButtons = 0x0DE20002;
constexpr uint32_t kSliderTrack = 0x0DE20010;
constexpr uint32_t kSliderThumb = 0x0DE20011;
constexpr uint32_t kMuteButton = 0x0DE20012;
// The options' levels as the player reads them, entries of a STR# of the UI texts' group;
// their buttons keep the game's own captions, which choose a group's default level.
constexpr uint32_t kOptionTextGroup = 0x7F96C284, kOptionTextInstance = 0x0DE2;
// An entry's position is its text index: radioGroup() writes it into a button's reference and
// optionLevelTexts() stores the shown texts in the same order, so both follow a reordering here.
// The literal in "Medium" is split because "d" is a hex digit, which the escape \xA9 would
// otherwise take in.
constexpr std::pair<const char*, const char*> kOptionLevels[] = {
    {"Low", "Baixa"}, {"Medium", "M\xC3\xA9" "dia"}, {"High", "Alta"}, {"Off", "Desligado"}, {"On", "Ligado"}};

// Upper-case digits without padding, so 0xA2 gives "0xA2". The longest result has ten characters,
// well inside the buffer.
std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// The four numbers are corners, not a position and a size, and a child's are relative to its
// parent: a button at y 10 in a window that starts at y 500 sits at y 510 of the screen. An id of
// 0 means the element gets no id attribute at all, as for labels nothing has to look up.
// Attributes in `more` follow the common ones.
UiScriptElement window(const std::string& clsid, uint32_t id, int x0, int y0, int x1, int y1, Attributes more = {},
                       std::vector<UiScriptElement> children = {}, bool visible = true) {
    Attributes attributes{{"clsid", clsid}, {"winflag_visible", visible ? "yes" : "no"}, {"area", uiScriptArea(x0, y0, x1, y1)}};
    if (id != 0) attributes.insert(attributes.begin() + 1, {"id", hexId(id)});
    attributes.insert(attributes.end(), more.begin(), more.end());
    return uiWindow("LEGACY", std::move(attributes), std::move(children));
}

UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour,
                     std::vector<UiScriptElement> children = {}, bool visible = true) {
    return window("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}}, std::move(children), visible);
}

// All these buttons share one image, the four-frame strip registered under kMenuButtons. An empty
// caption also switches showcaption off.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return window("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", uiImageRef(kMenuButtons)},
                   {"caption", caption},
                   {"showcaption", caption.empty() ? "no" : "yes"},
                   {"font", "LiveModePanelPuck"},
                   {"colorfontnormal", "(255,255,255)"},
                   {"colorfonthilited", "(255,240,120)"},
                   {"colorfontdisabled", "(150,150,160)"},
                   {"btnclicksnd", "ui_button_click"}});
}

// A channel's mute button: a loudspeaker struck out, on the buttons' frames.
UiScriptElement muteButton(uint32_t id, int x0, int y0, int x1, int y1) {
    return window("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", uiImageRef(kMuteButton)}, {"showcaption", "no"}, {"btnclicksnd", "ui_button_click"}});
}

UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption,
                     const std::string& font = "LiveModePanelPuck", const std::string& align = "lefttop") {
    return window("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", font}, {"forecolor", "(255,255,255)"}, {"align", align}});
}

UiScriptElement textEdit(uint32_t id, int x0, int y0, int x1, int y1) {
    return window("VXWinTextEdit", id, x0, y0, x1, y1,
                  {{"fillcolor", "(16,22,60)"}, {"font", "LiveModePanelPuck"}, {"forecolor", "(230,230,255)"}});
}

UiScriptTree tree(UiScriptElement root) { return UiScriptTree{{std::move(root)}}; }

UiScriptTree mainWindow() {
    std::vector<UiScriptElement> c;
    c.push_back(window("VXWinBMP", 0x0DA36C7D, 0, 0, 800, 600, {{"image", uiImageRef(kMenuBackground)}}, {}, false));
    c.push_back(text(0x1001, 40, 24, 760, 60, "Escolha um bairro", "NeighborhoodWelcome", "center"));
    c.push_back(window("VXWinGen", 0x1006, 40, 90, 760, 290));
    c.push_back(button(0x1004, 40, 320, 120, 350, "<"));
    c.push_back(button(0x1005, 680, 320, 760, 350, ">"));
    c.push_back(button(0xA2, 300, 400, 500, 440, "Tutorial"));
    // This bar and the next take the same strip of the screen, y 500 to 560, and both start
    // hidden. Shown together they would collide: this one's button covers x 340 to 460, the
    // other's first button x 220 to 380.
    c.push_back(window("VXWinGen", 0x8DC06B6A, 0, 500, 800, 560, {}, {button(0xA5, 340, 10, 460, 45, "Sair")}, false));
    c.push_back(window("VXWinGen", 0x3000, 0, 500, 800, 560, {},
                       {button(0xA3, 220, 10, 380, 45, "Voltar"), button(0xA4, 420, 10, 580, 45, "Sair")}, false));
    c.push_back(flat(0x100A, 0, 0, 800, 600, "(0,0,0,150)", {}, false));
    return tree(window("VXWinGen", 0x49001017, 0, 0, 800, 600, {}, std::move(c)));
}

UiScriptTree detailsDialog() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0x2000, 200, 100, 600, 500, "(30,44,110)"));
    c.push_back(text(0x2003, 220, 112, 530, 142, "", "NeighborhoodWelcome"));
    c.push_back(window("VXWinBMP", 0x2001, 300, 150, 500, 300));
    UiScriptElement story = textEdit(0x2002, 220, 315, 580, 380);
    c.push_back(std::move(story));
    c.push_back(button(0xB1, 220, 400, 320, 430, "Apagar"));
    c.push_back(button(0xB2, 320, 440, 480, 475, "Jogar"));
    c.push_back(button(0xB3, 548, 110, 590, 140, "X"));
    return tree(window("VXWinGen", 0x49001021, 0, 0, 800, 600, {}, std::move(c)));
}

UiScriptTree tutorialDialog() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0x3500, 100, 60, 700, 540, "(30,44,110)"));
    // Settings travel as captions of the form name=value on text elements that have neither id nor
    // area, which is why they are made with uiWindow() and not window(). Their parent is a hidden
    // window of one pixel, so none of them takes room in the dialog.
    std::vector<UiScriptElement> constants;
    for (const char* entry : {"kListBoxRowHeight=24", "kListBoxCompletedIcon=0xCCC30035", "kListBoxFont=0x6C17C8FD",
                              "kListBoxTextColorNormal=220,225,255", "kListBoxTextColorSelected=120,255,120",
                              "kListBoxSelectedRowColor=60,96,150"})
        constants.push_back(uiWindow("LEGACY", {{"clsid", "VXWinText"}, {"caption", entry}}));
    c.push_back(window("VXWinGen", 0xCCCC, 0, 0, 1, 1, {}, std::move(constants), false));
    c.push_back(text(0x3003, 120, 70, 620, 100, "Tutorial", "NeighborhoodWelcome"));
    c.push_back(flat(0x3600, 120, 110, 680, 300, "(16,22,60)"));
    c.push_back(window("VXWinGen", 0x4000, 124, 114, 396, 296));
    c.push_back(window("VXWinGen", 0x5000, 404, 114, 676, 296));
    c.push_back(window("VXWinBMP", 0x3001, 120, 310, 280, 430));
    c.push_back(textEdit(0x3002, 290, 310, 680, 430));
    c.push_back(button(0xC2, 320, 470, 480, 505, "Jogar"));
    c.push_back(button(0xC3, 640, 68, 690, 98, "X"));
    return tree(window("VXWinGen", 0x49001022, 0, 0, 800, 600, {}, std::move(c)));
}

// The inner window has the 420 by 300 size that page() gives each option page, so a page placed at
// its origin fills it exactly.
UiScriptTree optionsFrame() {
    return tree(window("VXWinGen", 0x49060001, 0, 0, 420, 300, {},
                       {window("VXWinGen", 0xA200, 0, 0, 420, 300, {}, {window("VXWinGen", 0xAAAA, 0, 0, 8, 8)})}));
}

// Gives the option pages one common shape: the title first, then the page's own children, then a
// small red square in the top right corner. The children's areas are in the page's coordinates,
// 420 wide and 300 high, and the title takes y 10 to 34, so the callers start their content below
// that.
UiScriptElement page(uint32_t id, const std::string& title, std::vector<UiScriptElement> children) {
    std::vector<UiScriptElement> c;
    c.push_back(text(0, 170, 10, 410, 34, title, "NeighborhoodWelcome"));
    for (UiScriptElement& child : children) c.push_back(std::move(child));
    c.push_back(flat(0x999, 400, 0, 420, 20, "(255,0,0)"));
    return flat(id, 0, 0, 420, 300, "(28,40,100)", std::move(c));
}

// A row across the page, as the sound page's: the label on the left, up to three buttons
// on the right, the third ending inside the row.
UiScriptElement radioGroup(uint32_t firstId, int y, const std::string& label, const std::vector<std::string>& captions) {
    // Buttons are 80 wide and start 84 apart, at x 146, 230 and 314, so the third ends at 394
    // inside a row 400 wide. A fourth would run to 478, past the row's edge. Their ids count up
    // from firstId: the group at 0x91 has 0x91, 0x92 and 0x93.
    std::vector<UiScriptElement> buttons;
    for (size_t i = 0; i < captions.size(); ++i) {
        const int x = 146 + 84 * static_cast<int>(i);
        UiScriptElement level = button(firstId + static_cast<uint32_t>(i), x, 2, x + 80, 30, captions[i]);
        // A caption found in kOptionLevels also gets a reference to its translated text, while the
        // caption itself stays as it is. The instance is the text list's number followed by the
        // entry's index in four hex digits: "High" is entry 2 and gives {7f96c284,0de20002}. A
        // caption not in the table gets no reference.
        for (size_t k = 0; k < std::size(kOptionLevels); ++k)
            if (captions[i] == kOptionLevels[k].first) {
                char reference[32];
                std::snprintf(reference, sizeof reference, "{%08x,%04x%04zx}", kOptionTextGroup, kOptionTextInstance, k);
                level.setAttribute("captionres", reference);
            }
        buttons.push_back(std::move(level));
    }
    // The label goes in front of the buttons, making it the row's first child. It ends at x 140,
    // just short of the first button at 146.
    buttons.insert(buttons.begin(), text(0, 4, 8, 140, 28, label));
    return flat(0, 10, y, 410, y + 32, "(36,52,128)", std::move(buttons));
}

// The two arrays run in parallel: channel i takes its label from `names`, its slider id from
// `sliders`, and 16 + i as its mute button's id. Rows are 56 apart, at y 60, 116, 172 and 228, so
// the last one ends at 258, inside the page.
UiScriptTree soundPage() {
    std::vector<UiScriptElement> c;
    const char* names[] = {"Voz", "Efeitos", "Música", "Ambiente"};
    const uint32_t sliders[] = {0xB31, 0xB01, 0xB41, 0xB21};
    for (int i = 0; i < 4; ++i) {
        const int y = 60 + 56 * i;
        c.push_back(window("VXWinGen", 0x600 + static_cast<uint32_t>(i), 10, y, 156, y + 30, {},
                           {text(0, 0, 6, 100, 26, names[i]), muteButton(static_cast<uint32_t>(16 + i), 104, 0, 144, 30)}));
        c.push_back(window("VXWinGen", sliders[i], 170, y + 4, 400, y + 26,
                           {{"containerimage", uiImageRef(kSliderTrack)}, {"thumbimage", uiImageRef(kSliderThumb)}}));
    }
    return tree(page(0x49060F01, "Som", std::move(c)));
}

// Ids 1 and 2 here also occur in furtherPage(), so such an id names a control only within its own
// page. These captions are written out directly and carry no reference to the option texts.
UiScriptTree scrollingPage() {
    std::vector<UiScriptElement> c;
    c.push_back(text(0, 170, 60, 400, 84, "Rolagem pela borda"));
    c.push_back(window("VXWinGen", 0xA1, 170, 100, 400, 132, {},
                       {button(1, 0, 0, 110, 30, "Desligada"), button(2, 120, 0, 230, 30, "Ligada")}));
    return tree(page(0x49060F02, "Rolagem", std::move(c)));
}

// The three rows are 32 high and start 36 apart, the last ending at y 148, above the two boxes
// that start at 156. Each box has a dark list area with a narrow scrollbar beside it, and the
// scrollbars start hidden.
UiScriptTree graphicsPage() {
    std::vector<UiScriptElement> c;
    c.push_back(radioGroup(0x91, 44, "Sombras", {"Low", "Medium", "High"}));
    c.push_back(radioGroup(0x81, 80, "Luz", {"Low", "Medium", "High"}));
    c.push_back(radioGroup(0x71, 116, "Reflexos", {"Off", "On"}));
    std::vector<UiScriptElement> sizes;
    sizes.push_back(text(0, 0, 0, 120, 20, "Tela"));
    sizes.push_back(flat(0x35, 0, 22, 112, 73, "(16,22,60)"));
    sizes.push_back(window("VXWinScrollbar2", 0x36, 114, 22, 124, 73, {}, {}, false));
    c.push_back(window("VXWinGen", 0x30, 160, 156, 290, 232, {}, std::move(sizes)));
    std::vector<UiScriptElement> rates;
    rates.push_back(text(0, 0, 0, 110, 20, "Hz"));
    rates.push_back(flat(0x45, 0, 22, 100, 73, "(16,22,60)"));
    rates.push_back(window("VXWinScrollbar2", 0x46, 102, 22, 112, 73, {}, {}, false));
    rates.push_back(button(0xAD7FAA35, 0, 76, 100, 100, "Auto"));
    c.push_back(window("VXWinGen", 0x40, 296, 156, 410, 260, {}, std::move(rates)));
    return tree(page(0x49060F03, "Gráficos", std::move(c)));
}

UiScriptTree furtherPage() {
    std::vector<UiScriptElement> c;
    c.push_back(radioGroup(0x01, 60, "Janela", {"Off", "On"}));
    c.push_back(radioGroup(0x41, 100, "Fotos", {"Low", "Medium", "High"}));
    return tree(page(0x49060F05, "Outras", std::move(c)));
}

UiScriptTree lastPage() {
    std::vector<UiScriptElement> c;
    c.push_back(text(0, 170, 60, 410, 84, "quolvet"));
    c.push_back(text(0xA0, 170, 100, 410, 124, "(oculto)"));
    return tree(page(0x49060F08, "Sobre", std::move(c)));
}

// Four frames side by side: disabled, normal, selected, under the pointer.
RgbaImage buttonStrip(int frameWidth, int height) {
    RgbaImage strip = solidImage(frameWidth * 4, height, {0, 0, 0, 255});
    const std::array<uint8_t, 4> colours[] = {{70, 70, 80, 255}, {60, 90, 190, 255}, {90, 200, 120, 255}, {110, 140, 230, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < frameWidth * 4; ++x) {
            // Taking x modulo the frame width gives each frame its own two-pixel border, drawn at
            // half the fill's brightness. With frames 60 wide, x 119 is the right edge of frame 1
            // and x 120 the left edge of frame 2.
            const bool edge = y < 2 || y >= height - 2 || x % frameWidth < 2 || x % frameWidth >= frameWidth - 2;
            // The loop stops at four frame widths, so this index stays within 0 to 3. Wider strips
            // would need more colours.
            const auto& colour = colours[x / frameWidth];
            uint8_t* p = &strip.pixels[(static_cast<size_t>(y) * static_cast<size_t>(strip.width) + static_cast<size_t>(x)) * 4];
            for (size_t k = 0; k < 3; ++k) p[k] = edge ? static_cast<uint8_t>(colour[k] / 2) : colour[k];
        }
    return strip;
}

// Frames of 40 by 30 match the area soundPage() gives its mute buttons. The loudspeaker is drawn
// on all four frames, so it shows in each state of the button.
RgbaImage muteStrip() {
    RgbaImage strip = buttonStrip(40, 30);
    drawOnEachFrame(strip, 4,
                    {"................", ".......#........", "......##........", ".....###........", ".#######.##..##.",
                     ".#######..####..", ".#######...##...", ".#######...##...", ".#######..####..", ".#######.##..##.",
                     ".....###........", "......##........", ".......#........", "................"},
                    {245, 245, 255});
    return strip;
}

// A sky over hills: the menu's background, larger than the screen's shape takes.
RgbaImage menuBackground() {
    RgbaImage image = solidImage(400, 260, {0, 0, 0, 255});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4];
            // The ridge swings between y 145 and 195, and one wave is about 209 pixels long, so
            // the picture shows nearly two hills. The gradients below stay within a byte: the
            // ground's green reaches 174 at the bottom row, the sky's at most 188.
            const float hill = 170 + 25 * std::sin(static_cast<float>(x) * 0.03f);
            if (static_cast<float>(y) > hill) {
                p[0] = 50, p[1] = static_cast<uint8_t>(110 + y / 4), p[2] = 60;
            } else {
                p[0] = static_cast<uint8_t>(90 + y / 3), p[1] = static_cast<uint8_t>(140 + y / 4), p[2] = 220;
            }
        }
    return image;
}

// A tick in a green circle.
RgbaImage completedIcon() {
    RgbaImage image = solidImage(16, 16, {0, 0, 0, 0});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
            // Distances are taken from 7.5, the middle of 16 pixels. The outermost rows and
            // columns are already 7.5 away, and 56.25 exceeds 56, so a transparent margin of one
            // pixel remains around the disc.
            if (dx * dx + dy * dy > 56) continue;
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 4];
            // Two strokes, each three pixels thick, make the tick. The short one falls from y 6 to
            // 8 at x 3 down to y 9 to 11 at x 6; there the long one starts at the same height and
            // climbs to y 3 to 5 at x 12.
            const bool tick = (x >= 3 && x <= 6 && y - x >= 3 && y - x <= 5) || (x >= 6 && x <= 12 && x + y >= 15 && x + y <= 17);
            p[0] = tick ? 255 : 40, p[1] = tick ? 255 : 170, p[2] = tick ? 255 : 70, p[3] = 255;
        }
    return image;
}

// The episode number sets both the tint and the slant: the stripes shift by one pixel per row for
// episode 1 and by two for episode 2, so the two pictures can be told apart.
RgbaImage episodeThumbnail(int episode) {
    RgbaImage image = solidImage(160, 120, {0, 0, 0, 255});
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 4];
            const bool stripe = ((x + y * episode) / 16) % 2 == 0;
            p[0] = static_cast<uint8_t>(episode == 1 ? 220 : 90);
            p[1] = static_cast<uint8_t>(stripe ? 180 : 120);
            p[2] = static_cast<uint8_t>(episode == 1 ? 80 : 210);
        }
    return image;
}

// A four-frame vertical strip; the thumb shows its second quarter.
RgbaImage sliderThumb() {
    // Each frame is 22 high, the height of the sliders in soundPage(). Only rows 22 to 43 are
    // coloured, so showing any other frame gives a plain grey thumb. Unlike the buttons' strips,
    // the frames lie one below the other.
    RgbaImage image = solidImage(14, 88, {0, 0, 0, 255});
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 14; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 14 + static_cast<size_t>(x)) * 4];
            const bool second = y >= 22 && y < 44;
            p[0] = second ? 250 : 90, p[1] = second ? 210 : 90, p[2] = second ? 90 : 90;
        }
    return image;
}

// Entry k has to be the text of kOptionLevels[k], because the references radioGroup() writes hold
// that index.
std::vector<std::string> optionLevelTexts() {
    std::vector<std::string> texts;
    for (const auto& [caption, shown] : kOptionLevels) texts.push_back(shown);
    return texts;
}

}  // namespace

std::vector<PackageResource> frontEndResources() {
    RgbaImage track = solidImage(64, 8, {20, 26, 70, 255});
    // Raises only the green of row 3, which draws a bright line along the dark track: its pixels
    // become 20, 200, 70.
    for (int x = 0; x < 64; ++x) track.pixels[(3 * 64 + static_cast<size_t>(x)) * 4 + 1] = 200;
    // Each script's instance number is also the id of its tree's root window, so renumbering a
    // dialog means changing it here and in the function that builds it. The strings take the same
    // group and instance that radioGroup() formats into its references.
    return {
        uiScriptResource(kUiScriptGroup, 0x49001017, mainWindow()),
        uiScriptResource(kUiScriptGroup, 0x49001021, detailsDialog()),
        uiScriptResource(kUiScriptGroup, 0x49001022, tutorialDialog()),
        uiScriptResource(kUiScriptGroup, 0x49060001, optionsFrame()),
        uiScriptResource(kUiScriptGroup, 0x49060F01, soundPage()),
        uiScriptResource(kUiScriptGroup, 0x49060F02, scrollingPage()),
        uiScriptResource(kUiScriptGroup, 0x49060F03, graphicsPage()),
        uiScriptResource(kUiScriptGroup, 0x49060F05, furtherPage()),
        uiScriptResource(kUiScriptGroup, 0x49060F08, lastPage()),
        uiImageResource(kUiImageGroup, kMenuBackground, menuBackground()),
        uiImageResource(kUiImageGroup, kMenuButtons, buttonStrip(60, 32)),
        uiImageResource(kUiImageGroup, kCompletedIcon, completedIcon()),
        uiImageResource(kUiImageGroup, kEpisodeThumbnails[0], episodeThumbnail(1)),
        uiImageResource(kUiImageGroup, kEpisodeThumbnails[1], episodeThumbnail(2)),
        uiImageResource(kUiImageGroup, kSliderTrack, track),
        uiImageResource(kUiImageGroup, kSliderThumb, sliderThumb()),
        uiImageResource(kUiImageGroup, kMuteButton, muteStrip()),
        uiStringsResource(kOptionTextGroup, kOptionTextInstance, optionLevelTexts()),
    };
}

std::vector<FontStyle> frontEndFontStyles() {
    return {{"NeighborhoodWelcome", 0, 20, {"DejaVuSans.ttf"}}, {"ListRows", kRowFontId, 14, {"DejaVuSans.ttf"}}};
}

// The text indices count from 1 into tutorialTexts(): episode 2 has title 3, "Comprar e
// construir", and description 4. The second episode deliberately differs in form, with lower-case
// keywords, no quotes, no asterisk before the lot and a comment after its number, so a reader has
// to accept both spellings.
std::string episodeDefinitionsText() {
    return "# The demo's tutorial: two episodes on lot 1 of the \"Tutorial\" neighborhood\n"
           "Episode 1\n"
           "  TextResource TutorialTexts 1\n"
           "  TitleTextIndex 1\n"
           "  DescriptionTextIndex 2\n"
           "  ThumbnailResource 0x499DB772 0x0DE20020\n"
           "  NeighborhoodPrefix \"Tutorial\"\n"
           "  LotName *1\n"
           "  EpisodeGroup 1\n"
           "\n"
           "episode 2  # buying and building\n"
           "  textresource tutorialtexts 1\n"
           "  titletextindex 3\n"
           "  descriptiontextindex 4\n"
           "  thumbnailresource 0x499DB772 0x0DE20021\n"
           "  neighborhoodprefix Tutorial\n"
           "  lotname 1\n"
           "  episodegroup 2\n";
}

// Title and description alternate, one pair per episode. Inserting a text shifts the indices used
// in episodeDefinitionsText().
std::vector<std::string> tutorialTexts() {
    return {"Primeiros passos", "Aprenda a cuidar de um Tavi: fome, sono e amigos.", "Comprar e construir",
            "Mobilie a casa e levante paredes."};
}

void writeTutorialFiles(const fs::path& dataFolder) {
    fs::create_directories(dataFolder / "Tutorial");
    std::ofstream out(dataFolder / "Tutorial" / "EpisodeDefinitions.txt", std::ios::binary | std::ios::trunc);
    out << episodeDefinitionsText();
    // Closing comes before the test because it flushes the buffer; a write that fails only then
    // would otherwise go unnoticed.
    out.close();
    if (!out) throw std::runtime_error("cannot write the episode definitions");
    PackageResource texts = uiStringsResource(0xFFFFFFFF, kTutorialTextInstance, tutorialTexts());
    writePackage(dataFolder / "Text" / (std::string(kTutorialTextResource) + ".package"), {texts});
}

// The name alone decides the picture, through its 32-bit FNV-1a hash, so a neighborhood looks the
// same on each call. An empty name is fine: the hash then keeps its starting value.
RgbaImage neighborhoodPicture(const std::string& name) {
    uint32_t hash = 2166136261u;
    // The cast to an unsigned byte keeps the hash of accented names the same whether char is
    // signed or not. The multiplication is meant to wrap, which unsigned arithmetic allows.
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    // Blocks of grass and water between roads, their sizes and colours from the name.
    const int block = 14 + static_cast<int>(hash % 9);
    // Red stays in 40 to 99, green in 120 to 209 and blue in 30 to 79, so green is the strongest
    // part whatever the hash.
    const uint8_t grass[3] = {static_cast<uint8_t>(40 + (hash >> 8) % 60), static_cast<uint8_t>(120 + (hash >> 12) % 90),
                              static_cast<uint8_t>(30 + (hash >> 16) % 50)};
    RgbaImage image = solidImage(160, 120, {0, 0, 0, 255});
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 4];
            // Roads are three pixels wide and are tested before the water, so they cross the pond.
            // With a block of 14 they repeat every 14 columns and every 18 rows.
            const bool road = x % block < 3 || y % (block + 4) < 3;
            // The squared radius lies between 200 and 799, a pond of about 14 to 28 pixels around
            // (110, 40), which always fits the picture.
            const bool water = (x - 110) * (x - 110) + (y - 40) * (y - 40) < static_cast<int>(200 + (hash >> 20) % 600);
            if (road) {
                p[0] = 120, p[1] = 120, p[2] = 125;
            } else if (water) {
                p[0] = 50, p[1] = 110, p[2] = 200;
            } else {
                p[0] = grass[0], p[1] = grass[1], p[2] = grass[2];
            }
        }
    return image;
}

// Gives the rotation that carries the z axis onto the given direction. The direction may have any
// length but must not be zero, since it is divided by that length. For (1, 0, 0) the axis is y and
// the angle 90 degrees, which gives about (0, 0.707, 0, 0.707), with the cosine part last.
Quat turnFromUp(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    // The axis z × d, the angle between them.
    const float ax = -y, ay = x;
    const float sine = std::sqrt(ax * ax + ay * ay);
    // Along the z axis the cross product vanishes and gives no axis to turn about. Straight down
    // therefore takes a fixed half turn about x, and the division by `sine` below never meets a
    // zero.
    if (sine < 1e-6f) return z > 0 ? Quat{} : Quat{1, 0, 0, 0};
    const float angle = std::atan2(sine, z);
    // The axis still has length `sine`; dividing by it here makes the result a unit quaternion.
    const float s = std::sin(angle / 2) / sine;
    return {ax * s, ay * s, 0, std::cos(angle / 2)};
}

// Blocks are numbered with the root as 0 and light i as i + 1, and `parents` gives the parent's
// block number for each, -1 for none. Left empty, it hangs every light directly under the root.
// With two lights, {-1, 0, 1} puts the second light below the first.
std::vector<PackageResource> headSceneResources(const std::vector<HeadSceneLight>& lights, const Xform& root,
                                                std::vector<int> parents) {
    std::vector<PackageResource> out;
    std::vector<ResourceKey> links;
    std::vector<BlockBytes> blocks;
    const size_t count = lights.size() + 1;
    if (parents.empty()) {
        parents.assign(count, 0);
        parents[0] = -1;
    }
    std::vector<std::vector<uint32_t>> children(count);
    // Turns the parent list into the child lists that the nodes store. A block whose parent is
    // missing or out of range joins no child list, though its node is still written.
    for (size_t b = 0; b < count && b < parents.size(); ++b)
        if (parents[b] >= 0 && static_cast<size_t>(parents[b]) < count) children[static_cast<size_t>(parents[b])].push_back(static_cast<uint32_t>(b));
    TransformNode node;
    node.name = "piemenu_root";
    node.placement = root;
    node.children = children[0];
    blocks.push_back({"cTransformNode", kTransformNodeTypeId, writeTransformNodeBlock(node)});
    for (size_t i = 0; i < lights.size(); ++i) {
        const std::string resource = "uipiemenu_light" + std::to_string(i);
        const ResourceKey key = namedKey(type::LDIR, resource);
        out.push_back({key, rcolBytes({}, {{"cDirectionalLight", lightTypeId("cDirectionalLight"),
                                            writeLightBlock("cDirectionalLight", {lights[i].name, lights[i].values})}})});
        LightRefNode reference;
        reference.name = lights[i].name;
        reference.placement = lights[i].placement;
        reference.children = children[i + 1];
        // The index is read before the key is appended, so it points at the link added on the next
        // line. Swapping the two would make each node refer one past its own light.
        reference.light = static_cast<int32_t>(links.size());
        links.push_back(key);
        blocks.push_back({"cLightRefNode", kLightRefNodeTypeId, writeLightRefNodeBlock(reference)});
    }
    // The scene can be built only once the loop has filled the links and blocks, yet it goes to
    // the front: callers find it first, with the lights after it in order.
    out.insert(out.begin(), {namedKey(type::CRES, "UIPieMenu_cres"), rcolBytes(links, blocks)});
    return out;
}

std::vector<HeadSceneLight> demoHeadLights() {
    return {{"KeyLight", {turnFromUp(0.35f, 0.8f, 0.5f), {}}, {1.0f, 0, 1.0f, 0.95f, 0.85f}},
            {"FillLight", {turnFromUp(-0.9f, 0.3f, 0.1f), {}}, {0.4f, 0, 0.6f, 0.7f, 1.0f}}};
}

// The rig spells the light's name in lower case while demoHeadLights() has "FillLight", so
// matching them must ignore case.
std::string pieMenuRigText() {
    return "# The pie menu's head: the fill a little brighter than the scene has it\n"
           "lightattriboverride filllight intensity 0.55\n";
}

PackageResource adultUiPoseResource() {
    Animation pose;
    pose.name = kAdultUiPose;
    pose.length = 1000;
    // The sine and cosine of half the angle, the two parts of a unit quaternion that a turn about
    // a single axis needs. For 0.25 radians they are about 0.125 and 0.992.
    const auto turn = [](float angle) { return std::array<float, 2>{std::sin(angle / 2), std::cos(angle / 2)}; };
    AnimationChannel head{"head", {Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}}};
    // Curves 5 and 6 belong together and must come from the same angle, or the rotation is no
    // longer of unit length. Equal keys at 0 and 1000 hold the pose still for its whole length,
    // and the remaining curves stay empty.
    head.curves[5] = Curve{{{0, turn(0.25f)[0]}, {1000, turn(0.25f)[0]}}};
    head.curves[6] = Curve{{{0, turn(0.25f)[1]}, {1000, turn(0.25f)[1]}}};
    AnimationChannel chest{"spine1", {Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}}};
    chest.curves[5] = Curve{{{0, turn(-0.1f)[0]}, {1000, turn(-0.1f)[0]}}};
    chest.curves[6] = Curve{{{0, turn(-0.1f)[1]}, {1000, turn(-0.1f)[1]}}};
    pose.channels = {chest, head};
    return {namedKey(type::ANIM, animationResourceName(kAdultUiPose)), writeAnimation(pose)};
}

// Covers only what is read from the data folder by file: the tutorial, the pie menu's head scene
// and its light rig. The resources of frontEndResources() and the pose are not written here, so a
// caller that needs them has to package them itself. A light rig that cannot be written throws
// after the earlier files are already in place.
void writeFrontEndFiles(const fs::path& dataFolder) {
    writeTutorialFiles(dataFolder);
    writePackage(dataFolder / "Objects" / "DemoPieMenu.package", headSceneResources(demoHeadLights()));
    fs::create_directories(dataFolder / "Lights" / "LightRigs");
    std::ofstream rig(dataFolder / "Lights" / "LightRigs" / "PieMenu.txt", std::ios::binary | std::ios::trunc);
    rig << pieMenuRigText();
    rig.close();
    if (!rig) throw std::runtime_error("cannot write the pie menu's light rig");
}

}  // namespace qvt::test
