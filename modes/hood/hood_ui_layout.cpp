// One frame of the neighborhood's panels: the top panel, the bins bar, the lot tooltip,
// the bins, the lot panel, the story panel, the lot package panel and the tooltip
// message, each a window of the UI's scripts filled through overrides; the buttons and UI
// rectangles are rebuilt on the way.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "media/ui_text.h"
#include "modes/hood/hood_ui.h"

namespace qvt {
namespace {

constexpr uint32_t kTopPanel = 0x4BE6ED7E;
constexpr uint32_t kBinsBar = 0x4BE6ED7D;
constexpr uint32_t kStoryTab = 0xACD99323;
// The order matters: the tab at position i stands for bins panel i + 1.
constexpr std::array<uint32_t, 4> kBinTabs = {0x2BE6F563, 0x4BE6F571, 0x2BF08BEC, 0x2D51756D};
// Each window id is paired with the kind that click receives. Kinds 9, 10, 12, 17 and 18 are
// handled there; 4 to 7 are passed back to the caller.
constexpr std::array<std::pair<uint32_t, int32_t>, 9> kBarButtons = {{{0x2BE6F563, 9},
                                                                      {0x4BE6F571, 10},
                                                                      {0x2BF08BEC, 12},
                                                                      {0x2D51756D, 17},
                                                                      {kStoryTab, 18},
                                                                      {0x2BE6FB48, 4},
                                                                      {0x2BE6FB4E, 5},
                                                                      {0x2BE6FB52, 6},
                                                                      {0x2BE6FB57, 7}}};

// Halves round away from zero, so a free width of 423 gives 212 and a panel 5 units too wide gives
// -3.
float roundedHalf(float value) { return std::round(value / 2); }

// Shows one of the variants and hides the others that exist.
void pickVariant(const UiScriptElement& panel, uint32_t chosen, std::initializer_list<uint32_t> ids,
                 UiWidgetOverrides& overrides) {
    // The chosen variant is shown explicitly and each other listed one hidden, since they share
    // one panel. If chosen is not in the list, all the listed children are hidden.
    for (const uint32_t id : ids) {
        const UiScriptElement* child = panel.childById(id);
        if (!child) continue;
        if (id == chosen) overrides.shown.insert(child);
        else overrides.hidden.insert(child);
    }
}

// Like the two helpers after it, this ignores a null window, so callers can pass the result of
// childById directly even if a script lacks that child.
void setText(UiWidgetOverrides& overrides, const UiScriptElement* window, const std::string& text) {
    if (window) overrides.texts[window] = text;
}

// Only the pointer is stored, so the picture has to stay alive while the overrides are in use. The
// picture caches hold their images through unique_ptr, which keeps the addresses stable as the
// maps grow.
void setImage(UiWidgetOverrides& overrides, const UiScriptElement* window, const RgbaImage* image) {
    if (window && image) overrides.images[window] = image;
}

void hide(UiWidgetOverrides& overrides, const UiScriptElement* window) {
    if (window) overrides.hidden.insert(window);
}

}  // namespace

// Connects the overrides to drawn_ before building, which is where addButton later looks up
// rectangles. For that reason addButton has to come after drawPanel and use the same overrides.
// The panel's own rectangle is added to panelRects, and callers that want a different blocking
// area trim it afterwards.
void HoodUi::drawPanel(UiScreen& screen, const UiScriptElement& panel, float x, float y, UiWidgetOverrides& overrides) {
    overrides.drawn = &drawn_;
    buildUiWindows(panel, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), *resources_, *fonts_,
                   screen, &overrides);
    if (const UiRect* rect = drawn_.find(&panel)) panelRects.push_back(*rect);
}

void HoodUi::addButton(const UiWidgetOverrides& overrides, const UiScriptElement* window, int32_t kind, int32_t value) {
    if (!window || !overrides.drawn) return;
    const UiRect* rect = overrides.drawn->find(window);
    // A window without a recorded rectangle gets no button, so a press can never match something
    // that has no place on the screen.
    if (!rect) return;
    buttons.push_back({rect->x0, rect->y0, rect->x1, rect->y1, kind, uiSoundNameOf(*window, "btnclicksnd"), value});
}

