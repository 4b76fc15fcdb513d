#include "tests/support/build_ui_package.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

constexpr uint32_t kButtonStrip = 0x0DE10001;
constexpr uint32_t kSmallStrip = 0x0DE10002;
// The frame pieces' pictures.
constexpr uint32_t kPanelBody = 0x0DE1B001;
constexpr uint32_t kGridBody = 0x0DE1B002;

// The lists' width: the grid frame starts where they end.
constexpr int kListLeft = 4, kListWidth = 204;
constexpr int kEdge = kListLeft + kListWidth;
// Above the frame: the information panel's bottom lies 4 pixels above it.
constexpr int kTopMargin = 96;
// The live panel's puck, which the panel sits beside.
constexpr int kPuckWidth = 420;

// A container that draws nothing and hides nothing of the lot.
UiScriptElement holder(uint32_t id, int x0, int y0, int x1, int y1, std::vector<UiScriptElement> children = {},
                       bool visible = true) {
    return uiLegacyWindow("VXWinFlatRect", id, x0, y0, x1, y1, {}, std::move(children), visible);
}

// A framed piece of the panel, which hides the lot behind it.
UiScriptElement piece(uint32_t id, int x0, int y0, int x1, int y1, uint32_t picture,
                      std::vector<UiScriptElement> children = {}, bool visible = true) {
    return uiLegacyWindow("VXWinBMP", id, x0, y0, x1, y1, {{"image", uiImageRef(picture)}, {"edgeimage", "yes"}},
                  std::move(children), visible);
}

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

// Buttons in two columns of five rows inside a list of kListWidth by 122.
UiScriptElement twoColumns(uint32_t listId, const std::vector<std::pair<uint32_t, std::string>>& buttons,
                           bool visible) {
    std::vector<UiScriptElement> children;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int col = static_cast<int>(i / 5), row = static_cast<int>(i % 5);
        children.push_back(button(buttons[i].first, 2 + 101 * col, 2 + 24 * row, 100 + 101 * col, 24 + 24 * row,
                                  buttons[i].second));
    }
    return holder(listId, 0, 0, kListWidth, 122, std::move(children), visible);
}

// The captions of each category's subsorts 2 and up (subsort 1 is the back button).
struct Subsorts {
    uint32_t category;
    std::vector<const char*> names;  // subsort 2, 3, ...
};

const Subsorts kSubsorts[] = {
    {1, {}},
    {2, {}},
    {3, {"Portas", "Janelas", "Arcos", "Outros"}},
    {4, {"Pedra", "Tijolo", "Madeira", "Carpete", "Azulejo", "Linóleo", "Concreto", "Outros"}},
    {5, {"Tijolo", "Alvenaria", "Tábuas", "Concreto", "Pintura", "Papel", "Azulejo", "Painéis"}},
    {6, {"Corrimão", "Colunas", "Escadas"}},
    {7, {"Ferramentas", "Pintura", "Água"}},
    {8, {}},
    {9, {"Estilos", "Padrões", "Mansardas", "Opções"}},
    {10, {}, },
};
// Category 10's subsorts begin at 3.
const char* const kMiscSubsorts[] = {"Lareiras", "Piscinas", "Cercas", "Outros"};

const char* const kCategories[10] = {"Paredes", "Fundações", "Portas", "Pisos",   "Revestir",
                                     "Escadas", "Terreno",   "Jardim", "Telhados", "Diversos"};

// A picture of the panel's colour with a light frame, cut into corners as an edge image.
RgbaImage framedBody(std::array<uint8_t, 4> fill, std::array<uint8_t, 4> frame) {
    RgbaImage image = solidImage(16, 16, fill);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 2 && y >= 2 && x < 14 && y < 14) continue;
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 4];
            std::copy(frame.begin(), frame.end(), p);
        }
    return image;
}

