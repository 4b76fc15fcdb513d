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

std::array<float, 4> parseCameraConstrain(std::string_view text) {
    std::array<float, 4> margins{};
    size_t start = 0;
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

std::optional<simd_float2> parsePivot(const char* text) {
    if (!text) return std::nullopt;
    float x = 0, y = 0;
    if (std::sscanf(text, "%f,%f", &x, &y) != 2) return std::nullopt;
    return simd_float2{x, y};
}

size_t nearestZoomIndex(const CameraConfig& preset, float distance) {
    if (preset.zoomLevels.empty()) return static_cast<size_t>(std::max(preset.defaultZoom, 0));
    size_t best = 0;
    for (size_t i = 1; i < preset.zoomLevels.size(); ++i)
        if (std::fabs(preset.zoomLevels[i] - distance) < std::fabs(preset.zoomLevels[best] - distance)) best = i;
    return best;
}

float hoodGroundHeight(const hood::Terrain& terrain, float x, float y) {
    return std::max(terrain.heightAt(x, y), terrain.waterHeight());
}

float HoodView::groundHeightAt(float x, float y) const { return hoodGroundHeight(terrain, x, y); }

std::unique_ptr<LotCamera> HoodView::makeCamera(const fs::path& camerasFile) const {
    return makeHoodCamera(camerasFile, terrain, savedView);
}

std::optional<simd_float2> HoodView::pickTerrain(const simd_float3& eye, const simd_float3& direction) const {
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
    const bool present = fs::exists(fs::symlink_status(constrainFile, error));
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("exists", constrainFile, error);
    if (present) margins = parseCameraConstrain(readTextFile(constrainFile));

    const float X = 10.0f * static_cast<float>(terrain.cellsX), Y = 10.0f * static_cast<float>(terrain.cellsY);
    camera->setBounds({X * margins[0], Y * margins[1]}, {X - X * margins[2], Y - Y * margins[3]});
    camera->setHeightFunction([&terrain](float x, float y) { return hoodGroundHeight(terrain, x, y); });

    float x = X * 0.5f, y = Y * 0.5f;
    if (savedView) {
        const int index = static_cast<int>(nearestZoomIndex(*preset, savedView->zoom));
        camera->zoomBy(index - preset->defaultZoom);
        camera->turnBy(savedView->yaw * 180.0f / 3.14159265358979323846f - camera->heading());
        x = savedView->pivot[0];
        y = savedView->pivot[1];
    }
    if (const auto pivot = parsePivot(std::getenv("QVT_HOOD_PIVOT"))) {
        x = pivot->x;
        y = pivot->y;
    }
    camera->setTarget({x, y, hoodGroundHeight(terrain, x, y), 1});
    camera->jumpToGoal();
    return camera;
}

float groundCeiling(const hood::Terrain& terrain) {
    // Off the grid the ground is 0; a NaN height is ground nowhere.
    float top = std::max(0.0f, terrain.waterHeight());
    for (const float h : terrain.heights)
        if (h > top) top = h;
    // Room for the rounding of the heights between vertices.
    return top + 1 + std::fabs(top) * 1e-4f;
}

std::optional<simd_float2> pickGround(const hood::Terrain& terrain, const simd_float3& eye, const simd_float3& direction,
                                      float ceiling) {
    const simd_float3 d = m4::normalise(direction);
    const float X = 10.0f * static_cast<float>(terrain.cellsX), Y = 10.0f * static_cast<float>(terrain.cellsY);
    float near = 0, far = -1;
    float t = 1;
    // No step above the ceiling meets the ground: a ray above it that never comes down finds
    // none, and one coming down skips its steps down to it, those up to 2000 only (past which
    // a step off the neighborhood gives up).
    if (eye.z > ceiling && d.z >= 0) return std::nullopt;
    if (eye.z > ceiling && d.z < 0) {
        const float above = std::floor(((ceiling - eye.z) / d.z - 1) / 2) - 1;
        if (above >= 1) {
            t = 1 + 2 * std::min(above, 999.0f);
            near = t - 2;
        }
    }
    for (; t <= 3999; t += 2) {
        const simd_float3 p = m4::add(eye, m4::scale(d, t));
        if (p.x < 0 || p.x > X || p.y < 0 || p.y > Y) {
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
