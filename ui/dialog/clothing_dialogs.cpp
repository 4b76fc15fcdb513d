// The clothing dialogs: buying outfits into a basket (kind 7) and trying them on (kind 9),
// the question a purchase that completes no outfit asks, stepping through a Tavi's
// outfits (kind 8), and the vanity's pages of looks (kind 10). What they list comes from
// the owner's hooks.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/string_table.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// These ids name script trees. Each dialog builder copies the first element of its tree and falls
// back to objectDialog when the tree is missing or empty.
constexpr uint32_t kPurchaseScript = 0x8C159251, kTryOnScript = 0x8C159255, kClothingScript = 0x8C159250;
constexpr uint32_t kVanityScript = 0x8C159280;
constexpr uint32_t kCataloguePanel = 0xECCDF759, kBasketPanel = 0x2CCDF792, kGrid = 0x1006;
// The catalogue and basket panels both use the grid id and these two paging ids, so they are
// searched for inside one panel and never from the root.
constexpr uint32_t kPageBack = 0x1004, kPageForward = 0x1005;
// First of three consecutive ids; the tab number 0 to 2 is added to it.
constexpr uint32_t kTabs = 0xECC70000;
// Bases of two button rows: five ids from kFilterA, whose values are the bits 1 to 16, and two
// from kFilterB, whose values are 1 and 2.
constexpr uint32_t kFilterA = 0x200, kFilterB = 0x400;
constexpr uint32_t kAddButton = 0xECCDF663, kRemoveButton = 0x6CCDF7D7;
// Base of two ids: +0 shows the catalogue, +1 the basket.
constexpr uint32_t kShowButtons = 0x8CCD0000;
constexpr uint32_t kCountText = 0xCCCDF42D, kTotalText = 0xACCDF819;
constexpr uint32_t kPreviewFrame = 0x2CC7315A, kPreview = 0x2CC7315B;
constexpr uint32_t kOk = 0x6CC7318B, kCancel = 0x6CC73195;
constexpr uint32_t kStepBack = 0x8CC731A0, kStepForward = 0x8CC731A1;
constexpr uint32_t kBasketCell = 0x8C159252;
// Used by cellSize when a cell template is missing or measures less than a pixel.
constexpr float kDefaultCellWidth = 76, kDefaultCellHeight = 111;
// Basket cells sit at fixed steps from the grid's top left corner, while catalogue cells are
// spaced by their template's size and centred as a block.
constexpr float kBasketColumnPitch = 101, kBasketRowPitch = 110;
constexpr int32_t kBasketPage = 6, kBasketColumns = 3;
constexpr uint32_t kQuestionGroup = 0x7FA7DC7C, kQuestionTable = 202, kAnswerTable = 142;
constexpr const char* kQuestion = "Estas roupas n\xC3\xA3o completam nenhum conjunto. Comprar assim mesmo?";

// What one catalogue tab asks for and how it is laid out; the tab number is the index into
// kCategories. Columns times rows is the page length, so tab 0 shows 6 items and tabs 1 and 2 show
// 8.
struct Category {
    int32_t code;       // what hook 3 is asked for
    uint32_t cell;      // the cell template
    int32_t columns, rows;
};
constexpr Category kCategories[3] = {{4, 0x8C159252, 3, 2}, {16, 0x8C159253, 4, 2}, {8, 0x8C159254, 4, 2}};

// One scrolling grid on a vanity page. The key picks the list to show, is the index of the
// remembered scroll position, and travels in the hit values. Grid and arrow ids repeat between
// sections, so they only identify a window inside the section's own window.
struct VanitySection {
    uint32_t window;
    int32_t key;  // -1: 11 in the custom mode, else 0
    uint32_t grid, back, forward, cell;
    int32_t columns, rows;
};
// A tab button, the panel it brings up and the grids on that panel. Different pages may name the
// same panel and window and differ only in the list key.
struct VanityPage {
    uint32_t tab, panel;
    std::vector<VanitySection> sections;
};
// A page's position in this vector is its page number, kept in the state and sent with tab hits.
// Order matters: numbers above 3 also show kExtraPanel. The vector is built on the first call and
// shared afterwards.
const std::vector<VanityPage>& vanityPages() {
    static const std::vector<VanityPage> pages = {
        {0x4CEDF125, 0x2CEDF326, {{0x2CED6A8D, -1, 0x8CB8C2B9, 0x8CB8C2C3, 0xACB8C2CF, 0x8C159283, 3, 4}}},
        {0x4CEDF126,
         0x2CEDF327,
         {{0x6CA52068, 1, 0x4011, 0x4008, 0x4009, 0xCB980E93, 4, 1},
          {0xAD474C78, 2, 0x4011, 0x4008, 0x4009, 0xCB980E93, 4, 1},
          {0x6CA52069, 3, 0x4011, 0x4008, 0x4009, 0xCB980E93, 4, 1},
          {0x6CA52067, 4, 0x4011, 0x4008, 0x4009, 0xCB980E93, 4, 1}}},
        {0x4CEDF128, 0x2CEDF328, {{0x6CA52066, 5, 0x4011, 0x4008, 0x4009, 0x8C159283, 3, 5}}},
        {0x4CEDF127, 0x2CEDF328, {{0x6CA52066, 6, 0x4011, 0x4008, 0x4009, 0x8C159283, 3, 5}}},
        {0x4CEDF130, 0xAD4F1B1C, {{0x8D4F1FEB, 7, 0x4011, 0x4008, 0x4009, 0x8C159283, 3, 4}}},
        {0x4CEDF131, 0xAD4F1B1C, {{0x8D4F1FEB, 8, 0x4011, 0x4008, 0x4009, 0x8C159283, 3, 4}}},
        {0x4CEDF129, 0xAD4F1B1C, {{0x8D4F1FEB, 9, 0x4011, 0x4008, 0x4009, 0x8C159283, 3, 4}}},
    };
    return pages;
}
// The distinct panels of vanityPages(), each listed once. vanityDialog sets the visibility of
// every one of them, so a panel added to a page has to be added here too or it will not be
// switched.
constexpr uint32_t kVanityPanels[] = {0x2CEDF326, 0x2CEDF327, 0x2CEDF328, 0xAD4F1B1C};
constexpr uint32_t kExtraPanel = 0x2D4F258C;
// Base of four preset ids, 0x8800 to 0x8803; the custom button comes directly after them. The same
// preset ids are looked up in both the first page's section and the extra panel.
constexpr uint32_t kPresets = 0x8800, kCustomButton = 0x8804;
constexpr uint32_t kVanityPortraitFrame = 0xACB91188, kVanityPortrait = 0xACB91189;
constexpr uint32_t kVanityOk = 0xA000, kVanityCancel = 0xA001;
// Keys for vanityList beyond those written in the page table: the presets, and the list that
// replaces list 0 in custom mode.
constexpr int32_t kPresetList = 10, kCustomList = 11;
constexpr float kDefaultVanityCell = 50;