UiScreen HoodUi::layout(int32_t width, int32_t height) {
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    // The size is recorded even if the UI is not ready, because stale() compares it with the view
    // size.
    builtWidth = width;
    builtHeight = height;
    // Each pass starts with empty lists; otherwise buttons of a panel closed since the last pass
    // would still answer presses.
    buttons.clear();
    panelRects.clear();
    lotPanelRect.reset();
    drawn_.clear();
    if (!ready_) {
        dirty = false;
        return screen;
    }
    // The dereference relies on ready_, which implies that the main script was loaded with at
    // least one element.
    const UiScriptElement& main = scripts[0]->elements.front();

    if (const UiScriptElement* top = main.childById(kTopPanel)) {
        UiWidgetOverrides overrides;
        setText(overrides, top->childById(3), hood.displayName());
        drawPanel(screen, *top, 4, 0, overrides);
        addButton(overrides, top->childById(2), 8);
    }

    std::optional<UiRect> barRect;
    size_t barBegin = 0, barEnd = 0;
    const UiScriptElement* bar = main.childById(kBinsBar);
    if (bar) {
        UiWidgetOverrides overrides;
        // Tab states are set before drawing because drawPanel reads the overrides while it builds
        // the windows. With openPanel() at 2, the tab at i = 1 is selected and the others are
        // normal.
        for (size_t i = 0; i < kBinTabs.size(); ++i)
            if (const UiScriptElement* tab = bar->childById(kBinTabs[i]))
                overrides.states[tab] = bins->openPanel() == static_cast<int32_t>(i + 1) ? kUiStateSelected : kUiStateNormal;
        if (const UiScriptElement* story = bar->childById(kStoryTab))
            overrides.states[story] = storyOpen ? kUiStateSelected : kUiStateNormal;
        // The item counts before and after the bar mark its run in the drawing list, which the
        // reordering below moves.
        barBegin = screen.items.size();
        // Leaves a margin of 2 under the bar: in a view 768 high, a bar 100 high is placed at y
        // 666.
        drawPanel(screen, *bar, 2, static_cast<float>(height - bar->area().height() - 2), overrides);
        barEnd = screen.items.size();
        if (const UiRect* rect = drawn_.find(bar)) barRect = *rect;
        for (const auto& [id, kind] : kBarButtons) addButton(overrides, bar->childById(id), kind);
    }

    // The tooltip's items directly follow the bar's, so one rotate can swap the two runs. With the
    // bar at items 5 to 8 and the tooltip at 9 to 11, the tooltip ends up at 5 to 7 and the bar at
    // 8 to 11. Items appended by compose start past tooltipEnd and are not moved.
    const size_t tooltipBegin = screen.items.size();
    layoutTooltip(screen, width, height);
    const size_t tooltipEnd = screen.items.size();

    // The bins are placed relative to the rectangle the bar was drawn at, so without one they are
    // not composed.
    if (barRect) {
        bins->compose(screen, barRect->x0, barRect->y0, bar, &drawn_, width, height);
        // The options pages open beside the menu the bins laid out.
        if (bins->openPanel() == HoodBins::optionsMenu) options->setAnchor(bins->optionsAnchor()[0], bins->optionsAnchor()[1]);
        // An options page depends on its menu, so it closes once the bins show another panel or
        // none.
        if (bins->openPanel() != HoodBins::optionsMenu && options->isOpen()) options->closePage();
        // The tooltip under the bins bar and its panels.
        if (tooltipEnd > tooltipBegin && barEnd > barBegin)
            std::rotate(screen.items.begin() + static_cast<std::ptrdiff_t>(barBegin),
                        screen.items.begin() + static_cast<std::ptrdiff_t>(barEnd),
                        screen.items.begin() + static_cast<std::ptrdiff_t>(tooltipEnd));
    }

    // From here on, drawing order is stacking order: lot panel, story, package panel, then the
    // message on top. The story and package panels also clear the buttons recorded so far, so they
    // must come after everything they cover.
    if (shownLot) layoutLotPanel(screen, width, height);
    if (storyOpen && scripts[4]) layoutStory(screen, width, height);
    if (packagePanelOpen && scripts[3]) layoutPackagePanel(screen, width, height);
    if (!message.empty())
        drawTooltip(screen, *resources_, *fonts_, "", message, static_cast<int32_t>(messagePos[0]),
                    static_cast<int32_t>(messagePos[1]));
    // Cleared last, so that marks set during this pass do not cause another one.
    dirty = false;
    return screen;
}

