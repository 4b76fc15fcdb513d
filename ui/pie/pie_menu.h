// PieMenu: the lot scene's picker and pie menu in one: the pick targets, the entries of
// an open menu around the click that opened it, its settings and layout, hover and
// clicks (with the press-and-release gesture), queuing the chosen interaction for the
// controlled Tavi, and drawing the menu, the Tavi's action queue and any open VM dialog.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_screen.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"
#include "ui/dialog/dialog_window.h"
#include "ui/pick/pick_targets.h"
#include "vm/interaction/interaction_menu.h"

namespace qvt {

class ResourceIndex;
class UiResources;
namespace vm {
class Object;
class VM;
struct Dialog;
}  // namespace vm

struct PieMenuSettings {
    float itemRadius = 68;
    float cancelBoundary = 30;
    float gesturePickBoundary = 35;
    float headAreaInflateForItemOverlap = -60;  // read and kept
    std::array<float, 4> textColourNormal{178 / 255.0f, 193 / 255.0f, 1, 1};
    std::array<float, 4> textColourHighlighted{0, 1, 0, 1};
    std::string font = "0x2966548b";
    std::string mainButtonSound = "ui_piemenu_primary";
    std::string submenuButtonSound = "ui_piemenu_secondary";
    bool enableItemAnimations = false;  // read and kept
};

struct PieItem {
    std::string label;
    std::vector<size_t> entries;  // into the menu entries; the first stands for the item
    float left = 0, top = 0, right = 0, bottom = 0;  // left and top inclusive
    float anchorX = 0, anchorY = 0;
};

struct PieLayout {
    std::vector<PieItem> items;
    simd_float2 centre{};
};

// "?" for none; a person's name after " - "; else the second name, else the first.
std::string objectTitle(const vm::Object* object);
// The box of every vertex of every part, shadows too; zero without parts.
std::pair<simd_float4, simd_float4> modelBounds(const ObjectModel& model);

class PieMenu : public PickTargets {
public:
    PieMenu(vm::VM& vm, const std::filesystem::path& fontFolder);
    ~PieMenu();
    PieMenu(const PieMenu&) = delete;
    PieMenu& operator=(const PieMenu&) = delete;

    // The defaults, then the table's values: bad floats keep their default (reported once,
    // "pie menu constant"), bad colours silently.
    static PieMenuSettings loadSettings(const std::map<std::string, std::string>& table);

    std::function<bool(int16_t taviId)> clickHook;  // true: the click opens no menu
    std::function<void(int16_t objectId)> releaseHook;
    std::function<void(const std::string& sound)> soundHook;

    PieMenuSettings settings;
    bool showQueue = true;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    bool dirty = true;

    // --- Layout and input ---------------------------------------------------------
    PieLayout layout();
    // The layout of entries of these paths (the submenu open, or empty) around the centre,
    // labels measured by the function; kept on a screen of a positive size.
    static PieLayout layoutOf(const std::vector<std::vector<std::string>>& paths, const std::string& submenu,
                              simd_float2 centre, float itemRadius, const std::function<float(const std::string&)>& width,
                              int32_t screenWidth, int32_t screenHeight);
    static int itemAt(const PieLayout& layout, simd_float2 point);
    void hover(simd_float2 point);
    // Whether the click was taken.
    bool click(simd_float2 point, bool keepOpen);
    // The click of an open menu; with the gesture flag set, the release of the press that
    // opened it.
    bool menuClick(simd_float2 point, bool keepOpen);
    void close();
    bool chooseEntry(size_t index);

    // --- Opening, queuing, drawing ------------------------------------------------
    int16_t selectedTavi();
    void setControlledTavi(int16_t id);
    bool openForClick(int16_t objectId, simd_float2 point, int16_t secondObjectId);
    void queueInteraction(size_t index);
    UiScreen draw(int32_t width, int32_t height);
    void roundPortrait(const RgbaImage& image);

    vm::Dialog* findOpenDialog();
    bool dialogHasEntries();
    void dialogKey(uint16_t key, std::string_view text);
    void setDialogResources(ResourceIndex& index, const std::filesystem::path& dataFolder);
    DialogWindow& dialogWindow() { return *dialogWindow_; }
    // The box a dialog is drawn in without UI resources: its lines, its rectangle and its
    // buttons, which take the clicks.
    struct BuiltInDialog {
        std::vector<std::string> lines;
        UiRect box;
        std::vector<float> widths;
        std::vector<UiRect> buttons;
    };
    BuiltInDialog builtInDialog(const vm::Dialog& dialog, int32_t width, int32_t height);

    // --- State --------------------------------------------------------------------
    bool isOpen() const { return open_; }
    bool gesture() const { return gesture_; }
    int16_t objectId() const { return objectId_; }
    int16_t secondObjectId() const { return secondObjectId_; }
    const std::string& title() const { return title_; }
    simd_float2 centre() const { return centre_; }
    const std::vector<vm::InteractionName>& entries() const { return entries_; }
    const std::string& submenu() const { return submenu_; }
    int highlighted() const { return highlighted_; }
    const std::optional<RgbaImage>& portrait() const { return portrait_; }
    const FontLibrary& fonts() const { return *fonts_; }
    vm::VM& vm() { return vm_; }

    // The font of the labels and its size (14 without one); null font: 7 pixels a byte.
    struct LabelFont {
        const Font* font = nullptr;
        int32_t size = 14;
    };
    LabelFont labelFont();
    // The label's width at the label font, rounded.
    float labelWidth(const std::string& text);
    // One text run as an element of its own (nothing without a font or text).
    void drawText(UiScreen& screen, simd_float2 position, const std::string& text, const std::array<float, 4>& colour);

private:
    void choose(const PieLayout& layout, int item, bool keepOpen);
    float textHeight();
    void drawQueue(UiScreen& screen);
    void drawBuiltInDialog(UiScreen& screen, const vm::Dialog& dialog, int32_t width, int32_t height);
    void labelBox(UiScreen& screen, const UiRect& box, const std::array<float, 4>& background, const std::string& text,
                  const std::array<float, 4>& colour);

    vm::VM& vm_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<UiResources> uiResources_;
    std::unique_ptr<DialogWindow> dialogWindow_;
    int16_t controlledTavi_ = 0;
    bool open_ = false;
    int16_t objectId_ = 0;
    int16_t secondObjectId_ = 0;
    std::string title_;
    simd_float2 centre_{};
    std::vector<vm::InteractionName> entries_;
    std::string submenu_;
    simd_float2 submenuCentre_{};
    bool gesture_ = false;
    std::optional<RgbaImage> portrait_;
    int highlighted_ = -1;
    int chosen_ = -1;
    bool fontNoted_ = false;
};

}  // namespace qvt
