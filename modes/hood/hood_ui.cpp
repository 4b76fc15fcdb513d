/*
 * Turns presses, pointer moves, story keys and timed messages into state changes for the
 * neighborhood panels, and marks that state dirty. screen stores the view size and runs layout on
 * each call that passes its first checks. click and isOverPanel run layout only when stale()
 * holds, since they need just the rectangles it records. click returns 0 when nothing was hit, 1
 * when the UI took the press, 11 when pendingResult holds a bins result to act on, and otherwise
 * the kind of the button pressed.
 */
#include "modes/hood/hood_ui.h"

#include <chrono>
#include <cmath>
#include <exception>

#include "media/ui_text.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

constexpr size_t kStoryLimit = 2000;
// These values match the macOS virtual key codes; 76 is the Enter key of the numeric keypad.
constexpr int32_t kKeyEscape = 53, kKeyBackspace = 51, kKeyReturn = 36, kKeyEnter = 76;

bool inside(const UiRect& r, float x, float y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

}  // namespace

std::string lotSizeText(const HoodLot& lot) {
    return "(" + std::to_string(lot.width) + "x" + std::to_string(lot.depth) + ")";
}

HoodUi::HoodUi(hood::Neighborhood& neighborhood, const ResourceIndex& index, const std::filesystem::path& resFolder)
    : hood(neighborhood) {
    resources_ = std::make_unique<UiResources>(index, resFolder, localeName());
    fonts_ = std::make_unique<FontLibrary>(resFolder / "UI/Fonts");
    // The first three scripts are required and the last two optional, so layout tests scripts[3]
    // and scripts[4] before use. The load stands left of && so that a later script is still loaded
    // after an earlier one failed.
    ready_ = loadScript(kMainScript, scripts[0]);
    ready_ = loadScript(kTooltipScript, scripts[1]) && ready_;
    ready_ = loadScript(kLotPanelScript, scripts[2]) && ready_;
    loadScript(kPackagePanelScript, scripts[3]);
    loadScript(kStoryScript, scripts[4]);
    bins = std::make_unique<HoodBins>(*resources_, *fonts_);
    bins->setNeighborhood(&hood);
    options = std::make_unique<OptionsPanel>(index, resFolder, GameSettings{});
    // With a package at N001/N001_Neighborhood.package and the name N001, this gives
    // N001/Thumbnails/N001_FamilyThumbnails.package.
    familyThumbsPath = hood.packagePath.parent_path() / "Thumbnails" / (hood.name + "_FamilyThumbnails.package");
}

HoodUi::~HoodUi() = default;

bool HoodUi::loadScript(uint32_t instance, std::optional<UiScriptTree>& destination) {
    try {
        std::optional<UiScriptTree> tree = resources_->script(kHoodScriptGroup, instance);
        // A tree without elements counts as a failed load, so layout may take elements.front() of
        // the main script once ready_ is true.
        if (!tree || tree->elements.empty()) return false;
        destination = std::move(tree);
        return true;
    } catch (const std::exception& error) {
        reportOnce("neighborhood script", std::to_string(instance), error.what());
        return false;
    }
}

double HoodUi::nowSeconds() const {
    if (now) return now();
    // The steady clock cannot jump when the system time is changed, so a message keeps its full
    // display time.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool HoodUi::stale() const {
    return viewWidth != builtWidth || viewHeight != builtHeight || dirty.panels() || bins->dirty;
}

UiScreen HoodUi::screen(int32_t width, int32_t height) {
    UiScreen out;
    if (width <= 0 || height <= 0 || !ready_) return out;
    if (!message.empty() && messageUntil < nowSeconds()) {
        message.clear();
        dirty = true;
    }
    if (width != viewWidth || height != viewHeight) {
        viewWidth = width;
        viewHeight = height;
        dirty = true;
    }
    // The options items go in first, so the panels appended after them are drawn on top.
    if (options->isOpen()) out = options->screen(width, height);
    UiScreen panels = layout(width, height);
    out.width = panels.width;
    out.height = panels.height;
    out.items.insert(out.items.end(), panels.items.begin(), panels.items.end());
    for (auto& image : panels.images) out.images.push_back(std::move(image));
    out.textImages += panels.textImages;
    out.windows += panels.windows;
    out.drawn += panels.drawn;
    return out;
}

