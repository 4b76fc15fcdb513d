#include "tests/support/live_ui_package.h"

#include <cstdio>
#include <string>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

constexpr uint32_t kButtonStrip = 0x0DE10001;
constexpr uint32_t kSmallStrip = 0x0DE10002;
constexpr uint32_t kBarFill = 0x0DE10003;
constexpr uint32_t kMoodGradient = 0xE9100002;

UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour,
                     std::vector<UiScriptElement> children = {}, bool visible = true) {
    return uiLegacyWindow("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}}, std::move(children), visible);
}

UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption, bool small = false) {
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
                     const std::string& colour = "(255,255,255)") {
    return uiLegacyWindow("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", "LiveModePanelPuck"}, {"forecolor", colour}, {"align", "lefttop"}}, {},
                  visible);
}

UiScriptTree tree(UiScriptElement root) { return UiScriptTree{{std::move(root)}}; }

UiScriptTree puck() {
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinGen", 0x4BDEFFAA, 0, 0, 8, 8));
    const std::pair<uint32_t, const char*> modes[] = {
        {0x37D97B25, "Viver"}, {0x67D97B2A, "Comprar"}, {0x77D97B28, "Construir"}, {0x27D97B2D, "Foto"}, {0x67D97B2F, "Menu"}};
    for (int i = 0; i < 5; ++i) c.push_back(button(modes[i].first, 10 + 80 * i, 10, 86 + 80 * i, 40, modes[i].second));
    c.push_back(text(0x3000, 12, 50, 200, 70, "§0"));
    const char* walls[] = {"V", "C", "P", "T"};
    for (uint32_t k = 0; k < 4; ++k) c.push_back(button(0x1100 + k, 210, 48, 240, 78, walls[k], true));
    std::vector<UiScriptElement> fan;
    for (uint32_t k = 1; k <= 4; ++k) fan.push_back(button(k, 0, 32 * static_cast<int>(k - 1), 30, 32 * static_cast<int>(k) - 2, walls[k - 1], true));
    c.push_back(uiLegacyWindow("VXWinGen", 0x4000, 210, -90, 240, 40, {}, std::move(fan), false));
    const std::pair<uint32_t, const char*> steps[] = {{0x2001, "+"}, {0x2000, "-"}, {0x1002, "Z+"},
                                                      {0x1003, "Z-"}, {0x1000, "R+"}, {0x1001, "R-"}};
    for (int i = 0; i < 6; ++i) c.push_back(button(steps[i].first, 250 + 30 * (i % 3) + 60 * (i / 3) * 0, 48 + 34 * (i / 3), 278 + 30 * (i % 3), 78 + 34 * (i / 3), steps[i].second, true));
    return tree(flat(0x4905F85B, 0, 0, 420, 130, "(30,44,110)", std::move(c)));
}

UiScriptTree livePanel() {
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinGen", 0xAAAA, 0, 230, 8, 238));
    const std::pair<uint32_t, const char*> speeds[] = {{0x57E01CC1, ">"}, {0x37E01CC3, ">>"}, {0x47E01CC5, ">>>"}};
    for (int i = 0; i < 3; ++i) c.push_back(button(speeds[i].first, 44 + 36 * i, 8, 78 + 36 * i, 38, speeds[i].second, true));
    c.push_back(button(0x27D7258F, 8, 8, 40, 38, "II", true));
    c.push_back(text(0x37D82A93, 160, 14, 300, 34, "08:00"));
    c.push_back(flat(0x4BDEFFA4, 8, 46, 88, 126, "(200,200,220)",
                     {uiLegacyWindow("VXWinBMP", 1, 4, 4, 76, 76, {{"image", uiImageRef(kBarFill)}})}));
    const std::pair<uint32_t, const char*> stages[] = {
        {0xAD8A9F0B, "bebê"}, {0xAD8A9F0C, "criança"}, {0xAD8A9F0D, "adolescente"}, {0xAD8A9F0E, "adulto"}, {0xAD8A9F0F, "idoso"}};
    for (const auto& [id, name] : stages) c.push_back(text(id, 96, 50, 220, 68, name, false));
    const char* aspirations[] = {"Fortuna", "Família", "Conhecimento", "Romance", "Popularidade", "Prazer"};
    for (uint32_t i = 0; i < 6; ++i) c.push_back(text(0xCD8B8B11 + i, 96, 70, 240, 88, aspirations[i], false));
    c.push_back(text(0xAD8A9F10, 96, 90, 260, 108, ""));
    std::vector<UiScriptElement> tabs;
    const std::pair<uint32_t, const char*> tabIds[] = {
        {0x0D8AB291, "N"}, {0x17DEFBF5, "R"}, {0x57DEFBF4, "C"}, {0x47DEFBF2, "P"}, {0x8B85BA4E, "F"}};
    for (int i = 0; i < 5; ++i) tabs.push_back(button(tabIds[i].first, 0, 34 * i, 30, 34 * i + 30, tabIds[i].second, true));
    c.push_back(uiLegacyWindow("VXWinGen", 0xA94E97E8, 362, 60, 392, 230, {}, std::move(tabs)));
    c.push_back(uiLegacyWindow("VXWinGen", 0x4906480D, 300, 8, 392, 40));
    c.push_back(button(0x49064809, 300, 8, 390, 38, "Info", true));
    for (const uint32_t id : {0xA94E97E9u, 0xA94E97F3u, 0xA94E97E5u, 0xA94E97F5u, 0xA94E97EBu, 0xA94E97E4u})
        c.push_back(uiLegacyWindow("VXWinGen", id, 0, 130, 360, 230));
    return tree(flat(0xFFFF0001, 0, 0, 400, 230, "(36,52,128)", std::move(c)));
}

