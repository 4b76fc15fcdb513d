/*
 * Builds a small Tavi creation game for tests: window scripts, their texts, a bin of ready-made
 * Tavis with thumbnails, and the folders and packages that hold them. Small helpers nest windows
 * into script trees, morvUiResources collects the trees, and writeMorvGame writes everything below
 * one root and returns the data folder. The two point functions give screen positions for clicks
 * and repeat numbers from the layouts, so a moved window means changing both. Window ids, the font
 * name and the text table entry are also repeated between functions and have to agree.
 */
#include "tests/support/morv_fixtures.h"

#include <cstdio>
#include <string>

#include "media/image.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "res/resource_writers.h"
#include "scene/part_catalog.h"
#include "scene/part_thumbnails.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

constexpr uint32_t kGroup = 0xA99D8A11;
constexpr uint32_t kAged = 0xAC598EAC;
constexpr uint32_t kIdr = 0xAC506764;
constexpr uint32_t kBinEntry = 0x0C560F39;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The longest result, "0x" with eight digits and the closing null, takes 11 of the 16 bytes. Ids
// given in decimal come out in hexadecimal too: 261 becomes "0x105".
std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// An id of 0 means that the window has no id attribute. Otherwise the id goes right after clsid,
// and the attributes in more follow the common ones. Children's areas count from the parent's top
// left corner, not from the screen's.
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

// A button: a flat backing, then the button drawn over it with its caption.
UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return window("VXWinBtn", id, x0, y0, x1, y1,
                  {{"caption", caption},
                   {"showcaption", caption.empty() ? "no" : "yes"},
                   {"font", "MORVText"},
                   {"colorfontnormal", "(20,30,110)"},
                   {"colorfonthilited", "(190,40,40)"},
                   {"btnclicksnd", "ui_button_click"}});
}

// The id goes to the inner button and the backing has none, so looking the id up finds the window
// with the caption. The button fills the backing in the backing's own coordinates: a frame at 10,
// 25, 70, 55 holds a button at 0, 0, 60, 30.
UiScriptElement framed(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return flat(0, x0, y0, x1, y1, "(230,232,250)", {button(id, 0, 0, x1 - x0, y1 - y0, caption)});
}

UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return window("VXWinText", id, x0, y0, x1, y1,
                  {{"caption", caption}, {"font", "MORVText"}, {"forecolor", "(20,30,110)"}, {"align", "lefttop"}});
}

UiScriptTree tree(UiScriptElement root) { return UiScriptTree{{std::move(root)}}; }

constexpr const char* kMorvStepNames[6] = {"Básico", "Cabeça", "Rosto", "Maquiagem", "Roupas", "Personalidade"};
// The entry is used three times: in the title's captionres, as an index into the texts, and
// through the size of that list, which has to be greater than it.
constexpr uint32_t kMorvTextTable = 140, kMorvRelationTitleEntry = 29;
constexpr const char* kMorvRelationTitle = "Laço de %s:";