// Accepts null, so the result of a findWindow that found nothing can be passed straight in.
void setVisible(UiElement* element, bool visible) {
    if (element) element->setAttribute("winflag_visible", visible ? "yes" : "no");
}

std::array<float, 4> rectOf(const UiArea& a, float x, float y) {
    return {x + static_cast<float>(a.x0), y + static_cast<float>(a.y0), x + static_cast<float>(a.x1), y + static_cast<float>(a.y1)};
}

// The image fitted into a w by h box, centred: (x, y, width, height) inside the box.
std::array<float, 4> fitted(const RgbaImage& image, float w, float h) {
    // The smaller of the two ratios keeps the whole image inside the box. A 100 by 200 image in a
    // 50 by 50 box gets min(0.25, 0.5) = 0.25, so it becomes 25 by 50 at offset (13, 0). Both
    // image sides must be above zero, which callers check with usable().
    const float scale = std::min(h / static_cast<float>(image.height), w / static_cast<float>(image.width));
    const float fw = std::round(static_cast<float>(image.width) * scale), fh = std::round(static_cast<float>(image.height) * scale);
    return {std::round((w - fw) * 0.5f), std::round((h - fh) * 0.5f), fw, fh};
}

bool usable(const RgbaImage* image) { return image && image->width > 0 && image->height > 0; }

// The image, fitted, as a new child `imageId` of the frame window `frameId`; nothing
// without either.
void putFitted(UiElement& root, uint32_t frameId, uint32_t imageId, const RgbaImage* image,
               std::map<int32_t, const RgbaImage*>& images) {
    UiElement* frame = findWindow(root, frameId, 0, 0);
    if (!frame || !usable(image)) return;
    const UiArea f = frame->area();
    const std::array<float, 4> fit =
        fitted(*image, static_cast<float>(f.x1) - static_cast<float>(f.x0), static_cast<float>(f.y1) - static_cast<float>(f.y0));
    // The picture becomes a child of the frame, so its area is relative to the frame and starts
    // from the fitted offset alone.
    UiElement picture = makeUiWindow("VXWinBMP", "IVXWinBMP", fit[0], fit[1], fit[0] + fit[2], fit[1] + fit[3]);
    picture.setAttribute("id", hexId(imageId));
    frame->children.push_back(std::move(picture));
    // Only the pointer is stored, so the image has to outlive the layout that refers to it.
    images[static_cast<int32_t>(imageId)] = image;
}

// The size of a template's first window; the default for a missing one or a size below a
// pixel.
std::array<float, 2> cellSize(const UiScriptTree* script, float width, float height) {
    if (!script || script->elements.empty()) return {width, height};
    const UiArea a = script->elements.front().area();
    const float w = static_cast<float>(a.x1) - static_cast<float>(a.x0), h = static_cast<float>(a.y1) - static_cast<float>(a.y0);
    // Width and height fall back independently: a template 0 wide and 90 high gives the default
    // width and a height of 90.
    return {w < 1 ? width : w, h < 1 ? height : h};
}

// Keeps a scroll position between 0 and the start of the last page; page must be above zero. With
// 10 items and 6 per page, last is 9 - 9 % 6 = 6, so a position of 12 comes back as 6. An empty
// list gives 0. A position already in range is not aligned to a page start.
int32_t clampFirst(int32_t first, int64_t count, int64_t page) {
    const int64_t last = count > 0 ? (count - 1) - (count - 1) % page : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(first, 0, std::max<int64_t>(last, 0)));
}

}  // namespace

// --- Records and lists ---------------------------------------------------------------

