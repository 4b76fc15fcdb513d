/*
 * Runs the tutorial's overlay frame by frame. update() advances the clock, lets controller_ take
 * in the VM's events, passes on the presses it asks for and raises redraw_ when the picture
 * changes; takeRedraw() hands that flag over and clears it. screen() keeps the laid-out panel in
 * cached_, rebuilds it only when the tutorial revision, the view size or the button mask differs
 * from the last layout, and adds grey boxes and the arrow to a copy. Clicks are tested against the
 * rectangles of that layout, so a stale one is rebuilt before handleClick() tests them. autoStep()
 * plays through the same click paths.
 */
#include "ui/tutorial/tutorial_guide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "res/resource_index.h"
#include "res/string_table.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The step of the paused lot's controller clock: a 0.1 s frame gives two runs and leaves 0.016 s
// for the next frame.
constexpr double kControllerRunSeconds = 0.042;
constexpr double kLongestFrame = 0.25;
// A backstop: at most 0.25 s is added to a remainder below 0.042 s, so no more than 6 runs fall
// due in one frame.
constexpr int kMostRuns = 8;
constexpr double kBouncePeriodMs = 1300;
constexpr float kEdge = 64;
constexpr std::array<float, 4> kGrey = {0.08f, 0.09f, 0.18f, 0.55f};

// Right and bottom edges are exclusive, so two rectangles that share an edge never both hold a
// point.
bool holds(const UiRect& r, float x, float y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }
// Looks at the width only.
bool empty(const UiRect& r) { return r.x0 >= r.x1; }

TutorialTarget targetOf(const vm::TutorialController::Pair& pair) { return {pair.first, pair.second}; }

// The step text up to its first line break.
std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

std::string targetText(const TutorialTarget& target) {
    // The text takes 21 characters and the terminator, so it is never cut short.
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X/0x%08X", target.screenId, target.elementId);
    return text;
}

