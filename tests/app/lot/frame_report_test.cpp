/*
 * Covers how a check run reports and decides: the text of the frame report, the save check with
 * its exit code, and the switches that choose the run mode and place the camera. runSaveCheck
 * copies the lot and its neighborhood under the output folder, hands the copy to a save function
 * and then looks whether the originals changed. The save functions here are small lambdas, so each
 * outcome can be brought about on purpose.
 */
#include "app/lot/frame_report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/lot/lot_run.h"
#include "app/lot/save_check.h"
#include "lot/view/lot_camera.h"
#include "platform/environment.h"
#include "platform/file_write.h"
#include "tests/support/error_text.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The lines and their order are fixed, and a part that was never filled in still gets its line,
// such as "save skipped" or "movie none". Only the lines of the single Tavis depend on the data.
TEST(FrameReport, LinesInOrderWithTheDefaultsOfWhatIsAbsent) {
    FrameReport report;
    report.summary = "lot summary";
    report.ticks = 42;
    report.liveUiWindows = 0;
    report.sound = "0 VM sounds";
    report.objectsDrawn = 2;
    report.tavisDrawn = 0;
    // Positions are printed with two decimals, and an empty name becomes "?".
    report.tavis = {{3, "Ana", 2.5f, 3.25f, "a2o-stand"}, {4, "", 1, 1, ""}};
    EXPECT_EQ(report.text(),
              "lot summary\n"
              "ticks 42\n"
              "shadows 0\n"
              "lighting static day\n"
              "censor 0\n"
              "live-ui 0 windows 0 drawn\n"
              "ui-pause miss vm 0\n"
              "save skipped\n"
              "buy skipped\n"
              "build skipped\n"
              "movie none\n"
              "particles 0 effect none\n"
              "audio off frames 0 voices 0\n"
              "0 VM sounds\n"
              "objects drawn 2\n"
              "tavis drawn 0\n"
              "tavi 3 Ana at 2.50 3.25 anim 'a2o-stand'\n"
              "tavi 4 ? at 1.00 1.00 anim ''\n");
}

// Only a failed save or a changed original gives exit code 1; a skipped save gives 0. An empty
// summary reads "save ok" and "no neighborhood". The "characters 0" entry is given but does not
// appear in the text.
TEST(SaveCheck, OutcomesAndTheirExitCodes) {
    const std::vector<std::string> summary = {"saved N001_Lot1.package", "characters 0", "neighborhood N001 written"};
    struct Case {
        const char* what;
        bool saved, ok;
        std::vector<std::string> summary;
        bool originalChanged, hoodChanged;
        std::string text;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"skipped", false, false, {}, false, false, "save skipped", 0},
        {"saved, originals untouched", true, true, summary, false, false,
         "saved N001_Lot1.package; tavis moved 1; neighborhood N001 written; original untouched; hood original "
         "untouched",
         0},
        {"failed", true, false, {}, false, false, "save failed: disk full", 1},
        {"the original changed", true, true, {}, true, false,
         "save ok; tavis moved 1; no neighborhood; ORIGINAL CHANGED; hood original untouched", 1},
        {"the hood original changed", true, true, summary, false, true,
         "saved N001_Lot1.package; tavis moved 1; neighborhood N001 written; original untouched; HOOD ORIGINAL "
         "CHANGED",
         1},
    };
    for (const Case& c : cases) {
        SaveCheck check;
        // save stays unset when skipped, which is different from a save that ran and failed.
        if (c.saved) check.save = LotSaveResult{c.ok, c.ok ? "" : "disk full", c.summary};
        check.tavisMoved = 1;
        check.originalChanged = c.originalChanged;
        check.hoodOriginalChanged = c.hoodChanged;
        EXPECT_EQ(check.text(), c.text) << c.what;
        EXPECT_EQ(check.exitCode(), c.exitCode) << c.what;
    }
}

