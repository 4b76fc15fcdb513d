/*
 * Keeps one shuffled playlist sounding through the sound library. Each update looks at the current
 * voice: while it plays, at most one decode is held ahead in pending_; once it has ended, that
 * result becomes the next voice. setStation swaps the playlist and calls update itself, but later
 * tracks start only if the owner goes on calling update. A worker's decode overtaken by a station
 * change moves to abandoned_, where its result is dropped once finished.
 */
#include "media/audio/music_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "media/audio/mixer.h"
#include "media/audio/sound_library.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

// The zero wait only polls. A deferred task reports itself as deferred, never as ready, so update
// asks this of pending_ only when async_ is set.
bool ready(const std::future<MusicPlayer::Decoded>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::string trackKey(const DbpfEntry& entry) {
    char text[24];
    std::snprintf(text, sizeof text, "%08X-%08X", entry.instanceHigh, entry.instance);
    return text;
}

}  // namespace

MusicPlayer::~MusicPlayer() {
    if (voice_ != 0) library_->stopVoiceNow(voice_);
    for (auto& future : abandoned_)
        if (future.valid()) future.wait();
    // Waiting on a deferred decode would run it here just to throw it away.
    if (pending_.valid() && async_) pending_.wait();
}

float MusicPlayer::musicLevel() const {
    const AudioMixSettings& s = library_->settings();
    return s.defaultMusicVolume * (placement_.positional ? 1.0f : s.musicScalar2d) * volume_;
}

std::vector<ResourceRef> MusicPlayer::stationTracks(const SoundLibrary& library, const std::string& name) {
    std::vector<ResourceRef> tracks;
    if (name.empty()) return tracks;
    const std::string wanted = "music/" + toLower(name);
    for (const ResourceRef& ref : library.banks().samples())
        if (const char* group = groupName(ref.entry->group); group && toLower(group) == wanted) tracks.push_back(ref);
    return tracks;
}

void MusicPlayer::setStation(const std::string& name, const MusicPlacement& placement, double fadeSeconds) {
    if (name == station_ && placement.positional == placement_.positional) {
        if (placement.positional && voice_ != 0) library_->moveVoice(voice_, placement.x, placement.y, placement.z);
        placement_ = placement;
        return;
    }
    if (voice_ != 0) library_->stopVoice(voice_, fadeSeconds < 0 ? library_->settings().trackFadeOutTime : fadeSeconds);
    // With the voice forgotten, the update below can start the new station while the old track
    // still fades.
    voice_ = 0;
    currentTrack_.clear();
    station_ = name;
    placement_ = placement;
    // A decode under way is parked, never waited for here.
    if (pending_.valid() && async_ && !ready(pending_)) abandoned_.push_back(std::move(pending_));
    // Overwriting a running std::async future would block until it ended; what is left here is
    // finished, or deferred and not begun.
    pending_ = {};
    playlist_ = stationTracks(*library_, name);
    std::shuffle(playlist_.begin(), playlist_.end(), library_->random());
    next_ = 0;
    update();
}

void MusicPlayer::prefetch() {
    // One decode ahead at most: a finished one waits for its turn instead of being redone.
    if (playlist_.empty() || pending_.valid()) return;
    // next_ only grows, and the remainder repeats the same shuffled order: with 3 tracks, a next_
    // of 3 is the first again.
    const ResourceRef track = playlist_[next_ % playlist_.size()];
    ++next_;
    const DbpfPackage* package = track.package;
    const DbpfEntry entry = *track.entry;
    auto task = [package, entry]() {
        Decoded decoded;
        decoded.key = trackKey(entry);
        // A failed track becomes a null pcm, so get() does not rethrow the error into update.
        try {
            decoded.pcm = std::make_shared<const Pcm>(decodeSample(package->readConcurrent(entry)));
        } catch (const std::exception& error) {
            reportOnce("music", decoded.key, error.what());
            decoded.pcm = nullptr;
        }
        return decoded;
    };
    pending_ = std::async(async_ ? std::launch::async : std::launch::deferred, std::move(task));
}

void MusicPlayer::update() {
    std::erase_if(abandoned_, [](const std::future<Decoded>& f) { return !f.valid() || ready(f); });
    if (playlist_.empty() || paused_) return;
    if (voice_ != 0 && library_->mixer().isPlaying(voice_)) {
        prefetch();
        return;
    }
    prefetch();
    if (async_ && !ready(pending_)) return;
    // Runs the decode now if it was deferred. get() also empties pending_, so prefetch can start
    // another; a failed track leaves voice_ at 0 and the next update tries the one after it.
    Decoded decoded = pending_.get();
    voice_ = 0;
    if (decoded.pcm && decoded.pcm->channels >= 1 && decoded.pcm->frames() >= 1) {
        PlayParams params;
        params.x = placement_.x;
        params.y = placement_.y;
        params.z = placement_.z;
        params.positional = placement_.positional;
        params.volume = musicLevel();
        params.channel = SoundChannel::Music;
        params.channelGiven = 1;
        params.lowPass = lowPass_;
        params.highPass = highPass_;
        voice_ = library_->startVoice(std::move(decoded.pcm), params);
        currentTrack_ = decoded.key;
        if (async_) prefetch();
    }
}

void MusicPlayer::setVolume(float volume, float lowPass, float highPass) {
    volume_ = volume;
    lowPass_ = lowPass;
    highPass_ = highPass;
    if (voice_ != 0) {
        library_->setVoiceVolume(voice_, musicLevel(), 0);
        library_->mixer().setFilters(voice_, lowPass, highPass);
    }
}

void MusicPlayer::setPaused(bool paused) {
    paused_ = paused;
    if (voice_ != 0) library_->mixer().setPaused(voice_, paused);
}

}  // namespace qvt
