// The six editing-step windows of the fixtures' MORV UI, their images and the zodiac
// names, and the parts that fill every chooser list.
#include <cstdio>
#include <string>

#include "media/image.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "scene/part_catalog.h"
#include "scene/part_thumbnails.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

// Builds in memory the six editing-step windows of the MORV UI, with their images and zodiac
// names, and the parts that fill their choosers. Small helpers turn coordinates and captions into
// nested script elements, and one function per step stacks these into a list that stepWindow
// frames and titles. A child's area is written relative to its parent, so moving a panel moves
// what it holds. morvStepUiResources wraps the trees as package resources, while
// morvStepPartResources writes the parts under one running instance number. Several click points
// in the fixtures header depend on the positions and order chosen here, so the two must change
// together.
constexpr uint32_t kGroup = 0xA99D8A11;
// The group images are written under; the trait and points bitmaps repeat it in their image
// references, so both sides must use this constant.
constexpr uint32_t kImageGroup = 0x499DB772;
using Attributes = std::vector<std::pair<std::string, std::string>>;
using Elements = std::vector<UiScriptElement>;

// Writes no leading zeros, so 0x121 becomes "0x121". The longest result, "0x" and eight digits,
// takes 11 characters with its terminator and fits the buffer.
std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// The base of the window helpers. An id of 0 means the element gets no id attribute at all, which
// suits backings and labels that nothing needs to find. The extra attributes are appended as
// given, without merging, so one that repeats clsid or area would appear twice.
UiScriptElement window(const std::string& clsid, uint32_t id, int x0, int y0, int x1, int y1, Attributes more = {},
                       Elements children = {}, bool visible = true) {
    Attributes attributes{{"clsid", clsid}, {"winflag_visible", visible ? "yes" : "no"}, {"area", uiScriptArea(x0, y0, x1, y1)}};
    // Goes in second place, straight after clsid; the insertion relies on clsid being first in the
    // list.
    if (id != 0) attributes.insert(attributes.begin() + 1, {"id", hexId(id)});
    attributes.insert(attributes.end(), more.begin(), more.end());
    return uiWindow("LEGACY", std::move(attributes), std::move(children));
}

UiScriptElement gen(uint32_t id, int x0, int y0, int x1, int y1, Elements children = {}, bool visible = true) {
    return window("VXWinGen", id, x0, y0, x1, y1, {}, std::move(children), visible);
}

UiScriptElement flat(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour, Elements children = {},
                     bool visible = true) {
    return window("VXWinFlatRect", id, x0, y0, x1, y1, {{"fillcolor", colour}}, std::move(children), visible);
}

UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption, bool visible = true) {
    return window("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", "MORVText"}, {"forecolor", "(20,30,110)"}, {"align", "lefttop"}}, {},
                  visible);
}

// A button on a flat backing, its caption drawn.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    // The backing holds the position and has no id; the id belongs to the inner button, whose area
    // restarts at 0,0. A button at (12,62) to (160,86) thus holds a VXWinBtn of 148 by 24. Hiding
    // that id therefore leaves the backing's own visibility flag as it was.
    return flat(0, x0, y0, x1, y1, "(230,232,250)",
                {window("VXWinBtn", id, 0, 0, x1 - x0, y1 - y0,
                        {{"caption", caption},
                         {"showcaption", caption.empty() ? "no" : "yes"},
                         {"font", "MORVText"},
                         {"colorfontnormal", "(20,30,110)"},
                         {"colorfonthilited", "(190,40,40)"},
                         {"btnclicksnd", "ui_button_click"}})});
}

// A setting carried as the caption of a text element, in the form name=value. It calls uiWindow
// directly because window() would add an area and a visibility flag.
UiScriptElement constant(const std::string& entry) { return uiWindow("LEGACY", {{"clsid", "VXWinText"}, {"caption", entry}}); }

