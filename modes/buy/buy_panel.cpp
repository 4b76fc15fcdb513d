// Buy mode's catalog window: tabs by function or room, categories and subsorts, a paged
// grid of thumbnails with prices, the tools, undo and redo, the tooltip of the item under
// the pointer and the message of a placement that fails.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/buy/buy_mode.h"
#include "platform/environment.h"
#include "res/string_table.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kFunctionTab = 0x2C584E6C, kRoomTab = 0x4C578F23;
constexpr uint32_t kFunctionMode = 0xA00, kRoomMode = 0xC00;
constexpr uint32_t kFunctionCategories = 0xA000, kRoomCategories = 0xC000, kRoomSubsorts = 0xD000;
constexpr uint32_t kGridHolder = 0x898F42CD, kGridCollapsed = 0x1000, kGridExpanded = 0x2000;
constexpr uint32_t kHand = 0xCC607031, kEyedropper = 0xCC607032, kDesign = 0xCC607030;
constexpr uint32_t kUndo = 0xCC607033, kRedo = 0xCC607034, kHookOne = 0xCC607035, kHookTwo = 0xCC607036;
// Maps the number in a room window's id (1 to 9) to the catalog's room category: number 1 gives 3,
// number 7 gives 0. The values 0 to 8 each occur once, so no two windows lead to the same room.
constexpr int kRoomTable[9] = {3, 5, 4, 6, 7, 1, 0, 8, 2};

// The subsort bit of button n (bits 4..7 of its id) in a function category (0-based); -1
// for none.
int subsortBit(int category, int button) {
    // Also keeps the index button - 2 within the eight columns below.
    if (button < 2 || button > 9) return -1;
    // A 0 here is a real answer, the mask that filters nothing, so callers must test for -1 and
    // not for zero.
    static constexpr int kRows[5][8] = {
        {1, 2, 4, 8, 128, 0, 16, -1},   // 1-5 and others
        {1, 2, 32, 8, 128, 0, 16, 4},   // 6
        {-1, -1, 8, 2, 16, 128, 0, -1}, // 7
        {1, 2, 8, 4, 128, 0, 16, -1},   // 8
        {1, -1, 2, 4, 128, 0, 8, -1},   // 9
    };
    const int number = category + 1;
    // Category 5 is number 6 and takes row 1, where button 9 gives 4; in row 0 the same button has
    // no subsort.
    const int row = number == 6 ? 1 : number == 7 ? 2 : number == 8 ? 3 : number == 9 ? 4 : 0;
    return kRows[row][button - 2];
}

// Button id 0xB130 gives 3.
int buttonNumber(uint32_t id) { return static_cast<int>((id >> 4) & 0xF); }
// The number that a category or room window carries in its id: 0xB300 gives 3.
int digitOf(uint32_t id) { return static_cast<int>((id >> 8) & 0xF); }

// The right and bottom edges are outside, so two areas that share an edge never both claim a point
// and an area of no size claims none.
bool inside(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// Picks the window classes whose rectangles block clicks as panel background. The rfind at
// position 0 is a test for the prefix "0x"; an element with no clsid does not count.
bool panelClass(const UiScriptElement& element) {
    const std::string clsid = element.attributeOr("clsid", "");
    return clsid == "VXWinBMP" || clsid == "VXWinGen" || clsid.rfind("0x", 0) == 0;
}

}  // namespace

// The list behind the grid, the page count and the item clicks. It is empty until a category is
// chosen in the current tab, and its order must be the same at drawing and at the click, since a
// hit area stores an index into it.
std::vector<const ObjectCatalogEntry*> BuyMode::visibleItems() const {
    std::vector<const ObjectCatalogEntry*> out;
    if (sortMode == 0 && functionCategory >= 0) {
        out = catalog_.byFunction(functionCategory, -1);
        // An entry stays if it shares at least one bit with the mask; mask 0 skips the filter and
        // keeps the whole category.
        if (functionMask != 0)
            std::erase_if(out, [this](const ObjectCatalogEntry* e) { return (e->functionSubsort & functionMask) == 0; });
    } else if (sortMode == 1 && roomCategory >= 0) {
        // Rooms are narrowed by the entry's function flags, not by its function subsort.
        out = catalog_.byRoom(roomCategory, -1);
        if (roomMask != 0)
            std::erase_if(out, [this](const ObjectCatalogEntry* e) { return (e->functionFlags & roomMask) == 0; });
    }
    return out;
}

