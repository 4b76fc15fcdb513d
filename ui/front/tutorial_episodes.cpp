/*
 * Builds the list of tutorial episodes in two stages: parseTutorialEpisodes turns the definition
 * text into episodes and, beside them, references to their texts, and completeTutorialEpisodes
 * follows those references into the packages. readTutorialEpisodes runs both on the file on disk.
 * The episode list and the reference list are parallel, so whatever adds to one must add to the
 * other. Failures stay local: an exception while reading one episode's text package or saved lot
 * is reported and leaves that episode with the values it had.
 */
#include "ui/front/tutorial_episodes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTextGroup = 0xFFFFFFFF;
constexpr size_t kStateWord = 26;

// The carriage return counts as blank, so lines that end in CRLF lose it both after a key and
// after a value.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string lowered(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for most negative values, so a char above 127 has to pass through
    // unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Blanks and one sign, then digits up to the first that is none; no digits give 0. Kept
// within 32 bits, as the game's reader leaves them.
int32_t lenientDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Capping at each step keeps the product far from 64-bit overflow however long the digits run.
    // The cap is INT32_MAX + 1 so that -2147483648 can still be reached; without a minus the final
    // clamp takes it back: "99999999999" gives 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A number in C notation that fits 32 bits, as std::stoul reads it with base 0.
