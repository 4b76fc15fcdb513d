/*
 * Checks where display modes are read from: SDL without video, SDL with video, and functions
 * supplied by a test. Both the video state and the supplied source outlive a single call, so each
 * test that changes one undoes it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/display_modes.h"
#include "platform/window.h"

namespace qvt {
namespace {

using platform::DisplayMode;

TEST(DisplayModeSource, WithoutVideoSdlAnswersNone) {
    const platform::DisplayModeSource source = platform::displayModeSource();
    EXPECT_FALSE(source.desktop());
    EXPECT_FALSE(source.mode(0));
}

TEST(DisplayModeSource, UnderVideoSdlListsTheDisplaysModesUntilTheLast) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(platform::initVideo()) << platform::lastError();
    const platform::DisplayModeSource source = platform::displayModeSource();
    const std::optional<DisplayMode> desktop = source.desktop();
    // Modes are counted until the first empty answer; the bound of 1000 turns an endless list into
    // a failure instead of a hang.
    int count = 0;
    while (count < 1000 && source.mode(count)) ++count;
    EXPECT_LT(count, 1000);
    EXPECT_FALSE(source.mode(-1));
    if (desktop) {
        EXPECT_GE(desktop->width, 0);
    }
    platform::quitVideo();
}

TEST(DisplayModeSource, ATestsSourceStandsInForSdlsUntilItIsCleared) {
    platform::setDisplayModeSource({[] { return std::optional<DisplayMode>(DisplayMode{1024, 768, 60}); },
                                    [](int i) { return i == 0 ? std::optional<DisplayMode>(DisplayMode{800, 600, 75}) : std::nullopt; }});
    EXPECT_EQ(platform::displayModeSource().desktop(), (DisplayMode{1024, 768, 60}));
    EXPECT_EQ(platform::displayModeSource().mode(0), (DisplayMode{800, 600, 75}));
    // An empty source brings SDL's back, which answers none here because video is not running.
    platform::setDisplayModeSource({});
    EXPECT_FALSE(platform::displayModeSource().desktop());
}

}  // namespace
}  // namespace qvt
