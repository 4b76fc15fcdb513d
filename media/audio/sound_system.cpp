/*
 * Drives the sound of one scene from a clock passed in by the caller: update() advances the
 * stations, the ambience and the ducking gains, then hands the results to the mixer. A change of
 * station either keeps the old player paused or drops it, and musicPaused_ carries over to the
 * player that follows. Without an output, captureTo() pulls frames out of the mixer into capture_,
 * and advanceCapture() alternates update() and captureTo() so the recording follows the same
 * state. writeCapture() saves what has been gathered.
 */
#include "media/audio/sound_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/file_write.h"
#include "res/text_config.h"

namespace qvt {

SoundSystem::SoundSystem(std::filesystem::path dataFolder, Options options)
    : mixer_(44100), dataFolder_(std::move(dataFolder)) {
    mixer_.setMuted(options.muted);
    library_ = std::make_unique<SoundLibrary>(dataFolder_, mixer_, 20786);
    ambience_ = std::make_unique<AmbienceScorer>(*library_);
    // The output comes last, once the mixer, library and ambience exist. When start() fails the
    // pointer is emptied, so hasOutput() is false: players are then made non-async and captureTo()
    // may pull from the mixer.
    if (options.startOutput) {
        output_ = std::make_unique<AudioOutput>(mixer_);
        if (!output_->start()) {
            std::fputs("quolvet: no audio output device; sound is off\n", stderr);
            output_.reset();
        }
    }
}

SoundSystem::~SoundSystem() {
    ambience_.reset();
    stations_.clear();
    // The audio thread must never mix what the library or the voices free.
    if (output_) output_->stop();
    capture_.clear();
    stationLog_.clear();
    currentStation_.clear();
    library_.reset();
    output_.reset();
    mixer_.clearVoices();
}

void SoundSystem::update(double now) {
    // The first call has no earlier time and gets 0. Later steps are held to 0..0.25 s, so a long
    // stall does not jump the fades, and a clock that went back, as after resetForLot(), gives 0
    // instead of a negative step.
    const double dt = lastUpdate_ < 0 ? 0.0 : std::clamp(now - lastUpdate_, 0.0, 0.25);
    lastUpdate_ = now;
    for (auto& [name, player] : stations_) player->update();

    // With the hood off, the scorer still runs while it holds levels, now with the lot context;
    // once levels() is empty it is skipped.
    if (hoodAmbience_ || !ambience_->levels().empty()) {
        AmbienceContext context;
        if (hoodAmbience_) {
            context.inLot = 0;
            context.outsideness = 1.0f;
            context.flags = {{"isflora", 1.0f}, {"iswater", 1.0f}, {"isempty", 1.0f}};
            context.isPaused = 0;
        } else {
            context.inLot = 1;
            context.outsideness = 0;
            context.flags.clear();
            context.isPaused = 1;  // the lot plays its own ambience
        }
        context.timeOfDay = 0.5f;
        context.zoom = 0;
        context.isInside = 0;
        ambience_->update(context, dt);
    }

    const AudioMixSettings& settings = library_->settings();
    const float dips[3] = {settings.sfxDip, settings.voxDip, settings.musicDip};
    // Ducking covers channels 0 to 2, the size of channelGain_. Each gain starts from its previous
    // value, so the array must survive between frames.
    for (int c = 0; c < 3; ++c) {
        channelGain_[c] = library_->dipStep(channelGain_[c], ducking_, dips[c], dt);
        mixer_.setChannelLevel(c, channelGain_[c]);
    }
    library_->updatePositionalVoices();
}

void SoundSystem::setStation(const std::string& name) {
    if (name == currentStation_) return;
    stationLog_.push_back(name.empty() ? "(lot)" : name);
    // An empty currentStation_ never matches, because no player is stored under an empty name.
    if (const auto it = stations_.find(currentStation_); it != stations_.end()) {
        const std::string current = toLower(currentStation_);
        // A player dropped here is built anew on the next visit. Other stations stay in the map,
        // paused, and the same player goes on when its name returns; "nhood" is kept only on the
        // way to "morv".
        if (current == "splash" || (current == "nhood" && toLower(name) != "morv")) {
            it->second->setStation("", MusicPlacement{}, 6.0);
            stations_.erase(it);
        } else {
            it->second->setPaused(true);
        }
    }
    currentStation_ = name;
    if (name.empty()) return;
    auto& player = stations_[name];
    if (!player) {
        player = std::make_unique<MusicPlayer>(*library_);
        player->setAsync(hasOutput());
        player->setStation(name, MusicPlacement{}, -1.0);
    }
    // Needed for a kept player too: it was paused when its station was left, and this releases it
    // unless the music as a whole is paused.
    player->setPaused(musicPaused_);
}

void SoundSystem::stopMusic() {
    for (auto& [name, player] : stations_) player->setStation("", MusicPlacement{}, 0.5);
    stations_.clear();
    if (!currentStation_.empty()) stationLog_.emplace_back("(stop)");
    // Clearing the name lets setStation() start the same station again; otherwise its equality
    // test would return early.
    currentStation_.clear();
}

void SoundSystem::setMusicPaused(bool paused) {
    if (paused == musicPaused_) return;
    musicPaused_ = paused;
    if (const auto it = stations_.find(currentStation_); it != stations_.end()) it->second->setPaused(paused);
}

int SoundSystem::playUiSound(std::string_view name) {
    PlayParams params;
    params.channel = SoundChannel::Ui;
    params.channelGiven = 1;
    return library_->play(name, params);
}

void SoundSystem::resetForLot() {
    hoodAmbience_ = false;
    ambience_ = std::make_unique<AmbienceScorer>(*library_);
    for (const int channel : {SoundChannel::Sfx, SoundChannel::Vox, SoundChannel::Ambience}) mixer_.stopChannel(channel);
    // The recorded frames are kept and become the new zero. After 44100 frames, captureTo(1.0) at
    // 44100 Hz aims at frame 88200.
    captureOffset_ = capturedFrames_;
    captureTime_ = 0;
}

void SoundSystem::captureTo(double t) {
    if (output_) return;  // the device consumes the mixer
    captureTime_ = std::max(captureTime_, t);
    // At 44100 Hz, t = 0.25 gives 11025 frames, which are 22050 interleaved stereo samples. A time
    // already covered adds nothing.
    const uint64_t target = static_cast<uint64_t>(std::floor(std::max(t, 0.0) * mixer_.sampleRate())) + captureOffset_;
    if (target <= capturedFrames_) return;
    const uint64_t missing = target - capturedFrames_;
    capture_.resize(capture_.size() + 2 * missing, 0);
    mixer_.mix(capture_.data() + 2 * capturedFrames_, missing);
    capturedFrames_ = target;
}

void SoundSystem::advanceCapture(double dt) {
    const double start = captureTime_;
    // The small tolerance keeps the last step when dt falls just short of a multiple of 0.25. A
    // remainder is dropped: dt = 0.6 makes two steps and advances 0.5 s.
    for (double s = 0.25; s <= dt + 0.000001; s += 0.25) {
        update(start + s);
        captureTo(start + s);
    }
}

bool SoundSystem::writeCapture(const std::filesystem::path& path) {
    Pcm pcm;
    pcm.sampleRate = mixer_.sampleRate();
    pcm.channels = 2;
    pcm.samples = capture_;
    const std::vector<uint8_t> bytes = writeWav(pcm);
    try {
        replaceFileAtomically(path, bytes);
    } catch (const std::exception&) {
        return false;
    }
    writtenFrames_ = capturedFrames_;
    // Two samples make one frame, so 88200 samples at 44100 Hz are reported as 1.00 s.
    const double seconds = pcm.sampleRate ? static_cast<double>(pcm.samples.size()) / 2.0 / pcm.sampleRate : 0.0;
    std::printf("quolvet: wrote %s (%.2f s, peak %d, RMS %.1f dBFS)\n", path.c_str(), seconds, pcm.peak(), pcm.levelDb());
    return true;
}

}  // namespace qvt
