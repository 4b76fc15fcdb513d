// End to end: character creation on the demo, headless by switches and clicks at the
// demo's points (a family of two with a tie and a child saved into N001, the packages
// without a neighborhood, the way back to the neighborhood), the family screen with the
// bin open compared region by region with tests/app/expected/morv_family.png, and an
// interactive run played by pushed events.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/morv_scene.h"
#include "app/scenes.h"
#include "files/family_writer.h"
#include "files/neighborhood_loader.h"
#include "media/image.h"
#include "modes/morv/morv_mode.h"
#include "platform/window.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "scene/appearance.h"
#include "scene/body_parts.h"
#include "scene/tavi_body.h"
#include "tests/app/app_runs.h"
#include "tests/app/pushed_play.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/image_compare.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/play_session.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::string at(test::MorvPoint p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// A demo folder of its own for each test, with the program run inside it. The members depend on
// their order: root needs the folder that dir has made, and initializing data is what writes the
// demo, so it exists before the first run.
struct MorvRun {
    test::TempDir dir{"qvt-morv-run"};
    fs::path root = fs::canonical(dir.path());
    fs::path data = test::writeDemo(root) / "DVData" / "Res";
    fs::path shot = root / "build/demo-out/morv.png";

    // Starts the program as a separate process with root as the base of its relative paths, which
    // is why shot and "build/demo-out/morv.png" are the same file. The switches in more follow the
    // common ones in the order given.
    platform::ProcessResult run(const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--morv", "--screenshot", "build/demo-out/morv.png",
                                         "--user-dir", "build/demo-user", "--no-audio"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runProgram(root, args);
    }
};

// Two members named by clicks and typing, Ana and Rui, spouses, and their child made in
// its window.
std::vector<std::string> familySteps() {
    // The order is that of a session at the screen. The name field is clicked before text is typed
    // into it, both adults are finished before members 0 and 1 are tied, and the seed is given
    // before the clicks that make the child.
    return {"--click", at(test::kMorvFirstName), "--morv-type", "Ana", "--morv-name", "Ana,Lima", "--morv-aspiration",
            "1", "--click", at(test::kMorvFinish), "--click", at(test::morvFamilyButton(1, 0)), "--morv-type", "Rui",
            "--morv-aspiration", "1", "--morv-name", "Rui", "--morv-done", "1", "--morv-tie", "0,1,2", "--click",
            at(test::kMorvTiesClose), "--morv-baby-seed", "3", "--click", at(test::morvFamilyButton(2, 2)), "--click",
            at(test::kMorvChildMake), "--click", at(test::kMorvChildAccept)};
}

