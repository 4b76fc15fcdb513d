// The application record and start-up. `App` lives on main's stack for the whole run and
// is lent to every scene: the data folder and the folders around it, the argument list,
// the resource index (built on first use), the user folder, the options and the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_settings.h"
#include "app/user_folder.h"
#include "lot/view/lot_camera.h"
#include "platform/window.h"
#include "res/resource_index.h"

namespace qvt {

class Renderer;

struct App {
    std::filesystem::path dataFolder;        // the game's "DVData/Res"
    std::filesystem::path gameRoot;          // two levels above it
    std::filesystem::path executableFolder;  // of the running program
    std::vector<std::string> args;           // argv[0], then the switches and their values
    std::optional<std::filesystem::path> screenshot;  // "--screenshot"
    std::unique_ptr<ResourceIndex> index;             // see indexFolder
    std::unique_ptr<UserFolder> userFolder;
    GameSettings settings;
    std::unique_ptr<platform::Window> window;
    // The family the next neighborhood scene selects, saved by character creation.
    std::optional<uint32_t> familyToSelect;
    bool familyToSelectPending = false;
    bool introPlayed = false;  // the main menu's intro movies, once a run
    // The neighborhood camera kept by a reload, for the next neighborhood scene once.
    std::optional<CameraView> savedHoodCamera;

    // The value after the switch (see findOption).
    std::optional<std::string> option(std::string_view name) const;
    // The index of the data folder, built on the first call ("quolvet: indexing <folder>").
    ResourceIndex& indexFolder();
    // An existing folder as given; else the user's copy of the neighborhood of that name,
    // copied from the game first when there is none. A name that is not one folder name
    // (a separator, ".", "..") and is no such folder throws "no neighborhood \"<name>\" in
    // <the game's neighborhoods folder>".
    std::filesystem::path neighborhoodFolder(const std::string& name);
};

// The element after the first element equal to name at positions 1 to size - 2: a switch
// in the last position has no value.
std::optional<std::string> findOption(const std::vector<std::string>& args, std::string_view name);
// Whether an element after argv[0] equals name.
bool hasSwitch(const std::vector<std::string>& args, std::string_view name);

// The folder of the running executable.
std::filesystem::path executableFolder();
// base / sub for the first of "", "game", "data/game", "quolvet-data" that holds
// "DVData/Res/UserData/Cameras/cameras.txt".
std::optional<std::filesystem::path> probeDataFolder(const std::filesystem::path& base);
// The game root: the first of $QVT_DATA, the executable's folder and each of its
// ancestors that probeDataFolder accepts.
std::optional<std::filesystem::path> findDataFolder(const std::filesystem::path& executableFolder);

// The argument list of App and the lot package: argv[2] is a lot package when it is longer
// than one character and does not begin with "--"; argv[1] (the data folder) never enters.
struct CommandLine {
    std::vector<std::string> args;
    std::optional<std::filesystem::path> lotPackage;
};
CommandLine collectArguments(const std::vector<std::string>& argv);

// Shows the movies queued while they play; false when the window was closed.
bool runMovieLoop(Renderer& renderer);

// The whole program: start-up, then a movie export, a movie show, one lot run or the
// scene loop. Returns the process's exit code.
int runMain(int argc, char** argv);

inline constexpr const char* kUsage =
    "usage: quolvet <DVData/Res> [lot.package] [--menu | --hood N001 [--hood-lot id] | --morv] "
    "[--screenshot file.png]\n";

}  // namespace qvt
