/*
 * Reads text tables of several layouts into one flat list of entries and settles which language
 * and folder localized content comes from. parseStringTable reads the name, looks at the next byte
 * to choose between the two entry readers, and leaves lookups to StringTable::get, which falls
 * back from language to language. The locale half turns an environment setting into a checked
 * folder name, a language code and a path. uiLanguageCode alone keeps its result between calls.
 */
#include "res/string_table.h"

#include "platform/environment.h"
#include "res/byte_reader.h"
#include "res/warn_once.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace qvt {
namespace {

constexpr std::string_view kDefaultLocale = "Brazilian Portuguese";
// Must stay the code that kLocaleCodes gives for kDefaultLocale, so that an unlisted locale and an
// unset one lead to the same language.
constexpr uint8_t kDefaultLanguage = 35;
constexpr uint8_t kEnglish = 1;

struct LocaleCode {
    std::string_view name;
    uint8_t code;
};

// Names are matched exactly, case included. No entry may use code 0, which languageCodeOf returns
// for a name not listed.
constexpr LocaleCode kLocaleCodes[] = {
    {"English", 1},
    {"UK English", 2},
    {"French", 3},
    {"German", 4},
    {"Italian", 5},
    {"Spanish", 6},
    {"Dutch", 7},
    {"Danish", 8},
    {"Swedish", 9},
    {"Norwegian", 10},
    {"Finnish", 11},
    {"Portuguese", 14},
    {"Japanese", 15},
    {"Polish", 16},
    {"Simplified Chinese", 17},
    {"Traditional Chinese", 18},
    {"Thai", 19},
    {"Korean", 20},
    {"Czech", 26},
    {"Brazilian Portuguese", 35},
};

// The locale is joined into paths under the data folder, so it must name one folder there
// and nothing that climbs out of it or starts elsewhere (a drive prefix on Windows).
bool isSingleComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 4 keeps the zero byte in the set of refused characters; built from the
    // literal alone, the view would end before it.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// The length byte limits a text to 255 bytes. The bounds check comes before the string is built
// because the bytes are taken straight from the buffer.
std::string readCountedString(ByteReader& r) {
    const uint8_t length = r.readU8();
    r.require(length);
    std::string text(reinterpret_cast<const char*>(r.data + r.offset), length);
    r.offset += length;
    return text;
}

std::string unknownFormat(uint16_t format) {
    // A 16-bit value prints as at most four hex digits, so eight bytes leave room for the
    // terminator.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(format));
    return std::string("STR#: unknown format 0x") + hex;
}

// The layout without a format field: a zero byte, a one-byte count and one-byte lengths.
void readByteCountEntries(ByteReader& r, StringTable& table) {
    // The zero byte was only peeked at by parseStringTable and is consumed here. The table's
    // format stays 0, as this layout has none to record.
    r.skip(1);
    if (!r.atEnd()) {
        const uint8_t count = r.readU8();
        for (unsigned i = 0; i < count; ++i) {
            table.entries.push_back({kEnglish, readCountedString(r), {}, 0});
        }
    }
    expectEnd(r, "STR#");
}

void readFormatEntries(ByteReader& r, StringTable& table) {
    table.format = r.readU16();
    const uint16_t count = r.readU16();
    // Entries are appended as they are read: a hostile count never sizes an allocation by
    // itself, only as far as the bytes left could hold that many of the smallest entry.
    const auto reserve = [&](uint64_t smallest) {
        // The argument is the least size of one entry: with 30 bytes left and a smallest entry of
        // 3, a count of 65535 reserves only 10.
        table.entries.reserve(static_cast<size_t>(std::min<uint64_t>(count, r.remaining() / smallest)));
    };
    switch (table.format) {
    case 0xFFFF:
        reserve(1);
        for (unsigned i = 0; i < count; ++i) table.entries.push_back({kEnglish, r.readCString(), {}, 0});
        break;
    case 0xFFFE:
        reserve(2);
        for (unsigned i = 0; i < count; ++i) {
            std::string text = r.readCString();
            table.entries.push_back({kEnglish, std::move(text), r.readCString(), 0});
        }
        break;
    case 0xFFFD:
        // A language byte and two empty texts, each just its zero terminator, make the smallest
        // entry of 3 bytes.
        reserve(3);
        for (unsigned i = 0; i < count; ++i) {
            const uint8_t language = r.readU8();
            std::string text = r.readCString();
            table.entries.push_back({language, std::move(text), r.readCString(), 0});
        }
        break;
    // Here the count is of groups, not texts, so it gives no figure to reserve by. Each group has
    // its own number and text count, and its texts join the flat list tagged with that number.
    case 0xFFF6:
        for (unsigned g = 0; g < count; ++g) {
            const uint8_t group = r.readU8();
            const uint16_t strings = r.readU16();
            for (unsigned i = 0; i < strings; ++i) {
                const uint8_t language = r.readU8();
                r.skip(1);
                std::string text = r.readVarString();
                table.entries.push_back({language, std::move(text), r.readVarString(), group});
            }
        }
        break;
    default:
        throw FormatError(unknownFormat(table.format));
    }
    expectEndOrPadding(r, "STR#");
}

}  // namespace

