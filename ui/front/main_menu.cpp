/*
 * Builds the main menu as a UiScreen and turns clicks on it into MenuAction values. Three UI
 * scripts supply the main window, the neighborhood details and the tutorial list; screen() lays
 * out the main window first and then at most one dialog over it. Each layout also refills hits_,
 * the list of clickable rectangles that click() searches, so what is drawn and what can be clicked
 * come from the same pass. Changes of selection or page only alter state and set rebuild; the next
 * screen() call, from the owner or from click() itself, makes them visible.
 */
#include "ui/front/main_menu.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "files/neighborhood_loader.h"
#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kImageType = 0x856DDBAC;

// Ids of the main window's children.
constexpr uint32_t kBackground = 0x0DA36C7D;
// Of this group and kReturnGroup, layOutMain shows one and hides the other according to
// returnFlag_. Each holds its own quit button, kQuitAlone here and kQuitBeside there.
constexpr uint32_t kQuitOnlyGroup = 0x8DC06B6A;
constexpr uint32_t kReturnGroup = 0x3000;
constexpr uint32_t kDialogShade = 0x100A;
constexpr uint32_t kSlots = 0x1006;
constexpr uint32_t kPreviousPage = 0x1004;
constexpr uint32_t kNextPage = 0x1005;
constexpr uint32_t kTutorialButton = 0xA2;
constexpr uint32_t kQuitAlone = 0xA5;
constexpr uint32_t kReturnButton = 0xA3;
constexpr uint32_t kQuitBeside = 0xA4;
// The details dialog's.
constexpr uint32_t kDetailsTitle = 0x2003;
constexpr uint32_t kDetailsText = 0x2002;
// Hidden on every layout of the details dialog; no hit is registered for it.
constexpr uint32_t kDetailsHidden = 0xB1;
constexpr uint32_t kDetailsPicture = 0x2001;
constexpr uint32_t kDetailsPlay = 0xB2;
constexpr uint32_t kDetailsClose = 0xB3;
// The tutorial dialog's.
constexpr uint32_t kConstants = 0xCCCC;
constexpr uint32_t kEpisodeText = 0x3002;
constexpr uint32_t kEpisodePicture = 0x3001;
constexpr uint32_t kEpisodePlay = 0xC2;
constexpr uint32_t kEpisodeClose = 0xC3;
// The left column lists the episodes of group 1, the right column those of group 2.
constexpr uint32_t kLeftColumn = 0x4000;
constexpr uint32_t kRightColumn = 0x5000;

using Colour = std::array<float, 4>;
using Rect = std::array<float, 4>;

// Null when the script failed to load or has no elements. The pointer leads into the tree's own
// vector, so it holds only while that vector is left alone.
UiScriptElement* rootOf(std::optional<UiScriptTree>& tree) {
    return tree && !tree->elements.empty() ? &tree->elements.front() : nullptr;
}

// Turns a load failure into an empty result and a report keyed by the script's instance, so that
// one bad script doesn't throw out of the MainMenu constructor.
std::optional<UiScriptTree> loadScript(const UiResources& resources, uint32_t instance) {
    try {
        return resources.script(kUiScriptGroup, instance);
    } catch (const std::exception& error) {
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X", instance);
        reportOnce("main menu script", key, error.what());
        return std::nullopt;
    }
}

// Nothing when the path is no regular file or can't be opened. The error_code overload keeps a
// failed file query from throwing. An empty file still gives a result, an empty vector.
std::optional<std::vector<uint8_t>> readWholeFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An unsigned number in C notation; the fallback when it is none.
uint32_t cNumberOr(const std::string& text, uint32_t fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix, so "24", "0x18" and "030" all give 24. errno is
    // cleared beforehand because strtoull sets it on overflow but never resets it.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // No digits, overflow and values beyond 32 bits give the fallback; "-1" does too, as strtoull
    // wraps it to a huge value. Text after the digits is ignored, so "24px" gives 24.
    if (end == text.c_str() || errno != 0 || value > UINT32_MAX) return fallback;
    return static_cast<uint32_t>(value);
}

// Reads "r,g,b" with components on a scale of 255 and makes the colour opaque: "255,0,51" becomes
// {1, 0, 0.2, 1}. Fewer than three numbers, or an empty text, give the fallback.
Colour colourOr(const std::string& text, Colour fallback) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return fallback;
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

