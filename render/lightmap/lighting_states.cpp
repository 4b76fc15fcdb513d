/*
 * Reads the lighting script in one pass into global values and a list of lighting states.
 * parseLightingStates tokenizes each line and keeps the index of the open block; inside a block
 * the line goes to LightingState::applyLine, outside only the set keywords count. A state with a
 * base starts as a copy of it, so its own lines add to or replace what it inherited, and the base
 * must stand earlier in the text. Unknown keywords and lines with too few tokens are ignored,
 * while a malformed vector throws and ends the whole parse.
 */
#include "render/lightmap/lighting_states.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace qvt {
namespace {

float number(const ConfigToken& token) { return token.number(); }

// A list's numbers as "(1.000000, 0.500000)"; "()" for an empty list.
std::string listText(const std::vector<float>& numbers) {
    std::string text = "(";
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The longest finite float needs 47 characters here: a sign, 39 digits, the point and six
        // decimals.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(numbers[i]));
        if (i > 0) text += ", ";
        text += buffer;
    }
    return text + ")";
}

// The script's lines at each '\n', the last one after the last '\n'.
template <class Line>
void forEachLine(const std::string& text, Line&& line) {
    // An empty text, or one that ends in '\n', still gives a last empty line, so the callback must
    // accept one.
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            line(std::string_view(text).substr(start));
            return;
        }
        line(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

simd_float3 vec3FromToken(const ConfigToken& token) {
    if (token.kind != ConfigToken::Kind::List || token.numbers.size() != 3)
        throw std::invalid_argument("expected (x, y, z)");
    return {token.numbers[0], token.numbers[1], token.numbers[2]};
}

void LightingState::applyLine(const std::string& keyword, const std::vector<ConfigToken>& t) {
    const size_t n = t.size();
    if (keyword == "skylight" && n >= 3) {
        skyColor = vec3FromToken(t[1]);
        skyIntensity = number(t[2]);
    } else if (keyword == "light" && n >= 5) {
        Light light{t[1].text, vec3FromToken(t[2]), vec3FromToken(t[3]), number(t[4])};
        // A light of the same name is replaced in place, which keeps its position in the list;
        // this is how a derived state changes an inherited light without doubling it.
        const std::string key = toLower(light.name);
        for (Light& existing : lights) {
            if (toLower(existing.name) == key) {
                existing = std::move(light);
                return;
            }
        }
        lights.push_back(std::move(light));
    } else if (keyword == "modifiers" && n >= 4) {
        const float a = number(t[2]), b = number(t[3]);
        // The last two factors are read only as a pair: with four or five tokens both stay 1, so
        // "modifiers Lamp 2 3" stores {2, 3, 1, 1} under "lamp".
        const float c = n >= 6 ? number(t[4]) : 1.0f;
        const float d = n >= 6 ? number(t[5]) : 1.0f;
        modifiers[toLower(t[1].text)] = {a, b, c, d};
    } else if (keyword == "unlitroomcolor" && n >= 2) {
        UnlitRoomColor unlit{vec3FromToken(t[1]), 0};
        // The bound i + 1 < n makes sure that a value follows the option; when it is repeated, the
        // last one counts. Entries are appended, so those inherited from a base remain.
        for (size_t i = 2; i + 1 < n; ++i)
            if (toLower(t[i].text) == "-threshold") unlit.threshold = number(t[i + 1]);
        unlitRoomColors.push_back(unlit);
    } else if (keyword == "transitiontimes" && n >= 3) {
        transitionTimes = {number(t[1]), number(t[2])};
    } else if (keyword == "environment" && n >= 2) {
        const simd_float3 colour = vec3FromToken(t[1]);
        const float scale = n >= 3 ? number(t[2]) : 1.0f;
        // The scale is folded into the colour here and not kept: (0.5, 1, 0) with scale 2 is
        // stored as (1, 2, 0).
        environmentColor = {colour.x * scale, colour.y * scale, colour.z * scale};
    } else if (keyword == "projectiveshadowstrength" && n >= 2) {
        projectiveShadowStrength = number(t[1]);
    } else if (keyword == "diffparam" && n >= 3) {
        // A single number becomes a list of one, so readers handle one shape.
        diffParams[toLower(t[1].text)] =
            t[2].kind == ConfigToken::Kind::List ? t[2].numbers : std::vector<float>{number(t[2])};
    }
}

std::vector<LightingState::Light> LightingState::lightsWithoutTaviFill() const {
    std::vector<Light> out;
    // rfind from position 0 tests the start of the name alone, so "TaviFill2" is left out and
    // "MyTaviFill" stays.
    for (const Light& light : lights)
        if (toLower(light.name).rfind("tavifill", 0) != 0) out.push_back(light);
    return out;
}

const LightingState* LightingStates::state(const std::string& name) const {
    // Asked several times a frame: compared as toLower would make them, without copies.
    const auto same = [](char a, char b) {
        // The casts are needed because tolower is undefined for negative char values other than
        // EOF.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (const LightingState& s : states)
        if (std::equal(s.name.begin(), s.name.end(), name.begin(), name.end(), same)) return &s;
    return nullptr;
}

LightingStates parseLightingStates(const std::string& text) {
    LightingStates result;
    std::optional<size_t> current;  // an index: appending never leaves it dangling
    forEachLine(text, [&](std::string_view line) {
        const std::vector<ConfigToken> tokens = tokenizeConfig(line);
        if (tokens.empty() || tokens[0].kind == ConfigToken::Kind::List) return;
        const std::string keyword = toLower(tokens[0].text);
        // Tested before the open block is looked at, so a new state also closes one that had no
        // "end".
        if (keyword == "lightingstate") {
            if (tokens.size() < 2) return;
            LightingState state;
            // The colon must be a token of its own.
            const bool based = tokens.size() >= 4 && tokens[2].kind == ConfigToken::Kind::Text && tokens[2].text == ":";
            if (based)
                if (const LightingState* base = result.state(tokens[3].text)) state = *base;
            // The copy brought the base's name and baseName along, so both are set after it. An
            // unknown base leaves a default state, but its name is still recorded.
            state.name = tokens[1].text;
            if (based) state.baseName = tokens[3].text;
            result.states.push_back(std::move(state));
            current = result.states.size() - 1;
        } else if (keyword == "end") {
            current.reset();
        } else if (current) {
            result.states[*current].applyLine(keyword, tokens);
        } else if ((keyword == "set" || keyword == "setf" || keyword == "seti" || keyword == "setb") &&
                   tokens.size() >= 3) {
            const ConfigToken& value = tokens[2];
            result.values[toLower(tokens[1].text)] =
                value.kind == ConfigToken::Kind::List ? listText(value.numbers) : value.text;
        }
    });
    return result;
}

LightingStates loadLightingStates(const std::filesystem::path& path) { return parseLightingStates(readTextFile(path)); }

}  // namespace qvt