int32_t HoodUi::click(float x, float y) {
    // The returned screen is dropped; the call is made for the buttons and rectangles it rebuilds,
    // so that the press is tested against the current state.
    if (stale()) layout(viewWidth, viewHeight);
    pendingResult = {};
    options->requestedWidth = viewWidth;
    options->requestedHeight = viewHeight;
    options->rebuild = true;
    if (!bins->hasDialog() && options->isOpen()) {
        if (options->apply(x, y) != 0 || options->hitButton(x, y)) return 1;
    }
    // An open dialog takes each press, wherever it lands, before the buttons and the options page
    // can see it.
    if (bins->hasDialog()) {
        pendingResult = bins->click(x, y);
        dirty = true;
        return pendingResult.code == 1 ? 1 : 11;
    }
    // The first button containing the point wins. The cases mark the UI dirty instead of calling
    // layout, which would clear the vector this loop is walking. Kinds without a case, such as 2
    // or 15, change nothing here and are left to the caller.
    for (const HoodUiButton& button : buttons) {
        if (!(x >= button.x0 && x < button.x1 && y >= button.y0 && y < button.y1)) continue;
        if (playSound && !button.sound.empty()) playSound(button.sound);
        switch (button.kind) {
            case 3:
                showLot(nullptr);
                break;
            case 13:
                lotInfo = !lotInfo;
                dirty = true;
                break;
            case 14:
                memberIndex = static_cast<uint64_t>(std::max(button.value, 0));
                dirty = true;
                break;
            case 9:
            case 10:
            case 12:
            case 17:
                // Kinds 9, 10, 12 and 17 open bins panels 1 to 4, the same numbering the tab
                // states in layout use.
                bins->togglePanel(button.kind == 9 ? 1 : button.kind == 10 ? 2 : button.kind == 12 ? 3 : 4);
                if (button.kind == 17) prefetchDecorations();
                dirty = true;
                break;
            case 16:
                // Zero opens the package panel, a negative value closes it, and a positive value
                // is the choice itself. The caller sees 1, not 16.
                if (button.value == 0) packagePanelOpen = true;
                else if (button.value < 0) packagePanelOpen = false;
                else packageChoice = button.value;
                dirty = true;
                return 1;
            case 18:
                showStory(!storyOpen, false);
                break;
            case 19:
                showStory(false, false);
                break;
            case 20:
                if (storyEditing) endStoryEdit();
                else showStory(true, true);
                break;
            default:
                break;
        }
        return button.kind;
    }
    // A press on the lot panel must not reach the bins it may cover.
    if (!(shownLot && lotPanelRect && inside(*lotPanelRect, x, y))) {
        const HoodBins::Result result = bins->click(x, y);
        if (result.code != 0) {
            if (shownLot) showLot(nullptr);
            // Here code 11 from the bins names an options page in target; it is handled on the
            // spot and reported as 1, leaving pendingResult empty.
            if (result.code == 11) {
                options->togglePage(static_cast<int>(result.target));
                dirty = true;
                return 1;
            }
            pendingResult = result;
            dirty = true;
            if (bins->openPanel() == HoodBins::decorations) prefetchDecorations();
            return result.code == 1 ? 1 : 11;
        }
    }
    // A press on bare panel surface is still consumed, so it does not fall through to the scene.
    for (const UiRect& r : panelRects)
        if (inside(r, x, y)) return 1;
    return 0;
}

bool HoodUi::isOverPanel(float x, float y) {
    if (stale()) layout(viewWidth, viewHeight);
    for (const UiRect& r : panelRects)
        if (inside(r, x, y)) return true;
    return bins->hitsPanel(x, y) || options->hitButton(x, y);
}

void HoodUi::setHover(const HoodLot* lot, float x, float y) {
    const uint32_t id = lot ? lot->id : 0;
    const bool same = lot && hoverLot && hoverLot->id == id;
    if (!same && (lot || hoverLot)) dirty.markTooltip();
    // Moves of half a unit or less do not mark the tooltip, which spares a layout for pointer
    // jitter.
    if (same && std::hypot(x - hoverPos[0], y - hoverPos[1]) > 0.5f) dirty.markTooltip();
    // The view's lots change only through a refresh, which clears the hover: the same lot's
    // copy is kept. The tooltip reads the record; the picking geometry stays with the view.
    if (!lot) {
        hoverLot.reset();
    } else if (!same) {
        hoverLot.emplace();
        static_cast<HoodLotRecord&>(*hoverLot) = *lot;
    }
    hoverPos[0] = x;
    hoverPos[1] = y;
}

