#include "tests/support/live_ui_package.h"

#include <array>
#include <cmath>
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
constexpr uint32_t kBarFrame = 0x0DE10004;
constexpr uint32_t kMeterPips = 0x0DE10005;
constexpr uint32_t kPanelBacking = 0x0DE10006;
constexpr uint32_t kRelationshipIcons = 0x0DE10007;
constexpr uint32_t kMemoryMask = 0x0DE10008;
constexpr uint32_t kSilhouette = 0x0DE10009;
constexpr uint32_t kCardFrame = 0x0DE1000A;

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

// The live panel: 400 by 150 above the puck, so that the needs panel, 416 right of it and
// 140 down, stands at the screen's foot beside the puck, clear of the lot's middle. The
// speed buttons, the clock and "Info" in a row; the Tavi's picture, its texts and the tabs
// below; the queue along the foot.
UiScriptTree livePanel() {
    std::vector<UiScriptElement> c;
    c.push_back(uiLegacyWindow("VXWinGen", 0xAAAA, 0, 150, 8, 158));
    const std::pair<uint32_t, const char*> speeds[] = {{0x57E01CC1, ">"}, {0x37E01CC3, ">>"}, {0x47E01CC5, ">>>"}};
    for (int i = 0; i < 3; ++i) c.push_back(button(speeds[i].first, 44 + 36 * i, 6, 78 + 36 * i, 36, speeds[i].second, true));
    c.push_back(button(0x27D7258F, 8, 6, 40, 36, "II", true));
    c.push_back(text(0x37D82A93, 160, 12, 300, 32, "08:00"));
    c.push_back(flat(0x4BDEFFA4, 8, 42, 72, 106, "(200,200,220)",
                     {uiLegacyWindow("VXWinBMP", 1, 4, 4, 60, 60, {{"image", uiImageRef(kBarFill)}})}));
    const std::pair<uint32_t, const char*> stages[] = {
        {0xAD8A9F0B, "bebê"}, {0xAD8A9F0C, "criança"}, {0xAD8A9F0D, "adolescente"}, {0xAD8A9F0E, "adulto"}, {0xAD8A9F0F, "idoso"}};
    for (const auto& [id, name] : stages) c.push_back(text(id, 80, 42, 230, 60, name, false));
    // For the aspirations 2, 32, 1, 4, 16 and 64.
    const char* aspirations[] = {"Fortuna", "Família", "Saber", "Romance", "Fama", "Crescer"};
    for (uint32_t i = 0; i < 6; ++i) c.push_back(text(0xCD8B8B11 + i, 80, 62, 230, 80, aspirations[i], false));
    c.push_back(text(0xAD8A9F10, 80, 82, 230, 100, ""));
    std::vector<UiScriptElement> tabs;
    const std::pair<uint32_t, const char*> tabIds[] = {
        {0x0D8AB291, "N"}, {0x17DEFBF5, "R"}, {0x57DEFBF4, "C"}, {0x47DEFBF2, "P"}, {0x8B85BA4E, "F"}};
    for (int i = 0; i < 5; ++i) tabs.push_back(button(tabIds[i].first, 32 * i, 0, 32 * i + 28, 30, tabIds[i].second, true));
    c.push_back(uiLegacyWindow("VXWinGen", 0xA94E97E8, 236, 42, 392, 72, {}, std::move(tabs)));
    c.push_back(uiLegacyWindow("VXWinGen", 0x4906480D, 300, 6, 392, 38));
    c.push_back(button(0x49064809, 300, 6, 390, 36, "Info", true));
    // The panel takes the clicks on it: none goes through to the lot.
    for (const uint32_t id : {0xA94E97E9u, 0xA94E97F3u, 0xA94E97E5u, 0xA94E97F5u, 0xA94E97EBu, 0xA94E97E4u})
        c.push_back(uiLegacyWindow("VXWinGen", id, 0, 0, 400, 150));
    return tree(flat(0xFFFF0001, 0, 0, 400, 150, "(36,52,128)", std::move(c)));
}