// Runs the program once and then reads everything back from disk: the neighborhood's records, each
// member's character package with its portrait, and the family's photo.
TEST(MorvRun, AFamilyIsSavedIntoTheNeighborhood) {
    MorvRun m;
    // Taken after the demo is written and before the program runs, so that a file the run adds or
    // changes in the game's folder shows as a difference.
    const test::FolderSnapshot game = test::snapshotFolder(m.root / "build/demo");
    std::vector<std::string> steps = familySteps();
    for (const char* s : {"--morv-accept", "1", "--morv-hood", "N001"}) steps.push_back(s);
    const platform::ProcessResult r = m.run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("quolvet: scene morv\n"), std::string::npos);
    const fs::path hood = m.root / "build/demo-user/Neighborhoods/N001";
    EXPECT_NE(r.out.find("quolvet: morv: family 3 \"Lima\" written to build/demo-user/Neighborhoods/N001:"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("quolvet: morv: family 3 saved\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: morv: catalog 3 archetypes, 3 modifiers, "), std::string::npos) << r.out;
    const std::string report = test::readText(m.root / "build/demo-out/frame_morv.txt");
    EXPECT_NE(report.find("family of 3"), std::string::npos) << report;
    EXPECT_NE(report.find("offscreen 1280x720\n"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(m.shot));
    // The game's own folder is as it was.
    EXPECT_EQ(test::snapshotFolder(m.root / "build/demo"), game);

    const hood::Neighborhood loaded = hood::loadNeighborhoodPackage(hood, true);
    const hood::Family* family = loaded.family(3);
    // Ends the test before the pointer is used if the family was not stored under 3, the number
    // the program printed.
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->memberIds.size(), 3u);
    EXPECT_FALSE(loaded.familyTies.empty());
    // Counts the members that carry genetics, and all three must: the two adults and the child
    // made from them.
    int withGenes = 0;
    for (const hood::TaviDescription& tavi : loaded.descriptions)
        if (tavi.familyId == 3 && !tavi.genetics.empty()) ++withGenes;
    EXPECT_EQ(withGenes, 3);
    // Each member's package reads back and dresses.
    const ResourceIndex index(std::vector<fs::path>{m.data / "Skins" / "DemoBodyParts.package"}, nullptr);
    const std::vector<BodyPart> parts = loadBodyParts(index);
    // The written files, as the saved line lists them.
    const std::string written = "written to build/demo-user/Neighborhoods/N001:";
    // Moves past the marker to the list of names, which runs to the end of that line. The marker
    // ends at the colon, and reading word by word skips the space after it.
    const size_t from = r.out.find(written) + written.size();
    std::istringstream files(r.out.substr(from, r.out.find('\n', from) - from));
    int dressed = 0;
    const morv::PartCatalog catalog = morv::loadPartCatalog(index);
    // The checks inside the loop would pass on an empty list, so the files are counted too: three
    // read, two of them dressed.
    int read = 0;
    for (std::string name; files >> name;) {
        DbpfPackage package(hood / "Characters" / name);
        const Character tavi = morv::readCharacter(package, 0xFFFFFFFF, catalog, 1);
        ++read;
        // Each holds its portrait, rendered at 256 pixels.
        int portraits = 0;
        // A package holds other kinds of entry as well. Each image in it must decode to 256 by
        // 256, and the count afterwards makes sure that there was at least one.
        for (const DbpfEntry& entry : package.entries()) {
            if (entry.type != type::IMG) continue;
            const std::optional<RgbaImage> portrait = decodeImage(package.read(entry));
            ASSERT_TRUE(portrait) << name;
            EXPECT_EQ(portrait->width, 256);
            EXPECT_EQ(portrait->height, 256);
            ++portraits;
        }
        EXPECT_GT(portraits, 0) << name;
        // The demo has bodies for adults only: the toddler reads back but is not dressed.
        if (tavi.age != 8) continue;
        // Only adults get this far; the portrait checks above have already covered the child. A
        // skeleton name shows that the written package leads to a body that can be built.
        const TaviBody body = TaviBody::build(index, parts, hood / "Characters" / name, 1);
        EXPECT_FALSE(body.skeletonName.empty()) << name;
        ++dressed;
    }
    EXPECT_EQ(read, 3);
    EXPECT_EQ(dressed, 2);
    // The family's photo, 512 by 512, under the family's id.
    DbpfPackage thumbnails(hood / "Thumbnails" / "N001_FamilyThumbnails.package");
    const DbpfEntry* photo = nullptr;
    for (const DbpfEntry& entry : thumbnails.entries())
        if (entry.type == hood::kThumbnailType && entry.instance == 3) photo = &entry;
    // The search leaves the pointer null when no thumbnail has instance 3, so the test ends here
    // rather than read through it.
    ASSERT_NE(photo, nullptr);
    const std::optional<RgbaImage> image = decodeImage(thumbnails.read(*photo));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 512);
    EXPECT_EQ(image->height, 512);
}

