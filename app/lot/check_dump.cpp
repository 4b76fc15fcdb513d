/*
 * Runs the lot's scripted checks and writes their results as screenshots and a text report beside
 * the main screenshot. The run takes the main picture first, then checks the mirror, the save, buy
 * mode, build mode and MP3 decoding, and gathers the renderer, VM and sound figures last. The buy
 * and build checks work the live panel's buttons, change the running lot and return to live mode,
 * so their order matters. A screenshot that fails throws out of the run, while a button that is
 * not found or a room that is not drawn only changes the report's text.
 */
#include "app/lot/check_dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "app/lot/frame_report.h"
#include "app/lot/frame_step.h"
#include "app/lot/lot_assembly.h"
#include "app/lot/lot_ui.h"
#include "lot/house/lot.h"
#include "lot/view/lot_camera.h"
#include "media/audio/lot_sound.h"
#include "media/audio/pcm.h"
#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "modes/rules/placement_rules.h"
#include "platform/file_write.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/renderer.h"
#include "ui/live/live_ui.h"
#include "vm/vm.h"

namespace qvt {
namespace fs = std::filesystem;

// A bare file name has an empty parent, so "shot.png" gives "." and "out/shot.png" gives "out".
fs::path outputFolder(const fs::path& screenshot) {
    const fs::path folder = screenshot.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

void createOutputFolder(const fs::path& screenshot) {
    std::error_code ignored;  // a folder that cannot be made fails the write, with its message
    fs::create_directories(outputFolder(screenshot), ignored);
}

namespace {

void takeScreenshot(Renderer& renderer, const LotCamera& camera, const fs::path& path) {
    // The folder must exist before the renderer writes into it.
    createOutputFolder(path);
    if (!renderer.saveScreenshot(path, lotViewProjection(camera))) throw std::runtime_error("screenshot failed");
}

}  // namespace

// Decodes the first resource recognised as MP3 and reports its format. Only that one is tried: if
// it fails to decode, the result is empty even when others follow.
std::optional<FrameReport::Mp3> mp3Check(const SoundBanks& banks) {
    if (!mp3DecoderAvailable()) {
        std::fputs("quolvet: MP3 decoder unavailable\n", stderr);
        return std::nullopt;
    }
    for (const ResourceRef& ref : banks.samples()) {
        std::vector<uint8_t> bytes;
        try {
            bytes = banks.bytes(ref);
        } catch (const std::exception&) {
            continue;  // an unreadable resource is of no kind
        }
        if (sampleKind(bytes) != SampleKind::Mp3) continue;
        FrameReport::Mp3 mp3;
        try {
            const Pcm pcm = decodeMp3(bytes);
            mp3.rate = pcm.sampleRate;
            mp3.channels = pcm.channels;
            // Frames over rate: 88200 frames at 44100 Hz are 2.00 seconds.
            mp3.seconds = static_cast<double>(pcm.frames()) / pcm.sampleRate;
            mp3.peak = pcm.peak();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: mp3: %s\n", error.what());
            return std::nullopt;
        }
        std::fprintf(stderr, "quolvet: mp3 %u Hz %u ch %.2fs peak %d\n", mp3.rate, mp3.channels, mp3.seconds, mp3.peak);
        return mp3;
    }
    std::fputs("quolvet: no MP3 resource\n", stderr);
    return std::nullopt;
}

// Fills in what can be read from the running lot. Lighting, composer and logo movie may be null
// and then leave their fields as they were; the stepper, sound system and sound must be set. The
// click, save, buy, build and MP3 results are left to the caller.
void CheckDump::fillReport(FrameReport& report) {
    Renderer& renderer = *stepper->renderer;
    vm::VM& vm = *stepper->vm;
    report.summary = summary;
    report.ticks = vm.clock.tickCount;
    report.shadows = static_cast<size_t>(renderer.shadowCount());
    if (lighting)
        report.lighting = FrameReport::Lighting{lighting->currentState(), renderer.lightSets().size(),
                                                static_cast<int>(lighting->lamps().size()), lighting->pointLights()};
    // The cast gives a negative word its unsigned 16-bit value, so -1 is reported as 65535.
    report.pauseWord = static_cast<uint16_t>(vm.globals[vm::global::Paused]);
    report.censor = static_cast<size_t>(renderer.censorCount());
    if (composer) {
        report.liveUiWindows = static_cast<int>(composer->windows);
        report.liveUiDrawn = static_cast<int>(composer->drawn);
    }
    report.particles = static_cast<size_t>(renderer.effectDrawCount());
    report.effect = effectName;
    report.audioOn = soundSystem->hasOutput();
    report.mixerFrames = soundSystem->mixer().framesMixed();
    report.voices = static_cast<size_t>(soundSystem->mixer().voiceCount());
    report.sound = sound->summary();
    report.objectsDrawn = objectsPlaced;
    report.tavisDrawn = tavisDrawn;
    report.tavis = reportedTavis(vm);
    if (logoMovie) report.movie = *logoMovie;
}

// The report has a fixed name in the screenshot's folder, so a later run with the same folder
// replaces it.
void CheckDump::writeReport(const FrameReport& report) {
    const fs::path reportPath = outputFolder(output) / "frame_vm.txt";
    const std::string text = report.text();
    replaceFileAtomically(reportPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    std::printf("quolvet: wrote %s (%zu objects, %zu Tavis, %llu ticks)\n", reportPath.c_str(), objectsPlaced,
                tavisDrawn, static_cast<unsigned long long>(stepper->vm->clock.tickCount));
    std::fflush(stdout);
}

// Writes the report without running any check, so the check fields keep their defaults.
void CheckDump::writeScriptedReport() {
    FrameReport report;
    fillReport(report);
    writeReport(report);
}

// Opens buy mode by its panel button and tries to place a few cheap catalog entries around the
// start point, then takes a picture and returns a line for the report. Live UI and buy mode must
// not be null; the caller checks both.
std::string CheckDump::buyCheck(const simd_float4& start) {
    LotCamera& camera = *stepper->camera;
    vm::VM& vm = *stepper->vm;
    camera.setTarget(start);
    camera.jumpToGoal();
    bool clicked = false;
    // A missing element leaves the click unmade, and the line then says "miss".
    if (const auto bounds = liveUi->elementBounds(0, 0x67D97B2A))
        clicked = liveUi->handleClick({(bounds->x0 + bounds->x1) / 2, (bounds->y0 + bounds->y1) / 2}, false);
    std::string result = "nothing placed";
    if (buyMode->active()) {
        const size_t before = vm.objectCount;
        const auto cx = static_cast<int>(std::floor(start.x)), cy = static_cast<int>(std::floor(start.y));
        int tried = 0;
        for (const ObjectCatalogEntry& entry : buyMode->catalog().entries()) {
            // Counts entries in the price range, including those that cannot be held or find no
            // place, which bounds the search at eight.
            if (tried >= 8) break;
            if (entry.price < 1 || entry.price > 400) continue;
            ++tried;
            if (!buyMode->holdNew(entry)) continue;
            bool placed = false;
            for (int radius = 1; radius <= 9 && !placed; ++radius) {
                for (int dy = -radius; dy <= radius && !placed; ++dy)
                    for (int dx = -radius; dx <= radius && !placed; ++dx) {
                        // Keeps only the edge of the square, so nearer tiles are tried first:
                        // radius 1 tests 8 tiles, radius 2 the next 16. At radius 2 the offset (1,
                        // -1) is skipped, having been tested at radius 1.
                        if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                        const int x = cx + dx, y = cy + dy;
                        const int facing = buyMode->facing();
                        // The rules are asked first, and a tile they refuse is passed over without
                        // trying to place.
                        if (!placement::testPlacement(vm, buyMode->heldId(), {x, y, buyMode->level()}, facing, true,
                                                      std::nullopt)
                                 .ok)
                            continue;
                        if (!buyMode->placeHeld(x, y, facing)) continue;
                        placed = true;
                        // Half a tile is added to aim at the tile's middle: tile (12, 7) gives
                        // (12.5, 7.5).
                        camera.setTarget({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, start.z, 1});
                        camera.jumpToGoal();
                    }
            }
            // An entry that fits nowhere is let go before the next one is held.
            if (!placed) buyMode->dropHeld();
        }
        buyMode->dropHeld();  // what a bought kind hands on to hold next
        result = buyMode->lastMessage() + "; vm objects " + std::to_string(before) + " -> " +
                 std::to_string(vm.objectCount);
        // Zeroed so that the counts in the line hold nothing composed before this point.
        if (composer) composer->buyWindows = composer->buyDrawn = 0;
    }
    stepFixedFrames(*stepper, 5);
    // Ends any easing still under way after the frames, so that the eye position and view matrix
    // read below are those of the goal.
    camera.jumpToGoal();
    if (composer) composer->composeLotUi();
    Renderer& renderer = *stepper->renderer;
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    takeScreenshot(renderer, camera, outputFolder(output) / "frame_buy.png");
    // Without a composer both panel counts read 0, as in "miss inactive panel 0 windows 0 drawn;
    // catalog 240; nothing placed".
    const std::string line = std::string(clicked ? "clicked" : "miss") + (buyMode->active() ? " active" : " inactive") +
                             " panel " + std::to_string(composer ? composer->buyWindows : 0) + " windows " +
                             std::to_string(composer ? composer->buyDrawn : 0) + " drawn; catalog " +
                             std::to_string(buyMode->catalog().entries().size()) + "; " + result;
    std::printf("quolvet: buy %s\n", line.c_str());
    std::fflush(stdout);
    // Back to live mode, the pause word as it was, for the lines that follow.
    liveUi->onMode ? liveUi->onMode(0) : buyMode->leave();
    if (composer) composer->composeLotUi();
    return line;
}

// Follows the same course as the buy check, but draws one room of 3 by 3 tiles through the build
// mode's scripted steps. Live UI and build mode must not be null. A try counts only when the lot's
// rebuild counter moves, so that counter is needed for a room to be reported.
std::string CheckDump::buildCheck(const simd_float4& start) {
    LotCamera& camera = *stepper->camera;
    camera.setTarget(start);
    camera.jumpToGoal();
    bool clicked = false;
    if (const auto bounds = liveUi->elementBounds(0, 0x77D97B28))
        clicked = liveUi->handleClick({(bounds->x0 + bounds->x1) / 2, (bounds->y0 + bounds->y1) / 2}, false);
    std::string result = "no room drawn";
    if (buildMode->panelShown && lot) {
        const size_t wallsBefore = lot->walls.size();
        const int rebuildsBefore = lotRebuilds ? *lotRebuilds : 0;
        const auto cx = static_cast<int>(std::floor(start.x)), cy = static_cast<int>(std::floor(start.y));
        const auto width = static_cast<int64_t>(lot->width), height = static_cast<int64_t>(lot->height);
        std::string room;
        // Rings at distances 2, 4, 6, 8 and 10, walked in steps of two tiles; the first ring has 8
        // candidates. The search ends at the first room drawn.
        for (int radius = 2; radius <= 10 && room.empty(); radius += 2) {
            for (int dy = -radius; dy <= radius && room.empty(); dy += 2)
                for (int dx = -radius; dx <= radius && room.empty(); dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    const int x = cx + dx, y = cy + dy;
                    // Keeps the whole room off the lot's border: with a width of 64, x runs from 1
                    // to 60, since 61 + 3 reaches 64.
                    if (x <= 0 || y <= 0 || x + 3 >= width || y + 3 >= height) continue;
                    // Two opposite corners: x 10 and y 12 give "10,12,13,15".
                    const std::string text = std::to_string(x) + "," + std::to_string(y) + "," +
                                             std::to_string(x + 3) + "," + std::to_string(y + 3);
                    const int before = lotRebuilds ? *lotRebuilds : 0;
                    buildMode->runBuildSteps({"", "--room", text});
                    // An unchanged counter means that this spot gave no room, so the next one is
                    // tried.
                    if ((lotRebuilds ? *lotRebuilds : 0) == before) continue;
                    room = text;
                    camera.setTarget({static_cast<float>(x + 2), static_cast<float>(y + 2), start.z, 1});
                    camera.jumpToGoal();
                }
        }
        if (!room.empty()) {
            // Wall and rebuild figures are taken against the values from before the search, so
            // they cover all its tries.
            result = "room " + room + "; walls " + std::to_string(wallsBefore) + " -> " +
                     std::to_string(lot->walls.size()) + "; lot rebuilt " +
                     std::to_string((lotRebuilds ? *lotRebuilds : 0) - rebuildsBefore);
        }
        // Cleared for the same reason as the buy counts.
        if (composer) composer->buildWindows = composer->buildDrawn = 0;
    }
    stepFixedFrames(*stepper, 5);
    camera.jumpToGoal();
    if (composer) composer->composeLotUi();
    Renderer& renderer = *stepper->renderer;
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    takeScreenshot(renderer, camera, outputFolder(output) / "frame_build.png");
    const std::string line = std::string(clicked ? "clicked" : "miss") +
                             (buildMode->panelShown ? " active" : " inactive") + " panel " +
                             std::to_string(composer ? composer->buildWindows : 0) + " windows " +
                             std::to_string(composer ? composer->buildDrawn : 0) + " drawn; " + result;
    std::printf("quolvet: build %s\n", line.c_str());
    std::fflush(stdout);
    // Back to live mode, the pause word as it was, for the lines that follow.
    liveUi->onMode ? liveUi->onMode(0) : buildMode->leave();
    if (composer) composer->composeLotUi();
    return line;
}

// Runs every check in order and returns the save check's exit code; the other results reach only
// the report and the console.
int CheckDump::run() {
    Renderer& renderer = *stepper->renderer;
    const LotCamera& camera = *stepper->camera;
    const fs::path folder = outputFolder(output);
    // A copy, since the buy and build checks move the camera and both must begin from the same
    // point.
    const simd_float4 start = camera.target();

    FrameReport report;
    // The pause button of the live panel, clicked at its centre.
    if (liveUi && liveUi->loaded()) {
        if (const auto bounds = liveUi->elementBounds(0x480E8304, 0x27D7258F)) {
            report.pauseClicked = liveUi->handleClick({(bounds->x0 + bounds->x1) / 2, (bounds->y0 + bounds->y1) / 2}, false);
        }
    }
    if (composer) composer->composeLotUi();
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    takeScreenshot(renderer, camera, output);

    simd_float4 centre, normal;
    // The centre and normal are read only when a mirror was found.
    if (renderer.mirrorPlane(centre, normal)) {
        std::printf("quolvet: mirror at (%.2f, %.2f, %.2f) normal (%.2f, %.2f, %.2f) -> %s\n", centre.x, centre.y,
                    centre.z, normal.x, normal.y, normal.z, (folder / "frame_mirror.png").c_str());
    } else {
        std::printf("quolvet: no mirror in the lot\n");
    }

    // Comes before the buy and build checks, which place objects and walls in the running lot.
    const SaveCheck saveCheck = runSaveCheck(lotPath, folder, save);
    report.save = saveCheck.text();
    std::printf("quolvet: %s\n", report.save.c_str());
    std::fflush(stdout);

    // These conditions guard the pointers that the two checks use without testing.
    if (buyMode && buyMode->uiReady() && liveUi && liveUi->loaded()) report.buy = "buy " + buyCheck(start);
    if (buildMode && buildMode->panelReady && liveUi && liveUi->loaded()) report.build = "build " + buildCheck(start);

    report.mp3 = mp3Check(soundSystem->library().banks());
    // Filled last, so that ticks, object counts and sound figures include what the checks above
    // did.
    fillReport(report);
    writeReport(report);
    return saveCheck.exitCode();
}

}  // namespace qvt