// A description pop-up: the title (161), a line (162) and the text (163) beside the
// picture (164), on a dark card with a light frame.
UiScriptTree descriptionCard(uint32_t instance) {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0xA, 3, 3, 297, 97, "(28,34,80)"));
    c.push_back(text(161, 84, 8, 292, 28, "", true, "(255,240,120)"));
    c.push_back(text(162, 84, 30, 292, 48, ""));
    c.push_back(text(163, 84, 50, 292, 92, ""));
    c.push_back(uiLegacyWindow("VXWinBMP", 164, 10, 10, 74, 74));  // the opener gives the picture, if any
    return tree(flat(instance, 0, 0, 300, 100, "(200,210,240)", std::move(c)));
}

// The sub-panels stand right of the puck at the screen's foot, 487 wide and 140 tall over
// the needs panel's place, their backing a picture so that clicks on them stay in the UI.
constexpr int kPanelWidth = 487, kPanelHeight = 140;

UiScriptElement picture(uint32_t id, int x0, int y0, int x1, int y1, uint32_t image, bool visible = true) {
    return uiLegacyWindow("VXWinBMP", id, x0, y0, x1, y1, {{"image", uiImageRef(image)}}, {}, visible);
}

UiScriptElement generic(uint32_t id, int x0, int y0, int x1, int y1, std::vector<UiScriptElement> children = {},
                        bool visible = true) {
    return uiLegacyWindow("VXWinGen", id, x0, y0, x1, y1, {}, std::move(children), visible);
}

// A bar the panels fill: its frame (3) and its fill (4).
UiScriptElement bar(uint32_t id, int x0, int y0, int x1, int y1) {
    return generic(id, x0, y0, x1, y1,
                   {picture(3, 0, 0, x1 - x0, y1 - y0, kBarFrame), picture(4, 0, 0, x1 - x0, y1 - y0, kBarFill)});
}

// A meter of ten pips (3) over its dark track.
UiScriptElement meter(uint32_t id, int x0, int y0, int x1, int y1, const std::string& label, int labelWidth,
                      std::vector<UiScriptElement> more = {}) {
    std::vector<UiScriptElement> c;
    if (!label.empty()) c.push_back(text(0, 0, 0, labelWidth, y1 - y0, label));
    c.push_back(flat(0, labelWidth, 2, x1 - x0, 12, "(20,24,60)"));
    c.push_back(picture(3, labelWidth, 2, x1 - x0, 12, kMeterPips));
    for (UiScriptElement& e : more) c.push_back(std::move(e));
    return generic(id, x0, y0, x1, y1, std::move(c));
}

UiScriptTree relationshipsPanel() {
    std::vector<UiScriptElement> c;
    c.push_back(picture(0x10, 0, 0, kPanelWidth, kPanelHeight, kPanelBacking));
    c.push_back(text(0x11, 10, 8, 180, 28, "Relacionamentos", true, "(255,240,120)"));
    const std::pair<uint32_t, const char*> filters[] = {
        {0x0BA16776, "Família"}, {0x0BA16779, "Próximos"}, {0x0BA16778, "Amigos"}, {0x0BA16777, "Todos"}};
    for (int i = 0; i < 4; ++i) c.push_back(button(filters[i].first, 140 + 66 * i, 4, 204 + 66 * i, 30, filters[i].second));
    c.push_back(button(4100, 414, 4, 444, 30, "<", true));
    c.push_back(button(4101, 448, 4, 478, 30, ">", true));
    c.push_back(generic(4102, 8, 34, 8 + 6 * 78, 136));
    // Kept hidden: the panel's other page.
    return tree(generic(0x49065002, 0, 0, kPanelWidth, kPanelHeight,
                        {flat(4096, 0, 0, kPanelWidth, kPanelHeight, "(36,52,128)", std::move(c)),
                         text(8192, 10, 40, 300, 60, "Sem relacionamentos")}));
}

