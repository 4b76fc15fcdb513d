/*
 * Splits tuning text into sections of key and value strings in one pass, then answers lookups from
 * that map. The constructor does all the parsing; numbers and lists stay raw text until a caller
 * converts them with readFloat, floatOr or splitList. Bad input raises no error: an unusable line
 * is skipped and an unusable number leaves the fallback.
 */
#include "res/ini_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qvt::hood {
namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    // Gives entries ahead of the first header a home. Later insertions don't move a std::map's
    // elements, so the pointer stays valid.
    Entries* current = &sections_[""];
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Cut before the line is examined, so a value can't hold a semicolon: "a = 1;2" gives "1".
        if (const size_t comment = line.find(';'); comment != std::string_view::npos) line = line.substr(0, comment);
        line = trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A repeated header reopens its section and appends to it.
            current = &sections_[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        current->emplace_back(std::string(trim(line.substr(0, equals))), std::string(trim(line.substr(equals + 1))));
    }
    // An empty unnamed section is no section of the file.
    if (const auto it = sections_.find(""); it != sections_.end() && it->second.empty()) sections_.erase(it);
}

const IniFile::Entries* IniFile::section(std::string_view name) const {
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    // this-> is needed because the parameter hides the method of the same name.
    if (const Entries* entries = this->section(section))
        for (const auto& [k, v] : *entries)
            if (k == key) return v;
    return std::nullopt;
}

void IniFile::readFloat(std::string_view section, std::string_view key, float& field) const {
    if (const auto text = value(section, key)) field = floatOr(*text, field);
}

float floatOr(std::string_view text, float fallback) {
    const std::string copy(text);
    char* end = nullptr;
    // strtof sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const float v = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str() || errno == ERANGE) return fallback;
    return v;
}

// "a,,b,," splits into five items and ends as "a", "", "b"; an empty text ends as no items.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        items.emplace_back(trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    while (!items.empty() && items.back().empty()) items.pop_back();
    return items;
}

}  // namespace qvt::hood
