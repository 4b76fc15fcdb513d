/*
 * Runs the end of a check run without a window: a lot is stepped, then CheckDump tries the save
 * and writes a text report named after the screenshot. Scene owns the parts and links them by
 * plain pointers. Time stands still unless a test moves the fixed clock, so tick counts and report
 * lines can be compared exactly. The tick waiter and the frame stepper are tested on the same
 * scene.
 */
#include "app/lot/check_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/lot/frame_step.h"
#include "lot/house/lot.h"
#include "lot/view/lot_camera.h"
#include "media/audio/lot_sound.h"
#include "render/lot_scene_models.h"
#include "media/image.h"
#include "render/renderer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/files.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::fileText;

// A lot scene of stand-ins over an empty test lot, its clock fixed.
struct Scene {
    test::TempDir dir;
    test::LotVm lot = test::TestLot().open();
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 36);
    LotCamera camera{CameraPreset{}};
    LotSceneModels sceneModels;
    // With its output off, the sound system still takes events and counts them; the report then
    // says "audio off".
    SoundSystem soundSystem{"data", {.startOutput = false}};
    LotSound sound{soundSystem, *lot.index, Lot{}, ""};
    LotClock clock;
    LotFrameStepper stepper;
    fs::path lotFile = test::writePackage(dir / "game/N001/Lots/N001_Lot1.package", {});

    Scene() {
        clock.fixedTime = 0;
        stepper.clock = &clock;
        stepper.vm = lot.vm.get();
        // Takes the place of running the VM: it raises only the tick count, up to t * 30 rounded
        // down, and never lowers it. The 1e-6 absorbs rounding, so that three steps of 1.0 / 30
        // reach tick 3 even if their sum falls just short of 0.1.
        stepper.advance = [this](double t) {
            while (lot.vm->clock.tickCount < static_cast<uint64_t>(t * 30 + 1e-6)) ++lot.vm->clock.tickCount;
            return t;
        };
        stepper.camera = &camera;
        stepper.renderer = renderer.get();
        stepper.sound = &sound;
        stepper.sceneModels = &sceneModels;
    }

    // Builds a dump that points into this scene, so it must be run while the scene is alive. Its
    // save writes nothing and returns the given result, which lets a test choose the outcome. The
    // output frame.png leads to a report called frame_vm.txt in the same folder.
    CheckDump dump(LotSaveResult saved) {
        CheckDump d;
        d.stepper = &stepper;
        d.soundSystem = &soundSystem;
        d.sound = &sound;
        d.output = dir / "out/frame.png";
        d.lotPath = lotFile;
        d.summary = "lot of the test";
        d.objectsPlaced = 2;
        d.save = [saved](const fs::path&) { return saved; };
        return d;
    }
};

TEST(CheckDump, WritesTheReportBesideTheScreenshotPath) {
    Scene scene;
    fs::create_directories(scene.dir / "out");
    for (int frame = 0; frame < 3; ++frame) {
        scene.clock.fixedTime += 1.0 / 30;
        ASSERT_TRUE(scene.stepper.stepAndDrawLot());
    }
    // Queued after the counted frames and taken by one more step. The clock is not moved for that
    // step, so the report still says 3 ticks. No sound named "bell" can be found, hence the one
    // unresolved and missing entry.
    scene.lot.vm->soundEvents.push_back({vm::SoundEvent::Play, 1, "bell"});
    ASSERT_TRUE(scene.stepper.stepAndDrawLot());

    testing::internal::CaptureStdout();
    // The summary's first entry opens the save line of the report; the neighborhood entry follows
    // the count of moved Tavis.
    const int code = scene.dump({true, "", {"saved", "neighborhood N001 written"}}).run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileText(scene.dir / "out/frame_vm.txt"),
              "lot of the test\n"
              "ticks 3\n"
              "shadows 0\n"
              "lighting static day\n"
              "censor 0\n"
              "live-ui 0 windows 0 drawn\n"
              "ui-pause miss vm 0\n"
              "saved; tavis moved 0; neighborhood N001 written; original untouched; hood original untouched\n"
              "buy skipped\n"
              "build skipped\n"
              "movie none\n"
              "particles 0 effect none\n"
              "audio off frames 0 voices 0\n"
              "1 VM sounds, 0 animation sound events, 0 effect sounds, 0 TV shows heard, 1 unresolved, 0 voices "
              "played, 0 ambience notes; missing: bell (1); ambience at 08:00: none\n"
              "objects drawn 2\n"
              "tavis drawn 0\n");
    EXPECT_NE(out.find("quolvet: no mirror in the lot\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: wrote " + (scene.dir / "out/frame_vm.txt").string() + " (2 objects, 0 Tavis, 3 ticks)"),
              std::string::npos)
        << out;
}

TEST(CheckDump, AFailedSaveFailsTheRunAndTheReportIsStillWritten) {
    Scene scene;
    testing::internal::CaptureStdout();
    // The save's own message must reach the report behind "save failed: ", and the run's exit code
    // becomes 1.
    const int code = scene.dump({false, "cannot create x.saving", {}}).run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(fileText(scene.dir / "out/frame_vm.txt").find("\nsave failed: cannot create x.saving\n"),
              std::string::npos);
}

