/*
 * Checks the loading screen from the clip's clock up to the played movie. The clip tests pass
 * chosen times to advance and a progress callback, so they need no real waiting. The scene tests
 * build a LoadingData folder and check which animation, picture and texts are found in it. The
 * playback and the lot picture live outside the objects under test, so the order of setup,
 * request, publish and clear calls matters. The last test runs the shared playback against the
 * real clock.
 */
#include "ui/front/loading_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "media/font.h"
#include "media/ui_text.h"
#include "res/warn_once.h"
#include "tests/support/movie_writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGroup = 0x499DB772;

// 90 frames at 30 a second: 3 s, its end at 3 - 1/60 s.
std::vector<uint8_t> longReia() {
    std::vector<RgbaImage> frames;
    for (int i = 0; i < 90; ++i) frames.push_back(test::reiaPicture(64, 48, i, 90));
    return test::reiaBytes(frames);
}

// A data folder with every loading animation, the UI images, both text packages and a
// fonts folder.
struct LoadingData {
    test::TempDir dir;

    LoadingData() {
        std::vector<test::PackageResource> ui;
        std::vector<RgbaImage> frames;
        for (int i = 0; i < 4; ++i) frames.push_back(test::reiaPicture(818, 600, i, 4));
        const std::vector<uint8_t> reia = test::reiaBytes(frames);
        for (uint32_t instance = 0x8DA3ADE7; instance <= 0x8DA3ADED; ++instance) ui.push_back({{0, kGroup, instance, 0}, reia});
        // The width carries the last hex digit of the instance: 0x8DA3ADF0 is 100 wide, 0x8DA3ADF4
        // is 104. A width alone thus tells which picture was chosen.
        for (uint32_t instance = 0x8DA3ADF0; instance <= 0x8DA3ADF4; ++instance)
            ui.push_back(test::uiImageResource(kGroup, instance, test::solidImage(100 + instance % 16, 80, {200, 50, 50, 255})));
        test::writePackage(dir / "UI" / "ui.package", ui);
        test::writePackage(dir / "Text" / "UIText.package",
                           {test::uiStringsResource(0xFFFFFFFF, 7, {"a", "b", "Nova familia", "Os %s"})});
        std::vector<std::string> hood(44, "");
        // Texts are numbered from 1, as gameText shows by finding the third entry under 3, so
        // index 15 holds text 16.
        hood[15] = "Carregando";
        hood[43] = "Tutorial";
        test::writePackage(dir / "Text" / "Neighborhood.package", {test::uiStringsResource(0xFFFFFFFF, 132, hood)});
        test::writeFontFolder(dir / "UI" / "Fonts", {FontStyle{"GenBodyMedium", 0, 30, {"DejaVuSans.ttf"}}});
        moviePlayback().setUp(dir.path(), false);
    }
    // The body runs before dir is destroyed, so the shared playback is cleared while its folder
    // still exists.
    ~LoadingData() { moviePlayback().clear(); }
};

LoadingScreen plainScreen() { return LoadingScreen{}; }

TEST(LoadingClip, TheAnimationFollowsTheProgressAndCatchesUpAtDoubleSpeed) {
    float progress = 0.5f;
    LoadingClip clip(longReia(), plainScreen(), [&] { return progress; });
    EXPECT_EQ(clip.frameIndex(), 0);
    clip.advance(0.1);
    EXPECT_NEAR(clip.clock(), 0.2, 1e-9);  // 1.5 s ahead: twice the step
    // The clock stops at its target, however many steps follow: 0.5 of 3 s is 1.5 s, and 1.5 * 30
    // gives frame 45.
    for (int i = 2; i < 100; ++i) clip.advance(i * 0.1);
    EXPECT_NEAR(clip.clock(), 1.5, 1e-9);
    EXPECT_EQ(clip.frameIndex(), 45);
    EXPECT_FALSE(clip.ended());
    // Within half a second of the target: the step itself.
    progress = 0.6f;
    // The target is now 1.8, only 0.3 s ahead, so the step from 9.9 to 10.0 counts once: 1.5 +
    // 0.1.
    clip.advance(10.0);
    EXPECT_NEAR(clip.clock(), 1.6, 1e-6);
    // A gap of a second counts as a tenth.
    progress = 1.0f;
    // The target is 3.0, 1.4 s ahead, so the capped step is doubled as well: 1.6 + 2 * 0.1.
    clip.advance(11.0);
    EXPECT_NEAR(clip.clock(), 1.8, 1e-6);
}