// A description pop-up: the title (161), a line (162) and the text (163) beside the
// picture (164), on a dark card with a light frame.
UiScriptTree descriptionCard(uint32_t instance) {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0xA, 3, 3, 297, 97, "(28,34,80)"));
    c.push_back(text(161, 84, 8, 292, 28, "", true, "(255,240,120)"));
    c.push_back(text(162, 84, 30, 292, 48, ""));
    c.push_back(text(163, 84, 50, 292, 92, ""));
    c.push_back(uiLegacyWindow("VXWinBMP", 164, 10, 10, 74, 74, {{"image", uiImageRef(kBarFill)}}));
    return tree(flat(instance, 0, 0, 300, 100, "(200,210,240)", std::move(c)));
}

UiScriptTree needsPanel() {
    std::vector<UiScriptElement> stages;
    for (const uint32_t stage : {0xA003u, 0xA004u, 0xA005u}) {
        std::vector<UiScriptElement> needs;
        for (int i = 0; i < 8; ++i)
            needs.push_back(uiLegacyWindow("VXWinGen", static_cast<uint32_t>(161 + i), 8 + 160 * (i / 4), 8 + 30 * (i % 4),
                                   8 + 160 * (i / 4) + 155, 8 + 30 * (i % 4) + 26));
        stages.push_back(uiLegacyWindow("VXWinGen", stage, 0, 0, 330, 130, {}, std::move(needs), false));
    }
    return tree(flat(0x49064905, 0, 0, 330, 130, "(50,66,150)", std::move(stages)));
}

UiScriptTree needBar() {
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinText", 0x10, 0, 4, 60, 22,
                       {{"captionres", "{7f96c284,00820000}"}, {"font", "LiveModePanelPuck"}, {"forecolor", "(255,255,255)"}}));
    c.push_back(flat(0x11, 60, 7, 150, 19, "(20,24,60)"));
    for (uint32_t k = 1; k <= 3; ++k) c.push_back(flat(k, 150 + 0, 4 + 6 * static_cast<int>(k - 1), 154, 8 + 6 * static_cast<int>(k - 1), "(120,255,120)", {}, false));
    for (uint32_t k = 4; k <= 6; ++k) c.push_back(flat(k, 150, 4 + 6 * static_cast<int>(k - 4), 154, 8 + 6 * static_cast<int>(k - 4), "(255,110,90)", {}, false));
    c.push_back(uiLegacyWindow("VXWinBMP", 7, 60, 7, 150, 19, {{"image", uiImageRef(kBarFill)}}));
    return tree(uiLegacyWindow("VXWinGen", 0x4906500B, 0, 0, 155, 26, {}, std::move(c)));
}

UiScriptTree portrait() {
    return tree(uiLegacyWindow(
        "VXWinGen", 0x49060053, 0, 0, 40, 43, {},
        {flat(0x1000, 0, 0, 40, 40, "(20,20,40)",
              {uiLegacyWindow("VXWinBMP", 1, 2, 2, 38, 34, {{"image", uiImageRef(kBarFill)}}), flat(3, 2, 34, 38, 38, "(255,255,255)")}),
         uiLegacyWindow("VXWinFlatRect", 0x2000, 0, 40, 40, 43, {{"fillcolor", "(255,220,60)"}}, {}, false),
         uiLegacyWindow("VXWinFlatRect", 0x3000, 0, 40, 40, 43, {{"fillcolor", "(90,100,160)"}}, {}, false)}));
}

UiScriptTree gameMenu() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0xA000, 0, 0, 300, 30, "(20,30,80)"));
    c.push_back(flat(0xA100, 0, 30, 300, 220, "(40,56,130)"));
    const std::pair<uint32_t, const char*> items[] = {{0xA210, "Vizinhança"}, {0xA220, "Sair"}, {0xA230, "Salvar"}};
    for (int i = 0; i < 3; ++i) {
        UiScriptElement b = button(items[i].first, 20, 40 + 40 * i, 280, 72 + 40 * i, items[i].second);
        if (items[i].first == 0xA210) b.setAttribute("winflag_visible", "no");
        c.push_back(std::move(b));
    }
    c.push_back(uiLegacyWindow("VXWinGen", 0xA211, 0, 0, 1, 1, {}, {}, false));
    c.push_back(uiLegacyWindow("VXWinGen", 0xA250, 0, 0, 1, 1, {}, {}, false));
    const uint32_t pages[] = {0xA242, 0xA243, 0xA241, 0xA245, 0xA246};
    for (int i = 0; i < 5; ++i) c.push_back(button(pages[i], 20 + 54 * i, 170, 70 + 54 * i, 200, std::to_string(i + 1), true));
    return tree(uiLegacyWindow("VXWinGen", 0x0609A1C0, 0, 0, 300, 220, {}, std::move(c)));
}

