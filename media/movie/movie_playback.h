// Movie playback, the picture side: the clip the window shows (a movie, a UI animation or
// the loading screen), the one process-wide player that holds the current clip and its
// completion, the loading-screen render and the picture fit to a window.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/movie/reia.h"

namespace qvt {

class Clip {
public:
    virtual ~Clip() = default;
    // (seconds since the start) whether a new frame is shown.
    virtual bool advance(double seconds) = 0;
    virtual const RgbaImage& image() const = 0;
    virtual bool ended() const = 0;
    virtual void skip() = 0;
    virtual double clock() const = 0;
    virtual double duration() const = 0;
    // Seconds of sound mixed; -1 for a clip without sound.
    virtual double soundMixed() const { return -1; }
    virtual long frameIndex() const = 0;
    virtual std::string describe() const = 0;
    // The loading screen, whose end the scene that loads marks.
    virtual bool isLoadingClip() const { return false; }
};

// A UI animation, looped or once.
class ReiaClip : public Clip {
public:
    ReiaClip(std::vector<uint8_t> bytes, bool loop);

    bool advance(double seconds) override;
    const RgbaImage& image() const override { return decoder_.image(); }
    bool ended() const override;
    void skip() override { skipped_ = true; }
    double clock() const override { return clock_; }
    double duration() const override { return file_.duration(); }
    long frameIndex() const override { return decoder_.framesApplied() - 1; }
    std::string describe() const override;

private:
    ReiaFile file_;
    ReiaDecoder decoder_;
    bool loop_;
    bool skipped_ = false;
    double clock_ = 0;
};

class MoviePlayback {
public:
    // Advances the current clip and returns its picture; null when no clip runs. An ended
    // clip is reported, removed and its completion run.
    const RgbaImage* update();
    // Removes the current clip and runs its completion.
    void finishClip();

    // Makes the clip current (the one before goes without its completion) from now.
    void start(std::unique_ptr<Clip> clip, std::function<void()> done);
    // Drops the current clip and its completion.
    void clear();
    Clip* current() const { return clip_.get(); }
    double secondsSinceStart() const;

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    bool audioOn() const { return audioOn_; }
    void setUp(const std::filesystem::path& dataFolder, bool audioOn);
    // The picture last handed out; null before any.
    const RgbaImage* frameCell() const { return frame_; }
    void setFrameCell(const RgbaImage* frame) { frame_ = frame; }

private:
    std::filesystem::path dataFolder_;
    bool audioOn_ = false;
    const RgbaImage* frame_ = nullptr;
    std::unique_ptr<Clip> clip_;
    std::function<void()> done_;
    std::chrono::steady_clock::time_point start_{};
};

// The process-wide player.
MoviePlayback& moviePlayback();

bool moviePlaying();
void skipMovie();
bool loadingClipPlaying();

// The current clip stepped at 1/30 s to the time and fit into width x height; empty
// without a clip.
RgbaImage renderLoadingFrame(int width, int height, double seconds);
// The image scaled to fit width x height, centred on opaque black, bilinearly.
RgbaImage fitImage(const RgbaImage& source, int width, int height);
// "vantrellogo_audio", then "intro_eng_audio".
std::vector<std::string> introMovies();

}  // namespace qvt
