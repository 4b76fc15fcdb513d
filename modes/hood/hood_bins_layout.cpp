// The bin panels laid out from the game's UI scripts: the Family Bin with the selected
// family's details, Lots & Houses with its tabs, filters and sizes, the options menu and
// the decorations, each grid filled page by page; the hit regions rebuilt on the way.
#include <algorithm>
#include <cmath>
#include <string>

#include "media/ui_text.h"
#include "modes/hood/hood_bins.h"
#include "modes/hood_world/hood_edits.h"

namespace qvt {
namespace {

// The first id marks a spot in the main window, the second a spot in a panel's own script. compose
// and composeOptions shift a panel so that the two spots fall on the same screen point.
constexpr uint32_t kAnchorMain = 0xAABBCCDD;
constexpr uint32_t kAnchorPanel = 0xAAAA;

// Takes 64-bit corners so that a corner moved or scaled from a script's 32-bit area can't overflow
// before it is written out.
std::string areaText(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return "(" + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," + std::to_string(y1) + ")";
}

void setArea(UiScriptElement& element, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    element.setAttribute("area", areaText(x0, y0, x1, y1));
}

// The compact or expanded variant shown, the other hidden (when both exist).
const UiScriptElement* pickVariant(const UiScriptElement* holder, bool expanded, UiWidgetOverrides& overrides) {
    // Returns null when the wanted variant isn't in the script, and then hides nothing; the
    // callers skip the grid and its paging regions in that case.
    if (!holder) return nullptr;
    const UiScriptElement* compact = holder->childById(0x1000);
    const UiScriptElement* wide = holder->childById(0x2000);
    const UiScriptElement* active = expanded ? wide : compact;
    const UiScriptElement* other = expanded ? compact : wide;
    if (active) overrides.shown.insert(active);
    if (active && other) overrides.hidden.insert(other);
    return active;
}

// An element made in code, for windows no script provides. Its area starts at 0,0 because build
// takes the screen position separately.
UiScriptElement generated(const std::string& clsid, int32_t w, int32_t h) {
    UiScriptElement e;
    e.name = "LEGACY";
    e.attributes = {{"clsid", clsid}, {"winflag_visible", "yes"}, {"area", areaText(0, 0, w, h)}};
    return e;
}

// A cell of a grid area: its width (two columns) or height (rows), never beyond what a
// screen holds, so that a script's wild area never overflows the sizes made of it.
float cellSize(int32_t from, int32_t to, int parts) {
    // Widened before subtracting, since the difference of two 32-bit corners may not fit in 32
    // bits. A reversed area gives 0, which the callers reject before they draw.
    const double span = std::clamp<double>(static_cast<double>(int64_t{to} - from), 0, 65536);
    return static_cast<float>(span / parts);
}

// Items per page, number of pages and the zero-based page to show.
struct Pages {
    size_t per, pages, page;
};
// The page bounded to the last one (0 below two pages).
Pages pagesOf(size_t n, bool expanded, uint32_t page) {
    // The division rounds up: 5 items at 2 per page give (5 + 1) / 2 = 3 pages, and a requested
    // page 7 becomes 2. No items give 0 pages and page 0.
    const size_t per = expanded ? 4 : 2;
    const size_t pages = (n + per - 1) / per;
    return {per, pages, pages < 2 ? 0 : std::min<size_t>(page, pages - 1)};
}

}  // namespace