// A grid's element: its constants, the cells and the two page buttons below them.
UiScriptElement gridElement(uint32_t id, int x0, int y0, int x1, int y1, std::vector<std::string> constants = {}) {
    // The constants come first among the children, then the cells, then the page buttons. The
    // buttons take the bottom 24 pixels and a gap of 4 stays above them: a grid 150 high has cells
    // from 0 to 122 and buttons from 126 to 150. The inner ids are the same in each grid built
    // here, so a search for them has to start from the grid's own element.
    Elements children;
    for (const std::string& c : constants) children.push_back(constant(c));
    const int w = x1 - x0, h = y1 - y0;
    children.push_back(gen(0x4011, 0, 0, w, h - 28));
    children.push_back(button(0x4008, 0, h - 24, 30, h, "<"));
    children.push_back(button(0x4009, w - 30, h - 24, w, h, ">"));
    return gen(id, x0, y0, x1, y1, std::move(children));
}

constexpr int kWidth = 350, kHeight = 560;

// Puts the backing, the 0x2D050914 element and the title ahead of the step's content. The title
// ends at y 24, which is why the steps start their controls at y 30. The id given here must match
// the instance the tree is written under in morvStepUiResources.
UiScriptTree stepWindow(uint32_t id, const std::string& title, Elements content) {
    Elements c;
    c.push_back(flat(0, 0, 0, kWidth, kHeight, "(200,206,240,235)"));
    c.push_back(gen(0x2D050914, 0, 0, kWidth, kHeight));
    c.push_back(text(0, 12, 6, 300, 24, title));
    for (UiScriptElement& e : content) c.push_back(std::move(e));
    return UiScriptTree{{gen(id, 0, 0, kWidth, kHeight, std::move(c))}};
}

UiScriptTree basics() {
    Elements c;
    c.push_back(flat(0x8C6B1EB9, 12, 30, 338, 54, "(250,250,255)", {text(1, 4, 4, 320, 22, "Nome do Tavi")}));
    c.push_back(button(0x8CB7C11F, 12, 62, 160, 86, "Biografia"));
    c.push_back(button(0xAC3405DF, 190, 62, 338, 86, "Aleatório"));
    // Starts hidden, with an empty text inside. Its space from y 94 to 170 is kept free, so
    // showing it covers none of the other controls.
    c.push_back(flat(0x4CD0FDD9, 12, 94, 338, 170, "(250,250,255)", {text(1, 4, 4, 320, 70, "")}, false));
    c.push_back(button(0x401, 12, 180, 170, 206, "Mulher"));
    c.push_back(button(0x400, 180, 180, 338, 206, "Homem"));
    const char* ages[] = {"Bebê", "Criança", "Jovem", "Adulto", "Idoso"};
    // Ids run from 0x200 in the order of the captions. Buttons are 62 wide at a step of 66: the
    // fourth, "Adulto", is 0x203 and spans x 210 to 272, and the last ends at 338, level with the
    // right edge of the rows above.
    for (uint32_t i = 0; i < 5; ++i)
        c.push_back(button(0x200 + i, 12 + 66 * static_cast<int>(i), 216, 74 + 66 * static_cast<int>(i), 242, ages[i]));
    const char* skins[] = {"Clara", "Média", "Morena", "Escura"};
    for (uint32_t i = 0; i < 4; ++i)
        c.push_back(button(0x2CB70000 + i, 12 + 82 * static_cast<int>(i), 252, 88 + 82 * static_cast<int>(i), 278, skins[i]));
    c.push_back(button(0x2C720000, 12, 288, 170, 314, "Normal"));
    c.push_back(button(0x2C720001, 180, 288, 338, 314, "Forte"));
    return stepWindow(0xCB980E81, "Básico", std::move(c));
}

UiScriptTree heads() {
    Elements c;
    c.push_back(flat(0x0CFD6EC6, 0, 0, kWidth, kHeight, "(255,0,0)"));  // left out by the mode
    // Uses the same cell and page button ids as gridElement but is laid out by hand, directly in
    // the window and without row or column constants.
    c.push_back(gen(0x4011, 12, 30, 338, 400));
    c.push_back(button(0x4008, 12, 410, 52, 434, "<"));
    c.push_back(button(0x4009, 298, 410, 338, 434, ">"));
    return stepWindow(0xCB980E88, "Cabeça", std::move(c));
}