void HoodUi::layoutTooltip(UiScreen& screen, int32_t width, int32_t height) {
    // A dialog waits for its answer: a lot's tooltip would lie under it or distract from it.
    if (!hoverLot || shownLot || bins->hasDialog() || scripts[1]->elements.empty()) return;
    const HoodLot& lot = *hoverLot;
    const UiScriptElement& panel = scripts[1]->elements.front();
    // Kind 1 takes precedence over the family, so such a lot gets 0xC000 even if familyId is set.
    // Other lots get 0xA000 with a family and 0xB000 without.
    const uint32_t variantId = lot.kind == 1 ? 0xC000 : lot.familyId != 0 ? 0xA000 : 0xB000;
    UiWidgetOverrides overrides;
    pickVariant(panel, variantId, {0xA000, 0xB000, 0xC000}, overrides);
    const UiScriptElement* variant = panel.childById(variantId);
    if (variant) {
        const LotSimValues values = lotSimValues(lot);
        const LotAppraisalValue appraisal = lotAppraisal(lot.id);
        // The appraisal replaces the value from the lot's package when there is one. The amount is
        // still hidden if the package values are absent, as the lambda below tests values.present
        // alone.
        const int64_t amount = appraisal.present ? appraisal.value : static_cast<int64_t>(values.lotValue);
        const RgbaImage* picture = lotPicture(lot);
        const auto value = [&](uint32_t id) {
            const UiScriptElement* window = variant->childById(id);
            if (values.present) setText(overrides, window, formatMoney(amount));
            else hide(overrides, window);
        };
        // This variant has a line for the family name, which shifts its child ids, so it cannot
        // share the numbering used in the else branch.
        if (variantId == 0xA000) {
            setText(overrides, variant->childById(0xA001), lot.familyName);
            setText(overrides, variant->childById(0xA002), lot.name);
            value(0xA003);
            setText(overrides, variant->childById(0xA005), lotSizeText(lot));
            if (const hood::Family* family = hood.family(static_cast<uint32_t>(lot.familyId)); family && !family->secondText.empty())
                setText(overrides, variant->childById(0xA006), family->secondText);
            setImage(overrides, variant->childById(0xA007), picture);
        } else {
            // Both remaining variants number their children alike from the base id: for 0xB000 the
            // name is 0xB001, the value 0xB002, the size 0xB003 and the picture 0xB004.
            setText(overrides, variant->childById(variantId + 1), lot.name);
            value(variantId + 2);
            setText(overrides, variant->childById(variantId + 3), lotSizeText(lot));
            setImage(overrides, variant->childById(variantId + 4), picture);
            if (variantId == 0xC000 && !lot.description.empty())
                setText(overrides, variant->childById(0xC005), lot.description);
        }
    }
    const UiArea area = panel.area();
    // The panel may rise up to 72 above the view, and the vertical offset and lower bound both
    // allow for that. In a view 1024 wide, with a panel 200 wide and the pointer at (1000, 30), x
    // is pulled back from 1016 to 824 while y stays at -26.
    float x = hoverPos[0] + 16, y = hoverPos[1] + 16 - 72;
    // The inner max keeps the upper bound from falling below the lower one when the panel is
    // larger than the view; std::clamp is undefined in that case.
    x = std::clamp(x, 0.0f, std::max(0.0f, static_cast<float>(width - area.width())));
    y = std::clamp(y, -72.0f, std::max(-72.0f, static_cast<float>(height - area.height())));
    const size_t before = panelRects.size();
    drawPanel(screen, panel, x, y, overrides);
    panelRects.resize(before);  // the tooltip never blocks the pointer
}