ClothingPurchaseState& DialogWindow::purchaseState(const vm::Dialog& dialog) {
    // State is kept per dialog serial and filled on first use, so choices survive the layout being
    // rebuilt. The reference points into the map, and callers change the state through it.
    ClothingPurchaseState& s = purchaseStates[static_cast<int32_t>(dialog.serial())];
    if (s.initialised) return s;
    s.initialised = true;
    // Matches the tabs drawn later: without categoryFlag tabs 0 and 1 are disabled, so the dialog
    // has to start on tab 2.
    s.category = dialog.categoryFlag ? 0 : 2;
    const std::pair<int32_t, int32_t> filters = filtersHook ? filtersHook(dialog.personId) : std::pair(0, 0);
    // Zero stands for no preference, from the hook or from its absence, and becomes a value that
    // has a button: 8 is the fourth of the first row, 1 the first of the second.
    s.filterA = filters.first != 0 ? filters.first : 8;
    s.filterB = filters.second != 0 ? filters.second : 1;
    // Trying on starts from the default item of each category. This must follow the filters,
    // because catalogueList uses them for its key and its request. If a list holds several
    // defaults, the last one is kept.
    if (dialog.kind == 9) {
        for (int32_t category = 0; category < 3; ++category)
            for (const ClothingItem& item : catalogueList(dialog, s, category))
                if (item.isDefault) s.slots[static_cast<size_t>(category)] = item.name;
    }
    return s;
}

// Asks the hook once for each combination of category and filters and keeps the answer, so
// redrawing or going back to an earlier filter costs no new request. An empty answer, or having no
// hook, is remembered as well. The result refers to the stored list.
const std::vector<ClothingItem>& DialogWindow::catalogueList(const vm::Dialog& dialog, ClothingPurchaseState& state,
                                                              int32_t category) {
    // The category indexes kCategories below, so it is forced into range before it is used there
    // or in the key.
    category = std::clamp(category, 0, 2);
    const auto key = std::tuple(category, state.filterA, state.filterB);
    auto it = state.lists.find(key);
    if (it == state.lists.end()) {
        std::vector<ClothingItem> items;
        if (catalogueHook) {
            items = catalogueHook(dialog.personId, dialog.outfitCategory, kCategories[category].code, state.filterA,
                                  state.filterB);
        }
        it = state.lists.emplace(key, std::move(items)).first;
    }
    return it->second;
}

// Adds one cell to a grid: copies the template, places it at (x, y) inside the container, gives it
// and its direct children unique ids, and records state and picture under those ids in the layout.
// The returned rectangle has the origin added, so callers can use it as a hit area without further
// shifting.
std::array<float, 4> DialogWindow::itemCell(Layout& out, UiElement& container, float originX, float originY,
                                            uint32_t templateId, int32_t serial, float x, float y,
                                            const RgbaImage* image, int32_t state, bool shown7, bool shown8) {
    const UiScriptTree* script = dialogScript(templateId);
    // A missing template still gives a plain 50 by 50 cell, so the item can be clicked even though
    // it shows nothing.
    UiElement cell = script && !script->elements.empty() ? script->elements.front()
                                                         : makeUiWindow("VXWinFlatRect", "IVXWinFlatRect", 0, 0, 50, 50);
    const UiArea a = cell.area();
    const float w = static_cast<float>(a.x1) - static_cast<float>(a.x0), h = static_cast<float>(a.y1) - static_cast<float>(a.y0);
    cell.setAttribute("area", areaText(x, y, x + w, y + h));
    // The low byte is left free for the child's own id. Serial 0 gives 0xE00000 and serial 1 gives
    // 0xE00100, so child 5 of the second cell is 0xE00105. Serials must differ within one layout,
    // or cells would share states and pictures.
    const uint32_t base = (0xE000u | (static_cast<uint32_t>(serial) & 0xFFFFFF)) << 8;
    cell.setAttribute("id", hexId(base));
    const bool pictured = usable(image);
    UiElement* imageChild = nullptr;
    for (UiElement& child : cell.children) {
        const uint32_t c = child.id();
        switch (c) {
            // Child 3 is shown only in cells without a usable picture, in place of child 6.
            case 3: setVisible(&child, !pictured); break;
            case 5: out.states[static_cast<int32_t>(base + 5)] = state; break;
            // Only remembered here and finished after the loop. The pointer stays good because the
            // loop adds and removes no children.
            case 6: imageChild = &child; break;
            case 7: setVisible(&child, shown7); break;
            case 8: setVisible(&child, shown8); break;
            default: break;
        }
        child.setAttribute("id", hexId(c | base));
    }
    if (imageChild) {
        if (pictured) {
            const UiArea c = imageChild->area();
            const std::array<float, 4> fit = fitted(*image, static_cast<float>(c.x1) - static_cast<float>(c.x0),
                                                    static_cast<float>(c.y1) - static_cast<float>(c.y0));
            // The fitted offset is relative to the image child's own box, so that box's corner is
            // added to get cell coordinates.
            const float left = static_cast<float>(c.x0) + fit[0], top = static_cast<float>(c.y0) + fit[1];
            imageChild->setAttribute("area", areaText(left, top, left + fit[2], top + fit[3]));
            // Clears the picture named by the template; the one to show is registered under this
            // child's new id instead.
            imageChild->setAttribute("image", "");
            out.images[static_cast<int32_t>(base | 6)] = image;
        } else {
            setVisible(imageChild, false);
        }
    }
    // Growing the container's children may move them in memory, so pointers to windows inside the
    // grid must not be kept across this call.
    container.children.push_back(std::move(cell));
    return {originX + x, originY + y, originX + x + w, originY + y + h};
}

