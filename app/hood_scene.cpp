/*
 * Runs the neighborhood scene from opening its folder to the choice of what follows. runHood opens
 * the HoodMode, connects its callbacks, the UI and the options to the app, and hands over to
 * runHeadless when a screenshot is asked for, else to runInteractive. The callbacks leave a scene
 * through SceneRequests, which stores the next scene in the SceneExit and clears the running flag
 * that both loops test. Quitting clears the flag alone, so no next scene is set.
 */
#include "app/hood_scene.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/cursors.h"
#include "app/game_settings.h"
#include "app/scene_loading.h"
#include "app/scenes.h"
#include "app/scripted_steps.h"
#include "media/audio/sound_system.h"
#include "media/ui_screen.h"
#include "modes/hood/hood_mode.h"
#include "platform/quit_signals.h"
#include "platform/frame_pacing.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "scene/body_parts.h"
#include "scene/matrix.h"
#include "ui/front/head_shot.h"
#include "ui/front/offscreen_pictures.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// One fixed view size serves the renderer, the UI image and the pointer coordinates. The aspect
// ratio in hoodViewProjection is 1280 / 720 written out and has to change with it.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kViewWidth = 1280, kViewHeight = 720;

// Scancodes of the keys the scene reads.
enum : int {
    kKeyA = 4, kKeyD = 7, kKeyE = 8, kKeyQ = 20, kKeyS = 22, kKeyW = 26, kKeyX = 27, kKeyY = 28, kKeyZ = 29,
    kKeyComma = 54, kKeyPeriod = 55, kKeyF1 = 58, kKeyF2 = 59, kKeyF3 = 60, kKeyF4 = 61, kKeyF5 = 62,
    kKeyRight = 79, kKeyLeft = 80, kKeyDown = 81, kKeyUp = 82, kKeyPadMinus = 86, kKeyPadPlus = 87, kKeyEscape = 41,
};

// Flags rather than events, because the camera pans on every frame for as long as a key is down.
// The letter and the arrow of a direction share one flag.
struct HeldKeys {
    bool left = false, right = false, down = false, up = false;
};

// The held flag of a camera key, or null.
bool* heldFlag(HeldKeys& held, int scancode) {
    switch (scancode) {
        case kKeyA:
        case kKeyLeft: return &held.left;
        case kKeyD:
        case kKeyRight: return &held.right;
        case kKeyS:
        case kKeyDown: return &held.down;
        case kKeyW:
        case kKeyUp: return &held.up;
        default: return nullptr;
    }
}

struct HoodUiCounts {
    size_t windows = 0, drawn = 0;
};

// Draws the whole UI into one image, starting from transparent, and lays it over the 3D view. The
// counts are those of this drawing.
void drawHoodUi(HoodUi& ui, Renderer& renderer, HoodUiCounts& counts) {
    const UiScreen screen = ui.screen(kWidth, kHeight);
    counts.windows = screen.windows;
    counts.drawn = screen.drawn;
    renderer.setOverlayImage(renderUiScreen(screen, {0, 0, 0, 0}), 0, 0, kWidth, kHeight);
}

// The cursor of what the pointer is over: the arrow over the UI, else the tool's.
int hoodCursor(HoodMode& mode, const LotCamera& camera, float x, float y) {
    const HoodStatus status = mode.status(camera, x, y, kViewWidth, kViewHeight);
    CursorContext context;
    context.mode = status.mode;
    context.overUi = status.overUi;
    context.hoodTool = status.toolKind;
    // A lot being placed counts as active even with no lot under the pointer.
    context.hoodActive = status.overLot || status.placingLot;
    context.hoodPlacing = status.placingLot;
    // Rotation is reported only together with placing, so cursorFrame then picks a corner cursor
    // by the facing. Any other drag keeps the tool's cursor.
    context.hoodRotating = status.dragging && status.placingLot;
    context.hoodQuadrant = status.facing;
    return cursorFrame(context);
}