TEST(LoadingClip, FinishingRunsOutWithinHalfASecondAndOnlyThenSkips) {
    struct Case {
        double left, rate, ticks;
    };
    // The rate spreads what is left over half a second, but does not drop below 3 here. With 2.0 s
    // left it is 2.0 / 0.5 = 4, five ticks of 0.1 s; with 0.2 s left the division gives 0.4, so 3
    // applies and one tick is enough.
    for (const Case& c : {Case{2.0, 4.0, 5}, Case{0.2, 3.0, 1}}) {
        const double end = 3.0 - 1.0 / 60;
        const double at = end - c.left;
        LoadingClip clip(longReia(), plainScreen(), [&] { return static_cast<float>(at / 3.0); });
        for (int i = 1; i < 200; ++i) clip.advance(i * 0.1);
        ASSERT_NEAR(clip.clock(), at, 1e-5);
        // A skip before markFinished has no effect and is not remembered: the clip is still
        // running after the next advance.
        clip.skip();
        clip.advance(20.0);
        EXPECT_FALSE(clip.ended());
        clip.markFinished();
        double t = 20.0;
        int ticks = 0;
        // The bound of 100 ticks turns a clip that never ends into a failed check instead of a
        // hang.
        while (!clip.ended() && ticks < 100) {
            t += 0.1;
            clip.advance(t);
            ++ticks;
        }
        EXPECT_NEAR(clip.finishingRate(), c.rate, 1e-4);
        EXPECT_NEAR(ticks, c.ticks, 1);
    }
    LoadingClip skipped(longReia(), plainScreen(), {});
    skipped.markFinished();
    skipped.skip();
    EXPECT_TRUE(skipped.ended());
}

TEST(LoadingClip, PicturesShrinkIntoTheBoxAndBlendOverTheAnimation) {
    LoadingScreen screen;
    // 500 by 100 is halved to a width of 250 and keeps its proportions and alpha. The 100 by 50
    // picture below already fits and is not enlarged.
    screen.picture = test::solidImage(500, 100, {255, 255, 255, 128});
    LoadingClip clip(longReia(), screen, {});
    ASSERT_TRUE(clip.hasPicture());
    EXPECT_EQ(clip.pictureOverlay().width, 250);
    EXPECT_EQ(clip.pictureOverlay().height, 50);
    EXPECT_EQ(clip.pictureOverlay().pixels[3], 128);
    clip.setPicture(test::solidImage(100, 50, {0, 0, 0, 255}));
    EXPECT_EQ(clip.pictureOverlay().width, 100);
    EXPECT_EQ(clip.describe(), "Reia 64x48, 90 frames, 3.00 s, loading screen with an icon");
    clip.setPicture(RgbaImage{});
    EXPECT_FALSE(clip.hasPicture());

    // Half-transparent white over the frame: halfway between.
    LoadingScreen small;
    small.picture = test::solidImage(4, 4, {255, 255, 255, 128});
    // The position is the picture's centre: 4 by 4 around (2, 2) reaches from 0 to 4 and so covers
    // pixel 0, which is compared below.
    small.pictureX = 2;
    small.pictureY = 2;
    LoadingClip over(longReia(), small, {});
    const ReiaFile file(longReia());
    ReiaDecoder plain(file);
    plain.seekFrame(0);
    const uint8_t under = plain.image().pixels[0];
    // Adding 127 rounds the integer division to nearest. An under value of 100 gives (32640 +
    // 12700 + 127) / 255 = 178.
    EXPECT_EQ(over.image().pixels[0], (255 * 128 + under * 127 + 127) / 255);
    EXPECT_EQ(over.image().pixels[3], 255);
}

