/*
 * Takes the program from its command line to its exit code. The entry point fills the services
 * record, settles the data folder and derives the game root from it, then hands over to a function
 * that opens the user folder, the video system and the window in that order. From there control
 * goes to a movie, a single lot package or the scene loop. Errors thrown on the way end in one
 * handler that prints them and returns 1; a missing or wrong data folder returns 2.
 */
#include <cstdio>
#include <exception>
#include <system_error>

#include "app/app.h"
#include "app/cursors.h"
#include "app/scenes.h"
#include "media/movie_player/movie_player.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/rules/vm_services.h"
#include "platform/crash_report.h"
#include "platform/environment.h"
#include "render/renderer.h"
#include "res/number_text.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// One size for the window, the movie renderer and exported movie frames.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The game root is counted from the data folder's last two elements, so every form of the
// same folder ("Res", "./DVData/Res", "x/DVData/Res/") is made absolute and normal first.
fs::path absoluteFolder(const fs::path& given) {
    // A trailing separator survives normalizing as an empty last element: "/g/DVData/Res/" would
    // have "/g/DVData/Res" as its parent and shift the game root by one level. The loop strips it,
    // and has_relative_path() stops it at "/", whose parent is "/" again.
    fs::path folder = fs::absolute(given).lexically_normal();
    while (!folder.empty() && folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

void reportMissingData(const fs::path& executable) {
    std::fputs(kUsage, stderr);
    // Empty when the program was started with no argv[0]; the text then falls back to "quolvet".
    const std::string name = executable.filename().string();
    const std::string text = "Dovemere game data was not found.\n\n"
                             "Put the quolvet folder inside your Dovemere folder (the one that contains DVData), "
                             "or start it with the data's path:\n" +
                             (name.empty() ? std::string("quolvet") : name) +
                             " \"/home/you/Games/Dovemere/DVData/Res\"";
    // Without a display the box shows nothing.
    std::fprintf(stderr, "%s\n", text.c_str());
    platform::showErrorMessage("quolvet", text);
}

// Everything after the data folder is known; the caller catches what it throws.
int run(App& app, const CommandLine& line) {
    app.args = line.args;
    for (const std::string& name : unknownSwitches(app.args))
        std::fprintf(stderr, "quolvet: unknown switch %s (ignored)\n", name.c_str());
    if (const auto shot = app.option("--screenshot")) app.screenshot = fs::path(*shot);

    // Comes before the user folder and the video system, so an export creates no user folder and
    // opens no window. A "--time" or "--frames" that is no number throws and ends the run with
    // exit code 1.
    if (const auto movie = app.option("--movie"); movie && app.screenshot) {
        const std::string sound = app.option("--sound-wav").value_or("");
        const double seconds = parseStod(app.option("--time").value_or("0"));
        const long frames = parseStol(app.option("--frames").value_or("1"));
        return exportMovieFrames(app.dataFolder, *movie, *app.screenshot, frames, seconds, kWidth, kHeight, sound);
    }

    fs::path userRoot = defaultUserRoot();
    // The later assignment wins: "--user-dir" over QVT_USER_DIR over the default.
    if (const auto dir = env::value("QVT_USER_DIR")) userRoot = *dir;
    if (const auto dir = app.option("--user-dir")) userRoot = *dir;
    app.userFolder = std::make_unique<UserFolder>(app.gameRoot, userRoot);
    app.settings = readGameSettings(*app.userFolder);
    app.settings.applyGraphics();

    if (!platform::initVideo()) {
        std::fprintf(stderr, "quolvet: SDL: %s\n", platform::lastError().c_str());
        return 1;
    }
    app.window = platform::Window::create("quolvet", kWidth, kHeight);
    if (!app.window) {
        std::fprintf(stderr, "quolvet: window: %s\n", platform::lastError().c_str());
        platform::quitVideo();
        return 1;
    }

    initMoviePlayback(app.dataFolder, !hasSwitch(app.args, "--no-audio"));

    if (const auto movie = app.option("--movie")) {
        {
            // The inner block destroys the renderer before the window it was given a pointer to is
            // reset.
            Renderer renderer(app.executableFolder / "shaders", kWidth, kHeight, app.window.get());
            playMovies({*movie}, {});
            runMovieLoop(renderer);
        }
        app.window.reset();
        platform::quitVideo();
        return 0;
    }

    // A lot package runs as one scene outside the loop: a next scene named by its exit is not
    // followed.
    if (line.lotPackage) {
        loadCursors(app, 1);
        Scene scene;
        scene.kind = Scene::packageScene;
        const SceneExit exit = runLot(app, *line.lotPackage, scene);
        app.window.reset();
        platform::quitVideo();
        return exit.exitCode;
    }
    return runSceneLoop(app);
}

}  // namespace

// Plays until no movie is left and returns true, or false once the user asks to quit. Events are
// drained before each frame, so a key press or click takes effect before the next picture.
bool runMovieLoop(Renderer& renderer) {
    while (moviePlaying()) {
        platform::InputEvent event;
        while (platform::pollEvent(event)) {
            if (event.kind == platform::InputEvent::Kind::quit) {
                // Quitting skips every queued movie, not just the current one, so none is still
                // playing when the caller gets false. The update after each skip lets the player
                // move on.
                while (moviePlaying()) {
                    skipMovie();
                    moviePlayback().update();
                }
                return false;
            }
            const bool skipKey = event.kind == platform::InputEvent::Kind::keyDown &&
                                 (event.scancode == platform::kScancodeReturn ||
                                  event.scancode == platform::kScancodeEscape ||
                                  event.scancode == platform::kScancodeSpace);
            if (skipKey || event.kind == platform::InputEvent::Kind::mouseButtonDown) skipMovie();
        }
        // No frame from the player means nothing new is presented.
        if (const RgbaImage* frame = moviePlayback().update()) renderer.presentImage(*frame);
    }
    return true;
}

int runMain(int argc, char** argv) {
    platform::installCrashReport();
    // Every VM copies the services record when it is built: it is filled first.
    placement::installVmServices(vm::defaultServices());
    hood::installVmServices(vm::defaultServices());
    const std::vector<std::string> argvList(argv, argv + argc);
    // Declared outside the try block so that the handler can still close the window. Scene locals
    // and renderers are unwound before the handler runs.
    App app;
    try {
        if (argc < 2) {
            const auto root = findDataFolder(executableFolder());
            if (!root) {
                reportMissingData(argvList.empty() ? fs::path() : fs::path(argvList[0]));
                return 2;
            }
            app.dataFolder = absoluteFolder(*root / "DVData" / "Res");
        } else {
            const std::string given = argvList[1];
            if (given == "--help" || given == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            }
            // Refused before anything is made: a switch written first or a mistyped path
            // would otherwise become a game root and a user folder.
            std::error_code error;
            // With the error code overload a path that cannot be examined counts as no folder
            // instead of throwing.
            if (!fs::is_directory(given, error)) {
                std::fprintf(stderr, "quolvet: %s: not a data folder\n", given.c_str());
                std::fputs(kUsage, stderr);
                return 2;
            }
            app.dataFolder = absoluteFolder(given);
        }
        // Two levels up: "/g/DVData/Res" gives "/g". This relies on absoluteFolder having removed
        // a trailing separator.
        app.gameRoot = app.dataFolder.parent_path().parent_path();
        app.executableFolder = executableFolder();
        return run(app, collectArguments(argvList));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: %s\n", error.what());
        if (app.window) {
            app.window.reset();
            platform::quitVideo();
        }
        return 1;
    }
}

}  // namespace qvt
