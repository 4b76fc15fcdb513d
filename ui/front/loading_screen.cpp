/*
 * Chooses a loading screen for the scene about to load and plays it as a movie whose position
 * follows the load's progress. loadingScreenFor gathers the movie id, picture and caption,
 * playLoadingScreen wraps them in a LoadingClip and starts it, and the clip lays picture and
 * caption over each decoded frame. The clip does not end through progress alone: finish has to be
 * called, after which it runs quickly to its last frame. A picture of the lot can arrive while the
 * clip plays, through one mutex-guarded slot that loadingScreenFor opens, publishLotImage fills
 * and the clip empties.
 */
#include "ui/front/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "media/font.h"
#include "media/ui_text.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kUiImageType = 0x856DDBAC;
constexpr uint32_t kFamilyThumbnailType = 0x8C3CE95A;
constexpr uint32_t kUiGroup = 0x499DB772;

// Hands over one picture, possibly between threads, so both fields are touched only under the
// mutex. The wanted flag stays set after a picture is taken, until the next loading screen is
// prepared.
struct LotImageSlot {
    std::mutex mutex;
    std::optional<RgbaImage> image;
    bool wanted = false;
};

// One slot for the whole process, made on first use; the language makes that first use safe
// between threads.
LotImageSlot& lotImageSlot() {
    static LotImageSlot slot;
    return slot;
}

// The error-code form turns a missing or unreadable path into false, where the plain form could
// throw outside the callers' try blocks.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::optional<RgbaImage> pictureOf(const fs::path& dataFolder, uint32_t instance) { return uiImage(dataFolder, instance); }

}  // namespace

// The localised package is tried before the common one. A missing file, a missing entry, a picture
// that does not decode and an exception all lead on to the next candidate, and nothing is reported
// when both fail.
std::optional<RgbaImage> uiImage(const fs::path& dataFolder, uint32_t instance) {
    const fs::path candidates[] = {dataFolder / "Locale" / localeName() / "UI" / "ui.package",
                                   dataFolder / "UI" / "ui.package"};
    for (const fs::path& path : candidates) {
        if (!isRegularFile(path)) continue;
        try {
            DbpfPackage package(path);
            const DbpfEntry* entry = package.find({kUiImageType, kUiGroup, instance, 0});
            if (entry == nullptr) continue;
            if (std::optional<RgbaImage> image = decodeImage(package.read(*entry))) return image;
        } catch (const std::exception&) {
            // The next package may hold it.
        }
    }
    return std::nullopt;
}

// A family id of 0 counts as no family. Having no thumbnail is silent, while a package or picture
// that cannot be read is reported once.
std::optional<RgbaImage> familyPicture(const LotEntry& entry) {
    if (entry.thumbnailsPath.empty() || entry.familyId == 0 || !isRegularFile(entry.thumbnailsPath)) return std::nullopt;
    try {
        DbpfPackage package(entry.thumbnailsPath);
        const DbpfEntry* found = package.find({kFamilyThumbnailType, kUiGroup, entry.familyId, 0});
        if (found == nullptr) {
            // The exact key failed, so any entry of the same type and instance is accepted,
            // whatever its group; the first one wins.
            for (const DbpfEntry& e : package.entries()) {
                if (e.key().type == kFamilyThumbnailType && e.key().instance == entry.familyId) {
                    found = &e;
                    break;
                }
            }
        }
        if (found == nullptr) return std::nullopt;
        std::string error;
        std::optional<RgbaImage> image = decodeImage(package.read(*found), &error);
        // Thrown so that a picture that does not decode is reported by the same catch as a package
        // that does not open.
        if (!image) throw std::runtime_error(error);
        return image;
    } catch (const std::exception& error) {
        reportOnce("loading screen family picture", entry.thumbnailsPath.string(), error.what());
        return std::nullopt;
    }
}

std::string gameText(const fs::path& dataFolder, uint32_t table, int number, const std::string& fallback,
                     const fs::path& packageFile) {
    try {
        DbpfPackage package(dataFolder / packageFile);
        const DbpfEntry* entry = package.find({type::STR, 0xFFFFFFFF, table, 0});
        if (entry == nullptr) throw std::runtime_error("no STR# " + std::to_string(table));
        const StringTable strings = parseStringTable(package.read(*entry));
        // Numbers count from 1 and the table from 0, so number 4 reads index 3. A number below 1,
        // or an empty string in the table, gives the fallback without a report; a missing table or
        // package is reported as well.
        std::string text = number >= 1 ? strings.get(static_cast<size_t>(number - 1), uiLanguageCode()) : std::string();
        return text.empty() ? fallback : text;
    } catch (const std::exception& error) {
        reportOnce("loading screen text", std::to_string(table) + ":" + std::to_string(number), error.what());
        return fallback;
    }
}

