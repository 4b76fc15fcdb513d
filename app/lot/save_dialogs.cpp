/*
 * Asks whether to save before the player leaves the lot, and acts on the answer. saveGameDialogs
 * puts a dialog in the VM's table and notes its kind in pending_; processPendingDialog, called
 * again each frame, waits for a result there, then saves if asked and ends the scene through the
 * running flag. LotSaveBinder does the save itself, and a save callback that answers false keeps
 * the scene going.
 */
#include "app/lot/save_dialogs.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "lot/save/lot_save.h"
#include "media/ui_resources.h"
#include "res/string_table.h"
#include "vm/vm.h"

namespace qvt {

namespace {

constexpr uint32_t kUiTextGroup = 0x7FA7DC7C;

struct DialogText {
    uint32_t table;
    uint32_t entry;
    const char* fallback;
};

// The order of `buttons` matters: the dialog's result is compared with kSaveButton, kLeaveButton
// and kStayButton, so the saving one must come first and the staying one last.
struct DialogTexts {
    DialogText title, message;
    DialogText buttons[3];
};

constexpr DialogTexts kNeighborhoodTexts = {
    {153, 3, "Save?"},
    {153, 4, "Do you want to save your game before exiting to the Neighborhood?"},
    {{142, 2, "Yes"}, {142, 3, "No"}, {142, 1, "Cancel"}},
};
constexpr DialogTexts kQuitTexts = {
    {153, 5, "Quit?"},
    {153, 6, "Do you want to save before quitting?"},
    {{153, 24, "Save & Quit"}, {153, 25, "Quit without Saving"}, {153, 26, "Don't Quit"}},
};

// The buttons, in their order.
constexpr int kSaveButton = 0, kLeaveButton = 1, kStayButton = 2;

}  // namespace

// The index is held by reference and must outlive the lookup. The resources sit behind a shared
// pointer, so copies of the function share one opened set; if opening throws, the pointer stays
// empty and the next lookup tries again.
UiTextLookup uiTextLookup(const ResourceIndex& index, std::filesystem::path dataFolder, std::string locale) {
    auto resources = std::make_shared<std::unique_ptr<UiResources>>();
    return [&index, resources, dataFolder = std::move(dataFolder), locale = std::move(locale)](
               uint32_t table, uint32_t entry, const std::string& fallback) -> std::string {
        try {
            if (!*resources) *resources = std::make_unique<UiResources>(index, dataFolder, locale);
            const std::optional<std::string> text =
                (*resources)->string(UiStringRef{table, kUiTextGroup, entry}, uiLanguageCode());
            if (text && !text->empty()) return *text;
        } catch (const std::exception&) {
            // A UI package that cannot be read gives the built-in texts.
        }
        return fallback;
    };
}

std::string lotStateText(const vm::VM& vm) {
    int tavis = 0;
    // A person whose x or y is infinite or NaN is not counted.
    for (const auto& entry : vm.objects)
        if (entry.second->isPerson() && std::isfinite(entry.second->x) && std::isfinite(entry.second->y)) ++tavis;
    char text[128];
    std::snprintf(text, sizeof text, "funds %d, day %d %02d:%02d, %d Tavis", vm.householdFunds(), vm.clock.day, vm.clock.hour,
                  vm.clock.minute, tavis);
    return text;
}

bool LotSaveBinder::saveGame() {
    if (endModeActions) endModeActions();
    const auto start = std::chrono::steady_clock::now();
    const SaveResult result =
        saveLotAndNeighborhood(*vm, lotPath, gameRoot, tempCharacters, std::nullopt, house, catalog, lotAsLoaded);
    // Taken over even when the save as a whole failed: once the lot file is written, the next save
    // must compare with that state and not take it for another program's.
    if (result.lotWritten) lotAsLoaded = result.lotWritten;
    for (const std::string& line : result.lines) std::printf("quolvet: save: %s\n", line.c_str());
    if (result.ok) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("quolvet: saved %s (%.2f s)\n", lotPath.string().c_str(), took.count());
        std::printf("quolvet: lot state saved: %s\n", lotStateText(*vm).c_str());
    } else {
        std::fflush(stdout);
        std::fprintf(stderr, "quolvet: save failed: %s\n", result.error.c_str());
    }
    std::fflush(stdout);
    return result.ok;
}

SaveDialogs::SaveDialogs(vm::VM& vm, UiTextLookup text, std::function<bool()> saveGame)
    : vm_(vm), text_(std::move(text)), saveGame_(std::move(saveGame)) {}

bool SaveDialogs::dialogOpen() const { return vm_.dialogs.open.count(kSceneDialogKey) != 0; }

bool SaveDialogs::saveGameDialogs(LeaveKind kind) {
    if (kind == LeaveKind::none) return false;
    const auto& open = vm_.dialogs.open;
    // Only the first entry is tested, which relies on ascending keys: with 0 and 3 open the dialog
    // still opens, with -2 and 0 it does not.
    if (!open.empty() && open.begin()->first <= kSceneDialogKey) return false;
    const DialogTexts& texts = kind == LeaveKind::neighborhood ? kNeighborhoodTexts : kQuitTexts;
    const auto text = [&](const DialogText& t) {
        return text_ ? text_(t.table, t.entry, t.fallback) : std::string(t.fallback);
    };
    vm::Dialog dialog;
    dialog.blocking = true;
    dialog.modeless = false;
    dialog.title = text(texts.title);
    dialog.message = text(texts.message);
    for (const DialogText& button : texts.buttons) dialog.buttons.push_back(text(button));
    std::printf("quolvet: dialog \"%s\" open\n", dialog.title.c_str());
    std::fflush(stdout);
    vm_.dialogs.open.insert_or_assign(kSceneDialogKey, std::move(dialog));
    pending_ = kind;
    return true;
}

void SaveDialogs::processPendingDialog() {
    if (pending_ == LeaveKind::none) return;
    const auto found = vm_.dialogs.open.find(kSceneDialogKey);
    if (found == vm_.dialogs.open.end()) {
        pending_ = LeaveKind::none;
        return;
    }
    const int chosen = found->second.result;
    // Negative means not answered yet, so the dialog and pending_ stay for the next frame.
    if (chosen < 0) return;
    const LeaveKind kind = pending_;
    // The result is read before this, since erasing ends `found`. With the dialog and pending_
    // cleared ahead of the save, a failed one leaves the player free to ask again.
    vm_.dialogs.open.erase(found);
    pending_ = LeaveKind::none;
    if (chosen == kStayButton) return;
    if (chosen == kSaveButton && !(saveGame_ && saveGame_())) return;
    // Other results, such as 3, close the dialog and change nothing else.
    if (chosen != kSaveButton && chosen != kLeaveButton) return;
    if (kind == LeaveKind::neighborhood && toNeighborhood) toNeighborhood();
    end();
}

// A second close while the question stands ends the scene without saving.
void SaveDialogs::windowClose() {
    if (dialogOpen() || !saveGameDialogs(LeaveKind::quit)) end();
}

void SaveDialogs::quitSignal() { end(); }

void SaveDialogs::end() {
    if (running) *running = false;
}

}  // namespace qvt