// The hit areas come out of drawing, so input that arrives before a draw, after a resize or after
// a change has to run the drawing once. The result goes to a scratch screen that is dropped; what
// matters is the lists that drawPanel fills on the way.
void BuyMode::ensurePanel() {
    if ((screenWidth > 0 && (screenWidth != builtWidth_ || screenHeight != builtHeight_)) || hitAreas_.empty() || dirty_) {
        UiScreen scratch;
        drawPanel(scratch, screenWidth, screenHeight);
    }
}

void BuyMode::hoverPanel(simd_float2 point) {
    // The position is kept even while the mode is inactive, because the message of a failed
    // placement is put beside it.
    pointer_ = point;
    hasPointer_ = true;
    if (!active_) return;
    ensurePanel();
    const ObjectCatalogEntry* hovered = nullptr;
    for (const ItemSlot& slot : itemSlots_)
        if (inside(point.x, point.y, slot.x0, slot.y0, slot.x1, slot.y1)) hovered = slot.entry;
    // Redraws on a change of item, not on each move, since both the highlight and the tooltip
    // depend on hoveredEntry_.
    if (hovered != hoveredEntry_) {
        hoveredEntry_ = hovered;
        markDirty();
    }
    // The failure message follows the pointer, so here each move needs a new drawing.
    if (heldId_ != 0 && !lastTest_.ok) markDirty();
}

bool BuyMode::isOverPanel(simd_float2 point) {
    if (!active_) return false;
    // While a design is open the whole screen counts as panel, even outside the design window.
    if (design_->isOpen()) return true;
    ensurePanel();
    for (const HitArea& a : hitAreas_)
        if (inside(point.x, point.y, a.x0, a.y0, a.x1, a.y1)) return true;
    for (const UiRect& r : panelRects_)
        if (inside(point.x, point.y, r.x0, r.y0, r.x1, r.y1)) return true;
    return false;
}

// Reads the rectangles saved at the end of the last drawPanel, so the answer matches the layout on
// screen. Gives nothing while the mode is inactive.
std::optional<UiRect> BuyMode::elementBounds(uint32_t windowId, uint32_t containerId) {
    if (!active_) return std::nullopt;
    ensurePanel();
    return hitAreaRect(elementRects_, windowId, containerId);
}

