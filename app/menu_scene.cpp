/*
 * Runs the main menu as a scene of its own, from the intro movies to the choice of what comes
 * next. Clicks from the window and from scripted steps both go through mainMenuAction, which acts
 * on a MenuContext of pointers to runMenu's locals. An action leaves the menu by clearing the
 * shared running flag, with exit.next filled in unless the player quits. With a screenshot
 * requested, the steps are played and one picture is saved; otherwise a loop draws on demand.
 */
#include "app/menu_scene.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/scene_loading.h"
#include "app/scenes.h"
#include "app/scripted_steps.h"
#include "app/user_folder.h"
#include "media/audio/sound_system.h"
#include "media/movie_player/movie_player.h"
#include "media/ui_screen.h"
#include "platform/frame_pacing.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "ui/front/tutorial_episodes.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kTutorial = "Tutorial";
// How long a menu with nothing to draw waits for an event before it looks again.
constexpr int kIdleWaitMs = 100;

Scene nextScene(int kind, std::string neighborhood, uint32_t lot = 0) {
    Scene next;
    next.kind = kind;
    next.neighborhood = std::move(neighborhood);
    next.lotId = lot;
    return next;
}

// A neighborhood played from this menu: a load that fails comes back to the menu as it is.
Scene hoodFromMenu(const Scene& menu, std::string neighborhood) {
    Scene next = nextScene(Scene::hoodScene, std::move(neighborhood));
    next.fromMenu = true;
    next.returnFlag = menu.returnFlag;
    next.returnTarget = menu.returnTarget;
    return next;
}

// Replaces the user's copy of the episode's neighborhood, then leaves for its lot. The name check
// has to come before the replacement. A refused name returns early, so the menu stays open, with
// no next scene set.
void startTutorial(MenuContext& context, const TutorialEpisode& episode) {
    std::printf("quolvet: main menu: tutorial %d \"%s\": %s lot %u\n", episode.episode, episode.title.c_str(),
                episode.neighborhood.c_str(), static_cast<unsigned>(episode.lot));
    // The name comes from the game's episode file and names a folder of the user's that is
    // removed whole: only one plain folder name is taken.
    if (!isPlainFolderName(episode.neighborhood)) {
        std::fprintf(stderr, "quolvet: tutorial: \"%s\" is not a neighborhood's folder name\n",
                     episode.neighborhood.c_str());
        return;
    }
    try {
        context.app->userFolder->replaceUserNeighborhood(episode.neighborhood);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: tutorial: %s\n", error.what());
    }
    // Set after the catch, so it is reached whether or not the replacement threw.
    context.exit->next = nextScene(Scene::lotScene, episode.neighborhood, static_cast<uint32_t>(episode.lot));
    *context.running = false;
}

}  // namespace

// Maps one click to its outcome. The size is set before the click is tested, so that the point is
// read in the same 1280 by 720 space the menu is drawn in.
void mainMenuAction(MenuContext& context, float x, float y) {
    MainMenu& menu = *context.menu;
    menu.requestedWidth = kWidth;
    menu.requestedHeight = kHeight;
    // Set for any click, even one that hits nothing, so the menu is drawn again afterwards.
    menu.rebuild = true;
    switch (menu.click(x, y)) {
        case MenuAction::playNeighborhood:
            std::printf("quolvet: main menu: play %s\n", menu.chosenName.c_str());
            context.exit->next = hoodFromMenu(*context.scene, menu.chosenName);
            *context.running = false;
            break;
        case MenuAction::playTutorial:
            // Null when no episode is selected; the menu then stays as it is.
            if (const TutorialEpisode* episode = menu.selectedTutorial()) startTutorial(context, *episode);
            break;
        case MenuAction::returnToScene:
            // Goes back to the neighborhood named by returnTarget, and hoodFromMenu passes the
            // return values on in case its load fails.
            context.exit->next = hoodFromMenu(*context.scene, context.scene->returnTarget);
            *context.running = false;
            break;
        case MenuAction::quit:
            std::printf("quolvet: main menu: quit\n");
            *context.running = false;
            break;
        default:
            break;
    }
    // Makes the printed lines visible now, before another scene starts loading.
    std::fflush(stdout);
}