// Goes back from 0..1 components to the script's bracketed notation, dropping alpha and cutting
// off fractions: {0.02, 0.02, 0.44, 1} gives "(5,5,112)".
std::string forecolour(const Colour& colour) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", static_cast<int>(colour[0] * 255), static_cast<int>(colour[1] * 255),
                  static_cast<int>(colour[2] * 255));
    return text;
}

// A hit at the rectangle the element was laid out at; none when it was not.
void addElementHit(std::vector<MenuHit>& hits, const UiDrawnRects& drawn, const UiScriptElement* element,
                   MenuHitKind kind, int argument = 0) {
    // A null element is accepted so that callers can pass a child lookup straight in. The call has
    // to come after buildUiWindows, which is given the UiDrawnRects through the overrides.
    if (!element) return;
    const UiRect* rect = drawn.find(element);
    if (!rect) return;
    hits.push_back({{rect->x0, rect->y0, rect->x1, rect->y1}, kind, argument, element});
}

// Lets a lookup inside a group go through when the group itself is absent; the null then ends in
// addElementHit, which adds nothing.
const UiScriptElement* childOf(const UiScriptElement* parent, uint32_t id) {
    return parent ? parent->childById(id) : nullptr;
}

}  // namespace

// Gives one entry per folder, in the same order, even when a package can't be read: such an entry
// keeps its folder name as title and has an empty description.
std::vector<MenuEntry> buildMenuEntries(const std::vector<fs::path>& folders) {
    std::vector<MenuEntry> entries;
    for (const fs::path& folder : folders) {
        MenuEntry& entry = entries.emplace_back();
        // A path with a trailing separator has an empty filename, so "N001/" is first reduced to
        // "N001". The has_relative_path test ends the loop at a bare root, whose parent is itself.
        fs::path named = folder;
        while (!named.empty() && named.filename().empty() && named.has_relative_path()) named = named.parent_path();
        entry.name = named.filename().string();
        try {
            const hood::Neighborhood hood = hood::loadNeighborhoodPackage(folder, false);
            entry.title = hood.storyName;
            entry.description = hood.storyText;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: main menu: %s: %s\n", entry.name.c_str(), error.what());
        }
        // Covers both a failed load and a package without a story name.
        if (entry.title.empty()) entry.title = entry.name;
        // The picture is optional. A missing, undecodable or empty one leaves entry.picture null,
        // which the layout code checks before drawing.
        if (const auto bytes = readWholeFile(folder / (entry.name + "_Neighborhood.png")))
            if (std::optional<RgbaImage> picture = decodeImage(*bytes); picture && !picture->empty())
                entry.picture = std::make_shared<const RgbaImage>(std::move(*picture));
    }
    return entries;
}

MainMenu::MainMenu(const ResourceIndex& index, const fs::path& dataFolder, std::vector<MenuEntry> entries,
                   bool returnFlag)
    : resources_(index, dataFolder, localeName()),
      fonts_(dataFolder / "UI" / "Fonts"),
      returnFlag_(returnFlag),
      entries_(std::move(entries)) {
    main_ = loadScript(resources_, menu_script::Main);
    details_ = loadScript(resources_, menu_script::Details);
    tutorial_ = loadScript(resources_, menu_script::Tutorial);
    // All three scripts are required: if one is missing, screen() returns an empty screen. In
    // return the layout methods dereference rootOf() without checking it.
    scriptsLoaded_ = rootOf(main_) && rootOf(details_) && rootOf(tutorial_);
}

// Keeps the selection within the new list. With episode 4 selected, a list of three moves it to 2;
// a selection of -1 stays -1.
void MainMenu::setTutorials(std::vector<TutorialEpisode> episodes) {
    tutorials_ = std::move(episodes);
    if (tutorials_.empty())
        selectedEpisode = -1;
    else
        selectedEpisode = std::min(selectedEpisode, static_cast<int>(tutorials_.size()) - 1);
    rebuild = true;
}

// Opens the details of entry n and turns to the page that holds it. An index out of range closes
// the details and leaves the page as it was. Either way the tutorial list closes.
void MainMenu::selectNeighborhood(int n) {
    if (n >= 0 && n < static_cast<int>(entries_.size())) {
        selected_ = n;
        page_ = n / kPerPage;
    } else {
        selected_ = -1;
    }
    // The failure text belongs to one entry only, so it is forgotten as soon as another selection
    // is made, and the entry shows its description again.
    if (selected_ != failed_) failed_ = -1;
    tutorialList_ = false;
    rebuild = true;
}