// Draws one element tree at x, y and records its window rectangles in drawn_, which every build of
// the same compose shares. The rectangles are found again by element address, so the caller must
// keep using the very object it passed here.
void HoodBins::build(UiScreen& screen, const UiScriptElement& root, float x, float y, UiWidgetOverrides& overrides) {
    overrides.drawn = &drawn_;
    const size_t before = drawn_.size();
    // Windows land on whole pixels, while the grid regions keep their fractional corner, so a
    // picture and its region can differ by up to half a pixel.
    buildUiWindows(root, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), resources_, fonts_,
                   screen, &overrides);
    // The panel's windows, while their copies live, for the background regions.
    if (!collectBackground_) return;
    // Only entries added by this call are looked at, because older ones may point to cell copies
    // that no longer exist. Flat rectangles are left out, so the selection frame drawn by
    // composeLots adds no click area of its own.
    const auto& entries = drawn_.entries();
    for (size_t i = before; i < entries.size(); ++i)
        if (entries[i].first->attributeOr("clsid", "") != "VXWinFlatRect") background_.push_back(entries[i].second);
}

// Works only after build has drawn the element and before drawn_ is cleared. A null element, or
// one without a recorded rectangle, adds nothing, so callers can pass the result of childById
// unchecked.
void HoodBins::addRegion(const UiScriptElement* element, int32_t kind, int32_t value) {
    if (!element) return;
    if (const UiRect* r = drawn_.find(element)) regions_.push_back({r->x0, r->y0, r->x1, r->y1, kind, value});
}

// Rebuilds everything from the current state: find the shared anchor point, let the open panel
// draw itself and add its regions, append the panel's background regions, then lay out the
// dialogs. The order in regions_ matters, as the specific regions must come before the background
// that covers them.
void HoodBins::compose(UiScreen& screen, float anchorX, float anchorY, const UiScriptElement* mainWindow,
                       const UiDrawnRects*, int32_t width, int32_t height, size_t* count) {
    regions_.clear();
    drawn_.clear();
    // Set here as well as after the panel, so that the caller gets a valid count even when the
    // early return below is taken.
    if (count) *count = screen.items.size();
    if (!ready_) {
        dirty = false;
        return;
    }
    // The point where panels attach: with the anchor at (100, 500) and the marker's area starting
    // at (30, 12), it is (130, 512). Without a marker the anchor itself is used.
    float px = anchorX, py = anchorY;
    if (mainWindow)
        if (const UiScriptElement* a = mainWindow->findById(kAnchorMain)) {
            px += static_cast<float>(a->area().x0);
            py += static_cast<float>(a->area().y0);
        }
    // Finds where a panel's root must go for its own marker to meet the attach point: a marker at
    // (20, 40) and a point (130, 512) give the origin (110, 472). False means the script has
    // nothing to draw, and the panel is skipped.
    const auto panelOrigin = [&](const std::optional<UiScriptTree>& script, float& x, float& y) {
        x = px, y = py;
        if (!script || script->elements.empty()) return false;
        if (const UiScriptElement* a = script->elements.front().findById(kAnchorPanel)) {
            x -= static_cast<float>(a->area().x0);
            y -= static_cast<float>(a->area().y0);
        }
        return true;
    };
    float x = 0, y = 0;
    // Collecting is on only while the panel is built, so the windows of the dialogs composed later
    // never become panel background.
    background_.clear();
    collectBackground_ = true;
    switch (panel_) {
        case familyBin:
            if (panelOrigin(scripts_[0], x, y)) composeFamilyBin(screen, x, y);
            break;
        case lotsAndHouses:
            if (panelOrigin(scripts_[1], x, y)) composeLots(screen, x, y);
            break;
        case optionsMenu:
            // Gets the raw attach point, not panelOrigin's result, because this script's marker
            // sits inside a nested menu whose own offset counts too.
            if (scripts_[5] && !scripts_[5]->elements.empty()) composeOptions(screen, px, py, mainWindow, anchorX, anchorY);
            break;
        case decorations:
            if (panelOrigin(scripts_[6], x, y)) composeDecorations(screen, x, y);
            break;
        default:
            break;
    }
    collectBackground_ = false;
    // The panel's background swallows a click after its buttons and items had theirs.
    for (const UiRect& rect : background_) regions_.push_back({rect.x0, rect.y0, rect.x1, rect.y1, 10, 0});
    // The copies are gone: nothing may look their windows up any more.
    drawn_.clear();
    if (count) *count = screen.items.size();
    composeLotNameDialog(screen, width, height);
    composeMessage(screen, width, height);
    dirty = false;
}

