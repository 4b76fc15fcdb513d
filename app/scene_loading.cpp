/*
 * Keeps a loading screen moving while a scene loads on the same thread. The constructor starts the
 * clip, the scene calls advance between its slow steps to raise the progress and present a frame,
 * and finishLoading or the destructor ends it. The progress lives in LoadProgress, which the
 * playing screen reads through a callback. loadingEntryFor gathers the names and thumbnails that
 * the screen shows.
 */
#include "app/scene_loading.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/scene.h"
#include "files/neighborhood_loader.h"
#include "media/movie/movie_playback.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "res/load_progress.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// 33 ms, or about 30 frames a second at most.
constexpr int64_t kFrameNs = 33'000'000;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Rethrows with fixed messages, because the text of std::stof's own exceptions differs between
// standard libraries.
float parseFraction(const std::string& text) {
    try {
        return std::stof(text);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stof argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stof argument out of range");
    }
}

}  // namespace

SceneLoading::SceneLoading(App& app, Renderer& renderer, const Scene& scene, bool characterCreation)
    : renderer_(renderer), start_(std::chrono::steady_clock::now()) {
    // A requested loading shot takes precedence over a screenshot run, which otherwise goes
    // without a loading screen.
    if (const auto shot = app.option("--loading-shot")) {
        shotPath_ = *shot;
        shotAt_ = parseFraction(app.option("--loading-at").value_or("0.5"));
    } else if (app.screenshot) {
        return;
    }
    // Must precede the screen, whose callback reads the progress.
    LoadProgress::begin();
    const LotEntry entry = loadingEntryFor(app, scene);
    const LoadingScreen screen = loadingScreenFor(app.dataFolder, scene.kind, characterCreation, entry);
    active_ = playLoadingScreen(screen, [] { return LoadProgress::displayValue(); }, {});
    advance(0);
}

// Covers early returns and exceptions in the scene; after an explicit finishLoading it does
// nothing.
SceneLoading::~SceneLoading() { finishLoading(); }

void SceneLoading::advance(float fraction) {
    if (!active_) return;
    LoadProgress::raise(fraction);
    // Fires at the first call that reaches the threshold: with 0.5 and calls at 0, 0.3 and 0.9 the
    // image is taken at 0.9. Clearing the path below keeps it to one image.
    if (!shotPath_.empty() && fraction >= shotAt_) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const RgbaImage image = renderLoadingFrame(1280, 720, seconds);
        std::error_code error;
        if (shotPath_.has_parent_path()) fs::create_directories(shotPath_.parent_path(), error);
        writePngFile(shotPath_, image);
        std::printf("quolvet: wrote loading screen %s (%.2f s into the load, progress %.0f%%)\n",
                    shotPath_.string().c_str(), seconds, static_cast<double>(LoadProgress::displayValue()) * 100.0);
        std::fflush(stdout);
        shotPath_.clear();
    }
    const int64_t now = steadyNs();
    // Calls that come too soon after the last frame still raise the progress but present nothing.
    if (now - lastFrame_ < kFrameNs) return;
    lastFrame_ = now;
    // Input that arrives during the load is thrown away, so it does not act on the scene once that
    // starts.
    platform::discardInputEvents();
    if (const RgbaImage* frame = moviePlayback().update()) renderer_.presentImage(*frame);
}

void SceneLoading::finishLoading() {
    if (!active_) return;
    // Cleared first, so a second call returns at once.
    active_ = false;
    LoadProgress::complete();
    LoadingClip::finish();
}

LotEntry loadingEntryFor(App& app, const Scene& scene) {
    LotEntry entry;
    const bool lot = scene.kind == Scene::lotScene && !scene.neighborhood.empty();
    // Other scenes, and a lot without a neighborhood, get the default entry without touching the
    // disk.
    if (scene.kind != Scene::hoodScene && !lot) return entry;
    try {
        const fs::path folder = app.neighborhoodFolder(scene.neighborhood);
        const hood::Neighborhood hood = hood::loadNeighborhoodPackage(folder, false);
        const fs::path thumbnails =
            hood.packagePath.parent_path() / "Thumbnails" / (hood.name + "_FamilyThumbnails.package");
        if (lot) {
            if (const hood::Lot* found = hood.lot(scene.lotId)) {
                entry.lotFound = true;
                entry.lotKind = found->info.kind;
                entry.lotName = found->displayName;
                if (!found->familyIds.empty()) {
                    entry.hasFamily = true;
                    entry.familyId = found->familyIds.front();
                    // The first family stands for the lot. If its record is missing, the id stays
                    // set and the name keeps its default.
                    if (const hood::Family* family = hood.family(entry.familyId)) entry.familyName = family->name;
                    entry.thumbnailsPath = thumbnails;
                }
            }
        } else {
            entry.neighborhoodName = hood.displayName();
            entry.tutorial = hood.name == "Tutorial";
            // Set when character creation has saved a family for this neighborhood, whose loading
            // screen can then show it.
            if (app.familyToSelect) {
                if (const hood::Family* family = hood.family(*app.familyToSelect)) {
                    entry.familyKnown = true;
                    entry.familyId = family->id;
                    entry.familyName = family->name;
                    entry.thumbnailsPath = thumbnails;
                }
            }
        }
    } catch (const std::exception&) {
        // A neighborhood that cannot be read costs just the details; the partly filled entry is
        // discarded and loading goes on.
        return {};
    }
    return entry;
}

}  // namespace qvt
