// DialogWindow: shows the VM's open dialogs over the lot and takes the player's answers.
// This one draws nothing and answers nothing; the pie menu owns it and routes its
// dialog's pointer, clicks and keys to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "media/ui_screen.h"
#include "vm/records/dialog_state.h"

namespace qvt {

class FontLibrary;
struct RgbaImage;
class UiResources;
namespace vm {
class VM;
}

class DialogWindow {
public:
    using PortraitHook = std::function<const RgbaImage*(uint16_t, uint16_t)>;

    // The VM is not kept; resources and fonts may be null and must outlive the window.
    DialogWindow(const vm::VM& vm, const UiResources* resources, const FontLibrary* fonts);

    const UiResources* resources() const { return resources_; }
    const FontLibrary* fonts() const { return fonts_; }

    // Hook 0: the portrait of a dialog's icon; carried over to a window made anew.
    PortraitHook portraitHook;
    bool logAnswers = true;
    int32_t hoverIndex = -1;

    void draw(UiScreen& screen, const vm::Dialog& dialog, int32_t width, int32_t height);
    // The click is always taken while a dialog is open.
    bool handleClick(vm::Dialog& dialog, float x, float y, int32_t width, int32_t height);
    void hover(const vm::Dialog& dialog, float x, float y, int32_t width, int32_t height);
    bool handleKey(vm::Dialog& dialog, uint16_t key, std::string_view text);
    void answer(vm::Dialog& dialog, int32_t button);

private:
    const UiResources* resources_ = nullptr;
    const FontLibrary* fonts_ = nullptr;
};

}  // namespace qvt
