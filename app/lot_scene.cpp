// The lot scene: the lot assembled with everything that plays on it, then the VM-only run,
// the scripted run of a neighborhood's lot or the check dump of a lot of the command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <map>
#include <set>
#include <string>

#include "app/lot/check_dump.h"
#include "app/game_settings.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/go_here.h"
#include "app/lot/lot_callbacks.h"
#include "app/lot/head_marker.h"
#include "app/lot/lot_levels.h"
#include "app/lot/lot_lighting_setup.h"
#include "app/lot/lot_run.h"
#include "app/lot/lot_tavis.h"
#include "app/lot/lot_ui.h"
#include "app/lot/move_in.h"
#include "app/lot/object_animators.h"
#include "app/lot/object_placement.h"
#include "app/lot/save_dialogs.h"
#include "app/lot/tavi_changes.h"
#include "app/lot/scene_effects.h"
#include "app/lot/ui_script_image.h"
#include "app/lot/ui_string_lookup.h"
#include "app/lot/vm_queue.h"
#include "app/lot_cursor.h"
#include "app/scene_loading.h"
#include "app/scenes.h"
#include "app/scripted_steps.h"
#include "files/character_temp_dir.h"
#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "lot/save/character_writers.h"
#include "lot/save/lot_save.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_doors.h"
#include "lot/view/lot_effects.h"
#include "lot/view/lot_view_state.h"
#include "lot/view/vm_object_view.h"
#include "media/audio/lot_sound.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "render/headless/headless_lot_lighting.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/lot_scene_models.h"
#include "render/renderer.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"
#include "scene/body_parts.h"
#include "vm/state/lot_load.h"
#include "vm/state/saved_state.h"
#include "ui/live/live_ui.h"
#include "ui/dialog/dialog_window.h"
#include "ui/pie/pie_menu.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kListedTavis = 12;
constexpr int kVmOnlyFrames = 30;
constexpr double kVmOnlyFrameSeconds = 0.042;
constexpr int kWarmUpFrames = 30;
constexpr int kFinalFrames = 5;
constexpr double kFrameSeconds = 1.0 / 30.0;

// The lot's VM alone, without a window: its boot, its Tavis and 30 frames of play.
SceneExit runVmOnly(ResourceIndex& index, const Lot& lot, const Lot& lotAsRead, DbpfPackage& package,
                    const fs::path& lotPath, const fs::path& dataFolder) {
    std::fprintf(stderr, "quolvet: VM only, starting Loomtalk\n");
    std::fflush(stderr);
    LotSimulation simulation(index, lot, package, lotPath, false);
    std::printf("quolvet: %s\n", simulation.status.c_str());
    // Without a renderer the VM's light level comes from a light map of its own.
    std::unique_ptr<vm::HeadlessLotLighting> lighting;
    if (readLotLightingScripts(dataFolder)) {
        try {
            lighting = std::make_unique<vm::HeadlessLotLighting>(index, simulation.vm(), lotAsRead, lotPath, dataFolder);
            lighting->sunShadows = graphicsSwitches().lightMapShadows;
            lighting->install();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: headless lighting: %s: the lot is unlit\n", error.what());
        }
    }

    int tavis = 0;
    for (const auto& [id, object] : simulation.vm().objects) {
        if (!object->isPerson() || !std::isfinite(object->x) || !std::isfinite(object->y)) continue;
        if (tavis++ < kListedTavis) {
            const std::string name = object->name();
            std::fprintf(stderr, "quolvet: vm tavi %d '%s' at %.2f %.2f\n", id, name.empty() ? "?" : name.c_str(),
                         object->x, object->y);
        }
    }
    std::fprintf(stderr, "quolvet: tavis in world %d\n", tavis);

    for (int k = 0; k < kVmOnlyFrames; ++k) simulation.advance(k * kVmOnlyFrameSeconds);
    std::printf("quolvet: ticks %llu\n", static_cast<unsigned long long>(simulation.vm().clock.tickCount));
    return {};
}

