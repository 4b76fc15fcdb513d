/*
 * Builds the lot scene in stages, each filling members of one assembly record that later stages
 * dereference, so a stage can run only after those it draws on. The lot is read first; it then
 * either runs in the VM alone or gets a renderer, house, simulation, Tavis, object view, sound, UI
 * and effects. Many hooks capture the record or its members by reference, which means that the
 * record must stay where it is and outlive them. At the end the frame stepper and the tick waiter
 * are bound to the finished parts, and the warm-up frames run.
 */
#include "app/lot/lot_assembly.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <system_error>

#include "app/lot/go_here.h"
#include "app/lot/lot_callbacks.h"
#include "app/lot/lot_run.h"
#include "app/lot/scene_effects.h"
#include "app/lot/ui_script_image.h"
#include "app/lot/vm_queue.h"
#include "files/character_temp_dir.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "lot/save/character_writers.h"
#include "media/audio/mixer.h"
#include "media/audio/pcm.h"
#include "media/image.h"
#include "media/movie/movie_file.h"
#include "render/headless/headless_lot_lighting.h"
#include "res/byte_reader.h"
#include "res/string_table.h"
#include "scene/body_parts.h"
#include "ui/dialog/dialog_window.h"
#include "vm/animation/tutorial.h"
#include "vm/state/lot_load.h"
#include "vm/state/saved_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Renderer, camera viewport, buy and build mode, options panel and tutorial all take this one
// size, so that clicks and drawing agree. Its ratio, 1280 to 720, is the 16:9 that
// lotViewProjection assumes.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kListedTavis = 12;
constexpr int kVmOnlyFrames = 30;
constexpr double kVmOnlyFrameSeconds = 0.042;
constexpr int kWarmUpFrames = 30;
constexpr double kFrameSeconds = 1.0 / 30.0;

void progress(const LotAssembly& s, float done) {
    if (s.program.loadProgress) s.program.loadProgress(done);
}

}  // namespace

// Meant for a clock in fixed mode, whose time starts at 0; 30 frames move it by one second. The
// steady clock is marked by a negative fixedTime, which this addition would disturb. A frame that
// could not be presented does not end the loop.
void stepFixedFrames(LotFrameStepper& stepper, int frames) {
    for (int i = 0; i < frames; ++i) {
        stepper.clock->fixedTime += kFrameSeconds;
        stepper.stepAndDrawLot();
    }
}

void openLot(LotAssembly& s) {
    const fs::path& lotPath = s.program.lotPath;
    ResourceIndex& index = *s.program.index;
    DbpfPackage& package = s.package.emplace(lotPath);
    // Stamped right after opening, before the simulation gets hold of the package; the save binder
    // receives this value later as the state the lot was loaded in.
    s.packageAsLoaded = package.contentStamp();
    s.lot = readingFile(lotPath.string(), [&package] { return readLot(package); });
    // The persons are copied out before the objects are reconciled; spawnTavis needs their names,
    // positions and rotations from these records.
    for (const LotObject& object : s.lot.objects)
        if (object.isPerson) s.lotPersons.push_back(object);
    // A second copy of the objects as read serves placeObjects and the search for doors, both of
    // which run after s.lot.objects has been reconciled.
    s.blocksAsRead.objects = s.lot.objects;
    // The doors and windows cut their holes from their blocks as read: the saved objects'
    // blocks are about to be dropped.
    s.sceneCache.wallMaskItems = collectWallMaskItems(s.lot, index);
    s.sceneCache.valid = true;
    s.lot.reconcileObjects(lotPath, &index);
    s.catalog = readBuildCatalog(index, s.program.dataFolder);
    std::printf("quolvet: lot %ux%u, building the house\n", s.lot.width, s.lot.height);
    std::fflush(stdout);
}

// The run without window or renderer: it boots the simulation, lists the persons, advances a fixed
// number of frames and prints the tick count. Everything it creates is local and goes when it
// returns.
void runVmOnlyLot(LotAssembly& s) {
    ResourceIndex& index = *s.program.index;
    Lot asRead = s.lot;
    // The lighting wants the lot with its objects as read, while s.lot has been reconciled. The
    // move gives up s.blocksAsRead.objects, so the stages that place objects cannot follow this
    // run.
    asRead.objects = std::move(s.blocksAsRead.objects);
    std::fprintf(stderr, "quolvet: VM only, starting Loomtalk\n");
    std::fflush(stderr);
    LotSimulation simulation(index, s.lot, *s.package, s.program.lotPath, false);
    std::printf("quolvet: %s\n", simulation.status.c_str());
    // Without a renderer the VM's light level comes from a light map of its own.
    std::unique_ptr<vm::HeadlessLotLighting> lighting;
    // Lighting is optional here: without scripts none is made, and an exception is logged and the
    // run goes on unlit. The pointer is declared after the simulation and so destroyed before it,
    // as it was built on that simulation's VM.
    if (readLotLightingScripts(s.program.dataFolder)) {
        try {
            lighting = std::make_unique<vm::HeadlessLotLighting>(index, simulation.vm(), asRead, s.program.lotPath,
                                                                 s.program.dataFolder);
            lighting->sunShadows = s.program.lightMapShadows;
            lighting->install();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: headless lighting: %s: the lot is unlit\n", error.what());
        }
    }

    int tavis = 0;
    for (const auto& [id, object] : simulation.vm().objects) {
        // A person whose coordinates are not finite is left out of both the list and the count.
        if (!object->isPerson() || !std::isfinite(object->x) || !std::isfinite(object->y)) continue;
        // The counter rises past the limit, so with 15 persons 12 are listed and the total below
        // still says 15.
        if (tavis++ < kListedTavis) {
            const std::string name = object->name();
            std::fprintf(stderr, "quolvet: vm tavi %d '%s' at %.2f %.2f\n", id, name.empty() ? "?" : name.c_str(),
                         double(object->x), double(object->y));
        }
    }
    std::fprintf(stderr, "quolvet: tavis in world %d\n", tavis);

    // Times are counted from 0, so the first advance is to 0 and the thirtieth to 29 * 0.042 =
    // 1.218 s.
    for (int k = 0; k < kVmOnlyFrames; ++k) simulation.advance(k * kVmOnlyFrameSeconds);
    std::printf("quolvet: ticks %llu\n", static_cast<unsigned long long>(simulation.vm().clock.tickCount));
}

