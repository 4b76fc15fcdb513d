// The scene functions and the loop that runs them. Each scene is given the App and its
// Scene, builds its state as locals, runs its own frame loop and returns a SceneExit.
#pragma once

#include <filesystem>

#include "app/app.h"
#include "app/scene.h"

namespace qvt {

SceneExit runMenu(App& app, const Scene& scene);
SceneExit runHood(App& app, const Scene& scene);
SceneExit runMorv(App& app, const Scene& scene);
// The lot scene over the lot package at lotPath.
SceneExit runLot(App& app, const std::filesystem::path& lotPath, const Scene& scene);

// Runs scenes from the one the arguments name until one names no next scene; returns the
// exit code of the last.
int runSceneLoop(App& app);

}  // namespace qvt