// The persons the lot's saved state has in the world, from the character files named by
// their lot records, then the first day's arrivals at their tiles; the file of each Tavi.
std::map<int16_t, fs::path> spawnLotTavis(LotTavis& tavis, const std::vector<LotObject>& persons, DbpfPackage& package,
                                          LotSimulation& simulation) {
    std::map<int16_t, fs::path> files;
    std::set<int16_t> present;
    for (const ObjectSavedState& state : readLotObjectStates(package).objects)
        if (state.x >= 0) present.insert(state.id);
    const fs::path characters = package.path().parent_path().parent_path() / "Characters";
    for (const LotObject& object : persons) {
        const auto id = static_cast<int16_t>(object.instance);
        if (present.count(id) == 0) continue;
        const std::string stem = object.name.substr(0, object.name.find(" - "));
        const simd_float3 ahead = Quat::rotate(object.rotation, {1, 0, 0});
        if (tavis.placeTaviActor(id, object.name, characters / (stem + ".package"), object.position,
                                 std::atan2(ahead.y, ahead.x), 0))
            files[id] = characters / (stem + ".package");
    }
    const vm::VM& vm = simulation.vm();
    for (const FirstDayArrival& arrival : simulation.firstDayArrivals) {
        const vm::Object* object = vm.objectById(arrival.id);
        if (!object || tavis.actors().count(arrival.id) != 0) continue;
        const float z = simulation.floorHeight(object->level, object->x, object->y);
        if (tavis.placeTaviActor(arrival.id, object->name(), arrival.characterFile, {object->x, object->y, z}, 0, 0))
            files[arrival.id] = arrival.characterFile;
    }
    if (tavis.drawn() == 0) std::printf("quolvet: no Tavis on the lot\n");
    return files;
}

// Frames on the fixed clock, each 1/30 s after the one before.
void stepFrames(LotFrameStepper& stepper, int frames) {
    for (int i = 0; i < frames; ++i) {
        stepper.clock->fixedTime += kFrameSeconds;
        stepper.stepAndDrawLot();
    }
}

// The scripted steps, then the final frames, the screenshot, the report and its lines.
// Clicks go to the pie menu, the live UI and the lot; "escape" is the Escape key. A dialog
// answered by a step that leaves the lot ends the run there, with no final frames.
void runScripted(const App& app, const Scene& scene, const fs::path& output, LotFrameStepper& stepper,
                 LotTickWaiter& waiter, LotUiComposer& composer, LotPicker& picker, SaveDialogs& dialogs,
                 bool& running, CheckDump& dump, const LotDoors& doors, const LotSound& sound, SceneExit& exit) {
    const std::vector<ScriptedStep> steps = parseScriptedSteps(app.args);
    for (size_t i = 0; i < steps.size() && running; ++i) {
        exit.stepsConsumed = i + 1;
        const ScriptedStep& step = steps[i];
        if (step.kind == ScriptedStep::wait) {
            waiter.waitForVmTick(step.count);
        } else if (step.kind == ScriptedStep::click || step.kind == ScriptedStep::rightClick) {
            composer.composeLotUi();
            const simd_float2 point{step.x, step.y};
            picker.pickAndPie(point, step.kind == ScriptedStep::rightClick, true, false, false);
            if (step.kind == ScriptedStep::click) picker.dragEnd(point);
        } else if (step.kind == ScriptedStep::key && step.keyName == "escape") {
            escapeAction(picker.pieMenu, picker.liveUi, !scene.neighborhood.empty(), dialogs, running);
        }
        dialogs.processPendingDialog();
        std::fflush(stdout);
    }
    if (exit.next || !running) return;

    LotCamera& camera = *stepper.camera;
    Renderer& renderer = *stepper.renderer;
    camera.jumpToGoal();
    stepFrames(stepper, kFinalFrames);
    camera.jumpToGoal();
    composer.composeLotUi();
    renderer.setCameraPosition(camera.eyePosition());
    renderer.setViewMatrix(camera.viewMatrix());
    const LotRunCounts counts{stepper.vm->clock.tickCount, stepper.tavis ? stepper.tavis->drawn() : 0,
                              stepper.objectView->animatedCount(), doors.openCount(), 0};
    createOutputFolder(output);
    if (renderer.saveScreenshot(output, lotViewProjection(camera))) {
        std::fputs(scriptedRunLastLine(output.string(), counts).c_str(), stdout);
    } else {
        exit.exitCode = 1;
    }
    dump.writeScriptedReport();
    std::printf("quolvet: sound: %s\n", sound.summary().c_str());
}

}  // namespace