TutorialGuide::TutorialGuide(vm::VM& vm, const ResourceIndex* index, const std::filesystem::path& dataFolder)
    : vm_(vm), resources_(index, dataFolder, localeName()), fonts_(dataFolder / "UI" / "Fonts") {
    // Guards only the script: an exception from the resources or the fonts in the initialiser list
    // still reaches the caller. A script without elements counts as not loaded.
    try {
        if (std::optional<UiScriptTree> script = resources_.script(kUiScriptGroup, kTutorialPanelScript)) {
            script_ = std::move(*script);
            scriptLoaded_ = !script_.elements.empty();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: tutorial: panel script: %s\n", error.what());
    }
}

void TutorialGuide::setViewSize(int32_t width, int32_t height) {
    viewWidth_ = width;
    viewHeight_ = height;
}

bool TutorialGuide::isActive() const { return scriptLoaded_ && vm_.tutorial.panelShown; }

// The button mask is a fourth reason for a new layout, but only screen() checks it.
bool TutorialGuide::layoutStale() const {
    return layoutRevision_ != vm_.tutorial.revision || layoutWidth_ != viewWidth_ || layoutHeight_ != viewHeight_;
}

const RgbaImage* TutorialGuide::arrowPicture(uint32_t instance) {
    // An instance below the first one wraps round to a huge unsigned value, so the single test
    // against the array size rejects both sides.
    const size_t i = instance - kTutorialArrowFromRight;
    if (i >= arrows_.size()) return nullptr;
    if (!arrowsLoaded_[i]) {
        arrows_[i] = resources_.image(kTutorialImageType, kUiImageGroup, instance);
        // Kept apart from the pointer so that a null answer is remembered too and not looked up
        // again every frame.
        arrowsLoaded_[i] = true;
    }
    return arrows_[i];
}

std::optional<UiRect> TutorialGuide::targetRect(const TutorialTarget& target) const {
    if (rectOf)
        if (std::optional<UiRect> rect = rectOf(target)) return rect;
    return std::nullopt;
}

void TutorialGuide::update(double now) {
    // Standard output is flushed only after a frame that may have written to it: a flush
    // takes the stream's lock, a cost of its own in a frame that does nothing else.
    bool wrote = false;
    // The first call has no earlier time to measure from. Outside a pause the remainder is
    // dropped, so a new pause starts its count at zero.
    if (vm_.globals[vm::global::Paused] != 0 && lastUpdate_ > 0) {
        // A clock that steps back adds nothing, and a stall of 2 s adds only 0.25 s.
        accumulator_ += std::clamp(now - lastUpdate_, 0.0, kLongestFrame);
        for (int runs = 0; accumulator_ >= kControllerRunSeconds && runs < kMostRuns; ++runs) {
            vm_.runTutorialControllers();
            accumulator_ -= kControllerRunSeconds;
            wrote = true;
        }
    } else {
        accumulator_ = 0;
    }
    lastUpdate_ = now;
    // Comes after the controller runs, so that what they posted is seen in this same frame by the
    // presses and the arrow below.
    controller_.processEvents(vm_);

    for (const vm::TutorialController::Pair& press : controller_.takeMarks()) {
        const TutorialTarget target = targetOf(press);
        std::printf("quolvet: tutorial: press %s\n", targetText(target).c_str());
        if (click) click(target);
        wrote = true;
    }

    const TutorialTarget arrow = targetOf(controller_.pointer());
    if (arrow != lastArrow_) {
        lastArrow_ = arrow;
        // Restarts the bounce, so a new arrow begins at its closest point to the target.
        arrowStart_ = now;
        redraw_ = true;
        wrote = true;
        std::printf("quolvet: tutorial: arrow on %s\n", targetText(arrow).c_str());
        if (arrow.elementId != 0)
            if (const std::optional<UiRect> at = targetRect(arrow))
                std::printf("quolvet: tutorial: arrow target at (%.0f, %.0f)-(%.0f, %.0f)\n", at->x0, at->y0, at->x1,
                            at->y1);
    }
    // An arrow bounces: the overlay changes every frame it shows.
    if (arrow.elementId != 0) redraw_ = true;
    if (controller_.changes() != controllerChanges_) {
        controllerChanges_ = controller_.changes();
        redraw_ = true;  // grey boxes may have come or gone
    }

    const vm::TutorialState& step = vm_.tutorial;
    if (step.revision != loggedRevision_) {
        loggedRevision_ = step.revision;
        redraw_ = true;
        // The returned screen is not needed: the call lays the panel out for the new step before
        // nextRect_ is logged.
        screen(viewWidth_, viewHeight_);
        if (!step.panelShown) {
            std::printf("quolvet: tutorial: panel hidden\n");
            std::fflush(stdout);
            return;
        }
        std::printf("quolvet: tutorial: step %d of %d \"%s\", Next at (%.0f, %.0f)-(%.0f, %.0f)\n", step.stepNumber,
                    step.stepCount, firstLine(step.stepText).c_str(), nextRect_.x0, nextRect_.y0, nextRect_.x1,
                    nextRect_.y1);
        wrote = true;
    }
    if (wrote) std::fflush(stdout);
}

uint64_t TutorialGuide::buttonMask() {
    // The buttons' states move only with the controller's events, which it counts.
    if (maskChanges_ == controller_.changes()) return mask_;
    maskChanges_ = controller_.changes();
    // Two bits a button, Back in bits 2 and 3, Next in bits 0 and 1. With both tests true for Back
    // and only expects() true for Next, the mask goes 3, then 12, then 13.
    mask_ = 0;
    for (const uint32_t button : {kTutorialBackButton, kTutorialNextButton}) {
        mask_ <<= 2;
        if (controller_.expects(kTutorialPanelScreen, button)) mask_ |= 1;
        if (controller_.expectsAny(kTutorialPanelScreen, button)) mask_ |= 2;
    }
    return mask_;
}

UiScreen TutorialGuide::screen(int32_t width, int32_t height) {
    // Stored only when it changed: the size read back right after its two halves were
    // written stalls every frame.
    if (width != viewWidth_ || height != viewHeight_) setViewSize(width, height);
    const uint64_t mask = buttonMask();
    if (layoutStale() || mask != layoutMask_) {
        // Holds the panel alone. The highlights go into the copy, since they change without a new
        // layout and would pile up here.
        cached_ = UiScreen{};
        cached_.width = width;
        cached_.height = height;
        buildPanel(cached_, width, height);
        // The keys are stored after the build, so a build that throws leaves the old ones and the
        // next call tries again.
        layoutRevision_ = vm_.tutorial.revision;
        layoutMask_ = mask;
        layoutWidth_ = width;
        layoutHeight_ = height;
    }
    UiScreen out;
    out.width = width;
    out.height = height;
    // Room for the grey boxes and the arrow, so that adding them moves nothing.
    out.items.reserve(cached_.items.size() + controller_.blocked().size() + controller_.gates().size() + 1);
    out.items = cached_.items;
    out.images = cached_.images;  // the items' pictures stay alive with the copy
    out.textImages = cached_.textImages;
    out.windows = cached_.windows;
    out.drawn = cached_.drawn;
    addHighlights(out, width);
    return out;
}

void TutorialGuide::addHighlights(UiScreen& screen, int32_t width) {
    // Without rectOf there are no grey boxes, but the arrow can still point at Next or Back, whose
    // rectangles the guide holds itself.
    if (rectOf) {
        // The switched-off targets, blocked then gated shut, without a list of their own.
        const auto grey = [&](const vm::TutorialController::Pair& pair) {
            // A change of the panel's own buttons leads to a new layout through buttonMask()
            // instead.
            if (pair.first == kTutorialPanelScreen) return;
            if (const std::optional<UiRect> rect = rectOf(targetOf(pair))) screen.addRect(*rect, kGrey);
        };
        for (const vm::TutorialController::Pair& pair : controller_.blocked()) grey(pair);
        for (const auto& [pair, gate] : controller_.gates())
            if (gate == 0) grey(pair);
    }
    const TutorialTarget arrow = targetOf(controller_.pointer());
    if (arrow.elementId == 0) return;
    std::optional<UiRect> at;
    if (arrow.screenId == kTutorialPanelScreen) {
        if (arrow.elementId == kTutorialNextButton) at = nextRect_;
        if (arrow.elementId == kTutorialBackButton) at = backRect_;
    } else {
        at = targetRect(arrow);
    }
    if (!at || empty(*at)) return;
    // The arrow sits to the right of the target's left edge, or to the left of its right edge when
    // the target ends within 64 pixels of the view's right side. At a width of 1280 that is beyond
    // 1216.
    const float h = at->x1 > static_cast<float>(width) - kEdge ? -1.0f : 1.0f;
    const bool nearTop = at->y0 < kEdge;
    const float v = nearTop ? 1.0f : -1.0f;
    // Near the top the arrow goes below the target, and that picture wins over the left or right
    // choice.
    const uint32_t instance = nearTop ? kTutorialArrowFromBelow : h < 0 ? kTutorialArrowFromLeft : kTutorialArrowFromRight;
    const RgbaImage* picture = arrowPicture(instance);
    if (!picture || picture->width <= 0) return;
    // Runs from -1 to 1 in each period, so 1 - phase * phase is an arc from 0 up to 1 and back.
    // After 325 ms the phase is -0.5 and the arc 0.75, which adds 18.75 pixels. The time is that
    // of the last update(), so drawing twice in a frame gives the same place.
    const double phase = 2 * std::fmod((lastUpdate_ - arrowStart_) * 1000, kBouncePeriodMs) / kBouncePeriodMs - 1;
    const double distance =
        std::min(at->x1 - at->x0, at->y1 - at->y0) * 0.5 + 18 + (1 - phase * phase) * 25;
    const auto w = static_cast<double>(picture->width), hgt = static_cast<double>(picture->height);
    // Distance is measured from a corner of the target to the picture's centre. For a target (200,
    // 300)-(300, 340) and a 64 by 64 picture at the start of the bounce, the distance is 20 + 18 =
    // 38, the centre (238, 302) and the top left corner (206, 270).
    const double left = std::round(distance * h + (h > 0 ? at->x0 : at->x1) - w * 0.5);
    const double top = std::round(distance * v + (v > 0 ? at->y0 : at->y1) - hgt * 0.5);
    screen.addQuad(picture, {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + w),
                             static_cast<float>(top + hgt)});
}