// One relationship, a card (its bars in the first window) framed by its button (164): the other Tavi's portrait (163) over a
// silhouette, the daily and lifetime bars (161, 162) with their values (169, 170), four
// icons (165 to 168, 165 holding the strip) and the family mark (171).
UiScriptTree relationshipEntry() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0x100, 1, 0, 77, 102, "(60,90,190)", {bar(161, 3, 62, 51, 70), bar(162, 3, 74, 51, 82)}));
    c.push_back(uiLegacyWindow("VXWinBtn", 164, 1, 0, 77, 102, {{"image", uiImageRef(kCardFrame)}, {"showcaption", "no"}}));
    c.push_back(picture(0x101, 6, 6, 72, 54, kSilhouette));
    c.push_back(picture(163, 6, 6, 72, 54, kBarFill));
    c.push_back(text(169, 54, 56, 78, 72, "0"));
    c.push_back(text(170, 54, 70, 78, 86, "0"));
    for (uint32_t k = 0; k < 4; ++k)
        c.push_back(picture(165 + k, 4 + 18 * static_cast<int>(k), 86, 18 + 18 * static_cast<int>(k), 100, kRelationshipIcons));
    c.push_back(flat(171, 62, 4, 74, 16, "(255,220,60)", {}, false));
    return tree(generic(0x49065005, 0, 0, 78, 102, std::move(c)));
}

UiScriptTree careerPanel() {
    std::vector<UiScriptElement> c;
    c.push_back(picture(0x10, 0, 0, kPanelWidth, kPanelHeight, kPanelBacking));
    c.push_back(text(0x11, 10, 8, 220, 28, "Carreira", true, "(255,240,120)"));
    c.push_back(text(0x8CB609AB, 10, 110, 220, 130, "Promoção em breve"));
    // A page of a job's texts, at (x, y) in its parent.
    const auto job = [](uint32_t id, int x, int y, const std::string& heading, bool withWeek) {
        std::vector<UiScriptElement> p;
        p.push_back(text(0x12, 0, 0, 210, 18, heading));
        p.push_back(text(0x77E74B47, 0, 0, 210, 18, ""));
        p.push_back(text(0x47E74B6D, 0, 20, 210, 38, ""));
        p.push_back(text(0x27E74B64, 0, 40, 210, 58, ""));
        p.push_back(text(0xEC2CFCFD, 0, 60, 210, 78, ""));
        if (withWeek) {
            std::vector<UiScriptElement> days;
            const char* names[] = {"D", "S", "T", "Q", "Q", "S", "S"};
            for (int i = 0; i < 7; ++i) days.push_back(button(0x0C1FC411 + static_cast<uint32_t>(i), 26 * i, 0, 26 * i + 24, 20, names[i], true));
            p.push_back(generic(0x47E74B6E, 0, 80, 182, 100, std::move(days)));
        }
        return generic(id, x, y, x + 220, y + 102, std::move(p), false);
    };
    c.push_back(job(161, 10, 32, "Ainda é cedo para trabalhar.", false));
    c.push_back(job(162, 10, 32, "Escola: nota", false));
    c.push_back(generic(163, 10, 32, 230, 134, {job(177, 0, 0, "Escola: nota", false), job(179, 0, 0, "", true)}, false));
    c.push_back(job(164, 10, 32, "", true));
    c.push_back(job(165, 10, 32, "Sem emprego", false));
    c.push_back(generic(169, 10, 32, 230, 134, {job(194, 0, 0, "Aposentado(a)", false), job(195, 0, 0, "", true)}, false));
    c.push_back(uiLegacyWindow("VXWinBMP", 0x4C2D86DF, 200, 8, 220, 28));
    c.push_back(uiLegacyWindow("VXWinBMP", 0x0DB4B9D6, 200, 8, 220, 28));
    c.push_back(text(0xEC2D3BBA, 110, 32, 230, 50, ""));
    std::vector<UiScriptElement> r;
    r.push_back(flat(0x10000, 0, 0, kPanelWidth, kPanelHeight, "(36,52,128)", std::move(c)));
    r.push_back(bar(167, 130, 112, 226, 122));
    r.push_back(generic(168, 10, 110, 220, 130, {text(0x4C3CC65C, 0, 0, 40, 20, ""), text(0x4C3CC65D, 40, 0, 210, 20, "faltam %d")}, false));
    std::vector<UiScriptElement> skills;
    const char* names[] = {"Culinária", "Mecânica", "Carisma", "Físico", "Lógica", "Criatividade", "Limpeza"};
    for (uint32_t i = 0; i < 7; ++i) {
        const int top = 18 * static_cast<int>(i);
        skills.push_back(meter(0x4BDEFF01 + i, 0, top, 230, top + 16, names[i], 100,
                               {flat(5, 224, 2, 230, 12, "(255,220,60)")}));
    }
    r.push_back(generic(166, 246, 8, 476, 136, std::move(skills)));
    r.push_back(generic(0x8CB609AC, 12, 0, kPanelWidth, kPanelHeight));
    return tree(generic(0x49065003, 0, 0, kPanelWidth, kPanelHeight, std::move(r)));
}

