// The game the character-creation UI targets run over: the fixtures' MORV UI, fonts, bins,
// thumbnails and parts of few vertices, and no face data. Most clicks build the preview
// Tavi again; without a face its export stops early, so that an input costs the UI's own
// work and not a body's (the export, faces and bodies have targets of their own).
#pragma once

#include <filesystem>
#include <vector>

#include "tests/support/body_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/package_builder.h"
#include "tests/support/ui_package.h"

namespace qvt::fuzz {

// The data folder ("DVData/Res" under the root).
inline std::filesystem::path writeSmallMorvGame(const std::filesystem::path& root) {
    const std::filesystem::path data = root / "DVData" / "Res";
    test::writePackage(data / "UI" / "ui.package", test::morvUiResources());
    test::writeFontFolder(data / "UI" / "Fonts", {test::morvFontStyle()});
    std::vector<test::PackageResource> parts = test::taviPartResources(16);
    test::writePackage(data / "Skins" / "MorvParts.package", parts);
    test::writeMorvFiles(data);
    return data;
}

}  // namespace qvt::fuzz
