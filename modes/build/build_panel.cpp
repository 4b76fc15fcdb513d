// The build panel: its drawing, which also lays out its hit regions, opaque rectangles and
// hit areas, the information panel of the cell under the pointer, the status box of the
// last refusal, and the clicks on it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "modes/build/build_mode.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kCatalog = 0xA8, kCategories = 0xA000, kGridFrame = 0xAD502BBF, kGrid = 0x1000;
constexpr uint32_t kPreviousPage = 0x1004, kNextPage = 0x1005, kRoofOptions = 0xAC, kPreserveRoofs = 0xC400;
constexpr uint32_t kListBody = 0xB4, kListCap = 0xB5, kFrame = 0xB1, kAnchor = 0xAAAA, kLiveAnchor = 0x4BDEFFAA;
constexpr uint32_t kNoTool = 0xA5, kDesign = 0xAB, kActionA = 0xAA, kActionB = 0xA3, kBack = 0xA6;
constexpr uint32_t kUndo = 0xA1, kRedo = 0xA2;
// These two are answered by elementBounds from the grid's hit regions, because the cells are drawn
// by hand and have no window of their own.
constexpr uint32_t kRoomCell = 0x502BBF02, kDeckCell = 0x502BBF03;

// A subsort button of a list: 0xB in bits 12 to 15, 0 in bits 0 to 3.
bool isSubsortButton(uint32_t id) { return ((id >> 12) & 0xF) == 0xB && (id & 0xF) == 0; }
// Button 0xB250 gives subsort 5.
int32_t subsortOf(uint32_t id) { return static_cast<int32_t>((id >> 4) & 0xF); }
// The next four bits up: 0xB250 gives 2, and 0xA900 gives 9.
int32_t categoryOf(uint32_t id) { return static_cast<int32_t>((id >> 8) & 0xF); }

// Tells which drawn windows count as solid for the pointer: bitmaps, generic windows and classes
// written as a hex number. Other windows, such as text, leave the lot reachable around them.
bool hidesTheLot(const UiScriptElement& element) {
    const std::string clsid = element.attributeOr("clsid", "");
    return clsid == "VXWinBMP" || clsid == "VXWinGen" || clsid.rfind("0x", 0) == 0;
}

// A script's areas may hold any 32-bit numbers: sums of them are taken in 64 bits and kept
// to 32.
int32_t clamped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void setArea(UiScriptElement& element, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    element.setAttribute("area", formatAreaString(clamped(x0), clamped(y0), clamped(x1), clamped(y1)));
}

}  // namespace

// Decides which grid cells get the green mark. Coverings, objects and fences match by their
// selection alone, so a tool that replaces them has to clear those pointers.
bool BuildMode::isCurrentItem(const BuildPanelItem& item) const {
    // Null matches nothing; otherwise a cell without a covering would look current whenever no
    // covering is selected.
    const auto same = [](const auto* a, const auto* b) { return a && a == b; };
    if (same(item.covering, selectedCovering) || same(item.objectEntry, selectedObject) ||
        same(item.fence, selectedFence))
        return true;
    if (same(item.terrainPaint, selectedPaint) && currentTool == BuildTool::Terrain) return true;
    // A plain terrain cell is current only while no paint is selected, so a paint and its tool are
    // not marked together.
    if (item.kind == BuildTool::Terrain && !item.terrainPaint && currentTool == BuildTool::Terrain && !selectedPaint &&
        item.terrainTool == terrainMode)
        return true;
    // Roof pattern cells are left out here: picking one applies it at once and leaves no selection
    // behind.
    if (item.kind == BuildTool::Roof && !item.roofPattern && currentTool == BuildTool::Roof && item.roofStyle == roofStyle)
        return true;
    if (item.kind == BuildTool::Foundation && currentTool == BuildTool::Foundation && item.variant == foundationKind)
        return true;
    if (same(item.stairs, selectedStairs) && currentTool == BuildTool::Stairs) return true;
    if (same(item.dormer, selectedDormer) && currentTool == BuildTool::Dormer) return true;
    if (same(item.fenceArch, selectedFenceArch) && currentTool == BuildTool::FenceArch) return true;
    if (same(item.fireplace, selectedFireplace) && currentTool == BuildTool::Fireplace) return true;
    // What remains are cells known by their kind alone, such as wall or room. Foundation, terrain
    // and roof were settled above, where their variant, mode or style also counts.
    const bool noEntry = !item.covering && !item.objectEntry && !item.fence && !item.terrainPaint && !item.stairs &&
                         !item.dormer && !item.fenceArch && !item.fireplace;
    return noEntry && item.kind != BuildTool::Foundation && item.kind != BuildTool::Terrain &&
           item.kind != BuildTool::Roof && item.kind == currentTool;
}

