// Bytes up to the first 0 as a step's text, the rest as the tutorial panel's script: the
// guide lays the panel out with a picture and without, draws its screen with grey boxes
// and the arrow, and takes clicks on Next, on Back and beside them. Only FormatError may
// escape parsing; nothing after it may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>


#include "fuzz/memory_temp.h"
#include "media/ui_script.h"
#include "res/byte_reader.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tutorial_package.h"
#include "tests/support/ui_package.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

std::filesystem::path folder() {
    static const test::TempDir dir("qvt-fuzz-tutorial-panel");
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = dir / "Res";
        test::writeFontFolder(p / "UI" / "Fonts", test::tutorialFontStyles());
        return p;
    }();
    return path;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\0');
    const std::string_view text = bytes.substr(0, cut);
    const std::string_view scriptText = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    UiScriptTree tree;
    try {
        tree = parseUiScript(scriptText);
    } catch (const FormatError&) {
        return 0;
    }
    std::vector<test::PackageResource> resources = test::tutorialUiResources(std::string(text.substr(0, 40)));
    resources[0] = test::uiScriptResource(kUiScriptGroup, kTutorialPanelScript, tree);
    test::writePackage(folder() / "UI" / "ui.package", resources);

    vm::CodeLibrary library;
    vm::VM vm(library);
    TutorialGuide guide(vm, nullptr, folder());
    guide.rectOf = [&](const TutorialTarget& t) -> std::optional<UiRect> {
        const float x = static_cast<float>(t.elementId % 1400);
        return UiRect{x, x / 3, x + static_cast<float>(size % 90), x / 3 + 20};
    };
    vm::TutorialState& step = vm.tutorial;
    step.stepTitle = std::string(text.substr(0, 16));
    step.stepText = std::string(text);
    step.stepNumber = static_cast<int32_t>(size % 7) - 1;
    step.stepCount = static_cast<int32_t>(size % 5);
    step.nextClosesPanel = size % 2 == 0;
    step.panelShown = true;
    for (uint32_t e = 1; e <= 3; ++e) step.queue.push_back({static_cast<int32_t>(e % 2 ? 10 : 1), 7, e * 300});
    step.queue.push_back({3, size % 3 == 0 ? kTutorialPanelScreen : 7, size % 3 == 0 ? kTutorialNextButton : 900});
    for (const uint32_t picture : {test::kTutorialStepPicture, 0u}) {
        step.stepPicture = picture;
        ++step.revision;
        guide.update(static_cast<double>(step.revision));
        (void)guide.screen(1280, 720);
        for (const UiRect& r : {guide.nextRect(), guide.backRect(), guide.panelRect()})
            guide.handleClick((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        guide.handleClick(1270, 12);
        step.panelShown = true;
        (void)guide.autoStep();
    }
    return 0;
}