void openRenderer(LotAssembly& s) {
    Renderer& renderer =
        s.renderer.emplace(s.program.executableFolder / "shaders", kWidth, kHeight, s.program.window);
    s.program.window->setTitle("quolvet - " + s.program.lotPath.stem().string());
    std::printf("quolvet: GPU %s\n", renderer.driverName().c_str());
}

void setUpCamera(LotAssembly& s) {
    LotCamera& camera = s.camera.emplace(liveCameraPreset(s.program.dataFolder));
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    // The camera is put at its goal at once, because the eye position read below decides which
    // walls the first house is built with.
    camera.jumpToGoal();
    LotCameraFollow& follow = s.follow.emplace(camera, s.lot);
    // The view state has to know the lot's levels before it is asked which level is visible.
    s.viewState.reset(s.lot);
    const int level = s.viewState.visibleLevel(follow.viewLevel());
    const simd_float4 eye = camera.eyePosition();
    // The direction of view on the ground plane, from eye to target: a target at (10, 10) seen
    // from (10, 2) gives (0, 8). buildHouse and placeFences both use the options stored here.
    s.viewOptions = s.viewState.viewOptions({camera.target().x - eye.x, camera.target().y - eye.y}, level);
}

// Turns the lot into one model and adds it to the renderer. Besides the model, the build gets the
// scene models and the cache to work on, which the levels and the lighting take over later.
void buildHouse(LotAssembly& s) {
    Renderer& renderer = *s.renderer;
    ObjectModel house;
    buildLotScene(house, s.lot, *s.program.index, s.catalog, s.viewOptions, &s.sceneModels, &s.sceneCache);
    for (const std::string& warning : house.warnings) std::fprintf(stderr, "quolvet: %s\n", warning.c_str());
    std::printf("quolvet: house has %zu parts, uploading\n", house.parts.size());
    progress(s, 0.2f);
    renderer.setLotBottom(s.lot.bottomElevation());
    // An upload that throws is logged and the load goes on; s.houseModel then keeps the value it
    // had before.
    try {
        s.houseModel = renderer.addModel(house, *s.program.index, false);
        renderer.addInstance(s.houseModel, {});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: house: %s\n", error.what());
    }
}

void placeFences(LotAssembly& s) {
    LotLevels& levels =
        s.levels.emplace(s.lot, *s.program.index, s.catalog, *s.renderer, s.houseModel, s.sceneCache, s.sceneModels);
    // Tells the levels which options the house model was built for. It has to be the same
    // s.viewOptions that buildHouse used, or their idea of what is drawn would not match the
    // model.
    levels.markBuilt(s.viewOptions);
    std::printf("quolvet: %zu fence pieces\n", levels.placeFences(s.viewOptions.level, s.viewOptions.upperLevel));
}

void lightForDay(LotAssembly& s) {
    // The scripts stay in the record after this use, because startLighting takes them over. When
    // there are none, the day lighting is skipped here and the lot lighting there.
    s.lightingScripts = readLotLightingScripts(s.program.dataFolder);
    if (s.lightingScripts)
        lightLotForDay(*s.renderer, s.sceneModels, s.lightingScripts->states, s.program.lightMapShadows);
    progress(s, 0.3f);
}

// Draws the objects from their blocks as read, before the simulation exists. The views recorded in
// s.placement are handed to the object view later, which then lets them follow the VM.
void placeObjects(LotAssembly& s) {
    s.placement = placeLotObjects(s.blocksAsRead, *s.program.index, *s.renderer, s.objdNames);
    std::fprintf(stderr, "quolvet: placed %zu objects, starting Loomtalk\n", s.placement.placed);
}

void bootSimulation(LotAssembly& s) {
    ResourceIndex& index = *s.program.index;
    // Installed ahead of the simulation, so that the writer is in place for whatever the VM runs
    // while it starts.
    vm::installBabyCharacterWriter(index, vm::lotAndCharacterDirs(s.program.lotPath), characterTempDir(), nullptr);
    LotSimulation& simulation = s.simulation.emplace(index, s.lot, *s.package, s.program.lotPath, false);
    std::printf("quolvet: %s\n", simulation.status.c_str());
    progress(s, 0.5f);
    // A borrowed pointer into s.simulation: creating the simulation anew would leave it dangling,
    // along with the hooks that hold the VM.
    s.vm = &simulation.vm();
}

// Gives bodies to two groups: persons whose saved state puts them in the world, then the first
// day's arrivals who have none yet. The order lets a saved position win over an arrival tile for
// the same id.
void spawnTavis(LotAssembly& s) {
    ResourceIndex& index = *s.program.index;
    LotSimulation& simulation = *s.simulation;
    LotTavis& tavis = s.tavis.emplace(index, *s.renderer, loadBodyParts(index),
                                      s.program.lotPath.parent_path().parent_path() / "Characters", characterTempDir());
    tavis.floorHeight = simulation.floorHeightFunction();

    // The persons the lot's saved state has in the world, from the character files named
    // by their lot records, then the first day's arrivals at their tiles; the file of each.
    DbpfPackage& package = *s.package;
    std::set<int16_t> present;
    // A negative x in the saved state means that the person is not on a tile; such a person gets
    // no body here.
    for (const ObjectSavedState& state : readLotObjectStates(package).objects)
        if (state.x >= 0) present.insert(state.id);
    // The character files lie in a folder beside the one that holds the lot: for N/Lots/a.package
    // this gives N/Characters.
    const fs::path characters = package.path().parent_path().parent_path() / "Characters";
    for (const LotObject& object : s.lotPersons) {
        const auto id = static_cast<int16_t>(object.instance);
        if (present.count(id) == 0) continue;
        // The file's stem is the part before the first " - ": "abc - def" gives "abc". Without
        // that separator find returns npos and the whole name is used.
        const std::string stem = object.name.substr(0, object.name.find(" - "));
        // The heading comes from turning the x axis by the saved rotation: a quarter turn about z
        // gives (0, 1, 0), and atan2(1, 0) is 90 degrees.
        const simd_float3 ahead = Quat::rotate(object.rotation, {1, 0, 0});
        // The file is recorded only for a Tavi who was in fact placed, so s.characterFiles has no
        // entry for a failed one.
        if (tavis.placeTaviActor(id, object.name, characters / (stem + ".package"), object.position,
                                 std::atan2(ahead.y, ahead.x), 0))
            s.characterFiles[id] = characters / (stem + ".package");
    }
    const vm::VM& vm = simulation.vm();
    for (const FirstDayArrival& arrival : simulation.firstDayArrivals) {
        const vm::Object* object = vm.objectById(arrival.id);
        // Skips an arrival the VM has no object for, and one who already got a body from the saved
        // state.
        if (!object || tavis.actors().count(arrival.id) != 0) continue;
        const float z = simulation.floorHeight(object->level, object->x, object->y);
        if (tavis.placeTaviActor(arrival.id, object->name(), arrival.characterFile, {object->x, object->y, z}, 0, 0))
            s.characterFiles[arrival.id] = arrival.characterFile;
    }
    if (tavis.drawn() == 0) std::printf("quolvet: no Tavis on the lot\n");
}

