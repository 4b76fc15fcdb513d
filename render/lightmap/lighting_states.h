// The game's lighting script "Lights/Lighting.txt": global tuning values ("set" lines
// outside blocks) and the lighting states, each a block from "lightingstate <name>
// [: <base>]" to "end" whose lines fill a LightingState (render/lighting_state.h).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/lighting_state.h"
#include "res/text_config.h"

namespace qvt {

struct LightingStates {
    std::map<std::string, std::string> values;  // lower-cased key to its text
    std::vector<LightingState> states;          // in file order; names may repeat

    // The first state whose name equals the name, case-insensitively; null when none.
    // Valid while the record is not changed.
    const LightingState* state(const std::string& name) const;
};

// The whole script. The reader's "cannot open <path>", the tokenizer's errors,
// std::invalid_argument "expected (x, y, z)" and the number conversions' errors pass;
// nothing of a script that fails is returned.
LightingStates loadLightingStates(const std::filesystem::path& path);
// The same over a script's text.
LightingStates parseLightingStates(const std::string& text);

// The numbers of a list of exactly three; else std::invalid_argument "expected (x, y, z)".
simd_float3 vec3FromToken(const ConfigToken& token);

}  // namespace qvt