// Fills up to four cells, two to a row, with copies of the item template in scripts_[2]. vx and vy
// are the variant's drawn top-left corner, because the grid's area is relative to the variant.
// Each cell adds one region of the given kind carrying the item's id.
void HoodBins::composeGrid(UiScreen& screen, const UiScriptElement& variant, float vx, float vy, bool expanded,
                           const std::vector<uint32_t>& ids, uint32_t selected, int32_t kind,
                           const std::function<const RgbaImage*(uint32_t)>& picture) {
    // Child ids follow the variant's own id: the grid is 0x1006 in variant 0x1000 and 0x2006 in
    // variant 0x2000.
    const UiScriptElement* grid = variant.childById(variant.id() + 6);
    if (!grid || !scripts_[2] || scripts_[2]->elements.empty()) return;
    const UiArea a = grid->area();
    const int rows = expanded ? 2 : 1;
    // Cells are square and centred in their slot. A 210 by 90 grid with one row has slots of 105
    // by 90, so m is 90 and each item moves right by (105 - 90) / 2 = 7.5.
    const float cw = cellSize(a.x0, a.x1, 2), ch = cellSize(a.y0, a.y1, rows);
    const float m = std::floor(std::min(cw, ch));
    if (!(m > 0)) return;
    for (size_t i = 0; i < ids.size() && i < 4; ++i) {
        const float x = static_cast<float>(a.x0) + vx + static_cast<float>(i % 2) * cw + (cw - m) / 2;
        const float y = static_cast<float>(a.y0) + vy + static_cast<float>(i / 2) * ch + (ch - m) / 2;
        // A fresh copy for each cell, since its areas are rewritten below and the script's
        // template must stay as loaded for the next cell and the next compose.
        UiScriptElement item = scripts_[2]->elements.front();
        const auto size = static_cast<int64_t>(m);
        setArea(item, 0, 0, size, size);
        // Children scale with the cell: at m = 47 the factor is 0.5 and a corner at 10 moves to 5.
        // Each corner is rounded by itself, so children that shared an edge still share it.
        const double scale = m / 94.0;
        for (UiScriptElement& child : item.children) {
            const UiArea c = child.area();
            setArea(child, std::llround(c.x0 * scale), std::llround(c.y0 * scale), std::llround(c.x1 * scale),
                    std::llround(c.y1 * scale));
        }
        UiWidgetOverrides overrides;
        // The override maps are keyed by the address of this copy's children, so they must be
        // filled after the copy is made and used before it goes out of scope.
        if (const UiScriptElement* p = item.childById(1))
            if (const RgbaImage* image = picture(ids[i])) overrides.images[p] = image;
        if (const UiScriptElement* c2 = item.childById(2)) overrides.hidden.insert(c2);
        if (const UiScriptElement* c3 = item.childById(3))
            overrides.states[c3] = ids[i] == selected ? kUiStateSelected : kUiStateNormal;
        build(screen, item, x, y, overrides);
        // The region covers the whole square, whatever the template draws inside it. An id above
        // 0x7FFFFFFF turns negative here, and casting it back to uint32_t restores it.
        regions_.push_back({x, y, x + m, y + m, kind, static_cast<int32_t>(ids[i])});
    }
}

