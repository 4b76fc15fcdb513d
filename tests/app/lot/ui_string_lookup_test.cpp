#include "app/lot/ui_string_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The VM asks the UI packages' tables while the scene lasts, and nothing after it, even
// when the scene ends by an exception.
TEST(UiStringLookup, TheUiTablesWhileTheSceneLasts) {
    test::TempDir dir{"qvt-ui-strings"};
    test::writePackage(dir / "UI" / "ui.package", {test::uiStringsResource(0x7FE59FD0, 217, {"message", "notice"})});
    const ResourceIndex index(std::vector<fs::path>{}, nullptr);
    std::shared_ptr<const StringTable> kept;
    try {
        const ScopedUiStringLookup scope(index, dir.path(), "English");
        kept = vm::lookupStringTable(217, 0x7FE59FD0);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->get(1, 1), "notice");
        EXPECT_EQ(vm::lookupStringTable(218, 0x7FE59FD0), nullptr);
        throw std::runtime_error("the scene fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(vm::lookupStringTable(217, 0x7FE59FD0), nullptr);
    EXPECT_EQ(kept->get(0, 1), "message");  // a table handed out outlives the scene

    // A UI package that is no package gives no tables, and no error.
    test::writePackage(dir / "UI" / "ui.package", {});
    std::ofstream(dir / "UI" / "ui.package", std::ios::binary | std::ios::trunc) << "broken";
    const vm::StringTableLookup lookup = uiStringLookup(index, dir.path(), "English");
    EXPECT_EQ(lookup(217, 0x7FE59FD0), nullptr);
}

}  // namespace
}  // namespace qvt