// The copies of the save check are written as every save is, through a temporary of their
// own: a link planted where a copy goes is replaced, never written through, and a copy
// that cannot be written is the save check's failure, the report still written.
TEST(CheckDump, TheSaveChecksCopiesNeitherFollowLinksNorStopTheReport) {
    Scene scene;
    // The lot holds 32 << 10 = 32768 bytes of noise, more than the limit of 16 << 10 = 16384 set
    // in the second half of this test. The neighborhood, a single word, stays well below it.
    test::writePackage(scene.lotFile, {{{0x12345678, 0, 1, 0}, test::noiseBytes(32 << 10, 7)}});
    scene.dir.write("game/N001/N001_Neighborhood.package", "neighborhood");
    const fs::path secret = scene.dir.write("elsewhere/secret", "secret");
    const fs::path copies = scene.dir / "out/save-test/N001";
    fs::create_directories(copies / "Lots");
    fs::create_symlink(secret, copies / "Lots/N001_Lot1.package");
    fs::create_symlink(secret, copies / "N001_Neighborhood.package");

    testing::internal::CaptureStdout();
    EXPECT_EQ(scene.dump({true, "", {"saved"}}).run(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileText(secret), "secret");
    // symlink_status looks at the entry itself. A check that follows links would report a regular
    // file even if the link were still there.
    for (const fs::path& copy : {copies / "Lots/N001_Lot1.package", copies / "N001_Neighborhood.package"})
        EXPECT_EQ(fs::symlink_status(copy).type(), fs::file_type::regular) << copy;
    EXPECT_EQ(fileText(copies / "N001_Neighborhood.package"), "neighborhood");
    EXPECT_NE(fileText(scene.dir / "out/frame_vm.txt").find("\nsaved; tavis moved 0;"), std::string::npos);

    // The second run starts without copies, so nothing left by the first can hide that the lot
    // could not be written.
    fs::remove_all(scene.dir / "out/save-test");
    int code = 0;
    testing::internal::CaptureStdout();
    {
        // The limit holds only inside this block. The report is written under it too, but is small
        // enough to fit.
        const test::FileSizeLimit full(16 << 10);
        code = scene.dump({true, "", {"saved"}}).run();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    const std::string report = fileText(scene.dir / "out/frame_vm.txt");
    const size_t line = report.find("\nsave failed: ");
    ASSERT_NE(line, std::string::npos) << report;
    // Cuts out the one line of the failure, from after its leading newline up to the next, so the
    // path and the reason must both stand in it.
    const std::string failure = report.substr(line + 1, report.find('\n', line + 1) - line - 1);
    EXPECT_NE(failure.find((copies / "Lots/N001_Lot1.package").string()), std::string::npos) << failure;
    EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
    EXPECT_NE(report.find("\nbuy skipped\n"), std::string::npos);
}

// Six ticks take 6 / 30 = 0.2 s on the fixed clock. Zero or a negative count returns with the
// clock and the ticks unmoved, but still prints its line.
TEST(TickWaiter, WaitsForTheTicksInThirtiethsOfASecond) {
    struct Case {
        int ticks;
        uint64_t reached;
        double clock;
    } const cases[] = {{0, 0, 0}, {-4, 0, 0}, {6, 6, 0.2}};
    for (const Case& c : cases) {
        Scene scene;
        // Works on the scene's own clock and advance function, so waiting moves the same time that
        // frames are stepped by.
        LotTickWaiter waiter{scene.lot.vm.get(), scene.stepper.advance, &scene.clock};
        testing::internal::CaptureStdout();
        waiter.waitForVmTick(c.ticks);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "quolvet: waited to VM tick " + std::to_string(c.reached) + "\n");
        EXPECT_EQ(scene.lot.vm->clock.tickCount, c.reached);
        EXPECT_NEAR(scene.clock.fixedTime, c.clock, 1e-9);
    }
}

TEST(FrameStep, HandsTheRendererTheCameraAndDrainsTheVmsSounds) {
    Scene scene;
    // One event and two steps: a queue that was not emptied by the first step would be counted
    // twice, and the tally below would be 2.
    scene.lot.vm->soundEvents.push_back({vm::SoundEvent::Play, 1, "bell"});
    scene.camera.setTarget({3, 4, 0, 1});
    scene.clock.fixedTime = 0.5;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(scene.stepper.stepAndDrawLot());
    ASSERT_TRUE(scene.stepper.stepAndDrawLot());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: censor boxes 0\n") << "once";
    EXPECT_EQ(scene.stepper.simTime, 0.5);
    const simd_float4 eye = scene.camera.eyePosition();
    // The renderer takes the eye as a point, with w set to 1, whatever w the camera returned.
    EXPECT_EQ(scene.renderer->cameraPosition(), (simd_float4{eye.x, eye.y, eye.z, 1}));
    EXPECT_TRUE(scene.lot.vm->soundEvents.empty());
    EXPECT_EQ(scene.sound.tally().vmSounds, 1u);
}

}  // namespace
}  // namespace qvt