// A 40 by 40 picture on a pale ground, drawn by `inside` (x, y -> whether it is ink).
template <typename Inside>
RgbaImage toolPicture(std::array<uint8_t, 4> ink, Inside inside) {
    RgbaImage image = solidImage(40, 40, {232, 236, 244, 255});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 4];
            const bool border = x == 0 || y == 0 || x == 39 || y == 39;
            if (border) std::copy(ink.begin(), ink.end(), p);
            else if (inside(x, y)) std::copy(ink.begin(), ink.end(), p);
        }
    return image;
}

// A roof's outline over a wall: its ridge `ridge` high, its eaves reaching `eave` in.
RgbaImage roofPicture(int ridgeLeft, int ridgeRight, bool flatTop) {
    return toolPicture({150, 50, 40, 255}, [=](int x, int y) {
        if (y >= 28 && y < 36 && x >= 8 && x < 32) return (x + y) % 4 == 0;  // the wall
        if (y < 8 || y >= 28) return false;
        // The slopes from the eaves (4 and 35 at y 27) up to the ridge (at y 8).
        const float t = static_cast<float>(27 - y) / 19.0f;
        const float left = 4 + t * static_cast<float>(ridgeLeft - 4);
        const float right = 35 + t * static_cast<float>(ridgeRight - 35);
        if (x < left || x > right) return false;
        return flatTop ? true : (x - left < 2 || right - x < 2 || y == 27 || y == 8);
    });
}

}  // namespace

