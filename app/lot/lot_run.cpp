/*
 * Picks how the lot scene runs, sets up its camera and words the last line of a scripted run, in
 * free functions that keep no state between calls. vmOnlyRun reads the environment by itself and
 * lotRunMode does not return vmOnly, so a caller has to ask both.
 */
#include "app/lot/lot_run.h"

#include <cstdio>
#include <stdexcept>

#include "lot/view/lot_camera.h"
#include "platform/environment.h"

namespace qvt {

LotRunMode lotRunMode(bool hasScreenshot, bool sceneNamesNeighborhood) {
    if (!hasScreenshot) return LotRunMode::interactive;
    return sceneNamesNeighborhood ? LotRunMode::scripted : LotRunMode::checkDump;
}

CameraPreset liveCameraPreset(const std::filesystem::path& dataFolder) {
    const auto presets = loadCameraConfig(dataFolder / "UserData" / "Cameras" / "cameras.txt");
    const CameraPreset* live = findCameraPreset(presets, "Live");
    if (!live) throw std::runtime_error("no \"Live\" camera in cameras.txt");
    return *live;
}

void placeLotCamera(LotCamera& camera, const simd_float4& target,
                    const std::function<std::optional<std::string>(std::string_view)>& option) {
    camera.setTarget(target);
    if (const auto zoom = option("--zoom")) camera.zoomBy(std::stoi(*zoom));
    if (const auto orientation = option("--orientation")) camera.snapRotation(std::stoi(*orientation));
    if (const auto tilt = option("--tilt")) camera.tilt(std::stof(*tilt));
    if (const auto pivot = option("--pivot")) {
        float x = 0, y = 0, z = 0;
        const int read = std::sscanf(pivot->c_str(), "%f,%f,%f", &x, &y, &z);
        simd_float4 point = camera.target();
        // "3,4" reads two numbers and keeps the target's height, "3,4,5" replaces all three, and
        // "3" alone reads one and leaves the point where it was.
        if (read >= 2) {
            point.x = x;
            point.y = y;
        }
        if (read == 3) point.z = z;
        camera.setTarget(point);
    }
    camera.jumpToGoal();
}

std::string scriptedRunLastLine(const std::string& path, const LotRunCounts& counts) {
    char tail[256];
    // Five counts of at most 20 digits and the words between them stay well under 256 bytes; the
    // path has no such bound and is joined outside the buffer.
    std::snprintf(tail, sizeof tail, "%llu ticks, %zu Tavis, %zu objects animated, %zu doors open, %zu TV channels",
                  static_cast<unsigned long long>(counts.ticks), counts.tavis, counts.animated, counts.doorsOpen,
                  counts.tvChannels);
    return "quolvet: wrote " + path + " (" + tail + ")\n";
}

bool vmOnlyRun() {
    const auto value = env::value("QVT_VM_ONLY");
    return value && value->starts_with('1');
}

}  // namespace qvt