// The 1280 by 720 screen: the bars across it, the editing panel on the left and the step
// windows on the right, the Tavi in view between them, the commands at the top's ends.
UiScriptTree mainScript() {
    std::vector<UiScriptElement> c;
    c.push_back(window("VXWinGen", 0x4D097B6D, 0, 112, 1280, 572));  // where a drag turns the Tavi
    c.push_back(flat(0x0C327D9F, 0, 0, 1280, 70, "(60,70,130,230)"));
    c.push_back(text(0, 540, 36, 740, 62, "Criar um Tavi"));
    c.push_back(framed(261, 10, 25, 70, 55, "Sair"));
    // The bytes are the UTF-8 form of the letter. A hexadecimal escape takes in every hexadecimal
    // digit that follows, so a next letter from a to f would need the string split; "o" ends it.
    c.push_back(framed(0xCCB70001, 1056, 25, 1136, 55, "La\xC3\xA7os"));
    c.push_back(framed(290, 1176, 25, 1256, 55, "Aceitar"));
    c.push_back(flat(0x6C6AE0BD, 540, 78, 740, 102, "(240,240,255)", {text(0, 4, 4, 196, 22, "")}));
    c.push_back(framed(0x2D486AC2, 840, 252, 880, 282, "+"));
    c.push_back(framed(0x2D486ACD, 840, 292, 880, 322, "-"));
    // The turn buttons below the Tavi, above the bottom bar, clear of a face in view.
    c.push_back(framed(0x2CAFB772, 548, 648, 588, 678, "<"));
    c.push_back(framed(0x4CAFB7AA, 632, 648, 672, 678, ">"));
    // One pixel is enough, as its corner is what counts: morvBinCell adds this 20, 112 to the
    // grid's place within the bin window.
    c.push_back(window("VXWinGen", 0x2D016E9F, 20, 112, 21, 113));  // where the bin window goes
    c.push_back(window("VXWinGen", 0x4BDEFFAB, 0, 0, 10, 10));
    c.push_back(window("VXWinGen", 0x2D050914, 900, 112, 1250, 672));  // where the step windows go
    // The editing panel: the name field, the six steps, undo, redo, finish and cancel.
    std::vector<UiScriptElement> panel;
    panel.push_back(flat(0, 0, 0, 260, 560, "(200,206,240,230)"));
    panel.push_back(flat(0, 20, 20, 240, 44, "(250,250,255)"));
    panel.push_back(text(0x2CB7B3D6, 24, 24, 236, 42, "Nome"));
    // The ids run on from 0x8C6B0000 in the order of kMorvStepNames, so moving a name changes
    // which id it answers to. The rows are 40 apart and 30 high; the sixth ends at 300, well above
    // the undo button at 480.
    for (uint32_t i = 0; i < 6; ++i)
        panel.push_back(framed(0x8C6B0000 + i, 20, 70 + 40 * static_cast<int>(i), 240, 100 + 40 * static_cast<int>(i),
                               kMorvStepNames[i]));
    panel.push_back(framed(0x8D24D87A, 20, 480, 120, 508, "Desfazer"));
    panel.push_back(framed(0x8D24D88D, 140, 480, 240, 508, "Refazer"));
    panel.push_back(framed(0xED012A1C, 20, 520, 120, 548, "Cancelar"));
    panel.push_back(framed(0xEC6B2109, 140, 520, 240, 548, "Concluir"));
    // Starts hidden, unlike the bars and command buttons. Its size, 260 by 560, is that of the
    // backing pushed first into the panel.
    c.push_back(window("VXWinGen", 0x8C6B1CA2, 20, 72, 280, 632, {}, std::move(panel), false));
    c.push_back(flat(0x6CB7EA1A, 0, 692, 1280, 720, "(60,70,130,230)"));
    return tree(window("VXWinGen", 0xCB980E50, 0, 0, 1280, 720, {}, std::move(c)));
}

// Each entry is a "name=value" text carried as the caption of a window without id or area. The
// holder is hidden, so the texts serve as data and not as something to show.
UiScriptElement constants(std::initializer_list<const char*> entries) {
    std::vector<UiScriptElement> out;
    for (const char* entry : entries) out.push_back(uiWindow("LEGACY", {{"clsid", "VXWinText"}, {"caption", entry}}));
    return window("VXWinGen", 0xCCCC, 0, 0, 1, 1, {}, std::move(out), false);
}

// The grid window 0x4011 is 428 by 200, and the two constants cut it into four columns and two
// rows. morvBinCell relies on all of these numbers, so changing the grid here without changing it
// there sends clicks to the wrong cell.
UiScriptTree binWindow() {
    std::vector<UiScriptElement> c;
    c.push_back(window("VXWinGen", 0xAAAA, 0, 0, 1, 1));
    c.push_back(flat(0, 0, 0, 460, 340, "(200,206,240,240)"));
    c.push_back(text(0, 16, 8, 300, 30, "Estoque de Tavis"));
    c.push_back(constants({"kMORVBinGridNumColumns=4", "kMORVBinGridNumRows=2"}));
    c.push_back(framed(0x4C6C0000, 16, 36, 76, 60, "Mulher"));
    c.push_back(framed(0x4C6C0001, 84, 36, 144, 60, "Homem"));
    const char* ages[] = {"Bebê", "Criança", "Jovem", "Adulto", "Idoso"};
    for (uint32_t k = 0; k < 5; ++k)
        c.push_back(framed(0xCC6C0200 + k, 160 + 58 * static_cast<int>(k), 36, 214 + 58 * static_cast<int>(k), 60, ages[k]));
    c.push_back(window("VXWinGen", 0x4011, 16, 70, 444, 270));
    c.push_back(framed(0x4008, 16, 280, 56, 304, "<"));
    c.push_back(framed(0x4009, 64, 280, 104, 304, ">"));
    c.push_back(framed(0x2C6CA64E, 300, 300, 370, 328, "Cancelar"));
    c.push_back(framed(0x4C6CA66D, 380, 300, 450, 328, "Aceitar"));
    c.push_back(flat(0x4C6CA47D, 120, 280, 290, 296, "(180,190,230)", {}, false));
    c.push_back(flat(0xCC6CA4E0, 120, 298, 290, 300, "(150,160,220)", {}, false));
    // It covers the whole window in plain red, so it would show at once in a picture if it were
    // drawn.
    c.push_back(flat(0x0CFD6EC6, 0, 0, 460, 340, "(255,0,0)"));  // left out by the mode
    return tree(window("VXWinGen", 0xCB980E86, 0, 0, 460, 340, {}, std::move(c)));
}

