// The neighborhood's camera: the "Neighborhood" preset, its target kept inside the part of
// the neighborhood that NeighborhoodCamera.txt allows and on the ground (or the water),
// started where the neighborhood was last viewed; and the ground point under a ray.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "modes/hood/hood_camera.h"
#include "modes/hood/hood_view.h"
#include "res/camera_config.h"
#include "scene/matrix.h"
#include "res/text_config.h"

namespace qvt {

namespace fs = std::filesystem;

// Reads the four margins from lines that begin with "constrain" in any letter case. A later valid
// line replaces an earlier one, a line with fewer than four numbers is passed over, and without
// any valid line all margins are 0.
std::array<float, 4> parseCameraConstrain(std::string_view text) {
    std::array<float, 4> margins{};
    size_t start = 0;
    // The test allows start == size, so text without a final newline still has its last line read;
    // after that, end + 1 lies past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<ConfigToken> tokens = tokenizeConfig(text.substr(start, end - start));
        start = end + 1;
        if (tokens.empty() || tokens[0].kind != ConfigToken::Kind::Text || toLower(tokens[0].text) != "constrain") continue;
        std::vector<float> numbers;
        for (size_t i = 1; i < tokens.size(); ++i)
            for (const float value : tokens[i].floats()) numbers.push_back(value);
        if (numbers.size() < 4) continue;
        margins = {numbers[0], numbers[1], numbers[2], numbers[3]};
    }
    return margins;
}

// Needs both numbers with the comma right after the first: "120,80" is accepted, while "120" and
// "120 ,80" give none.
std::optional<simd_float2> parsePivot(const char* text) {
    if (!text) return std::nullopt;
    float x = 0, y = 0;
    if (std::sscanf(text, "%f,%f", &x, &y) != 2) return std::nullopt;
    return simd_float2{x, y};
}

// A tie goes to the lower index: for levels 10, 20, 40 and distance 30 the result is 1. Without
// levels the default is used, raised to 0 if negative so that the cast can't wrap.
size_t nearestZoomIndex(const CameraConfig& preset, float distance) {
    if (preset.zoomLevels.empty()) return static_cast<size_t>(std::max(preset.defaultZoom, 0));
    size_t best = 0;
    for (size_t i = 1; i < preset.zoomLevels.size(); ++i)
        if (std::fabs(preset.zoomLevels[i] - distance) < std::fabs(preset.zoomLevels[best] - distance)) best = i;
    return best;
}

float hoodGroundHeight(const hood::Terrain& terrain, float x, float y) {
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN height stays NaN and never counts as a hit in pickGround.
    return std::max(terrain.heightAt(x, y), terrain.waterHeight());
}

float HoodView::groundHeightAt(float x, float y) const { return hoodGroundHeight(terrain, x, y); }

std::unique_ptr<LotCamera> HoodView::makeCamera(const fs::path& camerasFile) const {
    return makeHoodCamera(camerasFile, terrain, savedView);
}

std::optional<simd_float2> HoodView::pickTerrain(const simd_float3& eye, const simd_float3& direction) const {
    // The ceiling has to fit the current terrain. One lower than the highest ground would make the
    // search start too late and pass over the true crossing.
    return pickGround(terrain, eye, direction, groundCeiling_);
}

std::unique_ptr<LotCamera> makeHoodCamera(const fs::path& camerasFile, const hood::Terrain& terrain,
                                          const std::optional<hood::SavedCamera>& savedView) {
    const std::vector<CameraConfig> presets = loadCameraConfig(camerasFile);
    const CameraConfig* preset = findCameraPreset(presets, "Neighborhood");
    if (!preset) throw std::runtime_error("no Neighborhood camera in " + camerasFile.string());
    auto camera = std::make_unique<LotCamera>(*preset);

    std::array<float, 4> margins{};
    const fs::path constrainFile = camerasFile.parent_path() / "NeighborhoodCamera.txt";
    std::error_code error;
    // A missing file is fine and leaves the margins at 0, which allows the whole neighborhood. Any
    // other error is thrown, so an unreadable folder isn't mistaken for a missing file.
    const bool present = fs::exists(fs::symlink_status(constrainFile, error));
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("exists", constrainFile, error);
    if (present) margins = parseCameraConstrain(readTextFile(constrainFile));

    const float X = 10.0f * static_cast<float>(terrain.cellsX), Y = 10.0f * static_cast<float>(terrain.cellsY);
    // Margins are fractions of the size, taken from each side: 128 cells make X = 1280, and
    // margins of 0.1 and 0.2 allow 128 to 1024.
    camera->setBounds({X * margins[0], Y * margins[1]}, {X - X * margins[2], Y - Y * margins[3]});
    // The camera keeps a reference to the terrain, so the terrain must outlive the camera and stay
    // at the same address.
    camera->setHeightFunction([&terrain](float x, float y) { return hoodGroundHeight(terrain, x, y); });

    float x = X * 0.5f, y = Y * 0.5f;
    if (savedView) {
        // Zoom and turn are given as differences from the new camera's state: nearest level 4 with
        // default 2 zooms by 2. The saved yaw is in radians and the heading in degrees.
        const int index = static_cast<int>(nearestZoomIndex(*preset, savedView->zoom));
        camera->zoomBy(index - preset->defaultZoom);
        camera->turnBy(savedView->yaw * 180.0f / 3.14159265358979323846f - camera->heading());
        x = savedView->pivot[0];
        y = savedView->pivot[1];
    }
    // The environment variable replaces the centre or saved pivot but leaves the zoom and heading
    // as they are.
    if (const auto pivot = parsePivot(std::getenv("QVT_HOOD_PIVOT"))) {
        x = pivot->x;
        y = pivot->y;
    }
    camera->setTarget({x, y, hoodGroundHeight(terrain, x, y), 1});
    camera->jumpToGoal();
    return camera;
}