// --- Purchase and try-on -------------------------------------------------------------

DialogWindow::Layout DialogWindow::clothingPurchaseDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const bool buying = dialog.kind == 7;
    const UiScriptTree* script = dialogScript(buying ? kPurchaseScript : kTryOnScript);
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);
    const float X = out.x0, Y = out.y0;
    UiElement& root = out.root;
    for (UiElement& child : root.children) {
        // A bitmap window that names no image and is explicitly not transparent has nothing to
        // draw as a bitmap, so it becomes a flat rectangle. An image attribute, or a
        // transparentbkg other than "no", leaves the window as it is.
        if (child.attributeOr("clsid", "") != "VXWinBMP" || child.attribute("image") ||
            child.attributeOr("transparentbkg", "") != "no") {
            continue;
        }
        child.setAttribute("clsid", "VXWinFlatRect");
        child.setAttribute("iid", "IVXWinFlatRect");
    }

    ClothingPurchaseState& s = purchaseState(dialog);
    s.category = std::clamp(s.category, 0, 2);
    // The basket view exists only when buying; when trying on, the catalogue stays visible
    // whatever basketShown holds.
    const bool basketView = buying && s.basketShown == 1;
    setVisible(findWindow(root, kCataloguePanel, 0, 0), !basketView);
    if (buying) setVisible(findWindow(root, kBasketPanel, 0, 0), basketView);
    // findWindow is started at (0, 0), so its rectangles are relative to the dialog; this adds the
    // dialog's own corner. Rectangles from itemCell already include it and are pushed directly.
    const auto hitAt = [&](const std::array<float, 4>& r, Hit hit, int32_t value) {
        out.hits.push_back({X + r[0], Y + r[1], X + r[2], Y + r[3], hit, value});
    };
    // Items count as the same when their keys match, whichever category or filter they were listed
    // under.
    const auto sameKey = [&](const ClothingItem& item) {
        return std::any_of(s.basket.begin(), s.basket.end(), [&](const ClothingItem& b) { return b.key == item.key; });
    };
    // Runs on through all cells of this layout, which keeps the ids made by itemCell distinct.
    int32_t serial = 0;
    const Category& category = kCategories[s.category];
    const std::vector<ClothingItem>& items = catalogueList(dialog, s, s.category);
    const auto validIn = [](int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };

    std::array<float, 4> panelRect{};
    if (UiElement* panel = findWindow(root, kCataloguePanel, 0, 0, &panelRect); panel && !basketView) {
        std::array<float, 4> gridRect{};
        // A reference into the state, one position per category, so the clamped value is stored
        // and each tab keeps its own place.
        int32_t& first = s.first[static_cast<size_t>(s.category)];
        const int64_t page = int64_t{category.columns} * category.rows;
        first = clampFirst(first, static_cast<int64_t>(items.size()), page);
        if (UiElement* grid = findWindow(*panel, kGrid, panelRect[0], panelRect[1], &gridRect)) {
            const std::array<float, 2> cell = cellSize(dialogScript(category.cell), kDefaultCellWidth, kDefaultCellHeight);
            // Centres the block of cells in the grid: a grid 240 wide with three columns of 76
            // leaves 12 over, so the cells start at 6. A grid too small for its cells gives a
            // negative start.
            const float ox = std::round((gridRect[2] - gridRect[0] - static_cast<float>(category.columns) * cell[0]) * 0.5f);
            const float oy = std::round((gridRect[3] - gridRect[1] - static_cast<float>(category.rows) * cell[1]) * 0.5f);
            for (int64_t j = 0; j < page && first + j < static_cast<int64_t>(items.size()); ++j) {
                const auto n = static_cast<int32_t>(first + j);
                const ClothingItem& item = items[static_cast<size_t>(n)];
                // Buying marks the selected index, while trying on marks the item whose name is
                // worn in this category's slot, so there the mark follows the item and not its
                // position.
                const bool chosen = buying ? n == s.selected : item.name == s.slots[static_cast<size_t>(s.category)];
                const float cx = static_cast<float>(j % category.columns) * cell[0] + ox;
                const float cy = static_cast<float>(j / category.columns) * cell[1] + oy;
                // State 2 draws the cell as chosen and 1 as normal. Child 7 shows that the item is
                // already in the basket.
                const std::array<float, 4> r = itemCell(out, *grid, X + gridRect[0], Y + gridRect[1], category.cell, serial++, cx,
                                                        cy, item.image, chosen ? 2 : 1, buying && sameKey(item), item.marked);
                out.hits.push_back({r[0], r[1], r[2], r[3], Hit::Select, n});
            }
        }
        // The searches start again: the cells went into the grid.
        panel = findWindow(root, kCataloguePanel, 0, 0);
        if (!panel) return out;
        std::array<float, 4> r{};
        if (findWindow(*panel, kPageBack, panelRect[0], panelRect[1], &r)) hitAt(r, Hit::Previous, 0);
        if (findWindow(*panel, kPageForward, panelRect[0], panelRect[1], &r)) hitAt(r, Hit::Next, 0);
        for (int32_t tab = 0; tab < 3; ++tab) {
            const uint32_t id = kTabs + static_cast<uint32_t>(tab);
            if (!findWindow(*panel, id, panelRect[0], panelRect[1], &r)) continue;
            // Tab 2 is open to every dialog, the other two only with categoryFlag. A closed tab
            // gets state 0 and no hit area, so it cannot be clicked.
            if (tab == 2 || dialog.categoryFlag) {
                out.states[static_cast<int32_t>(id)] = tab == s.category ? 2 : 1;
                hitAt(r, Hit::Tab, tab);
            } else {
                out.states[static_cast<int32_t>(id)] = 0;
            }
        }
        if (buying) {
            for (int32_t k = 0; k < 5; ++k) {
                // The five buttons stand for 1, 2, 4, 8 and 16. The hit adds 0x100 to tell this
                // row from the others: the fourth button sends 0x108.
                const int32_t value = 1 << k;
                if (!findWindow(*panel, kFilterA + static_cast<uint32_t>(k), panelRect[0], panelRect[1], &r)) continue;
                out.states[static_cast<int32_t>(kFilterA) + k] = value == s.filterA ? 2 : 1;
                hitAt(r, Hit::Bits, value | 0x100);
            }
            for (int32_t k = 0; k < 2; ++k) {
                if (!findWindow(*panel, kFilterB + static_cast<uint32_t>(k), panelRect[0], panelRect[1], &r)) continue;
                out.states[static_cast<int32_t>(kFilterB) + k] = s.filterB == k + 1 ? 2 : 1;
                // The second row holds 1 and 2 and is tagged with 0x200, so its buttons send 0x201
                // and 0x202.
                hitAt(r, Hit::Bits, (k + 1) | 0x200);
            }
            if (findWindow(*panel, kAddButton, panelRect[0], panelRect[1], &r)) {
                // Adding needs a valid selection that is not yet in the basket. The index is
                // checked first because the second test reads the item. When disabled, the button
                // has state 0 and no hit.
                const bool enabled = validIn(s.selected, items.size()) && !sameKey(items[static_cast<size_t>(s.selected)]);
                out.states[static_cast<int32_t>(kAddButton)] = enabled ? 1 : 0;
                if (enabled) hitAt(r, Hit::Add, 0);
            }
        }
    }

    std::array<float, 4> basketRect{};
    if (UiElement* basket = buying && basketView ? findWindow(root, kBasketPanel, 0, 0, &basketRect) : nullptr) {
        const auto count = static_cast<int64_t>(s.basket.size());
        // Start of the last basket page: 13 items give 12 / 6 * 6 = 12, and 6 items give 0.
        // Clamping brings the view back when removals have emptied the page it was on.
        const int64_t last = count > 0 ? (count - 1) / kBasketPage * kBasketPage : 0;
        s.basketFirst = static_cast<int32_t>(std::clamp<int64_t>(s.basketFirst, 0, last));
        std::array<float, 4> gridRect{};
        if (UiElement* grid = findWindow(*basket, kGrid, basketRect[0], basketRect[1], &gridRect)) {
            for (int32_t j = 0; j < kBasketPage && s.basketFirst + j < count; ++j) {
                const int32_t row = s.basketFirst + j;
                const ClothingItem& item = s.basket[static_cast<size_t>(row)];
                const std::array<float, 4> r =
                    itemCell(out, *grid, X + gridRect[0], Y + gridRect[1], kBasketCell, serial++,
                             static_cast<float>(j % kBasketColumns) * kBasketColumnPitch,
                             static_cast<float>(j / kBasketColumns) * kBasketRowPitch, item.image,
                             row == s.basketSelected ? 2 : 1, false, item.marked);
                // The 0x10000 bit marks a basket row, which separates it from the plain index sent
                // by a catalogue cell: basket row 2 sends 0x10002.
                out.hits.push_back({r[0], r[1], r[2], r[3], Hit::Select, row | 0x10000});
            }
        }
        basket = findWindow(root, kBasketPanel, 0, 0);
        if (!basket) return out;
        std::array<float, 4> r{};
        // The arrows send 1 for the basket and 0 for the catalogue, since both panels use the same
        // two hit kinds.
        if (findWindow(*basket, kPageBack, basketRect[0], basketRect[1], &r)) hitAt(r, Hit::Previous, 1);
        if (findWindow(*basket, kPageForward, basketRect[0], basketRect[1], &r)) hitAt(r, Hit::Next, 1);
        if (findWindow(*basket, kRemoveButton, basketRect[0], basketRect[1], &r)) {
            const bool enabled = validIn(s.basketSelected, s.basket.size());
            out.states[static_cast<int32_t>(kRemoveButton)] = enabled ? 1 : 0;
            if (enabled) hitAt(r, Hit::Remove, 0);
        }
    }

    if (buying) {
        std::array<float, 4> r{};
        for (int32_t j = 0; j < 2; ++j) {
            const uint32_t id = kShowButtons + static_cast<uint32_t>(j);
            out.states[static_cast<int32_t>(id)] = j == s.basketShown ? 2 : 1;
            // Tagged 0x400; the low bit is the value for basketShown, 0 for the catalogue and 1
            // for the basket.
            if (findWindow(root, id, 0, 0, &r)) hitAt(r, Hit::Bits, j | 0x400);
        }
        const UiElement* countWindow = findWindow(root, kCountText, 0, 0);
        // The window's caption serves as the pattern, and its first %s is replaced by the number.
        // Without such a window the text is empty.
        out.texts[static_cast<int32_t>(kCountText)] =
            replaceFirstPercentS(countWindow ? captionText(resources_, *countWindow) : "", std::to_string(s.basket.size()));
        const UiElement* totalWindow = findWindow(root, kTotalText, 0, 0);
        // Every item costs the same, so the total is the count times the price. It is worked out
        // in 64 bits so that a large basket does not overflow.
        const int64_t total = static_cast<int64_t>(s.basket.size()) * dialog.itemPrice;
        out.texts[static_cast<int32_t>(kTotalText)] =
            replaceFirstPercentS(totalWindow ? captionText(resources_, *totalWindow) : "", "\xC2\xA7" + std::to_string(total));
        const RgbaImage* preview = nullptr;
        // The preview follows the view on screen: the selected basket row or the selected
        // catalogue item. With no valid selection, or an item without an image, the person's
        // portrait is used if there is a hook for it.
        if (basketView ? validIn(s.basketSelected, s.basket.size()) : validIn(s.selected, items.size())) {
            preview = basketView ? s.basket[static_cast<size_t>(s.basketSelected)].image : items[static_cast<size_t>(s.selected)].image;
        }
        if (!preview && portraitHook) preview = portraitHook(static_cast<uint16_t>(dialog.personId), 0);
        putFitted(root, kPreviewFrame, kPreview, preview, out.images);
    }

    std::array<float, 4> r{};
    if (findWindow(root, kOk, 0, 0, &r)) hitAt(r, Hit::Button, 0);
    if (findWindow(root, kCancel, 0, 0, &r)) hitAt(r, Hit::Button, 1);
    // The order of these ids matches the button numbers in the hits: 0 for OK and 1 for cancel.
    out.buttonIds.push_back(static_cast<int32_t>(kOk));
    out.buttonIds.push_back(static_cast<int32_t>(kCancel));
    return out;
}

