/*
 * Finds a per-user base folder from its XDG variable, or else under HOME.
 */
#include "platform/user_dirs.h"

#include <string_view>

#include "platform/environment.h"

namespace qvt::platform {
namespace {

std::optional<std::filesystem::path> baseFolder(std::string_view variable, std::string_view underHome) {
    if (const auto value = env::nonEmpty(variable)) {
        std::filesystem::path path(*value);
        if (path.is_absolute()) return path;
    }
    // Reached also when the variable holds a relative path: XDG_DATA_HOME=data with HOME=/home/u
    // gives /home/u/.local/share.
    if (const auto home = env::nonEmpty("HOME")) return std::filesystem::path(*home) / underHome;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> dataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> stateHome() { return baseFolder("XDG_STATE_HOME", ".local/state"); }

}  // namespace qvt::platform