// Draws text through a throwaway text window, so labels use the same fonts and alignment as the
// scripted panel. Position and size are cut to whole pixels.
void BuildMode::drawLabel(UiScreen& screen, const std::string& text, float x, float y, float width, float height,
                          const std::string& align, const std::string& colour) const {
    if (!ui || !fonts) return;
    const UiScriptElement label{
        "LEGACY",
        {{"clsid", "VXWinText"},
         {"caption", text},
         {"font", "LiveModePanelPuck"},
         {"forecolor", colour},
         {"align", align},
         {"winflag_visible", "yes"},
         {"area", formatAreaString(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height))}},
        {}};
    const UiWidgetOverrides none;
    buildUiWindows(label, static_cast<int32_t>(x), static_cast<int32_t>(y), *ui, *fonts, screen, &none);
}

// Works in a fixed order: place the script's elements, choose what is shown, draw, then read the
// hit regions from the rectangles the drawing recorded. A region taken before buildUiWindows would
// have no rectangle.
UiScreen BuildMode::screen(int width, int height) {
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    lastLayoutWidth = width;
    lastLayoutHeight = height;
    // Cleared before the early return, so a hidden panel leaves no regions or solid rectangles
    // behind.
    hitRegions.clear();
    opaqueRects.clear();
    if (!panelReady || !panelShown) return screen;
    const bool changed = panelChanged;

    const std::vector<BuildPanelItem> items = catalogItems();
    // This one subsort shows the roof options window in place of the item grid.
    const bool roofOptions = category == 9 && subsort == 5;
    const bool gridShown = category != 0 && !roofOptions;
    // Category 5 gives (5 + 0xB0) * 256 = 0xB500, the id of its list.
    const uint32_t listId = category == 0 ? kCategories : static_cast<uint32_t>(category + 0xB0) * 256;
    UiScriptElement& panel = panelScript.elements.front();
    UiScriptElement* catalogWindow = panel.findById(kCatalog);
    UiScriptElement* list = catalogWindow ? catalogWindow->childById(listId) : nullptr;
    UiScriptElement* gridFrame = panel.findById(kGridFrame);
    UiScriptElement* roofWindow = panel.findById(kRoofOptions);
    UiScriptElement* listBody = panel.findById(kListBody);
    UiScriptElement* listCap = panel.findById(kListCap);

    // The frame follows the open list's right edge.
    if (catalogWindow && list) {
        // The list's area is relative to its window, hence the sum: a window at 100 with a list
        // ending at 80 puts the edge at 180, and the frame starts at 179. The script itself is
        // changed, but each area is set from the edge and its own width, so repeated draws do not
        // drift.
        const int64_t edge = int64_t{catalogWindow->area().x0} + list->area().x1;
        for (UiScriptElement* moved : {gridFrame, roofWindow}) {
            if (!moved) continue;
            const UiArea a = moved->area();
            setArea(*moved, edge - 1, a.y0, edge - 1 + (int64_t{a.x1} - a.x0), a.y1);
        }
        if (listBody) {
            // The body keeps its left side and stretches to the edge, one pixel less beside the
            // grid. It never ends left of its start; a body without width is hidden further down.
            const UiArea a = listBody->area();
            setArea(*listBody, a.x0, a.y0, std::max<int64_t>(a.x0, gridShown ? edge - 1 : edge), a.y1);
        }
        if (listCap) {
            const UiArea a = listCap->area();
            setArea(*listCap, edge, a.y0, edge + (int64_t{a.x1} - a.x0), a.y1);
        }
    }

    // The panel sits where the live panel's anchor says, with the live panel on the
    // bottom edge.
    const UiScriptElement& live = catalogScript.elements.front();
    // The top of the live panel: with a height of 600 and a live panel 100 high this is 500, and
    // without anchors the build panel starts at 363.
    const int64_t base = int64_t{height} - (int64_t{live.area().y1} - live.area().y0);
    int32_t ox = 8, oy = clamped(base - 137);
    const UiScriptElement* liveAnchor = live.childById(kLiveAnchor);
    const UiScriptElement* anchor = panel.childById(kAnchor);
    if (liveAnchor && anchor) {
        // Lines the two anchors up: a live anchor at 20 and a panel anchor at 5 put the panel at
        // 20 - 5 + 8 = 23.
        ox = clamped((int64_t{liveAnchor->area().x0} - anchor->area().x0) + 8);
        oy = clamped((int64_t{liveAnchor->area().y0} - anchor->area().y0) + base);
    }

    UiDrawnRects drawn;
    // Visibility and button states go through overrides, which last for this draw only and leave
    // the script's own attributes alone.
    UiWidgetOverrides overrides;
    overrides.drawn = &drawn;
    const auto hide = [&](const UiScriptElement* e) {
        if (e) overrides.hidden.insert(e);
    };
    const auto show = [&](const UiScriptElement* e) {
        if (e) overrides.shown.insert(e);
    };
    const auto state = [&](const UiScriptElement* e, int32_t s) {
        if (e) overrides.states[e] = s;
    };
    for (const uint32_t id : {0xB2u, 0xB3u, 0xA7u, 0xA9u}) hide(panel.findById(id));
    if (roofOptions) show(roofWindow);
    else hide(roofWindow);
    if (gridShown) {
        hide(listCap);
        show(gridFrame);
    } else {
        show(listCap);
        hide(gridFrame);
    }
    if (listBody && listBody->area().x1 <= listBody->area().x0) hide(listBody);
    if (gridFrame)
        for (const uint32_t id : {0x2000u, 0x4000u}) hide(gridFrame->childById(id));
    // Only the open category's list stays; its sibling lists share the same window and would be
    // drawn with it.
    if (catalogWindow)
        for (const UiScriptElement& child : catalogWindow->children)
            if (&child != list) hide(&child);
    show(panel.findById(kFrame));
    show(list);
    if (roofWindow) state(roofWindow->childById(kPreserveRoofs), preserveRoofs ? 2 : 1);
    // Subsort 1 is not marked as chosen, because its button leads back to the categories.
    if (list && category != 0)
        for (const UiScriptElement& button : list->children)
            if (isSubsortButton(button.id()) && subsortOf(button.id()) == subsort && subsort != 1) state(&button, 2);
    if (const UiScriptElement* categories = catalogWindow ? catalogWindow->childById(kCategories) : nullptr)
        for (const UiScriptElement& button : categories->children)
            if (categoryOf(button.id()) == category) state(&button, 2);
    state(panel.findById(kNoTool), currentTool == BuildTool::None ? 2 : 1);
    state(panel.findById(kDesign), currentTool == BuildTool::Design ? 2 : 1);
    state(panel.findById(kActionB), panelActionBState && panelActionBState() ? 2 : 1);
    // Builder steps that have not been mirrored into undoList yet count too, so the button lights
    // up for them as well.
    const bool undoable = !undoList.empty() || (builder && builder->undoCount() > mirroredSteps);
    // State 2 marks a button as chosen and 1 as idle; 0 is used when there is nothing to undo or
    // redo.
    state(panel.findById(kUndo), undoable ? 1 : 0);
    state(panel.findById(kRedo), redoList.empty() ? 0 : 1);
    buildUiWindows(panel, ox, oy, *ui, *fonts, screen, &overrides);

    // Rounds up to pages of six: 13 items give 3 pages. An empty list still has one page, which
    // keeps the unsigned pages - 1 from wrapping.
    const uint64_t pages = std::max<uint64_t>((items.size() + 5) / 6, 1);
    // The page is limited here, so the next-page click can simply count up and a shorter list
    // pulls the page back.
    page = std::min(page, pages - 1);
    // With funds switched off the largest number stands in, so no price counts as too dear.
    const int64_t funds = vm.fundsOff() ? std::numeric_limits<int64_t>::max() : int64_t{vm.householdFunds()};

    const auto drawnRect = [&](const UiScriptElement* e) { return e ? drawn.find(e) : nullptr; };
    const UiScriptElement* grid = gridFrame ? gridFrame->childById(kGrid) : nullptr;
    if (const UiRect* at = gridShown ? drawnRect(grid) : nullptr) {
        const float gx = at->x0, gy = at->y0;
        for (uint64_t j = 0; j < 6; ++j) {
            const uint64_t i = page * 6 + j;
            if (i >= items.size()) break;
            const BuildPanelItem& item = items[i];
            // Three columns and two rows: cell 4 is column 1, row 1, so it lies at about gx +
            // 122.5 and gy + 72.
            const float x = (gx + 52) + static_cast<float>(j % 3) * 59.333332f + 11.166666f;
            const float y = (gy + 19) + static_cast<float>(j / 3) * 53;
            if (isCurrentItem(item)) screen.addRect({x - 2, y - 2, x + 37, y + 37}, {0.6f, 1, 0.6f, 0.7f});
            // Too dear only dims the picture and reddens the price; the cell keeps its region and
            // can still be picked.
            const bool dear = funds < item.price;
            if (const RgbaImage* picture = cellPicture(item)) {
                screen.addQuad(picture, {x, y, x + 35, y + 35},
                               dear ? std::array<float, 4>{0.45f, 0.45f, 0.45f, 0.8f} : std::array<float, 4>{1, 1, 1, 1});
            }
            drawLabel(screen, fundsText(item.price), x - 8, y + 34, 51, 13, "center", dear ? "(150,40,40)" : "(5,6,113)");
            // The region reaches 12 below the picture to take in part of the price line. Its value
            // is the index in the whole list, not on the page: the third cell of the second page
            // holds 8.
            hitRegions.push_back({x, y, x + 35, y + 47, 6, static_cast<int32_t>(i)});
        }
        for (const auto& [id, kind] : {std::pair{kPreviousPage, 4}, std::pair{kNextPage, 5}})
            if (const UiRect* r = drawnRect(grid->childById(id))) hitRegions.push_back({r->x0, r->y0, r->x1, r->y1, kind, 0});
    }

    // An element that is absent or was not drawn gets no region, so it cannot be clicked.
    const auto region = [&](const UiScriptElement* e, int32_t kind, int32_t value) {
        if (const UiRect* r = drawnRect(e)) hitRegions.push_back({r->x0, r->y0, r->x1, r->y1, kind, value});
    };
    region(panel.findById(kNoTool), 7, 0);
    if (roofOptions && roofWindow) {
        // Values from 0 up are passed to runAutoRoof by handleClick; -1 stands for the switch that
        // preserves roofs.
        const std::pair<uint32_t, int32_t> options[] = {{0xC100, 1}, {0xC200, 2}, {0xC500, 3}, {0xC600, 4},
                                                        {0xC700, 5}, {0xC300, 0}, {kPreserveRoofs, -1}};
        for (const auto& [id, value] : options) region(roofWindow->childById(id), 13, value);
    }
    region(panel.findById(kDesign), 10, 0);
    region(panel.findById(kActionA), 11, 0);
    region(panel.findById(kActionB), 12, 0);
    region(panel.findById(kBack), 3, 0);
    region(panel.findById(kUndo), 8, 0);
    region(panel.findById(kRedo), 9, 0);
    if (catalogWindow) {
        if (category == 0) {
            if (const UiScriptElement* categories = catalogWindow->childById(kCategories))
                for (const UiScriptElement& button : categories->children) region(&button, 1, categoryOf(button.id()));
        } else if (list) {
            for (const UiScriptElement& button : list->children) {
                if (!isSubsortButton(button.id())) continue;
                const int32_t value = subsortOf(button.id());
                // Subsort 1 becomes a kind 3 region, the same as the back button, so a click on it
                // opens the categories.
                region(&button, value == 1 ? 3 : 2, value == 1 ? 1 : value);
            }
        }
    }
    // Collected before the information panel and the refusal box are drawn, so neither of them
    // takes the pointer from the lot.
    for (const auto& [element, rect] : drawn.entries())
        if (hidesTheLot(*element)) opaqueRects.push_back(rect);

    if (hoveredItem && !optionsScript.elements.empty()) {
        UiScriptElement& info = optionsScript.elements.front();
        // The description gets a wider, wrapped area. The values are fixed, so setting them at
        // each draw changes nothing further.
        if (UiScriptElement* text = info.findById(0x4000)) {
            text->setAttribute("area", "(158,36,456,120)");
            text->setAttribute("wrapped", "yes");
        }
        if (UiScriptElement* hidden = info.findById(0x5000)) hidden->setAttribute("winflag_visible", "no");
        const int64_t infoHeight = std::max<int64_t>(int64_t{info.area().y1} - info.area().y0, 0);
        UiWidgetOverrides infoOverrides;
        infoOverrides.drawn = &drawn;
        const auto text = [&](uint32_t id, const std::string& value) {
            if (const UiScriptElement* e = info.findById(id)) infoOverrides.texts[e] = value;
        };
        text(0x3000, hoveredItem->name);
        text(0x4000, hoveredItem->description);
        text(0x6000, "");
        if (const UiScriptElement* frame = info.findById(0x8000))
            if (const UiScriptElement* picture = frame->childById(0x8001))
                if (const RgbaImage* image = cellPicture(*hoveredItem)) infoOverrides.images[picture] = image;
        for (const uint32_t id : {0x9000u, 0xA000u})
            if (const UiScriptElement* e = info.childById(id)) infoOverrides.hidden.insert(e);
        // Measured from its own height so that its bottom stays put: with oy at 400 and a height
        // of 120 it runs from 372 to 492.
        buildUiWindows(info, clamped(int64_t{ox} + 205), clamped(int64_t{oy} + 96 - infoHeight - 4), *ui,
                       *fonts, screen, &infoOverrides);
        if (const UiRect* r = drawnRect(info.childById(2)))
            drawLabel(screen, fundsText(hoveredItem->price), r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, "center",
                      "(5,6,113)");
    }

    if (statusMessage.size() >= 6 && statusMessage.compare(0, 6, "cannot") == 0) {
        // Cuts at the semicolon, drops the eight characters of "cannot: " and then the bracketed
        // reason: "cannot: No room (wall in the way); funds" leaves "No room".
        std::string text = statusMessage.substr(0, statusMessage.find(';'));
        text.erase(0, std::min<size_t>(8, text.size()));
        if (text.size() > 1) text = text.substr(0, text.find(" ("));
        // The width is an estimate of 7 per character plus a margin: "No room" gives 61.
        const float w = 7.0f * static_cast<float>(text.size()) + 12, h = 22;
        const simd_float2 at = pointer ? *pointer : simd_float2{static_cast<float>(width) / 2, static_cast<float>(height) / 2};
        // The box hangs to the lower right of the pointer, or of the middle when no pointer is
        // known. It is pushed in from the right and bottom edges; the left margin of 4 wins when
        // the text is wider than the screen.
        const float x0 = std::max(4.0f, std::min(static_cast<float>(width) - w - 4, at.x + 14));
        const float y0 = std::min(static_cast<float>(height) - 26, at.y + 14);
        screen.addRect({x0, y0, x0 + w, y0 + h}, {0.69803923f, 0.75686276f, 1, 0.9f});
        drawLabel(screen, text, x0, y0 + 3, w, 18, "center", "(5,6,113)");
    }

    if (designTool) designTool->drawPanel(screen, width, height);
    // Taken last, because drawn now also holds the windows of the information panel.
    hitAreas = collectHitAreas(drawn);
    if (changed) ++panelVersion;
    // Laid out at the size the scene hit-tests with: the layout holds until the next change.
    if (width == layoutSize.width && height == layoutSize.height) panelChanged = false;
    return screen;
}