std::string familyTitle(const std::string& pattern, const std::string& name) {
    // The game's text is a printf format; only its name slot is filled, nothing else read.
    std::string title = pattern;
    // Only the first slot is filled, and the inserted name is not searched again, so a "%s" inside
    // a name stays as text. A pattern without a slot is used unchanged.
    if (const size_t at = title.find("%s"); at != std::string::npos) title.replace(at, 2, name);
    if (title.size() > 159) {
        // Steps back over UTF-8 continuation bytes so the cut does not split a character. If a
        // two-byte character occupies bytes 158 and 159, the cut moves from 159 to 158 and the
        // whole character goes.
        size_t cut = 159;
        while (cut > 0 && (static_cast<uint8_t>(title[cut]) & 0xC0) == 0x80) --cut;
        title.resize(cut);
    }
    return title;
}

// Draws the title and an optional smaller line below it on a transparent picture just large enough
// for both, up to 800 wide. An empty title or a missing font gives none.
std::optional<RgbaImage> titleImage(const fs::path& dataFolder, const std::string& title, const std::string& subtitle) {
    if (title.empty()) return std::nullopt;
    try {
        const FontLibrary fonts(dataFolder / "UI" / "Fonts");
        const FontStyle* style = fonts.style("GenBodyMedium");
        if (style == nullptr) style = fonts.style("MORVText");
        const Font* font = fonts.fontFor(style);
        if (font == nullptr) return std::nullopt;
        const std::u32string top = utf8ToUtf32(title), bottom = utf8ToUtf32(subtitle);
        const TextMetrics t = measureText(*font, top, 30);
        const TextMetrics s = bottom.empty() ? TextMetrics{} : measureText(*font, bottom, 18);
        const int band = bottom.empty() ? 0 : s.ascent + s.descent + 4;
        const int width = std::min(std::max(t.width, s.width) + 12, 800);
        // The subtitle's band is counted above the title as well as below, so the title stays in
        // the vertical middle and does not move when a subtitle is present. With a band of 22 and
        // a title of 24 + 6 the height is 86, and the title fills 28 to 58, around 43.
        const int height = 2 * band + t.ascent + t.descent + 12;
        RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
        constexpr std::array<uint8_t, 4> shadow = {0, 20, 40, 170}, white = {255, 255, 255, 255};
        const int baseline = band + 6 + t.ascent;
        const int left = (width - t.width) / 2;
        // The shadow is drawn first, 2 pixels right and down, so that the white text lies over it.
        drawText(image, *font, top, left + 2, baseline + 2, 30, shadow);
        drawText(image, *font, top, left, baseline, 30, white);
        if (!bottom.empty()) {
            const int subBaseline = band + 6 + t.ascent + t.descent + 4 + s.ascent;
            const int subLeft = (width - s.width) / 2;
            drawText(image, *font, bottom, subLeft + 1, subBaseline + 1, 18, shadow);
            drawText(image, *font, bottom, subLeft, subBaseline, 18, white);
        }
        return image;
    } catch (const std::exception& error) {
        reportOnce("loading screen title", "", error.what());
        return std::nullopt;
    }
}