void HoodUi::layoutLotPanel(UiScreen& screen, int32_t width, int32_t height) {
    if (scripts[2]->elements.empty()) return;
    const HoodLot& lot = *shownLot;
    const UiScriptElement& panel = scripts[2]->elements.front();
    // lotInfo only matters for a lot with a family, where it switches from the 0xB000 page to
    // 0xC000. 0xA000 is never chosen but is in the list below, so it is hidden each time.
    const uint32_t variantId = lot.kind == 1 ? 0xE000 : lot.familyId != 0 ? (lotInfo ? 0xC000 : 0xB000) : 0xD000;
    UiWidgetOverrides overrides;
    pickVariant(panel, variantId, {0xA000, 0xB000, 0xC000, 0xD000, 0xE000}, overrides);
    const UiScriptElement* variant = panel.childById(variantId);
    const LotAppraisalValue appraisal = lotAppraisal(lot.id);
    // Returns null if the variant is missing; the override helpers and addButton accept that.
    const auto child = [&](uint32_t id) { return variant ? variant->childById(id) : nullptr; };
    if (variant) {
        const bool simPresent = lotSimValues(lot).present;
        const auto worth = [&](uint32_t id) {
            if (simPresent) setText(overrides, child(id), formatMoney(familyWorth(lot)));
            else hide(overrides, child(id));
        };
        // May be null even for a lot with a familyId, so each use below tests it.
        const hood::Family* family = hood.family(static_cast<uint32_t>(lot.familyId));
        switch (variantId) {
            case 0xB000:
                setText(overrides, child(0xB006), lot.familyName);
                setText(overrides, child(0xB007), lot.name);
                worth(0xB008);
                setImage(overrides, child(0xB005), familyPicture(static_cast<uint32_t>(lot.familyId)));
                break;
            case 0xC000: {
                setText(overrides, child(0xC006), lot.familyName);
                setText(overrides, child(0xC007), lot.name);
                worth(0xC008);
                // The text goes to each direct child of the text edit class, found by class
                // because no id is used for it.
                if (family && !family->secondText.empty())
                    for (const UiScriptElement& c : variant->children)
                        if (c.attributeOr("clsid", "") == "VXWinTextEdit") overrides.texts[&c] = family->secondText;
                // Members without a description are skipped, so slot i is the i-th member found,
                // not the i-th id of the family. The list stops at 8, the number of slots in the
                // panel.
                std::vector<const hood::TaviDescription*> members;
                if (family)
                    for (const int16_t id : family->memberIds)
                        if (const hood::TaviDescription* tavi = hood.taviDescription(static_cast<uint16_t>(id));
                            tavi && members.size() < 8)
                            members.push_back(tavi);
                // Keeps the index valid if the family has fewer members than the last choice
                // assumed: index 5 with three members becomes 2.
                if (!members.empty()) memberIndex = std::min<uint64_t>(memberIndex, members.size() - 1);
                else memberIndex = 0;
                for (uint32_t i = 0; i < 8; ++i) {
                    // Frame and button ids run in parallel, so the third slot uses 0xC113 and
                    // 0xC103. Slots past the last member lose both.
                    const UiScriptElement* frame = variant->findById(0xC111 + i);
                    const UiScriptElement* button = variant->findById(0xC101 + i);
                    if (i >= members.size()) {
                        hide(overrides, frame);
                        hide(overrides, button);
                        continue;
                    }
                    const hood::TaviDescription& tavi = *members[i];
                    // The index comes from loaded data, so both ends are checked before characters
                    // is read. Out of range, the frame simply gets no picture.
                    if (frame && tavi.characterIndex >= 0 && static_cast<size_t>(tavi.characterIndex) < hood.characters.size())
                        setImage(overrides, frame->childById(1),
                                 taviPicture(hood.characters[static_cast<size_t>(tavi.characterIndex)].packagePath));
                    if (button) overrides.states[button] = i == memberIndex ? kUiStateSelected : kUiStateNormal;
                }
                if (!members.empty()) {
                    const hood::TaviDescription& chosen = *members[memberIndex];
                    if (const UiScriptElement* box = variant->childById(0xC100)) {
                        setText(overrides, box->findById(0xC110), chosen.fullName());
                        setText(overrides, box->findById(0xC120), "");
                    }
                    const int16_t stage = chosen.person.personData[46];
                    // Pairs each window with the code that shows it. Code 16 shows 0xC205 and
                    // hides the other five; a code not listed hides all six.
                    constexpr std::array<std::pair<uint32_t, int16_t>, 6> kStages = {
                        {{0xC201, 2}, {0xC202, 64}, {0xC203, 4}, {0xC204, 32}, {0xC205, 16}, {0xC206, 1}}};
                    for (const auto& [id, code] : kStages) {
                        const UiScriptElement* window = variant->findById(id);
                        if (!window) continue;
                        if (code == stage) overrides.shown.insert(window);
                        else overrides.hidden.insert(window);
                    }
                }
                break;
            }
            case 0xD000:
                setText(overrides, child(0xD003), lot.name);
                // Unlike the family pages, this one shows the appraisal alone and hides the amount
                // without one, with no fallback to the package value.
                if (appraisal.present) setText(overrides, child(0xD004), formatMoney(appraisal.value));
                else hide(overrides, child(0xD004));
                break;
            default:
                setText(overrides, child(0xE003), lot.name);
                if (!lot.description.empty()) setText(overrides, child(0xE004), lot.description);
                break;
        }
    }
    // Centers the visible variant rather than the whole panel. In a view 1024 wide, a variant 400
    // wide at x0 = 20 inside the panel puts the panel at 312 - 20 = 292, so that the variant lands
    // at 312.
    const UiArea area = variant ? variant->area() : panel.area();
    const UiArea offset = variant ? variant->area() : UiArea{};
    const float x = roundedHalf(static_cast<float>(width - area.width())) - static_cast<float>(offset.x0);
    const float y = roundedHalf(static_cast<float>(height - area.height())) - static_cast<float>(offset.y0);
    const size_t before = panelRects.size();
    drawPanel(screen, panel, x, y, overrides);
    if (variant) {
        struct Row {
            uint32_t enter, close, page, friends, package;
        };
        // Holds the button ids of the current variant; 0 means that it has no such button.
        Row row{};
        switch (variantId) {
            case 0xB000: row = {0xB002, 0xB00A, 0xB004, 0xB003, 0}; break;
            case 0xC000: row = {0xC002, 0xC00A, 0xC004, 0xC003, 0xC00B}; break;
            case 0xD000: row = {0xD005, 0xD007, 0, 0, 0xD006}; break;
            default: row = {0xE005, 0xE007, 0, 0, 0xE006}; break;
        }
        // Kinds 2 and 15 are only reported to the caller, while click itself handles 3, 13 and 16.
        // Value 0 on kind 16 opens the package panel.
        addButton(overrides, child(row.enter), 2);
        addButton(overrides, child(row.close), 3);
        if (row.page) addButton(overrides, child(row.page), 13);
        if (row.friends) addButton(overrides, child(row.friends), 15);
        if (row.package) addButton(overrides, child(row.package), 16, 0);
        // The slot number travels as the button's value, and click stores it as memberIndex. Slots
        // hidden above are expected to have no rectangle and so add no button.
        if (variantId == 0xC000)
            for (int32_t i = 0; i < 8; ++i) addButton(overrides, variant->findById(0xC101 + static_cast<uint32_t>(i)), 14, i);
        // Replaces the whole panel's rectangle with the variant's, so the area around the visible
        // part does not block the pointer. lotPanelRect keeps the same rectangle for click, which
        // uses it to hold presses back from the bins.
        panelRects.resize(before);
        if (const UiRect* rect = drawn_.find(variant)) {
            panelRects.push_back(*rect);
            lotPanelRect = *rect;
        }
    }
}

