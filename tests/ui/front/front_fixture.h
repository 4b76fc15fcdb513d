// A data folder whose UI package holds the front end's scripts (and the live UI's, whose
// puck anchors the options panel), its fonts, and an index over it.
#pragma once

#include <memory>

#include "res/resource_index.h"
#include "tests/support/front_end_package.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt::test {

struct FrontData {
    TempDir data{"qvt-front"};
    std::unique_ptr<ResourceIndex> index;

    explicit FrontData(bool withScripts = true) {
        std::vector<PackageResource> ui;
        if (withScripts) {
            ui = frontEndResources();
            for (PackageResource& r : liveUiResources()) ui.push_back(std::move(r));
        }
        writePackage(data / "UI" / "ui.package", ui);
        std::vector<FontStyle> styles = liveUiFontStyles();
        for (FontStyle& style : frontEndFontStyles()) styles.push_back(std::move(style));
        writeFontFolder(data / "UI" / "Fonts", styles);
        index = std::make_unique<ResourceIndex>(data.path(), "English");
    }
};

}  // namespace qvt::test