// The branches run from the most particular case to the most general, so their order matters:
// character creation overrides the scene kind, and the tutorial is tested before the unknown
// family.
LoadingScreen loadingScreenFor(const fs::path& dataFolder, int sceneKind, bool characterCreation, const LotEntry& entry) {
    LotImageSlot& slot = lotImageSlot();
    {
        // The slot is closed and emptied first, so a lot picture left from an earlier screen
        // cannot show up on this one.
        const std::lock_guard lock(slot.mutex);
        slot.wanted = false;
        slot.image.reset();
    }
    const fs::path uiText = "Text/UIText.package", hoodText = "Text/Neighborhood.package";
    // Kept as functions so that the text and thumbnail packages are opened only in the branches
    // that show a family.
    const auto family = [&] { return familyTitle(gameText(dataFolder, 7, 4, "The %s Family", uiText), entry.familyName); };
    const auto familyOrDefault = [&]() -> std::optional<RgbaImage> {
        if (std::optional<RgbaImage> picture = familyPicture(entry)) return picture;
        return pictureOf(dataFolder, 0x8DA3ADF0);
    };
    LoadingScreen screen;
    std::string title, subtitle;
    bool wantLotImage = false;
    if (characterCreation) {
        screen.reia = 0x8DA3ADEC;
        title = gameText(dataFolder, 7, 3, "Create A Family", uiText);
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF0);
    } else if (sceneKind == 0) {
        screen.reia = 0x8DA3ADE7;
    } else if (sceneKind == 1 && entry.tutorial) {
        screen.reia = 0x8DA3ADED;
        title = gameText(dataFolder, 132, 44, "", hoodText);
        subtitle = gameText(dataFolder, 132, 16, "", hoodText);
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF4);
    } else if (sceneKind == 1 && !entry.familyKnown) {
        screen.reia = 0x8DA3ADEB;
        title = entry.neighborhoodName;
        subtitle = gameText(dataFolder, 132, 16, "", hoodText);
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF3);
    } else if (sceneKind == 1) {
        screen.reia = 0x8DA3ADEB;
        title = family();
        screen.picture = familyOrDefault();
    } else if (!entry.lotFound) {
        screen.reia = 0x8DA3ADE8;
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF0);
    } else if (!entry.hasFamily && entry.lotKind == 1) {
        screen.reia = 0x8DA3ADEA;
        title = entry.lotName;
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF1);
        // The picture set above is what shows until a picture of the lot is published, which may
        // not happen.
        wantLotImage = true;
    } else if (!entry.hasFamily) {
        screen.reia = 0x8DA3ADE9;
        title = entry.lotName;
        screen.picture = pictureOf(dataFolder, 0x8DA3ADF2);
    } else {
        screen.reia = 0x8DA3ADE8;
        title = family();
        subtitle = gameText(dataFolder, 132, 16, "", hoodText);
        screen.picture = familyOrDefault();
    }
    // The position is the picture's centre, not its corner, and the box is the largest size it may
    // take; LoadingClip works out both.
    screen.pictureX = 409;
    screen.pictureY = 300;
    screen.boxWidth = 250;
    screen.boxHeight = 165;
    if (!title.empty()) {
        screen.caption = titleImage(dataFolder, title, subtitle);
        screen.captionX = 409;
        screen.captionY = 470;
    }
    if (wantLotImage) {
        {
            const std::lock_guard lock(slot.mutex);
            slot.wanted = true;
        }
        // The clip calls this on every advance and usually gets none. The function captures
        // nothing and reaches the shared slot itself, so it can outlive this call.
        screen.pictureProvider = [] {
            LotImageSlot& s = lotImageSlot();
            const std::lock_guard lock(s.mutex);
            std::optional<RgbaImage> image = std::move(s.image);
            // Moving from an optional leaves it holding a moved-from value, so without the reset
            // the next call would hand out a picture again.
            s.image.reset();
            return image;
        };
    }
    return screen;
}

// A picture nobody has asked for is dropped. A second one published before the first is taken
// replaces it.
void publishLotImage(RgbaImage image) {
    LotImageSlot& slot = lotImageSlot();
    const std::lock_guard lock(slot.mutex);
    if (slot.wanted) slot.image = std::move(image);
}

// The answer can be out of date as soon as the lock is released, which is harmless because
// publishLotImage tests the flag again.
bool lotImageWanted() {
    LotImageSlot& slot = lotImageSlot();
    const std::lock_guard lock(slot.mutex);
    return slot.wanted;
}

// The decoder is made from file_, so file_ must be declared before it in the class: members are
// initialised in declaration order, not in the order written here.
LoadingClip::LoadingClip(std::vector<uint8_t> reia, const LoadingScreen& screen, std::function<float()> progress)
    : file_(std::move(reia)),
      decoder_(file_),
      progress_(std::move(progress)),
      pictureX_(screen.pictureX),
      pictureY_(screen.pictureY),
      boxWidth_(screen.boxWidth),
      boxHeight_(screen.boxHeight),
      provider_(screen.pictureProvider) {
    decoder_.seekFrame(0);
    if (screen.picture) setPicture(*screen.picture);
    if (screen.caption && screen.caption->width > 0 && screen.caption->height > 0 && !screen.caption->empty()) {
        caption_.image = *screen.caption;
        caption_.x = static_cast<int>(std::lroundf(screen.captionX - screen.caption->width / 2.0f));
        caption_.y = static_cast<int>(std::lroundf(screen.captionY - screen.caption->height / 2.0f));
    }
    // The first frame is composed at once so there is a picture before any advance, and refresh_
    // makes the first advance report a new one.
    recompose();
    refresh_ = true;
}

