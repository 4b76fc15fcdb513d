// End to end: the demo's main menu as the program draws it and answers scripted clicks
// (the points from the menu's own layout), the tutorial's lot entered from it, the options
// panel changed on the lot, and the pictures the front end draws offscreen, each compared
// region by region with tests/app/expected (tools/remake-images makes them anew; each run
// leaves its pictures in a temporary folder "qvt-front-*").
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_scene.h"
#include "app/user_folder.h"
#include "media/image.h"
#include "render/lightmap/lighting_states.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"
#include "tests/app/app_runs.h"
#include "tests/support/files.h"
#include "tests/support/image_compare.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/points.h"
#include "ui/front/head_shot.h"
#include "ui/front/offscreen_pictures.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Each difference the comparison reports becomes a failure of its own and the test goes on, so one
// run shows them all. The name picks the expected picture and also ends the name of the folder the
// comparison is given, so two pictures of one test need different names.
void expectLike(const RgbaImage& image, const std::string& name) {
    for (const std::string& fault :
         test::compareWithExpected(image, test::sourceFolder("tests/app/expected"), name, "qvt-front-" + name))
        ADD_FAILURE() << fault;
}

using test::loadPng;

// Copies the rectangle from (x0, y0) up to but not including (x1, y1), row by row, so 404, 500,
// 904, 720 gives a picture 500 wide and 220 high. Nothing is clamped: the rectangle must lie
// within the image.
RgbaImage crop(const RgbaImage& image, int x0, int y0, int x1, int y1) {
    RgbaImage out{x1 - x0, y1 - y0, {}};
    for (int y = y0; y < y1; ++y) {
        // Four bytes a pixel, rows without padding: in an image 1280 wide, (404, 500) starts at
        // byte (500 * 1280 + 404) * 4 = 2561616. The casts come before the product so that it is
        // worked out in size_t.
        const auto* row = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x0)) * 4];
        out.pixels.insert(out.pixels.end(), row, row + static_cast<size_t>(x1 - x0) * 4);
    }
    return out;
}

// The demo written to a temporary folder and the menu run over it as a program. The members are
// built in the order they stand in: the folder, its canonical path, then the demo in it, so that
// order must be kept. Runs of one MenuRun share the user folder and the screenshot's path.
struct MenuRun {
    test::TempDir dir{"qvt-menu-run"};
    fs::path root = fs::canonical(dir.path());
    // Writing the demo is a side effect of this initializer: it is on disk before the first run,
    // and the points are those of that same demo.
    demo::ScreenPoints points{test::writeDemo(root), std::nullopt};
    fs::path shot = root / "build/demo-out/menu.png";

    // The paths in the arguments are relative, so they hold only because the program is started
    // with root as its folder. A test's own switches go last, its clicks in the order given. The
    // exit code is left to the caller to check.
    platform::ProcessResult run(const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--menu", "--screenshot", "build/demo-out/menu.png",
                                         "--user-dir", "build/demo-user", "--no-audio"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runProgram(root, args);
    }
};

