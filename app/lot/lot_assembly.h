// The lot scene assembled: everything that plays on one lot, as the members of one record
// that the steps below fill one after another, in the order the scene is built. The members
// are declared in that order, so they are torn down in the reverse one on every exit. A new
// part of the scene is a step of its own, with its members, after the steps it needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lot/frame_clock.h"
#include "app/lot/frame_report.h"
#include "app/lot/frame_step.h"
#include "app/lot/head_marker.h"
#include "app/lot/lot_levels.h"
#include "app/lot/lot_lighting_setup.h"
#include "app/lot/lot_tavis.h"
#include "app/lot/lot_tutorial.h"
#include "app/lot/lot_ui.h"
#include "app/lot/move_in.h"
#include "app/lot/object_animators.h"
#include "app/lot/object_placement.h"
#include "app/lot/save_dialogs.h"
#include "app/lot/tavi_changes.h"
#include "app/lot/ui_string_lookup.h"
#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/meshes/lot_scene_cache.h"
#include "lot/meshes/lot_view_options.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_doors.h"
#include "lot/view/lot_effects.h"
#include "lot/view/lot_view_state.h"
#include "lot/view/vm_object_view.h"
#include "media/audio/lot_sound.h"
#include "media/audio/sound_system.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/lot_scene_models.h"
#include "render/renderer.h"
#include "ui/tv/tv_broadcast.h"
#include "platform/window.h"
#include "res/dbpf_package.h"
#include "ui/front/options_panel.h"
#include "ui/game_settings.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"

namespace qvt {

class ResourceIndex;

// What the scene is given by the program that runs it.
struct LotSceneProgram {
    ResourceIndex* index = nullptr;
    std::filesystem::path lotPath;
    std::filesystem::path dataFolder;
    std::filesystem::path gameRoot;  // never written into
    std::filesystem::path executableFolder;
    std::vector<std::string> args;
    // The value of a switch of the command line, none when it is not given.
    std::function<std::optional<std::string>(std::string_view)> option;
    platform::Window* window = nullptr;
    std::string neighborhood;  // the scene's; empty for a lot of the command line
    std::filesystem::path output;  // the screenshot's path; the logo movie's frame goes beside it
    bool interactive = false;  // played in the window, no screenshot
    bool audioOutput = true;
    bool lightMapShadows = true;
    bool actorShadows = true;
    bool* edgeScrolling = nullptr;  // the options', as play changes it
    std::function<void(SoundSystem&)> applyVolumes;
    // The options as the scene starts, and what takes the options panel's changes (the
    // program's settings replaced, saved and applied); the scene's sound and lighting
    // follow them itself.
    GameSettings settings;
    std::function<void(const GameSettings&)> applySettings;
    // The loading screen's progress, then its end.
    std::function<void(float)> loadProgress;
    std::function<void()> loadFinished;
    // Makes the neighborhood the scene's next scene.
    std::function<void()> toNeighborhood;
    // Makes the main menu the scene's next scene; whether a next scene was chosen.
    std::function<void()> toMainMenu;
    std::function<bool()> sceneChosen;
};

struct LotAssembly {
    explicit LotAssembly(LotSceneProgram given) : program(std::move(given)) {}
    LotAssembly(const LotAssembly&) = delete;
    LotAssembly& operator=(const LotAssembly&) = delete;

    LotSceneProgram program;

    // openLot
    std::optional<DbpfPackage> package;
    ContentStamp packageAsLoaded;  // for the save to find another program's save since
    Lot lot;
    // The persons as the lot file places them, before the saved state takes their records.
    std::vector<LotObject> lotPersons;
    // The objects' blocks, which reconciling drops for the saved objects: where the lot file
    // put them.
    Lot blocksAsRead;
    LotSceneCache sceneCache;
    BuildCatalog catalog;

    // openRenderer
    std::optional<Renderer> renderer;

    // setUpCamera
    std::optional<LotCamera> camera;
    std::optional<LotCameraFollow> follow;
    LotViewState viewState;
    LotViewOptions viewOptions;  // as the house is first built

    // buildHouse
    LotSceneModels sceneModels;
    int houseModel = -1;

    // placeFences
    std::optional<LotLevels> levels;

    // lightForDay
    std::optional<LotLightingScripts> lightingScripts;

    // placeObjects
    ObjdNameCache objdNames;
    LotObjectPlacement placement;

    // bootSimulation
    std::optional<LotSimulation> simulation;
    vm::VM* vm = nullptr;

    // spawnTavis
    std::optional<LotTavis> tavis;
    std::map<int16_t, std::filesystem::path> characterFiles;

    // buildObjectView
    std::optional<VmObjectView> objectView;
    std::optional<TvBroadcast> tv;
    // The logo movie's frame of a lot of the command line, for the check dump.
    std::optional<FrameReport::Movie> logoMovie;

    // installVmCallbacks
    LotDoors doors;
    std::optional<TaviChanges> taviChanges;
    std::optional<ObjectAnimators> animators;

