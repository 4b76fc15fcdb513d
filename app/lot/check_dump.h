// The check dump of a lot given on the command line: a fixed series of checks (the pause
// button, a screenshot, the mirror, a save over a copy, buying, building, MP3) written
// beside the screenshot path as the report "frame_vm.txt".
#pragma once

#include "scene/vector_types.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/lot/frame_report.h"
#include "app/lot/save_check.h"

namespace qvt {

struct Lot;

class BuildMode;
class BuyMode;
class LotLighting;
class LotSound;
class SoundBanks;
class SoundSystem;
struct LotFrameStepper;
struct LotUiComposer;
class LiveUi;

struct CheckDump {
    LotFrameStepper* stepper = nullptr;
    const SoundSystem* soundSystem = nullptr;
    const LotSound* sound = nullptr;
    std::filesystem::path output;   // the screenshot path
    std::filesystem::path lotPath;  // the lot package the scene plays
    std::string summary;            // the lot simulation's
    size_t objectsPlaced = 0;
    size_t tavisDrawn = 0;
    std::string effectName;
    LiveUi* liveUi = nullptr;            // null or unloaded: no pause check
    LotUiComposer* composer = nullptr;   // the overlay before each screenshot
    const LotLighting* lighting = nullptr;  // null: "lighting static day"
    BuyMode* buyMode = nullptr;             // null or not ready: "buy skipped"
    BuildMode* buildMode = nullptr;         // null or not ready: "build skipped"
    const Lot* lot = nullptr;               // the house build mode edits
    const int* lotRebuilds = nullptr;       // how often its changes rebuilt the lot
    const FrameReport::Movie* logoMovie = nullptr;  // null: "movie none"
    // Saves the game over the copy of the lot.
    std::function<LotSaveResult(const std::filesystem::path& lotCopy)> save;

    // Runs the checks and writes the report; the run's exit code (1 when the save check
    // failed). Throws std::runtime_error "screenshot failed" when a picture could not be
    // written.
    int run();
    // The report of a scripted run beside its screenshot: the same lines, with the pause,
    // save, buy and build checks skipped.
    void writeScriptedReport();

private:
    void fillReport(FrameReport& report);
    // The buy button clicked, the first catalog entries that fit bought near the camera's
    // target, and "frame_buy.png"; the report's line.
    std::string buyCheck(const simd_float4& start);
    // The build button clicked, a room of 3 by 3 tiles drawn on the first free spot on rings
    // around the camera's target, and "frame_build.png"; the report's line.
    std::string buildCheck(const simd_float4& start);
    void writeReport(const FrameReport& report);
};

// The first MP3 sample of the banks decoded: "quolvet: mp3 ..." on standard error; "quolvet:
// no MP3 resource" without one, "quolvet: MP3 decoder unavailable" without the decoder.
std::optional<FrameReport::Mp3> mp3Check(const SoundBanks& banks);

// The folder of the headless outputs: the screenshot path's, or the current one.
std::filesystem::path outputFolder(const std::filesystem::path& screenshot);
// Makes that folder when it is missing.
void createOutputFolder(const std::filesystem::path& screenshot);

}  // namespace qvt
