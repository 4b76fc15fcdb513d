// TV broadcasts: the channels of "UserData/Config/Broadcast.ini" and the games' ".ini"
// files, each a list of programme movies played in order with a random commercial after
// each, all on the lot's one clock, so that every set tuned to a channel shows the same
// picture. Pictures reach the screens as the named texture "movie:<channel>_txtr" of the
// material "movie:<channel>"; each channel's current sound is there for the lot to play.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/pcm.h"
#include "media/image.h"
#include "media/movie/movie_file.h"
#include "scene/object_model.h"

namespace qvt {

class Renderer;

struct TvChannel {
    std::string folder;
    std::string commercialFolder;
    std::string file;
    double commercialInterval = 0;  // read and kept; the schedule does not use it
    bool isGames = false;
};

// The sound of a channel's current movie.
struct TvChannelSound {
    PcmRef pcm;         // may be null
    double start = 0;   // the movie's start on the TV clock, s
    uint64_t serial = 0;  // new for every movie started
};

struct TvChannelPlayback {
    std::vector<std::filesystem::path> programmes, commercials;  // each sorted
    uint64_t rotation = 0;
    bool lastWasCommercial = false;
    bool started = false;
    bool hasPreviousCommercial = false;
    std::filesystem::path previousCommercial;
    std::shared_ptr<const MovieFile> movie;
    std::unique_ptr<MoviePlayer> player;
    double start = 0;
    RgbaImage frame{128, 128, {}};
    TvChannelSound sound;

    TvChannelPlayback();
    // The next programme, or after a programme a commercial other than the one before;
    // false when there is nothing to play.
    bool nextFile(std::mt19937& engine, std::filesystem::path& file);
};

class TvBroadcast {
public:
    // Where a channel's picture goes: (texture name, picture).
    using TextureSink = std::function<void(const std::string&, const RgbaImage&)>;

    TvBroadcast(Renderer& renderer, const std::filesystem::path& dataFolder);
    TvBroadcast(TextureSink sink, const std::filesystem::path& dataFolder);

    // One broadcast file; keys of a later file overwrite those of the same channel.
    void readConfig(const std::filesystem::path& path);
    // (seconds on the lot scene's clock)
    void update(double seconds);
    bool hasChannel(std::string_view name) const;
    // The channel's sound when it plays a movie that has one.
    std::optional<TvChannelSound> currentSound(std::string_view name) const;
    void setSoundEnabled(bool on) { soundOn_ = on; }
    double clock() const { return clock_; }

    // Makes the channel's playback on first use and starts its first movie.
    TvChannelPlayback& playbackFor(const std::string& channel);
    void startNextMovie(TvChannelPlayback& playback, double start);

    const std::map<std::string, TvChannel>& channels() const { return channels_; }
    const std::map<std::string, TvChannelPlayback>& playbacks() const { return playbacks_; }

private:
    TextureSink sink_;
    std::filesystem::path movies_;
    std::map<std::string, TvChannel> channels_;
    std::map<std::string, TvChannelPlayback> playbacks_;
    std::mt19937 engine_{20040914u};
    double clock_ = 0;
    bool soundOn_ = true;
    uint64_t movieCounter_ = 0;
};

// Tunes the model's screens (mesh name -> channel name): their parts take the channel's
// unlit material, and the channel starts on its first screen.
void tvScreenMaterial(TvBroadcast& broadcast, ObjectModel& model, const std::map<std::string, std::string>& screens);

// The ".movie" files directly in the folder, sorted; none for an empty path.
std::vector<std::filesystem::path> listMovieFiles(const std::filesystem::path& folder);
// The relative path ('\\' or '/') walked from the base with each component matched in any
// case; empty when a component has no match.
std::filesystem::path resolvePathNoCase(const std::filesystem::path& base, const std::string& relative);
std::string trimSpaces(std::string_view text);

}  // namespace qvt
