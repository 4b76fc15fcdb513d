// MainMenu: the model and layout of the main menu, laid out from three UI scripts of the
// UI packages (group 0xA99D8A11): the main window 0x49001017 with the user's neighborhoods
// three to a page, the neighborhood's details dialog 0x49001021 and the tutorial dialog
// 0x49001022 with the episodes in two columns. The scene asks for its screen every frame
// and hands it every left click; the click's MenuAction says what the scene is to do.
// Hits and rectangles are made only by screen(); a click lays out again first when the
// layout is stale. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "ui/front/tutorial_episodes.h"

namespace qvt {

class ResourceIndex;

namespace menu_script {
inline constexpr uint32_t Main = 0x49001017;
inline constexpr uint32_t Details = 0x49001021;
inline constexpr uint32_t Tutorial = 0x49001022;
}  // namespace menu_script

struct MenuEntry {
    std::string name;  // the neighborhood's folder name
    std::string title;
    std::string description;
    std::shared_ptr<const RgbaImage> picture;  // may be null
};

enum class MenuHitKind {
    previousPage = 0,
    nextPage = 1,
    selectNeighborhood = 2,
    openTutorials = 3,
    quit = 4,
    returnToScene = 5,
    playNeighborhood = 6,
    closeDetails = 7,
    playEpisode = 8,
    closeTutorials = 9,
    selectEpisode = 10,
};

struct MenuHit {
    std::array<float, 4> rect{};  // x0, y0, x1, y1, half-open
    MenuHitKind kind = MenuHitKind::previousPage;
    int argument = 0;                         // entry or episode index
    const UiScriptElement* element = nullptr;  // its click sound
    bool holds(float x, float y) const { return x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3]; }
};

enum class MenuAction { nothing = 0, handled = 1, playNeighborhood = 2, playTutorial = 3, returnToScene = 4, quit = 5 };

// The entries of neighborhood folders, in the order given: each folder's name, its
// neighborhood's shown name and description (a package that fails is reported on standard
// error, "quolvet: main menu: <name>: <error>", and leaves them empty; an empty title is
// the folder's name) and its picture "<name>_Neighborhood.png" when it decodes.
std::vector<MenuEntry> buildMenuEntries(const std::vector<std::filesystem::path>& folders);

class MainMenu {
public:
    static constexpr int kPerPage = 3;

    // The UI resources and fonts of the data folder ("UI/Fonts") and the three scripts; a
    // script missing (or failing to parse, reported once) leaves scriptsLoaded() false.
    MainMenu(const ResourceIndex& index, const std::filesystem::path& dataFolder, std::vector<MenuEntry> entries,
             bool returnFlag);
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The episode list; the selection stays within it (-1 when it is empty).
    void setTutorials(std::vector<TutorialEpisode> episodes);
    // Entry n selected and its page shown, or (n out of range) the selection cleared; the
    // tutorial list closes either way.
    void selectNeighborhood(int n);
    // The tutorial list opens with episode n selected (-1 when n is out of range) and no
    // neighborhood selected.
    void selectTutorial(int n);
    // The entry of that folder name selected, its details showing why it could not be
    // loaded (each ": " of the text starting a line) in place of its description for as
    // long as it stays selected; nothing when no entry has the name.
    void showFailure(const std::string& name, const std::string& text);

    UiScreen screen(int32_t width, int32_t height);
    MenuAction click(float x, float y);

    bool scriptsLoaded() const { return scriptsLoaded_; }
    const std::vector<MenuEntry>& entries() const { return entries_; }
    const std::vector<TutorialEpisode>& tutorials() const { return tutorials_; }
    const std::vector<std::array<float, 4>>& entryRects() const { return entryRects_; }
    const std::vector<std::array<float, 4>>& episodeRects() const { return episodeRects_; }
    const std::vector<MenuHit>& hits() const { return hits_; }
    int page() const { return page_; }
    int selectedNeighborhood() const { return selected_; }
    bool tutorialListOpen() const { return tutorialList_; }
    // The episode the tutorial list selects, null when none.
    const TutorialEpisode* selectedTutorial() const;

    int selectedEpisode = -1;
    std::string chosenName;  // the neighborhood to play
    int32_t requestedWidth = 1280, requestedHeight = 720;
    bool rebuild = true;
    std::function<void(const std::string&)> playUiSound;

private:
    void layOutMain(UiScreen& screen, int32_t ox, int32_t oy);
    void layOutDetails(UiScreen& screen, int32_t ox, int32_t oy);
    void layOutTutorials(UiScreen& screen, int32_t ox, int32_t oy);
    bool dialogOpen() const { return selected_ >= 0 || tutorialList_; }

    UiResources resources_;
    FontLibrary fonts_;
    std::optional<UiScriptTree> main_, details_, tutorial_;
    bool scriptsLoaded_ = false;
    bool returnFlag_ = false;
    std::vector<MenuEntry> entries_;
    int page_ = 0;
    int selected_ = -1;
    int failed_ = -1;  // the entry whose load failed, while it is selected
    std::string failure_;
    bool tutorialList_ = false;
    std::vector<TutorialEpisode> tutorials_;
    std::vector<std::array<float, 4>> episodeRects_;
    std::vector<MenuHit> hits_;
    std::vector<std::array<float, 4>> entryRects_;
    int32_t laidOutWidth_ = 0, laidOutHeight_ = 0;
};

}  // namespace qvt