TEST(LoadingScreens, EachSceneGetsItsAnimationPictureAndCaption) {
    LoadingData data;
    LotEntry hood;
    hood.neighborhoodName = "Vila Nova";
    LotEntry tutorial = hood;
    tutorial.tutorial = true;
    LotEntry chosen = hood;
    chosen.familyKnown = true;
    chosen.familyName = "Silva";
    LotEntry missingLot;
    LotEntry emptyHome;
    emptyHome.lotFound = true;
    emptyHome.lotKind = 1;
    emptyHome.lotName = "Casa";
    LotEntry shop = emptyHome;
    shop.lotKind = 2;
    LotEntry home = emptyHome;
    home.hasFamily = true;
    home.familyName = "Souza";
    struct Case {
        int kind;
        bool morv;
        LotEntry entry;
        uint32_t reia;
        int pictureWidth;  // 0: none
        bool caption;
    };
    // The first row shows that morv decides before the entry does: kind 2 with an empty entry
    // still gets its own animation and a caption. Without it, a missing lot shares the animation
    // and picture of a home with a family, but has no caption.
    const std::vector<Case> cases = {
        {2, true, {}, 0x8DA3ADEC, 100, true},       {0, false, {}, 0x8DA3ADE7, 0, false},
        {1, false, tutorial, 0x8DA3ADED, 104, true}, {1, false, hood, 0x8DA3ADEB, 103, true},
        {1, false, chosen, 0x8DA3ADEB, 100, true},   {2, false, missingLot, 0x8DA3ADE8, 100, false},
        {2, false, emptyHome, 0x8DA3ADEA, 101, true}, {2, false, shop, 0x8DA3ADE9, 102, true},
        {2, false, home, 0x8DA3ADE8, 100, true},
    };
    for (const Case& c : cases) {
        const LoadingScreen screen = loadingScreenFor(data.dir.path(), c.kind, c.morv, c.entry);
        EXPECT_EQ(screen.reia, c.reia) << c.kind << " " << c.entry.lotName;
        EXPECT_EQ(screen.picture ? screen.picture->width : 0, c.pictureWidth) << std::hex << c.reia;
        EXPECT_EQ(screen.caption.has_value(), c.caption) << std::hex << c.reia;
        // 409 is the middle of an animation 818 pixels wide.
        EXPECT_EQ(screen.pictureX, 409);
        EXPECT_EQ(screen.boxHeight, 165);
        EXPECT_EQ(static_cast<bool>(screen.pictureProvider), c.reia == 0x8DA3ADEA);
    }
    // The lot's own picture is handed to the screen that wants it, once.
    const LoadingScreen wanting = loadingScreenFor(data.dir.path(), 2, false, emptyHome);
    EXPECT_TRUE(lotImageWanted());
    EXPECT_FALSE(wanting.pictureProvider());
    publishLotImage(test::solidImage(30, 20, {1, 2, 3, 255}));
    const std::optional<RgbaImage> handed = wanting.pictureProvider();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->width, 30);
    EXPECT_FALSE(wanting.pictureProvider());
    // Asking for a screen that wants no lot picture withdraws the earlier request. A picture
    // published after that is dropped, so even the older provider gets nothing.
    loadingScreenFor(data.dir.path(), 0, false, {});
    EXPECT_FALSE(lotImageWanted());
    publishLotImage(test::solidImage(30, 20, {1, 2, 3, 255}));
    EXPECT_FALSE(wanting.pictureProvider());
}

