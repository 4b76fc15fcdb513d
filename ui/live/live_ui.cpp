/*
 * Builds the live-mode interface for a given size and turns clicks on it into game commands.
 * screen() clears the lists of the last build, makes sure a Tavi is selected where there is one,
 * and draws script trees through per-draw overrides; windows queued while drawing become hit areas
 * afterwards, once their rectangles are known. handleClick, isOverUi, isOverAnyUi and
 * elementBounds read those lists, so they call ensureHitAreas first, which rebuilds them after a
 * resize or a change. updateClock hashes the VM state on show and asks for a redraw when the hash
 * differs. Without all six scripts the interface stays blank and takes no clicks.
 */
#include "ui/live/live_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "ui/live/wants_panel.h"
#include "vm/code_library.h"
#include "vm/interaction/want_system.h"
#include "vm/primitives/animation_names.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kUiGroup = kUiScriptGroup;
// Index into a person's data. drawLivePanel shows this word and shownState hashes it, so both have
// to use the same index for a change to be redrawn.
constexpr size_t kAspirationWord = 46;

// Looks at the first top-level element only, while find below goes through all of them. An absent
// or empty tree gives null, which callers have to test.
const UiElement* rootOf(const std::optional<UiScriptTree>& tree) {
    return tree && !tree->elements.empty() ? &tree->elements.front() : nullptr;
}

// Returns the first match over the top-level elements in order. The pointer leads into the tree
// itself and also serves as the key for overrides and drawn rectangles, so it is good only while
// that tree stays in place.
const UiElement* find(const std::optional<UiScriptTree>& tree, uint32_t id) {
    if (!tree) return nullptr;
    for (const UiElement& element : tree->elements)
        if (const UiElement* found = element.findById(id)) return found;
    return nullptr;
}

// The element's place below the root's top-left: the areas of its ancestors and its own.
std::optional<UiArea> placeIn(const UiElement& root, const UiElement* target) {
    // The root's own position is left out, so that callers can add the place where they put the
    // root.
    if (&root == target) return UiArea{0, 0, root.area().width(), root.area().height()};
    for (const UiElement& child : root.children) {
        if (const auto inner = placeIn(child, target)) {
            const UiArea a = child.area();
            if (&child == target) return UiArea{a.x0, a.y0, a.x1, a.y1};
            // Each level adds its top-left on the way back up: a target at (5, 6) inside a child
            // at (10, 20) comes out at (15, 26).
            return UiArea{inner->x0 + a.x0, inner->y0 + a.y0, inner->x1 + a.x0, inner->y1 + a.y0};
        }
    }
    return std::nullopt;
}

void drawTree(const std::optional<UiScriptTree>& tree, float x, float y, const UiResources& resources,
              const FontLibrary& fonts, UiScreen& screen, UiWidgetOverrides& overrides, UiDrawnRects& drawn) {
    if (!tree) return;
    // Set before building, because the rectangles recorded here are what screen() later looks up
    // to turn pending windows into hit areas.
    overrides.drawn = &drawn;
    for (const UiElement& element : tree->elements)
        buildUiWindows(element, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), resources,
                       fonts, screen, &overrides);
}

// The callers here use 0 for unavailable, 1 for plain and 2 for chosen. A null element is
// accepted, so a script that lacks the window needs no test at the call.
void setState(UiWidgetOverrides& o, const UiElement* e, int state) {
    if (e) o.states[e] = state;
}
// A shown element is entered in a set as well, not just left out of the hidden one, so the choice
// is explicit both ways. A null element is ignored.
void hideOr(UiWidgetOverrides& o, const UiElement* e, bool shown) {
    if (!e) return;
    if (shown) o.shown.insert(e);
    else o.hidden.insert(e);
}

// Every "captionres" below the element names the need's text.
void renameCaptions(UiElement& element, const std::string& reference) {
    for (auto& [key, value] : element.attributes)
        if (key == "captionres") value = reference;
    for (UiElement& child : element.children) renameCaptions(child, reference);
}

// Text for the log line only. The fan's children 1 to 4 give modes 0 to 3, so the default case
// stands for 3.
const char* wallModeName(int mode) {
    switch (mode) {
        case 0: return "down";
        case 1: return "cutaway";
        case 2: return "up";
        default: return "up with the roof";
    }
}

}  // namespace