// Draws the bin window, then its regions and family grid, then the details of the selected family.
// It relies on compose having checked that scripts_[0] has an element.
void HoodBins::composeFamilyBin(UiScreen& screen, float x, float y) {
    // Built from the script itself: overrides alone change it.
    const UiScriptElement& root = scripts_[0]->elements.front();
    UiWidgetOverrides overrides;
    const UiScriptElement* variant = pickVariant(root.childById(0x000B), familyExpanded_, overrides);
    const UiScriptElement* moveOutButton = root.childById(0x6D13DDA1);
    if (moveOutButton) overrides.states[moveOutButton] = tool_ == moveOut ? kUiStateSelected : kUiStateNormal;
    build(screen, root, x, y, overrides);
    // Regions can only be added from here on, because addRegion reads the rectangles that the
    // build above recorded.
    addRegion(root.childById(0x000A), 5);
    addRegion(moveOutButton, 6);
    if (variant) {
        const uint32_t v = variant->id();
        addRegion(variant->childById(v + 4), 3);
        addRegion(variant->childById(v + 5), 4);
        addRegion(variant->childById(v + 9), 2);
        const UiRect* built = drawn_.find(variant);
        if (built && neighborhood_) {
            const std::vector<const hood::Family*> families = hood::familiesInBin(*neighborhood_);
            const Pages p = pagesOf(families.size(), familyExpanded_, familyPage_);
            // Stored back so that the page stays valid when the bin shrinks: on page 2 of 5
            // families at 2 per page, losing one family leaves 2 pages and the page becomes 1.
            familyPage_ = static_cast<uint32_t>(p.page);
            std::vector<uint32_t> ids;
            // One page's slice of the list: page 1 at 2 per page takes the families at indices 2
            // and 3, and a last page may be shorter.
            for (size_t i = p.page * p.per; i < families.size() && i < p.page * p.per + p.per; ++i)
                ids.push_back(families[i]->id);
            composeGrid(screen, *variant, built->x0, built->y0, familyExpanded_, ids, selectedFamily_, 1,
                        [this](uint32_t id) { return familyPicture(id); });
        }
    }
    // The selected family's details above the panel.
    const hood::Family* family = selectedFamily_ != 0 && neighborhood_ ? neighborhood_->family(selectedFamily_) : nullptr;
    const UiScriptElement* details =
        family && scripts_[4] && !scripts_[4]->elements.empty() ? scripts_[4]->elements.front().childById(0xA000) : nullptr;
    if (!details) return;
    // Changed on a copy, because the captions and areas set below belong to this family and must
    // not stay in the loaded script.
    UiScriptElement copy = *details;
    setArea(copy, 0, 0, 296, 196);
    std::string names;
    // Member ids are stored signed but looked up unsigned, so -1 becomes 65535. A member without a
    // description is skipped and leaves no blank line.
    for (const int16_t member : family->memberIds)
        if (const hood::TaviDescription* tavi = neighborhood_->taviDescription(static_cast<uint16_t>(member))) {
            if (!names.empty()) names += "\n";
            names += tavi->fullName();
        }
    for (UiScriptElement& child : copy.children) {
        const UiArea c = child.area();
        // Moves every child by the same offset into the 296 by 196 box: a corner at (20, 92) goes
        // to (10, 10). The widening to 64 bits keeps the subtraction from overflowing.
        setArea(child, int64_t{c.x0} - 10, int64_t{c.y0} - 82, int64_t{c.x1} - 10, int64_t{c.y1} - 82);
        switch (child.id()) {
            case 0xA003:
            case 0xA005:
            case 0xA007: child.setAttribute("winflag_visible", "no"); break;
            case 0xA001: child.setAttribute("caption", family->name); break;
            case 0xA002: child.setAttribute("caption", formatMoney(family->record.funds)); break;
            case 0xA006:
                // A text window shows its caption, an edit field its initial value.
                child.setAttribute("initvalue", names);
                child.setAttribute("caption", names);
                break;
            default: break;
        }
    }
    UiWidgetOverrides overrides2;
    overrides2.shown.insert(&copy);
    // The 196 is the height given to the copy above, which puts its bottom edge at y + 24. The top
    // never goes above 4: y = 300 gives 128, while y = 100 would give -72 and is held at 4.
    build(screen, copy, x + 112, std::max(4.0f, y + 24 - 196), overrides2);
}