UiScriptTree face() {
    Elements c;
    // Paired by position with the names below, not by number: 0x4CB80006 comes second, for
    // "Forma". Reordering one array means reordering the other.
    const uint32_t tabs[7] = {0x4CB80000, 0x4CB80006, 0x4CB80001, 0x4CB80002, 0x4CB80003, 0x4CB80004, 0x4CB80005};
    const char* names[7] = {"Cabelo", "Forma", "Testa", "Olhos", "Nariz", "Boca", "Queixo"};
    for (int i = 0; i < 7; ++i) c.push_back(button(tabs[i], 6 + 48 * i, 30, 52 + 48 * i, 54, names[i]));
    // Hair: the grid's constants and the tone buttons.
    Elements hair;
    // Three by three cells over an area 326 wide. kMorvHairCell relies on this: with the window at
    // (900,112), the point (1183,231) is (283,119) in the window, (283,55) in the panel and
    // (271,55) in the grid, which is in the last third of its width and the top row.
    hair.push_back(constant("kHairGridNumRows=3"));
    hair.push_back(constant("kHairGridNumColumns=3"));
    hair.push_back(gen(0x8CB8C2B9, 12, 0, 338, 330));
    hair.push_back(button(0x8CB8C2C3, 12, 336, 52, 360, "<"));
    hair.push_back(button(0xACB8C2CF, 298, 336, 338, 360, ">"));
    Elements hairPanel;
    hairPanel.push_back(gen(0x2CED6A8D, 0, 0, kWidth, 360, std::move(hair)));
    const char* tones[4] = {"Preto", "Castanho", "Loiro", "Ruivo"};
    // The captions follow the order of the first four names in morvHairToneName, so button 0x8800
    // reads as tone 1.
    for (uint32_t i = 0; i < 4; ++i)
        hairPanel.push_back(button(0x8800 + i, 12 + 82 * static_cast<int>(i), 370, 88 + 82 * static_cast<int>(i), 394, tones[i]));
    // Hidden at first, like the six region panels, which share this same area. Whoever loads the
    // script has to show one of them, and only one at a time.
    c.push_back(gen(0x6CB8A784, 0, 64, kWidth, kHeight, std::move(hairPanel), false));
    // The regions: an archetype grid and a modifier grid each; the eyes also their colours.
    const uint32_t panels[6] = {0xED2A53C1, 0x8CB8A7A5, 0xACB8A7BB, 0x2CB8A844, 0x4CB8A856, 0x4CB8A868};
    // Goes by the same index as the panels, which follow the tabs from the second one on, since
    // hair has its own panel. An entry that is empty leaves the region mask constant out of that
    // panel's archetype grid.
    const char* regions[6] = {"", "brow", "eyes", "nose", "mouth", "jaw"};
    for (int t = 0; t < 6; ++t) {
        Elements panel;
        std::vector<std::string> archConstants = {"kCAFArchetypesGridNumRows=1", "kCAFArchetypesGridNumColumns=3"};
        if (*regions[t] != '\0') archConstants.push_back(std::string("kCAFArchetypeRegionMask=") + regions[t]);
        panel.push_back(gridElement(0xACB8A9AE, 0, 0, kWidth, 150, archConstants));
        // Groups count from 1, so the mouth panel, at index 4, asks for group 5. The six panels
        // cover groups 1 to 6; the "modflat" part carries groupindex 9 and so matches none of
        // them.
        panel.push_back(gridElement(0x4CA50588, 0, 160, kWidth, 400,
                                    {"kCAFModifiersValidGroup=" + std::to_string(t + 1), "kCAFModifiersGridNumRows=3",
                                     "kCAFModifiersGridNumColumns=1"}));
        // The panel starts at y 64 and is 496 high, so this strip, ending at 480, still fits below
        // the modifier grid.
        if (t == 2) panel.push_back(gen(0xACB8A9AF, 0, 410, kWidth, 480, {gen(0x4011, 12, 0, 338, 70)}));
        // The grids inside have the same ids in all six panels, so the panel's id is what tells
        // one region's grid from another's.
        c.push_back(gen(panels[t], 0, 64, kWidth, kHeight, std::move(panel), false));
    }
    return stepWindow(0xCB980E82, "Rosto", std::move(c));
}

