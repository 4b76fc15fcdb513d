// The front end's fixtures for tests, seeds, benchmarks and the demo, through the project's
// writers: the main menu's three UI scripts with their background, buttons and completed
// icon; the options panel's frame and five pages (the scene's control panel is the live
// UI's puck); the font styles they name; the tutorial's episode file and text package;
// neighborhood pictures; the pie-menu scene with its two lights and light rig; the adult
// UI pose. Every window id is the one the front end looks for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "scene/xform.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

inline constexpr const char* kTutorialNeighborhood = "Tutorial";
inline constexpr const char* kTutorialTextResource = "TutorialTexts";
inline constexpr uint32_t kTutorialTextInstance = 1;
inline constexpr uint32_t kMenuBackground = 0x0DE20001;
inline constexpr uint32_t kCompletedIcon = 0xCCC30035;
inline constexpr uint32_t kEpisodeThumbnails[2] = {0x0DE20020, 0x0DE20021};
inline constexpr uint32_t kRowFontId = 0x6C17C8FD;
inline constexpr const char* kAdultUiPose = "a-UIpose-F01";

// The main menu's scripts and images and the options panel's frame and pages, for the UI
// package (with liveUiResources for the control panel).
std::vector<PackageResource> frontEndResources();
// "NeighborhoodWelcome" and the list rows' style 0x6c17c8fd, over DejaVu Sans.
std::vector<FontStyle> frontEndFontStyles();

// Two episodes (groups 1 and 2) on lot 1 of "Tutorial", titled from the text package.
std::string episodeDefinitionsText();
// The text package's STR#: each episode's title and description.
std::vector<std::string> tutorialTexts();
// Tutorial/EpisodeDefinitions.txt and Text/TutorialTexts.package under the data folder.
void writeTutorialFiles(const std::filesystem::path& dataFolder);

// A 4:3 picture of a neighborhood, its colours from the name.
RgbaImage neighborhoodPicture(const std::string& name);

// A directional light of the pie-menu scene: its light-ref node's name, its placement
// (the light shines along the placement's turn of (0, 0, 1)) and its values (intensity, an
// unused one, red, green, blue).
struct HeadSceneLight {
    std::string name;
    Xform placement;
    std::vector<float> values;
};
// "UIPieMenu_cres": a transform node over the lights' reference nodes, each linking a
// resource of one cDirectionalLight. `parents` gives each block's parent block as the
// nodes list it (-1: none; the root is block 0, the lights from block 1), so that a test
// can make parent links loop.
std::vector<PackageResource> headSceneResources(const std::vector<HeadSceneLight>& lights,
                                                const Xform& root = {}, std::vector<int> parents = {});
// The demo's: a key light from the front above and a dimmer fill from the side.
std::vector<HeadSceneLight> demoHeadLights();
// "Lights/LightRigs/PieMenu.txt": the fill light a little brighter.
std::string pieMenuRigText();

// The adult UI pose: the head turned a little towards the camera, the chest upright.
PackageResource adultUiPoseResource();

// A turn that takes (0, 0, 1) to the direction.
Quat turnFromUp(float x, float y, float z);

// Writes the demo's front-end files under the data folder: the tutorial's files, the
// pie-menu scene ("Objects/DemoPieMenu.package") and its rig.
void writeFrontEndFiles(const std::filesystem::path& dataFolder);

}  // namespace qvt::test
