// A dialog window over a UI package of the generic dialog's images and the scripts a test
// gives, with DejaVu fonts in the dialogs' styles (or none), and dialogs to lay out.
#pragma once

#include <memory>
#include <vector>

#include "media/font.h"
#include "media/ui_resources.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/records/dialog_state.h"
#include "vm/vm.h"

namespace qvt::test {

struct DialogOptionsOf {
    bool fonts = true;
    bool resources = true;
};

class DialogRig {
public:
    explicit DialogRig(std::vector<PackageResource> ui = {}, DialogOptionsOf options = {}) {
        std::vector<PackageResource> all = dialogImages();
        for (PackageResource& r : ui) all.push_back(std::move(r));
        writePackage(dir / "Res" / "UI" / "ui.package", all);
        if (options.resources) resources = std::make_unique<UiResources>(nullptr, dir / "Res", "");
        if (options.fonts) fonts = std::make_unique<FontLibrary>(writeFontFolder(dir / "Fonts", dialogFontStyles()));
        window = std::make_unique<DialogWindow>(vm, resources.get(), fonts.get());
        window->logAnswers = false;
    }

    DialogWindow& operator*() { return *window; }
    DialogWindow* operator->() { return window.get(); }

    TempDir dir{"qvt-dialog"};
    vm::CodeLibrary library;
    vm::VM vm{library};
    std::unique_ptr<UiResources> resources;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<DialogWindow> window;
};

// A dialog of the kind with an id and the buttons.
inline vm::Dialog dialogOf(int kind, std::vector<std::string> buttons = {"OK"}, uint16_t id = 1) {
    vm::Dialog d;
    d.kind = kind;
    d.id = id;
    d.buttons = std::move(buttons);
    return d;
}

// The centre of the first hit of that kind (and value, when given).
inline std::pair<float, float> centreOf(const DialogWindow::Layout& layout, DialogWindow::Hit hit, int32_t value = INT32_MIN) {
    for (const DialogWindow::HitArea& h : layout.hits)
        if (h.hit == hit && (value == INT32_MIN || h.value == value)) return {(h.x0 + h.x1) / 2, (h.y0 + h.y1) / 2};
    return {-1000, -1000};
}

// A UI script resource of one top-level window, group 0xA99D8A11.
inline PackageResource dialogScriptResource(uint32_t instance, UiScriptElement top,
                                            std::vector<UiScriptElement> more = {}) {
    UiScriptTree tree{{std::move(top)}};
    for (UiScriptElement& e : more) tree.elements.push_back(std::move(e));
    return uiScriptResource(kUiScriptGroup, instance, tree);
}

}  // namespace qvt::test