// Maps -100..100 to a row of the gradient, high values at the top. With a height of 200, the value
// 100 reads row 0, 0 reads row 100, and -100 gives row 200, which the clamp brings back to 199.
// Without a gradient the result is white, and the alpha is 1 whatever the image holds.
std::array<float, 4> gradientColour(const RgbaImage* gradient, float value) {
    if (!gradient || gradient->empty()) return {1, 1, 1, 1};
    // NaN and infinities count as 0, the middle of the gradient; a NaN would pass through the
    // clamp and make the rounding below meaningless.
    const float v = std::isfinite(value) ? std::clamp(std::trunc(value), -100.0f, 100.0f) : 0.0f;
    const int h = gradient->height;
    const int row = std::clamp(static_cast<int>(std::lround(h - (v + 100) * static_cast<float>(h) / 200)), 0, h - 1);
    // The leftmost pixel of the row, at four bytes per pixel; the other columns are not read.
    const uint8_t* p = &gradient->pixels[static_cast<size_t>(row) * gradient->width * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

// Keeps the last ten samples and, after each one, the mean of those held, again ten at most.
// Samples 10 and then 20 leave the means 10 and 15. Averaging first keeps a single jump from
// swinging the trend at full strength.
void LiveUi::NeedBar::add(double value) {
    samples.push_back(static_cast<int>(std::isfinite(value) ? std::trunc(value) : 0));
    if (samples.size() > 10) samples.pop_front();
    double sum = 0;
    for (const int s : samples) sum += s;
    means.push_back(static_cast<int>(std::lround(sum / static_cast<double>(samples.size()))));
    if (means.size() > 10) means.pop_front();
}

// Compares the newest mean with the oldest one held and gives -3 to 3, with 0 until there are two
// means. updateClock samples at least half a second apart, so ten means span four and a half
// seconds or more.
int LiveUi::NeedBar::trend() const {
    if (means.size() < 2) return 0;
    const int d = means.back() - means.front();
    const int magnitude = std::abs(d);
    // A difference of 1 or 2 gives step 1, 3 or 4 gives 2, and 5 or more gives 3. Means 10 and 15
    // therefore yield a trend of 3.
    const int step = magnitude == 0 ? 0 : magnitude <= 2 ? 1 : magnitude <= 4 ? 2 : 3;
    return d < 0 ? -step : step;
}

LiveUi::LiveUi(vm::VM& vm, const UiResources& resources, const FontLibrary& fonts,
               const std::filesystem::path& dataFolder)
    : vm_(vm), resources_(resources), fonts_(fonts), panels_(resources) {
    // A script that throws and one that is absent end the same way: an empty slot, a log line and
    // loaded_ off. Loading goes on regardless, so one start reports all the missing scripts.
    const auto load = [&](std::optional<UiScriptTree>& slot, uint32_t instance) {
        try {
            slot = resources.script(kUiGroup, instance);
        } catch (const std::exception&) {
            slot.reset();
        }
        if (!slot) {
            std::fprintf(stderr, "quolvet: live UI: no UI script %08X\n", instance);
            loaded_ = false;
        }
    };
    load(puck_, live_script::Puck);
    load(livePanel_, live_script::LivePanel);
    load(needsPanel_, live_script::NeedsPanel);
    load(needBarTemplate_, live_script::NeedBar);
    load(portraitTemplate_, live_script::Portrait);
    load(gameMenu_, live_script::GameMenu);
    // The constants are optional and do not touch loaded_: with an empty table constant() answers
    // with its callers' fallbacks.
    try {
        if (const auto table = resources.script(kUiGroup, live_script::Constants))
            constants_ = table->constantsTable("Constants Table");
    } catch (const std::exception&) {
        constants_.clear();
    }
    // Each need gets its own copy of the bar, for two reasons: the caption is an attribute inside
    // the tree, and overrides and drawn rectangles are keyed by element address. The copies stand
    // in the order of kNeeds, which drawPanelArea relies on when it uses one index for both.
    if (needBarTemplate_)
        for (const NeedSpec& need : kNeeds) {
            UiScriptTree copy = *needBarTemplate_;
            char reference[32];
            // The caption number becomes four hex digits after 0082, so 10 gives
            // {7f96c284,0082000a}.
            std::snprintf(reference, sizeof reference, "{7f96c284,0082%04x}", need.caption);
            for (UiElement& element : copy.elements) renameCaptions(element, reference);
            needBarCopies_.push_back(std::move(copy));
        }
    const std::filesystem::path thumbnails = dataFolder / "UserData" / "Thumbnails" / "ObjectThumbnails.package";
    std::error_code ignored;
    // The overload with an error code does not throw, so an unreadable path counts as no file.
    // thumbnails_ then stays null and objectThumbnail finds no pictures, while the rest of the
    // interface works.
    if (std::filesystem::is_regular_file(thumbnails, ignored)) {
        try {
            thumbnails_ = std::make_unique<DbpfPackage>(thumbnails);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: live UI: thumbnails: %s\n", error.what());
        }
    }
}

LiveUi::~LiveUi() = default;

// The sound is named by the element's own attribute. Areas added without an element, such as queue
// entries and panel buttons, are silent here and have to make their sound elsewhere.
void LiveUi::play(const UiElement* element) {
    if (!element || !playUiSound) return;
    const std::string sound = uiSoundNameOf(*element, "btnclicksnd");
    if (!sound.empty()) playUiSound(sound);
}

const RgbaImage* LiveUi::own(UiScreen& screen, RgbaImage image) { return screen.own(std::move(image)); }

// The order of adding counts: handleClick takes the first area that holds the point, apart from
// the wall fan's choices, while the hover test in setMousePoint lets the last one win.
void LiveUi::addArea(const UiRect& rect, int kind, int value, const UiElement* element) {
    hitAreas_.push_back({rect, kind, value, element});
}

// People whose word 61 equals the lot's family, in the order of the VM's object map. With no
// family on the lot, or nobody of it present, everyone is returned instead, so an empty result
// means there is no person at all.
std::vector<int16_t> LiveUi::householdTavis() {
    std::vector<int16_t> household, everyone;
    const int16_t family = vm_.globals[vm::global::LotFamily];
    for (const auto& [id, object] : vm_.objects) {
        if (!object->isPerson()) continue;
        everyone.push_back(id);
        if (family != 0 && object->person->data[61] == family) household.push_back(id);
    }
    return household.empty() ? everyone : household;
}

// Records the size without building anything. ensureHitAreas compares it with the built size and
// rebuilds at the next query.
void LiveUi::setRequestedSize(int32_t width, int32_t height) {
    askedWidth_ = width;
    askedHeight_ = height;
}

// Works on the areas of the last build and does not trigger a new one. A redraw is asked for only
// when the hovered queue entry changes or a tooltip is concerned.
void LiveUi::setMousePoint(simd_float2 point) {
    mouse_ = point;
    // -1 stands for no entry; otherwise this is the entry's unique id, which drawQueue compares to
    // decide where to put the name.
    int hovered = -1;
    for (const HitArea& area : hitAreas_)
        if (area.kind == 5 && area.holds(point)) hovered = area.value;
    if (hovered != hoveredEntry_) {
        hoveredEntry_ = hovered;
        markChanged();
    }
    // A tooltip follows the pointer; elsewhere a move changes nothing drawn.
    const int tooltip = tooltipAt(point);
    // The second test covers the move that leaves a tooltip, which needs one more draw to take it
    // off the screen.
    if (tooltip >= 0 || tooltip != hoveredTooltip_) markChanged();
    hoveredTooltip_ = tooltip;
}

// The right and bottom edges are excluded, so a point on the border of two touching rectangles
// belongs to one of them. The first match wins, and -1 means none.
int LiveUi::tooltipAt(simd_float2 point) const {
    for (size_t i = 0; i < tooltips_.size(); ++i) {
        const UiRect& r = tooltips_[i].rect;
        if (point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1) return static_cast<int>(i);
    }
    return -1;
}

// Takes the texts and images by value, because the description is drawn again in later builds,
// after the screen that supplied them may be gone. minimum is left alone here and is read against
// openedAt in handleClick.
void LiveUi::openDescription(uint32_t instance, const UiRect& rect, std::vector<std::pair<uint32_t, std::string>> texts,
                             std::vector<std::pair<uint32_t, RgbaImage>> images) {
    description_.open = true;
    description_.openedAt = clock_;
    description_.instance = instance;
    description_.about = rect;
    // The real place is known only after drawDescription has run; until then the described
    // rectangle stands in, so that a click has something to be tested against.
    description_.rect = rect;
    description_.texts = std::move(texts);
    description_.images = std::move(images);
    for (const auto& [id, text] : description_.texts)
        if (id == 161) std::printf("quolvet: live UI: description \"%s\" open\n", text.c_str());
    markChanged();
}

// Draws the open description next to what it describes and stores the final rectangle, which
// handleClick needs to tell a click inside from one outside.
void LiveUi::drawDescription(UiScreen& screen, int32_t width, int32_t height) {
    // The slot is created before loading and kept if loading fails, so a missing script is read
    // and logged once and not at each draw.
    auto [slot, added] = descriptionScripts_.try_emplace(description_.instance);
    if (added) {
        try {
            slot->second = resources_.script(kUiGroup, description_.instance);
            if (!slot->second) std::fprintf(stderr, "quolvet: live UI: no UI script %08X\n", description_.instance);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: live UI: UI script %08X: %s\n", description_.instance, error.what());
        }
    }
    const UiElement* root = rootOf(slot->second);
    // Without a script the texts go into a plain tooltip: text 161 as the title, the other
    // non-empty ones joined by line breaks as the body.
    if (!root) {
        std::string title, body;
        for (const auto& [id, text] : description_.texts) {
            if (id == 161) title = text;
            else if (!text.empty()) body += (body.empty() ? "" : "\n") + text;
        }
        drawTooltip(screen, resources_, fonts_, title, body, static_cast<int32_t>(description_.about.x0),
                    static_cast<int32_t>(description_.about.y1));
        return;
    }
    UiWidgetOverrides o;
    for (const auto& [id, text] : description_.texts)
        if (const UiElement* e = root->findById(id)) o.texts[e] = text;
    for (const auto& [id, image] : description_.images)
        if (const UiElement* e = root->findById(id)) o.images[e] = &image;
    // Below what it describes, else above it, kept on the screen.
    const UiRect& about = description_.about;
    const float w = static_cast<float>(root->area().width()), h = static_cast<float>(root->area().height());
    // On a screen 1280 wide, a description 300 wide for something at x 1100 moves left to 980. The
    // inner max keeps the upper bound from falling below 0 when the description is wider than the
    // screen, since clamp needs ordered bounds.
    const float x = std::clamp(about.x0, 0.0f, std::max(0.0f, static_cast<float>(width) - w));
    float y = about.y1;
    // On a screen 720 high, something from y 600 to 640 with a description 200 high would end at
    // 840, so the description goes above it, at 400.
    if (y + h > static_cast<float>(height)) y = std::max(0.0f, about.y0 - h);
    UiDrawnRects drawn;
    drawTree(slot->second, x, y, resources_, fonts_, screen, o, drawn);
    // Rounded the same way as in drawTree, so the clickable rectangle matches the drawn one to the
    // pixel.
    description_.rect = {std::round(x), std::round(y), std::round(x) + w, std::round(y) + h};
}

// Builds the whole interface and, as a side effect, every list the click and hover queries use.
// Drawing order decides what lies on top, and the order of adding areas decides who gets a click.
UiScreen LiveUi::screen(int32_t width, int32_t height) {
    builtWidth_ = width;
    builtHeight_ = height;
    // A direct call counts as the requested size too; otherwise the next query would find the two
    // sizes differing and build again.
    askedWidth_ = width;
    askedHeight_ = height;
    // These lists belong to one build and have to be cleared together: areas of kind 8 hold an
    // index into handlers_, which would point at another handler if only one of the two were
    // renewed.
    hitAreas_.clear();
    windowAreas_.clear();
    opaque_.clear();
    handlers_.clear();
    tooltips_.clear();
    rebuild_ = false;
    hitAreasStale_ = false;
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    if (!loaded_) return screen;

    liveButtonEnabled_ = !householdTavis().empty();
    // A selection that is unset or no longer among the objects passes to the first of the
    // household. This comes before any drawing because the panels, the portraits and the queue all
    // read selected_.
    if (selected_ == 0 || !vm_.objectById(selected_)) {
        const std::vector<int16_t> household = householdTavis();
        if (!household.empty()) selected_ = household.front();
    }

    UiDrawnRects drawn;
    // Windows that want a click or block one, noted while the overrides are made. Their rectangles
    // do not exist until their tree is drawn, so they are settled in the loop further down.
    std::vector<Pending> pending;

    const UiElement* puckRoot = rootOf(puck_);
    const float puckHeight = puckRoot ? static_cast<float>(puckRoot->area().height()) : 0;
    const float puckX = puckRoot ? static_cast<float>(puckRoot->area().x0) : 0;
    const float puckY = static_cast<float>(height) - puckHeight;

    // Fallback place for the live panel, used when either script lacks its anchor window.
    float liveX = 13, liveY = static_cast<float>(height) - puckHeight - 86;
    const UiElement* liveRoot = rootOf(livePanel_);
    const UiElement* puckAnchor = find(puck_, 0x4BDEFFAA);
    const UiElement* liveAnchor = find(livePanel_, 0xAAAA);
    // Puts the live panel where its anchor falls on the puck's, 8 to the right. With the puck at x
    // 0, its anchor at 200 and the panel's at 50, the panel starts at 158.
    if (puckRoot && liveRoot && puckAnchor && liveAnchor) {
        const auto a = placeIn(*puckRoot, puckAnchor);
        const auto b = placeIn(*liveRoot, liveAnchor);
        if (a && b) {
            liveX = puckX + static_cast<float>(a->x0 - b->x0) + 8;
            liveY = puckY + static_cast<float>(a->y0 - b->y0);
        }
    }

    if (currentMode == 0 && !optionsOpen_) {
        drawLivePanel(screen, drawn, pending, liveX, liveY);
        drawPanelArea(screen, drawn, liveX + 416, liveY + 140);
    }
    if (optionsOpen_) drawGameMenu(screen, drawn, pending, width, height);
    drawPuck(screen, drawn, pending, puckX, puckY);
    drawPortraits(screen, drawn, pending, width);
    if (currentMode == 0 && !optionsOpen_) {
        drawQueue(screen, liveX + constant("kLocationX", 120), liveY + constant("kLocationY", 10));
    }

    // Panel buttons, portraits and queue entries were added straight away during drawing, so they
    // stand before these in hitAreas_ and win where they overlap.
    for (const Pending& p : pending) {
        const UiRect* rect = drawn.find(p.element);
        // A window that was not drawn has no rectangle, and so neither takes nor blocks a click.
        if (!rect) continue;
        // Kind 0 marks a window without an action of its own; it can still block clicks from
        // reaching the lot if it is opaque.
        if (p.kind > 0) addArea(*rect, p.kind, p.value, p.element);
        if (p.opaque) opaque_.push_back(*rect);
    }
    windowAreas_ = collectHitAreas(drawn);

    // The tooltip list is new with each build, so the index from the last mouse move no longer
    // applies and is worked out again from the stored pointer position.
    hoveredTooltip_ = tooltipAt(mouse_);
    if (description_.open) {
        drawDescription(screen, width, height);
    } else if (hoveredTooltip_ >= 0) {
        const Tooltip& tip = tooltips_[static_cast<size_t>(hoveredTooltip_)];
        // The text may be given as title|body, split at the first bar: "Mood|Good" has the title
        // "Mood" and the body "Good". Without a bar it is all body.
        const size_t bar = tip.text.find('|');
        const std::string title = bar == std::string::npos ? std::string() : tip.text.substr(0, bar);
        const std::string body = bar == std::string::npos ? tip.text : tip.text.substr(bar + 1);
        drawTooltip(screen, resources_, fonts_, title, body, static_cast<int32_t>(mouse_.x), static_cast<int32_t>(mouse_.y));
    }
    return screen;
}

// Sets up the speed buttons, the clock, the selected Tavi's portrait and icons, and the tabs, then
// draws the tree once. Overrides must be complete before that drawTree call to have an effect.
void LiveUi::drawLivePanel(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, float x, float y) {
    UiWidgetOverrides o;
    const bool paused = vm_.globals[vm::global::Paused] != 0;
    int speed = vm_.globals[vm::global::GameSpeed];
    // A speed outside 2 to 4 is shown as 2; the VM's own value is not altered.
    if (speed < 2 || speed > 4) speed = 2;
    const std::pair<uint32_t, int> speeds[] = {{0x57E01CC1, 2}, {0x37E01CC3, 3}, {0x47E01CC5, 4}};
    for (const auto& [id, value] : speeds)
        if (const UiElement* e = find(livePanel_, id)) {
            // While the game is paused none of the speeds is marked, only the pause button below.
            setState(o, e, !paused && speed == value ? 2 : 1);
            pending.push_back({e, 3, value, true});
        }
    if (const UiElement* e = find(livePanel_, 0x27D7258F)) {
        setState(o, e, paused ? 2 : 1);
        pending.push_back({e, 4, 0, true});
    }
    if (const UiElement* e = find(livePanel_, 0x37D82A93)) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", vm_.clock.hour, vm_.clock.minute);
        const int day = std::clamp<int>(vm_.globals[vm::global::DayOfWeek], 0, 6);
        // Day 0 reads string 8 of the table and day 6 reads string 14; the clamp above keeps a
        // stray day within those seven. With no name found the time stands alone.
        const std::string name = uiString(resources_, 138, static_cast<uint32_t>(7 + day + 1));
        o.texts[e] = name.empty() ? std::string(time) : name + " " + time;
    }
    vm::Object* tavi = vm_.objectById(selected_);
    std::vector<const RgbaImage*> keep;
    if (tavi && tavi->isPerson()) {
        if (const UiElement* e = find(livePanel_, 0x4BDEFFA4)) {
            if (const UiElement* picture = e->childById(1)) {
                const UiArea a = picture->area();
                if (const RgbaImage* image = scaledPortrait(selected_, a.width(), a.height()))
                    o.images[picture] = image;
            }
            pending.push_back({e, 2, selected_, true});
        }
        const std::string stage = vm::agePrefix(*tavi);
        const std::pair<uint32_t, const char*> stages[] = {
            {0xAD8A9F0B, "p"}, {0xAD8A9F0C, "c"}, {0xAD8A9F0D, "t"}, {0xAD8A9F0E, "a"}, {0xAD8A9F0F, "e"}};
        // One icon at most is left visible. A prefix outside these five, such as the "b" that
        // drawPanelArea also tests for, hides them all.
        for (const auto& [id, letter] : stages) hideOr(o, find(livePanel_, id), stage == letter);
        int aspiration = tavi->person->data[kAspirationWord];
        // A Tavi with the word at 0 is shown like one with 64, so an icon is visible in this case
        // too.
        if (aspiration == 0) aspiration = 64;
        // Listed in the order of the icon ids, not by size: 1 stands third and so belongs to the
        // id 0xCD8B8B11 + 2. An unlisted value hides all six.
        const int values[] = {2, 32, 1, 4, 16, 64};
        for (uint32_t i = 0; i < 6; ++i) hideOr(o, find(livePanel_, 0xCD8B8B11 + i), aspiration == values[i]);
        if (const UiElement* mood = find(livePanel_, 0xAD8A9F10)) {
            const std::string text = uiString(resources_, 131, 1);
            if (!text.empty()) {
                std::string expanded = text;
                // Replaces just the first %d by hand. The text comes from the resources and is not
                // used as a format string, so other percent signs in it do no harm.
                if (const size_t at = expanded.find("%d"); at != std::string::npos)
                    expanded.replace(at, 2, std::to_string(tavi->person->data[3]));
                o.texts[mood] = expanded;
            }
        }
    }
    const std::pair<uint32_t, int> tabs[] = {
        {0x0D8AB291, 0}, {0x17DEFBF5, 1}, {0x57DEFBF4, 2}, {0x47DEFBF2, 3}, {0x8B85BA4E, 4}};
    const UiElement* tabParent = find(livePanel_, 0xA94E97E8);
    for (const auto& [id, value] : tabs) {
        // With the parent present, a tab missing below it is skipped and not looked for elsewhere.
        // The whole tree is searched only when the parent itself is absent.
        const UiElement* e = tabParent ? tabParent->findById(id) : find(livePanel_, id);
        if (!e) continue;
        setState(o, e, subpanel_ == value ? 2 : 1);
        pending.push_back({e, 7, value, false});
    }
    if (const UiElement* e = find(livePanel_, 0x49064809)) {
        handlers_.push_back([] {});
        pending.push_back({e, 8, static_cast<int>(handlers_.size() - 1), false});
    }
    for (const uint32_t id : {0xA94E97E9u, 0xA94E97F3u, 0xA94E97E5u, 0xA94E97F5u, 0xA94E97EBu})
        if (const UiElement* e = find(livePanel_, id)) pending.push_back({e, 0, 0, true});
    drawTree(livePanel_, x, y, resources_, fonts_, screen, o, drawn);
    // Here the top 60 pixels do not block. A click on that strip goes on to the lot unless another
    // area or opaque rectangle holds it.
    if (const UiElement* e = find(livePanel_, 0xA94E97E4))
        if (const UiRect* r = drawn.find(e)) opaque_.push_back({r->x0, r->y0 + 60, r->x1, r->y1});
}

// Draws whatever belongs to the chosen subpanel, with y as the top of the needs panel; the other
// panels stand with their bottom on y + 138. The wants and fears come with each subpanel, which is
// why they are drawn before the early return.
void LiveUi::drawPanelArea(UiScreen& screen, UiDrawnRects& drawn, float x, float y) {
    vm::Object* tavi = vm_.objectById(selected_);
    if (!tavi || !tavi->isPerson()) return;
    PanelContext context;
    context.vm = &vm_;
    context.resources = &resources_;
    context.fonts = &fonts_;
    context.screen = &screen;
    context.drawnRects = &drawn;
    // Holds a reference to the screen being built, so it may be called only during this build. The
    // sound and dialog callbacks capture only this object.
    context.makeImage = [&screen](RgbaImage image) { return screen.own(std::move(image)); };
    // The area's value is the handler's index in handlers_. No element is given, so handleClick
    // plays no sound for it and the panel uses playSound if it wants one.
    context.addButton = [this](const UiRect& rect, std::function<void()> handler) {
        handlers_.push_back(std::move(handler));
        addArea(rect, 8, static_cast<int>(handlers_.size() - 1), nullptr);
    };
    context.addPanelArea = [this](const UiRect& rect) { opaque_.push_back(rect); };
    // Panels know people by neighbor id, but the portrait cache is keyed by object id, so the
    // lookup goes through the person object; without one there is no picture.
    context.portraitOf = [this](int16_t neighborId) -> const RgbaImage* {
        if (vm::Object* person = vm_.personByNeighborId(neighborId)) return portrait(person->id);
        return nullptr;
    };
    context.playSound = [this](std::string name) {
        if (playUiSound) playUiSound(name);
    };
    context.setTooltip = [this](const UiRect& rect, const std::string& text) { tooltips_.push_back({rect, text}); };
    context.openDialog = [this](uint32_t instance, const UiRect& rect, std::vector<std::pair<uint32_t, std::string>> texts,
                                std::vector<std::pair<uint32_t, const RgbaImage*>> images) {
        // Images are copied because the pointers may lead into a screen that is replaced while the
        // description is still open. Null ones are dropped.
        std::vector<std::pair<uint32_t, RgbaImage>> copies;
        for (const auto& [id, image] : images)
            if (image) copies.emplace_back(id, *image);
        openDescription(instance, rect, std::move(texts), std::move(copies));
    };
    if (subpanel_ >= 1 && subpanel_ <= 4) panels_.draw(subpanel_, context, selected_, x, y + 138);
    wantsFearsPanel(context, selected_, x + 8, y - 76, 331);
    if (subpanel_ != 0 || !needsPanel_) return;

    UiWidgetOverrides o;
    const std::string stage = vm::agePrefix(*tavi);
    // "p" and "b" share one layout, "c" has its own and the remaining stages use the third. The
    // loop below hides the two that do not apply.
    const uint32_t shownId = stage == "p" || stage == "b" ? 0xA003 : stage == "c" ? 0xA004 : 0xA005;
    for (const uint32_t id : {0xA003u, 0xA004u, 0xA005u}) hideOr(o, find(needsPanel_, id), id == shownId);
    drawTree(needsPanel_, x, y, resources_, fonts_, screen, o, drawn);
    const UiElement* shown = find(needsPanel_, shownId);
    if (!shown) shown = rootOf(needsPanel_);
    for (size_t i = 0; i < 8 && i < needBarCopies_.size(); ++i) {
        const UiElement* window = shown ? shown->findById(kNeeds[i].window) : nullptr;
        const UiRect* found = window ? drawn.find(window) : nullptr;
        if (!found) continue;
        // A copy: building the bar adds to drawn, which may move what find pointed at.
        const UiRect rect = *found;
        const UiScriptTree& bar = needBarCopies_[i];
        UiWidgetOverrides bo;
        // Elements 1 to 3 point up and 4 to 6 down, and more of them show as the trend grows: a
        // trend of 2 shows 2 and 3, and -2 shows 4 and 5. With 0 all six are hidden.
        const int trend = needBars_[i].trend();
        const int up[] = {3, 2, 1};
        for (uint32_t k = 0; k < 3; ++k) {
            for (const UiElement& root : bar.elements) {
                hideOr(bo, root.findById(1 + k), trend >= up[k]);
                hideOr(bo, root.findById(4 + k), trend <= -static_cast<int>(k + 1));
            }
        }
        const double value = tavi->person->data[static_cast<size_t>(kNeeds[i].dataIndex)];
        for (const UiElement& root : bar.elements)
            if (const UiElement* fill = root.findById(7)) {
                const UiArea a = fill->area();
                const RgbaImage* image = nullptr;
                if (const std::string* attribute = fill->attribute("image"))
                    if (const auto key = parseUiHexList(*attribute, kUiImageType)) image = resources_.image(*key);
                if (image && a.width() > 0 && a.height() > 0) {
                    // A transparent canvas the size of the fill window, onto which the bar for the
                    // -100 to 100 range is made. The result is handed to the screen because the
                    // local frame ends with this block.
                    RgbaImage frame{a.width(), a.height(), std::vector<uint8_t>(static_cast<size_t>(a.width()) * a.height() * 4, 0)};
                    bo.images[fill] = screen.own(makeBarImage(*image, frame, value, -100, 100, true));
                }
            }
        bo.drawn = &drawn;
        for (const UiElement& element : bar.elements)
            buildUiWindows(element, static_cast<int32_t>(std::lround(rect.x0)), static_cast<int32_t>(std::lround(rect.y0)),
                           resources_, fonts_, screen, &bo);
    }
}

// Draws the options menu centred on the screen. Buttons whose hook is not set can still be clicked
// but then do nothing beyond the sound and, for some, a log line.
void LiveUi::drawGameMenu(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, int32_t width,
                          int32_t height) {
    UiWidgetOverrides o;
    for (const uint32_t id : {0xA211u, 0xA250u, 0xA210u})
        if (const UiElement* e = find(gameMenu_, id)) o.shown.insert(e);
    for (const uint32_t id : {0xA000u, 0xA100u})
        if (const UiElement* e = find(gameMenu_, id)) pending.push_back({e, 0, 0, true});
    const auto button = [&](uint32_t id, std::function<void()> action) {
        const UiElement* e = find(gameMenu_, id);
        if (!e) return;
        // Plays the sound itself, since handleClick leaves kind 8 without one. The element pointer
        // leads into gameMenu_, which outlives the build.
        handlers_.push_back([this, e, action = std::move(action)] {
            play(e);
            action();
        });
        pending.push_back({e, 8, static_cast<int>(handlers_.size() - 1), false});
    };
    button(0xA210, [this] {
        std::printf("quolvet: live UI: to the neighborhood\n");
        if (onNeighborhood) onNeighborhood();
    });
    button(0xA220, [this] {
        std::printf("quolvet: live UI: quit\n");
        if (onQuit) onQuit();
    });
    button(0xA230, [this] {
        std::printf("quolvet: live UI: save\n");
        if (onSave) onSave();
    });
    const std::pair<uint32_t, int> pages[] = {{0xA242, 1}, {0xA243, 2}, {0xA241, 3}, {0xA245, 4}, {0xA246, 5}};
    for (const auto& [id, page] : pages)
        button(id, [this, page = page] {
            if (onOptionsPage) onOptionsPage(page);
        });
    const UiElement* root = rootOf(gameMenu_);
    const float x = root ? (static_cast<float>(width) - static_cast<float>(root->area().width())) / 2 : 0;
    const float y = root ? (static_cast<float>(height) - static_cast<float>(root->area().height())) / 2 : 0;
    drawTree(gameMenu_, x, y, resources_, fonts_, screen, o, drawn);
}

// Draws the puck with the mode buttons, the funds, the wall control and the step buttons. Its root
// and its bitmap panels block clicks, so those that miss a button do not fall through to the lot.
void LiveUi::drawPuck(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, float x, float y) {
    UiWidgetOverrides o;
    const std::pair<uint32_t, int> modes[] = {
        {0x37D97B25, 0}, {0x67D97B2A, 1}, {0x77D97B28, 2}, {0x27D97B2D, 3}, {0x67D97B2F, 4}};
    for (const auto& [id, value] : modes) {
        const UiElement* e = find(puck_, id);
        if (!e) continue;
        int state;
        // With the options open no mode counts as chosen, only the options button, value 4. The
        // live button alone can be unavailable, when householdTavis finds nobody.
        if (value == 0) state = !liveButtonEnabled_ ? 0 : optionsOpen_ ? 1 : currentMode == 0 ? 2 : 1;
        else if (value == 4) state = optionsOpen_ ? 2 : 1;
        else state = optionsOpen_ ? 1 : currentMode == value ? 2 : 1;
        setState(o, e, state);
        pending.push_back({e, 6, value, false});
    }
    if (const UiElement* e = find(puck_, 0x3000)) {
        const int16_t familyId = vm_.globals[vm::global::LotFamily];
        const auto family = vm_.neighborhood.families.find(familyId);
        // A family without a record falls back on two globals in base 10000: a high part of 2 and
        // a low part of 345 make 20345.
        const int64_t funds = family != vm_.neighborhood.families.end()
                                  ? family->second.funds
                                  : int64_t{vm_.globals[vm::global::FundsHigh]} * 10000 + vm_.globals[vm::global::FundsLow];
        o.texts[e] = formatMoney(funds);
    }
    // Four buttons share the wall control, one for each mode. Only the current one is shown and
    // clickable, and a click on it opens the fan instead of changing the mode.
    for (uint32_t k = 0; k < 4; ++k)
        if (const UiElement* e = find(puck_, 0x1100 + k)) {
            const bool current = static_cast<int>(k) == wallMode_;
            setState(o, e, current ? 2 : 1);
            hideOr(o, e, current);
            if (current) pending.push_back({e, 12, 0, false});
        }
    if (const UiElement* fan = find(puck_, 0x4000)) {
        hideOr(o, fan, wallFanOpen_);
        // The choices get hit areas only while the fan is open. Child k selects mode k - 1.
        if (wallFanOpen_)
            for (uint32_t k = 1; k <= 4; ++k)
                if (const UiElement* e = fan->childById(k)) pending.push_back({e, 13, static_cast<int>(k - 1), false});
    }
    // Id, kind and step: kind 9 changes the floor, 10 the zoom and 11 the rotation, each by 1 up
    // or down through its hook.
    const std::tuple<uint32_t, int, int> steps[] = {{0x2001, 9, 1},   {0x2000, 9, -1},  {0x1002, 10, 1},
                                                    {0x1003, 10, -1}, {0x1000, 11, 1}, {0x1001, 11, -1}};
    for (const auto& [id, kind, value] : steps)
        if (const UiElement* e = find(puck_, id)) pending.push_back({e, kind, value, false});
    if (const UiElement* root = rootOf(puck_)) {
        pending.push_back({root, 0, 0, true});
        for (const UiElement& panel : root->children)
            if (panel.attributeOr("clsid", "") == "VXWinBMP") pending.push_back({&panel, 0, 0, true});
    }
    drawTree(puck_, x, y, resources_, fonts_, screen, o, drawn);
}

// Stacks one portrait per household member at the right edge, the first at y 16, the second at 59,
// without gaps. The same template elements are drawn for each Tavi, so a lookup by element could
// not tell them apart, and the click rectangles are computed here instead of going through the
// pending list.
void LiveUi::drawPortraits(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>&, int32_t width) {
    const UiElement* root = rootOf(portraitTemplate_);
    if (!root) return;
    const RgbaImage* gradient = resources_.image(kUiImageType, kUiImageGroup, 0xE9100002);
    const std::vector<int16_t> household = householdTavis();
    const float x = static_cast<float>(width) - static_cast<float>(std::max(root->area().width(), 40)) - 8;
    for (size_t i = 0; i < household.size(); ++i) {
        const int16_t id = household[i];
        const vm::Object* tavi = vm_.objectById(id);
        UiWidgetOverrides o;
        const UiElement* frame = root->findById(0x1000);
        if (const UiElement* picture = frame ? frame->childById(1) : nullptr) {
            const UiArea a = picture->area();
            if (const RgbaImage* image = scaledPortrait(id, a.width(), a.height())) o.images[picture] = image;
        }
        // The tint follows word 3, the number also shown as the mood in the live panel; that is
        // why shownState hashes it for each person and not just the selected one.
        if (const UiElement* tint = frame ? frame->childById(3) : nullptr)
            o.colours[tint] = gradientColour(gradient, tavi && tavi->isPerson() ? tavi->person->data[3] : 0);
        hideOr(o, root->findById(0x2000), id == selected_);
        hideOr(o, root->findById(0x3000), id != selected_);
        const float y = 16 + 43 * static_cast<float>(i);
        o.drawn = &drawn;
        buildUiWindows(*root, static_cast<int32_t>(x), static_cast<int32_t>(y), resources_, fonts_, screen, &o);
        const UiRect rect{x, y, x + 40, y + 43};
        // A locked portrait gets no area but stays opaque, so a click on it is swallowed without
        // selecting anyone or reaching the lot.
        if (!(portraitLock && portraitLock(id))) addArea(rect, 1, id, root);
        opaque_.push_back(rect);
    }
}

// A missing key, text that is no number, a number out of range and a non-finite one all give the
// fallback. A leading number is enough for stof, so "40px" reads as 40.
float LiveUi::constant(const char* key, float fallback) const {
    const auto found = constants_.find(key);
    if (found == constants_.end()) return fallback;
    try {
        const float v = std::stof(found->second);
        return std::isfinite(v) ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// Shows the first eight entries of the queue as 40-pixel squares; with the default margin of 4 the
// third starts 88 to the right of the first. Further entries are neither drawn nor clickable.
void LiveUi::drawQueue(UiScreen& screen, float x, float y) {
    vm::Object* tavi = vm_.objectById(selected_);
    if (!tavi || !tavi->isPerson()) return;
    const float margin = constant("kIconMarginX", 4);
    const vm::PersonRecord& record = *tavi->person;
    constexpr float kIcon = 40;
    for (size_t i = 0; i < record.queue.size() && i < 8; ++i) {
        const vm::InteractionEntry& entry = record.queue[i];
        const float ix = x + static_cast<float>(i) * (kIcon + margin);
        const UiRect rect{ix, y, ix + kIcon, y + kIcon};
        const bool running = static_cast<int>(i) == record.activeIndex;
        screen.addRect(rect, running ? std::array<float, 4>{0.1f, 0.45f, 0.2f, 0.9f} : std::array<float, 4>{0.07f, 0.12f, 0.3f, 0.9f});
        const vm::Object* target = vm_.objectById(entry.targetId);
        if (const RgbaImage* icon = target ? objectThumbnail(*target) : nullptr)
            screen.addQuad(icon, {ix + 2, y + 2, ix + kIcon - 2, y + kIcon - 2});
        // An entry cancelled from here turns grey at once through cancelled_, even if the VM has
        // not flagged the entry itself.
        const bool wasCancelled = cancelled_.count({selected_, entry.uniqueId}) != 0 || entry.cancelled;
        if (wasCancelled) screen.addRect(rect, {0.35f, 0.35f, 0.35f, 0.7f});
        const bool hovered = hoveredEntry_ == entry.uniqueId;
        if (hovered) {
            screen.addRect({ix, y - 3, ix + kIcon, y}, {1, 1, 1, 0.9f});
            // An element made on the spot for the name. It is built without overrides and so is
            // not recorded in drawn, which would otherwise keep the address of this local.
            UiElement name;
            name.name = "LEGACY";
            name.attributes = {{"clsid", "VXWinText"}, {"caption", entry.name}, {"font", "LiveModePanelPuck"},
                               {"forecolor", "(255,255,255)"}, {"winflag_visible", "yes"},
                               {"area", formatAreaString(0, 0, 300, 16)}};
            buildUiWindows(name, static_cast<int32_t>(ix), static_cast<int32_t>(y - 20), resources_, fonts_, screen, nullptr);
        } else if (!wasCancelled) {
            // Just a mark: the hit area below covers the whole square, and a click anywhere on it
            // cancels the entry.
            screen.addRect({ix + kIcon - 8, y, ix + kIcon, y + 8}, {0.8f, 0.2f, 0.2f, 0.9f});
        }
        addArea(rect, 5, entry.uniqueId, nullptr);
        opaque_.push_back(rect);
    }
}

// Caches one scaled copy for each Tavi and size, until setPortrait clears the cache. A size of
// zero or less returns the unscaled portrait; null means there is no usable picture.
const RgbaImage* LiveUi::scaledPortrait(int16_t taviId, int32_t width, int32_t height) {
    const RgbaImage* image = portrait(taviId);
    if (!image || image->empty()) return nullptr;
    if (width <= 0 || height <= 0) return image;
    const auto key = std::make_tuple(taviId, width, height);
    auto found = scaledPortraits_.find(key);
    if (found == scaledPortraits_.end())
        found = scaledPortraits_.emplace(key, scaleImageNearest(*image, width, height)).first;
    return found->second.empty() ? nullptr : &found->second;
}

// --- Commands ---------------------------------------------------------------------

void LiveUi::ensureHitAreas() {
    const bool resized = askedWidth_ > 0 && askedHeight_ > 0 && (askedWidth_ != builtWidth_ || askedHeight_ != builtHeight_);
    if (resized || hitAreas_.empty() || hitAreasStale_) {
        const int32_t w = askedWidth_ > 0 ? askedWidth_ : 1280, h = askedHeight_ > 0 ? askedHeight_ : 720;
        // Only the hit areas are wanted here: the screen is still to be drawn.
        const bool pending = rebuild_;
        screen(w, h);
        // screen() lowers rebuild_; without putting it back, a change that has not been displayed
        // yet would be forgotten.
        rebuild_ = pending;
    }
}

// Counts just the mode buttons and the puck's floor, zoom, rotation and wall controls. For panels,
// portraits, the queue and opaque parts isOverAnyUi is the one to ask.
bool LiveUi::isOverUi(simd_float2 point) {
    if (!loaded_) return false;
    ensureHitAreas();
    return std::any_of(hitAreas_.begin(), hitAreas_.end(), [&](const HitArea& a) {
        return (a.kind == 6 || (a.kind >= 9 && a.kind <= 13)) && a.holds(point);
    });
}

bool LiveUi::isOverAnyUi(simd_float2 point) {
    if (!loaded_) return false;
    ensureHitAreas();
    for (const HitArea& a : hitAreas_)
        if (a.holds(point)) return true;
    for (const UiRect& r : opaque_)
        if (point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1) return true;
    return false;
}

// Finds a window by id, within a container where that is drawn. If the container is not drawn, the
// first window with the id is taken wherever it is; if it is drawn but does not hold the window,
// there is no result.
std::optional<UiRect> LiveUi::elementBounds(uint32_t containerId, uint32_t windowId) {
    if (!loaded_) return std::nullopt;
    ensureHitAreas();
    // This pair is rewritten before the search, so it takes the hitAreaRect branch below and not
    // the search by container.
    if (containerId == 0x4BDEFFAB && windowId == 0x2000) containerId = 0x480E8304, windowId = 0xFFFF2000;
    const auto firstOf = [&](uint32_t id) -> std::optional<UiRect> {
        for (const UiHitArea& a : windowAreas_)
            if (a.windowId == id) return a.rect;
        return std::nullopt;
    };
    // Goes by geometry, not by the script's tree: any drawn window with the container's id whose
    // rectangle encloses the other will do.
    const auto insideOf = [&](uint32_t container) -> std::optional<UiRect> {
        for (const UiHitArea& a : windowAreas_) {
            if (a.windowId != windowId) continue;
            for (const UiHitArea& c : windowAreas_)
                if (c.windowId == container && rectInside(a.rect, c.rect)) return a.rect;
        }
        return std::nullopt;
    };
    if (containerId == 0x480E8304) return hitAreaRect(windowAreas_, windowId, 0xFFFF0001);
    if (!firstOf(containerId)) return firstOf(windowId);
    return insideOf(containerId);
}

bool LiveUi::containsPoint(simd_float2 point, uint32_t containerId, uint32_t windowId) {
    const auto r = elementBounds(containerId, windowId);
    return r && point.x >= r->x0 && point.x < r->x1 && point.y >= r->y0 && point.y < r->y1;
}

// Sets the selection without calling onSelectTavi; handleClick does that for clicks.
void LiveUi::selectTavi(int16_t id) {
    if (!loaded_ || id == selected_) return;
    selected_ = id;
    // The samples belong to the Tavi shown before; kept, they would mix two people's needs and
    // show arrows for a change that never took place.
    for (NeedBar& bar : needBars_) bar = {};
    markChanged();
}

// Asks the VM first. If it refuses, the running entry is flagged and stays in the queue, while a
// waiting one is erased. Returns false when nobody is selected, when the entry was already
// cancelled from here, or when nothing matched.
bool LiveUi::cancelEntry(int16_t entryId) {
    vm::Object* tavi = vm_.objectById(selected_);
    if (!tavi || !tavi->isPerson()) return false;
    // Hit areas pass the id on as a signed 16-bit number, so 40000 arrives as -25536; the cast
    // back to unsigned restores 40000 for the comparison with uniqueId.
    const std::pair<int16_t, uint16_t> key{selected_, static_cast<uint16_t>(entryId)};
    if (cancelled_.count(key)) return false;
    bool done = vm_.cancelInteraction(selected_, static_cast<uint16_t>(entryId));
    if (!done) {
        vm::PersonRecord& record = *tavi->person;
        vm::InteractionEntry* current = record.currentInteraction();
        if (current && current->uniqueId == static_cast<uint16_t>(entryId) && record.activeIndex >= 0) {
            current->cancelled = 1;
            done = true;
        } else {
            const auto before = record.queue.size();
            std::erase_if(record.queue, [&](const vm::InteractionEntry& e) { return e.uniqueId == key.second; });
            done = record.queue.size() != before;
        }
    }
    std::printf("quolvet: live UI: cancel queue entry %d: %s\n", entryId, done ? "ok" : "refused");
    if (done) {
        cancelled_.insert(key);
        if (playUiSound) playUiSound("ui_queue_delete");
    }
    return done;
}

// Returns true when the interface has taken the click, even without an effect, and false when it
// should go on to the lot. The order is fixed: the gate, an open description, an open wall fan,
// then the ordinary areas and last the opaque rectangles.
bool LiveUi::handleClick(simd_float2 point, bool rightClick) {
    if (!loaded_) return false;
    ensureHitAreas();
    const auto anyArea = [&] {
        return std::any_of(hitAreas_.begin(), hitAreas_.end(), [&](const HitArea& a) { return a.holds(point); });
    };
    // A left click the gate refuses is swallowed if it lies on an area, and otherwise goes on
    // below. Right clicks are not gated.
    if (!rightClick && clickGate && !clickGate(point) && anyArea()) return true;
    if (description_.open) {
        const UiRect& r = description_.rect;
        const bool within = point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1;
        // Both tests have to be made before closeDescription, which resets the description along
        // with its rectangle and opening time.
        const bool settled = clock_ - description_.openedAt >= description_.minimum;
        closeDescription();
        // A click inside a description that has been open long enough only closes it. One outside,
        // or one that comes too early, closes it too but then acts on what lies under the pointer.
        if (settled && within) return true;
    }
    const auto finish = [this] {
        std::fflush(stdout);
        markChanged();
        return true;
    };
    // Any click closes the fan. On the wall button it does no more than that, where the switch
    // below would open the fan again; on a choice it sets the mode. Elsewhere the click carries on
    // as usual.
    if (wallFanOpen_) {
        wallFanOpen_ = false;
        markChanged();
        const bool onFan = std::any_of(hitAreas_.begin(), hitAreas_.end(), [&](const HitArea& a) {
            return (a.kind == 12 || a.kind == 13) && a.holds(point);
        });
        if (!onFan) std::printf("quolvet: live UI: wall fan closed\n");
        for (const HitArea& a : hitAreas_) {
            if (!a.holds(point)) continue;
            if (a.kind == 12) return finish();
            if (a.kind == 13 && !rightClick) {
                play(a.element);
                std::printf("quolvet: live UI: walls %s\n", wallModeName(a.value));
                wallMode_ = a.value;
                if (onWallMode) onWallMode(a.value);
                return finish();
            }
        }
    }
    const HitArea* hit = nullptr;
    // Fan choices are left out because they count only while the fan is open, and that case has
    // been dealt with above.
    for (const HitArea& a : hitAreas_)
        if (a.kind != 13 && a.holds(point)) {
            hit = &a;
            break;
        }
    if (!hit) {
        for (const UiRect& r : opaque_)
            if (point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1) return true;
        return false;
    }
    // A copy, since a hook or handler called below could bring about a rebuild that clears
    // hitAreas_ and leaves hit dangling.
    const HitArea area = *hit;
    if (rightClick) {
        if (area.kind == 1) {
            // A second right click on the same portrait ends the following, with 0 for nobody. On
            // another portrait it switches over directly.
            followed_ = followed_ == area.value ? 0 : static_cast<int16_t>(area.value);
            std::printf("quolvet: live UI: camera %s Tavi %d\n", followed_ != 0 ? "follows" : "stops following",
                        area.value);
            if (onFollowTavi) onFollowTavi(followed_);
            return finish();
        }
        if (area.kind != 5) return true;
        cancelEntry(static_cast<int16_t>(area.value));
        return finish();
    }
    if (area.kind == 6 && area.value == 0 && !liveButtonEnabled_) {
        std::printf("quolvet: live UI: live button disabled (no Tavis on the lot)\n");
        return finish();
    }
    // Kind 5 is left out because cancelEntry has its own sound, and kind 8 because the handlers
    // see to theirs.
    if (area.kind >= 1 && area.kind <= 12 && area.kind != 5 && area.kind != 8) play(area.element);
    switch (area.kind) {
        case 1:
            if (area.value == selected_) {
                std::printf("quolvet: live UI: centre on Tavi %d\n", area.value);
                if (onCentreTavi) onCentreTavi(static_cast<int16_t>(area.value));
                // Centring by a click on the selected portrait also ends any following, and the
                // hook is told so with 0.
                if (followed_ != 0) {
                    followed_ = 0;
                    if (onFollowTavi) onFollowTavi(0);
                }
            } else {
                std::printf("quolvet: live UI: select Tavi %d\n", area.value);
                // The hook runs while selected_ still holds the old Tavi. If it makes the
                // selection itself, the call after it finds nothing to change.
                if (onSelectTavi) onSelectTavi(static_cast<int16_t>(area.value));
                selectTavi(static_cast<int16_t>(area.value));
            }
            break;
        case 2:
            std::printf("quolvet: live UI: centre on Tavi %d\n", area.value);
            if (onCentreTavi) onCentreTavi(static_cast<int16_t>(area.value));
            break;
        case 3: setSpeed(area.value); break;
        case 4: togglePause(); break;
        case 5: cancelEntry(static_cast<int16_t>(area.value)); break;
        case 6:
            // Value 4 is the options button and not a mode. The others close the options and go to
            // onMode; currentMode is not written here, so without that hook the mode stays as it
            // is.
            if (area.value == 4) {
                optionsOpen_ = !optionsOpen_;
                std::printf("quolvet: live UI: options panel %s\n", optionsOpen_ ? "open" : "closed");
            } else {
                optionsOpen_ = false;
                const char* note = area.value == 0 ? " (live)"
                                   : !onMode       ? " (inert)"
                                   : area.value == 1 ? " (buy)"
                                   : area.value == 2 ? " (build)"
                                                     : "";
                std::printf("quolvet: live UI: mode button %d%s\n", area.value, note);
                if (onMode) onMode(area.value);
            }
            break;
        case 7: setSubpanel(area.value); break;
        case 8:
            if (area.value >= 0 && static_cast<size_t>(area.value) < handlers_.size()) {
                // Called through a copy, because the handler may cause a rebuild that clears
                // handlers_ and would destroy it while it runs.
                const std::function<void()> handler = handlers_[static_cast<size_t>(area.value)];
                handler();
            }
            break;
        case 9:
            std::printf("quolvet: live UI: floor %s\n", area.value > 0 ? "up" : "down");
            if (onFloorStep) onFloorStep(area.value);
            break;
        case 10:
            if (onZoomStep) onZoomStep(area.value);
            break;
        case 11:
            if (onRotationStep) onRotationStep(area.value);
            break;
        case 12:
            wallFanOpen_ = true;
            std::printf("quolvet: live UI: wall fan open\n");
            break;
        default: break;
    }
    return finish();
}

// --- Clock, speed and images --------------------------------------------------------

void LiveUi::updateClock(double now) {
    const double previous = clock_;
    clock_ = now;
    // True only for the call in which the 0.75 second mark is passed: with a start at 10, going
    // from 10.74 to 10.76 asks for a redraw, and later calls do not. The description's minimum
    // time below works the same way.
    if (blinkItem >= 0 && (previous - blinkStart >= 0.75) != (now - blinkStart >= 0.75)) markChanged();
    if (description_.open && (previous - description_.openedAt >= description_.minimum) !=
                                 (now - description_.openedAt >= description_.minimum))
        markChanged();
    if (animating) markChanged();
    // A negative lastSample_ means no sample yet. Sampling runs whichever subpanel is open, so the
    // trend is already there when the needs are shown.
    if (lastSample_ < 0 || now - lastSample_ >= 0.5) {
        lastSample_ = now;
        if (const vm::Object* tavi = vm_.objectById(selected_); tavi && tavi->isPerson())
            for (size_t i = 0; i < 8; ++i)
                needBars_[i].add(tavi->person->data[static_cast<size_t>(kNeeds[i].dataIndex)]);
    }
    // The VM's ticks change what the screen shows without a command of the UI's.
    if (!loaded_) return;
    const uint64_t shown = shownState();
    if (shown != shown_) markChanged();
    shown_ = shown;
}

// An FNV-1a hash over the VM state the interface displays. Anything newly drawn from the VM has to
// be mixed in here, or its changes will not appear until something else causes a redraw. The order
// of mixing matters, as each byte alters what follows.
uint64_t LiveUi::shownState() const {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](int64_t value) {
        // Eight bytes for each value, lowest first, whatever its type, so short and long fields go
        // through the same steps.
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<uint8_t>(value >> (8 * i));
            hash *= 1099511628211ull;
        }
    };
    mix(vm_.clock.hour);
    mix(vm_.clock.minute);
    for (const size_t g : {vm::global::DayOfWeek, vm::global::Paused, vm::global::GameSpeed, vm::global::LotFamily,
                           vm::global::FundsHigh, vm::global::FundsLow})
        mix(vm_.globals[g]);
    const auto family = vm_.neighborhood.families.find(vm_.globals[vm::global::LotFamily]);
    mix(family != vm_.neighborhood.families.end() ? family->second.funds : -1);
    // The household's portraits are tinted by their moods.
    for (const auto& [id, object] : vm_.objects)
        if (object->isPerson()) {
            mix(id);
            mix(object->person->data[3]);
            // The family word decides who is in the household, so a person joining or leaving it
            // changes the row of portraits.
            mix(object->person->data[61]);
        }
    mix(selected_);
    const vm::Object* tavi = vm_.objectById(selected_);
    if (!tavi || !tavi->isPerson()) return hash;
    const vm::PersonRecord& person = *tavi->person;
    for (const char c : vm::agePrefix(*tavi)) mix(c);
    if (subpanel_ == 0) {
        // The needs panel shows only the mood, the aspiration and the needs, so changes in other
        // words of the person's data cause no redraw while it is open.
        for (const size_t word : {size_t{3}, kAspirationWord}) mix(person.data[word]);
        for (const NeedSpec& need : kNeeds) mix(person.data[static_cast<size_t>(need.dataIndex)]);
    } else {
        // The other panels read the person's data and relationships throughout.
        for (const int16_t word : person.data) mix(word);
        for (const auto& [pair, values] : vm_.relationships) {
            if (pair.first.kind != 1 || pair.first.id != person.data[31]) continue;
            mix(pair.second.kind);
            mix(pair.second.id);
            for (const int16_t value : values) mix(value);
        }
    }
    // The trend is hashed and not the samples, so a new sample that leaves the arrows alone does
    // not force a redraw.
    for (const NeedBar& bar : needBars_) mix(bar.trend());
    mix(person.activeIndex);
    for (const vm::InteractionEntry& entry : person.queue) {
        mix(entry.uniqueId);
        mix(entry.targetId);
        mix(entry.cancelled);
        // std::hash need not give the same number in another run; that is enough here, as the
        // result is only compared with earlier ones of the same run.
        mix(static_cast<int64_t>(std::hash<std::string>{}(entry.name)));
    }
    if (const vm::PersonWants* wants = vm_.wantSystem() ? vm_.personWants(person.data[31]) : nullptr) {
        const auto slot = [&](const vm::WantRef& want) {
            // Mixing in whether the slot is filled makes a want that moves to another slot change
            // the hash, not only one that comes or goes.
            mix(want ? 1 : 0);
            if (!want) return;
            mix(want->wantId);
            mix(want->subjectType);
            mix(want->subject);
            mix(want->score);
        };
        for (const vm::WantRef& want : wants->wants) slot(want);
        for (const vm::WantRef& fear : wants->fears) slot(fear);
    }
    return hash;
}

// Choosing a speed also ends a pause. The value is clamped to 2 to 4 before it reaches the VM, the
// same range drawLivePanel can mark.
void LiveUi::setSpeed(int speed) {
    vm_.globals[vm::global::GameSpeed] = static_cast<int16_t>(std::clamp(speed, 2, 4));
    vm_.globals[vm::global::Paused] = 0;
    std::printf("quolvet: live UI: speed %d\n", speed);
    markChanged();
}

// Leaves the speed untouched, so the game goes on at the former one after the pause.
void LiveUi::togglePause() {
    const bool wasPaused = vm_.globals[vm::global::Paused] != 0;
    vm_.globals[vm::global::Paused] = wasPaused ? 0 : 1;
    std::printf("quolvet: live UI: %s\n", wasPaused ? "unpaused" : "paused");
    markChanged();
}

// A number outside 0 to 4 or the subpanel already open is ignored. Both page counters return to 0
// so a panel opens at its start, while the filter and the tab are kept.
void LiveUi::setSubpanel(int subpanel) {
    if (subpanel < 0 || subpanel > 4 || subpanel == subpanel_) return;
    subpanel_ = subpanel;
    panels_.relationshipPage = 0;
    panels_.memoriesPage = 0;
    std::printf("quolvet: live UI: subpanel %d\n", subpanel);
    markChanged();
}

// A picture given through setPortrait comes before the loader. Failures are cached as well, so a
// Tavi without a picture is not looked up at each draw; setPortrait drops that entry again.
const RgbaImage* LiveUi::portrait(int16_t taviId) {
    if (const auto cached = portraits_.find(taviId); cached != portraits_.end())
        return cached->second ? &*cached->second : nullptr;
    std::optional<RgbaImage> image;
    if (const vm::Object* tavi = vm_.objectById(taviId); tavi && tavi->isPerson()) {
        if (const auto supplied = suppliedPortraits_.find(taviId); supplied != suppliedPortraits_.end()) {
            image = supplied->second;
        } else if (portraitLoader) {
            const int16_t neighborId = tavi->person->data[31];
            // The loader is asked only for a neighbor the neighborhood knows.
            if (vm_.neighborhood.neighbors.count(neighborId)) image = portraitLoader(neighborId);
        }
    }
    const auto& stored = portraits_[taviId] = std::move(image);
    return stored ? &*stored : nullptr;
}

void LiveUi::setPortrait(int16_t taviId, RgbaImage image) {
    suppliedPortraits_[taviId] = std::move(image);
    portraits_.erase(taviId);
    // Scaled copies are made from the old picture, so they have to go too. The cache is emptied
    // for all Tavis and fills again as they are drawn.
    scaledPortraits_.clear();
    markChanged();
}

const RgbaImage* LiveUi::objectThumbnail(const vm::Object& object) {
    // A multi-tile part shows its lead's thumbnail.
    const Objd* definition = vm_.leadDefinition(object);
    const vm::Object* lead = &object;
    // The 32-bit id is put together from two 16-bit words: high 0x1234 and low 0x5678 give
    // 0x12345678. It is the cache key, so objects with the same definition share one picture.
    const uint32_t guid = definition ? uint32_t{definition->word(objd_word::GuidLow)} |
                                           uint32_t{definition->word(objd_word::GuidHigh)} << 16
                                     : object.guid();
    if (const auto cached = thumbnailCache_.find(guid); cached != thumbnailCache_.end())
        return cached->second ? &*cached->second : nullptr;
    std::string model;
    if (const StringTable* names = vm_.library.stringTable(lead->group, 133))
        model = names->get(definition ? definition->word(objd_word::ModelName) : lead->definitionWord(objd_word::ModelName), 1);
    std::optional<RgbaImage> image;
    if (thumbnails_ && !model.empty() && model != "embedded") {
        if (!thumbnailIndex_) {
            // Built at the first lookup instead of at start. It stores pointers to the package's
            // entries, so the package has to stay open, and for a repeated instance the first
            // entry is kept.
            thumbnailIndex_.emplace();
            for (const DbpfEntry& entry : thumbnails_->entries()) thumbnailIndex_->emplace(entry.instance, &entry);
        }
        // The name that is hashed is the group as a decimal number directly followed by the model,
        // so group 5 and "chair" make "5chair".
        const uint32_t instance = nameInstanceHighId(std::to_string(lead->group) + model);
        if (const auto found = thumbnailIndex_->find(instance); found != thumbnailIndex_->end()) {
            try {
                image = decodeImage(thumbnails_->read(*found->second));
            } catch (const std::exception&) {
                // A picture that cannot be read or decoded counts as missing, and that result is
                // cached below like any other.
                image.reset();
            }
        }
    }
    // Logged only with the environment variable set, and once per id, since the next request is
    // answered from the cache.
    if (!image && std::getenv("QVT_LIVE_UI_DUMP")) {
        const std::string name = lead->name();
        std::fprintf(stderr, "quolvet: live UI: no thumbnail for %s (model \"%s\")\n", name.empty() ? "?" : name.c_str(),
                     model.c_str());
    }
    const auto& stored = thumbnailCache_[guid] = std::move(image);
    return stored ? &*stored : nullptr;
}

// Resets the whole description, images included. If none is open it returns early, so the closing
// sound is not played without cause.
void LiveUi::closeDescription() {
    if (!description_.open) return;
    description_ = {};
    if (playUiSound) playUiSound("ui_text_description_close");
    markChanged();
}

}  // namespace qvt
