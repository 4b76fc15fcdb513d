// Dialog windows: the VM's open dialogs (vm::Dialog) laid out by their kind, from code or
// from the game's UI scripts (group 0xA99D8A11), drawn into the UI screen and answered by
// clicks, keys and typed text. The answer is written into the dialog's `result`; the
// Dialog primitive takes it on its next run.
//
// A layout is rebuilt from the dialog for every draw, hover, click and key; what outlives
// a frame (a list's selection and scroll, option switches, the clothing and vanity
// records) lives in maps keyed by the dialog's 32-bit id. Scripts, images and icons are
// loaded once per window. Without UI resources or fonts nothing is drawn, but clicks still
// act on the layout's areas and keys still answer. Hooks are the owner's services
// (portraits, outfits, looks, rewards); every one may be empty.
// For the main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "media/image.h"
#include "media/ui_script.h"

namespace qvt {

class FontLibrary;
class UiResources;
struct UiScreen;

namespace vm {
class VM;
struct Dialog;
struct DialogEntry;
}  // namespace vm

// Key codes of handleKey.
inline constexpr uint16_t kDialogKeyReturn = 36;
inline constexpr uint16_t kDialogKeyEnter = 76;
inline constexpr uint16_t kDialogKeyEscape = 53;
inline constexpr uint16_t kDialogKeyBackspace = 51;
inline constexpr uint16_t kDialogKeyTab = 48;
inline constexpr uint16_t kDialogKeySpace = 49;
inline constexpr uint16_t kDialogKeyText = 0xFFFF;  // typed text in the text argument

// Typed text is kept to this many bytes: names, and other texts.
inline constexpr size_t kDialogNameBytes = 18;
inline constexpr size_t kDialogTextBytes = 64;

// One outfit of the clothing purchase and try-on catalogues, as hook 3 gives them.
struct ClothingItem {
    std::string name;
    std::array<int32_t, 4> key{};  // the outfit key; equal keys are one outfit
    const RgbaImage* image = nullptr;  // the owner's
    bool marked = false;     // shows the cell's child 8
    bool isDefault = false;  // fills the try-on slot of its category
};

// The clothing purchase and try-on dialogs' record, one per dialog.
struct ClothingPurchaseState {
    bool initialised = false;
    int32_t category = 2;     // 2 a whole outfit, 0 and 1 its halves
    int32_t basketShown = 0;  // 1 shows the basket panel
    int32_t selected = -1;    // catalogue item
    int32_t basketFirst = 0;
    int32_t basketSelected = -1;
    int32_t filterA = 8;  // 1, 2, 4, 8 or 16
    int32_t filterB = 1;  // 1 or 2
    std::array<int32_t, 4> first{};  // first catalogue item shown, by category
    std::vector<ClothingItem> basket;
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<ClothingItem>> lists;  // (category, filterA, filterB)
    std::array<std::string, 3> slots;  // try-on: the outfit chosen by category
    bool confirming = false;  // the confirmation is shown
    bool confirmed = false;   // the player answered it
};

struct OutfitEntry {
    std::string name;
    const RgbaImage* image = nullptr;
};

// The clothing dialog's record, as hook 1 gives it.
struct ClothingChoices {
    std::array<std::vector<OutfitEntry>, 3> lists;  // by category
    std::array<int32_t, 3> current{};                // the entry shown by category
    int32_t category = 0;                            // the tab
};

struct VanityEntry {
    const RgbaImage* image = nullptr;
    bool selected = false;
};

// The vanity dialog's record, one per dialog.
struct VanityState {
    int32_t page = 0;  // 0 to 6
    int32_t customMode = 0;
    std::map<int32_t, int32_t> first;                     // first entry shown, by list key
    std::map<int32_t, std::vector<VanityEntry>> lists;  // hook 6's lists, by key
};

struct AspirationReward {
    uint32_t icon = 0;   // UI image instance
    uint32_t badge = 0;  // UI image instance, 0 for none
    bool first = false;
    bool second = false;
};

// Option switches of a dialog: the phone books' view, sort orders and grid page.
struct DialogOptions {
    int32_t a = 5, b = 1, c = 1, d = 0;
};

class DialogWindow {
public:
    enum class Hit : int32_t {
        Button = 0,  // answer with button `value`
        Select = 1,  // select entry `value`
        Add = 2,     // the selected source entry joins the selection
        Remove = 3,  // the selected chosen entry leaves it
        Field = 4,   // text field `value` takes the keyboard
        Option = 5,
        Choice = 6,  // drawn and answered like Button
        Tab = 7,
        Previous = 8,
        Next = 9,
        Bits = 10,
        Slider = 11,
    };