TEST(SaveCheck, SavesACopyBesideItsNeighborhoodAndSeesAnOriginalChange) {
    test::TempDir dir;
    const fs::path lot = test::writePackage(dir / "game/N001/Lots/N001_Lot1.package", {});
    const fs::path hood = test::writePackage(dir / "game/N001/N001_Neighborhood.package", {});
    fs::path savedOver;
    const SaveCheck check = runSaveCheck(lot, dir / "out", [&](const fs::path& copy) {
        // Keeps the path that the save was given, to prove that it is the copy and not the
        // original lot.
        savedOver = copy;
        return LotSaveResult{true, "", {"saved"}};
    });
    EXPECT_EQ(savedOver, dir / "out/save-test/N001/Lots/N001_Lot1.package");
    EXPECT_TRUE(fs::exists(dir / "out/save-test/N001/N001_Neighborhood.package"));
    EXPECT_EQ(check.exitCode(), 0) << check.text();

    const SaveCheck touched = runSaveCheck(lot, dir / "out", [&](const fs::path&) {
        // The original is touched while the save runs: its write time moves by 5 seconds and its
        // contents stay the same, yet that counts as a change. The neighborhood is left alone, so
        // its flag has to stay false.
        fs::last_write_time(lot, fs::last_write_time(lot) + std::chrono::seconds(5));
        return LotSaveResult{true, "", {"saved"}};
    });
    EXPECT_TRUE(touched.originalChanged);
    EXPECT_FALSE(touched.hoodOriginalChanged);
    EXPECT_EQ(touched.exitCode(), 1);
}

// A link planted at a folder of the save check's copy (to the user's own neighborhood, say)
// is replaced by a real folder, so the save over the copy never reaches the user's files;
// anything else in the way of a folder fails the check.
TEST(SaveCheck, ItsFoldersAreItsOwn) {
    test::TempDir dir;
    const fs::path lot = test::writePackage(dir / "game/N001/Lots/N001_Lot1.package", {});
    test::writePackage(dir / "game/N001/N001_Neighborhood.package", {});
    const fs::path user = dir / "user/N001";
    dir.write("user/N001/Lots/N001_Lot1.package", "the user's lot");
    dir.write("user/N001/N001_Neighborhood.package", "the user's neighborhood");
    dir.write("user/N001/Characters/N001_User00001.package", "the user's Tavi");
    // Taken before any run, so every later comparison is with the user's files as they were first
    // written.
    const test::FolderSnapshot users = test::snapshotFolder(dir / "user");
    // What a save writes: the lot, the neighborhood and a character when there is a folder.
    const auto save = [](const fs::path& copy) {
        const std::string text = "saved";
        const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // Rewrites the lot onto itself, which would land in the user's folder if one of the
        // folders above it were still a link.
        copyFileAtomically(copy, copy);
        // Two steps up from N001/Lots/N001_Lot1.package is N001, the folder that holds the
        // neighborhood package.
        const fs::path hood = copy.parent_path().parent_path();
        replaceFileAtomically(hood / "N001_Neighborhood.package", bytes);
        // The character is written only if the folder exists, so a Characters link left in place
        // would let this write reach the user's Tavi.
        if (fs::is_directory(hood / "Characters")) replaceFileAtomically(hood / "Characters/N001_User00001.package", bytes);
        return LotSaveResult{true, "", {"saved"}};
    };

    const fs::path out = dir / "out";
    // One link at each depth of the copy's path, so that every folder the check uses is tried as a
    // link on its own.
    const std::pair<fs::path, fs::path> links[] = {
        {out / "save-test", dir / "user"},
        {out / "save-test/N001", user},
        {out / "save-test/N001/Lots", user / "Lots"},
        {out / "save-test/N001/Characters", user / "Characters"},
    };
    for (const auto& [link, to] : links) {
        SCOPED_TRACE(link);
        fs::remove_all(out);
        // Creates only the folders above the link; the link's own place must be empty for it to be
        // created.
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(to, link);
        const SaveCheck check = runSaveCheck(lot, out, save);
        EXPECT_EQ(check.exitCode(), 0) << check.text();
        EXPECT_TRUE(test::snapshotFolder(dir / "user") == users);
        // Looks at the entry itself, since a link to a folder would otherwise pass for a folder.
        EXPECT_NE(fs::symlink_status(link).type(), fs::file_type::symlink);
        EXPECT_EQ(fs::symlink_status(out / "save-test/N001/Lots/N001_Lot1.package").type(), fs::file_type::regular);
    }

    fs::remove_all(out);
    // A plain file stands where the folder N001 is needed. Unlike a link it is not replaced, and
    // the check reports it as a failed save with exit code 1.
    dir.write("out/save-test/N001", "a file in the way");
    const SaveCheck refused = runSaveCheck(lot, out, save);
    EXPECT_EQ(refused.text(), "save failed: " + (out / "save-test/N001").string() + ": not a folder");
    EXPECT_EQ(refused.exitCode(), 1);
}

