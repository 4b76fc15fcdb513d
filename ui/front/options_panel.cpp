/*
 * Lays out the options pages from UI scripts and turns clicks on them into changed settings. The
 * constructor loads the scripts, picks a selected button for each option group and lists the
 * display modes. screen() then draws the open page with widget overrides taken from the settings
 * and records what was drawn as hits; apply() looks a click up in those hits, changes the
 * settings, reports them through onChange and marks the layout stale. Hits, groups and selections
 * point into the loaded script trees, so the trees must stay in place while the panel lives.
 */
#include "ui/front/options_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>
#include <tuple>

#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

constexpr uint32_t kImageType = 0x856DDBAC;
constexpr uint32_t kAnchorMark = 0x4BDEFFAA;  // the control panel's
constexpr uint32_t kFrameBody = 0xA200;
constexpr uint32_t kFrameMark = 0xAAAA;
constexpr uint32_t kHiddenEverywhere = 0x999;
constexpr uint32_t kPage5Hidden = 0xA0;
constexpr uint32_t kEdgeButtons = 0xA1;
constexpr uint32_t kSizeList = 0x35;
constexpr uint32_t kRateList = 0x45;
constexpr uint32_t kRateButtons = 0xAD7FAA35;
constexpr std::array<uint32_t, kAudioChannels> kSliders = {0xB31, 0xB01, 0xB41, 0xB21};
constexpr std::array<uint32_t, kAudioChannels> kMutes = {16, 17, 18, 19};
// Flat RGBA colours: the track and thumb stand in for slider images that are not found, and also
// paint the scrollbars of the lists.
constexpr std::array<float, 4> kTrack = {0.3f, 0.35f, 0.6f, 1};
constexpr std::array<float, 4> kThumb = {0.9f, 0.9f, 1, 1};
constexpr std::array<float, 4> kSelectedRow = {0.31f, 0.48f, 0.56f, 1};

const UiScriptElement* rootOf(const std::optional<UiScriptTree>& tree) {
    return tree && !tree->elements.empty() ? &tree->elements.front() : nullptr;
}

// A script that throws is reported under its hexadecimal instance and becomes nullopt, so one bad
// page does not stop the panel from being built.
std::optional<UiScriptTree> loadScript(const UiResources& resources, uint32_t instance) {
    try {
        return resources.script(kUiScriptGroup, instance);
    } catch (const std::exception& error) {
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X", instance);
        reportOnce("options panel script", key, error.what());
        return std::nullopt;
    }
}

bool isClass(const UiScriptElement& element, const char* clsid) { return element.attributeOr("clsid", "") == clsid; }

// The children of the element's children with the id.
std::vector<const UiScriptElement*> grandchildren(const UiScriptElement& root, uint32_t id) {
    // Exactly two levels down: a direct child of the root with this id is not returned, nor is
    // anything deeper.
    std::vector<const UiScriptElement*> out;
    for (const UiScriptElement& child : root.children)
        for (const UiScriptElement& grandchild : child.children)
            if (grandchild.id() == id) out.push_back(&grandchild);
    return out;
}

// A grandchild with the id and the last "VXWinScrollbar2" among its siblings.
std::pair<const UiScriptElement*, const UiScriptElement*> listAndBar(const UiScriptElement& root, uint32_t id) {
    for (const UiScriptElement& child : root.children)
        for (const UiScriptElement& grandchild : child.children) {
            if (grandchild.id() != id) continue;
            // The bar is looked for among the list's own siblings, so two lists in different
            // containers each get their own; it stays null when there is none.
            const UiScriptElement* bar = nullptr;
            for (const UiScriptElement& sibling : child.children)
                if (isClass(sibling, "VXWinScrollbar2")) bar = &sibling;
            return {&grandchild, bar};
        }
    return {nullptr, nullptr};
}

// Null for a missing attribute, a value that does not parse, an unknown image and an empty one
// alike, so callers need one check before falling back to a flat colour.
const RgbaImage* attributeImage(const UiResources& resources, const UiScriptElement& element, const char* name) {
    const std::string* value = element.attribute(name);
    if (!value) return nullptr;
    const std::optional<ResourceKey> key = parseUiHexList(*value, kImageType);
    if (!key) return nullptr;
    const RgbaImage* image = resources.image(*key);
    return image && !image->empty() ? image : nullptr;
}