// Draws the panel only for its side effects and throws the picture away. Code that reads the
// regions calls this first, since a changed page or category leaves them stale.
void BuildMode::ensureLayout() {
    if (layoutSize.width <= 0 || layoutSize.height <= 0) return;
    if (lastLayoutWidth == layoutSize.width && lastLayoutHeight == layoutSize.height && !hitRegions.empty() && !panelChanged) return;
    (void)screen(layoutSize.width, layoutSize.height);
}

void BuildMode::hoverPanel(simd_float2 p) {
    // Kept even while the panel is hidden, because the refusal box is placed by it.
    pointer = p;
    if (!panelShown) return;
    ensureLayout();
    std::optional<BuildPanelItem> candidate;
    const std::vector<BuildPanelItem> items = catalogItems();
    for (const PanelHitRegion& region : hitRegions) {
        if (region.kind != 6 || !region.contains(p)) continue;
        if (region.value >= 0 && static_cast<size_t>(region.value) < items.size())
            candidate = items[static_cast<size_t>(region.value)];
    }
    // catalogItems builds new items at each call, so cells are compared by sameCell. Only a real
    // change asks for a new layout; otherwise each pointer move would redraw the panel.
    const bool change = hoveredItem.has_value() != candidate.has_value() ||
                        (hoveredItem && candidate && !hoveredItem->sameCell(*candidate));
    if (!change) return;
    hoveredItem = std::move(candidate);
    panelChanged = true;
}