// The gender, age, cancel and accept buttons have the same ids as those in binWindow, so a search
// by id has to start at the right root. The layout is mirrored about x = 640: the left panel
// begins 238 from the left edge and the right one ends 238 from the right edge.
UiScriptTree childWindow() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 1280, 720, "(40,48,90,255)"));
    c.push_back(window("VXWinGen", 0xAAAA, 0, 0, 1280, 720));
    c.push_back(text(0, 528, 24, 828, 54, "Fazer um Filho"));
    c.push_back(window("VXWinBMP", 0xCCB911B8, 278, 72, 438, 232));
    c.push_back(window("VXWinBMP", 0xCCB911A2, 842, 72, 1002, 232));
    c.push_back(window("VXWinBMP", 0xACB91188, 560, 252, 720, 412));
    c.push_back(flat(0x4CD98490, 238, 252, 478, 492, "(70,80,140)"));
    c.push_back(flat(0x4CD98491, 802, 252, 1042, 492, "(70,80,140)"));
    const char* ages[] = {"Bebê", "Criança", "Jovem", "Adulto", "Idoso"};
    for (uint32_t k = 0; k < 5; ++k)
        c.push_back(framed(0xCC6C0200 + k, 458 + 74 * static_cast<int>(k), 442, 526 + 74 * static_cast<int>(k), 468, ages[k]));
    c.push_back(framed(0x4C6C0000, 548, 482, 628, 508, "Menina"));
    c.push_back(framed(0x4C6C0001, 652, 482, 732, 508, "Menino"));
    c.push_back(framed(0x4C76BB8F, 580, 538, 700, 566, "Fazer"));
    c.push_back(framed(0x2C6CA64E, 528, 618, 628, 646, "Cancelar"));
    c.push_back(framed(0x4C6CA66D, 718, 618, 818, 646, "Aceitar"));
    return tree(window("VXWinGen", 0xCB980E87, 0, 0, 1280, 720, {}, std::move(c)));
}

// Two buttons with ids of their own, the corner's X and the one at the bottom, so a test can press
// either. The id 0x2000 is used again in relationWindow for the first label.
UiScriptTree tiesWindow() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 720, 300, "(200,206,240,240)"));
    c.push_back(text(0, 16, 8, 400, 30, "La\xC3\xA7os de fam\xC3\xADlia"));
    c.push_back(window("VXWinGen", 0x2000, 10, 40, 710, 260));
    c.push_back(framed(0xCC33DE0B, 680, 8, 710, 32, "X"));
    c.push_back(framed(0xCC33DE1F, 600, 266, 700, 294, "Fechar"));
    return tree(window("VXWinGen", 0x2C054EF0, 0, 0, 720, 300, {}, std::move(c)));
}

