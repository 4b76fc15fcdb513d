// SceneLoading: a scene's loading screen while it builds its state. It starts the loading
// clip of the scene to load, draws it at most every 33 ms as the scene reports progress,
// and can write one picture of it ("--loading-shot", at "--loading-at" of the progress).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "ui/front/loading_screen.h"

namespace qvt {

struct App;
struct Scene;
class Renderer;

class SceneLoading {
public:
    // (the application, the renderer it draws with, the scene being loaded, whether the
    // next scene is character creation). A headless run that writes a screenshot and no
    // loading shot shows nothing. std::invalid_argument "invalid stof argument" for a
    // "--loading-at" that is no number.
    SceneLoading(App& app, Renderer& renderer, const Scene& scene, bool characterCreation);
    // Finishes a load still open.
    ~SceneLoading();
    SceneLoading(const SceneLoading&) = delete;
    SceneLoading& operator=(const SceneLoading&) = delete;

    // Progress from the scene's own load steps; keeps the screen alive.
    void advance(float fraction);
    // Ends the loading phase, once.
    void finishLoading();
    bool active() const { return active_; }

private:
    Renderer& renderer_;
    std::chrono::steady_clock::time_point start_;
    int64_t lastFrame_ = 0;
    std::filesystem::path shotPath_;
    float shotAt_ = 0.5f;
    bool active_ = false;
};

// The lot and family of the next scene as its loading screen shows them; empty for other
// scenes and whenever the neighborhood cannot be read.
LotEntry loadingEntryFor(App& app, const Scene& scene);

}  // namespace qvt