std::optional<UiRect> BuildMode::elementBounds(uint32_t window, int container) {
    if (!panelShown) return std::nullopt;
    ensureLayout();
    // Searches the cells laid out at present: the answer is empty when the wanted cell is on
    // another page or in another category.
    if (container == 3 && (window == kRoomCell || window == kDeckCell)) {
        const std::vector<BuildPanelItem> items = catalogItems();
        for (const PanelHitRegion& region : hitRegions) {
            if (region.kind != 6 || region.value < 0 || static_cast<size_t>(region.value) >= items.size()) continue;
            const BuildPanelItem& item = items[static_cast<size_t>(region.value)];
            const bool match = window == kRoomCell ? item.kind == BuildTool::Room
                                                   : item.kind == BuildTool::Foundation && item.variant == 1;
            if (match) return UiRect{region.x0, region.y0, region.x1, region.y1};
        }
        return std::nullopt;
    }
    return hitAreaRect(hitAreas, window, static_cast<uint32_t>(container));
}

bool BuildMode::isOverPanel(simd_float2 p) {
    if (!panelShown) return false;
    // While the design tool is open the whole screen counts as panel, so the pointer does not
    // reach the lot.
    if (designTool && designTool->isOpen()) return true;
    ensureLayout();
    // Left and top edges belong to the rectangle, right and bottom do not: one from 10 to 20 holds
    // 10 but not 20.
    const auto inside = [&](const UiRect& r) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; };
    return std::any_of(hitRegions.begin(), hitRegions.end(), [&](const PanelHitRegion& r) { return r.contains(p); }) ||
           std::any_of(opaqueRects.begin(), opaqueRects.end(), inside);
}

