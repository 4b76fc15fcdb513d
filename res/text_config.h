// The lexical form shared by the game's text configurations: a line is words, quoted
// strings and parenthesised number lists, '#' starting a comment. Failures are
// std::runtime_error ("config: ..."), and the standard stof errors for bad numbers; the
// readers of files place them at their file and line.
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

// Rethrows the error being handled (called in a catch block) as "<file>: line <n>: <its
// message>", the standard kinds of stof's conversion errors kept, else std::runtime_error.
// An error placed so already (an included file's) and std::bad_alloc pass unchanged.
[[noreturn]] void rethrowAtLine(const std::filesystem::path& file, size_t line);

// Runs parse over each line of text, split at line feeds and numbered from 1; an error a
// line raises is placed at its file and line as rethrowAtLine does. Without a file the
// errors pass unchanged.
template <typename Parse>
void parseConfigLines(const std::filesystem::path& file, std::string_view text, Parse&& parse) {
    size_t start = 0;
    for (size_t line = 1;; ++line) {
        const size_t end = text.find('\n', start);
        try {
            parse(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        } catch (...) {
            if (file.empty()) throw;
            rethrowAtLine(file, line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// Every byte through the C library's tolower.
std::string toLower(std::string_view text);

}  // namespace qvt