// Opens the tutorial list, closing any details. An index out of range still opens it, with no
// episode selected and the play button disabled.
void MainMenu::selectTutorial(int n) {
    tutorialList_ = true;
    selected_ = -1;
    failed_ = -1;
    selectedEpisode = n >= 0 && n < static_cast<int>(tutorials_.size()) ? n : -1;
    rebuild = true;
}

// Opens the details of the entry with this folder name, the failure text standing in for its
// description. An unknown name changes nothing.
void MainMenu::showFailure(const std::string& name, const std::string& text) {
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const MenuEntry& e) { return e.name == name; });
    if (entry == entries_.end()) return;
    failure_.clear();
    for (size_t start = 0;;) {
        const size_t end = text.find(": ", start);
        // Breaks the text after each ": ", keeping the colon and dropping the space. "load: open:
        // gone" becomes the lines "load:", "open:" and "gone": the first search finds 4, five
        // characters are copied, and the next part starts at 6.
        failure_.append(text, start, end == std::string::npos ? std::string::npos : end + 1 - start);
        if (end == std::string::npos) break;
        failure_ += '\n';
        start = end + 2;
    }
    // Has to be set before selectNeighborhood, which resets failed_ when it differs from the new
    // selection.
    failed_ = static_cast<int>(entry - entries_.begin());
    selectNeighborhood(failed_);
}

// Checks the index again on each call, since selectedEpisode is also set to -1 for no selection.
// The pointer leads into tutorials_ and is lost when setTutorials replaces the list.
const TutorialEpisode* MainMenu::selectedTutorial() const {
    if (selectedEpisode < 0 || selectedEpisode >= static_cast<int>(tutorials_.size())) return nullptr;
    return &tutorials_[static_cast<size_t>(selectedEpisode)];
}

UiScreen MainMenu::screen(int32_t width, int32_t height) {
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    // The size is remembered so that click() can tell whether hits_ still matches the size
    // requested by then.
    laidOutWidth_ = width;
    laidOutHeight_ = height;
    hits_.clear();
    // Entries that aren't on the current page keep this zero rectangle; layOutMain fills in the
    // others.
    entryRects_.assign(entries_.size(), Rect{});
    rebuild = false;
    if (!scriptsLoaded_) return screen;

    const UiArea area = rootOf(main_)->area();
    // Centres the main window: on a screen 1024 wide, a window 800 wide starts at 112. The dialogs
    // are built from the same origin. The offset is negative when the screen is smaller than the
    // window.
    const auto ox = static_cast<int32_t>(std::round(static_cast<float>(width - (area.x1 - area.x0)) * 0.5f));
    const auto oy = static_cast<int32_t>(std::round(static_cast<float>(height - (area.y1 - area.y0)) * 0.5f));
    layOutMain(screen, ox, oy);
    // Details take precedence over the tutorial list. The range test is also the precondition of
    // layOutDetails, which indexes entries_ with selected_ directly.
    if (selected_ >= 0 && selected_ < static_cast<int>(entries_.size()))
        layOutDetails(screen, ox, oy);
    else if (tutorialList_)
        layOutTutorials(screen, ox, oy);
    return screen;
}

