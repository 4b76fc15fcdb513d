// The demo game: a small game folder made from the project's own writers and test
// builders, byte-identical on every run, on which the program plays a lot with no game
// data. Neighborhood N001 holds one family with two Tavis on lot 1, a 10 by 10 lot with a
// fridge and a chair, each a box, and the small house of tests/support/house_scene.h (a
// walled room with a door and a window, its roof, a pool, a pond and a fence, with the
// catalog scripts and resources that draw them) with a floor lamp in its room; the
// lighting scripts "Lights/Lighting.txt" (states "day" and "night") and
// "Lights/LotLights.txt" (a macro and an include) light it; the fridge advertises "Eat" to a hungry
// Tavi, whose meal starts a sound and the fridge's steam, an effect of Effects/effects.package
// that rises from the fridge's top for as long as the lot plays. The Tavi wears the body
// parts of Skins/DemoBodyParts.package (the skeleton "auskel", a skinned body and hair in
// tone 1, the adult idle) and the face its character package was exported with, fitted
// from the package's face parts (neutral faces, an archetype head, masks, modifiers, the
// eyes "uuface_eye_dkbrown" and brows). Its UI
// package holds the live-mode UI's scripts and the pie menu's settings (with the fonts of
// "UI/Fonts" over DejaVu Sans when the system has it), and one script that shows a 128 by
// 128 image, which stands for the live UI when its scripts are missing. Its "UI/Cursors"
// folder holds the 33 cursors, each an arrow with a badge of its own colour. The fridge
// also offers "Inspect", which only a player chooses: it plays the fridge's look-inside
// animation. The chair asks the Tavi whether to sit; the UI package holds the dialogs'
// images and the game's message tables in Portuguese (the refusals of placing and
// building, the dialogs' buttons, the questions before leaving a lot). Every object is
// painted in a material that takes the lot's light.
// The main menu lists N001 (with its picture) and N002, a smaller neighborhood with one
// empty lot and no families (tools/demo/hood_world.h); the
// neighborhood "Tutorial" holds the same family on its lot 1, which both episodes of
// Tutorial/EpisodeDefinitions.txt play (texts in Text/TutorialTexts.package); the UI
// package holds the menu's and the options panel's scripts (tests/support/front_end_package.h),
// and Objects/DemoPieMenu.package the pie-menu scene whose two lights light the head shots,
// in the Tavi's UI pose "a-UIpose-F01".
// Objects/DemoDestination.package holds the destination a floor click makes, whose "Go
// Here" walks the Tavi there, and the head marker "plumbob" (tools/demo/destination.h);
// Catalog/DemoFences.package the models of its fence. The fridge, the chair and the lamp
// are the buy catalog, the door and the window the build catalog, each with its price,
// Portuguese texts and a thumbnail in UserData/Thumbnails/ObjectThumbnails.package; "Text/
// Build.package" and "Catalog/Scripts/userToolProxies.txt" price the wall tool, whose wall
// the door and the window cut out. N001's world around its lots (its terrain, roads, a
// tree and a rock, its camera), the neighborhood texts of DVData/Sys and the lot templates
// are tools/demo/hood_world.h's; lot 2 stands empty beside the road. N001's lot 1 also
// holds a TV by its far edge whose Main tunes its screen to the demo's channel (the
// movies, channel and loading screens are tools/demo/media.h's).
// N001's Family Bin holds the Souza family, whose Caio (a Tavi as whole as the household's,
// who arrives where his family moves in) is Ana's friend both ways; the
// Lots & Houses bin a stored house; the UI package the bins' and dialogs' scripts
// (tests/support/hood_bins_package.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "lot/effects/effect_library.h"
#include "media/audio/pcm.h"