// Offers the key to one user after another and stops at the first that takes it: text field,
// function keys, undo, lot placement, held camera keys, single camera steps. The order matters
// because Z, comma and period have more than one meaning.
void keyDown(HoodMode& mode, LotCamera& camera, HeldKeys& held, const platform::InputEvent& event) {
    const int key = event.scancode;
    HoodUi& ui = *mode.ui;
    const bool textFocus = ui.bins->lotNameFieldActive() || (ui.storyIsOpen() && ui.storyIsEditing());
    if (textFocus) {
        // Only keys with an editing code go to the field from here; characters arrive as text
        // events. All other keys are dropped, so typing a name neither moves the camera nor opens
        // panels.
        if (const int code = keyCodeFor(key); code != kNoKey) mode.textInput(code, "");
        return;
    }
    switch (hoodFunctionKey(key)) {
        case HoodCommand::familyBin:
            ui.bins->togglePanel(HoodBins::familyBin);
            ui.dirty = true;
            return;
        case HoodCommand::lotsBin:
            ui.bins->togglePanel(HoodBins::lotsAndHouses);
            ui.dirty = true;
            return;
        case HoodCommand::decorations:
            ui.bins->togglePanel(HoodBins::decorations);
            ui.dirty = true;
            // The toggle may just as well have closed the panel, so the pictures are fetched only
            // when it is open now.
            if (ui.bins->openPanel() == HoodBins::decorations) ui.prefetchDecorations();
            return;
        case HoodCommand::story:
            ui.showStory(!ui.storyIsOpen(), false);
            return;
        case HoodCommand::options:
            ui.bins->togglePanel(HoodBins::optionsMenu);
            ui.dirty = true;
            return;
        default:
            break;
    }
    const bool ctrl = (event.modifiers & platform::kModCtrl) != 0;
    // Has to come before the camera keys, where Z alone zooms in. Y redoes and Z undoes.
    if (ctrl && (key == kKeyY || key == kKeyZ) && ui.bins->openPanel() == HoodBins::decorations) {
        mode.undoOrRedo(key == kKeyY);
        return;
    }
    // During a placement these two keys turn the lot; otherwise they fall through to the camera
    // rotation below.
    if (mode.isPlacing() && (key == kKeyComma || key == kKeyPeriod)) {
        mode.turnPlacement(key == kKeyPeriod ? 1 : -1);
        return;
    }
    if (bool* flag = heldFlag(held, key)) {
        *flag = true;
        return;
    }
    switch (key) {
        case kKeyE:
        case kKeyPeriod: camera.snapRotation(1); break;
        case kKeyQ:
        case kKeyComma: camera.snapRotation(-1); break;
        case kKeyZ:
        case kKeyPadPlus: camera.zoomBy(1); break;
        case kKeyX:
        case kKeyPadMinus: camera.zoomBy(-1); break;
        case kKeyEscape: mode.cancel(); break;
        default: break;
    }
}

// Prints each lot whose centre is on the screen, where it is.
void printLotPositions(const HoodMode& mode, const LotCamera& camera) {
    const simd_float4x4 viewProjection = hoodViewProjection(camera);
    for (const HoodLot& lot : mode.view->lots) {
        const simd_float4 centre = mode.view->lotCentre(lot);
        const simd_float4 clip = m4::apply(viewProjection, {centre.x, centre.y, centre.z, 1});
        // A centre behind the eye has no place on the screen, and dividing by its w would mirror
        // it into view. The negated test also rejects NaN.
        if (!(clip.w > 0)) continue;
        // Maps -1 to 1 onto the view, with y turned over because the screen counts down from the
        // top: 0.5, 0.5 becomes (960, 180).
        const float x = (clip.x / clip.w + 1) * 0.5f * kViewWidth;
        const float y = (1 - clip.y / clip.w) * 0.5f * kViewHeight;
        if (!(x >= 0 && x < kViewWidth && y >= 0 && y < kViewHeight)) continue;
        std::printf("quolvet: lot %u \"%s\" at (%.0f, %.0f)\n", lot.id, lot.name.c_str(), static_cast<double>(x),
                    static_cast<double>(y));
    }
}