bool TutorialGuide::handleClick(float x, float y) {
    const bool active = isActive();
    // The step may have changed since the last drawing, and the rectangles tested below must
    // belong to the current one.
    if (active && layoutStale()) screen(viewWidth_, viewHeight_);
    if (active && holds(panelRect_, x, y)) {
        const auto press = [&](uint32_t button, const char* name) {
            const bool taken = controller_.onEvent(vm_, kTutorialPanelScreen, button);
            std::printf("quolvet: tutorial: %s %s\n", name, taken ? "pressed" : "is off");
            std::fflush(stdout);
        };
        if (!empty(nextRect_) && holds(nextRect_, x, y))
            press(kTutorialNextButton, "Next");
        else if (!empty(backRect_) && holds(backRect_, x, y))
            press(kTutorialBackButton, "Back");
        // The panel takes every click inside it, also one beside the buttons or on a button that
        // is off.
        return true;
    }
    // Runs the trees but does not take the click, so the element under it still gets it. This also
    // happens while the panel is hidden.
    if (hitsArrowTarget(x, y)) clickAt(x, y);
    return false;
}

void TutorialGuide::clickAt(float x, float y) {
    controller_.processEvents(vm_);
    if (!rectOf) return;
    for (const vm::TutorialController::Pair& pair : controller_.steps()) {
        const TutorialTarget target = targetOf(pair);
        const std::optional<UiRect> rect = rectOf(target);
        // A target that is drawn nowhere cannot be clicked.
        if (!rect || !holds(*rect, x, y)) continue;
        std::printf("quolvet: tutorial: click tree of %s\n", targetText(target).c_str());
        controller_.onEvent(vm_, target.screenId, target.elementId);
    }
    std::fflush(stdout);
}