UiScriptTree makeup() {
    Elements c;
    const uint32_t tabs[6] = {0x6C6E0002, 0x6C6E0003, 0x6C6E0001, 0x6C6E0000, 0x6C6E0004, 0x6C6E0005};
    const char* names[6] = {"Maq.", "Sobr.", "Óculos", "Cílios", "Bigode", "Barba"};
    for (int i = 0; i < 6; ++i) c.push_back(button(tabs[i], 6 + 56 * i, 30, 58 + 56 * i, 54, names[i]));
    Elements makeupPanel;
    // One row for each set, 80 high at a step of 90, so the last runs from 270 to 350. Each row
    // has its own 0x4011 cell area and no page buttons.
    const uint32_t sets[4] = {0x6CA52068, 0xAD474C78, 0x6CA52069, 0x6CA52067};
    // Five cells a row across the whole window, wide enough for "(nenhum)".
    for (int i = 0; i < 4; ++i) makeupPanel.push_back(gen(sets[i], 2, 90 * i, 348, 90 * i + 80, {gen(0x4011, 0, 0, 346, 80)}));
    c.push_back(gen(0x6C6E1002, 0, 64, kWidth, kHeight, std::move(makeupPanel), false));
    Elements cosmetic;
    // The five tabs other than makeup share one panel. Their captions lie on the same spot and
    // start hidden, so that one can be shown for the chosen tab. The last digit of a caption's id
    // equals that of its tab: 0x0DE60004 goes with 0x6C6E0004, "Bigode".
    const uint32_t captions[5] = {0x0DE60003, 0x0DE60001, 0x0DE60000, 0x0DE60004, 0x0DE60005};
    const char* captionTexts[5] = {"Sobrancelhas", "Óculos", "Cílios", "Bigode", "Barba"};
    for (int i = 0; i < 5; ++i) cosmetic.push_back(text(captions[i], 12, 0, 300, 20, captionTexts[i], false));
    cosmetic.push_back(gen(0x4011, 12, 30, 338, 360));
    cosmetic.push_back(button(0x4008, 12, 370, 52, 394, "<"));
    cosmetic.push_back(button(0x4009, 298, 370, 338, 394, ">"));
    c.push_back(gen(0x6CA52066, 0, 64, kWidth, kHeight, std::move(cosmetic), false));
    return stepWindow(0xCB980E85, "Maquiagem", std::move(c));
}

UiScriptTree clothes() {
    Elements c;
    // Tabs, captions and both lists of names go by the same index, and again the last digits of
    // tab and caption agree. The caption ids overlap those of the makeup window with other texts,
    // so they mean something only within their own window.
    const uint32_t tabs[6] = {0x2000000, 0x2000005, 0x2000006, 0x2000004, 0x2000003, 0x2000008};
    const uint32_t captions[6] = {0x0DE60000, 0x0DE60005, 0x0DE60006, 0x0DE60004, 0x0DE60003, 0x0DE60008};
    const char* names[6] = {"Dia", "Gala", "Treino", "Noite", "Banho", "Frio"};
    const char* captionTexts[6] = {"Roupa do dia", "Roupa de gala", "Roupa de treino", "Pijama", "Roupa de banho", "Roupa de frio"};
    for (int i = 0; i < 6; ++i) {
        c.push_back(button(tabs[i], 6 + 56 * i, 30, 58 + 56 * i, 54, names[i]));
        c.push_back(text(captions[i], 12, 60, 300, 80, captionTexts[i], false));
    }
    const char* pieces[3] = {"Blusa", "Calça", "Inteira"};
    for (uint32_t i = 0; i < 3; ++i)
        c.push_back(button(0x1000000 + i, 12 + 110 * static_cast<int>(i), 86, 112 + 110 * static_cast<int>(i), 110, pieces[i]));
    // kMorvClothesCell, (1075,288), is (175,176) in the window and so (163,56) here, halfway
    // across the 326 pixels. Moving this area moves the cell away from that point.
    c.push_back(gen(0x0BD73DA0, 12, 120, 338, 460));
    c.push_back(button(0x121, 12, 470, 52, 494, "<"));
    c.push_back(button(0x120, 298, 470, 338, 494, ">"));
    c.push_back(flat(0x0CFD6EC6, 0, 0, kWidth, kHeight, "(255,0,0)"));  // left out by the mode
    return stepWindow(0xCB980E84, "Roupas", std::move(c));
}