void runHeadless(App& app, HoodMode& mode, LotCamera& camera, Renderer& renderer, SceneExit& exit, bool& running,
                 SceneLoading& loading) {
    mode.applyScriptSwitches(camera, kViewWidth, kViewHeight);
    // No frames run here to move the camera gradually, so it takes its final place at once. The
    // printed positions and the clicks then refer to the same view as the picture.
    camera.jumpToGoal();
    printLotPositions(mode, camera);
    std::fflush(stdout);
    const std::vector<ScriptedStep> steps = parseScriptedSteps(app.args);
    for (size_t i = 0; i < steps.size() && running; ++i) {
        // Counted before the step runs, and for steps that are not clicks too: when the third step
        // leaves the scene, 3 are consumed.
        exit.stepsConsumed = i + 1;
        if (steps[i].kind != ScriptedStep::click) continue;
        mode.mouseDown(camera, steps[i].x, steps[i].y, kViewWidth, kViewHeight);
        mode.mouseUp(camera, steps[i].x, steps[i].y);
        std::fflush(stdout);
    }
    loading.finishLoading();
    // A click that led to another scene leaves no picture here. One that only quit still does, as
    // next is then empty.
    if (exit.next) return;
    HoodUiCounts counts;
    drawHoodUi(*mode.ui, renderer, counts);
    std::printf("quolvet: neighborhood UI %zu windows, %zu drawn\n", counts.windows, counts.drawn);
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    // The error is not looked at; whether the picture could be written is judged by saveScreenshot
    // alone.
    std::error_code error;
    if (app.screenshot->has_parent_path()) fs::create_directories(app.screenshot->parent_path(), error);
    if (renderer.saveScreenshot(*app.screenshot, hoodViewProjection(camera))) {
        std::printf("quolvet: wrote %s\n", app.screenshot->string().c_str());
    } else {
        exit.exitCode = 1;
    }
    std::fflush(stdout);
}