std::optional<uint32_t> cNumber(std::string_view word) {
    try {
        size_t used = 0;
        // Base 0 takes the base from the prefix: "0x1F" is 31, "010" is 8 and "10" is 10. A word
        // without digits, an empty one included, throws and ends as nullopt.
        const unsigned long value = std::stoul(std::string(word), &used, 0);
        // Needed where unsigned long has 64 bits: there 0x100000000 is read without an exception.
        if (value > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(value);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void readTexts(TutorialEpisode& episode, const TutorialTextRef& text, const fs::path& dataFolder) {
    try {
        const fs::path found = findTextPackage(dataFolder, text.resource);
        if (found.empty()) return;
        DbpfPackage package(found);
        const DbpfEntry* entry = package.find({type::STR, kTextGroup, text.instance, 0});
        if (!entry) return;
        const StringTable table = parseStringTable(package.read(*entry));
        // The file counts texts from 1 and the table from 0: index 1 reads entry 0, while 0 or
        // less leaves the field alone.
        if (text.titleIndex > 0) episode.title = table.get(static_cast<size_t>(text.titleIndex - 1), uiLanguageCode());
        if (text.descriptionIndex > 0)
            episode.description = table.get(static_cast<size_t>(text.descriptionIndex - 1), uiLanguageCode());
    } catch (const std::exception& error) {
        reportOnce("tutorial titles", text.resource + " " + std::to_string(text.instance), error.what());
    }
}

void readState(TutorialEpisode& episode, const fs::path& userTutorialFolder) {
    if (userTutorialFolder.empty()) return;
    const std::string name = tutorialLotFileName(episode);
    try {
        const fs::path lot = userTutorialFolder / "Lots" / name;
        std::error_code error;
        if (!fs::exists(lot, error)) return;
        DbpfPackage package(lot);
        const LotObjects saved = readLotObjectStates(package);
        // Word 26 exists only from 27 words on; a shorter record leaves the state alone. The cast
        // keeps the sign, so a word 0xFFFF becomes -1.
        if (saved.globals.size() > kStateWord) episode.state = static_cast<int16_t>(saved.globals[kStateWord]);
    } catch (const std::exception& error) {
        // The neighborhood part comes from the definition file and may hold slashes, so only the
        // last path component is reported.
        reportOnce("tutorial state", fs::path(name).filename().string(), error.what());
    }
}

}  // namespace

std::string trimConfigValue(std::string_view value) {
    size_t end = value.size();
    while (end > 0 && isBlank(value[end - 1])) --end;
    value = value.substr(0, end);
    // The trailing blanks must be gone by now, or a closing quote followed by a space would not be
    // the last character. A lone quote stays, since it cannot be both ends of a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

TutorialEpisodeFile parseTutorialEpisodes(std::string_view text) {
    TutorialEpisodeFile file;
    size_t start = 0;
    // The last line needs no line feed: end then becomes text.size() and start moves past it,
    // which ends the loop. Empty text passes once with an empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string_view whole = line;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        size_t i = 0;
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t keyStart = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i == keyStart) continue;
        const std::string key = lowered(line.substr(keyStart, i - keyStart));
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::string value = trimConfigValue(line.substr(i));

        if (key == "episode") {
            // Both lists grow together, since texts[i] belongs to episodes[i]. References into
            // them last only until the next emplace_back, so each line takes them afresh with
            // back().
            TutorialEpisode& episode = file.episodes.emplace_back();
            episode.episode = lenientDecimal(value);
            file.texts.emplace_back();
            continue;
        }
        if (file.episodes.empty()) continue;
        TutorialEpisode& episode = file.episodes.back();
        TutorialTextRef& texts = file.texts.back();
        const std::vector<std::string_view> parts = words(value);
        const std::string_view first = parts.empty() ? std::string_view() : parts[0];
        const std::string_view second = parts.size() < 2 ? std::string_view() : parts[1];
        if (key == "textresource") {
            texts.resource = std::string(first);
            texts.instance = static_cast<uint32_t>(lenientDecimal(second));
        } else if (key == "titletextindex") {
            texts.titleIndex = lenientDecimal(value);
        } else if (key == "descriptiontextindex") {
            texts.descriptionIndex = lenientDecimal(value);
        } else if (key == "thumbnailresource") {
            // A number that does not parse would end the whole list; the key alone is lost.
            const std::optional<uint32_t> group = cNumber(first), instance = cNumber(second);
            if (!group || !instance) {
                reportOnce("tutorial episodes", trimConfigValue(whole), "the thumbnail's numbers do not parse");
                continue;
            }
            episode.thumbnail = {kTutorialThumbnailType, *group, *instance};
        } else if (key == "neighborhoodprefix") {
            episode.neighborhood = value;
        } else if (key == "lotname") {
            std::string_view number = value;
            // Without this the star would count as a non-digit and "*12" would give 0 instead of
            // 12.
            if (!number.empty() && number.front() == '*') number.remove_prefix(1);
            episode.lot = lenientDecimal(number);
        } else if (key == "episodegroup") {
            episode.group = lenientDecimal(value);
        }
    }
    return file;
}

std::vector<TutorialEpisode> completeTutorialEpisodes(TutorialEpisodeFile file, const fs::path& dataFolder,
                                                      const fs::path& userTutorialFolder) {
    for (size_t i = 0; i < file.episodes.size(); ++i) {
        TutorialEpisode& episode = file.episodes[i];
        readTexts(episode, file.texts[i], dataFolder);
        // The fallback comes after readTexts because an empty title is the sign that no text was
        // found.
        if (episode.title.empty()) episode.title = "Tutorial " + std::to_string(episode.episode);
        readState(episode, userTutorialFolder);
    }
    // A member of a parameter is not moved implicitly on return; without std::move the vector
    // would be copied.
    return std::move(file.episodes);
}

std::vector<TutorialEpisode> readTutorialEpisodes(const fs::path& dataFolder, const fs::path& userTutorialFolder) {
    const fs::path path = dataFolder / "Tutorial" / "EpisodeDefinitions.txt";
    if (!isRegularFile(path)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return completeTutorialEpisodes(parseTutorialEpisodes(text.str()), dataFolder, userTutorialFolder);
}

fs::path findTextPackage(const fs::path& dataFolder, std::string_view name) {
    const std::string wanted = lowered(name);
    std::error_code error;
    fs::directory_iterator it(dataFolder / "Text", error);
    if (error) return {};
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        if (lowered(it->path().stem().string()) == wanted) return it->path();
    return {};
}

std::string tutorialLotFileName(const TutorialEpisode& episode) {
    return episode.neighborhood + "_Lot" + std::to_string(episode.lot) + ".package";
}

}  // namespace qvt
