/*
 * Computes where the demo's buttons, windows and world points fall on a 1280 by 720 screen, for
 * callers that need a place to click or a box to look at. A query loads the demo's data anew,
 * brings the real menu, UI or camera class into the wanted state, lays it out and reads back a
 * rectangle or a projected point. The buy, build and design panels are laid out here by helper
 * structs that repeat the modes' own arithmetic and must change with it. Queries share nothing but
 * the data folder and the camera's pivot and zoom. A control that cannot be found raises
 * std::runtime_error, while a lot point out of the camera's view gives an empty optional.
 */
#include "tools/demo/points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/lot/lot_run.h"
#include "app/lot/save_dialogs.h"
#include "files/neighborhood_loader.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "modes/buy/design_tool.h"
#include "modes/hood/hood_camera.h"
#include "modes/hood/hood_ui.h"
#include "modes/hood/hood_view.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/terrain_config.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tools/demo/demo.h"
#include "ui/tutorial/tutorial_guide.h"
#include "ui/front/tutorial_episodes.h"
#include "ui/dialog/dialog_window.h"
#include "ui/front/main_menu.h"
#include "ui/front/options_panel.h"
#include "ui/live/live_ui.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::demo {

namespace {

// The results hold for a window of this size alone; PlaySession opens one of the same size.
constexpr float kWidth = 1280, kHeight = 720;

// Takes whatever can be indexed as left, top, right, bottom.
template <typename Rect>
simd_float2 centreOf(const Rect& r) {
    return {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
}

// The main menu of the demo as the scene lays it out, with its neighborhoods and episodes.
struct DemoMenu {
    // Members are built in the order they are declared, and the menu's constructor is given the
    // index, so the index has to stay first.
    ResourceIndex index;
    MainMenu menu;
    explicit DemoMenu(const std::filesystem::path& data)
        : index(data, "English"),
          menu(index, data,
               buildMenuEntries({data / "UserData/Neighborhoods" / kNeighborhood,
                                 data / "UserData/Neighborhoods" / kSecondNeighborhood}),
               false) {
        menu.setTutorials(readTutorialEpisodes(data, {}));
        menu.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    }
    // Returns the centre of the first hit area of the kind. A negative argument, the default,
    // matches whatever argument the area carries.
    simd_float2 hit(MenuHitKind kind, int argument = -1) {
        // Laid out again because the callers change the selection after the constructor's layout,
        // and the hit areas have to reflect that.
        menu.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        for (const MenuHit& h : menu.hits())
            if (h.kind == kind && (argument < 0 || h.argument == argument)) return centreOf(h.rect);
        throw std::runtime_error("the demo's main menu has no such button");
    }
};

// The live UI of the demo's UI package, without a lot.
struct DemoLiveUi {
    // The order of these members matters: the resources are built from the index, the VM from the
    // library, and the UI from the VM, the resources and the fonts. Moving one up would pass on an
    // object that is not built yet.
    ResourceIndex index;
    UiResources resources;
    FontLibrary fonts;
    vm::CodeLibrary library;
    vm::VM vm{library};
    LiveUi ui;
    explicit DemoLiveUi(const std::filesystem::path& data)
        : index(data, "English"), resources(index, data, ""), fonts(data / "UI" / "Fonts"), ui(vm, resources, fonts, data) {
        ui.setRequestedSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        ui.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    }
    // The options button is hit kind 6 with value 4, the same kind that modeButton searches with a
    // value of the caller's choice.
    simd_float2 optionsButton() {
        ui.ensureHitAreas();
        for (const LiveUi::HitArea& a : ui.hitAreas())
            if (a.kind == 6 && a.value == 4) return {(a.rect.x0 + a.rect.x1) / 2, (a.rect.y0 + a.rect.y1) / 2};
        throw std::runtime_error("the demo's live UI has no options button");
    }
};

}  // namespace

// Gives the centre of a window in the same live panel script that liveElementBox reads, with no
// lot loaded behind it.
simd_float2 ScreenPoints::liveElement(uint32_t windowId) const {
    DemoLiveUi live(data_);
    const std::optional<UiRect> r = live.ui.elementBounds(0x480E8304, windowId);
    if (!r) throw std::runtime_error("the demo's live UI has no such window");
    return {(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2};
}

// Gives the window as "left,top,right,bottom" in whole pixels. The near edges are rounded down and
// the far ones up, so the box covers each pixel the window touches: 10.4 to 20.2 becomes 10 to 21.
std::string ScreenPoints::liveElementBox(uint32_t windowId) const {
    DemoLiveUi live(data_);
    const std::optional<UiRect> r = live.ui.elementBounds(0x480E8304, windowId);
    if (!r) throw std::runtime_error("the demo's live UI has no such window");
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", std::lround(std::floor(r->x0)), std::lround(std::floor(r->y0)),
                  std::lround(std::ceil(r->x1)), std::lround(std::ceil(r->y1)));
    return text;
}

// Projects the eight corners of a box in the lot and returns the screen rectangle around them,
// rounded outward. One corner that cannot be projected empties the whole result, since the extent
// would then be unknown.
std::optional<std::string> ScreenPoints::worldBox(const simd_float3& min, const simd_float3& max) const {
    // The minimums start at the far edges and the maximums at zero, so that the first corner on
    // the screen replaces them.
    float x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
    // The three low bits of the number choose max or min for x, y and z: corner 5, binary 101,
    // takes max.x, min.y and max.z.
    for (int corner = 0; corner < 8; ++corner) {
        // A call to world sets up the camera and reads the lot afresh, so a full box costs eight
        // reads of the lot package.
        const std::optional<simd_float2> p = world({corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z});
        if (!p) return std::nullopt;
        x0 = std::min(x0, p->x), y0 = std::min(y0, p->y), x1 = std::max(x1, p->x), y1 = std::max(y1, p->y);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", std::lround(std::floor(x0)), std::lround(std::floor(y0)),
                  std::lround(std::ceil(x1)), std::lround(std::ceil(y1)));
    return text;
}

// Adds up script areas by hand, because the entries of the relationships panel are not drawn in a
// live UI that has no lot. The live panel gives the origin, one script the list, and another the
// button within an entry.
simd_float2 ScreenPoints::relationshipEntry(int slot) const {
    DemoLiveUi live(data_);
    const std::optional<UiRect> panel = live.ui.elementBounds(0x480E8304, 0xFFFF0001);
    const std::optional<UiScriptTree> script = live.resources.script(kUiScriptGroup, 0x49065002);
    const std::optional<UiScriptTree> entry = live.resources.script(kUiScriptGroup, 0x49065005);
    if (!panel || !script || !entry || script->elements.empty() || entry->elements.empty())
        throw std::runtime_error("the demo has no relationships panel");
    const UiScriptElement* list = script->elements.front().childById(4096);
    const UiScriptElement* slots = list ? list->childById(4102) : nullptr;
    const UiScriptElement* button = entry->elements.front().childById(164);
    // The slots are looked up through the list, so a missing list leaves them null as well and
    // this test covers both.
    if (!slots || !button) throw std::runtime_error("the demo's relationships panel has no entries");
    // The live UI's panel area: 416 right of the live panel, its foot 278 below its top;
    // the list's left edge 12 left of it and its bottom there.
    const float left = panel->x0 + 416 - 12, bottom = panel->y0 + 278;
    // Each area is relative to its parent, so the offsets add up. Entries stand side by side, one
    // entry width apart: slot 2 with entries 50 wide lies 100 right of slot 0. The list hangs from
    // its bottom edge, hence the subtraction of its height to reach its top.
    const UiArea l = list->area(), s = slots->area(), b = button->area();
    const float x = left + static_cast<float>(s.x0 + slot * entry->elements.front().area().width());
    const float y = bottom - static_cast<float>(l.height()) + static_cast<float>(s.y0);
    return {x + static_cast<float>(b.x0 + b.x1) / 2, y + static_cast<float>(b.y0 + b.y1) / 2};
}

// No tutorial runs here. The VM's tutorial state is filled by hand so that the guide shows its
// panel, and it has to be in place before the guide is built and laid out.
simd_float2 ScreenPoints::tutorialNext() const {
    vm::CodeLibrary library;
    vm::VM vm(library);
    vm.tutorial.panelShown = true;
    vm.tutorial.revision = 1;
    TutorialGuide guide(vm, nullptr, data_);
    guide.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    const UiRect& r = guide.nextRect();
    // A rectangle without width means that the layout placed no button.
    if (r.x0 >= r.x1) throw std::runtime_error("the demo's tutorial panel has no Next button");
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The pivot and zoom are kept as text, in the form the program's own options take, and are
// interpreted when world places the camera.
ScreenPoints::ScreenPoints(const std::filesystem::path& root, std::optional<std::string> pivot,
                           std::optional<std::string> zoom)
    : data_(dataFolder(root)), pivot_(std::move(pivot)), zoom_(std::move(zoom)) {}

// Projects a point of lot 1 through the live camera placed at kAnaStart. The level, if given, is
// set before the camera is placed, and the result is empty when the point is not visible.
std::optional<simd_float2> ScreenPoints::world(const simd_float3& point, std::optional<int> viewLevel) const {
    LotCamera camera(liveCameraPreset(data_));
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    // The lot is fixed to lot 1 of N001 and is read from its package on each call, so the answer
    // follows what is saved there now.
    DbpfPackage package(data_ / "UserData/Neighborhoods/N001/Lots/N001_Lot1.package");
    LotCameraFollow follow(camera, readLot(package));
    if (viewLevel) follow.setViewLevel(*viewLevel);
    // The lambda takes the place of a command line lookup: it answers --pivot and --zoom from the
    // stored values and reports other options as absent.
    placeLotCamera(camera, {kAnaStart.x, kAnaStart.y, kAnaStart.z, 1},
                   [this](std::string_view name) -> std::optional<std::string> {
                       if (name == "--pivot") return pivot_;
                       if (name == "--zoom") return zoom_;
                       return std::nullopt;
                   });
    const ScreenPoint p = camera.projectToScreen(point);
    if (!p.visible) return std::nullopt;
    return simd_float2{p.x, p.y};
}

namespace {

// The neighborhood's lot as its view makes it, without an imposter.
HoodLot hoodLotRecord(const hood::Neighborhood& neighborhood, const hood::Lot& record, float imposterZOffset) {
    // A lot without families gets family id 0, and the family's name is filled in just when the
    // neighborhood knows that id. The rectangle comes from lotFrame, which also takes the offset
    // passed in.
    HoodLot lot;
    lot.id = record.id;
    lot.name = record.displayName;
    lot.kind = record.info.kind;
    lot.familyId = record.familyIds.empty() ? 0 : static_cast<int32_t>(record.familyIds.front());
    if (const hood::Family* family = neighborhood.family(static_cast<uint32_t>(lot.familyId))) lot.familyName = family->name;
    lot.packagePath = record.packagePath;
    lot.groundHeight = record.info.floatValue;
    lot.width = static_cast<int32_t>(record.info.width);
    lot.depth = static_cast<int32_t>(record.info.depth);
    lot.rect = lotFrame(record.info, imposterZOffset).rect;
    return lot;
}

}  // namespace

namespace {

// N001's camera at the neighborhood's start, over its terrain as the lots flatten it.
struct DemoHoodCamera {
    hood::Neighborhood neighborhood;
    hood::Terrain terrain;
    std::unique_ptr<LotCamera> camera;

    explicit DemoHoodCamera(const std::filesystem::path& data)
        : neighborhood(hood::loadNeighborhoodPackage(data / "UserData/Neighborhoods/N001", false)) {
        // Stays empty when the package holds no camera that can be read, and makeHoodCamera is
        // then called without one.
        std::optional<hood::SavedCamera> saved;
        DbpfPackage package(neighborhood.packagePath);
        // Terrain and saved camera lie in the same package, in whatever order; if a type occurs
        // twice, the later entry wins.
        for (const DbpfEntry& entry : package.entries()) {
            if (entry.type == hood::kTerrainType) terrain = hood::readTerrain(package.read(entry));
            if (entry.type == hood::kSavedCameraType) {
                hood::SavedCamera camera;
                // Reads into a local first, so that a camera that fails to read does not displace
                // one already found.
                if (hood::readSavedCamera(package.read(entry), camera)) saved = camera;
            }
        }
        hood::Occupants none;
        // Must come before the camera is made, since makeHoodCamera is given the terrain, and
        // hoodGround later asks the same flattened terrain for its heights.
        terrain.flattenUnderLots(neighborhood.lots, none);
        camera = makeHoodCamera(data / "UserData/Cameras/cameras.txt", terrain, saved);
        camera->viewportWidth = kWidth;
        camera->viewportHeight = kHeight;
    }

    // Unlike ScreenPoints::world, a point that is not visible is an error here, not an empty
    // result.
    simd_float2 project(const simd_float3& at) const {
        const ScreenPoint p = camera->projectToScreen(at);
        if (!p.visible) throw std::runtime_error("a point of N001 is behind the neighborhood's camera");
        return {p.x, p.y};
    }
};

}  // namespace

// Aims at the middle of the lot's rectangle at the lot's own ground height. The offset that goes
// into that rectangle comes from the terrain settings in "Sys", the folder beside the data folder.
simd_float2 ScreenPoints::hoodLot(uint32_t id) const {
    const DemoHoodCamera hood(data_);
    const hood::Lot* record = hood.neighborhood.lot(id);
    if (!record) throw std::runtime_error("no lot " + std::to_string(id) + " in N001");
    const hood::TerrainConfig tunables = hood::loadTerrainConfig(data_.parent_path() / "Sys");
    const HoodLot lot = hoodLotRecord(hood.neighborhood, *record, tunables.imposterZOffset);
    return hood.project({(lot.rect[0] + lot.rect[2]) / 2, (lot.rect[1] + lot.rect[3]) / 2, lot.groundHeight});
}

// The caller gives x and y, and the height is taken from the flattened terrain, so the point lies
// on the ground as the lots shape it.
simd_float2 ScreenPoints::hoodGround(simd_float2 at) const {
    const DemoHoodCamera hood(data_);
    return hood.project({at.x, at.y, hood.terrain.heightAt(at.x, at.y)});
}

// Opens a panel of the bins and returns the centre of one of its regions. The prepare callback
// runs after the panel is open and before the layout, so what it changes in the neighborhood or
// the UI counts in the result.
simd_float2 ScreenPoints::hoodBinRegion(int32_t panel, int32_t kind, std::optional<int32_t> value,
                                        const std::function<void(hood::Neighborhood&, HoodUi&)>& prepare) const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    // The neighborhood queries load their texts in Brazilian Portuguese, whereas the menu, live UI
    // and save dialog queries use English.
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    ui.bins->setDecorations(hood::readDecorCatalog(index));
    // HoodBins::none skips the toggle and leaves the bins as they were built, which lets prepare
    // open something itself.
    if (panel != HoodBins::none) ui.bins->togglePanel(panel);
    if (prepare) prepare(neighborhood, ui);
    ui.layout(kWidth, kHeight);
    if (const auto at = ui.bins->regionCentre(kind, value)) return {(*at)[0], (*at)[1]};
    throw std::runtime_error("the neighborhood's bins have no region of kind " + std::to_string(kind));
}

// Returns the centre of the first button of the kind after a layout. The callback comes before
// that layout, so it can bring up buttons that a fresh UI does not show.
simd_float2 ScreenPoints::hoodButton(int32_t kind, const std::function<void(HoodUi&)>& prepare) const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    if (prepare) prepare(ui);
    ui.layout(kWidth, kHeight);
    for (const HoodUiButton& button : ui.buttonList())
        if (button.kind == kind) return {(button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2};
    throw std::runtime_error("the neighborhood has no button of kind " + std::to_string(kind));
}

// Gives a point on a channel's slider: fraction 0 is the left end and 1 the right. On a slider
// from x = 100 to 300, 0.25 gives 150. The steps depend on each other: the menu is opened and laid
// out, then its sound page is opened beside it and laid out in turn.
simd_float2 ScreenPoints::hoodVolumeSlider(int channel, float fraction) const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    ui.options->fromNeighborhood = true;
    ui.bins->togglePanel(HoodBins::optionsMenu);
    ui.layout(kWidth, kHeight);  // anchors the pages beside the menu
    ui.options->togglePage(1);
    // The page was opened after the first layout, so a second one is needed before its hit areas
    // are read.
    ui.screen(kWidth, kHeight);
    for (const OptionsHit& h : ui.options->hits())
        if (h.kind == OptionsHitKind::volume && h.argument == channel)
            return {h.rect[0] + (h.rect[2] - h.rect[0]) * fraction, (h.rect[1] + h.rect[3]) / 2};
    throw std::runtime_error("the neighborhood's sound page has no such slider");
}