// Carries out one hit area. The kind numbers are a private agreement with drawPanel and
// drawItemGrid, which store them, and the meaning of value depends on the kind: a tab, a category,
// a mask, an item index or a tool.
void BuyMode::panelAction(const HitArea& area) {
    const int value = area.value;
    switch (area.kind) {
        case 1:
            sortMode = value;
            // Both tabs lose their category and mask, so a switch of tab starts at the list of
            // categories.
            functionCategory = roomCategory = -1;
            functionMask = roomMask = 0;
            page = 0;
            break;
        case 2:
            functionCategory = value;
            functionMask = 0;
            page = 0;
            break;
        case 3:
            // The value comes from subsortBit and may be 0, which shows the whole category again.
            functionMask = value;
            page = 0;
            break;
        case 4:
            roomCategory = value;
            roomMask = 0;
            page = 0;
            break;
        case 5:
            // A second click on the same subsort clears it, unlike the function subsorts, which
            // are simply set.
            roomMask = roomMask == value ? 0 : value;
            page = 0;
            // A subsort that matches nothing in this room is dropped at once, so the grid falls
            // back to the full room instead of going blank.
            if (visibleItems().empty()) roomMask = 0;
            break;
        // Back to the list of categories; which pair is cleared depends on the tab.
        case 6:
            if (sortMode == 1) {
                roomCategory = -1;
                roomMask = 0;
            } else {
                functionCategory = -1;
                functionMask = 0;
            }
            page = 0;
            break;
        case 7:
            if (page > 0) --page;
            break;
        // There is no upper limit here; drawPanel clamps the page to the last one when it next
        // lays out the grid.
        case 8: ++page; break;
        case 9:
            expanded = !expanded;
            // An expanded page holds 12 items and a collapsed one 6, so the page is converted to
            // keep about the same items in view. Collapsed page 5 starts at item 30 and becomes
            // expanded page 2, items 24 to 35; collapsing again gives page 4, which starts at 24.
            page = expanded ? page / 2 : page * 2;
            playSound(expanded ? "ui_panel_expand" : "ui_panel_collapse");
            break;
        case 10: {
            const std::vector<const ObjectCatalogEntry*> items = visibleItems();
            // The index counts from the start of the whole list, not of the page, and is checked
            // again because the list is built anew here.
            if (value >= 0 && static_cast<size_t>(value) < items.size()) holdNew(*items[static_cast<size_t>(value)]);
            break;
        }
        case 11: selectTool(value); break;
        case 12: undo(); break;
        case 13: redo(); break;
        case 14:
            if (firstButtonHook) firstButtonHook();
            break;
        case 15:
            if (secondButtonHook) secondButtonHook();
            break;
        default: break;
    }
}

// Returns true when the click is used up. The order matters: the design window lies on top and is
// asked first, then the gate, then the controls, and last the bare background.
bool BuyMode::handleClick(simd_float2 point) {
    if (!uiReady_ || !active_) return false;
    ensurePanel();
    if (design_->command(point)) {
        markDirty();
        return true;
    }
    // When the gate refuses the point, a click on a control is swallowed without its action. A
    // click elsewhere goes on to the background test below.
    if (gateHook && !gateHook(point)) {
        for (const HitArea& a : hitAreas_)
            if (inside(point.x, point.y, a.x0, a.y0, a.x1, a.y1)) return true;
    }
    for (const HitArea& a : hitAreas_) {
        if (!inside(point.x, point.y, a.x0, a.y0, a.x1, a.y1)) continue;
        const HitArea area = a;  // the action may rebuild the areas
        panelAction(area);
        const char* what = area.kind == 10  ? "item"
                           : area.kind == 2 ? "function"
                           : area.kind == 3 ? "subsort"
                           : area.kind == 4 ? "room"
                                            : "button";
        // The count is taken after the action, so it shows the size of the list the click led to.
        std::printf("quolvet: buy panel: %s %d (%zu items)\n", what, area.value, visibleItems().size());
        std::fflush(stdout);
        markDirty();
        return true;
    }
    // Background between the controls also takes the click, so the caller is told it is used and
    // does not act on what lies behind the panel.
    for (const UiRect& r : panelRects_) {
        if (!inside(point.x, point.y, r.x0, r.y0, r.x1, r.y1)) continue;
        if (env::isSet("QVT_DEBUG_BUY"))
            std::fprintf(stderr, "buy: press (%.0f, %.0f) taken by panel rect (%.0f %.0f %.0f %.0f)\n", point.x, point.y,
                         r.x0, r.y0, r.x1, r.y1);
        return true;
    }
    return false;
}

// Builds a one-element text window on the fly and draws it through the same path as the scripted
// windows. Position and size are cut to whole pixels, and with no overrides passed the label
// leaves no rectangle behind.
void BuyMode::drawLabel(UiScreen& screen, const std::string& text, float x, float y, float w, float h,
                        const std::string& align, const std::string& colour) {
    UiScriptElement label;
    label.name = "LEGACY";
    label.attributes = {{"clsid", "VXWinText"},
                        {"caption", text},
                        {"font", "LiveModePanelPuck"},
                        {"forecolor", colour},
                        {"align", align},
                        {"winflag_visible", "yes"},
                        {"area", formatAreaString(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h))}};
    buildUiWindows(label, static_cast<int32_t>(x), static_cast<int32_t>(y), resources_, fonts_, screen, nullptr);
}