UiScriptTree buildPanelScript() {
    std::vector<UiScriptElement> c;
    // Aligned with the live panel's 0x4BDEFFAA, the puck's top left corner: the panel lies
    // on the screen's bottom edge right of the puck, clear of the wall fan that opens above
    // the puck and of the middle of the screen where the lot is.
    c.push_back(uiLegacyWindow("VXWinGen", 0xAAAA, -kPuckWidth, 0, 8 - kPuckWidth, 8));
    // The frame: the body behind the lists (its right edge follows them), the cap that
    // closes it while no grid is shown, and the tools' body.
    c.push_back(piece(0xB4, 0, 0, kEdge, 130, kPanelBody));
    c.push_back(piece(0xB5, kEdge, 0, kEdge + 14, 130, kPanelBody));
    c.push_back(piece(0xB1, 480, 0, 650, 130, kPanelBody));
    for (const uint32_t id : {0xB2u, 0xB3u, 0xA7u, 0xA9u}) c.push_back(piece(id, 0, 0, 40, 40, kPanelBody, {}, false));

    // The catalog: the categories, and each category's subsort list.
    std::vector<UiScriptElement> lists;
    std::vector<std::pair<uint32_t, std::string>> categories;
    for (uint32_t k = 1; k <= 10; ++k) categories.emplace_back(0xA000 + 0x100 * k, kCategories[k - 1]);
    lists.push_back(twoColumns(0xA000, categories, true));
    for (const Subsorts& s : kSubsorts) {
        const uint32_t listId = (s.category + 0xB0) * 256;
        std::vector<std::pair<uint32_t, std::string>> buttons{{listId + 0x10, "Voltar"}};
        if (s.category == 10) {
            for (uint32_t n = 0; n < 4; ++n) buttons.emplace_back(listId + 0x10 * (n + 3), kMiscSubsorts[n]);
        } else {
            for (size_t n = 0; n < s.names.size(); ++n)
                buttons.emplace_back(listId + 0x10 * static_cast<uint32_t>(n + 2), s.names[n]);
        }
        lists.push_back(twoColumns(listId, buttons, false));
    }
    c.push_back(holder(0xA8, kListLeft, 4, kListLeft + kListWidth, 126, std::move(lists)));

    // The item grid: the cells lie right of the page buttons, three a row.
    c.push_back(piece(0xAD502BBF, kEdge - 1, 0, kEdge + 263, 130, kPanelBody,
                      {uiLegacyWindow("VXWinFlatRect", 0x1000, 6, 4, 258, 126, {{"fillcolor", "(205,210,228)"}},
                              {button(0x1004, 6, 10, 44, 40, "<"), button(0x1005, 6, 44, 44, 74, ">")}),
                       piece(0x2000, 6, 4, 258, 126, kGridBody),
                       piece(0x4000, 6, 4, 258, 126, kGridBody)}));
    // The roof options in the grid's place: the automatic roof in styles 1 to 5 (shed gable,
    // shed hip, short and long gable, hip), all roofs removed, the existing ones kept.
    const std::pair<uint32_t, const char*> roofOptions[] = {
        {0xC100, "Meia-água"},    {0xC200, "Alpendre"},     {0xC500, "Empena curta"}, {0xC600, "Empena longa"},
        {0xC700, "Quatro águas"}, {0xC300, "Tirar todos"},  {0xC400, "Manter"}};
    std::vector<UiScriptElement> options;
    for (int i = 0; i < 7; ++i) {
        const int col = i / 4, row = i % 4;
        options.push_back(button(roofOptions[i].first, 8 + 124 * col, 6 + 30 * row, 126 + 124 * col, 32 + 30 * row,
                                 roofOptions[i].second));
    }
    c.push_back(piece(0xAC, kEdge - 1, 0, kEdge + 263, 130, kPanelBody, std::move(options), false));

    // The tools: no tool, design, the two buttons of the owner's actions, back to the
    // categories, undo, redo. The lot scene installs no action for 0xAA and 0xA3: they stay
    // hidden rather than show a button that does nothing.
    const std::pair<uint32_t, const char*> tools[] = {{0xA5, "Mão"},     {0xAB, "Design"},  {0xAA, ""},
                                                      {0xA3, ""},        {0xA6, "Catálogo"}, {0xA1, "Desfazer"},
                                                      {0xA2, "Refazer"}};
    for (int i = 0; i < 7; ++i) {
        const int col = i / 4, row = i % 4;
        c.push_back(button(tools[i].first, 488 + 80 * col, 8 + 29 * row, 564 + 80 * col, 34 + 29 * row, tools[i].second));
        if (*tools[i].second == '\0') c.back().setAttribute("winflag_visible", "no");
    }
    // The information panel lies above the frame, in the window's top margin, which hides
    // nothing of the lot.
    for (UiScriptElement& child : c) {
        const UiArea a = child.area();
        child.setAttribute("area", uiScriptArea(a.x0, a.y0 + kTopMargin, a.x1, a.y1 + kTopMargin));
    }
    return UiScriptTree{{holder(0x49060005, 0, 0, 650, 130 + kTopMargin, std::move(c))}};
}

