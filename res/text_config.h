// The lexical form shared by the game's text configurations: a line is words, quoted
// strings and parenthesised number lists, '#' starting a comment. Failures are
// std::runtime_error ("config: ..."), and the standard stof errors for bad numbers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

struct ConfigToken {
    enum class Kind { Text = 0, List = 1 };
    Kind kind = Kind::Text;
    std::string text;            // a word or a quoted string without its quotes
    std::vector<float> numbers;  // a list's numbers

    // A list's first number (0 when empty); a text through std::stof.
    float number() const;
    // A list's numbers; a text as one std::stof value.
    std::vector<float> floats() const;
};

// The whole of a regular file, bytes unchanged; "cannot open <path>" for anything else
// (a missing file, a folder, a FIFO, a device) or a failed read.
std::string readTextFile(const std::filesystem::path& path);

// One line; a line feed inside is white space. "config: unterminated string",
// "config: unterminated '('".
std::vector<ConfigToken> tokenizeConfig(std::string_view line);

// Every byte through the C library's tolower.
std::string toLower(std::string_view text);

}  // namespace qvt