    struct HitArea {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen pixels
        Hit hit = Hit::Button;
        int32_t value = 0;
        bool contains(float x, float y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
    };

    // One dialog laid out: its tree (relative to x0, y0), areas and per-element values.
    struct Layout {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::vector<HitArea> hits;
        UiElement root;  // an empty name: nothing to draw
        std::map<int32_t, std::string> texts;
        std::map<int32_t, const RgbaImage*> images;
        std::map<int32_t, std::array<float, 4>> colours;
        std::vector<int32_t> buttonIds;  // the n-th belongs to the n-th Button or Choice hit
        std::array<float, 4> caret{};    // x0, y0, x1, y1 of the field that has the keyboard
        std::string caretText;
        std::string caretFont;
        std::vector<std::string> bodyLines;
        std::map<int32_t, int32_t> states;  // 0 disabled, 1 normal, 2 selected, 3 under the pointer

        Layout() = default;
        Layout(Layout&&) = default;
        Layout& operator=(Layout&&) = default;
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;
    };

    using PortraitHook = std::function<const RgbaImage*(uint16_t, uint16_t)>;

    // Hook 0: the picture of two 16-bit ids (an object and a Tavi), or null.
    PortraitHook portraitHook;
    // Hook 1: the clothing dialog's record for (Tavi, outfit category).
    std::function<std::optional<ClothingChoices>(int16_t, int32_t)> clothingChoicesHook;
    // Hook 2: an outfit chosen: (Tavi, outfit code, the three outfit names).
    std::function<void(int16_t, int32_t, const std::string&, const std::string&, const std::string&)> outfitChosenHook;
    // Hook 3: a catalogue: (Tavi, outfit category, catalogue code, filterA, filterB).
    std::function<std::vector<ClothingItem>(int16_t, int32_t, int32_t, int32_t, int32_t)> catalogueHook;
    // Hook 4: the first filters of a Tavi's purchase.
    std::function<std::pair<int32_t, int32_t>(int16_t)> filtersHook;
    // Hook 5: the purchase (Tavi, outfit category, outfit keys); false asks the player to
    // confirm it first.
    std::function<bool(int16_t, int32_t, const std::vector<std::array<int32_t, 4>>&)> purchaseHook;
    // Hook 6: a vanity list (Tavi, list key).
    std::function<std::vector<VanityEntry>(int16_t, int32_t)> vanityListHook;
    // Hook 7: a vanity item picked (Tavi, two values of the hit).
    std::function<void(int16_t, int32_t, int32_t)> vanityPickHook;
    // Hook 8: the vanity dialog closed (Tavi, accepted).
    std::function<void(int16_t, bool)> vanityClosedHook;
    // Hook 9: the rewards of an aspiration.
    std::function<std::vector<AspirationReward>(int16_t)> rewardsHook;

    bool logAnswers = true;  // "quolvet: dialog ..." on every answer
    // Seconds of the clock the caret blinks on; the steady clock when empty.
    std::function<double()> clock;

    // Per-dialog state, by the dialog's 32-bit id (vm::Dialog::serial).
    int32_t hoverIndex = -1;  // in the hits of the layout the last hover built
    int32_t textDialogId = 0;
    int32_t textFieldIndex = -1;
    std::map<int32_t, int32_t> selectedIndex;  // bit 16: a row of the chosen list
    std::map<int32_t, std::optional<ClothingChoices>> clothingState;
    std::map<int32_t, int32_t> scroll;
    std::map<int32_t, ClothingPurchaseState> purchaseStates;
    std::map<int32_t, DialogOptions> options;
    std::map<int32_t, VanityState> vanityStates;

    // The VM is not kept; resources and fonts may be null and must outlive the window.
    DialogWindow(const vm::VM& vm, const UiResources* resources, const FontLibrary* fonts);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    const UiResources* resources() const { return resources_; }
    const FontLibrary* fonts() const { return fonts_; }

    // Appends the dialog's elements to the screen (1280 by 720 for a size of 0).
    void draw(UiScreen& screen, const vm::Dialog& dialog, int32_t width, int32_t height);
    // Always true: a click is the dialog's while it is open.
    bool handleClick(vm::Dialog& dialog, float x, float y, int32_t width, int32_t height);
    void hover(const vm::Dialog& dialog, float x, float y, int32_t width, int32_t height);
    // Always true; key codes above, kDialogKeyText with typed text.
    bool handleKey(vm::Dialog& dialog, uint16_t key, std::string_view text);
    // Writes the button into the dialog unless it is out of range or may not be chosen.
    void answer(vm::Dialog& dialog, int32_t button);
    // A dialog that the window would draw with no font to read it by is answered at once
    // (the automatic answer when it is 0 or more, else the last button), once said on
    // standard error; true when it answered. Without UI resources the owner draws the
    // dialog itself, and nothing happens here.
    bool closeIfUnshown(vm::Dialog& dialog, int32_t automaticAnswer);