// Shows the lot's panel as a selection would and finds its enter button, which is kind 2. An
// unknown lot id throws before a UI is built.
simd_float2 ScreenPoints::hoodEnterButton(uint32_t id) const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    const hood::Lot* record = neighborhood.lot(id);
    if (!record) throw std::runtime_error("no lot " + std::to_string(id) + " in N001");
    const HoodLot lot = hoodLotRecord(neighborhood, *record, 0);
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    // The UI is handed a pointer to the local lot, which must therefore live until the buttons
    // have been read.
    ui.showLot(&lot);
    ui.layout(kWidth, kHeight);
    for (const HoodUiButton& button : ui.buttonList())
        if (button.kind == 2) return {(button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2};
    throw std::runtime_error("the lot panel has no enter button");
}

simd_float2 ScreenPoints::hoodNewFamilyButton() const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    // The new-family button is region kind 5 of the Family Bin, so that panel has to be open
    // before the layout.
    ui.bins->togglePanel(HoodBins::familyBin);
    ui.layout(kWidth, kHeight);
    if (const auto at = ui.bins->regionCentre(5)) return {(*at)[0], (*at)[1]};
    throw std::runtime_error("the Family Bin has no new-family button");
}

// Rebuilds the move-in question with its real wording, since the length of the text and its number
// of lines can change the dialog and with it the place of Accept, region kind 8.
simd_float2 ScreenPoints::hoodMoveInAccept(const std::string& family, uint32_t lot) const {
    hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(data_ / "UserData/Neighborhoods/N001", false);
    const hood::Lot* record = neighborhood.lot(lot);
    if (!record) throw std::runtime_error("no lot " + std::to_string(lot) + " in N001");
    const ResourceIndex index(data_, "Brazilian Portuguese");
    HoodUi ui(neighborhood, index, data_);
    // The English text is the fallback for a missing string; with it and the family Silva the
    // question reads "Move Silva family into this lot?".
    std::string question = formatWithName(ui.bins->text(130, 5, "Move %s family into this lot?"), family);
    // Lots of a kind other than 2 get a second line with the appraised price, which makes the
    // question taller.
    if (hood::lotKind(record->info) != 2)
        question += "\n" + ui.bins->text(130, 6, "Cost to move in: ") + formatMoney(hood::appraiseLot(*record).price);
    ui.bins->showConfirm(question, {3, 0, lot});
    ui.layout(kWidth, kHeight);
    if (const auto at = ui.bins->regionCentre(8)) return {(*at)[0], (*at)[1]};
    throw std::runtime_error("the move-in question has no Accept button");
}

