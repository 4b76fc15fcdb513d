// The neighborhood's two modal dialogs: the lot-name dialog with its name field and zone
// choice, and the message dialog with one button for a refusal or two for a confirmation
// carrying an action; the checks a lot name must pass; and what a click on a lot raises
// for each tool.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "media/ui_text.h"
#include "modes/hood/hood_bins.h"
#include "modes/hood_world/hood_edits.h"

namespace qvt {
namespace {

// acceptLotName refuses a name holding even one of these characters. Its message spells the same
// set out by hand, so a change here needs one there too.
constexpr const char* kForbidden = "\\/:*?<>|;";

// Writes corners in the "(x0,y0,x1,y1)" form of a script's "area" attribute; 64 bits let
// composeMessage add its growth to 32-bit corners without overflow.
std::string areaText(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return "(" + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," + std::to_string(y1) + ")";
}

// The display name wins and the lot's own name stands in when that is empty. The duplicate check
// and the questions both go through here, so names are compared as the player reads them.
std::string shownName(const hood::Lot& lot) { return lot.displayName.empty() ? lot.info.name : lot.displayName; }

// A script's size, in 64 bits: its corners may lie anywhere in 32.
int64_t spanOf(int32_t from, int32_t to) { return to > from ? int64_t{to} - from : 0; }

// Built centred on the screen.
std::array<float, 2> centred(int64_t areaWidth, int64_t areaHeight, int32_t width, int32_t height) {
    // Whole pixels, with halves rounded away from zero: a dialog 301 wide on a screen of 800
    // starts at 249.5, so at 250. One larger than the screen gets a negative start and hangs over
    // both edges.
    return {std::round(static_cast<float>(width - areaWidth) / 2), std::round(static_cast<float>(height - areaHeight) / 2)};
}

}  // namespace

// The dialog is open for as long as lotName_ holds a value, even an empty string. Each opening
// starts again from the default text and the residential zone, and lets the button positions be
// logged once more.
void HoodBins::openLotNameDialog() {
    lotName_ = text(131, 28, "<Enter Lot Name>");
    lotNameEditing_ = false;
    lotNameCommunity_ = false;
    lotNameLogged_ = false;
    dirty = true;
}

// Returns code 7 once the name is taken, which HoodMode::textInput hands to performAction; code 1
// means nothing further is to be done. A refusal leaves lotName_ set, so the player's text is
// still there after the message.
HoodBins::Result HoodBins::acceptLotName() {
    if (!lotName_) return {1, 0, 0};
    const std::string& name = *lotName_;
    if (!name.empty() && name.find_first_of(kForbidden) != std::string::npos) {
        showMessage(text(153, 8, "Your lot name cannot include any of the following characters:") + " \\ / : * ? < > | ;");
        return {1, 0, 0};
    }
    // The comparison is exact, so names differing only in case count as different. Without a
    // neighborhood there is nothing to compare with and the name passes.
    if (neighborhood_)
        for (const hood::Lot& lot : neighborhood_->lots)
            if (shownName(lot) == name) {
                showMessage(text(130, 7, "There can only be one lot with a particular name in the neighborhood. Please try again!"));
                return {1, 0, 0};
            }
    // name refers to the string inside lotName_, so it has to be copied before the reset destroys
    // that string.
    acceptedName_ = name;
    acceptedCommunity_ = lotNameCommunity_;
    lotName_.reset();
    dirty = true;
    return {7, 0, 0};
}

// The empty action is what makes this a refusal: composeMessage reads code 0 as "nothing to
// confirm" and leaves a single button.
void HoodBins::showMessage(const std::string& textOf) { showConfirm(textOf, {}); }

// Only stores the text and the action; composeMessage draws them later. There is one slot, so a
// new message replaces one still showing, together with its action.
void HoodBins::showConfirm(const std::string& textOf, const Result& action) {
    message_ = textOf;
    pending_ = action;
    messageLogged_ = false;
    dirty = true;
}