UiScriptTree relationWindow() {
    std::vector<UiScriptElement> c;
    c.push_back(flat(0, 0, 0, 360, 160, "(230,232,250,250)"));
    // The title from the MORV text table, the first member's name for "%s"; each kind's
    // label the second member's tie to be (kind 0 leaves the two untied).
    UiScriptElement title = text(0xECDDA449, 16, 10, 340, 32, kMorvRelationTitle);
    char ref[32];
    // The table goes in the high half and the entry in the low half: 140 and 29 make 008c001d. The
    // whole text is 19 characters long, so it fits the buffer.
    std::snprintf(ref, sizeof ref, "{%08x,%08x}", uiResourceId("MORV"), kMorvTextTable << 16 | kMorvRelationTitleEntry);
    title.setAttribute("captionres", ref);
    c.push_back(std::move(title));
    const char* kinds[] = {"sem laço com %s", "irmão ou irmã de %s", "cônjuge de %s", "filho ou filha de %s",
                           "pai ou mãe de %s"};
    for (uint32_t k = 0; k < 5; ++k) {
        // The five labels share one area and differ by id and caption, so the id is what tells the
        // kind: 0x2003 is "filho ou filha de %s".
        UiScriptElement label = window("VXWinGen", 0x2000 + k, 16, 50, 344, 76, {{"caption", kinds[k]}});
        c.push_back(std::move(label));
    }
    c.push_back(framed(0x1000, 60, 110, 160, 140, "Aplicar"));
    c.push_back(framed(0x1001, 200, 110, 300, 140, "Cancelar"));
    return tree(window("VXWinGen", 0x2C054EF3, 0, 0, 360, 160, {}, std::move(c)));
}

// morvThumbnailResources passes the same type, group, 1 and 0 to binTaviThumbnailId. If the two
// differ, the pictures no longer belong to the bin's Tavis.
ResourceKey agedKey(uint32_t group) { return {kAged, group, 1, 0}; }

}  // namespace

// Each member moves the buttons 98 to the right and each k moves them 24 down; the added 50 and 8
// bring the point inside the button. Two members and k = 1 give 426, 634.
MorvPoint morvFamilyButton(size_t members, int k) {
    return {180 + 98 * static_cast<float>(members) + 50, 602 + 24 * static_cast<float>(k) + 8};
}

// Gives the middle of cell j, counted from 0 along the rows. Cell 5 is column 1 of row 1, so with
// cells of 107 by 100 the point is 196.5, 332. Nothing limits j: 8 already gives a point below the
// grid.
MorvPoint morvBinCell(int j) {
    // The grid lies at (36, 182) to (464, 382) in four columns and two rows.
    const float w = 428 / 4.0f, h = 200 / 2.0f;
    return {36 + w * static_cast<float>(j % 4) + w / 2, 182 + h * static_cast<float>(j / 4) + h / 2};
}

std::vector<PackageResource> morvUiResources() {
    // Each script's instance is also the id of its root window, so a new window needs the same
    // number in both places.
    std::vector<PackageResource> out = {uiScriptResource(kGroup, 0xCB980E50, mainScript()),
                                        uiScriptResource(kGroup, 0xCB980E86, binWindow()),
                                        uiScriptResource(kGroup, 0xCB980E87, childWindow()),
                                        uiScriptResource(kGroup, 0x2C054EF0, tiesWindow()),
                                        uiScriptResource(kGroup, 0x2C054EF3, relationWindow())};
    for (PackageResource& r : morvStepUiResources()) out.push_back(std::move(r));
    // A text's position is its entry number, so the gaps stay as empty strings. Entry 29 is the
    // last that fits; a higher one needs a longer list.
    std::vector<std::string> texts(30);
    texts[10] = "A personalidade precisa de 25 pontos";
    texts[11] = "O nome tem um caractere proibido";
    texts[17] = "Escreva um nome";
    texts[26] = "Escolha uma aspiração";
    texts[kMorvRelationTitleEntry] = kMorvRelationTitle;
    out.push_back(uiStringsResource(uiResourceId("MORV"), kMorvTextTable, texts));
    return out;
}

