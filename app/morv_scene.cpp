// The character-creation scene: the renderer, the studio's lighting, the sound and the
// MORV mode with its camera; one headless frame with its report and screenshot, or the
// interactive loop. A family saved when the scene came from a neighborhood goes back to it.
#include "app/morv_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/scene_loading.h"
#include "app/scenes.h"
#include "app/scripted_steps.h"
#include "lot/view/lot_camera.h"
#include "media/audio/sound_system.h"
#include "media/ui_screen.h"
#include "modes/morv/morv_mode.h"
#include "platform/file_write.h"
#include "platform/frame_pacing.h"
#include "platform/window.h"
#include "render/light_sets.h"
#include "render/lightmap/lighting_states.h"
#include "render/renderer.h"
#include "res/load_progress.h"
#include "scene/matrix.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

// Serves as the renderer's clear colour and as the background passed to renderToImage, so the
// window and the offscreen render agree.
constexpr simd_float4 kClear{0.33f, 0.36f, 0.45f, 1.0f};

// What the leave and family-saved callbacks change.
struct MorvLeave {
    // Points, like exit below, at a local of runMorv, so the struct must not be used after runMorv
    // returns.
    bool* running;
    const Scene* scene;
    SceneExit* exit;
};

// Ends the interactive loop and, when there is a return target, names the neighborhood scene to
// run next. It runs from both mode callbacks: onExit calls it directly, onFamilySaved after noting
// the family to select.
void morvFamilySaved(MorvLeave& leave) {
    *leave.running = false;
    // With no return target exit->next stays empty, which ends the scene loop as well as this
    // scene.
    if (leave.scene->returnTarget.empty()) return;
    // Starts from a default Scene, so nothing else of the current scene carries over: a return
    // target of "N001" gives kind 1 with neighborhood "N001" and an empty return target.
    Scene next;
    next.kind = Scene::hoodScene;
    next.neighborhood = leave.scene->returnTarget;
    leave.exit->next = next;
}

}  // namespace

// The function-local static is built on the first call and shared by later ones, so hooks set
// before runMorv are the ones its loop reads.
MorvLoopHooks& morvLoopHooks() {
    static MorvLoopHooks hooks;
    return hooks;
}

simd_float4x4 morvViewProjection(const LotCamera& camera, int width, int height) {
    // A height of 0 counts as 1, which keeps the division finite; 1280 by 720 gives about 1.78.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    return m4::multiply(camera.projection(aspect), camera.viewMatrix());
}

bool drawMorvUi(MorvMode& mode, Renderer& renderer, int width, int height) {
    UiScreen screen;
    // When the mode has nothing new to show, the overlay set by an earlier frame is left untouched
    // and the compositing is skipped.
    if (!mode.refreshScreen(width, height, screen)) return false;
    renderer.setOverlayImage(renderUiScreen(screen, {0, 0, 0, 0}), 0, 0, width, height);
    return true;
}