// An upper bound for the ground and water, used by pickGround to skip the part of a ray that is
// too high to hit. A top of 300 gives about 301.03.
float groundCeiling(const hood::Terrain& terrain) {
    // Off the grid the ground is 0; a NaN height is ground nowhere.
    float top = std::max(0.0f, terrain.waterHeight());
    for (const float h : terrain.heights)
        if (h > top) top = h;
    // Room for the rounding of the heights between vertices.
    return top + 1 + std::fabs(top) * 1e-4f;
}

// Walks the ray at distances 1, 3, 5 and so on up to 3999 until a point is at or below the ground,
// then narrows that last step by halving. Returns none when the ray meets no ground inside the
// neighborhood.
std::optional<simd_float2> pickGround(const hood::Terrain& terrain, const simd_float3& eye, const simd_float3& direction,
                                      float ceiling) {
    const simd_float3 d = m4::normalise(direction);
    const float X = 10.0f * static_cast<float>(terrain.cellsX), Y = 10.0f * static_cast<float>(terrain.cellsY);
    // Only the steps in the neighborhood's box up to the ceiling can meet the ground; each
    // step before them goes on (they are all before 2000), and none after them finds any.
    // The box has room for the rounding of the steps' points.
    double enter = 1, leave = 3999;
    if (std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z) && !std::isnan(ceiling)) {
        const double room = 1 + 1e-5 * (std::fabs(eye.x) + std::fabs(eye.y) + std::fabs(eye.z) + 4000);
        // Cuts enter and leave down to the stretch where one coordinate lies between low and high.
        // From height 500 with step -0.5, a ceiling of 100 is reached at 800. A ray parallel to
        // the slab and outside it sets leave to -1, below any enter.
        const auto slab = [&](double e, double step, double low, double high) {
            if (step == 0) {
                if (e < low || e > high) leave = -1;
                return;
            }
            const double t0 = (low - e) / step, t1 = (high - e) / step;
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        };
        slab(eye.x, d.x, -room, X + room);
        slab(eye.y, d.y, -room, Y + room);
        // There is practically no lower limit, because a point far below the ground still counts
        // as a hit.
        slab(eye.z, d.z, -1e30, ceiling + room);
        if (!(enter <= leave)) return std::nullopt;
    }
    float near = 0, far = -1;
    // Keeps to the same odd distances as a walk from 1 and starts early for margin: enter = 800
    // gives t = 797 with near = 795.
    float t = 1 + 2 * static_cast<float>(std::clamp(std::floor((enter - 1) / 2) - 1, 0.0, 1000.0));
    if (t > 1) near = t - 2;
    for (; t <= 3999 && t <= leave + 2; t += 2) {
        const simd_float3 p = m4::add(eye, m4::scale(d, t));
        if (p.x < 0 || p.x > X || p.y < 0 || p.y > Y) {
            // The ray may start outside and still come in, so points off the map are skipped; past
            // 2000 the search gives up.
            if (t > 2000) return std::nullopt;
            near = t;
            continue;
        }
        if (hoodGroundHeight(terrain, p.x, p.y) >= p.z) {
            far = t;
            break;
        }
        near = t;
    }
    if (far < 0) return std::nullopt;
    if (far == 1) near = 0;
    // far stays at or below the ground throughout. Twelve halvings shrink a step of 2 to 2 / 4096,
    // about 0.0005.
    for (int i = 0; i < 12; ++i) {
        const float middle = (near + far) / 2;
        const simd_float3 p = m4::add(eye, m4::scale(d, middle));
        if (hoodGroundHeight(terrain, p.x, p.y) >= p.z) far = middle;
        else near = middle;
    }
    const simd_float3 hit = m4::add(eye, m4::scale(d, far));
    return simd_float2{hit.x, hit.y};
}

}  // namespace qvt