    // startLighting
    std::unique_ptr<LotLighting> lighting;

    // installVmTexts
    std::optional<ScopedUiStringLookup> uiStrings;
    TaviMoveIn moveIn;

    // startSound
    std::optional<SoundSystem> soundSystem;
    std::optional<LotSound> sound;

    // buildLiveUi
    std::optional<UiResources> uiResources;
    std::optional<FontLibrary> uiFonts;
    std::optional<LiveUi> liveUi;
    std::optional<PieMenu> pieMenu;
    LotUiComposer composer;
    LotPicker picker;
    std::optional<BuyMode> buyMode;  // with a loaded live UI
    // With a loaded live UI; over the scene's lot, which it edits and hands to the
    // simulation.
    std::unique_ptr<BuildMode> buildMode;
    int lotRebuilds = 0;  // how often a build tool's change rebuilt the lot

    // bindLiveUiHooks
    LotSaveBinder saveBinder;
    bool running = true;
    std::optional<SaveDialogs> dialogs;

    // openOptionsPanel
    std::optional<OptionsPanel> optionsPanel;

    // startEffects, startProbedEffect
    std::optional<LotEffects> effects;
    std::string effectName;  // the first effect started

    // startTutorial
    std::optional<TutorialGuide> tutorial;
    LotTutorialStepper tutorialStepper;

    // placeHeadMarker
    std::optional<HeadMarker> headMarker;

    // buildFrameBinders
    LotClock clock;
    LotFrameStepper stepper;
    LotTickWaiter waiter;
};

// The lot package, its house model with the saved objects reconciled, the build catalog.
void openLot(LotAssembly& s);
// The lot's VM alone, without a window: its boot, its Tavis and 30 frames of play.
void runVmOnlyLot(LotAssembly& s);
// The renderer on the window, titled for the lot.
void openRenderer(LotAssembly& s);
// The lot camera from its "Live" preset, its follow record and the view state.
void setUpCamera(LotAssembly& s);
// The house as one model, uploaded.
void buildHouse(LotAssembly& s);
// The levels of the house and the fences of the level in view.
void placeFences(LotAssembly& s);
// The lighting scripts and the house's light map for the day.
void lightForDay(LotAssembly& s);
// The lot file's objects drawn where it puts them.
void placeObjects(LotAssembly& s);
// The lot simulation, which boots the VM.
void bootSimulation(LotAssembly& s);
// The Tavis of the saved state and the first day's arrivals.
void spawnTavis(LotAssembly& s);
// The object view over the simulation, which draws the VM's objects and Tavis.
void buildObjectView(LotAssembly& s);
// The doors, and what the VM changes of the drawn Tavis and objects.
void installVmCallbacks(LotAssembly& s);
// The lot's live lighting, when the lighting scripts were read.
void startLighting(LotAssembly& s);
// The VM's texts from the UI's tables, and the moving in of a Tavi who joins the household.
void installVmTexts(LotAssembly& s);
// The sound system and the lot's sound.
void startSound(LotAssembly& s);
// The logo movie of a lot of the command line: its first bright frame written beside the
// output as "frame_movie.png", its sound played once.
void showLogoMovie(LotAssembly& s);
// The live UI, the pie menu, their composer and the picker of clicks; with the live UI,
// buy mode.
void buildLiveUi(LotAssembly& s);
// Saving and leaving from the live UI's game menu, and the live UI's other hooks.
void bindLiveUiHooks(LotAssembly& s);
// The options panel over the live UI's game menu: its pages toggled by the menu's page
// buttons, its changes applied to the program, the sound and the lighting quality.
void openOptionsPanel(LotAssembly& s);
// The first composition of the UI, or the image that stands for it without its scripts.
void composeFirstUi(LotAssembly& s);
// The lot effects and the effects of "--effect".
void startEffects(LotAssembly& s);
// Without an effect asked for, the first effect that shows particles over the first Tavi.
void startProbedEffect(LotAssembly& s);
// The camera aimed at the first Tavi, or the lot's centre, as the switches place it.
void placeCamera(LotAssembly& s);
// The interaction "--vm-queue" names.
void queueFromSwitches(LotAssembly& s);
// On a lot of the tutorial neighborhood with a loaded live UI: the tutorial guide over the
// VM's controllers, sized for the UI, finding and clicking elements through the picker's
// chains, its click gate in the live UI and the modes; the episode count starts again.
void startTutorial(LotAssembly& s);
// The click gate of the live UI and the modes: the tutorial's (what it switched off takes
// no click), or none.
void installTutorialGates(LotAssembly& s, const std::function<bool(simd_float2)>& gate);
// The head marker over the selected Tavi.
void placeHeadMarker(LotAssembly& s);
// The lot clock and the records of the frame's steps.
void buildFrameBinders(LotAssembly& s);
// The first frames, before the scene runs; the load ends.
void warmUp(LotAssembly& s);

// Frames on the fixed clock, each 1/30 s after the one before.
void stepFixedFrames(LotFrameStepper& stepper, int frames);

}  // namespace qvt
