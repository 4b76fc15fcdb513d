// The INI form of the game's tuning files: "[section]" lines, "key = value" entries, ";"
// comments. Every text parses: lines that are neither are ignored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt::hood {

class IniFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    explicit IniFile(std::string_view text);

    // The first entry of the key in the section; none when either is absent. Names are
    // compared exactly, case included.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Sets field to the value's leading number when the key is present and its value
    // starts with one (in range); leaves it alone otherwise.
    void readFloat(std::string_view section, std::string_view key, float& field) const;

    // Sections by name, each with its entries in file order; lines before the first
    // section belong to the section with the empty name.
    const std::map<std::string, Entries, std::less<>>& sections() const { return sections_; }
    const Entries* section(std::string_view name) const;

private:
    std::map<std::string, Entries, std::less<>> sections_;
};

// The leading number of the text as strtof reads it; fallback when there is none or it is
// out of range.
float floatOr(std::string_view text, float fallback);

// The comma-separated items of a value, each trimmed; empty items at the end are dropped,
// those in the middle kept.
std::vector<std::string> splitList(std::string_view text);

}  // namespace qvt::hood