// The arrow plays no part: any point outside the switched-off targets gives true, on a target or
// not, and so does a missing rectOf.
bool TutorialGuide::hitsArrowTarget(float x, float y) {
    controller_.processEvents(vm_);
    if (!rectOf) return true;
    for (const vm::TutorialController::Pair& pair : controller_.switchedOffTargets())
        if (const std::optional<UiRect> rect = rectOf(targetOf(pair)); rect && holds(*rect, x, y)) return false;
    return true;
}

bool TutorialGuide::autoStep() {
    controller_.processEvents(vm_);
    const TutorialTarget arrow = targetOf(controller_.pointer());
    // The arrow's target is clicked only if a tree waits for it and it is drawn. Both functions
    // are tested before rectOf is called, as calling an empty std::function throws.
    if (arrow.elementId != 0 && arrow.screenId != kTutorialPanelScreen &&
        controller_.hasClickTree(arrow.screenId, arrow.elementId) && rectOf && click && rectOf(arrow)) {
        std::printf("quolvet: tutorial: auto click %s\n", targetText(arrow).c_str());
        std::fflush(stdout);
        click(arrow);
        return true;
    }
    if (vm_.tutorial.panelShown && controller_.expects(kTutorialPanelScreen, kTutorialNextButton) &&
        controller_.hasClickTree(kTutorialPanelScreen, kTutorialNextButton)) {
        // Forces a new layout, so that the click below aims at the centre of Next as it is now. It
        // goes through handleClick() like a player's click.
        layoutRevision_ = -1;
        screen(viewWidth_, viewHeight_);
        return handleClick((nextRect_.x0 + nextRect_.x1) / 2, (nextRect_.y0 + nextRect_.y1) / 2);
    }
    // Reports what is waited for once per revision, not at every call.
    if (vm_.tutorial.revision == lastAutoRevision_) return false;
    lastAutoRevision_ = vm_.tutorial.revision;
    for (const vm::TutorialController::Pair& pair : controller_.steps()) {
        const TutorialTarget target = targetOf(pair);
        std::printf("quolvet: tutorial: waiting; a click on %s runs a tree%s\n", targetText(target).c_str(),
                    targetRect(target) ? "" : " (not drawn)");
    }
    std::fflush(stdout);
    return false;
}

std::string TutorialGuide::stateText() const {
    // Asks only whether the VM shows the panel, so the text is there even when the panel script
    // did not load.
    const vm::TutorialState& step = vm_.tutorial;
    if (!step.panelShown) return {};
    return "step " + std::to_string(step.stepNumber) + " of " + std::to_string(step.stepCount) + ": " +
           firstLine(step.stepText);
}

bool TutorialGuide::takeRedraw() {
    const bool redraw = redraw_;
    redraw_ = false;
    return redraw;
}

}  // namespace qvt