UiScriptTree taviologyPanel() {
    std::vector<UiScriptElement> r;
    r.push_back(picture(0x10, 0, 0, kPanelWidth, kPanelHeight, kPanelBacking));
    std::vector<UiScriptElement> personality;
    personality.push_back(picture(40961, 0, 0, 360, 110, kPanelBacking));
    personality.push_back(text(40962, 180, 4, 360, 20, "Sem signo"));
    const std::pair<uint32_t, const char*> traits[] = {
        {4097, "Organizado"}, {4099, "Extrovertido"}, {4101, "Ativo"}, {4100, "Brincalhão"}, {4098, "Gentil"}};
    for (int i = 0; i < 5; ++i) {
        const int top = 4 + 20 * i;
        personality.push_back(meter(traits[i].first, 4, top, 244, top + 18, traits[i].second, 110,
                                    {generic(170, 110, 13, 240, 17, {picture(3, 0, 0, 130, 4, kMeterPips)})}));
    }
    personality.push_back(uiLegacyWindow("VXWinBMP", 4102, 270, 20, 334, 84));
    for (const uint32_t id : {4105u, 4106u, 4107u}) personality.push_back(text(id, 250, 88, 360, 106, "..."));
    r.push_back(generic(0x10000000, 8, 28, 480, 138, std::move(personality), false));
    const auto page = [](uint32_t id, std::vector<UiScriptElement> inside) {
        return generic(id, 8, 28, 480, 138,
                       {text(8192, 4, 4, 300, 22, "Nada ainda"), generic(4096, 0, 0, 472, 110, std::move(inside), false)}, false);
    };
    r.push_back(page(0x20000000, {text(0x12, 4, 4, 300, 22, "Interesses")}));
    r.push_back(page(0x30000000, {button(4100, 400, 0, 432, 26, "<", true), button(4101, 436, 0, 468, 26, ">", true),
                                  generic(4102, 4, 30, 4 + 6 * 54, 90)}));
    const std::pair<uint32_t, const char*> tabs[] = {{0x40000000, "Personalidade"}, {0x50000000, "Interesses"}, {0x60000000, "Memórias"}};
    for (int i = 0; i < 3; ++i) {
        UiScriptElement tab = button(tabs[i].first, 8 + 118 * i, 2, 122 + 118 * i, 26, tabs[i].second);
        r.push_back(std::move(tab));
    }
    return tree(generic(0x49064820, 0, 0, kPanelWidth + 2, kPanelHeight, std::move(r)));
}

// One memory: its frame, green when good (11) and red when bad (10), its button (13) and
// its icon (12, the mask the icon is cut to).
UiScriptTree memoryEntry() {
    return tree(generic(0x4906500A, 0, 0, 52, 58,
                        {flat(10, 0, 0, 52, 58, "(200,70,60)", {}, false), flat(11, 0, 0, 52, 58, "(90,200,110)", {}, false),
                         button(13, 3, 3, 49, 55, "", true), picture(12, 6, 8, 46, 48, kMemoryMask)}));
}

