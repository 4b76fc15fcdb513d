// Script bytes as each of the neighborhood UI's five scripts in turn (the main window, the
// lot tooltip, the lot panel, the lot package panel, the story panel): the UI lays out its
// screen, hovers and shows a lot, opens the story editor, takes keys and presses over it.
// Only FormatError may escape parsing; nothing after it may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>


#include "fuzz/memory_temp.h"
#include "fuzz/package_template.h"
#include "media/ui_script.h"
#include "modes/hood/hood_ui.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "tests/support/front_end_package.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace {

using namespace qvt;

constexpr uint32_t kScriptGroup = 0xA99D8A11;
constexpr uint32_t kSlots[] = {HoodUi::kMainScript, HoodUi::kTooltipScript, HoodUi::kLotPanelScript,
                               HoodUi::kPackagePanelScript, HoodUi::kStoryScript};

std::filesystem::path folder() {
    static const test::TempDir dir("qvt-fuzz-hood-ui");
    static const std::filesystem::path path = dir / "Res";
    return path;
}

const fuzz::PackageTemplate& uiTemplate() {
    static const fuzz::PackageTemplate ui(test::hoodUiResources());
    return ui;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    (void)uiTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiScriptTree tree;
    try {
        tree = parseUiScript({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0;
    }
    const uint32_t slot = kSlots[size % std::size(kSlots)];
    uiTemplate().write(folder() / "UI" / "ui.package", test::uiScriptResource(kScriptGroup, slot, tree));
    const ResourceIndex index(std::vector<std::filesystem::path>{folder() / "UI" / "ui.package"}, nullptr);

    hood::Neighborhood neighborhood;
    neighborhood.name = "N001";
    neighborhood.packagePath = folder() / "N001" / "N001_Neighborhood.package";
    hood::Family family;
    family.id = 1;
    family.name = "Lima";
    family.memberIds = {1, 2};
    neighborhood.families.push_back(family);
    HoodUi ui(neighborhood, index, folder());
    ui.viewWidth = 1280;
    ui.viewHeight = 720;
    HoodLot lot;
    lot.id = 1;
    lot.familyId = 1;
    lot.kind = static_cast<uint8_t>(size % 3);
    ui.setHover(&lot, 640, 360);
    (void)ui.screen(1280, 720);
    ui.showLot(&lot);
    for (const auto& [x, y] : {std::pair{20.0f, 700.0f}, std::pair{640.0f, 360.0f}, std::pair{700.0f, 500.0f}}) ui.click(x, y);
    ui.lotInfo = true;
    (void)ui.screen(1280, 720);
    ui.showLot(nullptr);
    ui.showStory(true, true);
    ui.storyKey(0xFFFF, std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64)));
    ui.storyKey(51, "");
    (void)ui.screen(1280, 720);
    ui.click(10, 10);
    ui.showStory(false, false);
    return 0;
}