// Renders the menu on a transparent ground and sets it as an overlay over the full 1280 by 720
// area, so the clear color shows wherever the menu draws nothing.
void drawMenuUi(MenuContext& context) {
    const UiScreen screen = context.menu->screen(kWidth, kHeight);
    context.renderer->setOverlayImage(renderUiScreen(screen, {0, 0, 0, 0}), 0, 0, kWidth, kHeight);
}

SceneExit runMenu(App& app, const Scene& scene) {
    SceneExit exit;
    Renderer renderer(app.executableFolder / "shaders", kWidth, kHeight, app.window.get());
    std::printf("quolvet: GPU %s\n", renderer.driverName().c_str());

    // The flag lives in app and is set before playback, so coming back to the menu does not play
    // the intro again. A run for a screenshot skips it.
    if (!app.introPlayed && !app.screenshot) {
        app.introPlayed = true;
        playMovies(introMovies(), {});
        // Playback that reports false ends the run: exit has no next scene at this point.
        if (!runMovieLoop(renderer)) return exit;
    }

    SceneLoading loading(app, renderer, scene, false);
    ResourceIndex& index = app.indexFolder();
    loading.advance(0.6f);

    UserFolder& user = *app.userFolder;
    // The tutorial's neighborhood is kept out of the playable entries, because its episodes are
    // offered separately through setTutorials.
    std::vector<fs::path> folders;
    for (const std::string& name : user.gameNeighborhoodNames())
        if (name != kTutorial) folders.push_back(user.neighborhoodFolder(name));
    MainMenu menu(index, app.dataFolder, buildMenuEntries(folders), scene.returnFlag);
    // An empty path stands for a user who has no copy of the tutorial yet.
    const fs::path tutorialCopy = user.hasUserNeighborhood(kTutorial) ? user.neighborhoodsFolder() / kTutorial : fs::path();
    menu.setTutorials(readTutorialEpisodes(app.dataFolder, tutorialCopy));
    // Filled when a neighborhood started from this menu failed to load, so that the player learns
    // why the menu is back.
    if (!scene.failure.empty()) menu.showFailure(scene.neighborhood, scene.failure);

    SoundSystem sound(app.dataFolder, {.muted = false, .startOutput = !hasSwitch(app.args, "--no-audio")});
    applyVolumes(sound, app.settings);
    menu.playUiSound = [&sound](const std::string& name) { sound.playUiSound(name); };

    renderer.setClearColor({0, 0, 0, 1});
    if (app.window) app.window->setTitle("quolvet");
    menu.requestedWidth = kWidth;
    menu.requestedHeight = kHeight;
    // Laid out once first, so that each entry's place is known.
    menu.screen(kWidth, kHeight);
    // Asks for a rebuild after the layout above, so that the loop's first pass draws the menu.
    menu.rebuild = true;
    for (size_t i = 0; i < menu.entries().size(); ++i) {
        // entryRects runs parallel to entries and is read by the same index, which is why the
        // layout must have happened before.
        const std::array<float, 4>& r = menu.entryRects()[i];
        std::printf("quolvet: main menu: %s at (%.0f, %.0f)-(%.0f, %.0f)\n", menu.entries()[i].name.c_str(),
                    static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2]),
                    static_cast<double>(r[3]));
    }
    if (!menu.scriptsLoaded()) std::fprintf(stderr, "quolvet: main menu: scripts missing\n");
    std::fflush(stdout);

    bool running = true;
    // Holds pointers to locals of this function, so neither the context nor a hook that received
    // it may keep them past the return.
    MenuContext context{&menu, &app, &exit, &running, &scene, &renderer};
    if (app.screenshot) {
        // Selections are made before the steps, so a scripted click can act on them. Text that is
        // not a number makes std::stoi throw.
        if (const auto n = app.option("--menu-select")) menu.selectNeighborhood(std::stoi(*n));
        if (const auto n = app.option("--menu-learn")) menu.selectTutorial(std::stoi(*n));
        const std::vector<ScriptedStep> steps = parseScriptedSteps(app.args);
        for (size_t i = 0; i < steps.size() && running; ++i) {
            exit.stepsConsumed = i + 1;
            if (steps[i].kind == ScriptedStep::click) mainMenuAction(context, steps[i].x, steps[i].y);
        }
        loading.finishLoading();
        // A step that chose a scene or quit ends the run here, without a picture.
        if (exit.next || !running) return exit;
        drawMenuUi(context);
        std::error_code error;
        // A bare file name has no parent folder to create. An error here is not reported on its
        // own; it shows up when the screenshot cannot be saved.
        if (app.screenshot->has_parent_path()) fs::create_directories(app.screenshot->parent_path(), error);
        if (renderer.saveScreenshot(*app.screenshot, simd_float4x4{})) {
            std::printf("quolvet: wrote %s\n", app.screenshot->string().c_str());
        } else {
            exit.exitCode = 1;
        }
        return exit;
    }

    loading.finishLoading();
    // Without its scripts the menu shows nothing to click, and the window could only be
    // closed: the run ends, with the warning above.
    if (!menu.scriptsLoaded()) {
        exit.exitCode = 1;
        return exit;
    }
    const MenuLoopHooks& hooks = menuLoopHooks();
    // Frames are paced only when neither hook is set. This is read once, so hooks that are to
    // switch pacing off must be in place before the loop starts.
    platform::FramePacer pacer(!hooks.beforePoll && !hooks.afterFrame);
    // Nothing in the menu moves by itself: a frame is drawn when a click or the window asks
    // for one (or a movie plays), and meanwhile the loop sleeps on the window's events.
    bool redraw = true, movie = false;
    while (running) {
        // Runs before the idle test, so a redraw that the hook asks for through menu.rebuild is
        // served in this pass instead of waiting for an event.
        if (hooks.beforePoll) hooks.beforePoll(context);
        // The frame after a movie shows the menu again.
        if (movie && !moviePlaying()) redraw = true;
        // Must follow the test above, which compares the previous pass's value with the present
        // state to notice that a movie has just ended.
        movie = moviePlaying();
        platform::InputEvent event;
        // With nothing to draw, the loop sleeps up to 100 ms for an event. Otherwise it only
        // polls, so drawing is not held up. Either way the events already queued are then drained
        // in one pass.
        const bool idle = !redraw && !menu.rebuild && !movie;
        bool pending = idle ? platform::waitEvent(event, kIdleWaitMs) : platform::pollEvent(event);
        for (; pending; pending = platform::pollEvent(event)) {
            if (event.kind == platform::InputEvent::Kind::quit) running = false;
            else if (event.kind == platform::InputEvent::Kind::windowExposed) redraw = true;
            else if (event.kind == platform::InputEvent::Kind::mouseButtonDown && event.button == platform::kButtonLeft)
                mainMenuAction(context, event.x, event.y);
        }
        if (!running) break;
        // Worked out before drawing, because drawMenuUi and the line after it can reset the flags
        // it is made of. During a movie a frame is presented without drawing the menu again.
        const bool present = redraw || menu.rebuild || movie;
        if (menu.rebuild || redraw) drawMenuUi(context);
        redraw = false;
        if (present && !presentFrame(renderer, simd_float4x4{})) break;
        // Called on passes without a frame too, with present telling the hook which kind it was.
        if (hooks.afterFrame) hooks.afterFrame(present);
        // A pass without a frame has already waited for events and needs no pacing.
        if (present) pacer.endFrame();
    }
    return exit;
}

// One set of hooks for the whole process, made on the first call. The reference returned stays
// valid, so hooks can be set through it before runMenu is called.
MenuLoopHooks& menuLoopHooks() {
    static MenuLoopHooks hooks;
    return hooks;
}

}  // namespace qvt