UiScriptTree constantsTable(const std::vector<std::string>& entries) {
    std::vector<UiScriptElement> rows;
    for (const std::string& entry : entries) rows.push_back(uiWindow("LEGACY", {{"clsid", "VXWinGen"}, {"caption", entry}}));
    return tree(uiWindow("LEGACY", {{"clsid", "VXWinGen"}, {"caption", "Constants Table"}}, std::move(rows)));
}

// Four frames side by side: disabled, normal, selected, under the pointer.
RgbaImage buttonStrip(int frameWidth, int height) {
    RgbaImage strip = solidImage(frameWidth * 4, height, {0, 0, 0, 255});
    const std::array<uint8_t, 4> colours[] = {{70, 70, 80, 255}, {60, 90, 190, 255}, {90, 200, 120, 255}, {110, 140, 230, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < frameWidth * 4; ++x) {
            const bool edge = y < 2 || y >= height - 2 || x % frameWidth < 2 || x % frameWidth >= frameWidth - 2;
            const auto& c = colours[x / frameWidth];
            uint8_t* p = &strip.pixels[(static_cast<size_t>(y) * strip.width + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k) p[k] = edge ? static_cast<uint8_t>(c[static_cast<size_t>(k)] / 2) : c[static_cast<size_t>(k)];
        }
    return strip;
}

RgbaImage moodGradient() {
    RgbaImage image = solidImage(1, 64, {0, 0, 0, 255});
    for (int y = 0; y < 64; ++y) {
        image.pixels[static_cast<size_t>(y) * 4] = static_cast<uint8_t>(y * 4);
        image.pixels[static_cast<size_t>(y) * 4 + 1] = static_cast<uint8_t>(255 - y * 4);
    }
    return image;
}

}  // namespace

std::vector<PackageResource> liveUiResources() {
    std::vector<std::string> days(7, "");
    for (const char* day : {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"}) days.push_back(day);
    std::vector<std::string> needs(17, "");
    const char* names[] = {"Fome", "Conforto", "Higiene", "Bexiga", "Energia", "Diversão", "Social", "Ambiente"};
    for (int i = 0; i < 8; ++i) needs[static_cast<size_t>(2 + 2 * i)] = names[i];
    return {
        uiScriptResource(kUiScriptGroup, 0x4905F85B, puck()),
        uiScriptResource(kUiScriptGroup, 0x49060005, livePanel()),
        uiScriptResource(kUiScriptGroup, 0x49064905, needsPanel()),
        uiScriptResource(kUiScriptGroup, 0x4906500B, needBar()),
        uiScriptResource(kUiScriptGroup, 0x49060053, portrait()),
        uiScriptResource(kUiScriptGroup, kMemoryDescription, descriptionCard(kMemoryDescription)),
        uiScriptResource(kUiScriptGroup, kRelationshipDescription, descriptionCard(kRelationshipDescription)),
        uiScriptResource(kUiScriptGroup, 0x0609A1C0, gameMenu()),
        uiScriptResource(kUiScriptGroup, 0xCCD02691,
                         constantsTable({"kLocationX=100", "kLocationY=134", "kIconMarginX=4", "kAnimationSteps=8"})),
        uiScriptResource(kUiScriptGroup, kPieSettingsInstance,
                         constantsTable({"kItemRadius=84", "kPieMenuFont=piemenu", "kPieMenuTextColorNormal=200,215,255",
                                         "kPieMenuTextColorHighlited=120,255,120"})),
        uiImageResource(kUiImageGroup, kButtonStrip, buttonStrip(76, 30)),
        uiImageResource(kUiImageGroup, kSmallStrip, buttonStrip(32, 30)),
        uiImageResource(kUiImageGroup, kBarFill, solidImage(16, 8, {90, 210, 90, 255})),
        uiImageResource(kUiImageGroup, kMoodGradient, moodGradient()),
        uiStringsResource(0x7F96C284, 138, days),
        uiStringsResource(0x7F96C284, 131, {"Humor %d"}),
        uiStringsResource(0x7F96C284, 0x82, needs),
    };
}

std::vector<FontStyle> liveUiFontStyles() {
    return {{"piemenu", 0x2966548B, 15, {"DejaVuSans.ttf"}},
            {"LiveModePanelPuck", 0, 13, {"DejaVuSans.ttf"}},
            {"GenBodyMedium", 0, 13, {"DejaVuSans.ttf"}},
            {"Tooltip", 0, 13, {"DejaVuSans.ttf"}},
            {"TooltipTitle", 0, 14, {"DejaVuSans.ttf"}}};
}

}  // namespace qvt::test
