/*
 * Checks how dataHome and stateHome choose a folder from the environment, with the variables set
 * anew for each case.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/environment.h"

namespace qvt::platform {
namespace {

TEST(UserDirs, AbsoluteXdgFolderElseHomeElseNone) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::optional<std::filesystem::path> data, state;
    };
    // The xdg value goes into both XDG variables, so /x/data is expected twice. A relative or
    // empty value counts as unset and falls back to HOME; an empty HOME gives no folder.
    const Case cases[] = {
        {"/x/data", "/home/a", "/x/data", "/x/data"},
        {"relative/data", "/home/a", "/home/a/.local/share", "/home/a/.local/state"},
        {"", "/home/a", "/home/a/.local/share", "/home/a/.local/state"},
        {std::nullopt, "/home/a", "/home/a/.local/share", "/home/a/.local/state"},
        {std::nullopt, "", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The overrides last for one pass of the loop, and nullopt stands for an unset variable.
        env::ScopedOverride home("HOME", c.home);
        env::ScopedOverride data("XDG_DATA_HOME", c.xdg);
        env::ScopedOverride state("XDG_STATE_HOME", c.xdg);
        EXPECT_EQ(dataHome(), c.data) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
        EXPECT_EQ(stateHome(), c.state) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

}  // namespace
}  // namespace qvt::platform