// Builds the question as a separate dialog without touching the purchase or its state. Texts come
// from the string tables in the current language, with built-in ones when there are no resources
// or no entry.
vm::Dialog DialogWindow::purchaseConfirmation(const vm::Dialog& purchase) const {
    vm::Dialog question;
    // Flipping one high bit gives the question a serial different from the purchase's, and
    // flipping it again leads back. A purchase serial of 0x00010005 becomes 0x40010005, stored as
    // id 0x0005 and idHigh 0x4001.
    const uint32_t serial = purchase.serial() ^ 0x40000000u;
    question.id = static_cast<uint16_t>(serial);
    question.idHigh = static_cast<uint16_t>(serial >> 16);
    question.type = 1;
    const auto text = [&](uint32_t table, uint32_t index, const char* fallback) {
        if (resources_) {
            if (std::optional<std::string> found = resources_->string({table, kQuestionGroup, index}, uiLanguageCode())) {
                return std::move(*found);
            }
        }
        return std::string(fallback);
    };
    question.message = text(kQuestionTable, 6, kQuestion);
    // The order fixes the answer numbers: button 0 is yes and button 1 is no.
    question.buttons = {text(kAnswerTable, 2, "Sim"), text(kAnswerTable, 3, "N\xC3\xA3o")};
    return question;
}