TEST(LotRun, VmOnlyWhenTheSwitchBeginsWithOne) {
    struct Case {
        // No value means that the variable is unset, which is tested apart from an empty one. Only
        // the first character decides: "10" counts as on, and " 1" with its leading space does
        // not.
        std::optional<std::string> value;
        bool vmOnly;
    } const cases[] = {{"1", true}, {"10", true}, {"0", false}, {"", false}, {std::nullopt, false}, {" 1", false}};
    for (const Case& c : cases) {
        env::ScopedOverride vmOnly("QVT_VM_ONLY", c.value);
        EXPECT_EQ(vmOnlyRun(), c.vmOnly) << c.value.value_or("(unset)");
    }
    EXPECT_EQ(lotRunMode(false, true), LotRunMode::interactive);
    EXPECT_EQ(lotRunMode(true, true), LotRunMode::scripted);
    EXPECT_EQ(lotRunMode(true, false), LotRunMode::checkDump);
}

TEST(LotRun, TheLiveCameraIsRequired) {
    test::TempDir dir;
    // The first file names only another camera. The second writes the name in small letters, so
    // the search for "Live" must ignore case while the preset keeps the name as written.
    dir.write("Res/UserData/Cameras/cameras.txt", "camera Build\nzoom 1 (10)\n");
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { liveCameraPreset(dir / "Res"); }),
              "no \"Live\" camera in cameras.txt");
    dir.write("Res/UserData/Cameras/cameras.txt", "camera Build\ncamera live\nzoom 1 (10)\n");
    EXPECT_EQ(liveCameraPreset(dir / "Res").name, "live");
}

TEST(LotRun, CameraSwitches) {
    CameraPreset preset;
    preset.zoomLevels = {48, 24, 12};
    preset.defaultZoom = 1;
    preset.headings = {45, 135, 225, 315};
    preset.pitchMin = {30};
    preset.pitchMax = {60};
    // std::less<> lets the map be searched with the string_view that option receives, without
    // building a string first.
    std::map<std::string, std::string, std::less<>> values = {
        {"--zoom", "-2"}, {"--orientation", "3"}, {"--tilt", "6"}, {"--pivot", "4,5"}};
    // Reads values by reference, so the changes made further down are seen by the next call of
    // placeLotCamera.
    auto option = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
    LotCamera camera(preset);
    placeLotCamera(camera, {5, 5, 0.25f, 1}, option);
    // The default index 1 moved by -2 would be -1; it is held at 0, which is 48.
    EXPECT_FLOAT_EQ(camera.distance(), 48) << "two steps out from the middle level, held at the farthest";
    // Entry 0 moved on by 3 is 315, which remainder brings to -45.
    EXPECT_NEAR(std::remainder(camera.heading(), 360.0f), -45, 1e-3f) << "three entries on from 45";
    // The tilt of 6 adds 6 / 30 = 0.2 to the base of 0.15, giving 0.35.
    EXPECT_FLOAT_EQ(camera.pitchFraction(), 0.15f + 6.0f / 30);
    EXPECT_EQ(camera.target(), (simd_float4{4, 5, 0.25f, 1})) << "two numbers keep the height";

    values["--pivot"] = "1,2,3";
    placeLotCamera(camera, {}, option);
    // Three numbers set the height too, while w still comes from the target passed in, here 0.
    EXPECT_EQ(camera.target(), (simd_float4{1, 2, 3, 0}));

    values["--zoom"] = "near";
    // A zoom that is not a number is not replaced by a default; the exception reaches the caller.
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { placeLotCamera(camera, {}, option); }), "stoi");
}

TEST(LotRun, ScriptedRunLastLine) {
    // The values are in the order of the printed line: 600 ticks, 1 Tavi, then the animated
    // objects, open doors and TV channels.
    const LotRunCounts counts{600, 1, 0, 0, 0};
    EXPECT_EQ(scriptedRunLastLine("out/frame.png", counts),
              "quolvet: wrote out/frame.png (600 ticks, 1 Tavis, 0 objects animated, 0 doors open, 0 TV channels)\n");
}

}  // namespace
}  // namespace qvt