// Returns the layout of a pie menu opened at a point, with the items as one flat ring and no
// submenus.
PieLayout ScreenPoints::pieMenu(const std::vector<std::string>& items, simd_float2 at) const {
    const FontLibrary fonts(data_ / "UI" / "Fonts");
    const Font* font = fonts.fontFor(fonts.style("piemenu"));
    // Without a "piemenu" style the size falls back to 14; the font may be missing too, and the
    // width function below allows for that.
    const int32_t size = fonts.style("piemenu") ? fonts.style("piemenu")->size : 14;
    // Label widths are rounded to whole pixels. With no font a label counts 7 pixels for each
    // byte, so "Sit" is 21 wide.
    const auto width = [&](const std::string& label) {
        return font ? std::round(static_cast<float>(measureText(*font, utf8ToUtf32(label), size).width))
                    : 7.0f * static_cast<float>(label.size());
    };
    std::vector<std::vector<std::string>> paths;
    // A path of one element puts an item directly on the ring; longer paths would stand for nested
    // menus.
    for (const std::string& item : items) paths.push_back({item});
    return PieMenu::layoutOf(paths, "", at, 84, width, kWidth, kHeight);
}

// Returns the centre of a button in the save question, counted from 0 in the order of the layout's
// hit areas. A number past the last one throws from at().
simd_float2 ScreenPoints::saveButton(int button) const {
    const ResourceIndex index(data_, "English");
    const UiResources resources(index, data_, "");
    const FontLibrary fonts(data_ / "UI" / "Fonts");
    vm::CodeLibrary library;
    vm::VM vm(library);
    SaveDialogs dialogs(vm, uiTextLookup(index, data_, ""), nullptr);
    // This call opens the dialog in the VM under kSceneDialogKey, where the layout below looks it
    // up, so it has to come first.
    dialogs.saveGameDialogs(LeaveKind::neighborhood);  // says so on stdout
    DialogWindow window(vm, &resources, &fonts);
    const DialogWindow::Layout layout = window.layout(vm.dialogs.open.at(kSceneDialogKey), kWidth, kHeight);
    const DialogWindow::HitArea& hit = layout.hits.at(static_cast<size_t>(button));
    return {(hit.x0 + hit.x1) / 2, (hit.y0 + hit.y1) / 2};
}