void MainMenu::layOutMain(UiScreen& screen, int32_t ox, int32_t oy) {
    const UiScriptElement& root = *rootOf(main_);
    const float width = static_cast<float>(screen.width), height = static_cast<float>(screen.height);

    // The background, cropped to the screen's shape after a 10-pixel trim on every edge.
    if (const UiScriptElement* back = root.childById(kBackground))
        if (const std::string* ref = back->attribute("image"))
            if (const std::optional<ResourceKey> key = parseUiHexList(*ref, kImageType))
                if (const RgbaImage* image = resources_.image(*key); image && !image->empty()) {
                    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
                    UiRect texture{0, 0, 1, 1};
                    // An image no larger than the trim is shown whole.
                    if (w > 20 && h > 20 && height > 0) {
                        // The shape of the screen, a, is compared with that of the trimmed image,
                        // k. Only the direction in which the image has too much is cropped
                        // further; in the other the ratio is capped at 1 and just the trim
                        // remains.
                        const float a = width / height, k = (w - 20) / (h - 20);
                        // For an 820 by 620 image on a 1600 by 900 screen, k is 1.333 and a is
                        // 1.778. x0 is then only the trim, 10/820. y0 comes to 0.137, or 85 rows:
                        // 10 of trim and 75 of crop. The 800 by 450 pixels left have the screen's
                        // shape.
                        texture.x0 = (1 - 20 / w) * (1 - std::min(1.0f, a / k)) * 0.5f + 10 / w;
                        texture.y0 = (1 - 20 / h) * (1 - std::min(1.0f, k / a)) * 0.5f + 10 / h;
                        texture.x1 = 1 - texture.x0;
                        texture.y1 = 1 - texture.y0;
                    }
                    screen.addQuad(image, {0, 0, width, height}, {1, 1, 1, 1}, texture);
                }

    UiWidgetOverrides o;
    UiDrawnRects drawn;
    o.drawn = &drawn;
    if (const UiScriptElement* quitOnly = root.childById(kQuitOnlyGroup)) {
        if (returnFlag_) o.hidden.insert(quitOnly);
        else o.shown.insert(quitOnly);
    }
    if (const UiScriptElement* both = root.childById(kReturnGroup)) {
        if (returnFlag_) o.shown.insert(both);
        else o.hidden.insert(both);
    }
    if (const UiScriptElement* shade = root.childById(kDialogShade); shade && dialogOpen()) o.shown.insert(shade);

    const UiScriptElement* captionTemplate = nullptr;
    // Looks among the root's direct children for the text whose look the entry titles borrow. If
    // several match, the last one wins; if none does, the pictures have no titles.
    for (const UiScriptElement& child : root.children)
        if (child.attributeOr("clsid", "") == "VXWinText" && child.attributeOr("font", "") == "NeighborhoodWelcome")
            captionTemplate = &child;

    struct Reported {
        int index;
        Rect rect;
    };
    std::vector<Reported> reported;
    if (const UiScriptElement* slots = root.childById(kSlots)) {
        // The hook runs inside the buildUiWindows call below, once the slots' position is known.
        // It writes to reported by reference, so that vector has to outlive the call.
        o.drawHooks[slots] = [this, captionTemplate, &reported](UiScreen& into, int32_t x, int32_t y, int32_t w,
                                                                 int32_t h) {
            const float s = static_cast<float>(w) / 3;
            // Leaves 26 pixels for the frame and the title below. With a slot area of 600 by 146,
            // each of the three slots is 200 wide and its picture is 160 by 120, a 4:3 shape,
            // inset by 20 on either side.
            const float ph = static_cast<float>(h - 26);
            const float pw = std::round(ph * 4 / 3);
            const float inset = (s - pw) * 0.5f;
            for (int i = 0; i < kPerPage; ++i) {
                // The index runs over all entries, not just this page, and is what the hit later
                // passes to selectNeighborhood. The last page may be partly filled, hence the
                // break.
                const int k = page_ * kPerPage + i;
                if (k >= static_cast<int>(entries_.size())) break;
                const MenuEntry& entry = entries_[static_cast<size_t>(k)];
                const float left = std::round(static_cast<float>(i) * s + static_cast<float>(x) + inset);
                const float top = static_cast<float>(y) + 2, right = left + pw, bottom = top + ph;
                // A filled rectangle two pixels larger than the picture, which has to be drawn
                // first: the picture covers all but the border. An entry without a picture shows
                // the plain rectangle.
                into.addRect({left - 2, top - 2, right + 2, bottom + 2}, {0.72f, 0.73f, 1, 1});
                if (entry.picture) {
                    RgbaImage scaled = scaleImageNearest(*entry.picture, static_cast<int32_t>(pw), static_cast<int32_t>(ph));
                    // The scaled copy is local, so it is handed to the screen, whose quad refers
                    // to it by pointer.
                    if (!scaled.empty()) into.addQuad(into.own(std::move(scaled)), {left, top, right, bottom});
                }
                if (captionTemplate) {
                    // Works on a copy so that the script's own text element stays unchanged. The
                    // override is keyed by the copy's address, so both have to live until
                    // buildUiWindows returns.
                    UiScriptElement caption = *captionTemplate;
                    caption.setAttribute("caption", entry.title);
                    caption.setAttribute("captionres", "");
                    caption.setAttribute("font", "LiveModePanelPuck");
                    caption.setAttribute("area", formatAreaString(0, 0, static_cast<int32_t>(s), 22));
                    UiWidgetOverrides text;
                    text.texts[&caption] = entry.title;
                    buildUiWindows(caption, static_cast<int32_t>(std::lround(static_cast<float>(i) * s + static_cast<float>(x))),
                                   static_cast<int32_t>(std::lround(bottom + 3)), resources_, fonts_, into, &text);
                }
                reported.push_back({k, {left, top, right, bottom}});
            }
        };
    }
    buildUiWindows(root, ox, oy, resources_, fonts_, screen, &o);
    // Done before the early return below, so entryRects_ is current even while a dialog is open.
    for (const Reported& r : reported) entryRects_[static_cast<size_t>(r.index)] = r.rect;

    // While a dialog is open, nothing of the main window gets a hit, so clicks beside the dialog's
    // own controls do nothing.
    if (dialogOpen()) return;
    for (const Reported& r : reported) hits_.push_back({r.rect, MenuHitKind::selectNeighborhood, r.index, nullptr});
    // With a single page the arrows get no hit and don't react.
    if (entries_.size() > static_cast<size_t>(kPerPage)) {
        addElementHit(hits_, drawn, root.childById(kPreviousPage), MenuHitKind::previousPage);
        addElementHit(hits_, drawn, root.childById(kNextPage), MenuHitKind::nextPage);
    }
    addElementHit(hits_, drawn, root.childById(kTutorialButton), MenuHitKind::openTutorials);
    if (!returnFlag_) {
        addElementHit(hits_, drawn, childOf(root.childById(kQuitOnlyGroup), kQuitAlone), MenuHitKind::quit);
    } else {
        const UiScriptElement* both = root.childById(kReturnGroup);
        addElementHit(hits_, drawn, childOf(both, kReturnButton), MenuHitKind::returnToScene);
        addElementHit(hits_, drawn, childOf(both, kQuitBeside), MenuHitKind::quit);
    }
}

