// Loading screens: the Reia animation a scene shows while it loads, its place following
// the load progress, with a picture (a UI image, the family's thumbnail or the lot's own
// image) and a caption of a title and a subtitle laid over it. The scene that loads marks
// the end with LoadingClip::finish; the animation then runs out quickly and the clip ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "media/image.h"
#include "media/movie/movie_playback.h"
#include "media/movie/reia.h"

namespace qvt {

// The next scene's lot and family, as the scene loading finds them.
struct LotEntry {
    bool lotFound = false;
    uint8_t lotKind = 0;
    bool hasFamily = false;
    std::string lotName;
    std::string familyName;
    uint32_t familyId = 0;
    std::filesystem::path thumbnailsPath;
    std::string neighborhoodName;
    bool tutorial = false;
    bool familyKnown = false;
};

struct LoadingScreen {
    uint32_t reia = 0;  // in "UI/ui.package", type 0, group 0x499DB772
    std::optional<RgbaImage> picture;
    float pictureX = 409, pictureY = 300, boxWidth = 250, boxHeight = 165;
    std::optional<RgbaImage> caption;  // centred at (409, 470)
    float captionX = 409, captionY = 470;
    // Asked on every step of the clip; an image it returns becomes the picture.
    std::function<std::optional<RgbaImage>()> pictureProvider;
};

// (scene kind: 0 main menu, 1 neighborhood, 2 lot, 3 character creation)
LoadingScreen loadingScreenFor(const std::filesystem::path& dataFolder, int sceneKind, bool characterCreation,
                               const LotEntry& entry);
// Makes the screen the player's current clip; false (done run) when it cannot start.
bool playLoadingScreen(const LoadingScreen& screen, std::function<float()> progress, std::function<void()> done);

// Hands the lot's own picture to a loading screen that asked for one; dropped otherwise.
void publishLotImage(RgbaImage image);
bool lotImageWanted();

// The UI image (type 0x856DDBAC) of "UI/ui.package", the locale's package first.
std::optional<RgbaImage> uiImage(const std::filesystem::path& dataFolder, uint32_t instance);
// The family's thumbnail from the neighborhood's thumbnails package.
std::optional<RgbaImage> familyPicture(const LotEntry& entry);
// Entry `number` (from 1) of STR# `table` in the data folder's package, or the fallback.
std::string gameText(const std::filesystem::path& dataFolder, uint32_t table, int number, const std::string& fallback,
                     const std::filesystem::path& packageFile);
// The title's first "%s" replaced by the name, cut to 159 bytes on a character boundary.
std::string familyTitle(const std::string& pattern, const std::string& name);
// The caption: the title at 30 px over the subtitle at 18 px, white with a shadow.
std::optional<RgbaImage> titleImage(const std::filesystem::path& dataFolder, const std::string& title,
                                    const std::string& subtitle);

class LoadingClip : public Clip {
public:
    LoadingClip(std::vector<uint8_t> reia, const LoadingScreen& screen, std::function<float()> progress);

    // Marks the current clip finished when it is a loading screen.
    static void finish();

    bool advance(double seconds) override;
    const RgbaImage& image() const override { return composed_; }
    bool ended() const override;
    void skip() override {
        if (finished_) skipped_ = true;
    }
    double clock() const override { return clock_; }
    double duration() const override { return file_.duration(); }
    long frameIndex() const override { return decoder_.framesApplied() - 1; }
    std::string describe() const override;
    bool isLoadingClip() const override { return true; }

    void markFinished() { finished_ = true; }
    void setPicture(const RgbaImage& source);
    bool hasPicture() const { return !picture_.image.empty(); }
    const RgbaImage& pictureOverlay() const { return picture_.image; }
    double finishingRate() const { return finishingRate_; }

private:
    struct Overlay {
        RgbaImage image;
        int x = 0, y = 0;
    };
    void blendOverlay(const Overlay& overlay);
    void recompose();
    double end() const;

    ReiaFile file_;
    ReiaDecoder decoder_;
    std::function<float()> progress_;
    Overlay picture_, caption_;
    float pictureX_, pictureY_, boxWidth_, boxHeight_;
    std::function<std::optional<RgbaImage>()> provider_;
    RgbaImage composed_;
    double clock_ = 0, lastTime_ = 0, finishingRate_ = 0;
    bool refresh_ = false, finished_ = false, skipped_ = false;
    long composedFrame_ = -1;
};

}  // namespace qvt