// Turns a cell into a tool. What the cell points to is mostly asked before its kind, and the order
// matters for roofs: a pattern cell must be caught before the test for the roof kind. Anything
// left over selects the wall or room tool.
void BuildMode::pickItem(const BuildPanelItem& item) {
    if (item.covering) selectCovering(*item.covering);
    else if (item.fence) selectFence(*item.fence);
    else if (item.objectEntry) holdBuildObject(*item.objectEntry);
    else if (item.kind == BuildTool::Foundation) selectFoundation(item.variant);
    else if (item.kind == BuildTool::Pool) selectPoolTool();
    else if (item.stairs) selectStairs(*item.stairs);
    else if (item.dormer) selectDormer(*item.dormer);
    else if (item.fireplace) holdFireplace(*item.fireplace);
    else if (item.fenceArch) {
        // The running action ends before the state changes. The pointers cleared below would
        // otherwise keep marking their old cells, because isCurrentItem does not ask for the tool
        // with coverings, objects and fences.
        endToolAction();
        currentTool = BuildTool::FenceArch;
        selectedFenceArch = item.fenceArch;
        selectedCovering = nullptr;
        selectedObject = nullptr;
        selectedFence = nullptr;
        selectedPaint = nullptr;
        setStatus(item.fenceArch->name + " (" + fundsText(item.fenceArch->price) + "): click a fence");
    } else if (item.roofPattern) {
        reportResult(builder->setRoofPattern(item.roofPattern->guid));
    } else if (item.kind == BuildTool::Roof) {
        selectRoofTool(item.roofStyle);
    } else if (item.kind == BuildTool::Terrain) {
        // A negative terrain tool is taken as mode 0.
        selectTerrainTool(std::max(item.terrainTool, 0), item.terrainPaint);
    } else {
        selectWallTool(item.kind == BuildTool::Room);
    }
}