// Changes nothing in the neighborhood: it only raises a refusal or a question. The question's
// action carries the code (3 move in, 4 move out, 5 bulldoze, 6 to the bin), then the family or 0,
// then the lot. An unknown lot id is ignored.
void HoodBins::lotClicked(uint32_t lotId) {
    if (!neighborhood_) return;
    const hood::Lot* lot = neighborhood_->lot(lotId);
    if (!lot) return;
    const auto familyName = [&](uint32_t id) {
        const hood::Family* family = neighborhood_->family(id);
        return family ? family->name : std::string();
    };
    switch (tool_) {
        case moveIn: {
            // Id 0 stands for no selection. A selected id that the neighborhood does not know ends
            // the click silently as well.
            const hood::Family* family = selectedFamily_ != 0 ? neighborhood_->family(selectedFamily_) : nullptr;
            if (!family) return;
            switch (hood::canMoveIn(*neighborhood_, selectedFamily_, lotId)) {
                case hood::kMoveInOk: {
                    // The price goes on a line of its own, which composeMessage counts separately
                    // when it sizes the dialog. Lots of kind 2 are asked about without a price.
                    std::string question = formatWithName(text(130, 5, "Move %s family into this lot?"), family->name);
                    if (hood::lotKind(lot->info) != 2)
                        question += "\n" + text(130, 6, "Cost to move in: ") + formatMoney(hood::appraiseLot(*lot).price);
                    showConfirm(question, {3, static_cast<int32_t>(selectedFamily_), lotId});
                    break;
                }
                case hood::kCommunityLot: showMessage(text(130, 3, "Families cannot move into community lots.")); break;
                case hood::kOccupied: showMessage(text(130, 4, "This lot is already occupied.")); break;
                case hood::kCannotAfford:
                    showMessage(formatWithName(text(130, 2, "The %s family cannot afford this lot."), family->name));
                    break;
                default: break;
            }
            break;
        }
        case moveOut: {
            const uint32_t family = hood::familyOnLot(*neighborhood_, lotId);
            if (family == 0) return;
            showConfirm(formatWithName(text(131, 18,
                                            "Move %s family to the Family Bin? (Personal belongings will be sold for "
                                            "quarnets, and the family will lose any Rewards they may have earned.)"),
                                       familyName(family)),
                        {4, static_cast<int32_t>(family), lotId});
            break;
        }
        case bulldoze: {
            // An occupied lot is never offered for bulldozing; the family has to be moved out
            // first, and the message names it.
            const uint32_t family = hood::familyOnLot(*neighborhood_, lotId);
            if (family != 0)
                showMessage(formatWithName(text(131, 29,
                                                "You must first move the %s family from this lot into the Family Bin "
                                                "before it can be bulldozed."),
                                           familyName(family)));
            else
                showConfirm(formatWithName(text(131, 26, "Are you sure you want to bulldoze the lot: %s?"), shownName(*lot)),
                            {5, 0, lotId});
            break;
        }
        case lotToBin: {
            if (!hood::appraiseLot(*lot).built) {
                showMessage(text(131, 25, "Cannot move empty lots to the Lots & Houses Bin."));
                break;
            }
            std::string question =
                formatWithName(text(131, 27, "Are you sure you want to move the lot %s to the Lots & Houses Bin?"), shownName(*lot));
            // Occupation does not stop this move, unlike bulldozing; it only adds a warning to the
            // question.
            if (const uint32_t family = hood::familyOnLot(*neighborhood_, lotId); family != 0) {
                std::string line = formatWithName(text(131, 30,
                                                       "The %s family living in the lot will be moved with the lot, and "
                                                       "will lose all of their relationships with their neighbors."),
                                                  familyName(family));
                // Drops the line breaks and blanks the text may begin with, so one space joins the
                // two sentences. The npos test matters: substr(npos) on a text of nothing but
                // blanks would throw std::out_of_range.
                const size_t start = line.find_first_not_of("\r\n ");
                question += " " + (start == std::string::npos ? std::string() : line.substr(start));
            }
            showConfirm(question, {6, 0, lotId});
            break;
        }
        default: break;
    }
}

void HoodBins::composeLotNameDialog(UiScreen& screen, int32_t width, int32_t height) {
    if (!lotName_ || !scripts_[7] || scripts_[7]->elements.empty()) return;
    // A copy, so the attributes set below stay out of the loaded script. The overrides and the
    // lookups in drawn_ go by the address of its elements, so its children must not be added,
    // removed or moved until the regions are made.
    UiScriptElement root = scripts_[7]->elements.front();
    UiWidgetOverrides overrides;
    UiScriptElement* residential = root.childById(1);
    UiScriptElement* community = root.childById(2);
    // Both buttons are set from the one flag, so exactly one of the two zones looks chosen.
    if (residential) overrides.states[residential] = lotNameCommunity_ ? kUiStateNormal : kUiStateSelected;
    if (community) overrides.states[community] = lotNameCommunity_ ? kUiStateSelected : kUiStateNormal;
    if (UiScriptElement* field = root.childById(3)) {
        // The underscore is a drawn cursor only; lotName_ itself, which acceptLotName checks,
        // never receives it.
        field->setAttribute("initvalue", lotNameEditing_ ? *lotName_ + "_" : *lotName_);
        field->setAttribute("captionres", "");
        field->setAttribute("caption", *lotName_);
    }
    const UiArea area = root.area();
    const std::array<float, 2> at = centred(spanOf(area.x0, area.x1), spanOf(area.y0, area.y1), width, height);
    build(screen, root, at[0], at[1], overrides);
    std::vector<HitRegion> regions;
    // Positions are logged once per opening, and not while a message is up, since the name dialog
    // is not the one to be clicked then.
    const bool log = !message_ && !lotNameLogged_;
    const std::array<std::tuple<const UiScriptElement*, int32_t, const char*>, 4> buttons = {
        {{residential, 19, "Residential"}, {community, 20, "Community"}, {root.childById(0xA000), 21, "Accept"},
         {root.childById(0xA001), 22, "Cancel"}}};
    for (const auto& [element, kind, name] : buttons) {
        if (!element) continue;
        const UiRect* r = drawn_.find(element);
        if (!r) continue;
        regions.push_back({r->x0, r->y0, r->x1, r->y1, kind, 0});
        if (log)
            std::printf("quolvet: place-lot dialog %s at (%.0f, %.0f)\n", name, static_cast<double>((r->x0 + r->x1) / 2),
                        static_cast<double>((r->y0 + r->y1) / 2));
    }
    if (log) lotNameLogged_ = true;
    std::fflush(stdout);
    // Covers the whole screen, buttons included, and so comes after them in the list. Replacing
    // regions_ as a whole also drops the regions of whatever lies beneath, which makes the dialog
    // modal.
    regions.push_back({0, 0, static_cast<float>(width), static_cast<float>(height), 10, 0});
    regions_ = std::move(regions);
}

