// The locale in force and STR# text tables: parsing every STR# layout and looking a text
// up by index and language with the fixed fallback order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

struct StringTable {
    struct Entry {
        uint8_t language = 1;
        std::string text;
        std::string description;
        uint16_t group = 0;
    };

    std::string name;
    uint16_t format = 0;
    std::vector<Entry> entries;

    // The index-th text for the language, then its pair (14 <-> 35), then English (1), then
    // the index-th entry of any language, else "".
    std::string get(size_t index, uint8_t language) const;
    size_t countForLanguage(uint8_t language) const;
};

StringTable parseStringTable(std::span<const uint8_t> bytes);

// QVT_LOCALE when set, non-empty and a single path component; else "Brazilian Portuguese".
std::string localeName();
uint8_t languageCodeOf(std::string_view locale);
// languageCodeOf(localeName()), or 35 when that is 0; computed once per run.
uint8_t uiLanguageCode();
std::filesystem::path localizedPath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                    std::string_view locale);

}  // namespace qvt
