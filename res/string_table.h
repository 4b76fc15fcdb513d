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

        bool operator==(const Entry&) const = default;
    };

    std::string name;
    uint16_t format = 0;
    std::vector<Entry> entries;

    // The index-th text for the language, then its pair (14 <-> 35), then English (1), then
    // the index-th entry of any language, else "".
    std::string get(size_t index, uint8_t language) const;
    size_t countForLanguage(uint8_t language) const;

    bool operator==(const StringTable&) const = default;
};

// Every STR# layout; throws FormatError ("STR#: ..." or the byte reader's messages).
StringTable parseStringTable(std::span<const uint8_t> bytes);

// QVT_LOCALE when set, non-empty and a single path component; else "Brazilian Portuguese"
// (a value that is not one component is reported once under "locale"). Read on every call.
std::string localeName();
uint8_t languageCodeOf(std::string_view locale);
// languageCodeOf(locale), or 35 when that is 0.
uint8_t uiLanguageCodeFor(std::string_view locale);
// uiLanguageCodeFor(localeName()), computed on first use and kept for the run.
uint8_t uiLanguageCode();
// root/Locale/locale/relative when it exists, else root/relative. Throws
// std::filesystem::filesystem_error ("exists") when the test fails other than by absence.
std::filesystem::path localizedPath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                    std::string_view locale);

}  // namespace qvt