// Returns indices into binLots_, not lot ids. For lots with family ids 0, 7, 0, filter 1 gives
// {1}, filter 2 gives {0, 2} and filter 0 gives all three.
std::vector<uint32_t> HoodBins::filteredBinLots() const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < binLots_.size(); ++i) {
        const bool family = binLots_[i].familyId != 0;
        if (lotsFilter_ == 1 && !family) continue;
        if (lotsFilter_ == 2 && family) continue;
        out.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

// Sets every state and visibility override first, builds once, then adds regions for the shown tab
// alone. Tab 0 lists the binned lots; any other value shows the sizes.
void HoodBins::composeLots(UiScreen& screen, float x, float y) {
    // Built from the script itself: overrides alone change it.
    const UiScriptElement& root = scripts_[1]->elements.front();
    UiWidgetOverrides overrides;
    const bool binTab = lotsTab_ == 0;
    for (const uint32_t id : {0xC000u, 0xC200u})
        if (const UiScriptElement* e = root.childById(id)) (binTab ? overrides.shown : overrides.hidden).insert(e);
    for (const uint32_t id : {0xD000u, 0xD200u})
        if (const UiScriptElement* e = root.childById(id)) (binTab ? overrides.hidden : overrides.shown).insert(e);
    if (const UiScriptElement* e = root.childById(0xC100)) overrides.states[e] = binTab ? kUiStateSelected : kUiStateNormal;
    if (const UiScriptElement* e = root.childById(0xD100)) overrides.states[e] = binTab ? kUiStateNormal : kUiStateSelected;
    const UiScriptElement* list = root.childById(0xC000);
    // Pairs each button with its lotsFilter_ value. The highlight and the hit region both read
    // this table, so they can't disagree.
    const std::array<std::pair<uint32_t, int32_t>, 3> filters = {{{0xC400, 1}, {0xC500, 2}, {0xC600, 0}}};
    if (list)
        for (const auto& [id, value] : filters)
            if (const UiScriptElement* e = list->childById(id))
                overrides.states[e] = lotsFilter_ == value ? kUiStateSelected : kUiStateNormal;
    const std::array<std::pair<uint32_t, Tool>, 3> tools = {{{0xA000, moveLot}, {0xE000, lotToBin}, {0xB000, bulldoze}}};
    for (const auto& [id, t] : tools)
        if (const UiScriptElement* e = root.childById(id)) overrides.states[e] = tool_ == t ? kUiStateSelected : kUiStateNormal;
    const UiScriptElement* sizes = root.childById(0xD000);
    if (sizes)
        for (int32_t i = 0; i < 10; ++i)
            if (const UiScriptElement* e = sizes->childById(0xD001 + static_cast<uint32_t>(i)))
                overrides.states[e] = tool_ == placeEmptyLot && lotSize_ == i ? kUiStateSelected : kUiStateNormal;
    const UiScriptElement* variant = list ? pickVariant(list->childById(0xC300), lotsExpanded_, overrides) : nullptr;
    build(screen, root, x, y, overrides);

    addRegion(root.childById(0xB000), 7);
    addRegion(root.childById(0xA000), 17);
    addRegion(root.childById(0xE000), 18);
    addRegion(root.childById(0xC100), 11, 0);
    addRegion(root.childById(0xD100), 11, 1);
    // Returns before the filters, paging buttons and grid, so the list tab's controls can't take
    // clicks while that tab is hidden.
    if (!binTab) {
        if (sizes)
            for (int32_t i = 0; i < 10; ++i) addRegion(sizes->childById(0xD001 + static_cast<uint32_t>(i)), 12, i);
        return;
    }
    if (list)
        for (const auto& [id, value] : filters) addRegion(list->childById(id), 23, value);
    if (!variant) return;
    const uint32_t v = variant->id();
    // This button sits one level deeper than the paging buttons, inside a holder, so it takes two
    // lookups.
    if (const UiScriptElement* holder = variant->childById(v + 0xA)) addRegion(holder->childById(0x000C), 24);
    addRegion(variant->childById(v + 4), 15);
    addRegion(variant->childById(v + 5), 16);
    addRegion(variant->childById(v + 9), 14);

    const UiRect* built = drawn_.find(variant);
    const UiScriptElement* grid = variant->childById(v + 6);
    if (!built || !grid) return;
    const UiArea a = grid->area();
    const int rows = lotsExpanded_ ? 2 : 1;
    const float cw = cellSize(a.x0, a.x1, 2), ch = cellSize(a.y0, a.y1, rows);
    // The largest 4:3 picture that leaves 4 pixels spare each way, room for the 2-pixel selection
    // frame. A cell of 100 by 64 gives min(60 * 4 / 3, 96) = 80 wide and 60 high.
    const float tw = std::floor(std::min((ch - 4) * 4 / 3, cw - 4)), th = std::floor(tw * 3 / 4);
    const std::vector<uint32_t> entries = filteredBinLots();
    const Pages p = pagesOf(entries.size(), lotsExpanded_, lotsPage_);
    lotsPage_ = static_cast<uint32_t>(p.page);
    if (!(tw > 0) || !(th > 0)) return;
    for (size_t slot = 0; slot < p.per && p.page * p.per + slot < entries.size(); ++slot) {
        // Goes from the slot on the page through the filtered list to the index in binLots_, which
        // is what selectedBinLot_ and the region below hold.
        const auto index = static_cast<int32_t>(entries[p.page * p.per + slot]);
        const float ex = static_cast<float>(a.x0) + built->x0 + static_cast<float>(slot % 2) * cw + (cw - tw) / 2;
        const float ey = static_cast<float>(a.y0) + built->y0 + static_cast<float>(slot / 2) * ch + (ch - th) / 2;
        const auto w = static_cast<int32_t>(tw), h = static_cast<int32_t>(th);
        UiScriptElement thumb = generated("VXWinBMP", w, h);
        UiWidgetOverrides o;
        if (const RgbaImage* image = lotBinPicture(index)) o.images[&thumb] = image;
        build(screen, thumb, ex, ey, o);
        if (index == selectedBinLot_) {
            // Four strips just outside the picture. The top and bottom ones are 4 wider to fill
            // the corners: an 80 by 60 picture at (10, 10) gets a top strip at (8, 8), 84 by 2.
            const std::array<std::array<float, 4>, 4> edges = {{{ex - 2, ey - 2, tw + 4, 2},
                                                               {ex - 2, ey + th, tw + 4, 2},
                                                               {ex - 2, ey, 2, th},
                                                               {ex + tw, ey, 2, th}}};
            for (const auto& e : edges) {
                UiScriptElement frame = generated("VXWinFlatRect", static_cast<int32_t>(e[2]), static_cast<int32_t>(e[3]));
                frame.setAttribute("fillcolor", "(255,255,255)");
                UiWidgetOverrides none;
                build(screen, frame, e[0], e[1], none);
            }
        }
        regions_.push_back({ex, ey, ex + tw, ey + th, 13, index});
    }
}

void HoodBins::composeOptions(UiScreen& screen, float px, float py, const UiScriptElement*, float, float) {
    // Built from the script itself: overrides alone change it.
    const UiScriptElement& root = scripts_[5]->elements.front();
    const UiScriptElement* menu = root.childById(0xA200);
    // Both offsets are taken off, because the marker is placed relative to the menu and the menu
    // relative to the root. With px = 500, a menu at 40 and a marker at 15, the root goes to 445.
    float x = px, y = py;
    if (menu) {
        x -= static_cast<float>(menu->area().x0);
        y -= static_cast<float>(menu->area().y0);
        if (const UiScriptElement* a = menu->childById(kAnchorPanel)) {
            x -= static_cast<float>(a->area().x0);
            y -= static_cast<float>(a->area().y0);
        }
    }
    UiWidgetOverrides overrides;
    if (menu)
        if (const UiScriptElement* hidden = menu->childById(0xA250)) overrides.hidden.insert(hidden);
    build(screen, root, x, y, overrides);
    if (menu) {
        addRegion(menu->childById(0xA221), 25);
        addRegion(menu->childById(0xA220), 26);
        if (const UiScriptElement* pages = menu->childById(0xA240)) {
            // The page numbers follow neither the order of the ids nor a fixed offset from them,
            // so a new button needs its own pair here.
            const std::array<std::pair<uint32_t, int32_t>, 5> buttons = {
                {{0xA241, 3}, {0xA242, 1}, {0xA243, 2}, {0xA245, 4}, {0xA246, 5}}};
            for (const auto& [id, page] : buttons) addRegion(pages->childById(id), 27, page);
        }
    }
    // Looked up by the root's own address, so it holds the rounded position really drawn; the
    // computed origin stands in when no rectangle was recorded.
    if (const UiRect* r = drawn_.find(&root)) optionsAnchor_ = {r->x0, r->y0};
    else optionsAnchor_ = {x, y};
}

void HoodBins::composeDecorations(UiScreen& screen, float x, float y) {
    // Built from the script itself: overrides alone change it.
    const UiScriptElement& root = scripts_[6]->elements.front();
    UiWidgetOverrides overrides;
    const UiScriptElement* variant = pickVariant(root.childById(0x2D51756D), decorationsExpanded_, overrides);
    if (const UiScriptElement* e = root.childById(0x00B5)) overrides.hidden.insert(e);
    // The order ties three things together: index 2 is "landmark", button 0xA300 and the value 2
    // in a kind 29 region. Reordering the names alone would light the wrong button.
    static const char* const kCategories[] = {"flora", "stone", "landmark", "effects", "misc"};
    const UiScriptElement* categories = root.childById(0xA000);
    if (categories)
        for (uint32_t i = 0; i < 5; ++i)
            if (const UiScriptElement* e = categories->childById(0xA100 + i * 0x100))
                overrides.states[e] = category_ == kCategories[i] ? kUiStateSelected : kUiStateNormal;
    const UiScriptElement* take = root.childById(0x00A5);
    const UiScriptElement* copy = root.childById(0x00A4);
    if (take) overrides.states[take] = tool_ == takeDecoration ? kUiStateSelected : kUiStateNormal;
    if (copy) overrides.states[copy] = tool_ == copyDecoration ? kUiStateSelected : kUiStateNormal;
    build(screen, root, x, y, overrides);
    if (categories)
        for (uint32_t i = 0; i < 5; ++i) addRegion(categories->childById(0xA100 + i * 0x100), 29, static_cast<int32_t>(i));
    addRegion(take, 30, 1);
    addRegion(copy, 30, 2);
    addRegion(root.childById(0x00A1), 31);
    addRegion(root.childById(0x00A2), 32);
    if (!variant) return;
    const uint32_t v = variant->id();
    addRegion(variant->childById(v + 4), 33);
    addRegion(variant->childById(v + 5), 34);
    addRegion(variant->childById(v + 9), 35);
    if (const UiRect* built = drawn_.find(variant)) {
        // decorationPictures is set from outside and may be empty; the cells are then drawn
        // without a picture override but can still be clicked.
        const std::function<const RgbaImage*(uint32_t)> picture = [this](uint32_t id) -> const RgbaImage* {
            return decorationPictures ? decorationPicture(id) : nullptr;
        };
        // decorationsOnPage has already cut the list to the current page, so no paging is done
        // here, unlike in the other two bins.
        composeGrid(screen, *variant, built->x0, built->y0, decorationsExpanded_, decorationsOnPage(), selectedDecoration_,
                    28, picture);
    }
}

}  // namespace qvt