// Entries and rectangles are parallel lists, so the index of the matching name also finds its
// rectangle. The first entry of that name wins.
simd_float2 ScreenPoints::menuEntry(const std::string& name) const {
    DemoMenu menu(data_);
    for (size_t i = 0; i < menu.menu.entries().size(); ++i)
        if (menu.menu.entries()[i].name == name) return centreOf(menu.menu.entryRects()[i]);
    throw std::runtime_error("the demo's main menu lists no " + name);
}

// Selects the first neighborhood before asking for the play button; hit lays the menu out again,
// so the selection counts.
simd_float2 ScreenPoints::menuPlay() const {
    DemoMenu menu(data_);
    menu.menu.selectNeighborhood(0);
    return menu.hit(MenuHitKind::playNeighborhood);
}

// The temporary menu lives until the return statement ends, and the point is handed back by value,
// so nothing refers to it afterwards.
simd_float2 ScreenPoints::menuTutorials() const { return DemoMenu(data_).hit(MenuHitKind::openTutorials); }

simd_float2 ScreenPoints::menuQuit() const { return DemoMenu(data_).hit(MenuHitKind::quit); }

// The episodes belong to a tutorial, so the first one is selected before the search. The episode
// is the argument of the hit area; a negative number would match the first episode listed.
simd_float2 ScreenPoints::menuEpisode(int episode) const {
    DemoMenu menu(data_);
    menu.menu.selectTutorial(0);
    return menu.hit(MenuHitKind::selectEpisode, episode);
}

