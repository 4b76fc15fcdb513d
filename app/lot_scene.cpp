// The lot scene: the lot assembled with everything that plays on it, then the VM-only run,
// the scripted run of a neighborhood's lot, the check dump of a lot of the command line or
// play in the window.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_settings.h"
#include "app/lot/check_dump.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/lot_assembly.h"
#include "app/lot/lot_run.h"
#include "app/lot/lot_tutorial.h"
#include "app/lot/lot_ui.h"
#include "app/lot/save_dialogs.h"
#include "app/lot_cursor.h"
#include "app/cursors.h"
#include "app/scene.h"
#include "app/scene_loading.h"
#include "app/scenes.h"
#include "app/scripted_steps.h"
#include "files/character_temp_dir.h"
#include "lot/save/lot_save.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_doors.h"
#include "media/audio/lot_sound.h"
#include "render/renderer.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kFinalFrames = 5;

// The scripted steps, then the final frames, the screenshot, the report and its lines.
// Clicks go to the pie menu, the live UI and the lot; "escape" is the Escape key. A dialog
// answered by a step that leaves the lot ends the run there, with no final frames.
void runScripted(const App& app, const Scene& scene, const fs::path& output, LotFrameStepper& stepper,
                 LotTickWaiter& waiter, LotUiComposer& composer, LotPicker& picker, SaveDialogs& dialogs,
                 bool& running, CheckDump& dump, const LotDoors& doors, const LotSound& sound, SceneExit& exit,
                 LotTutorialStepper& tutorial) {
    if (tutorial.guide) {
        composer.composeLotUi();
        tutorial.step(lotClockSeconds(*stepper.clock));
    }
    const std::vector<ScriptedStep> steps = parseScriptedSteps(app.args);
    for (size_t i = 0; i < steps.size() && running; ++i) {
        // Counted before the step runs, so a step that leaves the lot is included in the count.
        exit.stepsConsumed = i + 1;
        const ScriptedStep& step = steps[i];
        if (step.kind == ScriptedStep::wait) {
            waiter.waitForVmTick(step.count);
        } else if (step.kind == ScriptedStep::tutorialAuto) {
            autoPlayTutorial(tutorial, composer, waiter, step.count, step.number, *stepper.clock, running);
        } else if (step.kind == ScriptedStep::click || step.kind == ScriptedStep::rightClick) {
            // Composed anew, so that the click meets the UI as the earlier steps left it.
            composer.composeLotUi();
            const simd_float2 point{step.x, step.y};
            picker.pickAndPie(point, step.kind == ScriptedStep::rightClick, true, false, false);
            // A scripted left click is a press and a release at one point. Without this the press
            // would have no matching end.
            if (step.kind == ScriptedStep::click) picker.dragEnd(point);
        } else if (step.kind == ScriptedStep::key && step.keyName == "escape") {
            escapeAction(picker.pieMenu, picker.liveUi, !scene.neighborhood.empty(), dialogs, running);
        }
        // Handled after each step, so a dialog's answer can clear running or choose the next scene
        // before the next step is taken.
        dialogs.processPendingDialog();
        std::fflush(stdout);
    }
    // Leaving the lot skips the screenshot and the report, and exitCode keeps its value.
    if (exit.next || !running) return;

    LotCamera& camera = *stepper.camera;
    Renderer& renderer = *stepper.renderer;
    camera.jumpToGoal();
    stepFixedFrames(stepper, kFinalFrames);
    // The frames just stepped may have given the camera a new goal, so it jumps again. The UI is
    // composed and the renderer gets the eye position and view matrix only after that, so that the
    // picture shows the final state.
    camera.jumpToGoal();
    composer.composeLotUi();
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    // Taken after the final frames, so the numbers describe the state in the screenshot. The Tavis
    // and the television may be absent and then count as 0.
    const LotRunCounts counts{stepper.vm->clock.tickCount, stepper.tavis ? stepper.tavis->drawn() : 0,
                              stepper.objectView->animatedCount(), doors.openCount(),
                              stepper.tv ? stepper.tv->playbacks().size() : 0};
    createOutputFolder(output);
    if (renderer.saveScreenshot(output, lotViewProjection(camera))) {
        std::fputs(scriptedRunLastLine(output.string(), counts).c_str(), stdout);
    } else {
        exit.exitCode = 1;
    }
    // Written even when the screenshot failed; only the exit code tells the two cases apart.
    dump.writeScriptedReport();
    std::printf("quolvet: sound: %s\n", sound.summary().c_str());
}

}  // namespace

