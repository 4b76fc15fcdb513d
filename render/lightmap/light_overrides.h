// The game's light-rig scripts ("Lights/LotLights.txt", "Lights/LightRigs/PieMenu.txt"):
// "lightattriboverride <light> <attribute> <value or (list)>" statements, with
// "define name(param)" ... "enddef" macros expanded by "create name(argument)" ("&param"
// replaced), and "include"/"sinclude" of files beside the top-level script, nine deep.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scene/model_lights.h"

namespace qvt {

// The whole script. "cannot open <path>" for the script itself or an included file that
// exists but cannot be read, and the tokenizer's errors, pass; a statement whose value is
// no number is dropped, a missing included file skipped.
LightAttributeOverrides loadLightAttributeOverrides(const std::filesystem::path& path);
// The same over a text, its includes resolved in the folder (none when it is empty).
LightAttributeOverrides parseLightAttributeOverrides(const std::string& text, const std::filesystem::path& folder);

struct MacroHeader {
    std::string name;      // trimmed, lower-cased, not empty
    std::string argument;  // trimmed, case kept
};
// "name ( argument )" up to the last ')'; none without both brackets in that order or
// without a name.
std::optional<MacroHeader> parseMacroHeader(std::string_view text);

}  // namespace qvt