// An element without a drawn rectangle gets no hit, which keeps widgets that were not drawn from
// taking clicks.
void addElementHit(std::vector<OptionsHit>& hits, const UiDrawnRects& drawn, const UiScriptElement* element,
                   OptionsHitKind kind, int argument) {
    if (!element) return;
    const UiRect* rect = drawn.find(element);
    if (!rect) return;
    hits.push_back({{rect->x0, rect->y0, rect->x1, rect->y1}, kind, argument, element});
}

// Keeps the first row within 0 and rows - visible: 20 rows with 6 visible allow 0 to 14, and a
// list that fits is held at 0.
int clampScroll(int offset, int rows, int visible) { return std::clamp(offset, 0, std::max(0, rows - visible)); }

}  // namespace

DisplayModeList listDisplayModes(const platform::DisplayModeSource& source) {
    DisplayModeList list;
    // Both callbacks of the source may be unset; without them the desktop keeps its default values
    // and the list stays empty.
    if (source.desktop)
        if (const std::optional<platform::DisplayMode> desktop = source.desktop()) list.desktop = *desktop;
    if (source.mode) {
        // A source that never ends is cut off: no display has this many modes.
        constexpr int kMaxModes = 4096;
        for (int i = 0; i < kMaxModes; ++i) {
            const std::optional<platform::DisplayMode> mode = source.mode(i);
            if (!mode) break;
            // Repeats are dropped by comparing whole modes, so one size at two refresh rates stays
            // as two entries.
            if (std::find(list.modes.begin(), list.modes.end(), *mode) == list.modes.end()) list.modes.push_back(*mode);
        }
    }
    // The desktop mode is added when the source did not list it, so that it can be offered too; a
    // width of 0 means no desktop mode is known.
    if (list.desktop.width > 0 && std::find(list.modes.begin(), list.modes.end(), list.desktop) == list.modes.end())
        list.modes.push_back(list.desktop);
    return list;
}

bool isUsableMode(const platform::DisplayMode& mode) {
    // Landscape sizes from 800x600 to 1600x1200. A rate of 0 skips the range check: 1280x720
    // passes at 0 or 60 but not at 120, and 1920x1080 fails by its width at any rate.
    return mode.width >= 800 && mode.width <= 1600 && mode.height >= 600 && mode.height <= 1200 &&
           mode.height < mode.width && (mode.refreshRate == 0 || (mode.refreshRate >= 45 && mode.refreshRate <= 100));
}