// Runs one lot from loading to leaving. The program of settings and callbacks is filled first and
// moved into the LotAssembly, which the setup steps then build up in place. After that the lot is
// either played in the window, run through scripted steps if it belongs to a neighborhood, or
// handed to the check dump. The SceneExit returned tells the caller which scene follows, if any,
// and the exit code.
SceneExit runLot(App& app, const fs::path& lotPath, const Scene& scene) {
    const fs::path output = app.screenshot.value_or("frame.png");
    // Declared before the program because its callbacks hold a reference to it and run while the
    // lot plays.
    SceneExit exit;
    LotSceneProgram program;
    program.index = &app.indexFolder();
    program.lotPath = lotPath;
    program.dataFolder = app.dataFolder;
    program.gameRoot = app.gameRoot;
    program.executableFolder = app.executableFolder;
    program.args = app.args;
    program.option = [&app](std::string_view name) { return app.option(name); };
    program.window = app.window.get();
    program.neighborhood = scene.neighborhood;
    program.output = output;
    // Decided from whether a screenshot was asked for and whether the lot belongs to a
    // neighborhood. The branch after the setup reads this flag again.
    program.interactive =
        lotRunMode(app.screenshot.has_value(), !scene.neighborhood.empty()) == LotRunMode::interactive;
    program.audioOutput = !hasSwitch(app.args, "--no-audio");
    program.lightMapShadows = graphicsSwitches().lightMapShadows;
    program.actorShadows = graphicsSwitches().actorShadows;
    program.edgeScrolling = &app.settings.edgeScrolling;
    program.applyVolumes = [&app](SoundSystem& system) { applyVolumes(system, app.settings); };
    program.settings = app.settings;
    // The settings are replaced before they are saved and applied, since both of those steps read
    // app.settings. Without a user folder the change lasts only as long as the program runs.
    program.applySettings = [&app](const GameSettings& settings) {
        app.settings = settings;
        if (app.userFolder) app.settings.saveTo(*app.userFolder);
        app.settings.applyGraphics();
    };
    // Choosing a scene only fills exit.next. It does not stop the lot by itself; sceneChosen below
    // lets the lot's code see that a choice was made.
    program.toNeighborhood = [&exit, &scene] {
        Scene next;
        next.kind = Scene::hoodScene;
        next.neighborhood = scene.neighborhood;
        exit.next = next;
    };
    program.toMainMenu = [&exit] {
        Scene next;
        next.kind = Scene::menuScene;
        exit.next = next;
    };
    program.sceneChosen = [&exit] { return exit.next.has_value(); };
    // The program is moved from here, so later changes must go through s.program, as the loading
    // callbacks below do.
    LotAssembly s(std::move(program));

    openLot(s);
    // Tested before openRenderer, so a VM-only run creates neither a renderer nor a loading
    // screen. It returns a default SceneExit with no next scene.
    if (vmOnlyRun()) {
        runVmOnlyLot(s);
        return {};
    }
    openRenderer(s);
    // Needs the renderer, so it can only be made now. It is declared after s and is therefore
    // destroyed before it: the two callbacks below must not be called while s is being torn down.
    SceneLoading loading(app, *s.renderer, scene, false);
    s.program.loadProgress = [&loading](float done) { loading.advance(done); };
    s.program.loadFinished = [&loading] { loading.finishLoading(); };
    // These steps all work on the one LotAssembly and run in a fixed order, so a step can rely
    // only on what the ones above it have set. Check what a step reads before moving it. The code
    // after warmUp uses the live UI, pie menu, dialogs, sound, simulation and Tavis without a test
    // for absence, while buy mode, build mode and the logo movie may be missing.
    setUpCamera(s);
    buildHouse(s);
    placeFences(s);
    lightForDay(s);
    placeObjects(s);
    bootSimulation(s);
    spawnTavis(s);
    buildObjectView(s);
    installVmCallbacks(s);
    startLighting(s);
    installVmTexts(s);
    startSound(s);
    showLogoMovie(s);
    buildLiveUi(s);
    bindLiveUiHooks(s);
    openOptionsPanel(s);
    composeFirstUi(s);
    startEffects(s);
    startProbedEffect(s);
    placeCamera(s);
    queueFromSwitches(s);
    startTutorial(s);
    placeHeadMarker(s);
    buildFrameBinders(s);
    warmUp(s);

    if (s.program.interactive) {
        // Play writes nothing beside the program: no check dump, no screenshots.
        LotCursorBinder cursor{&*s.liveUi, &*s.pieMenu, [&app](int number) { loadCursors(app, number); }, {},
                               s.buyMode ? &*s.buyMode : nullptr, s.buildMode.get()};
        LotFrameLoop loop = lotFrameLoop(s.stepper, s.picker, s.composer, *s.dialogs, *s.follow, s.viewState,
                                         s.running, !scene.neighborhood.empty());
        // Captures cursor by reference, which holds because runLotFrameLoop returns before this
        // block ends.
        loop.updateCursor = [&cursor](simd_float2 point) { cursor.updateLotCursor(point); };
        loop.keyCodeFor = keyCodeFor;
        runLotFrameLoop(loop);
        // Carries the scene that a callback chose during play, or none if play simply ended.
        return exit;
    }

    // The dump gets mostly addresses of parts of s, so it must not outlive the assembly. It serves
    // both remaining paths: the scripted run writes its report through it, and a lot without a
    // neighborhood is run by it entirely.
    CheckDump dump;
    dump.stepper = &s.stepper;
    dump.soundSystem = &*s.soundSystem;
    dump.sound = &*s.sound;
    dump.output = output;
    dump.lotPath = lotPath;
    dump.summary = s.simulation->status;
    dump.objectsPlaced = s.placement.placed;
    dump.tavisDrawn = s.tavis->drawn();
    dump.lighting = s.lighting.get();
    dump.logoMovie = s.logoMovie ? &*s.logoMovie : nullptr;
    dump.effectName = s.effectName;
    dump.liveUi = &*s.liveUi;
    dump.composer = &s.composer;
    dump.buyMode = s.buyMode ? &*s.buyMode : nullptr;
    dump.buildMode = s.buildMode.get();
    dump.lot = &s.lot;
    dump.lotRebuilds = &s.lotRebuilds;
    // Saves into the path the dump supplies, and repacks the result as the type the dump expects,
    // with the success flag, error and lines carried over.
    dump.save = [&s, &app](const fs::path& copy) {
        SaveResult saved =
            saveLotAndNeighborhood(*s.vm, copy, app.gameRoot, characterTempDir(), std::nullopt, &s.lot, &s.catalog);
        return LotSaveResult{saved.ok, saved.error, saved.lines};
    };
    // Scripted steps are played only for a lot of a neighborhood. There runScripted sets the exit
    // itself, including exit code 1 when the screenshot fails.
    if (!scene.neighborhood.empty()) {
        runScripted(app, scene, output, s.stepper, s.waiter, s.composer, s.picker, *s.dialogs, s.running, dump, s.doors,
                    *s.sound, exit, s.tutorialStepper);
        return exit;
    }
    exit.exitCode = dump.run();
    return exit;
}

}  // namespace qvt
