/*
 * Splits configuration lines into words, quoted strings and number lists, converts their numbers,
 * and attaches file and line to errors. tokenizeConfig scans a line once from left to right;
 * number and floats convert a text token only when asked, so a bad number surfaces in the caller's
 * parse step and not while splitting. rethrowAtLine then marks the error as placed, which keeps
 * outer files from adding their own position.
 */
#include "res/text_config.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/file_access.h"

namespace qvt {
namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An error already placed at the file and line where it arose: the files that include that
// file pass it on unchanged, so the message names the innermost file.
struct PlacedError {};
// Inherits from both sides so that callers can catch the standard error type while rethrowAtLine
// recognises the marker.
template <typename Error>
struct Placed : Error, PlacedError {
    explicit Placed(const std::string& message) : Error(message) {}
};

// Reading stops at the first thing that is not a number: "1, 2.5 x 3" gives 1 and 2.5. The copy
// also supplies the terminating zero strtof relies on, which a view into a line lacks.
std::vector<float> parseNumberList(std::string_view inside) {
    std::string copy(inside);
    for (char& c : copy) {
        if (c == ',') c = ' ';
    }
    std::vector<float> numbers;
    const char* at = copy.c_str();
    while (true) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at) break;
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

// std::stof with the standard library's full messages: libstdc++ says only "stof".
float toFloat(const std::string& text) {
    try {
        // Leading white space is skipped and text after the number is ignored, so "3px" gives 3;
        // only a text that starts with no number is an invalid argument.
        return std::stof(text);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stof argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stof argument out of range");
    }
}

}  // namespace

float ConfigToken::number() const {
    if (kind == Kind::List) return numbers.empty() ? 0.0f : numbers.front();
    return toFloat(text);
}

std::vector<float> ConfigToken::floats() const {
    if (kind == Kind::List) return numbers;
    return {toFloat(text)};
}

std::string readTextFile(const std::filesystem::path& path) {
    // Only regular files: a folder, a FIFO (which would block until a writer came) or a
    // device such as /dev/zero (which never ends) cannot be opened as a text.
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(path);
    std::string text;
    // A file that did not open and a read that failed both fall through to the same error below.
    if (file) {
        text.resize(static_cast<size_t>(file->size()));
        if (file->readAt(0, text.data(), text.size())) return text;
    }
    throw std::runtime_error("cannot open " + path.string());
}

std::vector<ConfigToken> tokenizeConfig(std::string_view line) {
    std::vector<ConfigToken> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '(') {
            // The first ')' closes the list, so lists do not nest, and a '#' before it is part of
            // the list.
            const size_t close = line.find(')', i);
            if (close == std::string_view::npos) throw std::runtime_error("config: unterminated '('");
            ConfigToken token;
            token.kind = ConfigToken::Kind::List;
            token.numbers = parseNumberList(line.substr(i + 1, close - i - 1));
            tokens.push_back(std::move(token));
            i = close + 1;
        } else if (c == '"') {
            // There is no escape for a quote inside a string. An empty pair of quotes still yields
            // a token, with empty text.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw std::runtime_error("config: unterminated string");
            tokens.push_back({ConfigToken::Kind::Text, std::string(line.substr(i + 1, close - i - 1)), {}});
            i = close + 1;
        } else {
            // The first character is already known to be an ordinary one, so the scan always
            // advances. pos(1,2)#x gives the word pos and the list 1, 2; a quote inside a word
            // does not end it.
            size_t end = i;
            while (end < line.size() && !isSpace(line[end]) && line[end] != '(' && line[end] != '#') ++end;
            tokens.push_back({ConfigToken::Kind::Text, std::string(line.substr(i, end - i)), {}});
            i = end;
        }
    }
    return tokens;
}

void rethrowAtLine(const std::filesystem::path& file, size_t line) {
    const std::string where = file.string() + ": line " + std::to_string(line) + ": ";
    try {
        // Rethrows the caller's current exception to sort it by type; with none being handled,
        // this would end the program. The order matters: a placed error is also a std::exception
        // and would otherwise be prefixed again, and the specific kinds must come before the
        // general one.
        throw;
    } catch (const PlacedError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::invalid_argument& e) {
        throw Placed<std::invalid_argument>(where + e.what());
    } catch (const std::out_of_range& e) {
        throw Placed<std::out_of_range>(where + e.what());
    } catch (const std::exception& e) {
        throw Placed<std::runtime_error>(where + e.what());
    }
}

std::string toLower(std::string_view text) {
    std::string out(text);
    // The cast matters for bytes above 127: where char is signed they would be negative, which
    // tolower does not accept.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace qvt