// Sets up in a fixed order: renderer, loading screen, lighting, sound, mode, callbacks, camera,
// then the script switches. After that it takes one of two paths, the headless frame when
// app.screenshot is set or the event loop otherwise. Both return the same exit, which the
// callbacks may already have filled in.
SceneExit runMorv(App& app, const Scene& scene) {
    // Works on a copy: the added "--morv-out" and the resolved "--morv-hood" path reach the mode
    // but not app.args.
    std::vector<std::string> args = app.args;
    if (!findOption(args, "--morv-out")) {
        const fs::path folder = app.userFolder ? app.userFolder->userRoot() / "morv-families" : app.executableFolder / "morv-families";
        args.push_back("--morv-out");
        args.push_back(folder.string());
    }
    // The family goes where "--hood" plays the same name: the user's copy of it.
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--morv-hood") args[i + 1] = app.neighborhoodFolder(args[i + 1]).string();

    unsigned width = 1280, height = 720;
    // Whatever sscanf cannot read keeps its default: "800x600" sets both numbers, "800" sets the
    // width and leaves 720. The clamp then holds each between 1 and 8192, so 0 becomes 1 and 9000
    // becomes 8192.
    if (const auto size = findOption(args, "--morv-size")) std::sscanf(size->c_str(), "%ux%u", &width, &height);
    width = std::clamp(width, 1u, 8192u);
    height = std::clamp(height, 1u, 8192u);
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    Renderer renderer(app.executableFolder / "shaders", w, h, app.window.get());
    std::printf("quolvet: GPU %s\n", renderer.driverName().c_str());
    // Declared after the renderer because it keeps a reference to it; being destroyed first, it
    // also closes the loading screen if anything below throws.
    SceneLoading loading(app, renderer, scene, true);
    ResourceIndex& index = app.indexFolder();
    loading.advance(0.3f);

    // A key light over a grey sky until the game's lighting says otherwise, so that a game
    // without a "MORV" state still shows its Tavis.
    {
        LightSet set;
        set.ambient = {0.45f, 0.45f, 0.48f, 0};
        DirectionalLight key;
        // Scales the direction to unit length: the root of 0.1225 + 1 + 0.81 is about 1.39, which
        // gives roughly (0.25, 0.72, 0.65).
        const float length = std::sqrt(0.35f * 0.35f + 1.0f + 0.9f * 0.9f);
        key.direction = {0.35f / length, 1.0f / length, 0.9f / length, 0};
        key.color = {0.75f, 0.7125f, 0.6375f, 0};
        set.directionalLights.push_back(key);
        renderer.setLightSets({set, set});
    }
    try {
        const LightingStates lighting = loadLightingStates(app.dataFolder / "Lights" / "Lighting.txt");
        const std::optional<std::string> chosen = findOption(args, "--lighting");
        if (const LightingState* state = lighting.state(chosen.value_or("MORV"))) {
            renderer.setLighting(*state);
            // The extra key light goes with the default "MORV" state; a state picked with
            // "--lighting" is shown as the script defines it.
            if (!chosen) {
                LightSet set = makeLightSet(*state, true);
                DirectionalLight key;
                const float length = std::sqrt(0.35f * 0.35f + 1.0f + 0.9f * 0.9f);
                key.direction = {0.35f / length, 1.0f / length, 0.9f / length, 0};
                key.color = {0.75f, 0.7125f, 0.6375f, 0};
                key.specular = 1.0f;
                set.directionalLights.push_back(key);
                renderer.setLightSets({set, set});
            }
        }
    } catch (const std::exception&) {
        // Without the lighting script the renderer keeps its own lighting.
    }

    // Declared before the mode, so it outlives the mode whose onPlaySound callback refers to it.
    SoundSystem sound(app.dataFolder, {.muted = false, .startOutput = !hasSwitch(app.args, "--no-audio")});
    applyVolumes(sound, app.settings);
    MorvMode mode(renderer, index, app.gameRoot, args);
    loading.advance(0.9f);

    SceneExit exit;
    bool running = true;
    MorvLeave leave{&running, &scene, &exit};
    mode.onPlaySound = [&sound](const std::string& name) { sound.playUiSound(name); };
    mode.onExit = [&leave] { morvFamilySaved(leave); };
    // Without a return target a save is just reported and the scene goes on. With one, the
    // family's id is left in app for the neighborhood scene before the loop is told to stop.
    mode.onFamilySaved = [&app, &leave, &scene](uint32_t id) {
        std::printf("quolvet: morv: family %u saved\n", id);
        std::fflush(stdout);
        if (scene.returnTarget.empty()) return;
        app.familyToSelect = id;
        app.familyToSelectPending = true;
        morvFamilySaved(leave);
    };
    const std::unique_ptr<LotCamera> camera = mode.makeCamera();
    renderer.setClearColor(kClear);
    mode.resize(w, h);
    camera->viewportWidth = static_cast<float>(w);
    camera->viewportHeight = static_cast<float>(h);
    if (app.window) app.window->setTitle(mode.title());
    // Comes after the callbacks are set, since a switch may save a family: running can then be
    // false and exit.next filled before either path below begins.
    mode.applyScriptSwitches(args);
    // The mode reads the scene's "--click" steps itself.
    for (const ScriptedStep& step : parseScriptedSteps(app.args))
        if (step.kind == ScriptedStep::click) ++exit.stepsConsumed;

    if (app.screenshot) {
        loading.finishLoading();
        // A family saved by the switches already chose the next scene, so no report or screenshot
        // is made.
        if (exit.next) return exit;
        // No loop runs here to ease the camera along, so it is put at its goal directly, and again
        // after the update in case that moved the goal.
        camera->jumpToGoal();
        mode.update(0.5);
        camera->jumpToGoal();
        const fs::path report = app.screenshot->parent_path() / "frame_morv.txt";
        std::ostringstream text;
        for (const std::string& line : mode.statusLines()) {
            std::printf("quolvet: %s\n", line.c_str());
            text << line << "\n";
        }
        const simd_float4x4 viewProjection = morvViewProjection(*camera, w, h);
        const RgbaImage offscreen = renderer.renderToImage(w, h, {camera->viewMatrix(), camera->projection(static_cast<float>(w) / static_cast<float>(h))}, kClear);
        text << "offscreen " << offscreen.width << "x" << offscreen.height << "\n";
        drawMorvUi(mode, renderer, w, h);
        renderer.setCameraPosition(camera->eyePosition());
        std::error_code error;
        if (app.screenshot->has_parent_path()) fs::create_directories(app.screenshot->parent_path(), error);
        const std::string body = text.str();
        // The report is written before the screenshot, so it exists even when saving the image
        // fails and the exit code becomes 1.
        replaceFileAtomically(report, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
        if (renderer.saveScreenshot(*app.screenshot, viewProjection)) {
            std::printf("quolvet: wrote %s\n", app.screenshot->string().c_str());
        } else {
            exit.exitCode = 1;
        }
        std::fflush(stdout);
        return exit;
    }

    platform::startTextInput();
    loading.finishLoading();
    // Needed besides finishLoading, which returns early when no loading screen was active and
    // would leave the progress incomplete.
    LoadProgress::complete();
    const auto start = std::chrono::steady_clock::now();
    auto previous = start;
    bool leftDown = false;
    // Paced unless a test has set the beforePoll hook by this point.
    platform::FramePacer pacer(!morvLoopHooks().beforePoll);
    while (running) {
        if (morvLoopHooks().beforePoll) morvLoopHooks().beforePoll(mode, running);
        platform::InputEvent event;
        while (running && platform::pollEvent(event)) {
            using Kind = platform::InputEvent::Kind;
            const bool ctrl = (event.modifiers & platform::kModCtrl) != 0;
            switch (event.kind) {
                case Kind::quit:
                    running = false;
                    break;
                case Kind::keyDown:
                    // Key code 53 is Escape. It stops the loop without going through
                    // morvFamilySaved, so it names no next scene.
                    if (keyCodeFor(event.scancode) == 53) running = false;
                    else mode.keyDown(keyCodeFor(event.scancode), "", ctrl);
                    break;
                case Kind::keyUp:
                    mode.keyUp(keyCodeFor(event.scancode));
                    break;
                case Kind::text:
                    // Typed characters arrive as text events without a key code, while key events
                    // pass an empty text; the mode therefore gets the two through one method but
                    // never both in one call.
                    mode.keyDown(kNoKey, event.text, ctrl);
                    break;
                case Kind::mouseMotion:
                    // Motion is forwarded just between a left press and its release, so the mode
                    // sees drags and not hovering.
                    if (leftDown) mode.mouseMoved({event.x, event.y});
                    break;
                case Kind::mouseButtonDown:
                    if (event.button == platform::kButtonLeft) {
                        leftDown = true;
                        mode.mouseDown({event.x, event.y});
                    }
                    break;
                case Kind::mouseButtonUp:
                    if (event.button == platform::kButtonLeft) {
                        leftDown = false;
                        mode.mouseUp({event.x, event.y});
                    }
                    break;
                case Kind::mouseWheel:
                    camera->wheelZoom(event.preciseY);
                    break;
                default:
                    break;
            }
        }
        // Skips the drawing once an event or a callback has stopped the loop.
        if (!running) break;
        const auto now = std::chrono::steady_clock::now();
        // The camera takes the seconds since the previous frame, the mode the seconds since the
        // loop began; swapping them would break both.
        camera->update(std::chrono::duration<double>(now - previous).count());
        previous = now;
        mode.update(std::chrono::duration<double>(now - start).count());
        drawMorvUi(mode, renderer, w, h);
        renderer.setCameraPosition(camera->eyePosition());
        if (!presentFrame(renderer, morvViewProjection(*camera, w, h))) running = false;
        pacer.endFrame();
    }
    platform::stopTextInput();
    return exit;
}

}  // namespace qvt
