/*
 * Reads channel definitions from ini files and plays each channel in use as an endless run of
 * movies on a shared clock. A channel costs nothing until playbackFor is first called for it,
 * which lists its files, sends a black picture and starts a movie. From then on update moves every
 * started playback forward, replaces movies that have run out and passes new pictures to the sink.
 * The choice of file lies in nextFile and the opening of it in startNextMovie. Channels and
 * playbacks are keyed by lowercase name, so playbackFor must be given a name already lowered.
 */
#include "ui/tv/tv_broadcast.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/environment.h"
#include "render/renderer.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Changes A to Z only and ignores the locale, so other bytes, such as those of UTF-8 letters, must
// match exactly.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Setting the variable is enough; its value is not looked at.
bool debugTv() { return env::value("QVT_DEBUG_TV").has_value(); }

// Directory iteration has no defined order, so sorting is what makes the programme order and the
// order of ini files repeatable. A folder that cannot be opened gives an empty list, and an error
// part way keeps the entries read so far.
std::vector<fs::path> sortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

std::string trimSpaces(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    size_t first = 0, last = text.size();
    while (first < last && space(text[first])) ++first;
    while (last > first && space(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::vector<fs::path> listMovieFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    // resolvePathNoCase returns an empty path when nothing matches, so a missing folder ends here
    // as a channel without files.
    if (folder.empty()) return files;
    for (const fs::path& entry : sortedEntries(folder))
        if (lower(entry.extension().string()) == ".movie") files.push_back(entry);
    return files;
}

fs::path resolvePathNoCase(const fs::path& base, const std::string& relative) {
    std::string text = relative;
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path at = base;
    size_t from = 0;
    // Empty components are skipped, so doubled or leading separators do no harm and an empty
    // relative path gives the base itself. "TV\News" is looked up as "TV", then "News" inside the
    // match.
    while (from <= text.size()) {
        const size_t slash = std::min(text.find('/', from), text.size());
        const std::string component = text.substr(from, slash - from);
        from = slash + 1;
        if (component.empty()) continue;
        const std::string wanted = lower(component);
        fs::path match;
        // The entries are sorted, so of two names that differ only in case the first in sort order
        // is taken.
        for (const fs::path& entry : sortedEntries(at)) {
            if (lower(entry.filename().string()) == wanted) {
                match = entry;
                break;
            }
        }
        if (match.empty()) return {};
        at = match;
    }
    return at;
}

// An opaque black picture: all bytes are 0 except every fourth, the alpha, which is 255.
TvChannelPlayback::TvChannelPlayback() {
    frame.pixels.assign(128 * 128 * 4, 0);
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
}

// Programmes and commercials alternate, beginning with a programme: two programmes P and Q give P,
// commercial, Q, commercial, P. Without commercials the programmes follow one another. Without
// programmes the very first call fails, so commercials are not played alone.
bool TvChannelPlayback::nextFile(std::mt19937& engine, fs::path& file) {
    if (commercials.empty() || lastWasCommercial || !started) {
        if (programmes.empty()) return false;
        file = programmes[rotation % programmes.size()];
        ++rotation;
        lastWasCommercial = false;
    } else {
        const size_t n = commercials.size();
        size_t pick = 0;
        const auto previous = hasPreviousCommercial ? std::find(commercials.begin(), commercials.end(), previousCommercial)
                                                    : commercials.end();
        if (previous != commercials.end() && n > 1) {
            const size_t i = static_cast<size_t>(previous - commercials.begin());
            // Draws from one fewer than the list holds and steps over the previous index, so the
            // others are equally likely. With 4 commercials and previous index 1, draws 0, 1 and 2
            // become 0, 2 and 3.
            pick = std::uniform_int_distribution<size_t>(0, n - 2)(engine);
            if (pick >= i) ++pick;
        } else {
            pick = std::uniform_int_distribution<size_t>(0, n - 1)(engine);
        }
        file = commercials[pick];
        previousCommercial = file;
        hasPreviousCommercial = true;
        lastWasCommercial = true;
    }
    started = true;
    return true;
}

// The sink holds a reference to the renderer, which must therefore outlive the broadcast.
TvBroadcast::TvBroadcast(Renderer& renderer, const fs::path& dataFolder)
    : TvBroadcast([&renderer](const std::string& name, const RgbaImage& image) { renderer.setNamedTexture(name, image); },
                  dataFolder) {}

TvBroadcast::TvBroadcast(TextureSink sink, const fs::path& dataFolder)
    : sink_(std::move(sink)), movies_(dataFolder / "Movies") {
    // The main file is read first, so the games' files, read after it in sorted order, can
    // overwrite its keys.
    readConfig(dataFolder / "UserData" / "Config" / "Broadcast.ini");
    for (const fs::path& entry : sortedEntries(movies_ / "Games" / "INI"))
        if (lower(entry.extension().string()) == ".ini") readConfig(entry);
}

void TvBroadcast::readConfig(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return;
    std::string line, section;
    bool inSection = false;
    while (std::getline(in, line)) {
        const std::string text = trimSpaces(line);
        if (text.empty() || text[0] == ';') continue;
        if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
            section = lower(text.substr(1, text.size() - 2));
            inSection = true;
            continue;
        }
        const size_t equals = text.find('=');
        // Keys ahead of the first section and those in "broadcasts" define no channel. The split
        // is at the first '=', so a value may contain more of them.
        if (equals == std::string::npos || !inSection || section == "broadcasts") continue;
        const std::string key = lower(trimSpaces(std::string_view(text).substr(0, equals)));
        const std::string value = trimSpaces(std::string_view(text).substr(equals + 1));
        // A channel comes into being with the first key line of its section, even if the key is
        // unknown; a bare section header makes none.
        TvChannel& channel = channels_[section];
        if (key == "folder")
            channel.folder = value;
        else if (key == "commercialfolder")
            channel.commercialFolder = value;
        else if (key == "file")
            channel.file = value;
        else if (key == "commercialinterval")
            channel.commercialInterval = std::atof(value.c_str());
        else if (key == "isgames")
            channel.isGames = std::atoi(value.c_str()) != 0;
    }
}

bool TvBroadcast::hasChannel(std::string_view name) const { return channels_.count(lower(name)) != 0; }

// Looks up without creating, so asking about a channel nobody has tuned to does not start it.
std::optional<TvChannelSound> TvBroadcast::currentSound(std::string_view name) const {
    const auto found = playbacks_.find(lower(name));
    if (found == playbacks_.end() || !found->second.started || !found->second.movie || !found->second.sound.pcm)
        return std::nullopt;
    return found->second.sound;
}

// References into a std::map survive later insertions, so the returned playback stays valid while
// other channels are added.
TvChannelPlayback& TvBroadcast::playbackFor(const std::string& channel) {
    if (const auto found = playbacks_.find(channel); found != playbacks_.end()) return found->second;
    TvChannelPlayback& playback = playbacks_[channel];
    const TvChannel& definition = channels_[channel];
    // A games channel has one file and no commercials, so that movie repeats.
    if (definition.isGames) {
        const fs::path file = resolvePathNoCase(movies_, definition.folder + "/" + definition.file);
        if (!file.empty()) playback.programmes.push_back(file);
    } else {
        playback.programmes = listMovieFiles(resolvePathNoCase(movies_, definition.folder));
        playback.commercials = listMovieFiles(resolvePathNoCase(movies_, definition.commercialFolder));
    }
    // Sent before the first movie is opened, so the texture has a picture even if no file can be
    // played.
    if (sink_) sink_("movie:" + channel + "_txtr", playback.frame);
    startNextMovie(playback, clock_);
    return playback;
}

// The new file is picked before the old movie is dropped, and the player goes before the movie it
// was built from. On failure both stay null, but nextFile has already moved on, so the next
// attempt picks again.
void TvBroadcast::startNextMovie(TvChannelPlayback& playback, double start) {
    fs::path file;
    const bool found = playback.nextFile(engine_, file);
    playback.player.reset();
    playback.movie.reset();
    if (!found) return;
    try {
        auto movie = std::make_shared<const MovieFile>(file);
        playback.player = std::make_unique<MoviePlayer>(*movie);
        playback.movie = movie;
        playback.start = start;
        playback.sound = {nullptr, start, movieCounter_ + 1};
        ++movieCounter_;
        // The sound setting is read only here, so switching it takes effect with the channel's
        // next movie.
        if (soundOn_ && !movie->soundChunks().empty()) {
            MovieAudio audio = movie->audio();
            auto pcm = std::make_shared<Pcm>();
            pcm->sampleRate = audio.sampleRate;
            pcm->channels = audio.channels;
            pcm->samples = std::move(audio.samples);
            playback.sound.pcm = std::move(pcm);
        }
    } catch (const std::exception& error) {
        // A file that keeps failing is told once, not on every tick.
        playback.player.reset();
        playback.movie.reset();
        reportOnce("tv", file.string(), error.what());
        return;
    }
    if (debugTv()) std::fprintf(stderr, "quolvet: tv plays %s\n", file.filename().string().c_str());
}

void TvBroadcast::update(double seconds) {
    clock_ = seconds;
    for (auto& [name, playback] : playbacks_) {
        if (!playback.started) continue;
        channels_.try_emplace(name);
        // After a jump of the clock several movies may have run out, so they are stepped through
        // one by one, at most 64 in a call.
        for (int i = 0; i < 64; ++i) {
            const double length = playback.movie ? playback.movie->pictureSeconds() : 0;
            if (playback.player && seconds - playback.start < length) break;
            // The next movie starts where the last one ended and not at the time of the call, so
            // late ticks add no drift: start 10 and length 30 give a start of 40 even at 40.02.
            // With no player it starts now.
            startNextMovie(playback, playback.player ? std::min(seconds, playback.start + length) : seconds);
            if (!playback.player) break;
        }
        if (!playback.player) continue;
        if (debugTv())
            std::fprintf(stderr, "quolvet: tv %s at %.2f s: %.2f s into the movie (frame %ld of %zu)\n", name.c_str(),
                         seconds, seconds - playback.start, playback.player->nextFrame() - 1,
                         playback.movie->frames().size());
        // The picture is converted and sent only when advanceTo reports a change.
        if (playback.player->advanceTo(seconds - playback.start)) {
            playback.player->decoder().frameImage(playback.frame);
            if (sink_) sink_("movie:" + name + "_txtr", playback.frame);
        }
    }
}

void tvScreenMaterial(TvBroadcast& broadcast, ObjectModel& model, const std::map<std::string, std::string>& screens) {
    for (const auto& [mesh, channelName] : screens) {
        const std::string channel = lower(channelName);
        // Must come before playbackFor, which would create an unknown channel. A screen with such
        // a name keeps its material.
        if (!broadcast.hasChannel(channel)) continue;
        const std::string material = "movie:" + channel;
        broadcast.playbackFor(channel);
        MaterialDefinition definition;
        definition.resourceName = material;
        definition.type = "StandardMaterial";
        definition.properties = {{"stdMatBaseTextureName", material},
                                 {"stdMatDiffCoef", "1,1,1,1"},
                                 {"stdMatLightingEnabled", "false"}};
        model.materials[material] = definition;
        const std::string wanted = lower(mesh);
        for (ObjectModel::Part& part : model.parts) {
            if (lower(part.subsetName) == wanted) part.materialName = material;
        }
    }
}

}  // namespace qvt