void buildObjectView(LotAssembly& s) {
    LotSimulation& simulation = *s.simulation;
    LotTavis& tavis = *s.tavis;
    VmObjectView& objectView = s.objectView.emplace(*s.renderer, *s.program.index, simulation);
    // A TV's tree turns its screen to a channel by a material override naming it.
    TvBroadcast& tv = s.tv.emplace(*s.renderer, s.program.dataFolder);
    // Set before the lot's objects are adopted, so that any model the view loads from then on
    // passes through the TV's screen handling.
    objectView.onModelLoaded = [&tv](ObjectModel& model, const std::map<std::string, std::string>& materials) {
        tvScreenMaterial(tv, model, materials);
    };
    const int following = adoptLotObjects(objectView, s.placement);
    // The Tavis follow their VM persons from now on, each drawn where the view places it.
    const auto bind = [&simulation, &objectView](int16_t id, TaviActor& actor, const Character& character,
                                                 const std::string& idle) {
        simulation.attach(actor, id, character, idle);
        objectView.setActor(id, &actor);
    };
    // The same binding serves the Tavis already here and, as onJoined, those who come later. It
    // ties the body to its VM person in the simulation and in the object view, and tavis.onLeave
    // has to undo both.
    tavis.forEachJoined(bind);
    tavis.onJoined = bind;
    std::printf("quolvet: object view %zu placed, %d follow the VM\n", s.placement.views.size(), following);
    // The simulation and the object view depend on each other: the view places a seated Tavi and
    // knows an object's bone frames, and the simulation asks it through these two hooks.
    simulation.stayInWorld.placementOverride = [&objectView](int16_t id, double time) {
        return objectView.seatTransform(id, time);
    };
    simulation.objectBoneXform = [&objectView](int16_t id, uint32_t hash) { return objectView.objectFrame(id, hash); };
    objectView.setWallSegments(unitWallSegments(s.lot));
    // Goes through s.levels at the time of the call, so the levels must exist before the view
    // places anything.
    objectView.acceptPlacement = [&s](int16_t id, const Xform& at) { return s.levels->placeVmObjectAt(*s.vm, id, at); };
    objectView.viewOptions = [&s] {
        const simd_float4 at = s.camera->target(), from = s.camera->eyePosition();
        return s.viewState.viewOptions({at.x - from.x, at.y - from.y}, s.viewState.visibleLevel(s.follow->viewLevel()));
    };
}

// Wires the VM's requests to the parts that draw them. Outfit and age changes go to the Tavi
// changes, object animations to the animators, and an animated object's body goes back to the
// object view. The hooks hold references to members of the record, so none of those may be created
// a second time.
void installVmCallbacks(LotAssembly& s) {
    ResourceIndex& index = *s.program.index;
    LotSimulation& simulation = *s.simulation;
    LotTavis& tavis = *s.tavis;
    VmObjectView& objectView = *s.objectView;
    LotDoors& doors = s.doors;
    // Doors are recognised in two ways: here by "Door" anywhere in the model key of a placed view,
    // and below by an object name that begins with it.
    for (const auto& [id, record] : s.placement.views)
        if (lotObjectModelKey(record.modelName, record.properties).find("Door") != std::string::npos) doors.addDoor(id);
    for (const LotObject& object : s.blocksAsRead.objects)
        if (!object.isPerson && object.name.starts_with("Door")) doors.addDoor(static_cast<int16_t>(object.instance));
    doors.placementOf = [&objectView](int16_t id) { return objectView.placement(id); };

    // What the VM changes of the drawn Tavis and objects: outfits and ages build a Tavi's
    // body again, and an object that animates (a door that swings) is drawn as an animator
    // of its own from then on.
    TaviChanges& taviChanges = s.taviChanges.emplace(index, tavis, characterTempDir());
    // simTime is read when the change happens, not when the hook is installed, because the
    // simulation is captured by reference.
    simulation.onOutfitChange = [&taviChanges, &simulation](int16_t id, TaviActor&, unsigned category) {
        taviChanges.changeOutfit(id, category, simulation.simTime);
    };
    simulation.onAgeChange = [&taviChanges, &simulation](int16_t id, TaviActor&, unsigned age) {
        taviChanges.ageTavi(id, age, simulation.simTime);
    };
    ObjectAnimators& animators = s.animators.emplace(index, *s.renderer);
    animators.source = [&objectView](int16_t id) -> std::optional<AnimatedObjectSource> {
        const VmObjectView::Drawn* drawn = objectView.drawn(id);
        // There is nothing to animate for an object that is not drawn or has no model, and one
        // that already has a body of its own must not be given a second.
        if (!drawn || drawn->model.empty() || drawn->body) return std::nullopt;
        AnimatedObjectSource source;
        source.model = drawn->model;
        source.materials = objectView.materialsOf(id);
        source.pose = drawn->pose;
        // An object without a placement still gets a source, with the position and rotation the
        // record starts with.
        if (const std::optional<Xform> at = objectView.placement(id)) {
            source.position = at->translation;
            source.rotation = at->rotation;
        }
        return source;
    };
    animators.redirect = [&objectView](int16_t id, TaviActor* animator) { objectView.setBody(id, animator); };
    simulation.onObjectAnimation = [&animators](int16_t id, const std::string& name, double time) {
        animators.startAnimation(id, name, time);
    };
    simulation.onObjectAnimationStart = [&animators](int16_t id, const std::string& name, bool events, unsigned key,
                                                     bool loop, double time) {
        animators.startAnimation(id, name, events, key, loop, time);
    };
    simulation.onObjectAnimationStop = [&animators](int16_t id, unsigned key, double time) {
        animators.stopAnimation(id, key, time);
    };
    objectView.onBodyMaterials = [&animators](int16_t id) { animators.rebuildBody(id); };
    // What a Tavi reaches for that is not a Tavi is drawn by its animator, when it has one.
    simulation.actorOf = [&animators, &tavis](int16_t id) -> const TaviActor* {
        // The animator is asked first, so an animated object is reached for at its moving body;
        // only then is the id looked up among the Tavis. Null means that neither has a body for
        // it.
        if (const TaviActor* animator = animators.animator(id)) return animator;
        const auto found = tavis.actors().find(id);
        return found == tavis.actors().end() ? nullptr : found->second.get();
    };
    doors.playAnimation = [&animators](int16_t id, const std::string& name, double time) {
        animators.startAnimation(id, name, time);
    };
    progress(s, 0.7f);
}