UiScriptTree personality() {
    Elements c;
    // Aspirations 1 to 7, the bits 1 to 64 in order.
    const char* aspirations[7] = {"Saber", "Fortuna", "Romance", "Prazer", "Fama", "Família", "Crescer"};
    for (uint32_t i = 1; i <= 7; ++i) {
        const int k = static_cast<int>(i - 1);
        // Four to a row: the fifth has k = 4 and so starts the second row at x 12, y 60.
        // kMorvAspiration1 is (50,41) in the window, inside the first button.
        c.push_back(button(0x0CDC0000 + i, 12 + 82 * (k % 4), 30 + 30 * (k / 4), 88 + 82 * (k % 4), 54 + 30 * (k / 4),
                           aspirations[k]));
    }
    // Shares its area with the next text, which is visible at first; the two are meant to be
    // swapped, since showing both would overlap them.
    c.push_back(text(0x4DA3D18B, 12, 92, 338, 110, "Os pequenos só querem crescer", false));
    c.push_back(text(0x2DA3D170, 12, 92, 338, 110, "Escolha uma aspiração"));
    // The signs' birthdays; the sign's name beside them comes from the MORV text table.
    const char* birthdays[12] = {"De 21/3 a 19/4",   "De 20/4 a 20/5",   "De 21/5 a 20/6",  "De 21/6 a 22/7",
                                 "De 23/7 a 22/8",   "De 23/8 a 22/9",   "De 23/9 a 22/10", "De 23/10 a 21/11",
                                 "De 22/11 a 21/12", "De 22/12 a 19/1",  "De 20/1 a 18/2",  "De 19/2 a 20/3"};
    for (uint32_t i = 1; i <= 12; ++i) {
        const int k = static_cast<int>(i - 1);
        // Six to a row: sign 7 has k = 6 and lands at x 12, y 146, under sign 1. The caption is
        // the sign's number.
        c.push_back(button(0xACDC0000 + i, 12 + 54 * (k % 6), 116 + 30 * (k / 6), 62 + 54 * (k % 6), 140 + 30 * (k / 6),
                           std::to_string(i)));
        // All twelve birthdays occupy one spot and start hidden, to be shown one at a time; button
        // and text share the sign's number in their ids.
        c.push_back(text(0x4CDC0000 + i, 12, 180, 190, 198, birthdays[k], false));
    }
    c.push_back(text(0x2BE35D53, 200, 180, 338, 198, ""));
    // The five traits, each named beside its bar.
    const char* traits[5] = {"Organizado", "Extrovertido", "Ativo", "Brincalhão", "Gentil"};
    // An image reference is written as group and instance, here "{0x499DB772,0x7F0C0001}". It must
    // name the same pair the image is stored under in morvStepUiResources.
    const std::string bar = "{" + hexId(kImageGroup) + "," + hexId(kMorvTraitBarImage) + "}";
    for (uint32_t i = 0; i < 5; ++i) {
        // Rows are 34 apart, the fifth at y 346. The trait click points depend on this:
        // kMorvTraitLow falls 40 pixels into the first bar's 200 and kMorvTraitHigh 195 into the
        // second's, both 8 pixels down, within the bar's 16.
        const int y = 210 + 34 * static_cast<int>(i);
        c.push_back(text(0, 12, y, 100, y + 18, traits[i]));
        c.push_back(gen(0x4BDEFF00 + i, 104, y, 304, y + 24,
                        {flat(0, 0, 0, 200, 16, "(150,160,210)"),
                         window("VXWinBMP", 3, 0, 0, 200, 16, {{"image", bar}})}));
    }
    const std::string points = "{" + hexId(kImageGroup) + "," + hexId(kMorvPointsImage) + "}";
    // Its bitmap has id 3, like those of the trait bars, so it too is found through its parent.
    // The area matches the 20 by 160 image.
    c.push_back(gen(0x4BDEFF05, 310, 210, 334, 380, {window("VXWinBMP", 3, 0, 0, 20, 160, {{"image", points}})}));
    return stepWindow(0xCB980E83, "Personalidade", std::move(c));
}