std::vector<PackageResource> buildUiResources() {
    std::vector<PackageResource> out;
    out.push_back(uiScriptResource(kUiScriptGroup, kBuildPanelScript, buildPanelScript()));
    out.push_back(uiImageResource(kUiImageGroup, kPanelBody, framedBody({36, 40, 104, 255}, {150, 160, 220, 255})));
    out.push_back(uiImageResource(kUiImageGroup, kGridBody, framedBody({60, 64, 120, 255}, {150, 160, 220, 255})));

    // The tool pictures.
    const auto picture = [&](uint32_t instance, const RgbaImage& image) {
        out.push_back(uiImageResource(kBuildPictureGroup, instance, image));
    };
    picture(0xE9261348, toolPicture({160, 60, 40, 255}, [](int x, int y) {  // a brick wall
        if (y < 8 || y >= 32 || x < 6 || x >= 34) return false;
        const int row = (y - 8) / 6;
        return (y - 8) % 6 == 0 || (x + (row % 2) * 5) % 10 == 0;
    }));
    picture(0xE9261347, toolPicture({60, 70, 160, 255}, [](int x, int y) {  // a room's four walls
        const bool band = (x >= 7 && x < 33 && y >= 7 && y < 33);
        return band && (x < 10 || x >= 30 || y < 10 || y >= 30);
    }));
    const auto hill = [](int x) { return 30.0f - 12.0f * std::exp(-static_cast<float>((x - 20) * (x - 20)) / 60.0f); };
    picture(0xE9261349, toolPicture({40, 120, 50, 255}, [&](int x, int y) {  // raise: a hill and an arrow up
        return y >= hill(x) || (x >= 19 && x < 22 && y >= 4 && y < 14) || (y >= 4 && y < 8 && std::abs(x - 20) < y - 2);
    }));
    picture(0xE9261350, toolPicture({40, 120, 50, 255}, [&](int x, int y) {  // lower: a hollow and an arrow down
        return y >= 48 - hill(x) || (x >= 19 && x < 22 && y >= 4 && y < 14) || (y >= 10 && y < 14 && std::abs(x - 20) < 16 - y);
    }));
    picture(0xE9261341, toolPicture({40, 120, 50, 255}, [](int x, int y) { return y >= 24 || (y == 16 && x > 4 && x < 36); }));
    picture(0xE9261351, toolPicture({40, 120, 50, 255}, [](int x, int y) {  // smooth: a gentle wave
        return static_cast<float>(y) >= 25.0f + 3.0f * std::sin(static_cast<float>(x) / 5.0f);
    }));
    picture(0xE9261580, roofPicture(4, 12, false));   // shed gable
    picture(0xE9261585, roofPicture(4, 12, true));    // shed hip
    picture(0xE9261560, roofPicture(18, 21, false));  // short gable
    picture(0xE9261565, roofPicture(19, 20, true));   // long gable
    picture(0xE9261570, roofPicture(14, 25, true));   // hip
    picture(0xE9261575, roofPicture(10, 29, false));  // mansard

    // The cells' texts: a price, a name and a description a cell.
    const uint32_t group = uiResourceId("Build");
    out.push_back(uiStringsResource(group, 128, {"1", "Elevar terreno", "Ergue o chão sob o pincel.",
                                                 "1", "Baixar terreno", "Rebaixa o chão sob o pincel.",
                                                 "1", "Aplainar terreno", "Nivela o chão na altura do primeiro clique.",
                                                 "1", "Suavizar terreno", "Arredonda os morros e as valas."}));
    out.push_back(uiStringsResource(group, 129,
                                    {std::to_string(kBuildWallToolPrice), "Parede", "Arraste entre dois cantos para erguer uma parede.",
                                     std::to_string(kBuildRoomToolPrice), "Cômodo", "Arraste um retângulo para erguer suas quatro paredes."}));
    out.push_back(uiStringsResource(group, 133, {"1", "Água", "Enche de água a parte mais baixa do terreno."}));
    std::vector<std::string> platforms(21, "");
    platforms[0] = "4", platforms[1] = "Fundação", platforms[2] = "Uma base de alvenaria sob a casa.";
    platforms[6] = "3", platforms[7] = "Deque", platforms[8] = "Um deque de madeira sobre o chão.";
    platforms[12] = "2", platforms[13] = "Deque baixo", platforms[14] = "Um deque rente ao chão.";
    platforms[18] = "75", platforms[19] = "Piscina", platforms[20] = "Cave uma piscina no chão.";
    out.push_back(uiStringsResource(group, 138, platforms));
    std::vector<std::string> roofs(18, "");
    const std::pair<int, const char*> roofTexts[] = {
        {1, "Meia-água"}, {4, "Meia-água de quatro"}, {10, "Duas águas curto"},
        {7, "Duas águas longo"}, {13, "Quatro águas"}, {16, "Mansarda"}};
    for (const auto& [entry, name] : roofTexts) {
        roofs[static_cast<size_t>(entry)] = name;
        roofs[static_cast<size_t>(entry) + 1] = std::string("Arraste para cobrir: ") + name + ".";
    }
    out.push_back(uiStringsResource(group, 140, roofs));
    return out;
}

}  // namespace qvt::test