// Applies the answer to that question. Yes finishes the purchase as an OK press; no empties both
// the purchase list and the basket and sets result 0.
void DialogWindow::confirmPurchase(vm::Dialog& purchase, bool accepted) {
    ClothingPurchaseState& s = purchaseState(purchase);
    s.confirming = false;
    // Set before answer() runs, so the purchase is already marked as confirmed while it is being
    // answered.
    s.confirmed = true;
    if (accepted) {
        answer(purchase, 0);
        return;
    }
    purchase.purchases.clear();
    s.basket.clear();
    purchase.result = 0;
    if (logAnswers) {
        // The title is printed with an explicit length, so it does not have to end in a null
        // character.
        std::printf("quolvet: dialog \"%.*s\": nothing bought\n", static_cast<int>(purchase.title.size()), purchase.title.data());
        std::fflush(stdout);
    }
}

// --- Clothing ------------------------------------------------------------------------

const ClothingChoices* DialogWindow::clothingChoices(const vm::Dialog& dialog) {
    const int32_t key = static_cast<int32_t>(dialog.serial());
    auto it = clothingState.find(key);
    if (it == clothingState.end()) {
        std::optional<ClothingChoices> choices;
        if (clothingChoicesHook) choices = clothingChoicesHook(dialog.personId, dialog.outfitCategory);
        it = clothingState.emplace(key, std::move(choices)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Builds the outfit stepper: fixed controls first, then a picture of the current outfit in the
// current category. Each early return after the controls leaves a working dialog that merely has
// no picture.
DialogWindow::Layout DialogWindow::clothingDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(kClothingScript);
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);
    const float X = out.x0, Y = out.y0;

    // Adds a hit for a window if it exists and reports whether it did. The area is shifted by the
    // dialog's corner alone, with no parent offsets, so it fits windows that lie directly under
    // the root.
    const auto hitOf = [&](uint32_t id, Hit hit, int32_t value) {
        const UiElement* window = out.root.childById(id);
        if (!window) return false;
        const std::array<float, 4> r = rectOf(window->area(), X, Y);
        out.hits.push_back({r[0], r[1], r[2], r[3], hit, value});
        return true;
    };
    for (int32_t tab = 0; tab < 3; ++tab) hitOf(kTabs + static_cast<uint32_t>(tab), Hit::Tab, tab);
    hitOf(kStepBack, Hit::Previous, 0);
    hitOf(kStepForward, Hit::Next, 0);
    if (hitOf(kOk, Hit::Button, 0)) out.buttonIds.push_back(static_cast<int32_t>(kOk));
    if (hitOf(kCancel, Hit::Button, 1)) out.buttonIds.push_back(static_cast<int32_t>(kCancel));

    const ClothingChoices* choices = clothingChoices(dialog);
    if (!choices || choices->category < 0 || choices->category > 2) return out;
    const auto tab = static_cast<size_t>(choices->category);
    const std::vector<OutfitEntry>& list = choices->lists[tab];
    const int32_t current = choices->current[tab];
    // Covers an empty list too, where no index is valid.
    if (current < 0 || static_cast<size_t>(current) >= list.size()) return out;
    const RgbaImage* image = list[static_cast<size_t>(current)].image;
    const UiElement* frame = out.root.childById(kPreviewFrame);
    if (!frame || !usable(image)) return out;
    const UiArea f = frame->area();
    const std::array<float, 4> fit =
        fitted(*image, static_cast<float>(f.x1) - static_cast<float>(f.x0), static_cast<float>(f.y1) - static_cast<float>(f.y0));
    // Here the picture becomes a sibling of the frame and not its child, so the frame's corner has
    // to be added to the fitted offset.
    const float left = static_cast<float>(f.x0) + fit[0], topEdge = static_cast<float>(f.y0) + fit[1];
    UiElement preview = makeUiWindow("VXWinBMP", "IVXWinBMP", left, topEdge, left + fit[2], topEdge + fit[3]);
    preview.setAttribute("id", hexId(kPreview));
    std::vector<UiElement>& children = out.root.children;
    // Placed at index 2, or at the end when there are fewer children. Inserting may move the
    // root's children, so frame must not be used after this line.
    children.insert(children.begin() + static_cast<ptrdiff_t>(std::min<size_t>(2, children.size())), std::move(preview));
    out.images[static_cast<int32_t>(kPreview)] = image;
    return out;
}

// --- Vanity --------------------------------------------------------------------------

const std::vector<VanityEntry>& DialogWindow::vanityList(const vm::Dialog& dialog, int32_t key) {
    VanityState& v = vanityStates[static_cast<int32_t>(dialog.serial())];
    auto it = v.lists.find(key);
    if (it == v.lists.end()) {
        std::vector<VanityEntry> entries;
        if (vanityListHook) entries = vanityListHook(dialog.personId, key);
        it = v.lists.emplace(key, std::move(entries)).first;
    }
    return it->second;
}

// Builds the vanity: tabs, the shown page's grids, the preset buttons, the portrait and the
// closing buttons. Panels shared by several pages are filled with the list of the current page's
// key, so only that page's sections are laid out.
DialogWindow::Layout DialogWindow::vanityDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(kVanityScript);
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);
    const float X = out.x0, Y = out.y0;
    UiElement& root = out.root;
    VanityState& v = vanityStates[static_cast<int32_t>(dialog.serial())];
    const std::vector<VanityPage>& pages = vanityPages();
    const auto hitAt = [&](const std::array<float, 4>& r, Hit hit, int32_t value) {
        out.hits.push_back({X + r[0], Y + r[1], X + r[2], Y + r[3], hit, value});
    };
    int32_t serial = 0;
    std::array<float, 4> r{};
    for (size_t page = 0; page < pages.size(); ++page) {
        const auto number = static_cast<int32_t>(page);
        if (findWindow(root, pages[page].tab, 0, 0, &r)) hitAt(r, Hit::Tab, number);
        out.states[static_cast<int32_t>(pages[page].tab)] = number == v.page ? 2 : 1;
    }
    // A page number outside the table gives null: all panels are then hidden and no grid is
    // filled, but the tabs still work.
    const VanityPage* shown = v.page >= 0 && static_cast<size_t>(v.page) < pages.size() ? &pages[static_cast<size_t>(v.page)] : nullptr;
    // Compares panel ids and not page numbers, because pages 2 and 3 share one panel and pages 4
    // to 6 another.
    for (uint32_t panel : kVanityPanels) setVisible(findWindow(root, panel, 0, 0), shown && panel == shown->panel);
    setVisible(findWindow(root, kExtraPanel, 0, 0), v.page > 3);

    const std::vector<VanityEntry>& presets = vanityList(dialog, kPresetList);
    const auto presetChosen = [&](size_t i) { return i < presets.size() && presets[i].selected; };
    std::array<float, 4> panelRect{};
    if (shown && findWindow(root, shown->panel, 0, 0, &panelRect)) {
        for (const VanitySection& section : shown->sections) {
            std::array<float, 4> sectionRect{};
            // Looked up again for each section, since the previous one added cells below this
            // panel.
            UiElement* panel = findWindow(root, shown->panel, 0, 0);
            UiElement* sectionWindow = panel ? findWindow(*panel, section.window, panelRect[0], panelRect[1], &sectionRect) : nullptr;
            if (!sectionWindow) continue;
            // Key -1 is settled here: list 11 in custom mode, otherwise list 0. The result is used
            // for the list, the scroll position and the hits, so both modes keep their own place.
            const int32_t key = section.key < 0 ? (v.customMode ? kCustomList : 0) : section.key;
            const std::vector<VanityEntry>& list = vanityList(dialog, key);
            const int64_t page = int64_t{section.columns} * section.rows;
            int32_t& first = v.first[key];
            first = clampFirst(first, static_cast<int64_t>(list.size()), page);
            std::array<float, 4> gridRect{};
            if (UiElement* grid = findWindow(*sectionWindow, section.grid, sectionRect[0], sectionRect[1], &gridRect)) {
                const std::array<float, 2> cell = cellSize(dialogScript(section.cell), kDefaultVanityCell, kDefaultVanityCell);
                const float ox = std::round((gridRect[2] - gridRect[0] - static_cast<float>(section.columns) * cell[0]) * 0.5f);
                const float oy = std::round((gridRect[3] - gridRect[1] - static_cast<float>(section.rows) * cell[1]) * 0.5f);
                for (int64_t j = 0; j < page && first + j < static_cast<int64_t>(list.size()); ++j) {
                    const VanityEntry& entry = list[static_cast<size_t>(first + j)];
                    const std::array<float, 4> cr = itemCell(
                        out, *grid, X + gridRect[0], Y + gridRect[1], section.cell, serial++,
                        static_cast<float>(j % section.columns) * cell[0] + ox,
                        static_cast<float>(j / section.columns) * cell[1] + oy, entry.image, entry.selected ? 2 : 1, false, false);
                    // The list key goes above bit 16 and the entry's index below it: entry 5 of
                    // list 3 sends 0x30005. Indexes must stay below 65536 to keep the two apart.
                    out.hits.push_back({cr[0], cr[1], cr[2], cr[3], Hit::Select, static_cast<int32_t>(first + j) | key << 16});
                }
            }
            // The searches start again: the cells went into the grid.
            panel = findWindow(root, shown->panel, 0, 0);
            sectionWindow = panel ? findWindow(*panel, section.window, panelRect[0], panelRect[1]) : nullptr;
            if (!sectionWindow) continue;
            if (findWindow(*sectionWindow, section.back, sectionRect[0], sectionRect[1], &r)) hitAt(r, Hit::Previous, key);
            if (findWindow(*sectionWindow, section.forward, sectionRect[0], sectionRect[1], &r)) hitAt(r, Hit::Next, key);
            // Preset and custom buttons belong only to the section whose key was -1, which ends up
            // as 0 or 11; other sections are finished here.
            if (key != 0 && key != kCustomList) continue;
            for (uint32_t i = 0; i < 4; ++i) {
                UiElement* preset = findWindow(*sectionWindow, kPresets + i, sectionRect[0], sectionRect[1], &r);
                if (!preset) continue;
                hitAt(r, Hit::Bits, static_cast<int32_t>(i | 0x300));
                // Renamed after it has been found, because the extra panel is searched for the
                // same preset ids. With separate ids each set has its own entry in states:
                // 0xF00000 to 0xF00003 here, 0xF00020 to 0xF00023 there.
                preset->setAttribute("id", hexId(0xF00000 | i));
                // In custom mode no preset is lit here, even if its entry is selected; the custom
                // button is lit instead.
                out.states[static_cast<int32_t>(0xF00000 | i)] = v.customMode == 0 && presetChosen(i) ? 2 : 1;
            }
            if (UiElement* custom = findWindow(*sectionWindow, kCustomButton, sectionRect[0], sectionRect[1], &r)) {
                // 0x310 shares the 0x300 tag with the presets but lies beyond their values 0x300
                // to 0x303.
                hitAt(r, Hit::Bits, 0x310);
                custom->setAttribute("id", hexId(0xF00010));
                out.states[0xF00010] = v.customMode ? 2 : 1;
            }
        }
    }
    std::array<float, 4> extraRect{};
    // Only pages 4 to 6 have this second set of preset buttons. It sends the same hit values as
    // the first set, and its lit button depends on the preset list alone, not on custom mode.
    if (UiElement* extra = v.page > 3 ? findWindow(root, kExtraPanel, 0, 0, &extraRect) : nullptr) {
        for (uint32_t j = 0; j < 4; ++j) {
            UiElement* preset = findWindow(*extra, kPresets + j, extraRect[0], extraRect[1], &r);
            if (!preset) continue;
            hitAt(r, Hit::Bits, static_cast<int32_t>(j | 0x300));
            preset->setAttribute("id", hexId(0xF00020 | j));
            out.states[static_cast<int32_t>(0xF00020 | j)] = presetChosen(j) ? 2 : 1;
        }
    }
    // The portrait is placed on every page, as it does not depend on the one shown.
    if (portraitHook)
        putFitted(root, kVanityPortraitFrame, kVanityPortrait,
                  portraitHook(static_cast<uint16_t>(dialog.personId), 0), out.images);
    if (findWindow(root, kVanityOk, 0, 0, &r)) {
        hitAt(r, Hit::Button, 0);
        out.buttonIds.push_back(static_cast<int32_t>(kVanityOk));
    }
    if (findWindow(root, kVanityCancel, 0, 0, &r)) {
        hitAt(r, Hit::Button, 1);
        out.buttonIds.push_back(static_cast<int32_t>(kVanityCancel));
    }
    return out;
}

}  // namespace qvt