void MainMenu::layOutDetails(UiScreen& screen, int32_t ox, int32_t oy) {
    UiScriptElement& root = *rootOf(details_);
    const MenuEntry& entry = entries_[static_cast<size_t>(selected_)];
    UiWidgetOverrides o;
    UiDrawnRects drawn;
    o.drawn = &drawn;
    if (const UiScriptElement* title = root.childById(kDetailsTitle)) o.texts[title] = entry.title;
    // The text goes into the script tree itself, which is why root isn't const here. It stays
    // there between layouts and is therefore written anew each time, for a failure as well as for
    // a description.
    if (UiScriptElement* text = root.childById(kDetailsText))
        text->setAttribute("initvalue", selected_ == failed_ ? failure_ : entry.description);
    if (const UiScriptElement* hidden = root.childById(kDetailsHidden)) o.hidden.insert(hidden);
    if (const UiScriptElement* picture = root.childById(kDetailsPicture); picture && entry.picture) {
        // Scaled to the size of the picture element in the script; the screen then owns the
        // result, as the override holds only a pointer.
        RgbaImage scaled = scaleImageNearest(*entry.picture, picture->area().width(), picture->area().height());
        if (!scaled.empty()) o.images[picture] = screen.own(std::move(scaled));
    }
    buildUiWindows(root, ox, oy, resources_, fonts_, screen, &o);
    addElementHit(hits_, drawn, root.childById(kDetailsPlay), MenuHitKind::playNeighborhood);
    addElementHit(hits_, drawn, root.childById(kDetailsClose), MenuHitKind::closeDetails);
}