void runInteractive(App& app, HoodMode& mode, LotCamera& camera, Renderer& renderer, bool& running,
                    SceneLoading& loading) {
    // SIGINT and SIGTERM end the scene in order, as the window's close does.
    const platform::QuitSignals signals;
    // Paired with stopTextInput after the loop, so leaving the loop has to be a break or a cleared
    // flag, not a return.
    platform::startTextInput();
    auto last = std::chrono::steady_clock::now();
    loading.finishLoading();
    // Reads the cursor files before the first frame and starts with the arrow.
    loadCursors(app, 0);
    HeldKeys held;
    bool leftDown = false, rightDown = false;
    // The last known pointer place is kept because the cursor is chosen on every frame, and a
    // moving camera changes what lies under a mouse at rest.
    float pointerX = 0, pointerY = 0;
    HoodUiCounts counts;
    // Tests step the loop themselves, unpaced.
    platform::FramePacer pacer(!hoodLoopHooks().beforePoll);
    while (running) {
        if (hoodLoopHooks().beforePoll) hoodLoopHooks().beforePoll(mode, running);
        platform::InputEvent event;
        // Takes all waiting events before drawing. Testing running as well keeps later events from
        // a scene that has just been left.
        while (running && platform::pollEvent(event)) {
            using Kind = platform::InputEvent::Kind;
            switch (event.kind) {
                case Kind::quit:
                    running = false;
                    break;
                case Kind::keyDown:
                    keyDown(mode, camera, held, event);
                    break;
                case Kind::keyUp:
                    // Not held back by text editing: a key pressed before a field became active
                    // must still be released, or the camera would go on panning.
                    if (bool* flag = heldFlag(held, event.scancode)) *flag = false;
                    break;
                case Kind::text: {
                    HoodUi& ui = *mode.ui;
                    if (ui.bins->lotNameFieldActive() || (ui.storyIsOpen() && ui.storyIsEditing()))
                        mode.textInput(kNoKey, event.text);
                    break;
                }
                case Kind::mouseMotion:
                    pointerX = event.x;
                    pointerY = event.y;
                    // A motion is a drag or a plain move by the left button alone; the right
                    // button turns the camera in addition.
                    if (leftDown) mode.mouseDragged(camera, event.x, event.y, kViewWidth, kViewHeight);
                    else mode.mouseMoved(camera, event.x, event.y, kViewWidth, kViewHeight);
                    if (rightDown) camera.rotateInput(event.xrel, event.yrel);
                    break;
                case Kind::mouseButtonDown:
                    if (event.button == platform::kButtonLeft) {
                        leftDown = true;
                        mode.mouseDown(camera, event.x, event.y, kViewWidth, kViewHeight);
                    } else if (event.button == platform::kButtonRight) {
                        rightDown = true;
                    }
                    break;
                case Kind::mouseButtonUp:
                    if (event.button == platform::kButtonLeft) {
                        leftDown = false;
                        mode.mouseUp(camera, event.x, event.y);
                    } else if (event.button == platform::kButtonRight) {
                        rightDown = false;
                    }
                    break;
                case Kind::mouseWheel:
                    camera.wheelZoom(event.preciseY);
                    break;
                default:
                    break;
            }
            if (!running) break;
        }
        // Once the scene is left, no further frame is drawn.
        if (!running) break;
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        // Opposite keys cancel out: right and left together give 1 - 1 = 0.
        camera.pan(static_cast<float>(held.right) - static_cast<float>(held.left),
                   static_cast<float>(held.up) - static_cast<float>(held.down));
        camera.update(seconds);
        drawHoodUi(*mode.ui, renderer, counts);
        // Cheap to repeat: the files are read only once in a video session, and a cursor already
        // shown is not set again.
        loadCursors(app, hoodCursor(mode, camera, pointerX, pointerY));
        renderer.setCameraPosition(camera.eyePosition());
        renderer.setViewMatrix(camera.viewMatrix());
        if (!presentFrame(renderer, hoodViewProjection(camera))) running = false;
        pacer.endFrame();
    }
    platform::stopTextInput();
}

}  // namespace

// One set of hooks for the process. runInteractive decides on pacing from beforePoll as its loop
// starts, so a hook has to be installed before that.
HoodLoopHooks& hoodLoopHooks() {
    static HoodLoopHooks hooks;
    return hooks;
}

// A second request before the loop ends replaces the first. The scene is copied, so the caller may
// pass the one that is running.
void SceneRequests::requestScene(const Scene& next) {
    if (exit->next) *exit->next = next;
    else exit->next.emplace(next);
    *running = false;
}

void SceneRequests::requestLotScene(uint32_t lotId) {
    // Starts from a fresh Scene, so nothing of the present one is carried over but the
    // neighborhood, in the form this scene was given it.
    Scene next;
    next.kind = Scene::lotScene;
    next.neighborhood = scene->neighborhood;
    next.lotId = lotId;
    requestScene(next);
}

void SceneRequests::requestMorvScene(const fs::path& folder) {
    Scene next;
    next.kind = Scene::morvScene;
    // The new scene gets the folder passed in, while returnTarget keeps the neighborhood as this
    // scene was given it.
    next.neighborhood = folder.string();
    next.returnTarget = scene->neighborhood;
    requestScene(next);
}

void SceneRequests::requestMenuScene() {
    Scene next;
    next.kind = Scene::menuScene;
    next.returnFlag = true;
    next.returnTarget = scene->neighborhood;
    requestScene(next);
}

simd_float4x4 hoodViewProjection(const LotCamera& camera) {
    // The view matrix is applied first and the projection second.
    return m4::multiply(camera.projection(1.7777778f), camera.viewMatrix());
}