// An open design tool is asked first, then the regions, then the solid rectangles. The result
// tells the caller whether the click is used up or may go on to the lot.
bool BuildMode::handleClick(simd_float2 p) {
    if (!panelReady || !panelShown) return false;
    ensureLayout();
    if (designTool && designTool->isOpen() && designTool->command(p)) {
        panelChanged = true;
        return true;
    }
    const auto inRegion = [&] {
        return std::any_of(hitRegions.begin(), hitRegions.end(), [&](const PanelHitRegion& r) { return r.contains(p); });
    };
    // A click that is not allowed is swallowed on a button or cell, without any action.
    if (clickAllowed && !clickAllowed(p) && inRegion()) return true;
    // A copy, because an action may lay the panel out again, which clears hitRegions while the
    // loop still reads its region.
    const std::vector<PanelHitRegion> regions = hitRegions;
    for (const PanelHitRegion& region : regions) {
        if (!region.contains(p)) continue;
        // Done before the action, so that a refusal the action itself reports stays on the screen.
        clearRefusal();
        switch (region.kind) {
            case 1:
                selectCategory(region.value, 0);
                // Opening category 1 also takes up the wall tool, so the player can draw at once.
                if (region.value == 1) selectWallTool(false);
                break;
            case 2:
                subsort = region.value;
                page = 0;
                if (category == 6 && region.value == 2) selectRailingTool();
                break;
            case 3: selectCategory(0, 0); break;
            // The page is unsigned: going back from 0 must stay at 0 and not wrap to a huge
            // number.
            case 4: page = page > 0 ? page - 1 : 0; break;
            // No upper limit here; the next layout brings the page back to the last one.
            case 5: ++page; break;
            case 6: {
                // The region holds only an index, so the list is built again and the index checked
                // against it before use.
                const std::vector<BuildPanelItem> items = catalogItems();
                if (region.value >= 0 && static_cast<size_t>(region.value) < items.size())
                    pickItem(items[static_cast<size_t>(region.value)]);
                break;
            }
            case 7: dropTool(); break;
            case 8: undo(); break;
            case 9: redo(); break;
            case 10: selectDesignTool(); break;
            case 11:
                if (panelActionA) panelActionA();
                break;
            case 12:
                if (panelActionB) panelActionB();
                break;
            case 13:
                if (region.value >= 0) {
                    runAutoRoof(region.value);
                } else {
                    preserveRoofs = !preserveRoofs;
                    setStatus(preserveRoofs ? "auto roof: preserve existing roofs" : "auto roof: replace its roofs");
                }
                break;
            default: break;
        }
        // Counted after the action, so the log line shows the items of the category or subsort
        // just opened.
        const size_t count = catalogItems().size();
        const char* word = region.kind == 6 ? "item" : region.kind == 1 ? "category" : region.kind == 2 ? "subsort" : "button";
        std::printf("quolvet: build panel: %s %d (%zu items)\n", word, region.value, count);
        std::fflush(stdout);
        // Set for whichever region was hit, so the next ensureLayout rebuilds the regions to fit
        // the new state. The first region that contains the point ends the search.
        panelChanged = true;
        return true;
    }
    const auto inside = [&](const UiRect& r) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; };
    // A click on the panel's bare background does nothing but still counts as taken, so it does
    // not build on the lot behind it.
    return std::any_of(opaqueRects.begin(), opaqueRects.end(), inside);
}

}  // namespace qvt