// Blends each channel from a at the left edge to b at the right, the same on each row. The solid
// image only supplies a buffer of the right size, since each pixel is then overwritten.
RgbaImage gradient(int w, int h, std::array<uint8_t, 4> a, std::array<uint8_t, 4> b) {
    RgbaImage image = solidImage(w, h, a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly b; an image one pixel wide takes a
            // instead of dividing by zero. With w = 200, red going from 90 to 240 gives 165 at x
            // 100, the fraction being cut off.
            const float t = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0;
            for (int k = 0; k < 4; ++k)
                image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] =
                    static_cast<uint8_t>(a[k] + (b[k] - a[k]) * t);
        }
    return image;
}

}  // namespace

// Tones outside 1 to 5 get a name made from the number, so 0 gives "tom0". The range test comes
// first and keeps tone - 1 from wrapping around to a huge index.
std::string morvHairToneName(uint32_t tone) {
    static const char* const kNames[] = {"preto", "castanho", "loiro", "ruivo", "grisalho"};
    return tone >= 1 && tone <= 5 ? kNames[tone - 1] : "tom" + std::to_string(tone);
}

std::vector<PackageResource> morvStepUiResources() {
    // Each instance repeats the id its function passes to stepWindow; a change to one has to be
    // made to both.
    std::vector<PackageResource> out = {uiScriptResource(kGroup, 0xCB980E81, basics()), uiScriptResource(kGroup, 0xCB980E88, heads()),
                                        uiScriptResource(kGroup, 0xCB980E82, face()),   uiScriptResource(kGroup, 0xCB980E85, makeup()),
                                        uiScriptResource(kGroup, 0xCB980E84, clothes()), uiScriptResource(kGroup, 0xCB980E83, personality())};
    out.push_back(uiImageResource(kImageGroup, kMorvTraitBarImage, gradient(200, 16, {90, 200, 120, 255}, {240, 220, 80, 255})));
    out.push_back(uiImageResource(kImageGroup, kMorvPointsImage, solidImage(20, 160, {240, 150, 60, 255})));
    out.push_back(uiImageResource(kImageGroup, kMorvModifierLowImage, solidImage(16, 16, {80, 80, 200, 255})));
    out.push_back(uiImageResource(kImageGroup, kMorvModifierHighImage, solidImage(16, 16, {200, 80, 80, 255})));
    out.push_back(uiImageResource(kImageGroup, 0xCA2B0160, solidImage(8, 8, {170, 178, 225, 255})));
    // In the order of the sign buttons and birthdays: the first name belongs to sign 1, whose
    // dates start on 21/3.
    std::vector<std::string> signs = {"Áries", "Touro", "Gêmeos", "Câncer",    "Leão",    "Virgem",
                                      "Libra", "Escorpião", "Sagitário", "Capricórnio", "Aquário", "Peixes"};
    out.push_back(uiStringsResource(uiResourceId("MORV"), 144, signs));
    return out;
}

