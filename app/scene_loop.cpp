/*
 * Runs one scene after another until a scene's exit names no successor, then closes the window and
 * the video system. The arguments are rewritten between scenes, so the next scene does not repeat
 * scripted steps already used up.
 */
#include <cstdio>

#include "app/cursors.h"
#include "app/scenes.h"
#include "modes/hood/hood_lot_resolution.h"
#include "platform/window.h"

namespace qvt {

int runSceneLoop(App& app) {
    Scene scene = sceneFromArguments(app.args);
    // The default case would run the menu anyway; changing the kind here also makes the printed
    // scene name say so.
    if (scene.kind == Scene::packageScene) scene.kind = Scene::menuScene;
    int exitCode = 0;
    for (;;) {
        std::printf("quolvet: scene %s\n", sceneName(scene.kind));
        std::fflush(stdout);
        loadCursors(app, 1);
        SceneExit exit;
        switch (scene.kind) {
            case Scene::hoodScene:
                exit = runHood(app, scene);
                break;
            case Scene::lotScene: {
                const auto folder = app.neighborhoodFolder(scene.neighborhood);
                exit = runLot(app, resolveHoodLot(app.dataFolder, folder.string(), scene.lotId), scene);
                break;
            }
            case Scene::morvScene:
                exit = runMorv(app, scene);
                break;
            default:
                exit = runMenu(app, scene);
                break;
        }
        exitCode = exit.exitCode;
        if (!exit.next) break;
        app.args = argumentsForScene(app.args, *exit.next, exit.stepsConsumed);
        scene = *exit.next;
    }
    // The window belongs to the video system, so it goes first.
    app.window.reset();
    platform::quitVideo();
    return exitCode;
}

}  // namespace qvt