void MainMenu::layOutTutorials(UiScreen& screen, int32_t ox, int32_t oy) {
    UiScriptElement& root = *rootOf(tutorial_);
    // The script carries its list settings as children captioned "name=value". The split is at the
    // first '=', so a value may contain more of them, and a repeated name takes its last value.
    std::map<std::string, std::string> constants;
    if (const UiScriptElement* table = root.childById(kConstants))
        for (const UiScriptElement& child : table->children) {
            const std::string caption = child.attributeOr("caption", "");
            const size_t equals = caption.find('=');
            if (equals != std::string::npos) constants[caption.substr(0, equals)] = caption.substr(equals + 1);
        }
    // A missing name gives an empty string, which cNumberOr and colourOr answer with their
    // fallbacks.
    const auto constant = [&constants](const char* name) {
        const auto found = constants.find(name);
        return found == constants.end() ? std::string() : found->second;
    };
    const float rowHeight = static_cast<float>(cNumberOr(constant("kListBoxRowHeight"), 24));
    const uint32_t iconId = cNumberOr(constant("kListBoxCompletedIcon"), 0xCCC30035);
    const uint32_t fontId = cNumberOr(constant("kListBoxFont"), 0x6C17C8FD);
    const Colour normal = colourOr(constant("kListBoxTextColorNormal"), {0.02f, 0.02f, 0.44f, 1});
    const Colour selectedText = colourOr(constant("kListBoxTextColorSelected"), {0, 1, 0, 1});
    const Colour selectedRow = colourOr(constant("kListBoxSelectedRowColor"), {0.31f, 0.48f, 0.56f, 1});
    const RgbaImage* icon = resources_.image(kImageType, kUiImageGroup, iconId);
    if (icon && icon->empty()) icon = nullptr;
    char fontName[16];
    std::snprintf(fontName, sizeof fontName, "0x%08x", fontId);

    // Episodes that get no row, for want of space or because of their group, keep a zero
    // rectangle.
    episodeRects_.assign(tutorials_.size(), Rect{});
    const TutorialEpisode* chosen = selectedTutorial();
    UiWidgetOverrides o;
    UiDrawnRects drawn;
    o.drawn = &drawn;
    if (UiScriptElement* text = root.childById(kEpisodeText))
        text->setAttribute("initvalue", chosen ? chosen->description : "");
    if (const UiScriptElement* picture = root.childById(kEpisodePicture)) {
        // A type of 0 means that the episode has no thumbnail. The picture element is then hidden,
        // as it is when the image can't be had.
        const RgbaImage* thumbnail =
            chosen && chosen->thumbnail.type != 0
                ? resources_.image(chosen->thumbnail.type, chosen->thumbnail.group, chosen->thumbnail.instance)
                : nullptr;
        if (thumbnail && !thumbnail->empty()) {
            o.images[picture] = thumbnail;
            o.shown.insert(picture);
        } else {
            o.hidden.insert(picture);
        }
    }
    if (const UiScriptElement* play = root.childById(kEpisodePlay))
        o.states[play] = chosen ? kUiStateNormal : kUiStateDisabled;

    struct Reported {
        int index;
        Rect rect;
    };
    std::vector<Reported> rows;
    const auto column = [&, fontName = std::string(fontName)](int group) {
        // group is copied because it is a parameter of column, which has returned by the time the
        // hook runs. The remaining captures are locals of layOutTutorials, which live through the
        // buildUiWindows call.
        return [&, group, fontName](UiScreen& into, int32_t x, int32_t y, int32_t w, int32_t h) {
            const float fx = static_cast<float>(x), fw = static_cast<float>(w);
            float rowY = static_cast<float>(y);
            for (size_t i = 0; i < tutorials_.size(); ++i) {
                const TutorialEpisode& episode = tutorials_[i];
                if (episode.group != group) continue;
                // Stops at the first row that doesn't fit whole, with half a pixel of tolerance
                // for rounding. At a height of 100 and rows of 24, four rows end at 96 and a fifth
                // would end at 120. There is no scrolling, so the rest get neither row nor hit.
                if (rowY + rowHeight > static_cast<float>(y + h) + 0.5f) break;
                const bool isSelected = static_cast<int>(i) == selectedEpisode;
                if (isSelected) into.addRect({fx, rowY, fx + fw, rowY + rowHeight}, selectedRow);
                float textX = fx + 4;
                if (episode.state == 2 && icon) {
                    const float iy = std::round((rowHeight - static_cast<float>(icon->height)) * 0.5f + rowY);
                    into.addQuad(icon, {textX, iy, textX + static_cast<float>(icon->width), iy + static_cast<float>(icon->height)});
                    // The title moves right past the icon: with an icon 16 wide it starts 24
                    // pixels from the column's edge instead of 4.
                    textX += static_cast<float>(icon->width) + 4;
                }
                // The title is laid out through a text element made on the spot, as wide as what
                // is left of the column. Its font and colour come from the constants read above.
                UiScriptElement text{"LEGACY",
                                     {{"clsid", "VXWinText"},
                                      {"iid", "IVXWinText"},
                                      {"area", formatAreaString(0, 0, static_cast<int32_t>(fx + fw - textX),
                                                                static_cast<int32_t>(rowHeight))},
                                      {"font", fontName},
                                      {"align", "leftcenter"},
                                      {"winflag_visible", "yes"},
                                      {"forecolor", forecolour(isSelected ? selectedText : normal)},
                                      {"caption", episode.title}},
                                     {}};
                UiWidgetOverrides caption;
                caption.texts[&text] = episode.title;
                buildUiWindows(text, static_cast<int32_t>(textX), static_cast<int32_t>(rowY), resources_, fonts_, into,
                               &caption);
                // The whole width of the row is recorded, so a click beside the title selects the
                // episode too.
                rows.push_back({static_cast<int>(i), {fx, rowY, fx + fw, rowY + rowHeight}});
                rowY += rowHeight;
            }
        };
    };
    if (const UiScriptElement* left = root.childById(kLeftColumn)) o.drawHooks[left] = column(1);
    if (const UiScriptElement* right = root.childById(kRightColumn)) o.drawHooks[right] = column(2);
    buildUiWindows(root, ox, oy, resources_, fonts_, screen, &o);
    for (const Reported& row : rows) {
        episodeRects_[static_cast<size_t>(row.index)] = row.rect;
        hits_.push_back({row.rect, MenuHitKind::selectEpisode, row.index, nullptr});
    }
    // The hit exists even while the button is disabled; click() then finds no selected episode and
    // reports the click as handled.
    addElementHit(hits_, drawn, root.childById(kEpisodePlay), MenuHitKind::playEpisode);
    addElementHit(hits_, drawn, root.childById(kEpisodeClose), MenuHitKind::closeTutorials);
}