void HoodUi::layoutStory(UiScreen& screen, int32_t width, int32_t height) {
    if (scripts[4]->elements.empty()) return;
    const UiScriptElement& panel = scripts[4]->elements.front();
    // The flag is set before reading, so a missing or undecodable file is tried once and not again
    // at each layout.
    if (!hoodPictureTried) {
        hoodPictureTried = true;
        std::ifstream in(hood.packagePath.parent_path() / (hood.name + "_Neighborhood.png"), std::ios::binary);
        if (in) {
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (auto image = decodeImage(bytes)) hoodPicture = std::make_unique<RgbaImage>(std::move(*image));
        }
    }
    UiWidgetOverrides overrides;
    for (const UiScriptElement& c : panel.children) {
        switch (c.id()) {
            case 0x2D0A8E57: {
                std::string welcome = text(132, 14, "Welcome to %s!");
                // Only the first %s is replaced, and a translation without one is shown as it is.
                // With the display name Maple, the fallback becomes "Welcome to Maple!".
                if (const size_t at = welcome.find("%s"); at != std::string::npos) welcome.replace(at, 2, hood.displayName());
                overrides.texts[&c] = welcome;
                break;
            }
            case 0x2D0A8F55:
            case 0x2D0A8F5A:
            case 0x2D0E41DC:
                overrides.hidden.insert(&c);
                break;
            case 0x4D0A8D83:
                if (hoodPicture) overrides.images[&c] = hoodPicture.get();
                break;
            case 0x4D7407B2:
                // Appears only when there is no saved story and no edit in progress; the next case
                // shows or hides the story text to match.
                if (hood.storyText.empty() && !storyEditing) overrides.shown.insert(&c);
                else overrides.hidden.insert(&c);
                break;
            case 0xCD0A8EF7:
                if (storyEditing) {
                    // The underscore marks the typing position. It is added to the displayed text
                    // only and never enters storyText, so it is not saved.
                    overrides.texts[&c] = storyText + "_";
                    overrides.shown.insert(&c);
                } else if (!hood.storyText.empty()) {
                    overrides.texts[&c] = hood.storyText;
                } else {
                    overrides.hidden.insert(&c);
                }
                break;
            default:
                break;
        }
    }
    // The story acts as a modal panel: buttons recorded earlier in this pass are dropped, and one
    // rectangle over the whole view makes isOverPanel true everywhere inside it.
    panelRects.clear();
    buttons.clear();
    panelRects.push_back({0, 0, static_cast<float>(width), static_cast<float>(height)});
    const UiArea area = panel.area();
    drawPanel(screen, panel, roundedHalf(static_cast<float>(width - area.width())),
              roundedHalf(static_cast<float>(height - area.height())), overrides);
    // Drops the panel's own rectangle that drawPanel added, as the full-view one already covers
    // it.
    panelRects.resize(1);
    addButton(overrides, panel.childById(0xCC800571), 19);
    // Kind 20 switches both ways: it starts an edit, or ends and saves a running one.
    addButton(overrides, panel.childById(0x0CB23B3C), 20);
}