// A page of hints: only its backing (0x20000000) and its text (0x50000000) show.
UiScriptTree fixedPagePanel() {
    std::vector<UiScriptElement> r;
    r.push_back(picture(0x20000000, 0, 0, kPanelWidth + 9, kPanelHeight, kPanelBacking));
    r.push_back(text(0x10000000, 10, 8, 300, 28, "Página 1"));
    r.push_back(uiLegacyWindow("VXWinText", 0x50000000, 10, 8, 480, 130,
                               {{"caption", "Dicas\nUm clique direito num Tavi o escolhe; um clique num objeto abre o que "
                                            "ele oferece. Os botões acima mudam a velocidade do tempo."},
                                {"font", "LiveModePanelPuck"}, {"forecolor", "(255,255,255)"}, {"align", "lefttop"},
                                {"wrapped", "yes"}},
                               {}, false));
    r.push_back(text(0x30000000, 10, 40, 300, 60, "Página 3"));
    r.push_back(text(0x40000000, 10, 60, 300, 80, "Página 4"));
    r.push_back(text(0x60000000, 10, 80, 300, 100, "Página 6"));
    return tree(generic(0x49064800, 0, 0, kPanelWidth + 9, kPanelHeight, std::move(r)));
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

// Ten green pips with gaps, for meters.
RgbaImage meterPips() {
    RgbaImage image = solidImage(100, 10, {0, 0, 0, 0});
    for (int y = 1; y < 9; ++y)
        for (int x = 0; x < 100; ++x)
            if (x % 10 >= 1 && x % 10 <= 8) {
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 100 + static_cast<size_t>(x)) * 4];
                p[0] = 110, p[1] = 220, p[2] = 110, p[3] = 255;
            }
    return image;
}

// Eleven round icons of a relationship's kinds, each a colour of its own, in one strip.
RgbaImage relationshipIcons() {
    constexpr int kSide = 14;
    const std::array<uint8_t, 3> colours[11] = {{230, 120, 200}, {255, 90, 90},   {200, 200, 200}, {200, 200, 200},
                                                {200, 200, 200}, {240, 60, 120},  {250, 160, 60},  {255, 220, 60},
                                                {120, 120, 130}, {90, 200, 250},  {160, 90, 220}};
    RgbaImage image = solidImage(kSide * 11, kSide, {0, 0, 0, 0});
    for (int i = 0; i < 11; ++i)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = static_cast<float>(x) - 6.5f, dy = static_cast<float>(y) - 6.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 6.5f) continue;
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + static_cast<size_t>(kSide * i + x)) * 4];
                const bool rim = d > 5.0f;
                for (size_t k = 0; k < 3; ++k) p[k] = rim ? static_cast<uint8_t>(colours[i][k] / 3) : colours[i][k];
                p[3] = 255;
            }
    return image;
}

// Head and shoulders, light on dark: a Tavi without a portrait.
RgbaImage silhouette() {
    RgbaImage image = solidImage(33, 24, {20, 24, 60, 255});
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 33; ++x) {
            const float dx = static_cast<float>(x) - 16, dy = static_cast<float>(y) - 8;
            const float sy = static_cast<float>(y) - 26;
            if (dx * dx + dy * dy <= 25 || (y >= 15 && dx * dx / 144 + sy * sy / 100 <= 1)) {
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 33 + static_cast<size_t>(x)) * 4];
                p[0] = 110, p[1] = 130, p[2] = 200;
            }
        }
    return image;
}

// A disc: what a memory's icon is cut to.
RgbaImage memoryMask() {
    RgbaImage image = solidImage(40, 40, {255, 255, 255, 0});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const float dx = static_cast<float>(x) - 19.5f, dy = static_cast<float>(y) - 19.5f;
            if (dx * dx + dy * dy <= 19.5f * 19.5f) image.pixels[(static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 4 + 3] = 255;
        }
    return image;
}

