// Parses arbitrary bytes as a UI script; only FormatError may escape. What parses must
// write and parse back to the same tree, and the window builder, the compositing and the
// hit areas must take every tree it gives, with real fonts and a UI package of images.
#include "fuzz/memory_temp.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "res/byte_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>


namespace {

using namespace qvt;

struct World {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>("qvt-fuzz-ui-script");
    std::filesystem::path folder;
    std::unique_ptr<UiResources> resources;
    std::unique_ptr<FontLibrary> fonts;
};

World& world() {
    static World w = [] {
        World out;
        out.folder = out.dir->path();
        test::writePackage(out.folder / "Res" / "UI" / "ui.package",
                           {test::uiImageResource(kUiImageGroup, 1, test::solidImage(8, 2, {200, 10, 10, 255})),
                            test::uiImageResource(kUiImageGroup, 2, test::solidImage(3, 5, {10, 200, 10, 128})),
                            test::uiStringsResource(0x7FA7DC7C, 0x85, {"zero", "one two three"})});
        test::writeFontFolder(out.folder / "Fonts", {{"GenBodyMedium", 0x10, 14, {"DejaVuSans.ttf"}},
                                                     {"Tiny", 0x11, 1, {"DejaVuSans.ttf"}},
                                                     {"Huge", 0x12, 200, {"Missing.ttf", "DejaVuSans.ttf"}}});
        out.resources = std::make_unique<UiResources>(nullptr, out.folder / "Res", "");
        out.fonts = std::make_unique<FontLibrary>(out.folder / "Fonts");
        return out;
    }();
    return w;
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
    UiScriptTree tree;
    try {
        tree = parseUiScript({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0;
    }
    if (parseUiScript(writeUiScript(tree)) != tree) __builtin_trap();
    tree.constantsTable("Constants Table");
    UiScreen screen;
    screen.width = 320, screen.height = 240;
    UiDrawnRects drawn;
    UiWidgetOverrides overrides;
    overrides.drawn = &drawn;
    for (const UiScriptElement& element : tree.elements) {
        // Every window forced visible, so that the builder sees all the fuzzer wrote.
        overrides.shown.insert(&element);
        for (const UiScriptElement& child : element.children) overrides.shown.insert(&child);
        if (!element.children.empty()) overrides.states[&element.children.front()] = static_cast<int32_t>(size % 5) - 1;
        buildUiWindows(element, 3, 4, *w.resources, *w.fonts, screen, &overrides);
        if (element.findById(element.id()) != &element) __builtin_trap();
    }
    const std::vector<UiHitArea> areas = collectHitAreas(drawn);
    if (!areas.empty()) hitAreaRect(areas, areas.back().windowId, areas.front().windowId);
    const RgbaImage image = renderUiScreen(screen, {1, 2, 3, 4});
    if (image.empty()) __builtin_trap();
    return 0;
}