void HoodUi::layoutPackagePanel(UiScreen& screen, int32_t width, int32_t height) {
    if (scripts[3]->elements.empty()) return;
    const UiScriptElement& panel = scripts[3]->elements.front();
    // Takes over the pointer in the same way as the story panel, and is laid out after it, so its
    // buttons are the ones left if both are open.
    buttons.clear();
    panelRects.clear();
    panelRects.push_back({0, 0, static_cast<float>(width), static_cast<float>(height)});
    UiWidgetOverrides overrides;
    // The ids 1 and 2 double as the values of packageChoice, so the comparison needs no table.
    for (const uint32_t id : {1u, 2u})
        if (const UiScriptElement* choice = panel.childById(id))
            overrides.states[choice] = static_cast<int32_t>(id) == packageChoice ? kUiStateSelected : kUiStateNormal;
    const UiArea area = panel.area();
    drawPanel(screen, panel, roundedHalf(static_cast<float>(width - area.width())),
              roundedHalf(static_cast<float>(height - area.height())), overrides);
    panelRects.resize(1);
    // The choice buttons send their own number, which changes packageChoice and leaves the panel
    // open. The last two both send -1, which closes it.
    addButton(overrides, panel.childById(1), 16, 1);
    addButton(overrides, panel.childById(2), 16, 2);
    addButton(overrides, panel.childById(0xA000), 16, -1);
    addButton(overrides, panel.childById(0xA001), 16, -1);
}

}  // namespace qvt