    // The layout of the dialog's kind.
    Layout layout(const vm::Dialog& dialog, int32_t width, int32_t height);

    // Text: widths in a font style (a name or "0x" and its id), 7 pixels a character
    // without a font; greedy wrapping at single spaces, paragraphs at "\n", "\r" ignored,
    // a word wider than the line alone on it; where a wrapped line begins.
    float textWidth(std::string_view style, std::string_view text) const;
    std::vector<std::string> wrapText(std::string_view style, std::string_view text, float maxWidth) const;
    size_t lineStartOffset(std::string_view style, std::string_view text, float maxWidth, size_t line) const;
    // The style's ascent plus descent, 16 without its font.
    float lineHeight(std::string_view style) const;
    // The text, or as much of it as fits with "..." after it.
    std::string ellipsize(std::string_view style, std::string_view text, float maxWidth) const;

    // Shared builders and caches.
    const UiScriptTree* dialogScript(uint32_t instance);
    // Frame `state` of a strip of four frames side by side.
    const RgbaImage* buttonImage(uint32_t instance, uint32_t state);
    // The dialog's portrait in its frame.
    const RgbaImage* dialogIcon(const vm::Dialog& dialog);

    // The layouts.
    Layout genericDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    // A copy of a script's window centred on the screen, its own area moved to the origin.
    static Layout centredLayout(const UiElement& window, int32_t width, int32_t height);
    Layout objectDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    Layout nameObjectDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    Layout phoneDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    // The rows of a phone book's list (0 the source, 1 the chosen) in the order shown.
    std::vector<const vm::DialogEntry*> phoneEntries(const vm::Dialog& dialog, int32_t list);
    Layout selectItemsDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    Layout fillDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    Layout aspirationDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    std::string aspirationText(int32_t index) const;
    void layoutAspirationRewards(Layout& layout, UiElement& textBox, const std::vector<AspirationReward>& rewards);
    const RgbaImage* maskedIcon(uint32_t icon, uint32_t mask);
    Layout clothingPurchaseDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    ClothingPurchaseState& purchaseState(const vm::Dialog& dialog);
    const std::vector<ClothingItem>& catalogueList(const vm::Dialog& dialog, ClothingPurchaseState& state, int32_t category);
    // Appends a cell of the template script to the container; its screen rectangle.
    std::array<float, 4> itemCell(Layout& layout, UiElement& container, float originX, float originY,
                                  uint32_t templateId, int32_t serial, float x, float y, const RgbaImage* image,
                                  int32_t state, bool shown7, bool shown8);
    // The yes/no question over a purchase that completes no outfit, and its answer.
    vm::Dialog purchaseConfirmation(const vm::Dialog& purchase) const;
    void confirmPurchase(vm::Dialog& purchase, bool accepted);
    const ClothingChoices* clothingChoices(const vm::Dialog& dialog);
    Layout clothingDialog(const vm::Dialog& dialog, int32_t width, int32_t height);
    const std::vector<VanityEntry>& vanityList(const vm::Dialog& dialog, int32_t key);
    Layout vanityDialog(const vm::Dialog& dialog, int32_t width, int32_t height);

private:
    void drawLayout(UiScreen& screen, const vm::Dialog& dialog, const Layout& layout, int32_t hover);
    bool readable(const Layout& layout) const;
    void clothingClick(vm::Dialog& dialog, const HitArea& hit);
    void vanityClick(vm::Dialog& dialog, const HitArea& hit);
    void fillClick(vm::Dialog& dialog, const HitArea& hit, float y);
    void typeText(vm::Dialog& dialog, uint16_t key, std::string_view text);
    DialogOptions& optionsOf(const vm::Dialog& dialog);
    // A script constant as an unsigned number; a text that is none keeps the default.
    uint64_t scriptNumber(const std::map<std::string, std::string>& constants, const std::string& key,
                          uint64_t fallback, uint32_t instance) const;

    const UiResources* resources_ = nullptr;
    const FontLibrary* fonts_ = nullptr;
    std::map<uint32_t, std::optional<UiScriptTree>> scripts_;
    std::map<int32_t, std::unique_ptr<RgbaImage>> icons_;
    std::map<int64_t, std::unique_ptr<RgbaImage>> buttonImages_;
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<RgbaImage>> maskedIcons_;
    std::map<int32_t, std::unique_ptr<RgbaImage>> maskedPortraits_;
    std::set<uint32_t> unshownReported_;
};

}  // namespace qvt
