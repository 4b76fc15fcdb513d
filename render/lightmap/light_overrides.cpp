/*
 * Turns a light-rig script into tables of numbers by light and attribute. One Parser serves a
 * whole load: parseText cuts a text into lines, and handleLine collects a macro body, replays a
 * macro, enters an include or hands the line to applyOverrideLine. Included texts run through the
 * same Parser, so they share its macros, results and depth, and take effect where the include
 * stands. Line order matters: a macro must be defined before it is created, and a later value
 * replaces an earlier one for the same light and attribute.
 */
#include "render/lightmap/light_overrides.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "res/text_config.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxIncludeDepth = 8;  // an include is skipped once the depth is above it

std::string_view trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool startsWithWord(std::string_view lowered, std::string_view word) { return lowered.rfind(word, 0) == 0; }

struct LightScriptMacro {
    std::string parameter;
    std::vector<std::string> lines;
};

struct Parser {
    fs::path folder;
    LightAttributeOverrides result;
    std::map<std::string, LightScriptMacro> macros;
    int includeDepth = 0;

    // Both names are stored lower-cased, so a lookup in the result needs lower-case keys. Lines
    // that are no override statement are passed over in silence, and tokens after the fourth are
    // ignored.
    void applyOverrideLine(std::string_view line) {
        const std::vector<ConfigToken> tokens = tokenizeConfig(line);
        if (tokens.size() < 4 || tokens[0].kind != ConfigToken::Kind::Text ||
            toLower(tokens[0].text) != "lightattriboverride")
            return;
        std::vector<float> values;
        if (tokens[3].kind == ConfigToken::Kind::List) {
            values = tokens[3].numbers;
        } else {
            try {
                values = {tokens[3].number()};
            } catch (const std::invalid_argument&) {
                return;
            } catch (const std::out_of_range&) {
                return;
            }
        }
        result[toLower(tokens[1].text)][toLower(tokens[2].text)] = std::move(values);
    }

    void parseText(const std::string& text) {
        // Local to each text, so a macro left open at the end of an included file ends there and
        // does not swallow the lines after the include.
        LightScriptMacro* current = nullptr;  // the macro whose body this text collects
        size_t start = 0;
        while (true) {
            const size_t end = text.find('\n', start);
            const std::string_view line =
                std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
            handleLine(line, current);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    void handleLine(std::string_view line, LightScriptMacro*& current) {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return;
        const std::string_view rest = line.substr(first);
        // Sixteen characters cover the longest keyword tested, "sinclude " with nine; rest itself
        // keeps its case for arguments and paths.
        const std::string head = toLower(rest.substr(0, 16));
        if (startsWithWord(head, "enddef")) {
            current = nullptr;
            return;
        }
        // Inside a body everything but enddef is stored unread, even define or include. The lines
        // are copied because rest is a view into a text that is gone once its include returns.
        if (current) {
            current->lines.emplace_back(rest);
            return;
        }
        if (startsWithWord(head, "define ")) {
            if (const std::optional<MacroHeader> header = parseMacroHeader(rest.substr(7))) {
                // A second definition of a name reuses the entry, so the old body must be cleared.
                LightScriptMacro& macro = macros[header->name];
                macro.parameter = header->argument;
                macro.lines.clear();
                current = &macro;
            }
            return;
        }
        if (startsWithWord(head, "create ")) {
            const std::optional<MacroHeader> header = parseMacroHeader(rest.substr(7));
            if (!header) return;
            const auto it = macros.find(header->name);
            if (it == macros.end()) return;
            const std::string pattern = "&" + it->second.parameter;
            for (const std::string& body : it->second.lines) {
                std::string expanded = body;
                // The search resumes behind the inserted argument, so an argument that contains
                // the pattern is not expanded again and the loop ends. With parameter p and
                // argument Lamp1, "&p color" becomes "Lamp1 color".
                for (size_t at = expanded.find(pattern); at != std::string::npos;
                     at = expanded.find(pattern, at + header->argument.size())) {
                    expanded.replace(at, pattern.size(), header->argument);
                }
                applyOverrideLine(expanded);
            }
            return;
        }
        if (startsWithWord(head, "sinclude ") || startsWithWord(head, "include ")) {
            const size_t open = rest.find('"');
            const size_t close = rest.rfind('"');
            if (open == std::string_view::npos || close == open) return;
            // Tested before the increment, so depths 0 to 8 pass; this also ends a file that
            // includes itself.
            if (includeDepth > kMaxIncludeDepth || folder.empty()) return;
            const fs::path file = folder / std::string(rest.substr(open + 1, close - open - 1));
            std::error_code error;
            if (!fs::exists(file, error)) return;
            ++includeDepth;
            const std::string text = readTextFile(file);
            parseText(text);
            --includeDepth;
            return;
        }
        applyOverrideLine(rest);
    }
};

}  // namespace

std::optional<MacroHeader> parseMacroHeader(std::string_view text) {
    // First '(' and last ')', so the argument may hold brackets: "Rig( a(b) )" gives "rig" and
    // "a(b)".
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    MacroHeader header{toLower(trimBlanks(text.substr(0, open))),
                       std::string(trimBlanks(text.substr(open + 1, close - open - 1)))};
    if (header.name.empty()) return std::nullopt;
    return header;
}

LightAttributeOverrides parseLightAttributeOverrides(const std::string& text, const fs::path& folder) {
    Parser parser;
    parser.folder = folder;
    parser.parseText(text);
    return std::move(parser.result);
}

LightAttributeOverrides loadLightAttributeOverrides(const fs::path& path) {
    return parseLightAttributeOverrides(readTextFile(path), path.parent_path());
}

}  // namespace qvt
