// A lot with the live UI's scripts in its UI package, its fonts and a live UI over them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/ui_resources.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tests/ui/pie/pie_fixture.h"
#include "ui/live/live_ui.h"

namespace qvt::test {

struct LiveLot {
    TempDir data{"qvt-live"};
    PieLot lot;
    std::unique_ptr<UiResources> resources;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<LiveUi> ui;

    explicit LiveLot(bool withScripts = true, const std::vector<std::string>& names = {"Eat"}) : lot(names) {
        if (withScripts) writePackage(data / "UI" / "ui.package", liveUiResources());
        writeFontFolder(data / "UI" / "Fonts", liveUiFontStyles());
        resources = std::make_unique<UiResources>(nullptr, data.path(), "English");
        fonts = std::make_unique<FontLibrary>(data / "UI" / "Fonts");
        ui = std::make_unique<LiveUi>(lot.vm(), *resources, *fonts, data.path());
    }
    vm::VM& vm() { return lot.vm(); }
    // The first hit area of the kind (and value, when given).
    const LiveUi::HitArea* area(int kind, std::optional<int> value = std::nullopt) {
        ui->ensureHitAreas();
        for (const LiveUi::HitArea& a : ui->hitAreas())
            if (a.kind == kind && (!value || a.value == *value)) return &a;
        return nullptr;
    }
    simd_float2 centreOf(const LiveUi::HitArea& a) { return {(a.rect.x0 + a.rect.x1) / 2, (a.rect.y0 + a.rect.y1) / 2}; }
};

}  // namespace qvt::test