// Does nothing when no movie is playing or the current one is of another kind. It does not stop
// the clip but lets it run on to its end.
void LoadingClip::finish() {
    if (auto* clip = dynamic_cast<LoadingClip*>(moviePlayback().current())) clip->markFinished();
}

// Shrinks the picture to fit the box and never enlarges it: 800 by 600 in a box of 250 by 165 is
// scaled by 0.275 to 220 by 165. An unusable source leaves the clip without a picture.
void LoadingClip::setPicture(const RgbaImage& source) {
    picture_ = {};
    if (source.width <= 0 || source.height <= 0 || source.empty()) return;
    const float scale = std::min({1.0f, boxWidth_ / source.width, boxHeight_ / source.height});
    const int w = std::max(1, static_cast<int>(std::lroundf(source.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lroundf(source.height * scale)));
    const int64_t sw = source.width, sh = source.height;
    RgbaImage out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    for (int o = 0; o < h; ++o) {
        // Each output row averages its own band of source rows, and neighbouring bands meet
        // without a gap: from 600 rows to 165, row 0 takes 0 to 2 and row 1 takes 3 to 6. The
        // lower limit of one row keeps a band from being empty, which would make the area zero.
        const int64_t y0 = o * sh / h, y1 = std::max(y0 + 1, (o + 1) * sh / h);
        for (int i = 0; i < w; ++i) {
            const int64_t x0 = i * sw / w, x1 = std::max(x0 + 1, (i + 1) * sw / w);
            // Alpha-weighted: a transparent pixel gives no colour to the mean.
            uint64_t weights = 0, r = 0, g = 0, b = 0;
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) {
                    const uint8_t* p = source.pixels.data() + (y * sw + x) * 4;
                    weights += p[3];
                    r += uint64_t{p[3]} * p[0];
                    g += uint64_t{p[3]} * p[1];
                    b += uint64_t{p[3]} * p[2];
                }
            const auto area = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
            uint8_t* q = out.pixels.data() + (static_cast<size_t>(o) * w + i) * 4;
            // Colour is divided by the sum of the alphas but alpha by the pixel count: an opaque
            // red of 200 beside a clear pixel gives red 200 with alpha 127. A fully clear block
            // has no weights and must skip the division.
            q[0] = weights > 0 ? static_cast<uint8_t>(std::min<uint64_t>(r / weights, 255)) : 0;
            q[1] = weights > 0 ? static_cast<uint8_t>(std::min<uint64_t>(g / weights, 255)) : 0;
            q[2] = weights > 0 ? static_cast<uint8_t>(std::min<uint64_t>(b / weights, 255)) : 0;
            q[3] = static_cast<uint8_t>(std::min<uint64_t>(weights / area, 255));
        }
    }
    picture_.image = std::move(out);
    picture_.x = static_cast<int>(std::lroundf(pictureX_ - w / 2.0f));
    picture_.y = static_cast<int>(std::lroundf(pictureY_ - h / 2.0f));
}

