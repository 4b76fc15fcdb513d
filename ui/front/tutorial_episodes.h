// The tutorial's episodes: "Tutorial/EpisodeDefinitions.txt" of the data folder, each
// episode a lot of the tutorial neighborhood with its title and description from a text
// package of the "Text" folder, and how far the player got in it, read from the user's own
// copy of that lot. Only reads; nothing is written.
//
// The file, line by line: from the first "#" on is a comment; the first word is the key,
// in any case; the rest of the line, its leading blanks and tabs removed and trimmed by
// trimConfigValue, is the value. "episode N" starts an episode; before one every key is
// ignored. Then "textresource NAME INSTANCE", "titletextindex N", "descriptiontextindex N"
// (from 1; 0 or less: no text), "thumbnailresource GROUP INSTANCE" (each in C notation),
// "neighborhoodprefix NAME", "lotname [*]N", "episodegroup N" set the last episode's
// fields, the last of a repeated key winning; other keys are ignored. Decimal numbers are
// read leniently: blanks and one sign first, up to the first non-digit, none giving 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

struct TutorialEpisode {
    int32_t episode = 0;
    std::string title;        // the text table's, else "Tutorial <episode>"
    std::string description;  // the text table's, else empty
    struct Key {
        uint32_t type = 0, group = 0, instance = 0;  // type 0x856DDBAC once given
        bool operator==(const Key&) const = default;
    } thumbnail;
    std::string neighborhood = "Tutorial";  // the folder, and the lot file's first part
    int32_t lot = 0;
    int32_t group = 1;  // the tutorial dialog's column: 1 left, 2 right
    int32_t state = 0;  // the saved lot's progress; 2: completed to the main menu
    bool operator==(const TutorialEpisode&) const = default;
};

// Where an episode's texts are, while the file is read.
struct TutorialTextRef {
    std::string resource;
    uint32_t instance = 0;
    int32_t titleIndex = 1;
    int32_t descriptionIndex = 2;
    bool operator==(const TutorialTextRef&) const = default;
};

struct TutorialEpisodeFile {
    std::vector<TutorialEpisode> episodes;
    std::vector<TutorialTextRef> texts;  // one per episode, same index
};

inline constexpr uint32_t kTutorialThumbnailType = 0x856DDBAC;

// The value's trailing white space removed, then a pair of double quotes that begins and
// ends a value of two characters or more.
std::string trimConfigValue(std::string_view value);
// The episodes and text references of the file's text. A "thumbnailresource" whose numbers
// do not parse as unsigned 32-bit values is reported once ("tutorial episodes", the line)
// and leaves the thumbnail as it was.
TutorialEpisodeFile parseTutorialEpisodes(std::string_view text);
// The file's episodes with their texts (step by step: the package of each text resource,
// its STR# of group 0xFFFFFFFF; "Tutorial <n>" when there is no title) and the state of
// their lots in the user's tutorial folder (empty: none): word 26 of the saved simulator
// globals when there are more than 26. A text package that fails is reported once
// ("tutorial titles", "<name> <instance>"), a saved lot that fails likewise ("tutorial
// state", its file name); neither stops the others.
std::vector<TutorialEpisode> completeTutorialEpisodes(TutorialEpisodeFile file,
                                                      const std::filesystem::path& dataFolder,
                                                      const std::filesystem::path& userTutorialFolder);
// Both for dataFolder/"Tutorial/EpisodeDefinitions.txt"; no episodes when it cannot be
// read.
std::vector<TutorialEpisode> readTutorialEpisodes(const std::filesystem::path& dataFolder,
                                                  const std::filesystem::path& userTutorialFolder);
// The first entry of dataFolder/"Text" (not recursively, in the order listed) whose stem
// equals the name in any case; empty when none does or the folder cannot be listed.
std::filesystem::path findTextPackage(const std::filesystem::path& dataFolder, std::string_view name);
// "<neighborhood>_Lot<lot>.package".
std::string tutorialLotFileName(const TutorialEpisode& episode);

}  // namespace qvt