// Fits one script to texts of any length: it estimates the wrapped lines, enlarges the window by
// that, then moves each child according to its class. The size is an estimate from byte counts,
// not from measured glyphs.
void HoodBins::composeMessage(UiScreen& screen, int32_t width, int32_t height) {
    if (!message_ || !scripts_[3] || scripts_[3]->elements.empty()) return;
    const std::string& t = *message_;
    // Texts over 70 bytes get a window 140 wider and 41 bytes to the line instead of 23. The shift
    // of 70 is half the extra width, which keeps the pair of buttons in its place about the
    // middle.
    const bool wide = t.size() > 70;
    const int32_t extraWidth = wide ? 140 : 0, wrap = wide ? 41 : 23, shift = wide ? 70 : 0;
    int64_t lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = t.find('\n', start);
        const size_t length = (end == std::string::npos ? t.size() : end) - start;
        // Rounds up, and counts an empty line as one. A single line of 100 bytes is wide, so (100
        // + 40) / 41 gives 3 lines.
        lines += std::max<int64_t>(1, static_cast<int64_t>((length + static_cast<size_t>(wrap) - 1) / static_cast<size_t>(wrap)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The growth is at least 30, which holds up to three lines (18 * 3 - 40 = 14); four lines give
    // 32 and each further one adds 18.
    const int64_t extraHeight = std::max<int64_t>(30, 18 * lines - 40);
    UiScriptElement root = scripts_[3]->elements.front();
    const UiArea area = root.area();
    const int64_t newWidth = extraWidth + spanOf(area.x0, area.x1), newHeight = extraHeight + spanOf(area.y0, area.y1);
    root.setAttribute("area", areaText(0, 0, newWidth, newHeight));
    const bool plain = pending_.code == 0;
    UiWidgetOverrides overrides;
    for (UiScriptElement& child : root.children) {
        const std::string clsid = child.attributeOr("clsid", "");
        const UiArea c = child.area();
        if (clsid == "VXWinTextEdit") {
            overrides.hidden.insert(&child);
        } else if (clsid == "VXWinBMP") {
            // Pictures starting at 60 or lower are hidden, as they would otherwise stay where they
            // are while the text grows over them; those higher up remain.
            if (c.y0 >= 60) overrides.hidden.insert(&child);
        } else if (clsid == "VXWinText") {
            child.setAttribute("area", areaText(c.x0, c.y0, int64_t{c.x1} + extraWidth + 8, int64_t{c.y1} + extraHeight + 40));
            child.setAttribute("caption", t);
            child.setAttribute("captionres", "");
            child.setAttribute("wrapped", "yes");
        } else if (clsid == "VXWinBtn") {
            int64_t x0 = int64_t{c.x0} + shift;
            const int64_t buttonWidth = spanOf(c.x0, c.x1);
            // With one button the shift no longer centres it, so its place is computed afresh: in
            // a window 400 wide, a button of 80 starts at 160. The cancel button is hidden just
            // below.
            if (plain && child.id() == 0xA000) x0 = (newWidth - buttonWidth) / 2;
            if (plain && child.id() == 0xA001) overrides.hidden.insert(&child);
            child.setAttribute("area", areaText(x0, int64_t{c.y0} + extraHeight, x0 + buttonWidth, int64_t{c.y1} + extraHeight));
        }
    }
    const std::array<float, 2> at = centred(newWidth, newHeight, width, height);
    build(screen, root, at[0], at[1], overrides);
    std::vector<HitRegion> regions;
    for (const UiScriptElement& child : root.children) {
        if (child.attributeOr("clsid", "") != "VXWinBtn") continue;
        const UiRect* r = drawn_.find(&child);
        if (!r) continue;
        const bool accept = child.id() == 0xA000;
        // Every button other than 0xA000 counts as a cancel. One that has no drawn rectangle was
        // skipped above and gets no region.
        regions.push_back({r->x0, r->y0, r->x1, r->y1, accept ? 8 : 9, 0});
        if (!messageLogged_)
            std::printf("quolvet: dialog %s at (%.0f, %.0f)\n", accept ? "Accept" : "Cancel",
                        static_cast<double>((r->x0 + r->x1) / 2), static_cast<double>((r->y0 + r->y1) / 2));
    }
    messageLogged_ = true;
    std::fflush(stdout);
    regions.push_back({0, 0, static_cast<float>(width), static_cast<float>(height), 10, 0});
    regions_ = std::move(regions);
}

}  // namespace qvt