// Returns nothing when the point meets no hit. For the play actions, chosenName is set before
// returning and tells the caller what to load.
MenuAction MainMenu::click(float x, float y) {
    // Called only for its effect on hits_; the screen it returns is dropped. Without this, a click
    // after a change of selection or size would be tested against old rectangles.
    if (rebuild || requestedWidth != laidOutWidth_ || requestedHeight != laidOutHeight_)
        screen(requestedWidth, requestedHeight);
    // Searched from the back, so where rectangles overlap, the one added last wins.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->holds(x, y)) continue;
        const MenuHit hit = *it;
        // Entry pictures and episode rows have no element and so make no sound.
        if (hit.element && playUiSound) {
            const std::string sound = uiSoundNameOf(*hit.element, "btnclicksnd");
            if (!sound.empty()) playUiSound(sound);
        }
        rebuild = true;
        // Adding 2 rounds up when a page holds three: 4 entries give 6 / 3 = 2 pages. At least one
        // page is kept, as the count is used as a divisor.
        const int pages = std::max(1, (static_cast<int>(entries_.size()) + 2) / kPerPage);
        switch (hit.kind) {
            case MenuHitKind::previousPage:
                // pages is added first because % keeps the sign in C++: from page 0 of 3, this
                // gives 2, the last page, where -1 % 3 would give -1.
                page_ = (page_ - 1 + pages) % pages;
                return MenuAction::handled;
            case MenuHitKind::nextPage:
                page_ = (page_ + 1) % pages;
                return MenuAction::handled;
            case MenuHitKind::selectNeighborhood:
                selectNeighborhood(hit.argument);
                return MenuAction::handled;
            case MenuHitKind::openTutorials:
                // Reopens the list at the episode selected before, or at the first one. With no
                // episodes, selectTutorial finds 0 out of range and selects none.
                selectTutorial(std::max(0, selectedEpisode));
                return MenuAction::handled;
            case MenuHitKind::quit:
                return MenuAction::quit;
            case MenuHitKind::returnToScene:
                return MenuAction::returnToScene;
            case MenuHitKind::playNeighborhood:
                if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return MenuAction::handled;
                // The folder name, not the title shown, identifies the neighborhood; showFailure
                // looks entries up by the same name.
                chosenName = entries_[static_cast<size_t>(selected_)].name;
                return MenuAction::playNeighborhood;
            case MenuHitKind::closeDetails:
                selected_ = -1;
                failed_ = -1;
                return MenuAction::handled;
            case MenuHitKind::playEpisode:
                if (const TutorialEpisode* episode = selectedTutorial()) {
                    chosenName = episode->neighborhood;
                    return MenuAction::playTutorial;
                }
                return MenuAction::handled;
            case MenuHitKind::closeTutorials:
                tutorialList_ = false;
                return MenuAction::handled;
            case MenuHitKind::selectEpisode:
                selectedEpisode = hit.argument;
                return MenuAction::handled;
        }
        return MenuAction::handled;
    }
    return MenuAction::nothing;
}

}  // namespace qvt