std::string BuyMode::ratingsLine(const ObjectCatalogEntry& entry) const {
    // Place i holds the string number of the label for rating word i; the order of the strings
    // differs from that of the words.
    static constexpr size_t kLabels[7] = {2, 6, 10, 14, 4, 8, 16};
    const StringTable* table = resources_.stringTable(0x7F96C284, 130);
    std::string line;
    for (size_t i = 0; i < 7; ++i) {
        // The word is read as signed: 0xFFFE means -2.
        const auto rating = static_cast<int16_t>(entry.words80to86[i]);
        if (rating == 0) continue;
        std::string label = table ? table->get(kLabels[i], uiLanguageCode()) : std::string();
        // Text from the first '|' on is not part of the label.
        if (const size_t bar = label.find('|'); bar != std::string::npos) label.resize(bar);
        if (!line.empty()) line += "   ";
        // std::to_string writes the minus itself, so a sign is added just for gains: 3 becomes
        // "+3" and -2 stays "-2".
        line += label + " " + (rating > 0 ? "+" : "") + std::to_string(rating);
    }
    return line;
}

// Draws one page of three columns and records for each item both a slot, used for hovering, and a
// hit area, used for clicks. The rows agree with perPage: 6 items fill 2 rows and 12 fill 4.
void BuyMode::drawItemGrid(UiScreen& screen, float x, float y, const std::vector<const ObjectCatalogEntry*>& items,
                           size_t first, size_t perPage) {
    const int rows = expanded ? 4 : 2;
    const float height = expanded ? 196.0f : 100.0f;
    // The height is shared among the rows after 6 pixels for each gap: (100 - 6) / 2 = 47
    // collapsed, (196 - 18) / 4 = 44.5 expanded.
    const float cell = (height - 6.0f * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    // Twelve pixels of the cell are left for the price, so a thumbnail is 35 wide collapsed and
    // 32.5 expanded; pad then centres it in its column.
    const float thumb = std::min(cell - 12.0f, 57.333332f);
    const float pad = (57.333332f - thumb) / 2;
    const int32_t funds = vm_.householdFunds();
    const bool unlimited = vm_.fundsOff();
    // The second test ends a last page that is not full.
    for (size_t i = 0; i < perPage && first + i < items.size(); ++i) {
        const ObjectCatalogEntry* entry = items[first + i];
        const float left = x + 52 + static_cast<float>(i % 3) * 59.333332f + pad;
        const float top = y + 19 + static_cast<float>(i / 3) * (cell + 6);
        // Being too expensive changes the colours alone: the item still gets its slot and its hit
        // area.
        const bool affordable = unlimited || entry->price <= funds;
        // The frames are drawn before the thumbnail, which then covers all but a border of 2
        // pixels.
        if (heldIsNew_ && heldEntry_ == entry)
            screen.addRect({left - 2, top - 2, left + thumb + 2, top + thumb + 2}, {0.6f, 1, 0.6f, 0.7f});
        if (hoveredEntry_ == entry)
            screen.addRect({left - 2, top - 2, left + thumb + 2, top + thumb + 2}, {1, 1, 1, 0.45f});
        if (const RgbaImage* image = catalog_.thumbnail(*entry))
            screen.addQuad(image, {left, top, left + thumb, top + thumb},
                           affordable ? std::array<float, 4>{1, 1, 1, 1} : std::array<float, 4>{0.45f, 0.45f, 0.45f, 0.8f});
        // The slot reaches down to the full cell height, so the price below the picture reacts to
        // the pointer as well.
        const ItemSlot slot{left, top, left + thumb, top + cell, entry};
        itemSlots_.push_back(slot);
        // The label is 8 pixels wider than the slot on each side to give long prices room.
        drawLabel(screen, formatBuyMoney(entry->price), slot.x0 - 8, slot.y1 - 13, slot.x1 - slot.x0 + 16, 13, "center",
                  affordable ? "(5,6,113)" : "(150,40,40)");
        // Stores the index in the whole list: the third item of collapsed page 2 is 12 + 2 = 14.
        hitAreas_.push_back({slot.x0, slot.y0, slot.x1, slot.y1, 10, static_cast<int>(first + i)});
    }
}

// Lays out and draws the panel and, in the same pass, rebuilds the lists that hovering and
// clicking use. The script is copied, adjusted and built; the rectangles of the built windows are
// then turned into hit areas, and the tooltip, message and design window go on top.
UiScreen& BuyMode::drawPanel(UiScreen& screen, int width, int height) {
    screen.width = width;
    screen.height = height;
    builtWidth_ = width;
    builtHeight_ = height;
    // Cleared before the early return below, so an inactive panel has no areas left to catch a
    // click.
    hitAreas_.clear();
    panelRects_.clear();
    itemSlots_.clear();
    elementRects_.clear();
    if (!uiReady_ || !active_) return screen;
    dirty_ = false;
    const float W = static_cast<float>(width), H = static_cast<float>(height);

    // This is a copy, so the changes of area below do not pile up in the loaded script. The
    // overrides and the drawn rectangles point at elements of this copy and are valid within this
    // call.
    UiScriptElement root = catalogScript_->elements.front();
    const bool byRoom = sortMode == 1;
    // The grid stands to the right of the mode's list.
    const UiScriptElement* modeList = root.findById(byRoom ? kRoomMode : kFunctionMode);
    const int32_t right = modeList ? modeList->area().x1 : 447;
    // Moves the grid to the right edge of the list and keeps its width.
    if (UiScriptElement* grid = root.findById(kGridHolder)) {
        const UiArea a = grid->area();
        grid->setAttribute("area", formatAreaString(right, a.y0, right + a.width(), a.y1));
    }
    // The background is stretched or shrunk to end where the grid begins.
    if (UiScriptElement* back = root.findById(0x4CC48AA6)) {
        const UiArea a = back->area();
        back->setAttribute("area", formatAreaString(a.x0, a.y0, right, a.y1));
    }
    if (UiScriptElement* hide = root.findById(0x4CC48AA4)) hide->setAttribute("winflag_visible", "no");

    const UiScriptElement& frame = frameScript_->elements.front();
    const UiArea frameArea = frame.area();
    const float top = H - static_cast<float>(frameArea.height());
    // Used when one of the two anchors is absent.
    float ox = 8, oy = top - 137;
    const UiScriptElement* frameAnchor = frame.findById(0x4BDEFFAA);
    const UiScriptElement* catalogAnchor = root.findById(0xAAAA);
    // Shifts the catalog so that its anchor lies on the frame's, 8 pixels further right. With the
    // frame's anchor at x 100 and the catalog's at 20, ox is 88, and 88 + 20 = 108.
    if (frameAnchor && catalogAnchor) {
        ox = static_cast<float>(frameAnchor->area().x0 - catalogAnchor->area().x0) + 8;
        oy = static_cast<float>(frameAnchor->area().y0 - catalogAnchor->area().y0) + top;
    }

    UiWidgetOverrides overrides;
    UiDrawnRects drawn;
    overrides.drawn = &drawn;
    const auto element = [&root](uint32_t id) { return root.findById(id); };
    for (const uint32_t id : {0x4CC48AA1u, 0x4CC48AA2u, 0x4CC48AA3u, 0xE00u, 0x2CACE0CDu}) {
        // Of the first two ids the one that belongs to the current tab stays visible; the other
        // ids in the list are hidden in both tabs.
        if (id == (byRoom ? 0x4CC48AA2u : 0x4CC48AA1u)) continue;
        if (const UiScriptElement* e = element(id)) overrides.hidden.insert(e);
    }
    const auto state = [&](uint32_t id, int32_t value) {
        if (const UiScriptElement* e = element(id)) overrides.states[e] = value;
    };
    state(kFunctionTab, byRoom ? kUiStateNormal : kUiStateSelected);
    state(kRoomTab, byRoom ? kUiStateSelected : kUiStateNormal);
    // The hand also counts as selected while an object that already stood on the lot is being
    // moved, but not while a new item is held.
    state(kHand, tool_ == 0 && (heldId_ == 0 || !heldIsNew_) ? kUiStateSelected : kUiStateNormal);
    state(kEyedropper, tool_ == 1 ? kUiStateSelected : kUiStateNormal);
    state(kDesign, tool_ == 2 ? kUiStateSelected : kUiStateNormal);
    if (stateHook && stateHook()) state(kHookTwo, kUiStateSelected);
    state(kUndo, undo_.empty() ? kUiStateDisabled : kUiStateNormal);
    state(kRedo, redo_.empty() ? kUiStateDisabled : kUiStateNormal);

    const UiScriptElement* functionMode = element(kFunctionMode);
    const UiScriptElement* roomMode = element(kRoomMode);
    const UiScriptElement* categoryPanel = nullptr;
    if (!byRoom) {
        if (functionMode) overrides.shown.insert(functionMode);
        if (roomMode) overrides.hidden.insert(roomMode);
        if (functionMode) {
            // Adding 177 (0xB1) and multiplying by 256 builds the id of a category's panel:
            // category 0 gives 0xB100, category 6 gives 0xB700. With no category the list of
            // categories is shown.
            const uint32_t chosen = functionCategory >= 0 ? static_cast<uint32_t>(functionCategory + 177) * 256 : kFunctionCategories;
            for (const UiScriptElement& child : functionMode->children) {
                if (child.id() == chosen) {
                    overrides.shown.insert(&child);
                    if (functionCategory >= 0) categoryPanel = &child;
                } else {
                    overrides.hidden.insert(&child);
                }
            }
            // Mask 0 selects the button whose table entry is 0. Buttons with no subsort give -1,
            // which matches no mask.
            if (categoryPanel)
                for (const UiScriptElement& button : categoryPanel->children)
                    if ((button.id() & 0xF0) != 0x10 && subsortBit(functionCategory, buttonNumber(button.id())) == functionMask)
                        overrides.states[&button] = kUiStateSelected;
        }
    } else {
        if (roomMode) overrides.shown.insert(roomMode);
        if (functionMode) overrides.hidden.insert(functionMode);
        const UiScriptElement* rooms = element(kRoomCategories);
        const UiScriptElement* subsorts = element(kRoomSubsorts);
        // The list of rooms and the subsorts take turns: one is shown exactly when the other is
        // hidden.
        if (rooms) (roomCategory < 0 ? overrides.shown : overrides.hidden).insert(rooms);
        if (subsorts) {
            (roomCategory >= 0 ? overrides.shown : overrides.hidden).insert(subsorts);
            for (const UiScriptElement& child : subsorts->children) {
                const uint32_t id = child.id();
                // Ids of the form 0xEn00 belong to one room each and show just for that room: n =
                // 7 is category 0. Ids 0xDn00 are the subsort buttons, and n = 4 stands for mask
                // 8.
                if ((id & 0xF0FF) == 0xE000 && digitOf(id) >= 1 && digitOf(id) <= 9) {
                    const bool mine = roomCategory >= 0 && kRoomTable[digitOf(id) - 1] == roomCategory;
                    (mine ? overrides.shown : overrides.hidden).insert(&child);
                } else if ((id & 0xF0FF) == 0xD000 && digitOf(id) >= 1 && digitOf(id) <= 9 &&
                           (1 << (digitOf(id) - 1)) == roomMask) {
                    overrides.states[&child] = kUiStateSelected;
                }
            }
        }
    }

    const std::vector<const ObjectCatalogEntry*> items = visibleItems();
    const size_t perPage = expanded ? 12 : 6;
    // Rounds up: 13 items make 3 collapsed pages or 2 expanded ones.
    const size_t pages = (items.size() + perPage - 1) / perPage;
    // This keeps page in range after the next button, a new filter or a change of grid size. The
    // zero case comes first because pages - 1 would wrap around for an empty list.
    page = pages == 0 ? 0 : std::min<uint64_t>(page, pages - 1);
    const UiScriptElement* grid = element(expanded ? kGridExpanded : kGridCollapsed);
    if (const UiScriptElement* unused = element(expanded ? kGridCollapsed : kGridExpanded)) overrides.hidden.insert(unused);

    const UiArea rootArea = root.area();
    // Taking off the root's own origin puts its top left corner at (ox, oy). This call also fills
    // drawn, so everything below that asks for a rectangle has to come after it.
    buildUiWindows(root, static_cast<int32_t>(ox) - rootArea.x0, static_cast<int32_t>(oy) - rootArea.y0, resources_,
                   fonts_, screen, &overrides);

    if (const UiRect* gridAt = grid ? drawn.find(grid) : nullptr)
        drawItemGrid(screen, gridAt->x0, gridAt->y0, items, static_cast<size_t>(page) * perPage, perPage);

    // An element without a drawn rectangle gets no area, so the calls below can name controls of
    // both tabs without checking which is shown.
    const auto area = [&](const UiScriptElement* e, int kind, int value) {
        if (!e) return;
        if (const UiRect* r = drawn.find(e)) hitAreas_.push_back({r->x0, r->y0, r->x1, r->y1, kind, value});
    };
    area(element(kFunctionTab), 1, 0);
    area(element(kRoomTab), 1, 1);
    area(element(kHand), 11, 0);
    area(element(kEyedropper), 11, 1);
    area(element(kDesign), 11, 2);
    area(element(kUndo), 12, 0);
    area(element(kRedo), 13, 0);
    area(element(kHookOne), 14, 0);
    area(element(kHookTwo), 15, 0);
    if (grid) {
        // The two grids number their controls alike: 0x1004 and 0x2004 page back, 0x1005 and
        // 0x2005 page forward, 0x1009 and 0x2009 switch the size.
        const uint32_t base = expanded ? 0x2000 : 0x1000;
        area(grid->findById(base + 4), 7, 0);
        area(grid->findById(base + 5), 8, 0);
        area(grid->findById(base + 9), 9, 0);
    }
    if (const UiScriptElement* categories = element(kFunctionCategories))
        for (const UiScriptElement& child : categories->children)
            if (digitOf(child.id()) >= 1) area(&child, 2, digitOf(child.id()) - 1);
    if (categoryPanel)
        for (const UiScriptElement& button : categoryPanel->children) {
            // Button 1 of a category panel leads back to the categories and has no subsort.
            if ((button.id() & 0xF0) == 0x10) {
                area(&button, 6, 0);
                continue;
            }
            const int bit = subsortBit(functionCategory, buttonNumber(button.id()));
            // Zero must pass, since it is the button that shows the whole category.
            if (bit >= 0) area(&button, 3, bit);
        }
    if (const UiScriptElement* rooms = element(kRoomCategories))
        for (const UiScriptElement& child : rooms->children)
            if (digitOf(child.id()) >= 1 && digitOf(child.id()) <= 9) area(&child, 4, kRoomTable[digitOf(child.id()) - 1]);
    if (const UiScriptElement* subsorts = element(kRoomSubsorts))
        for (const UiScriptElement& child : subsorts->children) {
            const uint32_t id = child.id();
            // Its number is 10, outside the range of the subsort buttons, so it can serve as the
            // way back.
            if (id == 0xDA00)
                area(&child, 6, 0);
            else if ((id & 0xF0FF) == 0xD000 && digitOf(id) >= 1 && digitOf(id) <= 9)
                area(&child, 5, 1 << (digitOf(id) - 1));
        }
    // These rectangles may cover the controls too; that does no harm because handleClick goes
    // through the hit areas first.
    for (const auto& [e, r] : drawn.entries())
        if (panelClass(*e)) panelRects_.push_back(r);

    // The tooltip of the item under the pointer.
    if (hoveredEntry_ && !tooltipScript_->elements.empty()) {
        UiScriptElement tip = tooltipScript_->elements.front();
        if (UiScriptElement* body = tip.findById(0x4000)) {
            body->setAttribute("area", "(158,36,456,120)");
            body->setAttribute("wrapped", "yes");
        }
        UiWidgetOverrides tipOverrides;
        UiDrawnRects tipDrawn;
        tipOverrides.drawn = &tipDrawn;
        for (const uint32_t id : {0x5000u, 0x9000u, 0xA000u})
            if (const UiScriptElement* e = tip.findById(id)) tipOverrides.hidden.insert(e);
        if (const UiScriptElement* e = tip.findById(0x3000)) tipOverrides.texts[e] = hoveredEntry_->catalogName;
        if (const UiScriptElement* e = tip.findById(0x4000)) tipOverrides.texts[e] = hoveredEntry_->description;
        if (const UiScriptElement* e = tip.findById(0x6000)) tipOverrides.texts[e] = ratingsLine(*hoveredEntry_);
        if (const UiScriptElement* holder = tip.findById(0x8000))
            if (const UiScriptElement* image = holder->findById(0x8001))
                if (const RgbaImage* thumb = catalog_.thumbnail(*hoveredEntry_)) tipOverrides.images[image] = thumb;
        const UiArea tipArea = tip.area();
        // Places the tooltip's bottom edge 4 pixels above the top of the grid, which lies higher
        // when expanded: at oy + 5 instead of oy + 92.
        const float tx = ox + 205 - static_cast<float>(tipArea.x0);
        const float ty = oy + (expanded ? 9.0f : 96.0f) - static_cast<float>(tipArea.height()) - 4 - static_cast<float>(tipArea.y0);
        buildUiWindows(tip, static_cast<int32_t>(tx), static_cast<int32_t>(ty), resources_, fonts_, screen, &tipOverrides);
        // Element 2 just marks the place of the price; the label is drawn after the window so that
        // it lies on top.
        if (const UiScriptElement* priceAt = tip.findById(2))
            if (const UiRect* r = tipDrawn.find(priceAt))
                drawLabel(screen, formatBuyMoney(hoveredEntry_->price), r->x0, r->y0, r->width(), r->height(), "center",
                          "(5,6,113)");
    }

    // Why the held object cannot stand where it is.
    if (heldId_ != 0 && !lastTest_.ok && lastTest_.code != 0) {
        std::string text = errorText(lastTest_);
        // Drops a detail in brackets: "Blocked (wall)" becomes "Blocked".
        if (const size_t cut = text.find(" ("); cut != std::string::npos) text.resize(cut);
        // The width is estimated at 8 pixels a byte plus 12 for the margins, so 20 characters give
        // 172.
        const float w = 8.0f * static_cast<float>(text.size()) + 12;
        const simd_float2 at = hasPointer_ ? pointer_ : simd_float2{W / 2, H / 2};
        // The left limit is applied last, so a text wider than the screen still begins at x = 4.
        const float x = std::max(4.0f, std::min(at.x + 14, W - w - 4));
        const float y = std::min(at.y + 14, H - 26);
        screen.addRect({x, y, x + w, y + 22}, {0.69803923f, 0.75686276f, 1, 0.9f});
        drawLabel(screen, text, x, y + 3, w, 18, "center", "(5,6,113)");
    }

    // Drawn last so that it covers the catalog, in line with handleClick, which offers it the
    // click first.
    design_->drawPanel(screen, width, height);
    // Must happen before the function ends, because drawn refers to elements of the local copy.
    elementRects_ = collectHitAreas(drawn);
    return screen;
}

}  // namespace qvt