HoodCommand hoodFunctionKey(int scancode) {
    switch (scancode) {
        case kKeyF1: return HoodCommand::familyBin;
        case kKeyF2: return HoodCommand::lotsBin;
        case kKeyF3: return HoodCommand::decorations;
        case kKeyF4: return HoodCommand::story;
        case kKeyF5: return HoodCommand::options;
        default: return HoodCommand::none;
    }
}

SceneExit runHood(App& app, const Scene& scene) {
    // Declared first and so destroyed last: the loading screen and the mode are built on this
    // renderer.
    Renderer renderer(app.executableFolder / "shaders", kWidth, kHeight, app.window.get());
    std::printf("quolvet: GPU %s\n", renderer.driverName().c_str());
    SceneLoading loading(app, renderer, scene, false);
    ResourceIndex& index = app.indexFolder();
    SceneExit exit;
    // An optional lets the mode be built inside the try block and live on after it.
    std::optional<HoodMode> opened;
    std::string failure;
    // Outside the try block so that the handlers can tell how far it came: empty means that the
    // neighborhood itself was not found.
    fs::path folder;
    try {
        folder = app.neighborhoodFolder(scene.neighborhood);
        loading.advance(0.3f);
        opened.emplace(renderer, index, app.gameRoot, folder.string(), app.args);
    } catch (const std::bad_alloc&) {
        // Has to be caught before std::exception, its base class. The message is made here because
        // the exception's own text does not name the neighborhood.
        failure = (folder.empty() ? scene.neighborhood : folder.string()) + ": the neighborhood does not fit in memory";
        if (!scene.fromMenu) throw std::runtime_error(failure);
    } catch (const std::exception& error) {
        // Only a neighborhood chosen in the menu has a menu to go back to; any other failure goes
        // on to the caller unchanged.
        if (!scene.fromMenu) throw;
        failure = error.what();
    }
    if (!opened) {
        // Chosen in the main menu: the player is taken back there and shown why.
        std::fprintf(stderr, "quolvet: %s\n", failure.c_str());
        Scene menu;
        menu.kind = Scene::menuScene;
        menu.returnFlag = scene.returnFlag;
        menu.returnTarget = scene.returnTarget;
        menu.neighborhood = scene.neighborhood;
        // The menu's dialog is the neighborhood's own: its files are named within its folder.
        menu.failure = failure;
        // For the folder "/u/N001", "/u/N001/a.package: damaged" becomes "a.package: damaged".
        // With an empty folder the text to remove would be "/" alone, and every slash would go.
        if (const std::string within = folder.string() + "/"; !folder.empty())
            for (size_t at; (at = menu.failure.find(within)) != std::string::npos;) menu.failure.erase(at, within.size());
        exit.next = menu;
        return exit;
    }
    HoodMode& mode = *opened;
    for (const std::string& note : mode.view->notes) std::printf("quolvet: %s\n", note.c_str());
    loading.advance(0.9f);

    bool running = true;
    std::unique_ptr<LotCamera> camera = mode.makeCamera();
    // Holds pointers to exit, running and scene, and the callbacks below refer to it, so none of
    // them may be called after runHood returns.
    SceneRequests requests{&exit, &running, &scene};
    mode.onEnterLot = [&requests](const HoodLot& lot) { requests.requestLotScene(lot.id); };
    mode.onCreateFamily = [&requests](const fs::path& where) { requests.requestMorvScene(where); };
    mode.onReload = [&app, &camera, &requests, &scene] {
        // The heading is the goal rather than the present angle, so a reload in the middle of a
        // turn comes back with the turn finished.
        app.savedHoodCamera = CameraView{camera->target(), camera->distance(), camera->headingGoal(), camera->pitchFraction()};
        requests.requestScene(scene);
    };
    mode.onQuit = [&running] { running = false; };
    mode.onMainMenu = [&requests] { requests.requestMenuScene(); };

    // std::stoi throws when the value does not begin with a number, and that exception leaves
    // runHood.
    if (const auto zoom = app.option("--zoom")) camera->zoomBy(std::stoi(*zoom));
    if (const auto turn = app.option("--orientation")) camera->snapRotation(std::stoi(*turn));
    camera->jumpToGoal();
    // Comes after the switches and so overrides them: a reload returns to the player's view, not
    // to the command line's. The reset makes it count once.
    if (app.savedHoodCamera) {
        camera->lookAt(*app.savedHoodCamera);
        app.savedHoodCamera.reset();
    }

    // With "--no-audio" the sound system still exists and only its output is not started, so the
    // callbacks can use it without a test.
    SoundSystem sound(app.dataFolder, {.muted = false, .startOutput = !hasSwitch(app.args, "--no-audio")});
    applyVolumes(sound, app.settings);

    HoodUi& ui = *mode.ui;
    OffscreenPictures pictures;
    std::optional<std::vector<BodyPart>> parts;
    ui.playSound = [&sound](const std::string& name) { sound.playUiSound(name); };
    ui.renderPortrait = [&](const fs::path& character) -> std::optional<RgbaImage> {
        // Loaded for the first portrait and shared by the later ones; a visit that draws none does
        // not pay for it.
        if (!parts) parts = loadBodyParts(index);
        return renderTaviHead(renderer, pictures, index, *parts, character, 128, app.dataFolder);
    };
    ui.renderDecoration = [&](const hood::DecorProduct& product) -> std::optional<RgbaImage> {
        const int model = mode.view->modelIndexFor(product);
        // A product without a model gets no picture.
        if (model < 0) return std::nullopt;
        const ModelBox box = mode.view->modelBounds(product);
        ModelBounds bounds;
        bounds.valid = true;
        // The box lists the lowest x, y, z first and then the highest.
        bounds.min = {box[0], box[1], box[2]};
        bounds.max = {box[3], box[4], box[5]};
        return renderModelThumbnail(renderer, pictures, model, bounds, 94);
    };
    ui.renderHeads = app.option("--hood-render-heads").has_value();

    OptionsPanel& options = *ui.options;
    options.settings = app.settings;
    options.fromNeighborhood = true;
    // The panel is filled before onChange is connected, so showing the present settings does not
    // save them.
    options.syncFromOptions();
    options.onChange = [&app, &sound, &mode](const GameSettings& settings) {
        app.settings = settings;
        if (app.userFolder) app.settings.saveTo(*app.userFolder);
        // Writes the global switches, so it has to run before they are read below. With "Shadows"
        // at 2 the light map shadows are on and the actor shadows off.
        app.settings.applyGraphics();
        applyVolumes(sound, app.settings);
        mode.view->lightMapShadows = graphicsSwitches().lightMapShadows;
        // Runs after any change of the options, a volume included, so that the lots take up the
        // new shadow setting.
        mode.view->rebuildLots();
    };
    options.playUiSound = [&sound](const std::string& name) { sound.playUiSound(name); };
    // onChange has not run yet, so the present switch is copied once by hand.
    mode.view->lightMapShadows = graphicsSwitches().lightMapShadows;

    renderer.setClearColor({0.42f, 0.55f, 0.72f, 1.0f});
    if (app.window) app.window->setTitle("quolvet - " + mode.view->neighborhood.displayName());
    // Character creation's saved family, selected once.
    if (app.familyToSelectPending) {
        // The flag can be pending with no family set; then nothing is selected, but the request is
        // still used up.
        if (app.familyToSelect) mode.selectFamily(*app.familyToSelect);
        app.familyToSelect.reset();
        app.familyToSelectPending = false;
    }
    camera->viewportWidth = kViewWidth;
    camera->viewportHeight = kViewHeight;
    std::fflush(stdout);

    if (app.screenshot) runHeadless(app, mode, *camera, renderer, exit, running, loading);
    else runInteractive(app, mode, *camera, renderer, running, loading);
    return exit;
}

}  // namespace qvt
