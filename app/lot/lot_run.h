// How the lot scene runs, its camera from the game's presets and the command line, and
// the lines its headless runs end with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "res/camera_config.h"
#include "scene/vector_types.h"

namespace qvt {

class LotCamera;

enum class LotRunMode {
    vmOnly,       // "QVT_VM_ONLY" begins with 1: the VM alone
    scripted,     // a screenshot path and a neighborhood: the scripted steps
    checkDump,    // a screenshot path and a lot of the command line: the check dump
    interactive,  // no screenshot path: the player's frame loop
};

// "QVT_VM_ONLY" is set and begins with 1 ("0" and "" build the whole scene).
bool vmOnlyRun();
// The run for the other cases.
LotRunMode lotRunMode(bool hasScreenshot, bool sceneNamesNeighborhood);

// The "Live" preset of "UserData/Cameras/cameras.txt" under the data folder; throws
// std::runtime_error "no \"Live\" camera in cameras.txt" without one, and the reader's
// errors.
CameraPreset liveCameraPreset(const std::filesystem::path& dataFolder);

// Aims the camera at the target, then applies "--zoom" n steps, "--orientation" n,
// "--tilt" f and "--pivot" x,y[,z] as `option` gives their values, and jumps to the goal.
// A value that is no number throws the standard conversion error.
void placeLotCamera(LotCamera& camera, const simd_float4& target,
                    const std::function<std::optional<std::string>(std::string_view)>& option);

// The counts the last line of a scripted run reports.
struct LotRunCounts {
    uint64_t ticks = 0;
    size_t tavis = 0;
    size_t animated = 0;
    size_t doorsOpen = 0;
    size_t tvChannels = 0;
};

// "quolvet: wrote <path> (…)" for the written screenshot.
std::string scriptedRunLastLine(const std::string& path, const LotRunCounts& counts);

}  // namespace qvt