void startLighting(LotAssembly& s) {
    // Without scripts s.lighting stays null, and that is how the frame stepper knows to make the
    // Tavis' shadows itself.
    if (!s.lightingScripts) return;
    LotTavis& tavis = *s.tavis;
    // The scripts are moved out of the record here, so lightForDay has to have read them before
    // and this stage can run only once.
    s.lighting = startLotLighting(*s.renderer, *s.program.index, *s.simulation, *s.objectView,
                                  std::move(*s.lightingScripts), s.sceneModels);
    LotLighting& lighting = *s.lighting;
    lighting.switches = {s.program.lightMapShadows, s.program.actorShadows};
    for (const auto& [id, actor] : tavis.actors()) lighting.setActor(id, actor.get());
    // A Tavi who joins later is lit as well.
    tavis.onJoined = [&lighting, joined = tavis.onJoined](int16_t id, TaviActor& actor, const Character& character,
                                                         const std::string& idle) {
        // The earlier handler was copied into the capture before it was replaced. It runs first,
        // so the Tavi is bound to the simulation and the object view before the lighting gets the
        // body.
        joined(id, actor, character, idle);
        lighting.setActor(id, &actor);
    };
    // When the levels build the house anew they pass on its new models, so that the light maps are
    // laid out for the geometry that is drawn.
    s.levels->lightingModels = [&lighting](const LotSceneModels& models) { lighting.setLightMapLayout(models); };
}

void installVmTexts(LotAssembly& s) {
    // The VM's texts come from the UI's tables while the scene lasts; a Tavi who joins the
    // household is moved in.
    s.uiStrings.emplace(*s.program.index, s.program.dataFolder, localeName());
    TaviMoveIn& moveIn = s.moveIn;
    moveIn.index = s.program.index;
    // The file is looked up at the moment of the move-in, so this also works for a Tavi who got a
    // body after loading.
    moveIn.characterFile = [&s](int16_t id) { return s.tavis->characterFile(id); };
    s.vm->services.moveInTavi = [&moveIn](vm::VM& machine, int16_t id) { moveIn.moveInTavi(machine, id); };
}

void startSound(LotAssembly& s) {
    SoundSystem& soundSystem =
        s.soundSystem.emplace(s.program.dataFolder, SoundSystem::Options{.muted = false, .startOutput = s.program.audioOutput});
    // The volumes are set before the lot's sound exists, so nothing of the lot is heard at other
    // settings.
    if (s.program.applyVolumes) s.program.applyVolumes(soundSystem);
    LotSound& sound = s.sound.emplace(soundSystem, *s.program.index, s.lot, "");
    // Registers the Tavis present now; those who come later are added by the frame's arrival
    // handling.
    for (const auto& [id, actor] : s.tavis->actors()) sound.addActor(actor.get(), id, "");
    std::printf("quolvet: audio device %s\n", soundSystem.hasOutput() ? "on" : "off");
}

