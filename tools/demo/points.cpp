#include "tools/demo/points.h"

#include <cmath>
#include <cstdio>

#include "app/lot/lot_run.h"
#include "app/lot/save_dialogs.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tools/demo/demo.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::demo {

namespace {

constexpr float kWidth = 1280, kHeight = 720;

}  // namespace

ScreenPoints::ScreenPoints(const std::filesystem::path& root, std::optional<std::string> pivot)
    : data_(dataFolder(root)), pivot_(std::move(pivot)) {}

std::optional<simd_float2> ScreenPoints::world(const simd_float3& point) const {
    LotCamera camera(liveCameraPreset(data_));
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    DbpfPackage package(data_ / "UserData/Neighborhoods/N001/Lots/N001_Lot1.package");
    const LotCameraFollow follow(camera, readLot(package));
    placeLotCamera(camera, {kAnaStart.x, kAnaStart.y, kAnaStart.z, 1},
                   [this](std::string_view name) -> std::optional<std::string> {
                       if (name == "--pivot") return pivot_;
                       return std::nullopt;
                   });
    const ScreenPoint p = camera.projectToScreen(point);
    if (!p.visible) return std::nullopt;
    return simd_float2{p.x, p.y};
}

PieLayout ScreenPoints::pieMenu(const std::vector<std::string>& items, simd_float2 at) const {
    const FontLibrary fonts(data_ / "UI" / "Fonts");
    const Font* font = fonts.fontFor(fonts.style("piemenu"));
    const int32_t size = fonts.style("piemenu") ? fonts.style("piemenu")->size : 14;
    const auto width = [&](const std::string& label) {
        return font ? std::round(static_cast<float>(measureText(*font, utf8ToUtf32(label), size).width))
                    : 7.0f * static_cast<float>(label.size());
    };
    std::vector<std::vector<std::string>> paths;
    for (const std::string& item : items) paths.push_back({item});
    return PieMenu::layoutOf(paths, "", at, 84, width, kWidth, kHeight);
}

simd_float2 ScreenPoints::saveButton(int button) const {
    const ResourceIndex index(data_, "English");
    const UiResources resources(index, data_, "");
    const FontLibrary fonts(data_ / "UI" / "Fonts");
    vm::CodeLibrary library;
    vm::VM vm(library);
    SaveDialogs dialogs(vm, uiTextLookup(index, data_, ""), nullptr);
    dialogs.saveGameDialogs(LeaveKind::neighborhood);  // says so on stdout
    DialogWindow window(vm, &resources, &fonts);
    const DialogWindow::Layout layout = window.layout(vm.dialogs.open.at(kSceneDialogKey), kWidth, kHeight);
    const DialogWindow::HitArea& hit = layout.hits.at(static_cast<size_t>(button));
    return {(hit.x0 + hit.x1) / 2, (hit.y0 + hit.y1) / 2};
}

std::string pointText(simd_float2 point) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
    return text;
}

}  // namespace qvt::demo