SceneExit runLot(App& app, const fs::path& lotPath, const Scene& scene) {
    const fs::path output = app.screenshot.value_or("frame.png");
    ResourceIndex& index = app.indexFolder();
    DbpfPackage package(lotPath);
    Lot lot = readingFile(lotPath.string(), [&] { return readLot(package); });
    // The persons as the lot file places them, before the saved state takes their records;
    // the objects' blocks, which reconciling drops for the saved objects, say where the lot
    // file put them.
    std::vector<LotObject> lotPersons;
    for (const LotObject& object : lot.objects)
        if (object.isPerson) lotPersons.push_back(object);
    Lot blocksAsRead;
    blocksAsRead.objects = lot.objects;
    // The doors and windows cut their holes from their blocks as read: the saved objects'
    // blocks are about to be dropped.
    LotSceneCache sceneCache;
    sceneCache.wallMaskItems = collectWallMaskItems(lot, index);
    sceneCache.valid = true;
    lot.reconcileObjects(lotPath, &index);
    const BuildCatalog catalog = readBuildCatalog(index, app.dataFolder);
    std::printf("quolvet: lot %ux%u, building the house\n", lot.width, lot.height);
    std::fflush(stdout);

    if (vmOnlyRun()) {
        Lot asRead = lot;
        asRead.objects = std::move(blocksAsRead.objects);
        return runVmOnly(index, lot, asRead, package, lotPath, app.dataFolder);
    }

    SceneExit exit;
    const bool interactive = lotRunMode(app.screenshot.has_value(), !scene.neighborhood.empty()) == LotRunMode::interactive;

    Renderer renderer(app.executableFolder / "shaders", kWidth, kHeight, app.window.get());
    app.window->setTitle("quolvet - " + lotPath.stem().string());
    std::printf("quolvet: GPU %s\n", renderer.driverName().c_str());
    SceneLoading loading(app, renderer, scene, false);

    LotCamera camera(liveCameraPreset(app.dataFolder));
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    camera.jumpToGoal();
    LotCameraFollow follow(camera, lot);
    LotViewState viewState;
    viewState.reset(lot);
    const int level = viewState.visibleLevel(follow.viewLevel());
    const simd_float4 eye = camera.eyePosition();
    const LotViewOptions viewOptions =
        viewState.viewOptions({camera.target().x - eye.x, camera.target().y - eye.y}, level);

    LotSceneModels sceneModels;
    int houseModel = -1;
    {
        ObjectModel house;
        buildLotScene(house, lot, index, catalog, viewOptions, &sceneModels, &sceneCache);
        for (const std::string& warning : house.warnings) std::fprintf(stderr, "quolvet: %s\n", warning.c_str());
        std::printf("quolvet: house has %zu parts, uploading\n", house.parts.size());
        loading.advance(0.2f);
        renderer.setLotBottom(lot.bottomElevation());
        try {
            houseModel = renderer.addModel(house, index, false);
            renderer.addInstance(houseModel, {});
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: house: %s\n", error.what());
        }
    }
    LotLevels levels(lot, index, catalog, renderer, houseModel, sceneCache, sceneModels);
    levels.markBuilt(viewOptions);
    std::printf("quolvet: %zu fence pieces\n", levels.placeFences(viewOptions.level));
    std::optional<LotLightingScripts> lightingScripts = readLotLightingScripts(app.dataFolder);
    if (lightingScripts)
        lightLotForDay(renderer, sceneModels, lightingScripts->states, graphicsSwitches().lightMapShadows);
    loading.advance(0.3f);

    ObjdNameCache objdNames;
    const LotPlacement placement = placeLotObjects(blocksAsRead, index, renderer, objdNames);
    std::fprintf(stderr, "quolvet: placed %zu objects, starting Loomtalk\n", placement.placed);

    vm::installBabyCharacterWriter(index, vm::lotAndCharacterDirs(lotPath), characterTempDir(), nullptr);
    LotSimulation simulation(index, lot, package, lotPath, false);
    std::printf("quolvet: %s\n", simulation.status.c_str());
    loading.advance(0.5f);
    vm::VM& vm = simulation.vm();

    LotTavis tavis(index, renderer, loadBodyParts(index), lotPath.parent_path().parent_path() / "Characters",
                   characterTempDir());
    tavis.floorHeight = simulation.floorHeightFunction();
    const std::map<int16_t, fs::path> characterFiles = spawnLotTavis(tavis, lotPersons, package, simulation);

    VmObjectView objectView(renderer, index, simulation);
    const int following = adoptLotObjects(objectView, placement);
    // The Tavis follow their VM persons from now on, each drawn where the view places it.
    const auto bind = [&](int16_t id, TaviActor& actor, const Character& character, const std::string& idle) {
        simulation.attach(actor, id, character, idle);
        objectView.setActor(id, &actor);
    };
    tavis.forEachJoined(bind);
    tavis.onJoined = bind;
    std::printf("quolvet: object view %zu placed, %d follow the VM\n", placement.views.size(), following);
    simulation.stayInWorld.placementOverride = [&](int16_t id, double time) { return objectView.seatTransform(id, time); };
    simulation.objectBoneXform = [&](int16_t id, uint32_t hash) { return objectView.objectFrame(id, hash); };
    objectView.setWallSegments(unitWallSegments(lot));
    objectView.acceptPlacement = [&](int16_t id, const Xform& at) { return levels.placeVmObjectAt(vm, id, at); };
    objectView.viewOptions = [&] {
        const simd_float4 at = camera.target(), from = camera.eyePosition();
        return viewState.viewOptions({at.x - from.x, at.y - from.y}, viewState.visibleLevel(follow.viewLevel()));
    };

    LotDoors doors;
    for (const auto& [id, record] : placement.views)
        if (lotObjectModelKey(record.modelName, record.properties).find("Door") != std::string::npos) doors.addDoor(id);
    for (const LotObject& object : blocksAsRead.objects)
        if (!object.isPerson && object.name.starts_with("Door")) doors.addDoor(static_cast<int16_t>(object.instance));
    doors.placementOf = [&](int16_t id) { return objectView.placement(id); };

    // What the VM changes of the drawn Tavis and objects: outfits and ages build a Tavi's
    // body again, and an object that animates (a door that swings) is drawn as an animator
    // of its own from then on.
    TaviChanges taviChanges(index, tavis, characterTempDir());
    simulation.onOutfitChange = [&](int16_t id, TaviActor&, unsigned category) {
        taviChanges.changeOutfit(id, category, simulation.simTime);
    };
    simulation.onAgeChange = [&](int16_t id, TaviActor&, unsigned age) {
        taviChanges.ageTavi(id, age, simulation.simTime);
    };
    ObjectAnimators animators(index, renderer);
    animators.source = [&](int16_t id) -> std::optional<AnimatedObjectSource> {
        const VmObjectView::Drawn* drawn = objectView.drawn(id);
        if (!drawn || drawn->model.empty() || drawn->body) return std::nullopt;
        AnimatedObjectSource source;
        source.model = drawn->model;
        source.materials = objectView.materialsOf(id);
        source.pose = drawn->pose;
        if (const std::optional<Xform> at = objectView.placement(id)) {
            source.position = at->translation;
            source.rotation = at->rotation;
        }
        return source;
    };
    animators.redirect = [&](int16_t id, TaviActor* animator) { objectView.setBody(id, animator); };
    simulation.onObjectAnimation = [&](int16_t id, const std::string& name, double time) {
        animators.startAnimation(id, name, time);
    };
    simulation.onObjectAnimationStart = [&](int16_t id, const std::string& name, bool events, unsigned key, bool loop,
                                            double time) { animators.startAnimation(id, name, events, key, loop, time); };
    simulation.onObjectAnimationStop = [&](int16_t id, unsigned key, double time) { animators.stopAnimation(id, key, time); };
    objectView.onBodyMaterials = [&](int16_t id) { animators.rebuildBody(id); };
    // What a Tavi reaches for that is not a Tavi is drawn by its animator, when it has one.
    simulation.actorOf = [&](int16_t id) -> const TaviActor* {
        if (const TaviActor* animator = animators.animator(id)) return animator;
        const auto found = tavis.actors().find(id);
        return found == tavis.actors().end() ? nullptr : found->second.get();
    };
    doors.playAnimation = [&](int16_t id, const std::string& name, double time) { animators.startAnimation(id, name, time); };
    loading.advance(0.7f);

    std::unique_ptr<LotLighting> lighting;
    if (lightingScripts) {
        lighting = startLotLighting(renderer, index, simulation, objectView, std::move(*lightingScripts), sceneModels);
        lighting->switches = {graphicsSwitches().lightMapShadows, graphicsSwitches().actorShadows};
        for (const auto& [id, actor] : tavis.actors()) lighting->setActor(id, actor.get());
        // A Tavi who joins later is lit as well.
        tavis.onJoined = [&, bind](int16_t id, TaviActor& actor, const Character& character, const std::string& idle) {
            bind(id, actor, character, idle);
            lighting->setActor(id, &actor);
        };
        levels.lightingModels = [&](const LotSceneModels& models) { lighting->setLightMapLayout(models); };
    }

    // The VM's texts come from the UI's tables while the scene lasts; a Tavi who joins the
    // household is moved in.
    const ScopedUiStringLookup uiStrings(index, app.dataFolder, localeName());
    TaviMoveIn moveIn;
    moveIn.index = &index;
    moveIn.characterFile = [&](int16_t id) { return tavis.characterFile(id); };
    vm.services.moveInTavi = [&](vm::VM& machine, int16_t id) { moveIn.moveInTavi(machine, id); };

    SoundSystem soundSystem(app.dataFolder, {.muted = false, .startOutput = !hasSwitch(app.args, "--no-audio")});
    applyVolumes(soundSystem, app.settings);
    LotSound sound(soundSystem, index, lot, "");
    for (const auto& [id, actor] : tavis.actors()) sound.addActor(actor.get(), id, "");
    std::printf("quolvet: audio device %s\n", soundSystem.hasOutput() ? "on" : "off");

    if (scene.neighborhood.empty()) std::fprintf(stderr, "quolvet: vantrellogo_audio.movie not found\n");
    const UiResources uiResources(index, app.dataFolder, localeName());
    const FontLibrary uiFonts(app.dataFolder / "UI" / "Fonts");
    LiveUi liveUi(vm, uiResources, uiFonts, app.dataFolder);
    PieMenu pieMenu(vm, app.dataFolder / "UI" / "Fonts");
    // The VM's dialogs are drawn from the UI package's scripts and images.
    pieMenu.setDialogResources(index, app.dataFolder);
    LotUiComposer composer{&liveUi, &pieMenu, &renderer, &tavis, &vm};
    installLotUi(liveUi, pieMenu,
                 {&vm, &camera, &follow, &soundSystem, &uiResources, &index, &placement, &tavis, &characterFiles,
                  simulation.floorHeightFunction(), &objectView});
    // The view's options of each frame: the view state's for the camera and the level in
    // view, the cutaway anchored on the selected Tavi's room.
    levels.viewOptions = [&] {
        const simd_float4 at = camera.target(), from = camera.eyePosition();
        LotViewOptions options =
            viewState.viewOptions({at.x - from.x, at.y - from.y}, viewState.visibleLevel(follow.viewLevel()));
        options.hasEyePosition = true;
        options.eyePosition = {from.x, from.y, from.z};
        if (options.wallMode == 1 && options.level != INT_MAX)
            options.cutawayAnchor = levels.objectScreenAnchor(vm, liveUi.selectedTavi(), options, at);
        return options;
    };
    // The live UI's floor buttons step the level in view.
    liveUi.onFloorStep = [&](int step) {
        const auto shown = [&](int level) { return viewState.visibleLevel(level); };
        follow.setViewLevel(steppedViewLevel(follow.viewLevel(), step, shown, follow.firstLevel(), follow.topLevel()));
    };
    // Picks stop at the floor under the pointer, and only what the view shows is picked.
    pieMenu.boxFilter = [&](simd_float3 min, simd_float3 max) {
        return isShownByView(lot, levels.viewOptions(), {(min.x + max.x) / 2, (min.y + max.y) / 2, min.z});
    };
    // The walkable floor under a ray, from the level in view down.
    const auto goHereSearch = [&] {
        GoHereSearch search;
        search.walkMap = vm.walkMap ? &*vm.walkMap : nullptr;
        search.lot = &lot;
        search.floorHeight = simulation.floorHeightFunction();
        search.visibleLevel = levels.viewOptions().level;
        search.shownLevel = [&](int level) { return viewState.visibleLevel(level); };
        return search;
    };
    pieMenu.pickHook = [&, goHereSearch](simd_float3 origin, simd_float3 direction) -> std::optional<float> {
        const GoHereTarget floor = goHereTarget(goHereSearch(), origin, direction, false);
        return floor.found ? std::optional<float>(floor.t) : std::nullopt;
    };
    // A Tavi who leaves takes its binding, sounds, light and pick box along.
    tavis.staleActors = [&] { return simulation.staleActors(); };
    tavis.onLeave = [&](int16_t id) {
        simulation.detach(id);
        objectView.removeActor(id);
        sound.removeActor(id);
        if (lighting) lighting->setActor(id, nullptr);
        pieMenu.setPickBox(id, {}, {}, nullptr);
    };
    // The pie menu shows the portrait of whoever the live UI selects.
    liveUi.onSelectTavi = [&, select = liveUi.onSelectTavi](int16_t id) {
        if (select) select(id);
        if (const RgbaImage* portrait = liveUi.portrait(id)) pieMenu.roundPortrait(*portrait);
    };
    LotPicker picker{&pieMenu, &liveUi, &camera, &vm, &tavis};
    picker.levels = &levels;
    picker.objectView = &objectView;
    picker.index = &index;
    picker.goHereSearch = goHereSearch;
    // Saving and leaving: the live UI's game menu and the Escape key ask first.
    LotSaveBinder saveBinder{&vm, lotPath, app.gameRoot, characterTempDir(), nullptr};
    bool running = true;
    SaveDialogs dialogs(vm, uiTextLookup(index, app.dataFolder, localeName()), [&] { return saveBinder.saveGame(); });
    dialogs.running = &running;
    picker.pendingDialog = [&] { dialogs.processPendingDialog(); };
    dialogs.toNeighborhood = [&] {
        Scene next;
        next.kind = Scene::hoodScene;
        next.neighborhood = scene.neighborhood;
        exit.next = next;
    };
    if (!scene.neighborhood.empty()) liveUi.onNeighborhood = [&] { dialogs.saveGameDialogs(LeaveKind::neighborhood); };
    liveUi.onQuit = [&] { dialogs.saveGameDialogs(LeaveKind::quit); };
    liveUi.onSave = [&] { saveBinder.saveGame(); };
    liveUi.onMode = [&](int mode) { switchLotMode(liveUi, mode); };
    moveIn.portrait = [&](int16_t id, const fs::path& file) {
        if (std::optional<RgbaImage> image = loadTaviPortrait(file)) liveUi.setPortrait(id, std::move(*image));
    };
    if (composer.composeLotUi()) {
        std::printf("quolvet: live UI %zu windows, %zu drawn\n", composer.windows, composer.drawn);
    } else {
        std::fprintf(stderr, "quolvet: live UI scripts missing\n");
        // Without a live UI, the first large image a UI script shows stands for it.
        int32_t uiX = 16, uiY = 16, uiWidth = 128, uiHeight = 128;
        if (const RgbaImage* uiImage = findUiScriptImage(uiResources, index, uiX, uiY, uiWidth, uiHeight)) {
            renderer.setOverlayImage(*uiImage, static_cast<int>(1.25f * static_cast<float>(uiX)),
                                     static_cast<int>(1.25f * static_cast<float>(uiY)),
                                     std::max(64, static_cast<int>(1.25f * static_cast<float>(uiWidth))),
                                     std::max(64, static_cast<int>(1.25f * static_cast<float>(uiHeight))));
            std::printf("quolvet: UI image %ux%u\n", static_cast<unsigned>(uiImage->width),
                        static_cast<unsigned>(uiImage->height));
        } else {
            std::fprintf(stderr, "quolvet: no UI image found\n");
        }
    }
    loading.advance(0.85f);
    std::optional<LotEffects> effects;
    try {
        effects.emplace(renderer, index, app.dataFolder);
        effects->setLot(&simulation.lot());
        effects->setIconSource([&](const vm::ActiveEffect& active) {
            return activeEffectImage(active, [&](int16_t id) { return tavis.characterFile(id); });
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: effects: %s\n", error.what());
    }
    std::string effectName;
    for (size_t i = 1; i + 1 < app.args.size(); ++i) {
        if (app.args[i] != "--effect") continue;
        const EffectSwitch request = parseEffectSwitch(app.args[i + 1]);
        if (effects && effects->requestEffect(request.name, request.objectId, request.offset, request.slot)) {
            if (effectName.empty()) effectName = request.name;
        } else {
            std::fprintf(stderr, "quolvet: --effect: no effect named %s\n", request.name.c_str());
        }
    }
    if (effects && effectName.empty() && !tavis.actors().empty() && scene.neighborhood.empty()) {
        const TaviBody& first = tavis.actors().begin()->second->body;
        const fx::Float3 above{first.x, first.y, first.z + 1.2f};
        const EffectProbe probe = probeEffects(effects->library(), above);
        if (probe.name.empty()) {
            std::printf("quolvet: effects loaded, no particles from the first names\n");
        } else {
            std::printf("quolvet: effect %s, %zu particles\n", probe.name.c_str(), probe.particles);
            effects->requestEffect(probe.name, 0, above, -1);
            effectName = probe.name;
        }
    }

    // The camera looks at the first Tavi drawn, or at the lot's centre when none is.
    float centreX = static_cast<float>(lot.width) / 2, centreY = static_cast<float>(lot.height) / 2;
    if (!tavis.actors().empty()) {
        const TaviBody& first = tavis.actors().begin()->second->body;
        centreX = first.x;
        centreY = first.y;
    }
    placeLotCamera(camera, {centreX, centreY, simulation.floorHeight(1, centreX, centreY), 1},
                   [&](std::string_view name) { return app.option(name); });
    loading.advance(0.95f);

    if (const auto value = app.option("--vm-queue"))
        std::fputs(queueFromSwitch(vm, *value, app.option("--tavi-id").value_or("")).c_str(), stdout);

    HeadMarker headMarker(index, renderer);
    headMarker.load();

    // Play runs on the steady clock; in headless runs the clock stands still but for the
    // frames, so that they do not depend on the machine's speed.
    LotClock clock;
    clock.fixedTime = interactive ? -1 : 0;
    // A dialog's caret blinks on the lot clock, so that headless frames repeat.
    pieMenu.dialogWindow().clock = [&clock] { return lotClockSeconds(clock); };
    LotFrameStepper stepper;
    stepper.clock = &clock;
    stepper.vm = &vm;
    stepper.advance = [&](double t) { return simulation.advance(t); };
    stepper.camera = &camera;
    stepper.edgeScrolling = &app.settings.edgeScrolling;
    stepper.follow = &follow;
    stepper.doors = &doors;
    stepper.objectView = &objectView;
    stepper.renderer = &renderer;
    stepper.effects = effects ? &*effects : nullptr;
    stepper.sound = &sound;
    stepper.sceneModels = &sceneModels;
    stepper.tavis = &tavis;
    stepper.lighting = lighting.get();
    stepper.liveUi = &liveUi;
    stepper.levels = &levels;
    stepper.headMarker = &headMarker;
    stepper.animators = &animators;
    stepper.lowestLevel = lot.firstLevel;
    stepper.highestLevel = lot.firstLevel + std::max(lot.levelCount, 1) - 1;
    stepper.updatePickTargets = [&] { picker.updatePickTargets(); };
    LotTickWaiter waiter{&vm, stepper.advance, &clock, lighting.get(), &liveUi, &tavis, &sound};

    if (interactive) {
        for (int i = 0; i < kWarmUpFrames; ++i) stepper.stepAndDrawLot();
    } else {
        stepFrames(stepper, kWarmUpFrames);
    }
    camera.jumpToGoal();
    loading.finishLoading();

    if (interactive) {
        // Play writes nothing beside the program: no check dump, no screenshots.
        LotCursorBinder cursor{&liveUi, &pieMenu, [&app](int number) { loadCursors(app, number); }, {}};
        LotFrameLoop loop =
            lotFrameLoop(stepper, picker, composer, dialogs, follow, viewState, running, !scene.neighborhood.empty());
        loop.updateCursor = [&](simd_float2 point) { cursor.updateLotCursor(point); };
        loop.keyCodeFor = keyCodeFor;
        runLotFrameLoop(loop);
        return exit;
    }

    CheckDump dump;
    dump.stepper = &stepper;
    dump.soundSystem = &soundSystem;
    dump.sound = &sound;
    dump.output = output;
    dump.lotPath = lotPath;
    dump.summary = simulation.status;
    dump.objectsPlaced = placement.placed;
    dump.tavisDrawn = tavis.drawn();
    dump.lighting = lighting.get();
    dump.effectName = effectName;
    dump.liveUi = &liveUi;
    dump.composer = &composer;
    dump.save = [&](const fs::path& copy) {
        SaveResult saved = saveLotAndNeighborhood(vm, copy, app.gameRoot, characterTempDir());
        return LotSaveResult{saved.ok, saved.error, saved.lines};
    };
    if (!scene.neighborhood.empty()) {
        runScripted(app, scene, output, stepper, waiter, composer, picker, dialogs, running, dump, doors, sound, exit);
        return exit;
    }
    exit.exitCode = dump.run();
    return exit;
}

}  // namespace qvt