void LoadingClip::blendOverlay(const Overlay& overlay) {
    const RgbaImage& src = overlay.image;
    if (src.empty()) return;
    for (int y = 0; y < src.height; ++y) {
        const int fy = overlay.y + y;
        // Parts of an overlay outside the frame are skipped, so it may hang over an edge without
        // writing out of bounds.
        if (fy < 0 || fy >= composed_.height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int fx = overlay.x + x;
            if (fx < 0 || fx >= composed_.width) continue;
            const uint8_t* s = src.pixels.data() + (static_cast<size_t>(y) * src.width + x) * 4;
            uint8_t* d = composed_.pixels.data() + (static_cast<size_t>(fy) * composed_.width + fx) * 4;
            const int a = s[3];
            // The 127 makes the division round to nearest: 200 over 100 at alpha 128 gives 38427 /
            // 255 = 150. The frame's own alpha is left alone.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
    }
}

void LoadingClip::recompose() {
    // Starts from the decoder's untouched frame each time; blending onto the last result would add
    // the overlays' soft edges again and again. The caption comes last and so lies over the
    // picture.
    composed_ = decoder_.image();
    blendOverlay(picture_);
    blendOverlay(caption_);
}

double LoadingClip::end() const {
    const double frame = file_.frameSeconds();
    // Half a frame before the nominal end, which is inside the last frame: 30 frames of 0.1 s give
    // 2.95. The clock can then reach its goal without touching the very end.
    return static_cast<double>(file_.frames().size()) * frame - frame / 2;
}

bool LoadingClip::advance(double seconds) {
    // A step is held to 0.1 s, so the clip does not jump after a stall, and a time that goes
    // backwards counts as 0.
    const double step = std::clamp(seconds - lastTime_, 0.0, 0.1);
    lastTime_ = seconds;
    if (provider_) {
        if (std::optional<RgbaImage> image = provider_()) {
            setPicture(*image);
            refresh_ = true;
        }
    }
    const double finalTime = end();
    double target = 0, rate = 1;
    if (!finished_) {
        const double progress = progress_ ? static_cast<double>(progress_()) : 0.0;
        // Progress is a share of the clip's length: 0.5 of 10 s aims at 5 s. Without a progress
        // function the aim stays at 0 until the clip is finished.
        target = std::min(progress * file_.duration(), finalTime);
        // Plays at double speed while more than half a second behind the load, and at normal speed
        // once close.
        rate = target - clock_ > 0.5 ? 2 : 1;
    } else {
        target = finalTime;
        // Chosen once, with 0 meaning not yet, because recomputing it from a shrinking remainder
        // would slow the clip down. With 10 s left the rate is 20 and the rest takes half a
        // second; with 1 s left the lower limit of 3 applies.
        if (finishingRate_ == 0) finishingRate_ = std::max(2 * (finalTime - clock_), 3.0);
        rate = finishingRate_;
    }
    // Moves towards the target without passing it and never goes back, even if progress drops:
    // from 2 with target 5, rate 2 and a step of 0.1 the clock reaches 2.2.
    clock_ = std::max(clock_, std::min(target, clock_ + rate * step));
    decoder_.advanceTo(clock_);
    const long frame = decoder_.framesApplied() - 1;
    // False tells the caller that the picture has not changed. A new lot picture sets refresh_, so
    // it shows even while the movie rests on one frame.
    if (frame == composedFrame_ && !refresh_) return false;
    refresh_ = false;
    composedFrame_ = frame;
    recompose();
    return true;
}

// A skip ends the clip at once. Otherwise it has to be marked finished and also have played out,
// so full progress by itself is not enough.
bool LoadingClip::ended() const {
    if (skipped_) return true;
    if (!finished_) return false;
    return clock_ >= end();
}

std::string LoadingClip::describe() const {
    char text[200];
    std::snprintf(text, sizeof text, "Reia %ux%u, %zu frames, %.2f s, loading screen%s", file_.width(), file_.height(),
                  file_.frames().size(), file_.duration(), hasPicture() ? " with an icon" : "");
    return text;
}

// Whatever was playing is cleared first. The done callback goes to the playback when the clip
// starts; if the movie cannot be found or read it is called here instead, so a load that waits for
// it still goes on.
bool playLoadingScreen(const LoadingScreen& screen, std::function<float()> progress, std::function<void()> done) {
    MoviePlayback& playback = moviePlayback();
    playback.clear();
    char name[32];
    std::snprintf(name, sizeof name, "reia:%08X", screen.reia);
    try {
        std::optional<std::vector<uint8_t>> bytes = findUiReia(playback.dataFolder(), screen.reia);
        if (!bytes) throw std::runtime_error("not in ui.package");
        auto clip = std::make_unique<LoadingClip>(std::move(*bytes), screen, std::move(progress));
        // Taken before the clip is moved into the playback, after which this pointer is empty.
        const std::string description = clip->describe();
        playback.start(std::move(clip), std::move(done));
        std::printf("quolvet: movie %s (%s)\n", name, description.c_str());
        std::fflush(stdout);
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: loading screen %s: %s\n", name, error.what());
        if (done) done();
        return false;
    }
}

}  // namespace qvt