// A button's four frames of which only the edges show.
RgbaImage cardFrame() {
    constexpr int kSide = 76;
    RgbaImage strip = buttonStrip(kSide, kSide);
    for (int y = 3; y < kSide - 3; ++y)
        for (int x = 0; x < 4 * kSide; ++x)
            if (x % kSide >= 3 && x % kSide < kSide - 3)
                strip.pixels[(static_cast<size_t>(y) * strip.width + static_cast<size_t>(x)) * 4 + 3] = 0;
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

// The kinds of relationship the description pop-up names, a title (cut before its "|")
// and a line, at the indices the relationships panel reads.
std::vector<std::string> relationshipKinds() {
    std::vector<std::string> kinds(35, "");
    const std::pair<size_t, const char*> titles[] = {
        {3, "Amor|Apaixonados"}, {4, "Namoro"}, {5, "Paixão"}, {6, "Casados"}, {7, "Amigos"}, {8, "Melhores amigos"},
        {9, "Inimigos"}, {10, "Conhecidos"}, {11, "Desconhecidos"}, {12, "Noivos"}, {13, "Família"}};
    const std::pair<size_t, const char*> lines[] = {
        {24, "Vão se casar."}, {25, "Estão apaixonados."}, {26, "Estão namorando."}, {27, "Sentem atração."},
        {28, "São casados."}, {29, "São melhores amigos."}, {30, "São amigos."}, {31, "Não se suportam."},
        {32, "Já se conhecem."}, {33, "Ainda não se conhecem."}, {35, "São da mesma família."}};
    for (const auto& [index, title] : titles) kinds[index - 1] = title;
    for (const auto& [index, line] : lines) kinds[index - 1] = line;
    return kinds;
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
        uiScriptResource(kUiScriptGroup, 0x49065002, relationshipsPanel()),
        uiScriptResource(kUiScriptGroup, 0x49065005, relationshipEntry()),
        uiScriptResource(kUiScriptGroup, 0x49065003, careerPanel()),
        uiScriptResource(kUiScriptGroup, 0x49064820, taviologyPanel()),
        uiScriptResource(kUiScriptGroup, 0x4906500A, memoryEntry()),
        uiScriptResource(kUiScriptGroup, 0x49064800, fixedPagePanel()),
        uiScriptResource(kUiScriptGroup, kMemoryDescription, descriptionCard(kMemoryDescription)),
        uiScriptResource(kUiScriptGroup, kRelationshipDescription, descriptionCard(kRelationshipDescription)),
        uiScriptResource(kUiScriptGroup, 0x0609A1C0, gameMenu()),
        uiScriptResource(kUiScriptGroup, 0xCCD02691,
                         constantsTable({"kLocationX=8", "kLocationY=110", "kIconMarginX=4", "kAnimationSteps=8"})),
        uiScriptResource(kUiScriptGroup, kPieSettingsInstance,
                         constantsTable({"kItemRadius=84", "kPieMenuFont=piemenu", "kPieMenuTextColorNormal=200,215,255",
                                         "kPieMenuTextColorHighlited=120,255,120"})),
        uiImageResource(kUiImageGroup, kButtonStrip, buttonStrip(76, 30)),
        uiImageResource(kUiImageGroup, kSmallStrip, buttonStrip(32, 30)),
        uiImageResource(kUiImageGroup, kBarFill, solidImage(16, 8, {90, 210, 90, 255})),
        uiImageResource(kUiImageGroup, kMoodGradient, moodGradient()),
        uiImageResource(kUiImageGroup, kBarFrame, solidImage(8, 8, {20, 24, 60, 255})),
        uiImageResource(kUiImageGroup, kMeterPips, meterPips()),
        uiImageResource(kUiImageGroup, kPanelBacking, solidImage(8, 8, {36, 52, 128, 255})),
        uiImageResource(kUiImageGroup, kRelationshipIcons, relationshipIcons()),
        uiImageResource(kUiImageGroup, kMemoryMask, memoryMask()),
        uiImageResource(kUiImageGroup, kSilhouette, silhouette()),
        uiImageResource(kUiImageGroup, kCardFrame, cardFrame()),
        uiStringsResource(0x7F96C284, 132, relationshipKinds()),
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
