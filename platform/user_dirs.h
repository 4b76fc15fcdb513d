// The per-user folders of the XDG base-directory rules: a variable's value counts only
// when it is an absolute path; otherwise the folder under $HOME (when set and not empty).
#pragma once

#include <filesystem>
#include <optional>

namespace qvt::platform {

// $XDG_DATA_HOME, else $HOME/.local/share; none when neither is usable.
std::optional<std::filesystem::path> dataHome();
// $XDG_STATE_HOME, else $HOME/.local/state; none when neither is usable.
std::optional<std::filesystem::path> stateHome();

}  // namespace qvt::platform