// The adult and the child are made whatever the count, so 0 or 1 still gives two Tavis. From the
// third on they are adults of gender 2 in the groups after the child's: a count of 4 adds
// kBinChildGroup + 1 and + 2.
std::vector<PackageResource> taviBinResources(size_t tavis) {
    std::vector<PackageResource> out;
    const auto add = [&](uint32_t group, const char* age, const char* gender, const char* sort) {
        std::vector<PackageResource> tavi = taviCharacterResources();
        // The AGED's fields with the bin Tavi's age, gender and place.
        PropertySetBuilder set;
        set.string("age", age).string("gender", gender).string("sortindex", sort).string("skincolor", morv::guidText(1));
        set.string("skeletonkeyidx", "3").string("listcnt", "3");
        // The value has 1 in its high half and 8, 1 or 2 in its low half: the first is written as
        // "65544". The count in listcnt has to match the number of lk entries.
        set.string("lk0", std::to_string(1u << 16 | 8)).string("le0_0", "0");
        set.string("lk1", std::to_string(1u << 16 | 1)).string("le1_0", "1");
        set.string("lk2", std::to_string(1u << 16 | 2)).string("le2_0", "2");
        for (PackageResource& r : tavi) {
            // Every Tavi starts from the same character resources, so the group alone keeps their
            // keys apart.
            r.key.group = group;
            // The bytes are replaced as a whole, not merged, so a field missing from the set above
            // is missing from the Tavi.
            if (r.key.type == kAged) r.bytes = set.build();
            out.push_back(std::move(r));
        }
        PropertySetBuilder entry;
        entry.string("objectidx", "0");
        // The entry and its key list pair up by sharing group and instance. Index 0 picks the
        // list's one key, the AGED of this group, which lies at instance 1 and not at 0x100.
        out.push_back({{kBinEntry, group, 0x100, 0}, entry.build()});
        out.push_back({{kIdr, group, 0x100, 0}, writeResourceKeyList({agedKey(group)})});
    };
    // The child first in the package; the sort index puts the adult first.
    add(kBinChildGroup, "2", "2", "5");
    add(kBinAdultGroup, "8", "1", "1");
    for (size_t k = 2; k < tavis; ++k) add(kBinChildGroup + static_cast<uint32_t>(k - 1), "8", "2", "9");
    return out;
}

// Pictures for the first two Tavis alone; those that a larger count adds to the bin have none. The
// two colours differ so that a test can tell which cell shows which Tavi.
std::vector<PackageResource> morvThumbnailResources() {
    std::vector<PackageResource> out;
    const struct {
        uint32_t group;
        std::array<uint8_t, 4> colour;
    } tavis[] = {{kBinAdultGroup, {220, 120, 140, 255}}, {kBinChildGroup, {120, 200, 140, 255}}};
    for (const auto& t : tavis) {
        const uint32_t id = morv::binTaviThumbnailId(kAged, t.group, 1, 0);
        out.push_back({{morv::kThumbnailType, 0, id, 0}, encodePng(solidImage(48, 48, t.colour))});
    }
    return out;
}

void writeMorvFiles(const std::filesystem::path& dataFolder) {
    writePackage(dataFolder / "Catalog" / "Bins" / "globalcatbin.bundle.package", taviBinResources());
    writePackage(dataFolder / "UserData" / "Thumbnails" / "MORVThumbnails.package", morvThumbnailResources());
}

// The name has to be the one that button() and text() write in their font attribute.
FontStyle morvFontStyle() { return {"MORVText", 0, 13, {"DejaVuSans.ttf"}}; }

// A package of its own beside MorvParts.package. writeMorvGame doesn't write it, so a test that
// needs the step parts calls this as well, with the folder that writeMorvGame returned.
void writeMorvStepParts(const std::filesystem::path& dataFolder) {
    writePackage(dataFolder / "Skins" / "MorvStepParts.package", morvStepPartResources());
}

std::filesystem::path writeMorvGame(const std::filesystem::path& root) {
    const std::filesystem::path data = root / "DVData" / "Res";
    writePackage(data / "UI" / "ui.package", morvUiResources());
    writeFontFolder(data / "UI" / "Fonts", {morvFontStyle()});
    std::vector<PackageResource> parts = taviPartResources();
    FaceSetSpec faces;
    // Five age bits and both genders, so that the ages and genders given to the bin's Tavis have
    // faces too: 8 for the adults and 2 for the child.
    faces.ages = {0x01, 0x02, 0x04, 0x08, 0x10};
    faces.genders = {1, 2};
    for (PackageResource& r : faceSetResources(faces)) parts.push_back(std::move(r));
    writePackage(data / "Skins" / "MorvParts.package", parts);
    writeMorvFiles(data);
    return data;
}

}  // namespace qvt::test