TEST(MenuRun, TheMenuListsTheNeighborhoodsButTheTutorialAndIsDrawn) {
    MenuRun m;
    const platform::ProcessResult r = m.run({});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("quolvet: scene main menu\n"), std::string::npos);
    // The two entries stand side by side in one row, each 232 by 174, with 8 pixels between them
    // (516 to 524). A change to the menu's layout has to be followed here as well as in the
    // expected picture.
    EXPECT_NE(r.out.find("quolvet: main menu: N001 at (284, 152)-(516, 326)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: main menu: N002 at (524, 152)-(756, 326)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("main menu: Tutorial"), std::string::npos);
    EXPECT_NE(r.out.find("quolvet: wrote build/demo-out/menu.png\n"), std::string::npos);
    EXPECT_EQ(r.err.find("scripts missing"), std::string::npos) << r.err;
    expectLike(loadPng(m.shot), "menu.png");
}

TEST(MenuRun, AnEntryAndItsPlayButtonEnterTheNeighborhood) {
    MenuRun m;
    for (const std::string hood : {"N001", "N002"}) {
        const platform::ProcessResult r = m.run({"--click", demo::pointText(m.points.menuEntry(hood)), "--click",
                                                 demo::pointText(m.points.menuPlay())});
        // Both lines are looked for as one string, so nothing may be printed between the play and
        // the scene it leads to.
        const size_t entered = r.out.find("quolvet: main menu: play " + hood + "\nquolvet: scene neighborhood\n");
        EXPECT_NE(entered, std::string::npos) << r.out;
        // The neighborhood draws the run's screenshot.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The searches start at the entry found above, so only what the neighborhood prints
        // afterwards counts. Had the entry not been found, a search from npos finds nothing either
        // and these fail too.
        EXPECT_NE(r.out.find("quolvet: neighborhood " + hood + ": ", entered), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("quolvet: wrote build/demo-out/menu.png\n", entered), std::string::npos) << r.out;
    }
}

TEST(MenuRun, ANeighborhoodThatCannotBeLoadedIsShownInTheMenuWithWhy) {
    MenuRun m;
    // The player's copy of N002, without a terrain.
    hood::NgbhRecord ngbh;
    ngbh.version = hood::kNgbhVersion;
    // Written under the folder that run passes as "--user-dir". The package named in the error
    // below is this one, which shows that the player's copy is read in place of the game's N002.
    test::NeighborhoodBuilder("N002").ngbh(ngbh).write(m.root / "build/demo-user/Neighborhoods");
    const platform::ProcessResult r = m.run({"--click", demo::pointText(m.points.menuEntry("N002")), "--click",
                                             demo::pointText(m.points.menuPlay())});
    // A neighborhood that fails to load does not fail the run: the program still ends with 0.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const size_t failed = r.out.find("quolvet: main menu: play N002\nquolvet: scene neighborhood\n");
    ASSERT_NE(failed, std::string::npos) << r.out;
    EXPECT_NE(r.err.find("quolvet: build/demo-user/Neighborhoods/N002/N002_Neighborhood.package: no neighborhood terrain\n"),
              std::string::npos)
        << r.err;
    // Back in the menu, which draws the run's picture.
    const size_t menu = r.out.find("quolvet: scene main menu\n", failed);
    // The search began at the failed play because the program also names the main menu when it
    // starts, and that earlier line would prove no return.
    EXPECT_NE(menu, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: wrote build/demo-out/menu.png\n", menu), std::string::npos) << r.out;
    // Its details, with the package and why in place of the story.
    expectLike(loadPng(m.shot), "menu_failure.png");
}

TEST(MenuRun, QuitEndsTheRunWithoutAPicture) {
    MenuRun m;
    // The step after the quit is never taken.
    const platform::ProcessResult r = m.run({"--click", demo::pointText(m.points.menuQuit()), "--click", "1,1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("quolvet: main menu: quit\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("quolvet: wrote"), std::string::npos);
    // The folder is new for this test, so a picture here could only come from this run.
    EXPECT_FALSE(fs::exists(m.shot));
}

TEST(MenuRun, TheDetailsAndTheTutorialListAreDrawn) {
    MenuRun m;
    platform::ProcessResult r = m.run({"--menu-select", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compared before the next run, which writes its picture to the same path.
    expectLike(loadPng(m.shot), "menu_details.png");
    r = m.run({"--menu-learn", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The exit code alone is not taken as proof that "--menu-learn" was understood, so the error
    // output is searched too.
    EXPECT_EQ(r.err.find("unknown switch"), std::string::npos) << r.err;
    expectLike(loadPng(m.shot), "menu_tutorials.png");
}

TEST(MenuRun, AnEpisodeEntersTheTutorialLotOnAFreshCopy) {
    MenuRun m;
    const fs::path copy = m.root / "build/demo-user/Neighborhoods/Tutorial";
    // The first run makes the copy. Before the second a file is left in it, which that run must
    // have removed, so the last check of the loop tells something only the second time round.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            // Without the folder the stream below would fail silently, and the check that
            // played.txt is gone would pass for nothing.
            ASSERT_TRUE(fs::is_directory(copy));
            std::ofstream(copy / "played.txt") << "a save of the last run";
        }
        const platform::ProcessResult r = m.run({"--menu-learn", "0", "--click", demo::pointText(m.points.menuEpisodePlay())});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("quolvet: main menu: tutorial 1 \"Primeiros passos\": Tutorial lot 1\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("quolvet: scene lot\n"), std::string::npos);
        EXPECT_NE(r.out.find("quolvet: Tavi Tutorial_User00001 (Tutorial_User00001.package)"), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_regular_file(copy / "Tutorial_Neighborhood.package"));
        EXPECT_FALSE(fs::exists(copy / "played.txt"));
    }
}

// The main menu in this process, over the demo, with a user folder of its own.
struct MenuHere {
    // Declared first and so destroyed last: the folder outlives the app, the index and the menu,
    // which are built over files in it.
    test::TempDir dir{"qvt-menu-here"};
    fs::path root = fs::canonical(dir.path());
    App app;
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<MainMenu> menu;
    SceneExit exit;
    bool running = true;
    Scene scene;
    MenuContext context;

    // The context holds plain pointers to the other members, so they must stay where they are, and
    // a test that replaces the menu must set context.menu again. The index is declared before the
    // menu built on it and so outlives it.
    MenuHere() {
        demo::writeDemoGame(root / "game");
        app.dataFolder = demo::dataFolder(root / "game");
        app.gameRoot = root / "game";
        app.userFolder = std::make_unique<UserFolder>(app.gameRoot, root / "user");
        index = std::make_unique<ResourceIndex>(app.dataFolder, "English");
        menu = std::make_unique<MainMenu>(*index, app.dataFolder,
                                          buildMenuEntries({app.userFolder->neighborhoodFolder("N001")}), false);
        context = {menu.get(), &app, &exit, &running, &scene, nullptr};
    }
    // Clicks the middle of the first hit of the kind, so a rectangle from (284, 152) to (516, 326)
    // is clicked at (400, 239). The screen is asked for first because the hits are read from the
    // menu as it stands at that size. With no such hit the test fails and no action is taken.
    void click(MenuHitKind kind) {
        menu->screen(1280, 720);
        for (const MenuHit& h : menu->hits())
            if (h.kind == kind) return mainMenuAction(context, (h.rect[0] + h.rect[2]) / 2, (h.rect[1] + h.rect[3]) / 2);
        ADD_FAILURE() << "no hit of kind " << static_cast<int>(kind);
    }
};

TEST(MenuAction, PlayMakesTheNeighborhoodTheNextScene) {
    MenuHere m;
    // The menu was built with N001 as its one entry, so 0 is that neighborhood.
    m.menu->selectNeighborhood(0);
    ::testing::internal::CaptureStdout();
    m.click(MenuHitKind::playNeighborhood);
    // The output is compared whole, so an extra line would fail as well.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: main menu: play N001\n");
    // Fatal, since the next lines look into the optional.
    ASSERT_TRUE(m.exit.next);
    EXPECT_EQ(m.exit.next->kind, Scene::hoodScene);
    EXPECT_EQ(m.exit.next->neighborhood, "N001");
    EXPECT_FALSE(m.running);
}

TEST(MenuAction, ReturnGoesBackToTheNeighborhoodTheMenuCameFrom) {
    MenuHere m;
    m.menu = std::make_unique<MainMenu>(*m.index, m.app.dataFolder, std::vector<MenuEntry>{}, true);
    // The assignment above destroyed the menu the context pointed to, so this has to come before
    // the click.
    m.context.menu = m.menu.get();
    m.scene.returnFlag = true;
    m.scene.returnTarget = "N001";
    m.click(MenuHitKind::returnToScene);
    ASSERT_TRUE(m.exit.next);
    EXPECT_EQ(m.exit.next->kind, Scene::hoodScene);
    EXPECT_EQ(m.exit.next->neighborhood, "N001");
}

TEST(MenuAction, AnEpisodesNeighborhoodThatIsNoPlainFolderNameIsRefused) {
    MenuHere m;
    // What "../.." would have removed: the user's own folders beside the neighborhoods.
    const fs::path kept = m.root / "user" / "kept.txt";
    // The stream makes no folders: the user folder must already be there from MenuHere's
    // constructor.
    std::ofstream(kept) << "the user's";
    // Taken from the user's Neighborhoods folder, ".." is the user folder and "../.." the one
    // above it. kept.txt lies under both, so removing either would show at the end.
    for (const char* name : {"../..", "..", "a/b", ""}) {
        TutorialEpisode episode;
        episode.episode = 1;
        episode.title = "T";
        episode.neighborhood = name;
        episode.lot = 1;
        // The list is replaced by this one episode each time, so 0 always selects the name under
        // test.
        m.menu->setTutorials({episode});
        m.menu->selectTutorial(0);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        m.click(MenuHitKind::playEpisode);
        // Both captures are ended in every round, because googletest allows only one at a time for
        // each stream.
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("quolvet: tutorial: "), std::string::npos) << name;
        // A refusal leaves neither a next scene nor a stopped loop behind, which is also why one
        // MenuHere can serve all the names.
        EXPECT_FALSE(m.exit.next) << name;
        EXPECT_TRUE(m.running) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_TRUE(fs::is_directory(m.root / "user" / "Neighborhoods"));
}

TEST(LotPanelsRun, TheRelationshipsButtonListsTheTavisFriendsAndAnEntryDescribesOne) {
    test::TempDir dir("qvt-lot-panels");
    const fs::path root = fs::canonical(dir.path());
    const demo::ScreenPoints points(test::writeDemo(root), std::nullopt);
    // Both points are worked out before the program starts, the entry's too, although its panel
    // opens only with the first click. The clicks must therefore keep this order.
    const platform::ProcessResult r = test::runProgram(
        root, test::scriptedDemoRun({"--click", demo::pointText(points.liveElement(0x17DEFBF5)), "--click",
                                     demo::pointText(points.relationshipEntry(0))}));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("quolvet: live UI: subpanel 1\n"), std::string::npos) << r.out;
    // Ana's fondest friend comes first: Bia, then Caio of the bin's family.
    EXPECT_NE(r.out.find("quolvet: live UI: description \"Bia Lima\" open\n"), std::string::npos) << r.out;
    // The panel with its two entries, the pop-up over the first (no room under it).
    expectLike(crop(loadPng(root / "build/demo-out/frame.png"), 404, 500, 904, 720), "lot_relationships.png");
}

TEST(LotOptionsRun, TheSoundPageChangesTheVoiceVolumeAndKeepsIt) {
    test::TempDir dir("qvt-lot-options");
    const fs::path root = fs::canonical(dir.path());
    const demo::ScreenPoints points(test::writeDemo(root), std::nullopt);
    // Each click needs what the one before it opened: the panel, then its page 1, then the first
    // slider, clicked a quarter of the way along. That same 0.25 is expected in the output and in
    // the options file.
    const platform::ProcessResult r = test::runProgram(
        root, test::scriptedDemoRun({"--click", demo::pointText(points.optionsButton()), "--click",
                                     demo::pointText(points.optionsPage(1)), "--click",
                                     demo::pointText(points.volumeSlider(0, 0.25f))}));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("quolvet: live UI: options panel open\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: options: voice volume 0.25\n"), std::string::npos) << r.out;
    std::ifstream options(root / "build/demo-user/Options.txt");
    // The parentheses round the first iterator are needed: without them the line would declare a
    // function.
    const std::string text((std::istreambuf_iterator<char>(options)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("volume.voice = 0.25\n"), std::string::npos) << text;
    // The sound page, open under the game menu at the end of the run.
    expectLike(crop(loadPng(root / "build/demo-out/frame.png"), 8, 290, 428, 590), "lot_options.png");
}

TEST(FrontEndPictures, TheFridgeThumbnail) {
    test::TempDir dir("qvt-front-fridge");
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "");
    auto renderer = test::offscreenRenderer(94, 94);
    // Lit as a scene lights what it draws: by the demo's day.
    const LightingStates lighting = loadLightingStates(demo::dataFolder(dir.path()) / "Lights" / "Lighting.txt");
    // Fatal, since the state is dereferenced next.
    ASSERT_NE(lighting.state("day"), nullptr);
    renderer->setLighting(*lighting.state("day"));
    const ObjectModel fridge = loadObjectModel(index, demo::kFridgeModel);
    const int model = renderer->addModel(fridge, index, false);
    OffscreenPictures pictures;
    // The bounds come from the same model the renderer was given, and the size is the one the
    // renderer was made with.
    expectLike(renderModelThumbnail(*renderer, pictures, model, ObjectModel::bounds(fridge), 94), "fridge_thumbnail.png");
}

TEST(FrontEndPictures, TheDemoTavisHeadShot) {
    test::TempDir dir("qvt-front-head");
    demo::writeDemoGame(dir.path());
    const ResourceIndex index(demo::dataFolder(dir.path()), "");
    auto renderer = test::offscreenRenderer(128, 128);
    OffscreenPictures pictures;
    ::testing::internal::CaptureStderr();
    // The body parts and the package's path are arguments, so what they print to the error output
    // is captured along with the rendering's.
    const std::optional<RgbaImage> head = renderTaviHead(*renderer, pictures, index, loadBodyParts(index),
                                                         demo::characterPackage(dir.path()), 128,
                                                         demo::dataFolder(dir.path()));
    // Read before the fatal check below, so the capture is ended even when there is no picture.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the pose and the rig are found";
    ASSERT_TRUE(head);
    expectLike(*head, "demo_head.png");
}

}  // namespace
}  // namespace qvt
