// A dialog record and a UI script from arbitrary bytes (tools/seeds/dialog_layout_input.h):
// the script stands under every dialog script instance, and the dialog is laid out, drawn,
// hovered, clicked and keyed through its kind's layout, with and without fonts, UI
// resources and the owner's hooks; a quarter of the inputs render the screen drawn.
// Nothing may escape; every click and key is taken; an answer is a button of the dialog;
// typed text keeps to its limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>


#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tools/seeds/dialog_layout_input.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// Every script instance a dialog layout reads.
constexpr uint32_t kScripts[] = {0x2D91050A, 0x8C159243, 0x8C159244, 0x8C159242, 0x8C159245, 0x2CB242F6, 0x2CB242F7,
                                 0x2CB242F8, 0xCC16A49E, 0xCAFE0045, 0x49065095, 0x8C159251, 0x8C159255, 0x8C159250,
                                 0x8C159280, 0x8C159252, 0x8C159253, 0x8C159254, 0x8C159283, 0xCB980E93};

constexpr size_t kMaxActions = 48;

struct World {
    test::TempDir folder{"qvt-fuzz-dialog-layout"};
    FontLibrary fonts{test::writeFontFolder(folder / "Fonts", test::dialogFontStyles())};
    vm::CodeLibrary library;
    vm::VM vm{library};
    RgbaImage picture = test::solidImage(6, 9, {10, 200, 10, 255});
    std::optional<std::string> written;  // the script of the package on disk
};

World& world() {
    static World w;
    return w;
}

void installHooks(DialogWindow& window, const RgbaImage& picture) {
    window.portraitHook = [&](uint16_t, uint16_t) { return &picture; };
    window.clothingChoicesHook = [&](int16_t, int32_t) {
        ClothingChoices c;
        c.lists[0] = {{"a", &picture}};
        c.lists[2] = {{"b", nullptr}, {"c", &picture}};
        c.category = 2;
        return std::optional(c);
    };
    window.outfitChosenHook = [](int16_t, int32_t, const std::string&, const std::string&, const std::string&) {};
    window.catalogueHook = [&](int16_t, int32_t, int32_t code, int32_t, int32_t) {
        std::vector<ClothingItem> items;
        for (int32_t i = 0; i < code % 11; ++i) items.push_back({"o", {i, 0, 0, 0}, i % 2 ? &picture : nullptr, i == 3, i == 1});
        return items;
    };
    window.filtersHook = [](int16_t) { return std::pair(4, 2); };
    window.purchaseHook = [](int16_t, int32_t, const std::vector<std::array<int32_t, 4>>& keys) { return keys.size() % 2 == 0; };
    window.vanityListHook = [&](int16_t, int32_t key) { return std::vector<VanityEntry>(static_cast<size_t>(key % 17), {&picture, key % 2 == 0}); };
    window.vanityPickHook = [](int16_t, int32_t, int32_t) {};
    window.vanityClosedHook = [](int16_t, bool) {};
    window.rewardsHook = [](int16_t chosen) {
        return std::vector<AspirationReward>(static_cast<size_t>(chosen & 15), {test::kDialogButtonStrip, test::kDialogBackground, true, false});
    };
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    seeds::DialogLayoutInput input = seeds::readDialogLayoutInput(data, size);
    if (w.written != input.script) {
        std::vector<test::PackageResource> ui = test::dialogImages();
        for (uint32_t instance : kScripts) {
            ui.push_back({{type::UI, kUiScriptGroup, instance, 0}, std::vector<uint8_t>(input.script.begin(), input.script.end())});
        }
        test::writePackage(w.folder / "Res" / "UI" / "ui.package", ui);
        w.written = input.script;
    }
    const UiResources resources(nullptr, w.folder / "Res", "");
    const bool withResources = (input.head & seeds::kDialogWithoutResources) == 0;
    DialogWindow window(w.vm, withResources ? &resources : nullptr, input.head & seeds::kDialogWithFonts ? &w.fonts : nullptr);
    window.logAnswers = false;
    window.clock = [] { return 0.25; };
    if (input.head & seeds::kDialogWithHooks) installHooks(window, w.picture);

    vm::Dialog& d = input.dialog;
    const auto buttons = static_cast<int32_t>(d.buttons.size());
    const size_t typedBefore = d.enteredText.size();
    UiScreen screen;
    screen.width = 640, screen.height = 480;
    window.draw(screen, d, 640, 480);
    // A few actions tell as much as many, and each builds the layout again.
    if (input.actions.size() > kMaxActions) input.actions.resize(kMaxActions);
    for (size_t i = 0; i < input.actions.size(); ++i) {
        const uint8_t op = input.actions[i][0], arg = input.actions[i][1];
        if (d.result >= 0) break;
        const DialogWindow::Layout layout = window.layout(d, 640, 480);
        const auto centre = [&](float& x, float& y) {
            if (layout.hits.empty()) return false;
            const DialogWindow::HitArea& h = layout.hits[arg % layout.hits.size()];
            x = (h.x0 + h.x1) / 2, y = (h.y0 + h.y1) / 2;
            return true;
        };
        float x = 0, y = 0;
        switch (static_cast<seeds::DialogAction>(op & 3)) {
            case seeds::DialogAction::ClickHit:
                if (centre(x, y)) expect(window.handleClick(d, x, y, 640, 480));
                break;
            case seeds::DialogAction::HoverHit:
                if (centre(x, y)) window.hover(d, x, y, 640, 480);
                break;
            case seeds::DialogAction::Key: {
                static const uint16_t keys[] = {36, 76, 53, 51, 48, 49, 0xFFFF, 0xFFFF};
                static const char* const texts[] = {"a", "\xC3\xA3", "\x01", "\xE2\x82", "ab cd", "\x7F", "\xF0\x9F\x98\x80", ""};
                expect(window.handleKey(d, keys[arg % 8], texts[(arg >> 3) % 8]));
                break;
            }
            case seeds::DialogAction::ClickPoint:
                expect(window.handleClick(d, static_cast<float>(arg) * 2.5f, static_cast<float>(op >> 2) * 1.9f, 640, 480));
                break;
        }
        if (i % 8 == 7) window.draw(screen, d, 640, 480);
    }
    window.draw(screen, d, 640, 480);
    window.closeIfUnshown(d, input.head & 1 ? 0 : -1);
    expect(d.result == -1 || (d.result >= 0 && d.result < buttons));
    if (d.kind == 0) expect(d.enteredText.size() <= std::max<size_t>(typedBefore, kDialogTextBytes));
    // Its pixels cost more than the rest of the input: the input's hash says whether.
    if (fuzz::hashOf(data, size) % 4 == 0) {
        const RgbaImage image = renderUiScreen(screen);
        expect(!image.empty());
    }
    return 0;
}