simd_float2 ScreenPoints::menuEpisodePlay() const {
    DemoMenu menu(data_);
    menu.menu.selectTutorial(0);
    return menu.hit(MenuHitKind::playEpisode);
}

simd_float2 ScreenPoints::optionsButton() const { return DemoLiveUi(data_).optionsButton(); }

// Mode buttons share hit kind 6 and differ by value; value 4 is the one optionsButton returns. The
// hit areas have to be built before they are read.
simd_float2 ScreenPoints::modeButton(int mode) const {
    DemoLiveUi live(data_);
    live.ui.ensureHitAreas();
    for (const LiveUi::HitArea& a : live.ui.hitAreas())
        if (a.kind == 6 && a.value == mode) return {(a.rect.x0 + a.rect.x1) / 2, (a.rect.y0 + a.rect.y1) / 2};
    throw std::runtime_error("the demo's live UI has no such mode button");
}

namespace {

// Buy mode's catalog window as the mode lays it out by function (modes/buy/buy_panel.cpp):
// the catalog script drawn where the frame script's anchor puts it, the item grid moved to
// the right of the function list; where each element was drawn.
struct DemoBuyPanel {
    ResourceIndex index;
    UiResources resources;
    FontLibrary fonts;
    // A copy of the catalog's root element, so that moving the grid changes no loaded script. The
    // drawn rectangles are looked up by the address of elements in this tree, so the tree must not
    // be replaced or copied elsewhere once it has been drawn.
    UiScriptElement root;
    UiDrawnRects drawn;
    explicit DemoBuyPanel(const std::filesystem::path& data)
        : index(data, "English"), resources(index, data, ""), fonts(data / "UI" / "Fonts") {
        const std::optional<UiScriptTree> catalog = resources.script(kUiScriptGroup, 0x49060004);
        const std::optional<UiScriptTree> frame = resources.script(kUiScriptGroup, 0x4905F85B);
        if (!catalog || !frame || catalog->elements.empty() || frame->elements.empty())
            throw std::runtime_error("the demo has no buy panel");
        root = catalog->elements.front();
        const UiScriptElement* list = root.findById(0xA00);
        // The right edge of the function list, where the grid is to begin, or 447 if there is no
        // list. The grid keeps its width: one of 300 then spans 447 to 747.
        const int32_t right = list ? list->area().x1 : 447;
        if (UiScriptElement* grid = root.findById(0x898F42CD)) {
            const UiArea a = grid->area();
            grid->setAttribute("area", formatAreaString(right, a.y0, right + a.width(), a.y1));
        }
        const UiScriptElement& frameRoot = frame->elements.front();
        // The frame stands on the bottom edge of the screen, so its top is the screen height less
        // its own height.
        const float top = kHeight - static_cast<float>(frameRoot.area().height());
        float ox = 8, oy = top - 137;
        const UiScriptElement* a = frameRoot.findById(0x4BDEFFAA);
        const UiScriptElement* b = root.findById(0xAAAA);
        // With both anchors present, the offset brings the catalog's anchor onto the frame's, 8
        // further right: anchors at x = 200 and 50 give 158. If either is missing, the defaults
        // above remain.
        if (a && b) {
            ox = static_cast<float>(a->area().x0 - b->area().x0) + 8;
            oy = static_cast<float>(a->area().y0 - b->area().y0) + top;
        }
        UiWidgetOverrides overrides;
        overrides.drawn = &drawn;
        // The screen itself is thrown away; drawing into it serves to fill the drawn rectangles.
        UiScreen screen;
        buildUiWindows(root, static_cast<int32_t>(ox) - root.area().x0, static_cast<int32_t>(oy) - root.area().y0,
                       resources, fonts, screen, &overrides);
    }
    simd_float2 centre(uint32_t id) const {
        const UiScriptElement* element = root.findById(id);
        const UiRect* r = element ? drawn.find(element) : nullptr;
        if (!r) throw std::runtime_error("the demo's buy panel has no such window");
        return {(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2};
    }
};

}  // namespace

// The buttons' ids start one step above 0xA000: category 0 is 0xA100 and category 2 is 0xA300.
simd_float2 ScreenPoints::buyCategory(int category) const {
    return DemoBuyPanel(data_).centre(0xA000 + 0x100 * static_cast<uint32_t>(category + 1));
}

// Computes the centre of an item's thumbnail inside the grid, since the grid is drawn here without
// items and thus has no rectangles for them.
simd_float2 ScreenPoints::buyItem(int index) const {
    DemoBuyPanel panel(data_);
    const UiScriptElement* grid = panel.root.findById(0x1000);
    const UiRect* at = grid ? panel.drawn.find(grid) : nullptr;
    if (!at) throw std::runtime_error("the demo's buy panel has no item grid");
    // The collapsed grid: two rows of three in 100 pixels.
    const float cell = (100.0f - 6) / 2, thumb = std::min(cell - 12, 57.333332f), pad = (57.333332f - thumb) / 2;
    // Three items a row, counted from 0. Item 4 is in column 1 of row 1, so its centre lies 140
    // right of and 89.5 below the grid's corner.
    const float left = at->x0 + 52 + static_cast<float>(index % 3) * 59.333332f + pad;
    const float top = at->y0 + 19 + static_cast<float>(index / 3) * (cell + 6);
    return {left + thumb / 2, top + thumb / 2};
}

namespace {

// Build mode's panel as the mode lays it out (modes/build/build_panel.cpp) with a
// category open: the panel script drawn where its anchor puts it beside the live panel's,
// the open list alone, the grid frame right of it, or the roof options in its place;
// where each element was drawn.
struct DemoBuildPanel {
    ResourceIndex index;
    UiResources resources;
    FontLibrary fonts;
    // As in the buy panel, rectangles are found by element address, and the overrides also hold
    // pointers into this tree. The tree may have attributes changed before drawing but must stay
    // in place.
    UiScriptElement root;
    UiDrawnRects drawn;
    DemoBuildPanel(const std::filesystem::path& data, int category, bool roofOptions = false)
        : index(data, "English"), resources(index, data, ""), fonts(data / "UI" / "Fonts") {
        const std::optional<UiScriptTree> panel = resources.script(kUiScriptGroup, 0x49060003);
        const std::optional<UiScriptTree> frame = resources.script(kUiScriptGroup, 0x4905F85B);
        if (!panel || !frame || panel->elements.empty() || frame->elements.empty())
            throw std::runtime_error("the demo has no build panel");
        root = panel->elements.front();
        // Category 0 stands for the list of categories itself, 0xA000; the others have lists of
        // their own, so that 1 is 0xB100 and 9 is 0xB900.
        const uint32_t listId = category == 0 ? 0xA000 : static_cast<uint32_t>(category + 0xB0) * 256;
        UiScriptElement* catalog = root.findById(0xA8);
        UiWidgetOverrides overrides;
        overrides.drawn = &drawn;
        if (catalog) {
            const UiScriptElement* list = catalog->childById(listId);
            // The list's right edge lies inside the catalog, so the catalog's own left edge is
            // added. If the list is missing, the catalog's left edge is used.
            const int32_t edge = catalog->area().x0 + (list ? list->area().x1 : 0);
            const bool gridShown = category != 0 && !roofOptions;
            // The grid frame and the roof options are both moved to the same place, and at most
            // one of them is shown. In category 0 without roof options both are hidden.
            for (const uint32_t id : {0xAD502BBFu, 0xACu})
                if (UiScriptElement* moved = root.findById(id)) {
                    const UiArea a = moved->area();
                    moved->setAttribute("area", formatAreaString(edge - 1, a.y0, edge - 1 + a.width(), a.y1));
                    const bool shown = id == 0xAC ? roofOptions : gridShown;
                    if (shown) overrides.shown.insert(moved);
                    else overrides.hidden.insert(moved);
                }
            for (const UiScriptElement& child : catalog->children) {
                if (child.id() == listId) overrides.shown.insert(&child);
                else overrides.hidden.insert(&child);
            }
        }
        const UiScriptElement& frameRoot = frame->elements.front();
        const int32_t base = static_cast<int32_t>(kHeight) - frameRoot.area().height();
        int32_t ox = 8, oy = base - 137;
        const UiScriptElement* a = frameRoot.childById(0x4BDEFFAA);
        const UiScriptElement* b = root.childById(0xAAAA);
        // The same alignment of anchors as in the buy panel, here in whole pixels and with the
        // anchors looked up as direct children of the roots.
        if (a && b) {
            ox = (a->area().x0 - b->area().x0) + 8;
            oy = (a->area().y0 - b->area().y0) + base;
        }
        UiScreen screen;
        buildUiWindows(root, ox, oy, resources, fonts, screen, &overrides);
    }
    simd_float2 centre(uint32_t id) const {
        const UiScriptElement* element = root.findById(id);
        const UiRect* r = element ? drawn.find(element) : nullptr;
        if (!r) throw std::runtime_error("the demo's build panel has no such window");
        return {(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2};
    }
};

}  // namespace

// The buttons are in the category list, so the panel is opened with category 0. Unlike
// buyCategory, nothing is added to the number: category 3 is 0xA300.
simd_float2 ScreenPoints::buildCategory(int category) const {
    return DemoBuildPanel(data_, 0).centre(0xA000 + 0x100 * static_cast<uint32_t>(category));
}

// Finds a cell's centre with the same measures as buyItem, written out: 53 is a cell of 47 and a
// gap of 6, and 17.5 is half a thumbnail.
simd_float2 ScreenPoints::buildCell(int category, int index) const {
    DemoBuildPanel panel(data_, category);
    const UiScriptElement* grid = panel.root.findById(0x1000);
    const UiRect* at = grid ? panel.drawn.find(grid) : nullptr;
    if (!at) throw std::runtime_error("the demo's build panel has no item grid");
    const float x = (at->x0 + 52) + static_cast<float>(index % 3) * 59.333332f + 11.166666f;
    // Rows repeat after two, so cell 6 gives the same point as cell 0, and cell 7 the same as cell
    // 1. The caller has to have the right page of the grid in view.
    const float y = (at->y0 + 19) + static_cast<float>(index / 3 % 2) * 53;
    return {x + 17.5f, y + 17.5f};
}

// Opens category 1 because the grid frame is hidden in category 0, and elements in that frame can
// be asked for here too.
simd_float2 ScreenPoints::buildButton(uint32_t id) const { return DemoBuildPanel(data_, 1).centre(id); }

// Ids of the sorts follow from their list's, 0x10 apart: sort 3 of category 2 is 0xB230.
simd_float2 ScreenPoints::buildSubsort(int category, int subsort) const {
    const auto list = static_cast<uint32_t>(category + 0xB0) * 256;
    return DemoBuildPanel(data_, category).centre(list + 0x10 * static_cast<uint32_t>(subsort));
}

// Category 9 with the roof options in place of the grid, the one query that asks for them.
simd_float2 ScreenPoints::roofOption(uint32_t id) const { return DemoBuildPanel(data_, 9, true).centre(id); }

namespace {

// The design tool's panel of a design of one row, opened by a click at `anchor`, as the
// tool lays it out (modes/buy/design_tool.cpp): the panel above the click, kept on the
// screen, its row's strip of five swatches, and where each element was drawn.
struct DemoDesignPanel {
    ResourceIndex index;
    UiResources resources;
    FontLibrary fonts;
    UiScriptElement root;
    UiDrawnRects drawn;
    DemoDesignPanel(const std::filesystem::path& data, simd_float2 anchor)
        : index(data, "English"), resources(index, data, ""), fonts(data / "UI" / "Fonts") {
        const std::optional<UiScriptTree> script = resources.script(kUiScriptGroup, kDesignScriptInstance);
        if (!script || script->elements.empty()) throw std::runtime_error("the demo has no design panel");
        root = script->elements.front();
        const UiScriptElement* panel = root.childById(0xA2000);
        // If the script lacks the panel element, a size of 373 by 294 is used for the placing
        // below.
        const UiArea area = panel ? panel->area() : UiArea{0, 0, 373, 294};
        if (UiScriptElement* bar = root.childById(0xA6000)) {
            const UiArea a = bar->area();
            // Moves the button bar to the foot of the panel and keeps its height: a bar 40 high in
            // a panel of 294 runs from 254 to 294.
            bar->setAttribute("area", formatAreaString(a.x0, area.height() - a.height(), a.x1, area.height()));
        }
        // The panel starts at the click's x and ends at its y, at least 4 pixels from the screen's
        // edges. For 373 by 294 a click at 1000,200 puts it at 903,4. The inner max keeps the
        // upper bound from falling below 4, as std::clamp requires.
        const float x = std::clamp(anchor.x, 4.0f, std::max(4.0f, kWidth - static_cast<float>(area.width()) - 4));
        const float y = std::clamp(anchor.y - static_cast<float>(area.height()), 4.0f,
                                   std::max(4.0f, kHeight - static_cast<float>(area.height()) - 4));
        UiWidgetOverrides overrides;
        overrides.drawn = &drawn;
        for (const uint32_t id : {0xA1000u, 0xA5000u})
            if (const UiScriptElement* e = root.childById(id)) overrides.hidden.insert(e);
        UiScreen screen;
        buildUiWindows(root, static_cast<int32_t>(x) - root.area().x0, static_cast<int32_t>(y) - root.area().y0,
                       resources, fonts, screen, &overrides);
    }
    // Accepts null and throws for it, so callers can pass on the result of a failed lookup without
    // a test of their own.
    const UiRect& rect(const UiScriptElement* element) const {
        const UiRect* r = element ? drawn.find(element) : nullptr;
        if (!r) throw std::runtime_error("the demo's design panel has no such window");
        return *r;
    }
};

}  // namespace

// The anchor must be the click that opened the panel, since the panel's place depends on it.
simd_float2 ScreenPoints::designSwatch(simd_float2 anchor, int choice) const {
    const DemoDesignPanel panel(data_, anchor);
    const UiScriptElement* row = panel.root.childById(0xA4000);
    const UiRect& strip = panel.rect(row ? row->childById(0x1006) : nullptr);
    // Five swatches a row, each centred in its fifth of the strip.
    const float cell = strip.width() / 5;
    // There is one row, so choices repeat after five: 7 lands on 2. In a strip 200 wide, choice 2
    // is 100 from its left edge.
    return {strip.x0 + static_cast<float>(choice % 5) * cell + cell / 2, strip.y0 + strip.height() / 2};
}

// The buy button sits in the bar that the panel's constructor moved, so its place follows from the
// same anchor.
simd_float2 ScreenPoints::designBuy(simd_float2 anchor) const {
    const DemoDesignPanel panel(data_, anchor);
    const UiScriptElement* bar = panel.root.childById(0xA6000);
    const UiRect& r = panel.rect(bar ? bar->childById(0xA6002) : nullptr);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The page buttons belong to the game menu, which is closed at first, so the options button is
// clicked and the UI laid out again before the bounds are read.
simd_float2 ScreenPoints::optionsPage(int page) const {
    DemoLiveUi live(data_);
    const simd_float2 button = live.optionsButton();
    live.ui.handleClick(button, false);  // says so on stdout
    live.ui.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    // The ids are in page order, not in numeric order. Pages count from 1 and repeat after five,
    // so page 3 is 0xA241 and page 6 is page 1 again.
    constexpr uint32_t kPages[] = {0xA242, 0xA243, 0xA241, 0xA245, 0xA246};
    const std::optional<UiRect> r = live.ui.elementBounds(live_script::GameMenu, kPages[(page - 1) % 5]);
    if (!r) throw std::runtime_error("the demo's game menu has no page button");
    return {(r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2};
}

// The lot's counterpart of hoodVolumeSlider, on an options panel that stands alone with default
// settings. The point depends on the fraction asked for and the slider's rectangle.
simd_float2 ScreenPoints::volumeSlider(int channel, float fraction) const {
    const ResourceIndex index(data_, "English");
    OptionsPanel panel(index, data_, GameSettings{});
    panel.togglePage(1);
    panel.screen(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    for (const OptionsHit& h : panel.hits())
        if (h.kind == OptionsHitKind::volume && h.argument == channel)
            return {h.rect[0] + (h.rect[2] - h.rect[0]) * fraction, (h.rect[1] + h.rect[3]) / 2};
    throw std::runtime_error("the demo's sound page has no such slider");
}

// Writes "x,y" with up to six significant digits and no trailing zeros: 640.5 and 360 give
// "640.5,360".
std::string pointText(simd_float2 point) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
    return text;
}

}  // namespace qvt::demo