TEST(LoadingScreens, TextsFallBackAndTheFamilyTitleFillsOnlyItsName) {
    LoadingData data;
    EXPECT_EQ(gameText(data.dir.path(), 7, 3, "Create A Family", "Text/UIText.package"), "Nova familia");
    // The fallback is returned for a number past the set's four texts, for a set that is absent
    // and for a package that does not exist.
    EXPECT_EQ(gameText(data.dir.path(), 7, 5, "Create A Family", "Text/UIText.package"), "Create A Family");
    EXPECT_EQ(gameText(data.dir.path(), 9, 4, "The %s Family", "Text/UIText.package"), "The %s Family");
    EXPECT_EQ(gameText(data.dir.path(), 7, 4, "x", "Text/Missing.package"), "x");
    EXPECT_EQ(familyTitle("The %s Family", "Silva"), "The Silva Family");
    // The game's text is no format of ours: the rest stays as it stands.
    EXPECT_EQ(familyTitle("%s %s %n %d", "Ana"), "Ana %s %n %d");
    // Cut at 159 bytes, never inside a character.
    const std::string longName = std::string(158, 'a') + "\xC3\xA9" + "bcd";
    // The two-byte character would fill bytes 159 and 160, so the cut moves back to 158. Plain
    // letters use the full 159.
    EXPECT_EQ(familyTitle("%s", longName), std::string(158, 'a'));
    EXPECT_EQ(familyTitle("%s", std::string(200, 'b')).size(), 159u);
}

TEST(LoadingScreens, TheCaptionIsCentredWithAndWithoutASubtitle) {
    LoadingData data;
    const Font font(std::vector<uint8_t>([] {
        std::ifstream in(test::dejaVuSansPath(), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }()));
    const TextMetrics t = measureText(font, utf8ToUtf32("Vila Nova"), 30);
    const TextMetrics s = measureText(font, utf8ToUtf32("Carregando"), 18);
    const std::optional<RgbaImage> alone = titleImage(data.dir.path(), "Vila Nova", "");
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->height, t.ascent + t.descent + 12);
    EXPECT_EQ(alone->width, t.width + 12);
    const std::optional<RgbaImage> both = titleImage(data.dir.path(), "Vila Nova", "Carregando");
    ASSERT_TRUE(both);
    // The subtitle's height and its gap of 4 count twice, which leaves equal room above and below
    // the title and keeps it centred. A title 35 high with a subtitle 21 high gives 2 * 25 + 35 +
    // 12 = 97.
    EXPECT_EQ(both->height, 2 * (s.ascent + s.descent + 4) + t.ascent + t.descent + 12);
    const std::optional<RgbaImage> wide = titleImage(data.dir.path(), std::string(80, 'W'), "");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 800);
    // Without a title there is no image, even when a subtitle is given.
    EXPECT_FALSE(titleImage(data.dir.path(), "", "x"));
    test::TempDir noFonts;
    EXPECT_FALSE(titleImage(noFonts.path(), "Vila Nova", ""));
}

TEST(PlayLoadingScreen, StartsTheClipOrReportsAndGoesOn) {
    LoadingData data;
    LoadingScreen screen;
    screen.reia = 0x8DA3ADE7;
    testing::internal::CaptureStdout();
    bool done = false;
    ASSERT_TRUE(playLoadingScreen(screen, [] { return 0.3f; }, [&] { done = true; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: movie reia:8DA3ADE7 (Reia 818x600, 4 frames, 0.13 s, loading screen)\n");
    EXPECT_TRUE(loadingClipPlaying());
    skipMovie();
    EXPECT_TRUE(moviePlaying());
    LoadingClip::finish();
    // The playback needs real time to run out, so the loop polls for about three seconds at least
    // before it gives up.
    for (int i = 0; i < 300 && moviePlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        moviePlayback().update();
    }
    EXPECT_FALSE(moviePlaying());
    EXPECT_TRUE(done);

    screen.reia = 0x12345678;
    done = false;
    testing::internal::CaptureStderr();
    // A failed start still calls the end callback, so a caller that continues from there is not
    // left waiting.
    EXPECT_FALSE(playLoadingScreen(screen, {}, [&] { done = true; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: loading screen reia:12345678: not in ui.package\n");
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace qvt
