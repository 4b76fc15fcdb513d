// Saving and leaving the lot. Going back to the neighborhood and quitting each ask first,
// in a dialog of the lot scene's own: a VM dialog under key -2, shown and answered through
// the same windows as the game's dialogs. Each frame the scene acts on the answer: it
// saves, leaves, quits or stays. A save that fails keeps the player on the lot with
// nothing changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/content_stamp.h"

namespace qvt {

struct BuildCatalog;
struct Lot;

class ResourceIndex;
namespace vm {
class VM;
}

// The scene's own dialog in the VM's dialog table; the game's dialogs use keys from 0.
inline constexpr int16_t kSceneDialogKey = -2;

// What the scene's dialog asks about.
enum class LeaveKind { none = 0, neighborhood = 1, quit = 2 };

// The UI text tables' entry (table, entry from 0) in the UI language; the fallback when
// the table, the entry or its text is missing or empty.
using UiTextLookup = std::function<std::string(uint32_t table, uint32_t entry, const std::string& fallback)>;
// Over the UI resources of the locale, opened on the first question and kept.
UiTextLookup uiTextLookup(const ResourceIndex& index, std::filesystem::path dataFolder, std::string locale);

// What the lot's state says of itself, as the scene prints it on entering the lot and
// after each save ("funds 15338, day 1 08:03, 2 Tavis"): the household's funds, the clock
// and the Tavis on the lot.
std::string lotStateText(const vm::VM& vm);

// The save of the scene: the VM's lot and its neighborhood into the user folder.
struct LotSaveBinder {
    vm::VM* vm = nullptr;
    std::filesystem::path lotPath;
    std::filesystem::path gameRoot;  // never written into
    std::filesystem::path tempCharacters;
    // The lot as played, whose house the save writes; the source's blocks without one.
    const Lot* house = nullptr;
    // The build catalog the lot's picture in the neighborhood is made with; none keeps it.
    const BuildCatalog* catalog = nullptr;
    // Buy mode drops what it holds and build mode ends its tool's action; empty without
    // the modes.
    std::function<void()> endModeActions;
    // The lot package as the VM was loaded from it, then as each save wrote it: a save finds
    // another program's save of the lot since and refuses. None: not checked until the
    // first save.
    std::optional<ContentStamp> lotAsLoaded;

    // Prints the save's lines, then "saved" with the time it took, or why it failed (on
    // standard error). True when saved.
    bool saveGame();
};

class SaveDialogs {
public:
    // `saveGame` saves now and says whether it did.
    SaveDialogs(vm::VM& vm, UiTextLookup text, std::function<bool()> saveGame);

    // The frame loop's flag, cleared when the scene is to end after this frame.
    bool* running = nullptr;
    // Makes the neighborhood the scene's next scene.
    std::function<void()> toNeighborhood;

    // Opens the dialog of the kind; false when a dialog of the scene (or another of a key
    // of -2 or below) is open already, and nothing changes.
    bool saveGameDialogs(LeaveKind kind);
    // Acts on the answered dialog, if any: saves ("Yes", "Save & Quit") and leaves when the
    // save went through, leaves ("No", "Quit without Saving"), or stays ("Cancel",
    // "Don't Quit"). A dialog that went away clears the pending kind.
    void processPendingDialog();

    // The window's close button: the quit dialog; while a dialog of the scene is open, or
    // when it cannot open, the scene ends at once.
    void windowClose();
    // A signal asked the program to end: the scene ends at once.
    void quitSignal();

    LeaveKind pending() const { return pending_; }
    bool dialogOpen() const;

private:
    void end();

    vm::VM& vm_;
    UiTextLookup text_;
    std::function<bool()> saveGame_;
    LeaveKind pending_ = LeaveKind::none;
};

}  // namespace qvt