std::string StringTable::get(size_t index, uint8_t language) const {
    // For a language other than 14 and 35 the pair is the language itself, so the second pass
    // finds nothing new and English follows.
    const uint8_t pair = language == 14 ? 35 : language == 35 ? 14 : language;
    for (const uint8_t code : {language, pair, kEnglish}) {
        // The position restarts for each language and counts only its own entries. With English
        // "A", French "B" and English "C", index 1 in French finds just one French text and falls
        // back to "C".
        size_t seen = 0;
        for (const Entry& e : entries) {
            if (e.language != code) continue;
            if (seen == index) return e.text;
            ++seen;
        }
    }
    return index < entries.size() ? entries[index].text : std::string();
}

size_t StringTable::countForLanguage(uint8_t language) const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.language == language;
    return n;
}

StringTable parseStringTable(std::span<const uint8_t> bytes) {
    ByteReader r(bytes.data(), bytes.size());
    StringTable table;
    table.name = r.readFixedString(64);
    // A body that ends with the name is an accepted table without entries.
    if (r.atEnd()) return table;
    // A zero first byte marks the layout without a format field. It cannot be confused with a
    // supported format, since none of those has a zero byte in it.
    if (r.remaining() >= 2 && r.data[r.offset] == 0) {
        readByteCountEntries(r, table);
    } else {
        readFormatEntries(r, table);
    }
    return table;
}

std::string localeName() {
    const auto value = env::nonEmpty("QVT_LOCALE");
    if (!value) return std::string(kDefaultLocale);
    if (isSingleComponent(*value)) return *value;
    // The value itself is the key, so a different bad value later in the run gets its own report.
    reportOnce("locale", *value,
               "QVT_LOCALE is not a single folder name; using the default locale \"Brazilian Portuguese\"");
    return std::string(kDefaultLocale);
}

uint8_t languageCodeOf(std::string_view locale) {
    for (const LocaleCode& l : kLocaleCodes) {
        if (l.name == locale) return l.code;
    }
    return 0;
}

uint8_t uiLanguageCodeFor(std::string_view locale) {
    const uint8_t code = languageCodeOf(locale);
    return code != 0 ? code : kDefaultLanguage;
}

uint8_t uiLanguageCode() {
    // The static is initialised once even when threads race to it. A later change of QVT_LOCALE
    // reaches localeName but not this code.
    static const uint8_t code = uiLanguageCodeFor(localeName());
    return code;
}

std::filesystem::path localizedPath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                    std::string_view locale) {
    namespace fs = std::filesystem;
    // The relative path must really be relative: joining an absolute one would discard the root
    // and locale before it.
    fs::path localized = root / "Locale" / fs::path(locale) / relative;
    std::error_code ec;
    const bool found = fs::exists(localized, ec);
    // exists() already clears the code for a missing path; anything left is a real failure.
    if (ec) throw fs::filesystem_error("exists", localized, ec);
    return found ? localized : root / relative;
}

}  // namespace qvt