void HoodUi::showLot(const HoodLot* lot) {
    // The second test tells a lot with id 0 from no lot at all. Showing the same lot again keeps
    // its page and chosen member.
    const bool differs = (lot ? lot->id : 0) != (shownLot ? shownLot->id : 0) || static_cast<bool>(lot) != shownLot.has_value();
    if (differs) {
        lotInfo = false;
        memberIndex = 0;
    }
    if (lot) shownLot = *lot;
    else shownLot.reset();
    dirty = true;
    if (lot && lot->familyId != 0 && renderPortrait) {
        // Portraits are requested here, ahead of the layout that shows them, and the flag is up
        // only during this loop.
        renderingAllowed = true;
        if (const hood::Family* family = hood.family(static_cast<uint32_t>(lot->familyId))) {
            for (const int16_t member : family->memberIds) {
                // The cast restores ids above 32767 that are stored as negative numbers: -1
                // becomes 65535.
                const hood::TaviDescription* tavi = hood.taviDescription(static_cast<uint16_t>(member));
                if (!tavi || tavi->characterIndex < 0 || static_cast<size_t>(tavi->characterIndex) >= hood.characters.size())
                    continue;
                taviPicture(hood.characters[static_cast<size_t>(tavi->characterIndex)].packagePath);
            }
        }
        renderingAllowed = false;
    }
}

void HoodUi::showStory(bool open, bool edit) {
    // The else branch is reached only when closing during an edit, the one case that has to save
    // first.
    if (open || open == storyEditing) {
        storyOpen = open;
        if (open && edit) {
            storyEditing = true;
            storyText = hood.storyText;
            dirty = true;
            return;
        }
    } else {
        endStoryEdit();
        storyOpen = false;
    }
    storyEditing = false;
    dirty = true;
}

void HoodUi::endStoryEdit() {
    // An unchanged draft is not saved. This method leaves hood.storyText alone, so updating it is
    // up to the callback.
    if (storyEditing && storyText != hood.storyText && onSaveStory) onSaveStory(storyText);
    storyEditing = false;
    dirty = true;
}

void HoodUi::storyKey(int32_t key, const std::string& typed) {
    if (!storyOpen || !storyEditing) return;
    dirty = true;
    switch (key) {
        case kKeyEscape:
            // Escape closes the panel without calling endStoryEdit, so the draft is dropped.
            storyOpen = false;
            storyEditing = false;
            return;
        case kKeyBackspace:
            eraseLastCharacter(storyText);
            return;
        case kKeyReturn:
        case kKeyEnter:
            storyText.push_back('\n');
            return;
        default:
            break;
    }
    appendTypedText(storyText, typed, kStoryLimit);
}

void HoodUi::showPlacementTooltip(int32_t reason, float x, float y) {
    static const char* const kFallbacks[] = {"Cannot be placed within lots.", "Cannot be placed on roads.",
                                             "Can be placed only over land.", "Can be placed only over water."};
    const std::string fallback = reason >= 1 && reason <= 4 ? kFallbacks[reason - 1] : "";
    // The raw reason, raised to at least 0, is the string index, while the fallbacks count from 0:
    // reason 2 looks up string 2 and falls back to the text about roads.
    message = text(137, static_cast<uint32_t>(std::max(reason, 0)), fallback);
    messagePos[0] = x;
    messagePos[1] = y;
    messageUntil = nowSeconds() + 3;
    dirty = true;
}

std::string HoodUi::text(uint32_t table, uint32_t index, const std::string& fallback) const {
    try {
        const std::optional<std::string> found = resources_->string(UiStringRef{table, kHoodTextGroup, index}, uiLanguageCode());
        if (found && !found->empty()) return *found;
    } catch (const std::exception& error) {
        reportOnce("neighborhood text", std::to_string(table) + ":" + std::to_string(index), error.what());
    }
    return fallback;
}

void HoodUi::clearCaches() {
    lotValues.clear();
    appraisals.clear();
    lotPictures.clear();
    // Both are copies of the view's lots and would otherwise outlive a refresh.
    shownLot.reset();
    hoverLot.reset();
    bins->setNeighborhood(&hood);
    dirty = true;
}

}  // namespace qvt