namespace qvt::demo {

inline constexpr const char* kNeighborhood = "N001";
// N001's story, as the main menu and the story panel show it.
inline constexpr const char* kStory = "Os Lima moram aqui, na Casa Demo.";
// The main menu's second neighborhood: one empty lot, no families.
inline constexpr const char* kSecondNeighborhood = "N002";
inline constexpr uint32_t kLotId = 1;
inline constexpr uint32_t kFamilyId = 1;
inline constexpr uint16_t kTaviNeighborId = 1;

inline constexpr uint32_t kFridgeGuid = 0x0DE00001;
inline constexpr uint32_t kChairGuid = 0x0DE00002;
inline constexpr uint32_t kDoorGuid = 0x0DE00003;
inline constexpr uint32_t kWindowGuid = 0x0DE00004;
inline constexpr uint32_t kLampGuid = 0x0DE00005;
inline constexpr uint32_t kTaviGuid = 0x0DE00100;
// The deck column the column decks stand on, and the fireplace's mantle and chimney pieces
// (hearth, top, top over a fireplace, foundation piece), which "fireplaces.txt" names.
inline constexpr uint32_t kDeckColumnGuid = 0xAA75A097;
inline constexpr uint32_t kFireplaceMantleGuid = 0x0DE00201;
inline constexpr uint32_t kChimneyHearthGuid = 0x0DE00202;
inline constexpr uint32_t kChimneyTopGuid = 0x0DE00203;
inline constexpr uint32_t kChimneyTopFpGuid = 0x0DE00204;
inline constexpr uint32_t kChimneyFoundationGuid = 0x0DE00205;
inline constexpr const char* kFireplaceMantle = "Fireplace - Demo Mantle";
inline constexpr const char* kChimneyHearth = "Chimney - Demo Hearth";
inline constexpr const char* kChimneyTop = "Chimney - Demo Top";
inline constexpr const char* kChimneyTopFp = "Chimney - Demo Top Fp";
inline constexpr const char* kChimneyFoundation = "Chimney - Demo Foundation";
inline constexpr int32_t kFireplacePrice = 600;
// The modular stair set of the build catalog ("Catalog/Scripts/modularstairs.txt", set 1):
// its top step (" - Portal - A", type 12), middle and end steps (type 11), the landing
// (" Stub") and the placeholder over the steps (" Cutout"). The steps keep a railing state
// in attribute 0 (function 48 answers it, function 47 sets it, 1 at first: none).
inline constexpr uint32_t kStairTopGuid = 0x0DE00010;
inline constexpr uint32_t kStairStepGuid = 0x0DE00011;
inline constexpr uint32_t kStairEndGuid = 0x0DE00012;
inline constexpr uint32_t kStairLandingGuid = 0x0DE00013;
inline constexpr uint32_t kStairPlaceholderGuid = 0x0DE00014;
inline constexpr int32_t kStairSetId = 1;
inline constexpr int32_t kStairStepPrice = 25;

// What the catalogs ask for each (the lamp more than the family's 20000), and the wall
// price of the build text's wall tool, which the door and the window each cut out once.
inline constexpr int32_t kFamilyFunds = 20000;
inline constexpr uint16_t kFridgePrice = 950;
inline constexpr uint16_t kChairPrice = 150;
inline constexpr uint16_t kLampPrice = 24000;
inline constexpr uint16_t kDoorPrice = 300;
inline constexpr uint16_t kWindowPrice = 200;
inline constexpr int32_t kWallPrice = 70;
// What the demo's house and its ground are worth as its saved state has them: the lot's
// own value, which the neighborhood's tooltip and the family's worth show.
inline constexpr uint32_t kHouseValue = 18000;
// Build mode's catalog: the dormer of "roofs.txt" (id 7), the fence arch's price, and the
// second wall covering of its own package.
inline constexpr int32_t kDormerId = 7;
inline constexpr int32_t kDormerPrice = 250;
inline constexpr int32_t kArchPrice = 40;
inline constexpr uint32_t kStripedWallGuid = 0x0DE00C10;

// The objects' models (each a box, "<name>_cres" on) and the sound the Tavi starts as it eats.
inline constexpr const char* kFridgeModel = "fridge_demo";
inline constexpr const char* kChairModel = "chair_demo";
// The chair's restylable subset and its two looks (material variants of type 0x4C697E5A).
inline constexpr const char* kChairSubset = "box";
inline constexpr const char* kChairWoodMaterial = "chair_demo_wood";
inline constexpr const char* kChairBlueMaterial = "chair_demo_blue";
inline constexpr uint32_t kMaterialVariantType = 0x4C697E5A;
// The floor lamp: a post with one point light, switched on, in the house's room.
inline constexpr const char* kLampModel = "lamp_demo";
inline constexpr const char* kEatSound = "fridge_demo_eat";
// The eat sound, Sound/DemoSounds.package in the "Sfx/Samples/N_Z" group: a WAV of a mono
// 440 Hz tone at -12 dBFS, 0.5 s at 44100 Hz.
inline constexpr uint32_t kEatSoundGroup = 0xADA1F468;
inline constexpr double kEatSoundHz = 440;
inline constexpr double kEatSoundDbfs = -12;
inline constexpr double kEatSoundSeconds = 0.5;
inline constexpr uint32_t kEatSoundRate = 44100;
// The effect the Eat tree starts on the fridge: white steam that rises and fades.
inline constexpr const char* kFridgeEffect = "fridge_demo_steam";
inline constexpr uint16_t kEffectVersion = 3;

// The chair's one interaction, for the player alone: a yes or no question
// (tests/support/dialog_fixtures.h draws it) that keeps the clock running; each answer
// plays an animation of its own.
inline constexpr const char* kAskInteraction = "Sentar";
inline constexpr const char* kAskTitleText = "Cadeira";
inline constexpr const char* kAskText = "Sentar um pouco?";
inline constexpr const char* kAskYesLabel = "Sim";
inline constexpr const char* kAskNoLabel = "N\xC3\xA3o";
inline constexpr const char* kChairYesAnimation = "a2o-chair-sit";
inline constexpr const char* kChairNoAnimation = "a2o-chair-refuse";

// The UI package's script (group 0xA99D8A11) and the image it shows (group 0x499DB772),
// and the dialogs' background and button strip; its fonts folder "UI/Fonts" holds the
// dialogs' font styles in DejaVu Sans.
inline constexpr uint32_t kUiScriptInstance = 0x0DE00300;
inline constexpr uint32_t kUiImageInstance = 0x0DE00301;

// VM ids of the lot's objects as saved.
inline constexpr int16_t kFridgeId = 1;
inline constexpr int16_t kChairId = 2;
inline constexpr int16_t kTaviId = 3;
inline constexpr int16_t kDoorId = 4;  // the house's door and window, saved objects too
inline constexpr int16_t kWindowId = 5;
inline constexpr int16_t kLampId = 6;
// N001's TV (tools/demo/media.h), after the default demo's second Tavi; a larger demo gives
// it the id after its last object.
inline constexpr int16_t kTvId = 8;

// The demo as it is played by default (Ana and Bia, N001_User00002 at the lot's corner),
// or larger, for benchmarks: more Tavis in the family (their character packages
// N001_User00003 on), more chairs, a wider lot.
struct DemoSize {
    uint32_t tavis = 2;
    uint32_t chairs = 1;
    uint32_t lotSize = 10;  // tiles a side, at least 10
};

// Writes the game folder under root: root/DVData/Res and everything in it. The folder is
// written in place; files already there are replaced. std::invalid_argument for a size
// below the default's.
void writeDemoGame(const std::filesystem::path& root, const DemoSize& size = {});

// The effects of Effects/effects.package.
fx::EffectLibrary demoEffects();

// The paths of the written game, for the tools and tests that use it.
std::filesystem::path dataFolder(const std::filesystem::path& root);
std::filesystem::path neighborhoodFolder(const std::filesystem::path& root);
std::filesystem::path lotPackage(const std::filesystem::path& root);
std::filesystem::path characterPackage(const std::filesystem::path& root);

// The eat sound's samples.
Pcm eatSoundTone();

}  // namespace qvt::demo