// Decodes one picture of the logo movie, writes it beside the output file and plays the movie's
// sound. Only a start without a neighborhood does this, and any exception on the way is logged
// without stopping the load.
void showLogoMovie(LotAssembly& s) {
    if (!s.program.neighborhood.empty()) return;
    const char* name = "vantrellogo_audio";
    const fs::path path = findMovieFile(s.program.dataFolder, name);
    if (path.empty()) {
        std::fprintf(stderr, "quolvet: %s.movie not found\n", name);
        return;
    }
    try {
        const MovieFile movie(path);
        MoviePlayer player(movie);
        RgbaImage frame;
        double at = 0;
        // Half the movie's length is the last time tried, but at least 0.1 s: a movie of 6 s gives
        // 3 s.
        const double half = std::max(movie.pictureSeconds() / 2, 0.1);
        for (double t : {0.4, 0.8, 1.2, half}) {
            at = t;
            player.advanceTo(t);
            player.decoder().frameImage(frame);
            // Looks for a picture that is not nearly black. The colour bytes are averaged with
            // alpha left out: 2 pixels have 6 channels, so their sum must exceed 72 to pass the
            // average of 12. When no time passes, the last picture tried is kept.
            uint64_t sum = 0;
            for (size_t i = 0; i < frame.pixels.size(); i += 4) sum += frame.pixels[i] + frame.pixels[i + 1] + frame.pixels[i + 2];
            const size_t channels = frame.pixels.size() / 4 * 3;
            if (channels != 0 && static_cast<double>(sum) / static_cast<double>(channels) > 12) break;
        }
        const fs::path written = s.program.output.parent_path() / "frame_movie.png";
        std::error_code folderError;
        // A bare file name has no parent folder and nothing is created. The error code keeps a
        // failed creation from throwing, so a problem shows only when the picture is written.
        if (!written.parent_path().empty()) fs::create_directories(written.parent_path(), folderError);
        if (!frame.empty()) writePngFile(written, frame);
        std::printf("quolvet: movie %s %dx%d frame %ld at %.2fs -> %s\n", name, frame.width, frame.height,
                    player.nextFrame() - 1, at, written.string().c_str());
        s.logoMovie = FrameReport::Movie{name, frame.width, frame.height, player.nextFrame() - 1};
        // Needs startSound to have run; without a sound system the picture is still written and
        // reported.
        if (!movie.soundChunks().empty() && s.soundSystem) {
            MovieAudio audio = movie.audio();
            auto pcm = std::make_shared<Pcm>();
            pcm->sampleRate = audio.sampleRate;
            pcm->channels = audio.channels;
            pcm->samples = std::move(audio.samples);
            // Samples are counted over all channels: 88200 samples in 2 channels at 44100 Hz last
            // 1 s. A rate or channel count of 0 gives 0 and no division.
            const double seconds = pcm->sampleRate && pcm->channels
                                       ? static_cast<double>(pcm->samples.size()) / pcm->channels / pcm->sampleRate
                                       : 0;
            std::printf("quolvet: movie sound %u Hz %u ch %.2fs\n", pcm->sampleRate, static_cast<unsigned>(pcm->channels),
                        seconds);
            s.soundSystem->mixer().play(std::move(pcm), VoiceParams{});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: movie %s: %s\n", name, error.what());
    }
}

// Creates the live UI and the pie menu and ties them to camera, levels, picking and the Tavis'
// leaving, then adds buy and build mode. Each of these parts is also entered in the composer,
// which draws, and in the picker, which takes clicks; one missing from either would be visible but
// dead, or the reverse.
void buildLiveUi(LotAssembly& s) {
    ResourceIndex& index = *s.program.index;
    vm::VM& vm = *s.vm;
    const fs::path& dataFolder = s.program.dataFolder;
    const UiResources& uiResources = s.uiResources.emplace(index, dataFolder, localeName());
    const FontLibrary& uiFonts = s.uiFonts.emplace(dataFolder / "UI" / "Fonts");
    LiveUi& liveUi = s.liveUi.emplace(vm, uiResources, uiFonts, dataFolder);
    PieMenu& pieMenu = s.pieMenu.emplace(vm, dataFolder / "UI" / "Fonts");
    // The VM's dialogs are drawn from the UI package's scripts and images.
    pieMenu.setDialogResources(index, dataFolder);
    s.composer = LotUiComposer{&liveUi, &pieMenu, &*s.renderer, &*s.tavis, &vm};
    installLotUi(liveUi, pieMenu,
                 {&vm, &*s.camera, &*s.follow, &*s.soundSystem, &uiResources, &index, &s.placement, &*s.tavis,
                  &s.characterFiles, s.simulation->floorHeightFunction(), &*s.objectView});
    // The view's options of each frame: the view state's for the camera and the level in
    // view, the cutaway anchored on the selected Tavi's room.
    s.levels->viewOptions = [&s] {
        // Worked out from the camera at each call and not stored, so that the levels, the box
        // filter and the search for floors agree on what is in view.
        const simd_float4 at = s.camera->target(), from = s.camera->eyePosition();
        LotViewOptions options =
            s.viewState.viewOptions({at.x - from.x, at.y - from.y}, s.viewState.visibleLevel(s.follow->viewLevel()));
        options.hasEyePosition = true;
        options.eyePosition = {from.x, from.y, from.z};
        // Only wall mode 1 on a single level needs an anchor; INT_MAX stands for every level at
        // once.
        if (options.wallMode == 1 && options.level != INT_MAX)
            options.cutawayAnchor = s.levels->objectScreenAnchor(*s.vm, s.liveUi->selectedTavi(), options, at);
        return options;
    };
    // The live UI's floor buttons step the level in view.
    liveUi.onFloorStep = [&s](int step) {
        // The step is taken with the levels as the view really shows them and stays between the
        // follow's first and top level.
        const auto shown = [&s](int level) { return s.viewState.visibleLevel(level); };
        LotCameraFollow& follow = *s.follow;
        follow.setViewLevel(steppedViewLevel(follow.viewLevel(), step, shown, follow.firstLevel(), follow.topLevel()));
    };
    // Picks stop at the floor under the pointer, and only what the view shows is picked.
    pieMenu.boxFilter = [&s](simd_float3 min, simd_float3 max) {
        // A pick box is judged by the middle of its underside: from (2, 2, 0) to (4, 6, 3) the
        // point is (3, 4, 0).
        return isShownByView(s.lot, s.levels->viewOptions(), {(min.x + max.x) / 2, (min.y + max.y) / 2, min.z});
    };
    // The walkable floor under a ray, from the level in view down.
    const auto goHereSearch = [&s] {
        GoHereSearch search;
        search.walkMap = s.vm->walkMap ? &*s.vm->walkMap : nullptr;
        search.lot = &s.lot;
        search.floorHeight = s.simulation->floorHeightFunction();
        // Build mode's level while it is active (the house model counts one lower).
        search.visibleLevel = s.buildMode && s.buildMode->panelShown ? s.buildMode->level - 1
                                                                      : s.levels->viewOptions().level;
        search.shownLevel = [&s](int level) { return s.viewState.visibleLevel(level); };
        return search;
    };
    // Passes false, so the ray is stopped by free floor and not by the walkable tiles that a
    // go-here asks for. Without a floor no distance is returned and the pick is not cut.
    pieMenu.pickHook = [goHereSearch](simd_float3 origin, simd_float3 direction) -> std::optional<float> {
        const GoHereTarget floor = goHereTarget(goHereSearch(), origin, direction, false);
        return floor.found ? std::optional<float>(floor.t) : std::nullopt;
    };
    // A Tavi who leaves takes its binding, sounds, light and pick box along.
    LotTavis& tavis = *s.tavis;
    tavis.staleActors = [&s] { return s.simulation->staleActors(); };
    tavis.onLeave = [&s](int16_t id) {
        // Each of these was given the Tavi's body or its id when the Tavi joined, so a new part
        // that keeps either has to let go here too. The lighting may be absent.
        s.simulation->detach(id);
        s.objectView->removeActor(id);
        s.sound->removeActor(id);
        if (s.lighting) s.lighting->setActor(id, nullptr);
        s.pieMenu->setPickBox(id, {}, {}, nullptr);
    };
    // The pie menu shows the portrait of whoever the live UI selects.
    liveUi.onSelectTavi = [&liveUi, &pieMenu, select = liveUi.onSelectTavi](int16_t id) {
        // The handler that was there before runs first, which is why this has to come after
        // installLotUi. A Tavi without a portrait leaves the menu's picture as it is.
        if (select) select(id);
        if (const RgbaImage* portrait = liveUi.portrait(id)) pieMenu.roundPortrait(*portrait);
    };
    LotPicker& picker = s.picker;
    // The assignment replaces the whole picker, so fields set before it would be lost; the
    // remaining ones follow.
    picker = LotPicker{&pieMenu, &liveUi, &*s.camera, &vm, &tavis};
    picker.levels = &*s.levels;
    picker.objectView = &*s.objectView;
    picker.index = &index;
    picker.goHereSearch = goHereSearch;
    // Without a loaded live UI neither buy nor build mode is created, hence the tests for both in
    // the hooks set elsewhere.
    if (!liveUi.loaded()) return;

    BuyMode& buy = s.buyMode.emplace(*s.simulation, *s.objectView, &*s.renderer, index, dataFolder);
    buy.screenWidth = kWidth;
    buy.screenHeight = kHeight;
    buy.soundHook = [&s](const std::string& name) { s.soundSystem->playUiSound(name); };
    buy.pickHook = [&s](simd_float2, simd_float3 origin, simd_float3 direction) {
        // The pick boxes are otherwise refreshed once a frame, so they are brought up to date
        // before the ray is cast.
        s.picker.updatePickTargets();
        return static_cast<int16_t>(s.pieMenu->pickRay(origin, direction));
    };
    // What a buy changes of the lot is drawn and lit anew.
    buy.lotChanged = [&s] {
        // The levels and the object view keep separate pictures of the house, so both have to be
        // told of a change.
        s.levels->lotToolChanged();
        s.objectView->houseChanged();
    };
    s.levels->knownPlaceable = [&buy](int16_t id) { return buy.placesObject(id); };
    s.composer.buyMode = &buy;
    picker.buyMode = &buy;
    std::printf("quolvet: buy mode %s, %zu catalog entries\n", buy.uiReady() ? "ready" : "unavailable",
                buy.catalog().entries().size());

    // Build mode edits the scene's lot in place and hands it to the simulation; what it
    // changes is drawn and lit anew.
    s.buildMode = std::make_unique<BuildMode>(*s.simulation, *s.objectView, *s.renderer, index, dataFolder, s.lot);
    BuildMode& build = *s.buildMode;
    build.layoutSize = {kWidth, kHeight};
    build.panelChanged = true;
    build.lotChanged = [&s] {
        ++s.lotRebuilds;
        s.levels->lotToolChanged();
        s.objectView->houseChanged();
    };
    build.playSound = [&s](const std::string& name) { s.soundSystem->playUiSound(name); };
    // A held terrain brush keeps the scene's time, which a headless or scripted run fixes.
    build.clock = [&s] { return lotClockSeconds(s.clock); };
    // The terrain brush's sound loops while it paints.
    build.startLoopSound = [&s](const std::string& name) {
        // The voice number that play returns is what build mode gives back to stopLoopSound; a
        // looping sound goes on until then.
        PlayParams params;
        params.channel = SoundChannel::Ui;
        params.channelGiven = 1;
        params.loop = 1;
        return s.soundSystem->library().play(name, params);
    };
    build.stopLoopSound = [&s](int voice) { s.soundSystem->library().stopVoice(voice, 0.05); };
    build.pickObject = [&s](simd_float3 origin, simd_float3 direction) {
        s.picker.updatePickTargets();
        return static_cast<int16_t>(s.pieMenu->pickRay(origin, direction));
    };
    s.composer.buildMode = &build;
    picker.buildMode = &build;
    std::printf("quolvet: build mode %s\n", build.panelReady ? "ready" : "unavailable");
}

void bindLiveUiHooks(LotAssembly& s) {
    vm::VM& vm = *s.vm;
    LiveUi& liveUi = *s.liveUi;
    // Saving and leaving: the live UI's game menu and the Escape key ask first.
    s.saveBinder = LotSaveBinder{&vm,       s.program.lotPath, s.program.gameRoot, characterTempDir(),
                                 &s.lot,    &s.catalog,        nullptr,            s.packageAsLoaded};
    // What buy mode holds is put back and build mode's tool lets go before the lot is saved.
    s.saveBinder.endModeActions = [&s] {
        // Runs as part of saving, when either mode may be missing. Build mode's tool is ended only
        // while its panel is shown.
        if (s.buyMode) s.buyMode->dropHeld();
        if (s.buildMode && s.buildMode->panelShown) s.buildMode->endToolAction();
    };
    LotSaveBinder& saveBinder = s.saveBinder;
    // Set before its address is given away: the save dialogs and the tutorial's stepper share this
    // one flag.
    s.running = true;
    SaveDialogs& dialogs =
        s.dialogs.emplace(vm, uiTextLookup(*s.program.index, s.program.dataFolder, localeName()),
                          [&saveBinder] { return saveBinder.saveGame(); });
    dialogs.running = &s.running;
    s.picker.pendingDialog = [&dialogs] { dialogs.processPendingDialog(); };
    dialogs.toNeighborhood = s.program.toNeighborhood;
    // Without a neighborhood there is nowhere to go back to, so the hook stays unset.
    if (!s.program.neighborhood.empty())
        liveUi.onNeighborhood = [&dialogs] { dialogs.saveGameDialogs(LeaveKind::neighborhood); };
    liveUi.onQuit = [&dialogs] { dialogs.saveGameDialogs(LeaveKind::quit); };
    // Saving goes straight to the binder, while quitting and returning to the neighborhood go
    // through the dialogs first.
    liveUi.onSave = [&saveBinder] { saveBinder.saveGame(); };
    liveUi.onMode = [&liveUi, &s](int mode) {
        // The modes are looked up at each call, and null stands for one that was not created.
        switchLotMode(liveUi, mode, s.buyMode ? &*s.buyMode : nullptr, s.buildMode.get());
    };
    // The wall buttons choose what the view shows of the walls.
    liveUi.onWallMode = [&s](int mode) { s.viewState.wallMode = std::clamp(mode, 0, 3); };
    s.moveIn.portrait = [&liveUi](int16_t id, const fs::path& file) {
        if (std::optional<RgbaImage> image = loadTaviPortrait(file)) liveUi.setPortrait(id, std::move(*image));
    };
}

// Creates the options panel and connects it to settings, sound and clicks. It works without a live
// UI too; only the buttons and the click hook that belong to the live UI are then left out.
void openOptionsPanel(LotAssembly& s) {
    OptionsPanel& panel = s.optionsPanel.emplace(*s.program.index, s.program.dataFolder, s.program.settings);
    panel.requestedWidth = kWidth;
    panel.requestedHeight = kHeight;
    panel.onChange = [&s](const GameSettings& settings) {
        if (s.program.applySettings) s.program.applySettings(settings);
        if (s.program.applyVolumes && s.soundSystem) s.program.applyVolumes(*s.soundSystem);
        // Settings without this key leave the levels' quality as it is.
        if (const auto quality = settings.options.find("LightingQuality"); quality != settings.options.end() && s.levels)
            s.levels->setQuality(quality->second);
    };
    panel.playUiSound = [&s](const std::string& name) {
        if (s.soundSystem) s.soundSystem->playUiSound(name);
    };
    s.composer.optionsPanel = &panel;
    s.picker.optionsPanel = &panel;
    if (!s.liveUi) return;
    LiveUi& liveUi = *s.liveUi;
    liveUi.onOptionsPage = [&panel](int page) { panel.togglePage(page); };
    // The panel's clicks come before the live UI's: refreshed, laid out for the UI's size,
    // then asked.
    s.picker.uiPointClick = [&panel](simd_float2 point) {
        if (!panel.isOpen()) return false;
        panel.rebuild = true;
        panel.requestedWidth = kWidth;
        panel.requestedHeight = kHeight;
        // Asking the panel already carries out the click. The button test runs only when apply
        // returned 0, so a click on a button that changed nothing still counts as the panel's.
        return panel.apply(point.x, point.y) != 0 || panel.hitButton(point.x, point.y);
    };
}

void composeFirstUi(LotAssembly& s) {
    LotUiComposer& composer = s.composer;
    if (composer.composeLotUi()) {
        std::printf("quolvet: live UI %zu windows, %zu drawn\n", composer.windows, composer.drawn);
        if (s.vm) std::printf("quolvet: lot state: %s\n", lotStateText(*s.vm).c_str());
    } else {
        std::fprintf(stderr, "quolvet: live UI scripts missing\n");
        // Without a live UI, the first large image a UI script shows stands for it.
        int32_t uiX = 16, uiY = 16, uiWidth = 128, uiHeight = 128;
        if (const RgbaImage* uiImage = findUiScriptImage(*s.uiResources, *s.program.index, uiX, uiY, uiWidth, uiHeight)) {
            // Position and size are scaled by 1.25, so x 16 becomes 20 and width 128 becomes 160.
            // A small picture is raised to 64: width 40 gives 50 and then 64.
            s.renderer->setOverlayImage(*uiImage, static_cast<int>(1.25f * static_cast<float>(uiX)),
                                        static_cast<int>(1.25f * static_cast<float>(uiY)),
                                        std::max(64, static_cast<int>(1.25f * static_cast<float>(uiWidth))),
                                        std::max(64, static_cast<int>(1.25f * static_cast<float>(uiHeight))));
            std::printf("quolvet: UI image %ux%u\n", static_cast<unsigned>(uiImage->width),
                        static_cast<unsigned>(uiImage->height));
        } else {
            std::fprintf(stderr, "quolvet: no UI image found\n");
        }
    }
    progress(s, 0.85f);
}

void startEffects(LotAssembly& s) {
    // When the effects cannot be loaded s.effects stays empty and the scene runs on without them;
    // the code below and the stepper test for that.
    try {
        LotEffects& effects = s.effects.emplace(*s.renderer, *s.program.index, s.program.dataFolder);
        effects.setLot(&s.simulation->lot());
        effects.setIconSource([&s](const vm::ActiveEffect& active) {
            return activeEffectImage(active, [&s](int16_t id) { return s.tavis->characterFile(id); });
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: effects: %s\n", error.what());
    }
    const std::vector<std::string>& args = s.program.args;
    // Index 0 is passed over, and the upper bound keeps a final --effect without a value from
    // reading past the end. The switch may be repeated; the first effect accepted gives
    // s.effectName.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] != "--effect") continue;
        const EffectSwitch request = parseEffectSwitch(args[i + 1]);
        if (s.effects && s.effects->requestEffect(request.name, request.objectId, request.offset, request.slot)) {
            if (s.effectName.empty()) s.effectName = request.name;
        } else {
            std::fprintf(stderr, "quolvet: --effect: no effect named %s\n", request.name.c_str());
        }
    }
}

// Shows an effect of its own choice when none was asked for. It needs a Tavi to show it over, and
// stays out of a run with a neighborhood.
void startProbedEffect(LotAssembly& s) {
    const LotTavis& tavis = *s.tavis;
    if (!s.effects || !s.effectName.empty() || tavis.actors().empty() || !s.program.neighborhood.empty()) return;
    const TaviBody& first = tavis.actors().begin()->second->body;
    // The effect starts 1.2 above the first Tavi's position, and the same point is used for the
    // probe and for the request.
    const fx::Float3 above{first.x, first.y, first.z + 1.2f};
    const EffectProbe probe = probeEffects(s.effects->library(), above);
    if (probe.name.empty()) {
        std::printf("quolvet: effects loaded, no particles from the first names\n");
    } else {
        std::printf("quolvet: effect %s, %zu particles\n", probe.name.c_str(), probe.particles);
        s.effects->requestEffect(probe.name, 0, above, -1);
        s.effectName = probe.name;
    }
}

void placeCamera(LotAssembly& s) {
    // The camera looks at the first Tavi drawn, or at the lot's centre when none is.
    const LotTavis& tavis = *s.tavis;
    // For a lot of 20 by 30 the fallback is (10, 15). The height is then taken from the floor of
    // level 1 at the point chosen.
    float centreX = static_cast<float>(s.lot.width) / 2, centreY = static_cast<float>(s.lot.height) / 2;
    if (!tavis.actors().empty()) {
        const TaviBody& first = tavis.actors().begin()->second->body;
        centreX = first.x;
        centreY = first.y;
    }
    placeLotCamera(*s.camera, {centreX, centreY, s.simulation->floorHeight(1, centreX, centreY), 1}, s.program.option);
    progress(s, 0.95f);
}

void queueFromSwitches(LotAssembly& s) {
    // Without --vm-queue nothing happens. The resulting text is written as it is, not as a format,
    // so a percent sign in it does no harm.
    if (const auto value = s.program.option("--vm-queue"))
        std::fputs(queueFromSwitch(*s.vm, *value, s.program.option("--tavi-id").value_or("")).c_str(), stdout);
}

// Gives one gate to all three places that take clicks. It has to run after buildLiveUi, because a
// mode created later would not be gated.
void installTutorialGates(LotAssembly& s, const std::function<bool(simd_float2)>& gate) {
    if (s.liveUi) s.liveUi->clickGate = gate;
    if (s.buyMode) s.buyMode->gateHook = gate;
    if (s.buildMode) s.buildMode->clickAllowed = gate;
}

void startTutorial(LotAssembly& s) {
    // The tutorial runs only in the neighborhood of that name and needs a loaded live UI, whose
    // controls its arrows point at.
    if (s.program.neighborhood != "Tutorial" || !s.liveUi || !s.liveUi->loaded()) return;
    vm::VM& vm = *s.vm;
    const size_t controllers = vm::tutorialControllerCount(vm);
    vm.tutorial.resetEpisodes();
    TutorialGuide& guide = s.tutorial.emplace(vm, s.program.index, s.program.dataFolder);
    guide.setViewSize(kWidth, kHeight);
    guide.rectOf = [&s](const TutorialTarget& target) { return tutorialTargetRect(*s.tutorial, s.picker, target); };
    guide.click = [&s](const TutorialTarget& target) { clickTutorialTarget(*s.tutorial, s.picker, target); };
    // From here on the gate answers true only for a point on the arrow's target.
    installTutorialGates(s, [&guide](simd_float2 point) { return guide.hitsArrowTarget(point.x, point.y); });
    s.composer.tutorial = &guide;
    s.picker.tutorial = &guide;
    LotTutorialStepper& stepper = s.tutorialStepper;
    // Replaces the whole stepper, so the fields below must be set after it.
    stepper = LotTutorialStepper{&guide, &vm, &*s.liveUi};
    stepper.sceneChosen = s.program.sceneChosen;
    stepper.toMainMenu = s.program.toMainMenu;
    stepper.saveGame = [&s] { return s.saveBinder.saveGame(); };
    stepper.running = &s.running;
    std::printf("quolvet: tutorial: %zu controller(s) created\n", controllers);
    std::fflush(stdout);
}

// The result of load is not looked at: a marker that failed has no instance, and its later calls
// return early.
void placeHeadMarker(LotAssembly& s) {
    s.headMarker.emplace(*s.program.index, *s.renderer);
    s.headMarker->load();
}

void buildFrameBinders(LotAssembly& s) {
    // Play runs on the steady clock; in headless runs the clock stands still but for the
    // frames, so that they do not depend on the machine's speed.
    // The clock starts now, not when the record was made.
    s.clock = LotClock{};
    LotClock& clock = s.clock;
    // A negative time selects the steady clock, and 0 starts the fixed one that stepFixedFrames
    // and the tick waiter move on.
    clock.fixedTime = s.program.interactive ? -1 : 0;
    // A dialog's caret blinks on the lot clock, so that headless frames repeat.
    s.pieMenu->dialogWindow().clock = [&clock] { return lotClockSeconds(clock); };
    LotFrameStepper& stepper = s.stepper;
    stepper.clock = &clock;
    stepper.vm = s.vm;
    stepper.advance = [&s](double t) { return s.simulation->advance(t); };
    stepper.camera = &*s.camera;
    stepper.edgeScrolling = s.program.edgeScrolling;
    stepper.follow = &*s.follow;
    stepper.doors = &s.doors;
    stepper.objectView = &*s.objectView;
    stepper.renderer = &*s.renderer;
    // The optional parts are passed as null when they are absent, which the frame step tests for.
    // Those dereferenced without a test must have been created by their stages.
    stepper.effects = s.effects ? &*s.effects : nullptr;
    stepper.sound = &*s.sound;
    stepper.tv = s.tv ? &*s.tv : nullptr;
    stepper.sceneModels = &s.sceneModels;
    stepper.tavis = &*s.tavis;
    stepper.lighting = s.lighting.get();
    stepper.liveUi = &*s.liveUi;
    stepper.levels = &*s.levels;
    stepper.headMarker = &*s.headMarker;
    stepper.animators = &*s.animators;
    stepper.lowestLevel = s.lot.firstLevel;
    // The highest level is counted as in goHereTarget: first level -1 with 3 levels gives 1, and a
    // count of 0 is taken as 1.
    stepper.highestLevel = s.lot.firstLevel + std::max(s.lot.levelCount, 1) - 1;
    stepper.updatePickTargets = [&s] { s.picker.updatePickTargets(); };
    s.waiter = LotTickWaiter{s.vm, stepper.advance, &clock, s.lighting.get(), &*s.liveUi, &*s.tavis, &*s.sound};
    // Looked at once, so the tutorial has to be started before this stage. Frame and tick wait
    // share the same step, which keeps the tutorial going in both.
    if (s.tutorial) {
        stepper.tutorialStep = [&s](double t) { s.tutorialStepper.step(t); };
        s.waiter.tutorialStep = stepper.tutorialStep;
    }
}

// Runs the first frames before loading is reported as finished. In play they follow the steady
// clock; otherwise the fixed clock moves on by exactly 30 steps, one second, which keeps headless
// runs alike.
void warmUp(LotAssembly& s) {
    if (s.program.interactive) {
        for (int i = 0; i < kWarmUpFrames; ++i) s.stepper.stepAndDrawLot();
    } else {
        stepFixedFrames(s.stepper, kWarmUpFrames);
    }
    // Whatever movement the camera has left is cut short, so that the first frame after loading
    // does not glide.
    s.camera->jumpToGoal();
    if (s.program.loadFinished) s.program.loadFinished();
}

}  // namespace qvt
