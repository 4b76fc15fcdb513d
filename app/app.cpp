/*
 * Turns the command line into App's argument list, finds the game's data folder and resolves
 * neighborhood names to folders. collectArguments splits argv once, and findOption and hasSwitch
 * search the list it leaves, where position 0 is the program. App builds its resource index on
 * first use and keeps it. neighborhoodFolder takes an existing folder as it is and otherwise falls
 * back on the user's copy.
 */
#include "app/app.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "app/user_folder.h"
#include "files/neighborhood_lock.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "res/string_table.h"

namespace qvt {

namespace fs = std::filesystem;

std::optional<std::string> findOption(const std::vector<std::string>& args, std::string_view name) {
    // Adding to i instead of subtracting from size() keeps an empty list from wrapping around. The
    // next element is returned whatever it looks like: in {"quolvet", "--zoom", "--menu"} the
    // value of "--zoom" is "--menu".
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == name) return args[i + 1];
    }
    return std::nullopt;
}

bool hasSwitch(const std::vector<std::string>& args, std::string_view name) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == name) return true;
    }
    return false;
}

std::optional<std::string> App::option(std::string_view name) const { return findOption(args, name); }

ResourceIndex& App::indexFolder() {
    if (!index) {
        std::printf("quolvet: indexing %s\n", dataFolder.c_str());
        std::fflush(stdout);
        index = std::make_unique<ResourceIndex>(dataFolder, localeName());
    }
    return *index;
}

fs::path App::neighborhoodFolder(const std::string& name) {
    // A folder is named by its last element, so ".", ".." and "x/.." name none: the
    // neighborhood package would be looked for as "../.._Neighborhood.package".
    fs::path folder(name);
    while (!folder.empty() && folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
    const fs::path last = folder.filename();
    const bool named = !last.empty() && last != "." && last != "..";
    // With the error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    if (named && fs::is_directory(name, error)) {
        // An edit killed in it is finished (or undone) before it is read; the game's own
        // folders are never written.
        if (!isInsideFolder(name, gameRoot)) hood::recoverNeighborhoodFolder(name);
        return name;
    }
    // Only a bare name may reach the user folder. "N001/" counts as named above, yet throws here
    // when no such folder exists.
    if (!named || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        throw std::runtime_error("no neighborhood \"" + name + "\" in " +
                                 userFolder->gameNeighborhoodsFolder().string());
    }
    const fs::path copy = userFolder->ensureUserNeighborhood(name);
    hood::recoverNeighborhoodFolder(copy);
    return copy;
}

fs::path executableFolder() { return platform::executablePath().parent_path(); }

std::optional<fs::path> probeDataFolder(const fs::path& base) {
    for (const char* sub : {"", "game", "data/game", "quolvet-data"}) {
        // Appending "" to a path would add a trailing separator, so the base is used as it is.
        const fs::path candidate = *sub ? base / sub : base;
        std::error_code error;
        const fs::file_status status = fs::status(candidate / "DVData/Res/UserData/Cameras/cameras.txt", error);
        if (!error && fs::exists(status)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> findDataFolder(const fs::path& executableFolder) {
    if (const auto data = env::value("QVT_DATA")) {
        // A QVT_DATA that holds no game data does not end the search; the executable's folders are
        // tried next.
        if (auto found = probeDataFolder(*data)) return found;
    }
    for (fs::path folder = executableFolder; !folder.empty(); folder = folder.parent_path()) {
        if (auto found = probeDataFolder(folder)) return found;
        // The parent of a root is the root itself, so without this the loop would not end.
        if (folder.parent_path() == folder) break;
    }
    return std::nullopt;
}

CommandLine collectArguments(const std::vector<std::string>& argv) {
    CommandLine line;
    if (argv.empty()) return line;
    line.args.push_back(argv[0]);
    for (size_t i = 2; i < argv.size(); ++i) {
        // Only position 2 can be the lot package: {"quolvet", "Res", "a.package", "--menu"} gives
        // args {"quolvet", "--menu"} and lotPackage "a.package".
        if (i == 2 && (argv[i].size() <= 1 || argv[i].rfind("--", 0) != 0)) {
            line.lotPackage = argv[i];
        } else {
            line.args.push_back(argv[i]);
        }
    }
    return line;
}

}  // namespace qvt
