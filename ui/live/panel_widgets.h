// What the live panels share: the context the live-mode screen hands each panel for one
// draw, the operations that place script elements and read back where they were drawn,
// bar, meter and icon images, UI strings and their placeholders, flat rectangles and
// texts of one window, a Tavi's memories and the life-stage progress.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"

namespace qvt {

class UiResources;
namespace vm {
class VM;
}

inline constexpr uint32_t kUiImageType = 0x856DDBAC;
inline constexpr uint32_t kUiStringGroup = 0x7F96C284;

struct PanelContext {
    vm::VM* vm = nullptr;
    const UiResources* resources = nullptr;
    const FontLibrary* fonts = nullptr;
    UiScreen* screen = nullptr;
    UiDrawnRects* drawnRects = nullptr;

    std::function<const RgbaImage*(RgbaImage)> makeImage;
    std::function<void(const UiRect&, std::function<void()>)> addButton;
    std::function<void(const UiRect&)> addPanelArea;
    std::function<const RgbaImage*(int16_t personId)> portraitOf;
    std::function<void(std::string)> playSound;
    std::function<void(const UiRect&, const std::string&)> setTooltip;
    std::function<void(uint32_t instance, const UiRect&, std::vector<std::pair<uint32_t, std::string>> texts,
                       std::vector<std::pair<uint32_t, const RgbaImage*>> images)>
        openDialog;

    // The element's own area's top-left lands on (x, y).
    void drawAt(const UiElement& element, float x, float y, UiWidgetOverrides& overrides);
    std::optional<UiRect> drawnRect(const UiElement* element) const;
    void addElementArea(const UiElement* element);
    const RgbaImage* elementImage(const UiElement* element) const;
    // The bar of children 3 (frame) and 4 (fill) showing value within low..high.
    void setBar(const UiElement* element, double value, double low, double high, UiWidgetOverrides& overrides);
    // Child 3's image cut to floor(10 × value / 1000) tenths.
    void setMeter(const UiElement* element, double value, UiWidgetOverrides& overrides);
    void drawImage(const RgbaImage* image, float x0, float y0, float x1, float y1);
    const RgbaImage* uiIcon(uint32_t id) const;
    std::string uiString(uint32_t instance, uint32_t index) const;
};

struct MemoryEntry {
    uint32_t id = 0;  // the memory object's GUID
    std::string title;
    std::string description;
    std::string subjectName;
    std::shared_ptr<const RgbaImage> icon;
    bool good = true;
};

// Icon i of a horizontal strip of n (n below 1 read as 1), full height.
RgbaImage iconFromStrip(const RgbaImage& strip, int i, int n);
// Entry index - 1 of the UI string table of that instance; "" for index 0 or none.
std::string uiString(const UiResources& resources, uint32_t instance, uint32_t index);
std::string gradeText(const UiResources* resources, int value);
std::string hourText(int hour);
// The first "%s", else the first "%d", replaced.
std::string expandPlaceholder(std::string text, std::string_view value);
std::string formatColour(const std::array<uint8_t, 3>& colour);
void drawFlatRect(PanelContext& context, float x0, float y0, float x1, float y1, const std::array<uint8_t, 3>& colour);
void drawPanelText(PanelContext& context, float x, float y, float width, float height, const std::string& text,
                   const std::array<uint8_t, 3>& colour, const std::string& alignment);
// A Tavi's memories, newest first.
std::vector<MemoryEntry> memoryEntries(vm::VM& vm, const UiResources* resources, int16_t neighborId);

struct AgeProgress {
    bool valid = false;
    float fraction = 0;
    int value = 0;
    int icon = 0;
};
AgeProgress ageProgress(int stage, int a, int b);

// Test-only: forgets the memory icons decoded.
void resetMemoryIconsForTesting();

}  // namespace qvt