// Usable sizes in order of first appearance, with the refresh rates folded together. The order
// matters because a row's index in this list is what a click on the size list carries.
std::vector<std::pair<int, int>> screenSizes(const DisplayModeList& list) {
    std::vector<std::pair<int, int>> sizes;
    for (const platform::DisplayMode& mode : list.modes) {
        if (!isUsableMode(mode)) continue;
        const std::pair<int, int> size{mode.width, mode.height};
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    // When no mode is usable the first one is offered anyway, so the result is empty only for an
    // empty mode list.
    if (sizes.empty() && !list.modes.empty()) sizes.push_back({list.modes.front().width, list.modes.front().height});
    return sizes;
}

std::pair<int, int> currentScreenSize(const DisplayModeList& list, const GameSettings& settings) {
    const std::vector<std::pair<int, int>> sizes = screenSizes(list);
    const auto listed = [&sizes](std::pair<int, int> size) {
        return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
    };
    const std::pair<int, int> chosen{settings.screenWidth, settings.screenHeight};
    const std::pair<int, int> desktop{list.desktop.width, list.desktop.height};
    // The stored size wins while it is still offered, then the desktop's, then the first size.
    // With 1280x720 and 1024x768 offered, nothing stored and a 1920x1080 desktop, the answer is
    // 1280x720.
    if (settings.screenWidth > 0 && listed(chosen)) return chosen;
    if (listed(desktop) || sizes.empty()) return desktop;
    return sizes.front();
}

std::vector<int> refreshRates(const DisplayModeList& list, std::pair<int, int> size) {
    std::vector<int> rates;
    for (const platform::DisplayMode& mode : list.modes)
        if (isUsableMode(mode) && mode.width == size.first && mode.height == size.second &&
            std::find(rates.begin(), rates.end(), mode.refreshRate) == rates.end())
            rates.push_back(mode.refreshRate);
    // A size without usable modes falls back to the rate of the first mode, whatever that mode's
    // size is.
    if (rates.empty() && !list.modes.empty()) rates.push_back(list.modes.front().refreshRate);
    return rates;
}

int refreshRateFor(const DisplayModeList& list, std::pair<int, int> size, const GameSettings& settings) {
    const std::vector<int> rates = refreshRates(list, size);
    const auto offered = [&rates](int rate) { return std::find(rates.begin(), rates.end(), rate) != rates.end(); };
    // The same order of preference as for the size: stored rate, desktop rate, first rate offered,
    // and 0 when there are no modes at all.
    if (settings.refreshRate > 0 && offered(settings.refreshRate)) return settings.refreshRate;
    if (offered(list.desktop.refreshRate)) return list.desktop.refreshRate;
    return rates.empty() ? 0 : rates.front();
}

// Maps a button id without its low four bits to the key used in settings.options. On page 3 an id
// of 0x92 gives 9, "Shadows", and its low bits, 2, are the level. Null means the group can be
// clicked but has no stored option.
const char* optionNameFor(int page, uint32_t idHigh) {
    if (page == 3) {
        switch (idHigh) {
            case 1: return "SquarePixels";
            case 2: return "UITransparency";
            case 4: return "MaterialDetail";
            case 5: return "EffectsQuality";
            case 6: return "ObjectDetail";
            case 7: return "Reflection";
            case 8: return "LightingQuality";
            case 9: return "Shadows";
            case 10: return "ObjectHiding";
            default: return nullptr;
        }
    }
    if (page == 4) {
        switch (idHigh) {
            case 0: return "LivePIP";
            case 1: return "SpecialEventCamera";
            case 3: return "NeighborhoodCameraDrift";
            case 4: return "SnapshotQuality";
            case 6: return "VideoSound";
            case 7: return "SnapshotSize";
            case 8: return "VideoSize";
            case 9: return "VideoQuality";
            default: return nullptr;
        }
    }
    return nullptr;
}

OptionsPanel::OptionsPanel(const ResourceIndex& index, const std::filesystem::path& dataFolder, GameSettings given)
    : settings(std::move(given)), resources_(index, dataFolder, localeName()), fonts_(dataFolder / "UI" / "Fonts") {
    // The pages have to be loaded before syncFromOptions(), which finds its groups in them.
    controlPanel_ = loadScript(resources_, options_script::ControlPanel);
    frame_ = loadScript(resources_, options_script::Frame);
    for (int i = 0; i < kPages; ++i) pages_[static_cast<size_t>(i)] = loadScript(resources_, options_script::Pages[static_cast<size_t>(i)]);
    // Only the first two pages are required along with the control panel and frame; another page
    // that failed to load merely cannot be opened.
    scriptsLoaded_ = rootOf(controlPanel_) && rootOf(frame_) && rootOf(pages_[0]) && rootOf(pages_[1]);
    syncFromOptions();
    modes_ = listDisplayModes(platform::displayModeSource());
}

// Pages count from 1 while the array counts from 0; page 0, the closed panel, gives null like a
// page whose script did not load.
const UiScriptElement* OptionsPanel::pageRoot(int page) const {
    if (page < 1 || page > kPages) return nullptr;
    return rootOf(pages_[static_cast<size_t>(page - 1)]);
}

// Finds the option groups of pages 3 and 4 afresh from the script at each call; other pages give
// none. The groups hold pointers into the page's tree, which is why container and button addresses
// can serve as keys between calls.
std::vector<OptionsPanel::Group> OptionsPanel::groupsOf(int page) const {
    std::vector<Group> groups;
    const UiScriptElement* root = pageRoot(page);
    if (!root || (page != 3 && page != 4)) return groups;
    for (const UiScriptElement& child : root->children) {
        if (!isClass(child, "VXWinFlatRect")) continue;
        Group group;
        group.container = &child;
        for (const UiScriptElement& button : child.children)
            if (isClass(button, "VXWinBtn") && button.attribute("image")) group.buttons.push_back(&button);
        // A container with fewer than two image buttons offers no choice and is not taken for a
        // group.
        if (group.buttons.size() < 2) continue;
        // The first button's id names the option for the whole group; the other buttons are told
        // apart by their low four bits.
        group.option = optionNameFor(page, group.buttons.front()->id() >> 4);
        groups.push_back(std::move(group));
    }
    return groups;
}

const UiScriptElement* OptionsPanel::selectedButton(const UiScriptElement* group) const {
    const auto found = selected_.find(group);
    return found == selected_.end() ? nullptr : found->second;
}

// Looks through both option pages whichever one is open, and gives the low four bits of the
// selected button's id, or -1 when no group carries the option.
int OptionsPanel::selectedLevel(std::string_view option) const {
    for (int page : {3, 4})
        for (const Group& group : groupsOf(page))
            if (group.option && option == group.option)
                if (const UiScriptElement* button = selectedButton(group.container)) return static_cast<int>(button->id() & 15);
    return -1;
}

// Chooses each group's selected button: a default by caption, overridden by a stored level. The
// default is only shown; it is not written to settings.options.
void OptionsPanel::syncFromOptions() {
    for (int page : {3, 4}) {
        for (const Group& group : groupsOf(page)) {
            const UiScriptElement* chosen = nullptr;
            // The captions are the outer loop, so their order decides and not that of the buttons:
            // a group of "Low", "Medium" and "High" starts at "High".
            for (const char* preferred : {"High", "On", "Enabled", "Medium", "Large"}) {
                for (const UiScriptElement* button : group.buttons)
                    if (button->attributeOr("caption", "") == preferred) {
                        chosen = button;
                        break;
                    }
                if (chosen) break;
            }
            if (!chosen) chosen = group.buttons.front();
            if (group.option) {
                const auto stored = settings.options.find(group.option);
                // A stored value that matches no button, or is not above 0, leaves the default
                // chosen.
                if (stored != settings.options.end() && stored->second > 0)
                    for (const UiScriptElement* button : group.buttons)
                        if (static_cast<int>(button->id() & 15) == stored->second) chosen = button;
            }
            selected_[group.container] = chosen;
        }
    }
}

// Asking for the open page closes it: 3 while page 3 is open gives 0, while 1 is open it gives 3.
// A number out of range or a page that did not load also closes the panel.
void OptionsPanel::togglePage(int n) {
    if (n < 1 || n > kPages || !pageRoot(n)) n = 0;
    page_ = n == page_ ? 0 : n;
    rebuild = true;
}

void OptionsPanel::closePage() {
    page_ = 0;
    rebuild = true;
}

void OptionsPanel::notifyChange() const {
    if (onChange) onChange(settings);
}

UiScreen OptionsPanel::screen(int32_t width, int32_t height) {
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    laidOutWidth_ = width;
    laidOutHeight_ = height;
    // Cleared before the early return below, so a closed panel keeps no hits from the page that
    // was open before.
    hits_.clear();
    rebuild = false;
    const UiScriptElement* root = pageRoot(page_);
    if (!root || !scriptsLoaded_) return screen;

    // The page stands with its bottom left corner at the anchor.
    const UiScriptElement& panel = *rootOf(controlPanel_);
    // The control panel sits at the bottom of the screen, so q is the screen height of its top
    // edge: 570 for a panel 150 high on a screen of 720.
    const float q = static_cast<float>(height - panel.area().height());
    const UiScriptElement* p = panel.childById(kAnchorMark);
    const UiScriptElement* f = rootOf(frame_)->childById(kFrameBody);
    const UiScriptElement* r = f ? f->childById(kFrameMark) : nullptr;
    // Used when one of the marks is missing from the scripts: with q = 570 the page's bottom edge
    // comes to 450.
    float ax = 8, ay = q - 120;
    if (p && f && r) {
        // Areas are relative to their parents, so taking off both the mark's and the frame body's
        // origin lays the frame's mark over the control panel's anchor.
        ay = static_cast<float>(p->area().y0 - r->area().y0 - f->area().y0) + q;
        ax = static_cast<float>(p->area().x0 - r->area().x0 - f->area().x0 + 8);
    }
    if (anchor_) std::tie(ax, ay) = *anchor_;
    // ay is the page's bottom edge, so its height is taken off to get the top. A page taller than
    // the room above the anchor starts at 0 and reaches below it.
    const auto top = static_cast<int32_t>(std::max(0.0f, ay - static_cast<float>(root->area().height())));
    const auto left = static_cast<int32_t>(std::max(0.0f, ax));

    UiWidgetOverrides o;
    UiDrawnRects drawn;
    o.drawn = &drawn;
    // The draw hooks fill this by reference while the windows are built, so it has to outlive
    // them; it is joined to hits_ at the end.
    std::vector<OptionsHit> listHits;
    if (page_ == 1) {
        // The two states are set outright, so the button shows the setting whatever state its
        // script gives it.
        for (size_t channel = 0; channel < kMutes.size(); ++channel)
            for (const UiScriptElement* mute : grandchildren(*root, kMutes[channel]))
                if (isClass(*mute, "VXWinBtn")) o.states[mute] = settings.mute[channel] ? kUiStateSelected : kUiStateNormal;
        for (size_t channel = 0; channel < kSliders.size(); ++channel) {
            const UiScriptElement* slider = root->childById(kSliders[channel]);
            if (!slider) continue;
            const RgbaImage* container = attributeImage(resources_, *slider, "containerimage");
            const RgbaImage* thumb = attributeImage(resources_, *slider, "thumbimage");
            const float volume = std::clamp(settings.volume[channel], 0.0f, 1.0f);
            // The hook takes its values by copy, because it runs after this pass of the loop has
            // ended.
            o.drawHooks[slider] = [container, thumb, volume](UiScreen& into, int32_t x, int32_t y, int32_t w, int32_t h) {
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                const UiRect track{fx, fy, fx + static_cast<float>(w), fy + static_cast<float>(h)};
                if (container) into.addQuad(container, track);
                else into.addRect(track, kTrack);
                const float tw = thumb ? static_cast<float>(thumb->width) : 12;
                // The knob travels over the track less its own width, so it never sticks out: a
                // track of 212 with a knob of 12 puts volume 0.5 at 100 and volume 1 at 200.
                const float at = (static_cast<float>(w) - tw) * volume + fx;
                const UiRect knob{at, fy, at + tw, fy + static_cast<float>(h)};
                if (thumb) into.addQuad(thumb, knob, {1, 1, 1, 1}, {0, 0.25f, 1, 0.5f});
                else into.addRect(knob, kThumb);
            };
        }
    } else if (page_ == 2) {
        if (const UiScriptElement* edges = root->childById(kEdgeButtons)) {
            if (const UiScriptElement* off = edges->childById(1))
                o.states[off] = settings.edgeScrolling ? kUiStateNormal : kUiStateSelected;
            if (const UiScriptElement* on = edges->childById(2))
                o.states[on] = settings.edgeScrolling ? kUiStateSelected : kUiStateNormal;
        }
    }
    // Empty on other pages than 3 and 4; the same groups are used again below for the hits.
    const std::vector<Group> groups = groupsOf(page_);
    for (const Group& group : groups) {
        const UiScriptElement* chosen = selectedButton(group.container);
        for (const UiScriptElement* button : group.buttons)
            o.states[button] = button == chosen ? kUiStateSelected : kUiStateNormal;
    }
    if (page_ == 3) {
        const DisplayModeList& modes = modes_;
        const std::vector<std::pair<int, int>> sizes = screenSizes(modes);
        const std::pair<int, int> current = currentScreenSize(modes, settings);
        // Equals sizes.size() when the current size is not in the list, which is why it is
        // compared with the size before it is used as a row.
        const auto selectedRow = static_cast<int>(std::find(sizes.begin(), sizes.end(), current) - sizes.begin());
        for (const UiScriptElement* button : grandchildren(*root, kRateButtons)) o.states[button] = kUiStateDisabled;
        for (int list = 0; list < 2; ++list) {
            const auto [element, bar] = listAndBar(*root, list == 0 ? kSizeList : kRateList);
            if (!element) continue;
            std::vector<std::string> labels;
            if (list == 0)
                for (const auto& [w, h] : sizes) {
                    char label[32];
                    std::snprintf(label, sizeof label, "%ux%u", static_cast<unsigned>(w), static_cast<unsigned>(h));
                    labels.emplace_back(label);
                }
            const int chosen = list == 0 && selectedRow < static_cast<int>(sizes.size()) ? selectedRow : -1;
            const int rows = static_cast<int>(labels.size());
            // Whole rows only, and at least one, so that paging and the scrollbar's proportions
            // never work with 0 rows.
            const int visible = std::max(1, static_cast<int>(static_cast<float>(element->area().height()) / kRowHeight));
            int& scroll = scroll_[static_cast<size_t>(list)];
            // Clamped at each layout, since the number of rows or the list's height may differ
            // from the last time.
            scroll = clampScroll(scroll, rows, visible);
            // Brings the chosen row into view, about the middle, until the user has scrolled this
            // list: row 10 of 20 with 6 visible gives a first row of 7. Without the scrolled_ test
            // a scroll away from the chosen row would be undone at once.
            if (chosen >= 0 && (chosen < scroll || chosen >= scroll + visible) && !scrolled_[static_cast<size_t>(list)])
                scroll = clampScroll(chosen - visible / 2, rows, visible);
            const int first = scroll;
            // The labels are copied into the hook because they belong to this pass of the loop,
            // while listHits is shared by both lists.
            o.drawHooks[element] = [this, labels, chosen, first, visible, list, &listHits](UiScreen& into, int32_t x,
                                                                                          int32_t y, int32_t w, int32_t) {
                const float fx = static_cast<float>(x), fw = static_cast<float>(w);
                for (int i = first; i < first + visible && i < static_cast<int>(labels.size()); ++i) {
                    const float t = static_cast<float>(y) + static_cast<float>(i - first) * kRowHeight;
                    if (i == chosen) into.addRect({fx, t, fx + fw, t + kRowHeight}, kSelectedRow);
                    UiScriptElement text{"LEGACY",
                                         {{"clsid", "VXWinText"},
                                          {"iid", "IVXWinText"},
                                          {"area", formatAreaString(0, 0, w - 6, static_cast<int32_t>(kRowHeight))},
                                          {"font", "0x6c17c8fd"},
                                          {"align", "leftcenter"},
                                          {"winflag_visible", "yes"},
                                          {"forecolor", i == chosen ? "(0,255,0)" : "(5,5,112)"},
                                          {"caption", labels[static_cast<size_t>(i)]}},
                                         {}};
                    UiWidgetOverrides caption;
                    // The override is keyed by the address of the local element, so both must live
                    // until the call below returns.
                    caption.texts[&text] = labels[static_cast<size_t>(i)];
                    buildUiWindows(text, x + 4, static_cast<int32_t>(t), resources_, fonts_, into, &caption);
                    // The list number goes above bit 16 and the row below it: row 3 is 3 in the
                    // first list and 0x10003 in the second. The null element means a row makes no
                    // click sound.
                    listHits.push_back({{fx, t, fx + fw, t + kRowHeight}, OptionsHitKind::row, i | (list << 16), nullptr});
                }
            };
            // A list that fits gets no bar hit, so there is nothing to scroll.
            if (bar && rows > visible) {
                o.shown.insert(bar);
                o.drawHooks[bar] = [rows, visible, first, list, &listHits](UiScreen& into, int32_t x, int32_t y, int32_t w,
                                                                           int32_t h) {
                    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
                    into.addRect({fx, fy, fx + fw, fy + fh}, kTrack);
                    // The thumb's share of the bar is that of the visible rows, but at least 8
                    // high. With 6 of 20 rows visible, a bar of 120 and a first row of 7, it is 36
                    // high and starts (120 - 36) * 7 / 14 = 42 down.
                    const float th = std::max(8.0f, static_cast<float>(visible) * fh / static_cast<float>(rows));
                    const float tt = fy + (fh - th) * static_cast<float>(first) / static_cast<float>(std::max(1, rows - visible));
                    into.addRect({fx, tt, fx + fw, tt + th}, kThumb);
                    listHits.push_back({{fx, fy, fx + fw, fy + fh}, OptionsHitKind::scrollbar, visible | (list << 16), nullptr});
                };
            }
        }
    }
    if (page_ == 5)
        if (const UiScriptElement* hidden = root->childById(kPage5Hidden)) o.hidden.insert(hidden);
    if (const UiScriptElement* hidden = root->childById(kHiddenEverywhere)) o.hidden.insert(hidden);

    // Has to come before the hits are gathered: it fills drawn and runs the hooks that add to
    // listHits.
    buildUiWindows(*root, left, top, resources_, fonts_, screen, &o);

    // The body goes in first. apply() searches from the back, so the controls lying on the body
    // are found before it.
    if (const UiRect* body = drawn.find(root))
        hits_.push_back({{body->x0 + kBodyInset, body->y0, body->x1, body->y1}, OptionsHitKind::body, 0, root});
    if (page_ == 1) {
        for (size_t channel = 0; channel < kSliders.size(); ++channel)
            addElementHit(hits_, drawn, root->childById(kSliders[channel]), OptionsHitKind::volume, static_cast<int>(channel));
        for (size_t channel = 0; channel < kMutes.size(); ++channel)
            for (const UiScriptElement* mute : grandchildren(*root, kMutes[channel]))
                if (isClass(*mute, "VXWinBtn"))
                    addElementHit(hits_, drawn, mute, OptionsHitKind::mute, static_cast<int>(channel));
    } else if (page_ == 2) {
        if (const UiScriptElement* edges = root->childById(kEdgeButtons)) {
            addElementHit(hits_, drawn, edges->childById(1), OptionsHitKind::edgeOff, 0);
            addElementHit(hits_, drawn, edges->childById(2), OptionsHitKind::edgeOn, 0);
        }
    }
    // Option hits carry no argument; apply() finds the group again by the button's address.
    for (const Group& group : groups)
        for (const UiScriptElement* button : group.buttons) addElementHit(hits_, drawn, button, OptionsHitKind::option, 0);
    hits_.insert(hits_.end(), listHits.begin(), listHits.end());
    return screen;
}

bool OptionsPanel::hitButton(float x, float y) {
    if (page_ == 0 || !scriptsLoaded_) return false;
    // A click may come before the next frame has laid out a changed page or size, so the hits are
    // renewed first; otherwise it would be tested against old rectangles.
    if (rebuild || requestedWidth != laidOutWidth_ || requestedHeight != laidOutHeight_)
        screen(requestedWidth, requestedHeight);
    // Tests the body alone, so a control lying outside the inset body does not count here although
    // apply() would take it.
    return std::any_of(hits_.begin(), hits_.end(),
                       [x, y](const OptionsHit& hit) { return hit.kind == OptionsHitKind::body && hit.holds(x, y); });
}

// Returns 1 when the click met something of the panel, even the bare body, and 0 when it did not
// or no page is open.
int OptionsPanel::apply(float x, float y) {
    if (page_ == 0 || !scriptsLoaded_) return 0;
    if (rebuild || requestedWidth != laidOutWidth_ || requestedHeight != laidOutHeight_)
        screen(requestedWidth, requestedHeight);
    const auto found = std::find_if(hits_.rbegin(), hits_.rend(), [x, y](const OptionsHit& hit) { return hit.holds(x, y); });
    if (found == hits_.rend()) return 0;
    // Copied rather than referred to, since a new layout clears hits_ and a callback may cause
    // one.
    const OptionsHit hit = *found;
    if (hit.element && playUiSound) {
        const std::string sound = uiSoundNameOf(*hit.element, "btnclicksnd");
        if (!sound.empty()) playUiSound(sound);
    }
    rebuild = true;
    // Means a channel only for volume and mute; the clamp keeps the array indexing in range for
    // the packed arguments of the other kinds.
    const int channel = std::clamp(hit.argument, 0, kAudioChannels - 1);
    switch (hit.kind) {
        case OptionsHitKind::volume: {
            // Where the click lies across the slider, 0 to 1, rounded to hundredths: x = 250 on a
            // slider from 100 to 300 gives 0.75. The divisor of at least 1 covers a slider without
            // width.
            const float t = std::clamp((x - hit.rect[0]) / std::max(1.0f, hit.rect[2] - hit.rect[0]), 0.0f, 1.0f);
            settings.volume[static_cast<size_t>(channel)] = std::round(t * 100) / 100;
            std::printf("quolvet: options: %s volume %.2f\n", audioChannelName(channel),
                        static_cast<double>(settings.volume[static_cast<size_t>(channel)]));
            notifyChange();
            break;
        }
        case OptionsHitKind::mute: {
            bool& mute = settings.mute[static_cast<size_t>(channel)];
            mute = !mute;
            std::printf("quolvet: options: %s %s\n", audioChannelName(channel), mute ? "muted" : "on");
            notifyChange();
            break;
        }
        case OptionsHitKind::edgeOff:
        case OptionsHitKind::edgeOn:
            settings.edgeScrolling = hit.kind == OptionsHitKind::edgeOn;
            std::printf("quolvet: options: edge scrolling %s\n", settings.edgeScrolling ? "on" : "off");
            notifyChange();
            break;
        // The click is used up without changing a setting, so it does not pass on as a miss.
        case OptionsHitKind::body:
            break;
        case OptionsHitKind::option:
            for (const Group& group : groupsOf(page_)) {
                if (std::find(group.buttons.begin(), group.buttons.end(), hit.element) == group.buttons.end()) continue;
                // Selected before the option is checked, so a group without a stored option still
                // shows the new choice but sends no change.
                selected_[group.container] = hit.element;
                if (!group.option) break;
                const int value = static_cast<int>(hit.element->id() & 15);
                settings.options[group.option] = value;
                // Reflection is kept in a second field as well, which is true at level 2 and false
                // at the others; both must change together.
                if (std::string_view(group.option) == "Reflection") settings.reflection = value == 2;
                std::printf("quolvet: options: %s %d\n", group.option, value);
                notifyChange();
                break;
            }
            break;
        case OptionsHitKind::row: {
            const int row = hit.argument & 0xFFFF;
            // Built from the same modes_ by the same function as the drawn rows, so the row index
            // still means the size that was clicked.
            const std::vector<std::pair<int, int>> sizes = screenSizes(modes_);
            if ((hit.argument >> 16) != 0 || row >= static_cast<int>(sizes.size())) break;
            const std::pair<int, int> size = sizes[static_cast<size_t>(row)];
            settings.screenWidth = size.first;
            settings.screenHeight = size.second;
            // The present rate is kept if the new size offers it. A stored 75 with 60 and 85
            // offered and a desktop at 60 becomes 60.
            settings.refreshRate = refreshRateFor(modes_, size, settings);
            // The second list starts at its top again, free to be positioned by the layout, since
            // the rates go with the size just changed.
            scroll_[1] = 0;
            scrolled_[1] = false;
            std::printf("quolvet: options: screen size %d x %d\n", size.first, size.second);
            notifyChange();
            break;
        }
        case OptionsHitKind::scrollbar: {
            const int list = (hit.argument >> 16) & 1;
            const int visible = hit.argument & 0xFFFF;
            const int rows = list == 0 ? static_cast<int>(screenSizes(modes_).size()) : 0;
            const float height = hit.rect[3] - hit.rect[1];
            // One click moves by as many rows as the bar is high, up from its upper half and down
            // from its lower. For a bar six rows high, a first row of 7 goes to 1 or 13, within 0
            // to 14 for 20 rows.
            const int step = std::max(1, static_cast<int>(height / kRowHeight));
            int& scroll = scroll_[static_cast<size_t>(list)];
            scroll = clampScroll(y < (hit.rect[1] + hit.rect[3]) / 2 ? scroll - step : scroll + step, rows, visible);
            // Stops screen() from moving the list back to the chosen row. Scrolling is no setting,
            // so onChange is not called.
            scrolled_[static_cast<size_t>(list)] = true;
            break;
        }
    }
    // Output to a pipe or file is buffered, so the flush makes the lines printed above appear at
    // the time of the click.
    std::fflush(stdout);
    return 1;
}

}  // namespace qvt