std::vector<PackageResource> morvStepPartResources() {
    std::vector<PackageResource> out;
    const auto add = [&](std::vector<PackageResource> rs) {
        for (PackageResource& r : rs) out.push_back(std::move(r));
    };
    // Raised before each use, so the first part is 0x3001. The 14 body parts end at 0x300E and the
    // 8 overlays at 0x3016. A part inserted in the middle renumbers those after it.
    uint32_t instance = 0x3000;
    // Hair and clothes of teens, adults and elders, on the adult's models; the face's
    // overlays of every age.
    const std::string all = std::to_string(0x1F), grown = std::to_string(0x1C), both = "3";
    // Body parts on the demo's body and hair models, so each dresses a Tavi.
    const auto body = [&](const std::string& name, uint32_t outfit, uint32_t category, const std::string& age,
                          std::vector<std::pair<std::string, std::string>> more = {},
                          const std::string& model = "afbody_demo_cres") {
        // Masks are stored as decimal text, so grown, 0x1C, becomes "28". The key index is 0
        // because the key list passed below has a single entry, the model.
        Fields fields = {{"name", name},      {"age", age},
                         {"gender", both},    {"type", "skin"},
                         {"outfit", std::to_string(outfit)}, {"category", std::to_string(category)},
                         {"resourcekeyidx", "0"}};
        // Appended, not substituted: an extra with a name already in the list would give the part
        // two fields of that name.
        for (auto& f : more) fields.push_back(f);
        add(bodyPartResources(kTaviPartGroup, ++instance, fields, {namedKey(type::CRES, model)}));
    };
    // Named as the choosers show them: the words after the kind of part.
    for (uint32_t tone = 1; tone <= 5; ++tone) {
        // Long and short alternate within each tone, so the third hair written is the long one in
        // tone 2, "afhairLongo_castanho". kMorvHairCell expects that hair in third place, so the
        // order matters. Both styles use the same model and differ in name alone.
        const std::string colour = morvHairToneName(tone);
        body("afhairLongo_" + colour, 1, 1, grown, {{"hairtone", morv::guidText(tone)}}, "afhair_demo_cres");
        body("afhairCurto_" + colour, 1, 1, grown, {{"hairtone", morv::guidText(tone)}}, "afhair_demo_cres");
    }
    body("aftopCamiseta", 4, 1, grown);
    body("aftopBlusa", 4, 1, grown);
    body("afbottomJeans", 16, 1, grown);
    // The one body part in category 32; the others are in category 1, so a chooser filtered by
    // category has something different to show.
    body("afbodyVestido_de_gala", 8, 32, grown);
    // Face overlays: makeup, brows in two tones, a beard, and glasses as a mesh overlay.
    const auto overlay = [&](uint32_t type, const std::string& name, const std::string& family, uint32_t subtype,
                             uint32_t bin, std::vector<std::pair<std::string, std::string>> more = {}) {
        PropertySetBuilder set;
        set.string("name", name).string("family", family).string("age", all).string("gender", both);
        set.string("subtype", std::to_string(subtype)).string("bin", std::to_string(bin));
        for (auto& [k, v] : more) set.string(k, v);
        // Raised once for the pair below: the property set and its key list must share group and
        // instance, differing only in type.
        ++instance;
        out.push_back({{type, kTaviPartGroup, instance, 0}, set.build()});
        // The list is empty, since an overlay made here points to no other resource, but it is
        // still written for each one.
        out.push_back({{type::IDR3, kTaviPartGroup, instance, 0}, writeResourceKeyList({})});
    };
    overlay(0x2C1FD8A1, "uuface_blush_rose", kMorvBlushFamily, 6, 0);
    overlay(0x2C1FD8A1, "uuface_lips_red", "0de0fa00-2222-4a00-8000-000000000002", 2, 0);
    overlay(0x2C1FD8A1, "uuface_lashes_long", "0de0fa00-2222-4a00-8000-000000000003", 4, 0);
    // Written twice with the same name and family and only another hairtone, 2 then 3: two tones
    // of one beard, not two beards.
    overlay(0x2C1FD8A1, "uuface_beard_full", kMorvBeardFamily, 0, 2, {{"hairtone", morv::guidText(2)}});
    overlay(0x2C1FD8A1, "uuface_beard_full", kMorvBeardFamily, 0, 2, {{"hairtone", morv::guidText(3)}});
    overlay(0x2C1FD8A1, "uuface_brows_thick", "0de0fa00-2222-4a00-8000-000000000005", 1, 0, {{"hairtone", morv::guidText(3)}});
    overlay(0x0C1FE246, "uuface_glasses_round", kMorvGlassesFamily, 5, 15);
    // A modifier whose limits are equal: a slider with no range.
    overlay(0x0C93E3DE, "modflat", kMorvFlatModifierFamily, 0, 0,
            {{"groupindex", "9"}, {"negativelimit", "1"}, {"positivelimit", "1"}});
    return out;
}

}  // namespace qvt::test