// QVT_MORV_DEBUG: the studio's podium, marks, cameras and lamps and each preview's skeleton
// on standard error.
TEST(MorvRun, TheDebugSwitchPrintsTheStudio) {
    MorvRun m;
    // Calls runProgram directly because MorvRun::run has no way to pass environment variables. The
    // arguments are the same as those run uses.
    const platform::ProcessResult r =
        test::runProgram(m.root,
                         {"build/demo/DVData/Res", "--morv", "--screenshot", "build/demo-out/morv.png", "--user-dir",
                          "build/demo-user", "--no-audio"},
                         {{"QVT_MORV_DEBUG", "1"}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Whole lines are compared, rounded numbers included, so a change to the demo's podium, marks,
    // cameras or lamps, or to the print format, has to be made here too.
    for (const char* line :
         {"morv studio: object morv_podium (MORV - Podium) at (6.00 6.00 0.00) +X->(1.00 0.00)\n",
          "morv studio: podium (6.00 6.00 0.25) facing (0.00 -1.00), 4 family marks, 9 cameras\n",
          "  family mark (4.80 5.20) facing (0.00 -1.00)\n",
          "  camera camera_family_0 (6.00 -0.20 1.40) x (1.00 0.00 0.00) y (0.00 1.00 -0.07) z (0.00 0.07 1.00)\n",
          "  lamp morvpodiumarea_key at (4.00 3.00 3.00) colour (1.00 0.95 0.85) falloff 0.08 diffusion 0.80\n",
          "morv: skeleton 'auskel'\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
    // Without it, none of that.
    const platform::ProcessResult quiet = m.run({});
    // The same arguments without the variable, so the variable alone accounts for the difference
    // in output.
    EXPECT_EQ(quiet.err.find("morv studio:"), std::string::npos) << quiet.err;
}

// By clicks alone, as .ci/play-xvfb plays it: a name, a hair, clothes, the aspiration and
// two traits, finish and accept.
TEST(MorvRun, AFamilyIsMadeByClicksAlone) {
    MorvRun m;
    const platform::ProcessResult r =
        m.run({"--morv-hood", "N001", "--click", at(test::kMorvFirstName), "--morv-type", "Ana", "--click",
               at(test::morvStepButton(3)), "--click", at(test::kMorvHairCell), "--click", at(test::morvStepButton(5)),
               "--click", at(test::kMorvClothesCell), "--click", at(test::morvStepButton(6)), "--click",
               at(test::kMorvAspiration1), "--click", at(test::kMorvTraitLow), "--click", at(test::kMorvTraitHigh),
               "--click", at(test::kMorvFinish), "--click", at(test::kMorvAccept)});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // No family name is typed in this run, so the family is saved as "Família". The two escapes
    // are the UTF-8 bytes of the accented letter; the "l" after them is no hexadecimal digit, so
    // the second escape ends where it should.
    EXPECT_NE(r.out.find("quolvet: morv: family 3 \"Fam\xC3\xADlia\" written to build/demo-user/Neighborhoods/N001: "),
              std::string::npos)
        << r.out;
    const fs::path hood = m.root / "build/demo-user/Neighborhoods/N001";
    // This marker includes the space after the colon. The family has one member, so the rest of
    // the line is a single file name and can be used as it stands.
    const std::string written = "written to build/demo-user/Neighborhoods/N001: ";
    const size_t from = r.out.find(written) + written.size();
    const std::string name = r.out.substr(from, r.out.find('\n', from) - from);
    const ResourceIndex index(std::vector<fs::path>{m.data / "Skins" / "MorvStepParts.package"}, nullptr);
    DbpfPackage package(hood / "Characters" / name);
    const Character ana = morv::readCharacter(package, 0xFFFFFFFF, morv::loadPartCatalog(index), 1);
    EXPECT_EQ(ana.firstName, "Ana");
    // Ends the test before at(1), which would throw if the outfit were missing.
    ASSERT_TRUE(ana.outfits.count(1));
    // Only the part names are kept, so the checks hold whichever slot the hair or the top is
    // stored in.
    std::vector<std::string> parts;
    for (const auto& [slot, part] : ana.outfits.at(1)) parts.push_back(part);
    EXPECT_NE(std::find(parts.begin(), parts.end(), "afhairLongo_castanho"), parts.end()) << testing::PrintToString(parts);
    EXPECT_NE(std::find(parts.begin(), parts.end(), "aftopCamiseta"), parts.end()) << testing::PrintToString(parts);
}

// A seed randomizes the same way in every run.
TEST(MorvRun, ARandomSeedGivesTheSameLookEachRun) {
    MorvRun m;
    // Each run fills one entry with the line describing the unnamed Tavi, and the two lines must
    // match to the last character.
    std::string looks[2];
    for (std::string& look : looks) {
        const platform::ProcessResult r = m.run({"--morv-random", "7"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const size_t at = r.out.find("quolvet: morv: (no name) ");
        // Without this stop a missing line would make substr throw, since npos lies past the end
        // of the output.
        ASSERT_NE(at, std::string::npos) << r.out;
        look = r.out.substr(at, r.out.find('\n', at) - at);
    }
    EXPECT_EQ(looks[0], looks[1]);
}

// Two programs saving a family at once into the game's neighborhood given by its path: the
// first makes the user's copy of it and the other uses that copy; both families, and every
// member's file, are in it, with nothing left of the copy's temporary. Repeated, for the
// race to show.
TEST(MorvRun, TwoProgramsSavingIntoTheGamesNeighborhoodAtOnceKeepBothFamilies) {
    MorvRun m;
    const fs::path game = m.data / "UserData/Neighborhoods/N001";
    // Counted before either program runs. It serves twice: the copy must end with two families
    // more, and a member whose family id is above this number is taken as new, which relies on the
    // demo numbering its families from 1 without gaps.
    const size_t families = hood::loadNeighborhoodPackage(game, true).families.size();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A new user folder for each round, so that no copy exists yet and the two programs meet
        // at its creation again.
        const std::string user = "user" + std::to_string(round);
        // Sized before the threads start: each thread writes only its own element and the vector
        // never grows, so the results need no lock.
        std::vector<platform::ProcessResult> results(2);
        std::vector<std::thread> programs;
        for (int program = 0; program < 2; ++program) {
            const std::string name = program == 0 ? "Ana" : "Bia";
            // The number and the name are captured by value because both belong to one pass of the
            // loop and may be gone by the time the thread reads them. The rest is captured by
            // reference and outlives the threads, which are joined within the round.
            programs.emplace_back([&, program, name] {
                results[static_cast<size_t>(program)] = test::runProgram(
                    m.root, {"build/demo/DVData/Res", "--morv", "--screenshot", user + "/" + name + ".png",
                             "--user-dir", user, "--no-audio", "--morv-name", name + ",Lima", "--morv-aspiration",
                             "1", "--morv-accept", "1", "--morv-hood", game.string()});
            });
        }
        // Both programs must have ended before their results and the shared copy are read.
        for (std::thread& program : programs) program.join();
        for (const platform::ProcessResult& r : results) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("quolvet: morv: family "), std::string::npos) << r.out << r.err;
        }
        const fs::path copy = m.root / user / "morv-families/N001";
        const hood::Neighborhood loaded = hood::loadNeighborhoodPackage(copy, true);
        // If one program's save had replaced the other's, the copy would have only one family
        // more.
        EXPECT_EQ(loaded.families.size(), families + 2);
        // Each new member's description is linked to its character file.
        std::vector<std::string> members;
        for (const hood::TaviDescription& tavi : loaded.descriptions) {
            if (tavi.familyId <= families) continue;
            EXPECT_GE(tavi.characterIndex, 0) << "no character file for Tavi " << tavi.neighborId;
            members.push_back(tavi.firstName);
        }
        // Either program may save first, so the names are sorted before they are compared.
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, (std::vector<std::string>{"Ana", "Bia"}));
        std::vector<std::string> names;
        // Lists the folder around the copy. Only the neighborhood and its lock file may remain,
        // and a temporary left behind would be a third name. Directory order is not specified,
        // hence the sort.
        for (const fs::directory_entry& entry : fs::directory_iterator(copy.parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"N001", "N001.lock"}));
    }
}

// With no --morv-hood the accept writes plain packages into a MORV folder under the one --morv-out
// names. The only member gets number 00000.
TEST(MorvRun, WithoutANeighborhoodTheMembersArePackages) {
    MorvRun m;
    const platform::ProcessResult r =
        m.run({"--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-accept", "1", "--morv-out", "out"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_regular_file(m.root / "out/MORV/MORV_User00000.package")) << r.out;
    EXPECT_NE(r.out.find("quolvet: morv: wrote out/MORV/MORV_User00000.package\n"), std::string::npos) << r.out;
}

// Two runs in one demo folder. The first checks the width given by --morv-size, with the height
// staying 720; the second, that accepting with --morv-return goes on to the neighborhood.
TEST(MorvRun, TheSizeSwitchSizesTheRunAndAReturnTargetEndsItAtTheSave) {
    MorvRun m;
    platform::ProcessResult r = m.run({"--morv-size", "800"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(test::readText(m.root / "build/demo-out/frame_morv.txt").find("offscreen 800x720\n"), std::string::npos);
    // Removes the report the first run left, since the second run is checked for not writing one.
    fs::remove_all(m.root / "build/demo-out");
    // Saved with somewhere to go back to: the next scene, no report; the picture is the
    // neighborhood's.
    r = m.run({"--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-accept", "1", "--morv-hood", "N001",
               "--morv-return", "N001"});
    // The two lines are searched as one string, so the scene must change directly after the save
    // with nothing printed in between. The family is number 3 because the first run saved none.
    EXPECT_NE(r.out.find("quolvet: morv: family 3 saved\nquolvet: scene neighborhood\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(m.root / "build/demo-out/frame_morv.txt"));
    EXPECT_NE(r.out.find("quolvet: neighborhood N001: "), std::string::npos) << r.out;
}

// Finishes one member so that the family screen shows, opens the bin with one click and picks a
// cell in it with the next, then compares the picture.
TEST(MorvRun, TheFamilyScreenWithTheBinOpenIsDrawn) {
    MorvRun m;
    std::vector<std::string> steps = {"--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-done", "1", "--click",
                                      at(test::morvFamilyButton(1, 1)), "--click", at(test::morvBinCell(1))};
    const platform::ProcessResult r = m.run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // A missing picture leaves the bytes empty, and the assertion on the decoded image ends the
    // test before the comparison.
    std::ifstream in(m.shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<RgbaImage> image = decodeImage(bytes);
    ASSERT_TRUE(image);
    // Each fault returned is added as a failure of its own, so one run reports all the differing
    // regions. An empty list means the picture matches.
    for (const std::string& fault : test::compareWithExpected(*image, test::sourceFolder("tests/app/expected"),
                                                              "morv_family.png", "qvt-morv-family"))
        ADD_FAILURE() << fault;
}

// Runs the program once for each of the six editing steps and compares each picture with an
// expected one of its own.
TEST(MorvRun, EachEditingStepIsDrawn) {
    MorvRun m;
    // The face on its hair tab, makeup on its first tab, the everyday clothes.
    const char* tabs[6] = {nullptr, nullptr, "0", "0", nullptr, nullptr};
    // Steps count from 1 and the table from 0, so step 3 reads tabs[2], which is "0", and passes
    // --morv-tab 0. A null entry, as for steps 1, 2, 5 and 6, passes no tab.
    for (int step = 1; step <= 6; ++step) {
        std::vector<std::string> steps = {"--morv-step", std::to_string(step)};
        if (tabs[step - 1]) {
            steps.push_back("--morv-tab");
            steps.push_back(tabs[step - 1]);
        }
        if (step == 5) {
            steps.push_back("--morv-category");
            steps.push_back("0");
        }
        const platform::ProcessResult r = m.run(steps);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("editing step " + std::to_string(step)), std::string::npos) << r.out;
        // Every run writes to the same file, so the picture has to be read before the next step
        // replaces it.
        std::ifstream in(m.shot, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::optional<RgbaImage> image = decodeImage(bytes);
        ASSERT_TRUE(image);
        const std::string name = "morv_step" + std::to_string(step) + ".png";
        for (const std::string& fault :
             test::compareWithExpected(*image, test::sourceFolder("tests/app/expected"), name, "qvt-morv-step"))
            ADD_FAILURE() << name << ": " << fault;
    }
}

// In this process: the scene played by pushed events, and the way back to the neighborhood.
struct MorvSession {
    // Declared before session, which is built from its path; being destroyed in reverse order, the
    // folder also outlasts the session.
    test::TempDir dir{"qvt-morv-play"};
    demo::PlaySession session{fs::canonical(dir.path())};

    MorvSession() {
        session.app.args = {"quolvet", session.data.string(), "--morv", "--morv-hood", "N001", "--morv-return", "N001",
                            "--no-audio"};
    }
    // The hooks live outside this object and hold lambdas that refer to a test's local variables.
    // Clearing them here, which also happens when an assertion leaves the test early, keeps a
    // later run of the scene from calling into a test that has ended.
    ~MorvSession() { morvLoopHooks() = {}; }
};

using test::queueEvent;

// Queues the press and then the release at the same point. Nothing is handled yet: the scene sees
// both when it next polls its events.
void click(test::MorvPoint p) {
    platform::InputEvent event;
    event.x = p.x;
    event.y = p.y;
    event.button = platform::kButtonLeft;
    event.kind = platform::InputEvent::Kind::mouseButtonDown;
    queueEvent(event);
    event.kind = platform::InputEvent::Kind::mouseButtonUp;
    queueEvent(event);
}

// The text arrives as one event and goes to the field that has the focus, so a click on that field
// has to be queued first.
void type(const std::string& text) {
    platform::InputEvent event;
    event.kind = platform::InputEvent::Kind::text;
    event.text = text;
    queueEvent(event);
}

// Plays one step a frame: a first member is named and finished, a second is started, changed and
// undone, then named, and the family is accepted. The checks after the loop look at the exit and
// at what is left in the app for the neighborhood.
TEST(MorvPlay, PushedEventsMakeAndSaveAFamilyAndGoBackToTheNeighborhood) {
    MorvSession s;
    App& app = s.session.app;
    const Scene scene = sceneFromArguments(app.args);
    int frame = 0;
    size_t undoneFamily = 0;
    // Called before the events of a frame are polled, so what one case queues is handled in that
    // frame and its effect can be checked from the next case on.
    morvLoopHooks().beforePoll = [&](MorvMode& mode, bool& running) {
        switch (frame++) {
            case 0:
                click(test::kMorvFirstName);
                break;
            case 1:
                type("Ana");
                break;
            case 2:
                // Set on the edited member directly instead of by clicks; the click on finish is
                // only queued here, so the value is in place when it is handled.
                mode.edited().aspiration = 1;
                click(test::kMorvFinish);
                break;
            case 3:
                // On failure the mode's own message is printed, which can tell why the member was
                // not added.
                EXPECT_EQ(mode.family().size(), 1u) << mode.message();
                click(test::morvFamilyButton(1, 0));  // "+ Criar um Tavi"
                break;
            case 4: {
                // The state is saved before the name is changed by hand, so Ctrl+Z has the empty
                // name to go back to.
                mode.pushUndo();
                mode.edited().character.firstName = "Xx";
                platform::InputEvent z;
                z.kind = platform::InputEvent::Kind::keyDown;
                z.scancode = 29;  // Z
                z.modifiers = platform::kModCtrl;
                queueEvent(z);
                break;
            }
            case 5:
                EXPECT_EQ(mode.edited().character.firstName, "");  // Ctrl+Z took it back
                // Kept for a check after the run: it must still be 1, as the undo takes back the
                // name and not the member finished before it.
                undoneFamily = mode.family().size();
                click(test::kMorvFirstName);
                // Queued in the same frame as the click, which works because the events are
                // handled in order and the field has the focus by the time the text arrives.
                type("Rui");
                break;
            case 6:
                mode.edited().aspiration = 1;
                click(test::kMorvAccept);
                break;
            default:
                // A limit for a save that never ends the scene. The counter is already raised by
                // the switch, so the 41st call stops the loop and the checks below fail instead of
                // the test hanging.
                if (frame > 40) running = false;
                break;
        }
    };
    testing::internal::CaptureStdout();
    const SceneExit exit = runMorv(app, scene);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(undoneFamily, 1u);
    EXPECT_NE(out.find("quolvet: morv: family 3 saved\n"), std::string::npos) << out;
    ASSERT_TRUE(exit.next) << out;
    EXPECT_EQ(exit.next->kind, Scene::hoodScene);
    EXPECT_EQ(exit.next->neighborhood, "N001");
    // The saved family's number is handed to the neighborhood scene through the app. The optional
    // is checked first because the next line reads it.
    ASSERT_TRUE(app.familyToSelect);
    EXPECT_EQ(*app.familyToSelect, 3u);
    EXPECT_TRUE(app.familyToSelectPending);
}

// Pushed events on the editing steps: a hair cell changes status line 2's outfit and Ctrl+Z
// restores it; a press on the eyes' modifier slider stores its weight, one of 0.04 as 0.
TEST(MorvPlay, PushedEventsEditTheHairAndAModifier) {
    MorvSession s;
    App& app = s.session.app;
    const Scene scene = sceneFromArguments(app.args);
    int frame = 0;
    std::string before;
    // Set only in the last case, so a scene that ends early fails the test instead of skipping its
    // checks.
    bool done = false;
    const auto weight = [](const MorvMode& mode) {
        const auto& modifiers = mode.edited().character.face.modifiers;
        // A modifier with no entry reads as 0, so the final check holds whether a zero weight is
        // stored or its entry is dropped.
        const auto it = modifiers.find(test::kEyeModifierFamily);
        return it == modifiers.end() ? 0.0f : it->second;
    };
    // The eyes' slider bar, from x 911 to 1239 of the window, weights -1.5 to 1.5.
    const auto sliderAt = [](float w) { return test::MorvPoint{911 + (w + 1.5f) / 3 * 328, 390}; };
    morvLoopHooks().beforePoll = [&](MorvMode& mode, bool& running) {
        switch (frame++) {
            case 0: click(test::morvStepButton(3)); break;
            case 1:
                before = mode.statusLines().at(1);
                click(test::kMorvHairCell);
                break;
            case 2: {
                EXPECT_NE(mode.statusLines().at(1).find("afhairLongo_castanho"), std::string::npos) << mode.statusLines().at(1);
                platform::InputEvent z;
                z.kind = platform::InputEvent::Kind::keyDown;
                z.scancode = 29;  // Z
                z.modifiers = platform::kModCtrl;
                queueEvent(z);
                break;
            }
            case 3:
                EXPECT_EQ(mode.statusLines().at(1), before);
                click({1073, 153});  // the eyes tab
                break;
            // A weight of 0.3 lies at x 911 + 1.8 / 3 * 328, about 1107.8. One pixel is worth
            // about 0.009, so the tolerance of 0.02 in the next case allows an error of about two
            // pixels.
            case 4: click(sliderAt(0.3f)); break;
            case 5:
                EXPECT_NEAR(weight(mode), 0.3f, 0.02f);
                // Pressed while the weight is still near 0.3, so the 0 expected next comes from
                // this press and not from a slider that was never moved.
                click(sliderAt(0.04f));
                break;
            case 6:
                // An exact comparison: x 1079.4 stands for 0.04, and a weight merely close to zero
                // would not pass.
                EXPECT_EQ(weight(mode), 0.0f);
                done = true;
                running = false;
                break;
            default: running = false; break;
        }
    };
    testing::internal::CaptureStdout();
    runMorv(app, scene);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace qvt
