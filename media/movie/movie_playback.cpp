/*
 * Runs one clip at a time against the steady clock and hands its picture to whoever draws. start()
 * makes a clip current, and update() then advances it to the time since that start, returning its
 * picture until the clip reports its end. finishClip() then destroys it and runs its completion,
 * which may call start() again before update() returns. The free functions reach the same player
 * through moviePlayback(), while fitImage() depends on no player state.
 */
#include "media/movie/movie_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qvt {

// decoder_ keeps a pointer to file_, so file_ has to be declared first, and a copied or moved clip
// would point into the old one. Seeking to frame 0 gives image() a picture before the first
// advance().
ReiaClip::ReiaClip(std::vector<uint8_t> bytes, bool loop) : file_(std::move(bytes)), decoder_(file_), loop_(loop) {
    decoder_.seekFrame(0);
}

bool ReiaClip::advance(double seconds) {
    clock_ = seconds;
    const long before = decoder_.framesApplied();
    const double length = file_.duration();
    // A looped clip wraps its time: at 5 s a 2 s loop shows 1 s. Negative time is raised to 0
    // first, since fmod would keep the sign, and a zero length must not reach fmod. clock_ keeps
    // the unwrapped time.
    decoder_.advanceTo(loop_ && length > 0 ? std::fmod(std::max(seconds, 0.0), length) : seconds);
    return decoder_.framesApplied() != before;
}

bool ReiaClip::ended() const {
    if (skipped_) return true;
    if (loop_) return false;
    return clock_ >= file_.duration();
}

std::string ReiaClip::describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "Reia %ux%u, %zu frames, %.2f s%s", file_.width(), file_.height(),
                  file_.frames().size(), file_.duration(), loop_ ? ", looped" : "");
    return text;
}

void MoviePlayback::setUp(const std::filesystem::path& dataFolder, bool audioOn) {
    dataFolder_ = dataFolder;
    audioOn_ = audioOn;
    frame_ = nullptr;
}

void MoviePlayback::start(std::unique_ptr<Clip> clip, std::function<void()> done) {
    clip_ = std::move(clip);
    done_ = std::move(done);
    start_ = std::chrono::steady_clock::now();
    frame_ = clip_ ? &clip_->image() : nullptr;
}

void MoviePlayback::clear() {
    clip_.reset();
    done_ = nullptr;
}

double MoviePlayback::secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

const RgbaImage* MoviePlayback::update() {
    if (!clip_) return nullptr;
    const double wall = secondsSinceStart();
    clip_->advance(wall);
    if (clip_->ended()) {
        std::printf("quolvet: movie ended: clock %.3f s, sound mixed %.3f s, wall %.3f s, frame %ld\n", clip_->clock(),
                    clip_->soundMixed(), wall, clip_->frameIndex());
        std::fflush(stdout);
        // The report above reads the clip, which is destroyed here. If the completion started
        // another clip, its picture is returned by this same call, so no null falls between the
        // two.
        finishClip();
        if (!clip_) return nullptr;
    }
    frame_ = &clip_->image();
    return frame_;
}

void MoviePlayback::finishClip() {
    std::unique_ptr<Clip> finished = std::move(clip_);
    // The picture lives inside the clip, so the pointer is dropped before the clip goes. The clip
    // is destroyed before its completion runs.
    if (finished && frame_ == &finished->image()) frame_ = nullptr;
    finished.reset();
    // Moved out first: the completion may start the next clip with its own.
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}

MoviePlayback& moviePlayback() {
    static MoviePlayback playback;
    return playback;
}

bool moviePlaying() { return moviePlayback().current() != nullptr; }

void skipMovie() {
    // The clip stays current and its completion waits until update() finds it ended.
    if (Clip* clip = moviePlayback().current()) clip->skip();
}

bool loadingClipPlaying() {
    const Clip* clip = moviePlayback().current();
    return clip != nullptr && clip->isLoadingClip();
}

RgbaImage renderLoadingFrame(int width, int height, double seconds) {
    MoviePlayback& playback = moviePlayback();
    Clip* clip = playback.current();
    if (clip == nullptr || playback.frameCell() == nullptr) return {};
    // The small margin admits a step that falls on the requested time: 0.1 s takes steps 1, 2 and
    // 3. The advance after the loop covers times between steps, and time 0.
    for (int step = 1; step / 30.0 < seconds + 0.000000001; ++step) clip->advance(step / 30.0);
    clip->advance(seconds);
    playback.setFrameCell(&clip->image());
    return fitImage(clip->image(), width, height);
}

RgbaImage fitImage(const RgbaImage& source, int width, int height) {
    RgbaImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0)};
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    if (source.empty() || width <= 0 || height <= 0) return out;
    // The smaller ratio keeps the whole picture visible: 640x480 into 1920x1080 scales by 2.25 to
    // 1440x1080, with 240 black columns on each side.
    const float scale = std::min(static_cast<float>(height) / source.height, static_cast<float>(width) / source.width);
    const int drawnW = std::min(width, static_cast<int>(std::lroundf(source.width * scale)));
    const int drawnH = std::min(height, static_cast<int>(std::lroundf(source.height * scale)));
    const int left = (width - drawnW) / 2, top = (height - drawnH) / 2;
    const auto at = [&](int x, int y, int c) {
        return static_cast<float>(source.pixels[(static_cast<size_t>(y) * source.width + x) * 4 + c]);
    };
    for (int i = 0; i < drawnH; ++i) {
        // Pixel centres are mapped, not corners: at scale 2, rows 0, 1 and 2 read source rows
        // -0.25 (clamped to 0), 0.25 and 0.75. The clamp and the limit on y1 keep both rows inside
        // the source.
        const float sy = std::clamp((i + 0.5f) / scale - 0.5f, 0.0f, static_cast<float>(source.height - 1));
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, source.height - 1);
        const float fy = sy - y0;
        for (int j = 0; j < drawnW; ++j) {
            const float sx = std::clamp((j + 0.5f) / scale - 0.5f, 0.0f, static_cast<float>(source.width - 1));
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, source.width - 1);
            const float fx = sx - x0;
            uint8_t* p = out.pixels.data() + (static_cast<size_t>(top + i) * width + left + j) * 4;
            for (int c = 0; c < 3; ++c) {
                const float v = (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
                                (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
                p[c] = static_cast<uint8_t>(std::clamp(std::lroundf(v), 0L, 255L));
            }
        }
    }
    return out;
}

std::vector<std::string> introMovies() { return {"vantrellogo_audio", "intro_eng_audio"}; }

}  // namespace qvt
